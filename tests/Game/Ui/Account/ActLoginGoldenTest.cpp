// The login screen drawn by the real OpenGL ES 3 device headless, its art and forms from the
// test archive, against a checked-in image (goldens/ holds it and how it was made): the bottom
// bar with the hide and options buttons, the logo, and the login dialog with the account the
// player typed and the login button enabled. On the same screen, with real layout passes:
// the account list's light under the pointer and the territory list's popup height.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Account/ActFrLogin.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "support/FrameDriverHarness.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

// The screen the forms are made for, box-scaled 2 x 2 into the picture.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768, SCALE = 2;
constexpr uint32_t CHILD_LOGIN = 11, CHILD_CHOOSE = 15, CHILD_VERIFY = 16, CHILD_LINK = 17, DIALOG_HOST = 1, CONTROL_ACCOUNT = 1, CONTROL_PASSWORD = 4;

void Type(uint32_t field, const char16_t* text) {
    for (; *text; ++text) {
        FrameCharMsg msg = {*text, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
    }
}

// The login screen drawn after act (given the login frame) and compared with the golden
// file; the fakes' region is -1 (no authentication server: no message of the day) unless
// the test sets another, and the platform knobs are put back afterwards.
void ExpectLoginScreen(const char* file, int32_t region, const std::function<void(uint32_t login)>& act) {
    std::vector<uint32_t> image;
    {
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
        UiGolden::LoadTextsAndForms();
        g_fakeUi.region = region;
        const uint32_t parent = UiGolden::CreateScreen(h);
        const uint32_t login = FrameCreate(parent, FRAME_STYLE_FILL, 0, UiLoginForward, nullptr, nullptr);
        act(login);
        for (int i = 0; i < 30; ++i) {
            h.Run(16);
            if (i % 10 == 0) GrTextureTestFinishFiles();
        }
        image = Golden::BoxScale(Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H, SCALE);
        FrameDestroy(parent);
        g_fakeUi.region = 0;
        g_fakeUi.platformActive = false;
        g_fakeUi.platformTicket = false;
        g_fakeUi.gameAccounts.clear();
    }
    Golden::ExpectMatches(image, SCREEN_W / SCALE, SCREEN_H / SCALE, std::string(TV_GOLDEN_DIR) + "/" + file, {3, 1, 64});
}

// The player types the account and a password and clicks Log in.
void LogIn(uint32_t login) {
    const uint32_t dialog = FrameGetChild(login, CHILD_LOGIN);
    const uint32_t control = FrameGetChild(FrameGetChild(dialog, DIALOG_HOST), 0);
    Type(FrameGetChild(control, CONTROL_ACCOUNT), u"me@example.com");
    Type(FrameGetChild(control, CONTROL_PASSWORD), u"secret");
    FrameSendMsg(FrameGetChild(dialog, ACT_DLG_LOGIN_BTN_LOGIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
}

template <typename Record>
void Post(uint32_t code, const Record& record) {
    FrameAppEventMsg result = {code, 0, sizeof(record), &record};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &result, nullptr);
}

}  // namespace

// The golden images and how they were made: tests/Game/Ui/goldens/README.md.
TEST(ActLoginGolden, LoginScreenWithTheAccountTyped) {
    EXPECT_IN_CHILD(ExpectLoginScreen("ActLogin.png", -1, [](uint32_t login) {
        const uint32_t control = FrameGetChild(FrameGetChild(FrameGetChild(login, CHILD_LOGIN), DIALOG_HOST), 0);
        Type(FrameGetChild(control, CONTROL_ACCOUNT), u"me@example.com");
        Type(FrameGetChild(control, CONTROL_PASSWORD), u"secret");
    }));
}

// The choice of the game account over the login screen: the explanation, the names in
// plain form (one of them holds markup characters, drawn as they stand), the first selected,
// and the two buttons.
TEST(ActLoginGolden, ChooseAccountDialog) {
    EXPECT_IN_CHILD(ExpectLoginScreen("ActChooseAccount.png", -1, [](uint32_t login) {
        g_fakeUi.gameAccounts = {u"Wanderer", u"<b>Alt</b>", u"Main"};
        LogIn(login);
        NetLoginRecord record = {};
        record.error = NET_ERROR_SEVERAL_GAME_ACCOUNTS;
        Post(NET_RESULT_LOGIN, record);
        EXPECT_TRUE(FrameGetChild(login, CHILD_CHOOSE));
    }));
}

// The account under the pointer is lit as the selected one is (the look of both when it is
// both), and leaving puts the light out; the rows are laid out and drawn for real here.
TEST(ActLoginGolden, ChooseAccountLightsTheRowUnderThePointer) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
        UiGolden::LoadTextsAndForms();
        g_fakeUi.region = -1;
        g_fakeUi.gameAccounts = {u"Wanderer", u"Alt", u"Main"};
        const uint32_t parent = UiGolden::CreateScreen(h);
        const uint32_t login = FrameCreate(parent, FRAME_STYLE_FILL, 0, UiLoginForward, nullptr, nullptr);
        LogIn(login);
        NetLoginRecord record = {};
        record.error = NET_ERROR_SEVERAL_GAME_ACCOUNTS;
        Post(NET_RESULT_LOGIN, record);
        const uint32_t list = CtlViewGetPage(FrameGetChild(FrameGetChild(login, CHILD_CHOOSE), ACT_CHOOSE_ACCT_LIST));
        std::vector<uint32_t> rows;  // "Alt" (selected), "Main", "Wanderer"
        uint32_t item = 0, code = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &item, &code);
        for (; item; CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, code, &item, &code)) rows.push_back(item);
        ASSERT_EQ(rows.size(), 3u);
        constexpr uint32_t HIGHLIGHT_LAYER = 2;
        const auto lit = [&](uint32_t row) {
            h.Run(16);
            const Frame* frame = IFrame::FrameFromId(row);
            return IFrame::FrameContentLayerCount(frame) > HIGHLIGHT_LAYER
                       ? IFrame::FrameContentLayer(frame, HIGHLIGHT_LAYER).Count()
                       : 0u;
        };
        const auto hover = [](uint32_t row, bool over) {
            IFrame::FrameSendRecord(IFrame::FrameFromId(row), FRAME_MSG_MOUSE_FOCUS, (void*)(uintptr_t)over, nullptr);
        };
        EXPECT_EQ(lit(rows[0]), 1u);
        EXPECT_EQ(lit(rows[1]), 0u);
        for (uint32_t i : {0u, 1u}) {
            SCOPED_TRACE(i);
            hover(rows[i], true);
            EXPECT_EQ(lit(rows[i]), 1u);
            hover(rows[i], false);
            EXPECT_EQ(lit(rows[i]), i == 0 ? 1u : 0u);
        }
        FrameDestroy(parent);
        g_fakeUi.region = 0;
        g_fakeUi.gameAccounts.clear();
    });
}

// The territory list's popup stops at 100 units however many items it is given (the three
// territories and a test's twenty more), and scrolls the rest.
TEST(ActLoginGolden, TerritoryListPopupIsAtMostAHundredHigh) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
        UiGolden::LoadTextsAndForms();
        g_fakeUi.region = -1;
        g_fakeUi.installTerritory = 6;  // the list is offered
        const uint32_t parent = UiGolden::CreateScreen(h);
        const uint32_t login = FrameCreate(parent, FRAME_STYLE_FILL, 0, UiLoginForward, nullptr, nullptr);
        const uint32_t drop = FrameGetChild(FrameGetChild(login, CHILD_LOGIN), ACT_DLG_LOGIN_DRP_TERRITORY);
        ASSERT_TRUE(drop);
        for (uint32_t i = 0; i < 20; ++i) CtlDropListAddItem(drop, u"Territory", 100 + i);
        h.Run(16);
        CtlDropListOpen(drop);
        for (int i = 0; i < 3; ++i) h.Run(16);
        const uint32_t popup = FrameGetChild(drop, CTL_LIST);
        ASSERT_TRUE(popup);
        const MathRect rect = IFrame::FrameFromId(popup)->rect.m_outer;
        EXPECT_GT(rect.y1 - rect.y0, 0.0f);
        EXPECT_LE(rect.y1 - rect.y0, 100.0f);
        FrameDestroy(parent);
        g_fakeUi.region = 0;
        g_fakeUi.installTerritory = -1;
    });
}

// The login screen of an account in Korea: the rating notice in the top-right corner (the
// reason picture in the dialog border, the third rating image, the notice's text), with the
// message of the day the region lets in.
TEST(ActLoginGolden, RatingNoticeForKorea) {
    EXPECT_IN_CHILD(ExpectLoginScreen("ActLoginKorea.png", 1, [](uint32_t login) {
        EXPECT_TRUE(FrameGetChild(login, 2));
    }));
}

// The verification code of a login's second step over the login screen: the question, the
// help line, the code field with the typed code, the remember box checked and the two
// buttons, centred; the login dialog hidden behind it.
TEST(ActLoginGolden, VerificationCodeDialog) {
    EXPECT_IN_CHILD(ExpectLoginScreen("ActVerifyCode.png", -1, [](uint32_t login) {
        LogIn(login);
        Post(NET_RESULT_WEB_SECONDARY, uint32_t{4});
        const uint32_t verify = FrameGetChild(login, CHILD_VERIFY);
        EXPECT_TRUE(verify);
        Type(FrameGetChild(verify, ACT_VERIFY_EDIT), u"123456");
    }));
}

// The offer to link the platform's account after a login: header, the platform's icon (the
// bottom bar's art stands in), the description and the two answers; opened as the login
// frame opens it (the game dialog's class over it), the login dialog hidden behind.
TEST(ActLoginGolden, PlatformAccountLinkDialog) {
    EXPECT_IN_CHILD(ExpectLoginScreen("ActPlatformLink.png", -1, [](uint32_t login) {
        const uint32_t link =
            FrameCreate(login, 0, CHILD_LINK, ActDlgPlatformAccountLinkProc, nullptr, u"PlatformAccountLink");
        FramePushClass(link, UiCtlDlgProc, 0);
        FrameShow(FrameGetChild(login, CHILD_LOGIN), false);
        FrameApplyForm(login, u"ActFrLogin");
    }));
}

// The platform-native login in the login dialog's place, after the platform login found no
// linked account: the header over the choice between an existing account and the platform's.
TEST(ActLoginGolden, PlatformNativeLoginChoice) {
    g_fakeUi.platformActive = true;  // before the login frame makes its dialog
    g_fakeUi.platformTicket = true;
    EXPECT_IN_CHILD(ExpectLoginScreen("ActPlatformNative.png", -1, [](uint32_t login) {
        Post(NET_RESULT_STEAM_TICKET, uint32_t{0});
        NetLoginRecord record = {};
        record.error = 11;  // no account linked to the platform yet
        Post(NET_RESULT_LOGIN, record);
        const uint32_t choice = FrameGetChild(FrameGetChild(login, CHILD_LOGIN), ACT_PLATFORM_CONTENT);
        EXPECT_TRUE(FrameIsEnabledInTree(FrameGetChild(choice, ACT_PLATFORM_CHOOSE_PLATFORM)));
    }));
    g_fakeUi.platformActive = false;
    g_fakeUi.platformTicket = false;
}
