// The account pages and the password asked again, drawn by the real OpenGL ES 3 device
// headless, their art and forms from the test archive, against checked-in images (goldens/
// holds them and how they were made): the account creation wizard's start and address pages,
// the account edit page's menu of an ordinary account, its password page, its address change
// and its password reset, the re-authentication dialog with a password typed and the
// security card's challenge. Where a picture first showed children piled over each other, the
// test also checks their places.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Account/ActAccountPages.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/UiScreens.h"
#include "support/FrameDriverHarness.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

// The screen the forms are made for, box-scaled 2 x 2 into the picture.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768, SCALE = 2;

void Type(uint32_t field, const char16_t* text) {
    for (; *text; ++text) {
        FrameCharMsg msg = {*text, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
    }
}
void Click(uint32_t button) { FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }

// The screen `open` makes on the slate backdrop (given the screen's frame), drawn for 30
// frames of 16 ms with the art read to its end, and compared with the golden file.
// `laidOut` (when given) looks at the screen once it is drawn, before the picture is read.
void ExpectScreen(const char* file, const std::function<void(uint32_t screen)>& open,
                  const std::function<void(uint32_t screen)>& laidOut = nullptr) {
    std::vector<uint32_t> image;
    {
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
        UiGolden::LoadTextsAndForms();
        g_fakeUi.accountKind = g_fakeUi.loginType = 0;
        const uint32_t parent = UiGolden::CreateScreen(h);
        open(parent);
        for (int i = 0; i < 30; ++i) {
            h.Run(16);
            if (i % 10 == 0) GrTextureTestFinishFiles();
        }
        if (laidOut) laidOut(parent);
        image = Golden::BoxScale(Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H, SCALE);
        FrameDestroy(parent);
    }
    Golden::ExpectMatches(image, SCREEN_W / SCALE, SCREEN_H / SCALE, std::string(TV_GOLDEN_DIR) + "/" + file, {3, 1, 64});
}

}  // namespace

// The golden images and how they were made: tests/Game/Ui/goldens/README.md.

// The wizard as the UI root opens it: its start page with the create button, cancel and a
// disabled next over the bottom bar.
TEST(ActPagesGolden, AccountCreationStartPage) {
    EXPECT_IN_CHILD(ExpectScreen("ActCreateStart.png", [](uint32_t screen) {
        const uint32_t page = FrameCreate(screen, FRAME_STYLE_FILL, 0, AcctCreateProc, nullptr, nullptr);
        EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_NEXT)));
    }));
}

// The wizard's address page after the create choice and next: each field under its label
// with its check mark and error line, the address typed and the password's stars; the
// fields stand apart, not piled in a corner of the page.
TEST(ActPagesGolden, AccountCreationAddressPage) {
    EXPECT_IN_CHILD(ExpectScreen("ActCreateEmail.png", [](uint32_t screen) {
        const uint32_t page = FrameCreate(screen, FRAME_STYLE_FILL, 0, AcctCreateProc, nullptr, nullptr);
        Click(FrameGetChild(FrameGetChild(page, ACT_CREATE_LOGIN), ACT_CREATE_LOGIN_BTN_CREATE));
        Click(FrameGetChild(page, ACT_CREATE_BTN_NEXT));
        const uint32_t email = FrameGetChild(page, ACT_CREATE_EMAIL);
        ASSERT_TRUE(email);
        Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL), u"new@example.com");
        Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD), u"sesame-42");
    }, [](uint32_t screen) {
        const uint32_t email = FrameGetChild(FrameGetChild(screen, 0), ACT_CREATE_EMAIL);
        float last = 1e9f;
        for (uint32_t code : {ACT_CR_EMAIL_EDIT_EMAIL, ACT_CR_EMAIL_EDIT_EMAIL_VERIFY, ACT_CR_EMAIL_EDIT_PASSWORD,
                              ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY}) {
            SCOPED_TRACE(code);
            const MathRect field = IFrame::FrameFromId(FrameGetChild(email, code))->rect.m_outer;
            EXPECT_LE(field.y1, last);  // each below the one before (frame y grows upward)
            last = field.y0;
        }
    }));
}

// The edit page of an ordinary account: the menu with the password choice made, so next is
// enabled.
TEST(ActPagesGolden, AccountEditMenuWithThePasswordChosen) {
    EXPECT_IN_CHILD(ExpectScreen("ActEditMenu.png", [](uint32_t screen) {
        const uint32_t page = FrameCreate(screen, FRAME_STYLE_FILL, 0, AcctEditProc, nullptr, nullptr);
        Click(FrameGetChild(page, ACT_EDIT_BTN_PASSWORD));
        EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_EDIT_BTN_NEXT)));
    }));
}

// The password page reached from that menu: the old password and the new one typed and
// confirmed (stars), so the change button is enabled.
TEST(ActPagesGolden, AccountEditPasswordPageFilledIn) {
    EXPECT_IN_CHILD(ExpectScreen("ActEditPassword.png", [](uint32_t screen) {
        const uint32_t page = FrameCreate(screen, FRAME_STYLE_FILL, 0, AcctEditProc, nullptr, nullptr);
        Click(FrameGetChild(page, ACT_EDIT_BTN_PASSWORD));
        Click(FrameGetChild(page, ACT_EDIT_BTN_NEXT));
        const uint32_t form = FrameGetChild(page, ACT_EDIT_FORM_PASSWORD);
        ASSERT_TRUE(form);
        for (uint32_t field = 0; field < 3; ++field) Type(FrameGetChild(form, field), field ? u"new-secret" : u"old-secret");
        EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_EDIT_BTN_CHANGE)));
    }));
}

// The address change reached from the menu's account name choice: the new address typed twice
// and the password, so the change button is enabled.
TEST(ActPagesGolden, AccountEditAddressChangeFilledIn) {
    EXPECT_IN_CHILD(ExpectScreen("ActEditEmail.png", [](uint32_t screen) {
        const uint32_t page = FrameCreate(screen, FRAME_STYLE_FILL, 0, AcctEditProc, nullptr, nullptr);
        Click(FrameGetChild(page, ACT_EDIT_BTN_ACCOUNT_NAME));
        Click(FrameGetChild(page, ACT_EDIT_BTN_NEXT));
        const uint32_t form = FrameGetChild(page, ACT_EDIT_FORM_EMAIL);
        ASSERT_TRUE(form);
        Type(FrameGetChild(form, 0), u"new@example.com");
        Type(FrameGetChild(form, 1), u"new@example.com");
        Type(FrameGetChild(form, 2), u"secret");
        EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_EDIT_BTN_CHANGE)));
    }));
}

// The password reset as the select screen opens it (style 0x2000): the account name typed, so
// the reset button is enabled.
TEST(ActPagesGolden, AccountEditPasswordResetWithANameTyped) {
    EXPECT_IN_CHILD(ExpectScreen("ActEditReset.png", [](uint32_t screen) {
        const uint32_t page =
            FrameCreate(screen, FRAME_STYLE_FILL | ACT_EDIT_STYLE_RESET, 0, AcctEditProc, nullptr, nullptr);
        const uint32_t form = FrameGetChild(page, ACT_EDIT_FORM_RESET);
        ASSERT_TRUE(form);
        Type(FrameGetChild(form, 0), u"me@example.com");
        EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_EDIT_BTN_RESET)));
    }));
}

// The password asked again as the root's confirmation box opens it (the game dialog's class
// over it), a password typed, so the login button is enabled.
TEST(ActPagesGolden, ReauthenticationWithThePasswordTyped) {
    EXPECT_IN_CHILD(ExpectScreen("ActReauth.png", [](uint32_t screen) {
        const uint32_t dialog = FrameCreate(screen, 48, 0, AcctAuthDialogProc, nullptr, nullptr);
        FramePushClass(dialog, UiCtlDlgProc, 0);
        const MathVec2 off = {352.0f, 274.0f}, size = {320.0f, 220.0f};
        FrameSetRect(dialog, &off, &size);
        Type(FrameGetChild(FrameGetChild(FrameGetChild(dialog, ACT_AUTH_HOST), 0), ACT_CTL_LOGIN_EDIT_PASSWORD),
             u"secret");
        EXPECT_TRUE(FrameIsEnabled(FrameGetChild(dialog, ACT_AUTH_BTN_LOGIN)));
    }));
}

// The security card's challenge as a dialog (the game dialog's class over it) for the card
// cells 0, 8 and 72: the grid with its headings and the three cells marked, the keypad, the
// code field holding what the keypad typed, submit enabled.
TEST(ActPagesGolden, MatrixCardChallengeWithACodeTyped) {
    EXPECT_IN_CHILD(ExpectScreen("ActMatrixCard.png", [](uint32_t screen) {
        const ActMatrixChallenge challenge = {{0, 8, 72}};
        const uint32_t dialog = FrameCreate(screen, 0, 0, ActMatrixCardProc, (void*)&challenge, nullptr);
        FramePushClass(dialog, UiCtlDlgProc, 0);
        // At the size it asks for, in the middle of the screen, as a dialog host gives it.
        MathVec2 size;
        FrameGetNaturalSize(&size, dialog);
        EXPECT_GT(size.x, 256.0f);
        const MathVec2 off = {(SCREEN_W - size.x) / 2, (SCREEN_H - size.y) / 2};
        FrameSetRect(dialog, &off, &size);
        const uint32_t keypad = FrameGetChild(dialog, ACT_MATRIX_KEYPAD);
        for (uint32_t digit : {4u, 2u, 7u}) Click(FrameGetChild(keypad, digit));
        EXPECT_TRUE(FrameIsEnabled(FrameGetChild(dialog, ACT_MATRIX_BTN_SUBMIT)));
    }, [](uint32_t screen) {
        // The card keeps its 256 x 256 place; the keypad, the code field and the buttons
        // stand right of it, not over its last columns.
        const uint32_t dialog = FrameGetChild(screen, 0);
        const auto outer = [](uint32_t frame) { return IFrame::FrameFromId(frame)->rect.m_outer; };
        const uint32_t gridFrame = FrameGetChild(dialog, ACT_MATRIX_GRID);
        const MathRect grid = outer(gridFrame);
        EXPECT_FLOAT_EQ(grid.x1 - grid.x0, 256.0f);
        EXPECT_FLOAT_EQ(grid.y1 - grid.y0, 256.0f);
        EXPECT_LE(outer(CtlFrameListGetItemFrameId(gridFrame, 99)).x1, grid.x1);
        for (uint32_t code : {ACT_MATRIX_KEYPAD, ACT_MATRIX_EDIT, ACT_MATRIX_BTN_CANCEL, ACT_MATRIX_BTN_SUBMIT}) {
            SCOPED_TRACE(code);
            EXPECT_LE(grid.x1, outer(FrameGetChild(dialog, code)).x0);
        }
    }));
}
