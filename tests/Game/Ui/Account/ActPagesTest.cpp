#include "Game/Ui/Account/ActAccountPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The account creation wizard and the account edit page under a recording parent, typed
// into and clicked as a player does; the network client's results are posted as it posts
// them, and what reaches the client is read from the fake's log.

namespace {

// What reached the clients below (the recording parent's lines and file requests left out).
std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& call : CallLogTake())
        if (call.rfind("A ", 0) != 0 && call.rfind("Download(", 0) != 0) calls.push_back(call);
    return calls;
}

constexpr uint32_t FORMS_FILE = 96337;

void Post(uint32_t code, const void* payload, uint32_t bytes) {
    FrameAppEventMsg result = {code, 0, bytes, payload};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &result, nullptr);
}
void PostWord(uint32_t code, uint32_t value) { Post(code, &value, sizeof(value)); }

void Type(uint32_t field, const char16_t* text) {
    for (; *text; ++text) {
        FrameCharMsg msg = {*text, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
    }
}
void Click(uint32_t button) { FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }

class ActPagesFixture : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        FrameKit::PlaceRoot();
        FrameLoadFormFile(CTestArchive::Path(FORMS_FILE).c_str());
        g_fakeUiPrefs = {};
        g_fakeUi.accountKind = g_fakeUi.loginType = 0;
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(m_parent, UI_MSG_OPEN_URL);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == 0 && n->notifyId >= FRAME_NOTIFY_EX) m_notices.push_back(n->notifyId);
        });
        h.Frames().On(0, UI_MSG_OPEN_URL, [this](const FrameMsgHdr*, void* p1, void*) { m_urls.push_back((const char*)p1); });
        CallLogTake();
    }
    void TearDown() override { FrameDestroy(m_parent); }
    static uint32_t State(uint32_t page) {
        uint32_t state = 0;
        FrameSendMsg(page, ACT_PAGE_MSG_GET_STATE, nullptr, &state);
        return state;
    }
    static std::string Url(uint32_t id) {
        char url[512];
        UrlGet(id, sizeof(url), url);
        return url;
    }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    uint32_t m_parent = 0;
    std::vector<uint32_t> m_notices;
    std::vector<std::string> m_urls;
};
using ActCreatePage = ActPagesFixture;
using ActEditPage = ActPagesFixture;

uint32_t CheckImage(uint32_t email, uint32_t check) { return CtlImageListGetIndex(FrameGetChild(email, ACT_CR_EMAIL_IMAGE_FIRST + check)); }

}  // namespace

// The four checks of the address page as the player types: a 6-character password fails
// the third (its text names 7), a confirmation typed before the address keeps the second
// failed until both agree and the address is valid.
TEST_F(ActCreatePage, AddressPageChecksAsThePlayerTypes) {
    const uint32_t page = FrameCreate(m_parent, 0, 0, AcctCreateProc, nullptr, nullptr);
    EXPECT_EQ(State(page), (uint32_t)ACT_CREATE_STATE_START);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_NEXT)));
    Click(FrameGetChild(FrameGetChild(page, ACT_CREATE_LOGIN), ACT_CREATE_LOGIN_BTN_CREATE));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_NEXT)));
    Click(FrameGetChild(page, ACT_CREATE_BTN_NEXT));
    EXPECT_EQ(State(page), (uint32_t)ACT_CREATE_STATE_EMAIL);
    const uint32_t email = FrameGetChild(page, ACT_CREATE_EMAIL);
    ASSERT_TRUE(email);
    for (uint32_t check = 0; check < 4; ++check) EXPECT_EQ(CheckImage(email, check), 3u);
    Array<char16_t> text;
    CtlTextGetCodedText(FrameGetChild(email, ACT_CR_EMAIL_ERROR_FIRST + 2), &text);
    EXPECT_EQ(std::u16string(text.Ptr()), std::u16string(TextCodeFormat(297, TEXT_PARAM_NUM1, 7, TEXT_PARAM_END)));

    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL_VERIFY), u"new@example.com");
    EXPECT_EQ(CheckImage(email, 1), 3u);
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL), u"new@example.co");
    EXPECT_EQ(CheckImage(email, 0), 1u);
    EXPECT_EQ(CheckImage(email, 1), 3u);  // not yet the same
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL), u"m");
    EXPECT_EQ(CheckImage(email, 1), 1u);
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD), u"123456");
    EXPECT_EQ(CheckImage(email, 2), 3u);
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD), u"7");
    EXPECT_EQ(CheckImage(email, 2), 1u);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_CREATE)));
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY), u"1234567");
    EXPECT_EQ(CheckImage(email, 3), 1u);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_CREATE)));
    FrameDestroy(page);
}

// The request with what was typed, then its answers: an error box that gives the page back,
// and success, whose box closes the wizard (and the connection it used).
TEST_F(ActCreatePage, CreationRequestAndItsAnswers) {
    const uint32_t page = FrameCreate(m_parent, 0, 0, AcctCreateProc, nullptr, nullptr);
    Click(FrameGetChild(FrameGetChild(page, ACT_CREATE_LOGIN), ACT_CREATE_LOGIN_BTN_CREATE));
    Click(FrameGetChild(page, ACT_CREATE_BTN_NEXT));
    const uint32_t email = FrameGetChild(page, ACT_CREATE_EMAIL);
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL), u"new@example.com");
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_EMAIL_VERIFY), u"new@example.com");
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD), u"sesame-42");
    Type(FrameGetChild(email, ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY), u"sesame-42");
    CallLogTake();
    CLogCapture log;
    Click(FrameGetChild(page, ACT_CREATE_BTN_CREATE));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AccountCreate(new@example.com)"}));
    EXPECT_EQ(g_fakeUi.accountPassword, u"sesame-42");
    EXPECT_TRUE(FrameGetChild(page, ACT_CREATE_WAIT));
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_CREATE)));
    PostWord(NET_RESULT_ACCOUNT_CREATE, 257);
    EXPECT_FALSE(FrameGetChild(page, ACT_CREATE_WAIT));
    const uint32_t error = FrameGetChild(page, ACT_CREATE_ERROR);
    ASSERT_TRUE(error);
    FrameNotifyParent(error, 7, nullptr, nullptr);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(page, ACT_CREATE_BTN_CREATE)));
    Click(FrameGetChild(page, ACT_CREATE_BTN_CREATE));
    CallLogTake();
    PostWord(NET_RESULT_ACCOUNT_CREATE, 0);
    const uint32_t info = FrameGetChild(page, ACT_CREATE_INFO);
    ASSERT_TRUE(info);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(FrameGetChild(FrameGetChild(info, 0), DLG_MSG_CODE_TEXT), &coded);
    ASSERT_TRUE(coded.Count());
    EXPECT_EQ(std::u16string(coded.Ptr()), std::u16string(TextCode(298)));  // "account created"
    EXPECT_TRUE(m_notices.empty());
    FrameNotifyParent(info, 7, nullptr, nullptr);
    EXPECT_EQ(m_notices, (std::vector<uint32_t>{ACT_PAGE_NOTIFY_CLOSED}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"NetDisconnect"}));
    EXPECT_FALSE(log.Contains("sesame"));
}

TEST_F(ActEditPage, StartStateByKindAndLoginType) {
    struct StartCase {
        bool reset;
        uint32_t kind, loginType, state;
    };
    const StartCase CASES[] = {
        {true, 2, 8, 13}, {false, 2, 8, 21}, {false, 0, 4, 19}, {false, 1, 13, 19},
        {false, 0, 8, 22}, {false, 0, 9, 18}, {false, 0, 0, 15}, {false, 1, 5, 15},
    };
    for (const StartCase& c : CASES) {
        SCOPED_TRACE(c.kind * 100 + c.loginType);
        EXPECT_EQ(ActEditStartState(c.reset, c.kind, c.loginType), c.state);
        g_fakeUi.accountKind = c.kind;
        g_fakeUi.loginType = c.loginType;
        const uint32_t page = FrameCreate(m_parent, c.reset ? ACT_EDIT_STYLE_RESET : 0, 0, AcctEditProc, nullptr, nullptr);
        EXPECT_EQ(State(page), c.state);
        FrameDestroy(page);
    }
}

// The menu's choices by the menu the account opens in: the address entry, the password
// change and the address change (next states 2, 3 and 11) are pages of ours, reached by
// next; the web-managed choices (next states 4 to 10) open the account site and stay on the
// menu.
TEST_F(ActEditPage, MenuChoicesLeadToOurPagesOrTheAccountSite) {
    struct ChoiceCase {
        uint32_t loginType, button, next;  // next: the page reached, or 0 for the site
    };
    const ChoiceCase CASES[] = {
        {0, ACT_EDIT_BTN_PASSWORD, ACT_EDIT_STATE_PASSWORD},       // ordinary menu (15)
        {0, ACT_EDIT_BTN_ADDRESS, ACT_EDIT_STATE_EMAIL_ENTRY},
        {0, ACT_EDIT_BTN_ACCOUNT_NAME, ACT_EDIT_STATE_EMAIL},
        {8, ACT_EDIT_BTN_PASSWORD, ACT_EDIT_STATE_PASSWORD},       // portal menu (22)
        {8, ACT_EDIT_BTN_ADDRESS, 0},                              // next state 10
        {9, ACT_EDIT_BTN_PASSWORD, 0},                             // currency menu (18): 7
        {9, ACT_EDIT_BTN_ADDRESS, 0},
        {4, ACT_EDIT_BTN_PASSWORD, 0},                             // currency menu (19): 6
    };
    for (const ChoiceCase& c : CASES) {
        SCOPED_TRACE(c.loginType * 100 + c.button);
        g_fakeUi.loginType = c.loginType;
        const uint32_t page = FrameCreate(m_parent, 0, 0, AcctEditProc, nullptr, nullptr);
        const uint32_t menu = State(page), next = FrameGetChild(page, ACT_EDIT_BTN_NEXT);
        EXPECT_FALSE(FrameIsEnabled(next));
        m_urls.clear();
        Click(FrameGetChild(page, c.button));
        EXPECT_TRUE(FrameIsEnabled(next));
        Click(next);
        if (c.next) {
            EXPECT_TRUE(m_urls.empty());
            EXPECT_EQ(State(page), c.next);
        } else {
            EXPECT_EQ(m_urls, (std::vector<std::string>{Url(17)}));
            EXPECT_EQ(State(page), menu);
        }
        FrameDestroy(page);
    }
}

// The password page reached from the menu: its form, and the change button enabled only once
// the form is filled in and confirmed; the request carries what was typed.
TEST_F(ActEditPage, PasswordPageSendsTheTypedChange) {
    const uint32_t page = FrameCreate(m_parent, 0, 0, AcctEditProc, nullptr, nullptr);
    Click(FrameGetChild(page, ACT_EDIT_BTN_PASSWORD));
    Click(FrameGetChild(page, ACT_EDIT_BTN_NEXT));
    const uint32_t form = FrameGetChild(page, ACT_EDIT_FORM_PASSWORD), change = FrameGetChild(page, ACT_EDIT_BTN_CHANGE);
    ASSERT_TRUE(form);
    ASSERT_TRUE(FrameIsVisible(change));
    EXPECT_FALSE(FrameIsEnabled(change));
    Type(FrameGetChild(form, 0), u"old-secret");
    Type(FrameGetChild(form, 1), u"new-secret");
    EXPECT_FALSE(FrameIsEnabled(change));
    Type(FrameGetChild(form, 2), u"new-secret");
    EXPECT_TRUE(FrameIsEnabled(change));
    CallLogTake();
    Click(change);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ChangePass"}));
    EXPECT_EQ(g_fakeUi.accountPassword, u"old-secret");
    EXPECT_EQ(g_fakeUi.accountNewPassword, u"new-secret");
    EXPECT_TRUE(FrameGetChild(page, ACT_EDIT_WAIT_PASSWORD));
    FrameDestroy(page);
}

// The change forms answer what was typed and call themselves valid only with every field
// filled in and confirmed, so no change goes out with an empty field.
TEST_F(ActEditPage, ChangeFormsAreValidOnlyWhenFilled) {
    std::vector<uint32_t> answers;
    h.Frames().On(0, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        answers.push_back(((const FrameNotifyMsg*)p1)->notifyId);
    });
    const uint32_t password = FrameCreate(m_parent, 0, 1, ActEditPasswordFormProc, nullptr, nullptr);
    Type(FrameGetChild(password, 1), u"new-secret");
    Type(FrameGetChild(password, 2), u"new-secret");
    EXPECT_EQ(answers.back(), (uint32_t)ACT_FORM_NOTIFY_INVALID);  // the old password is missing
    Type(FrameGetChild(password, 0), u"old-secret");
    EXPECT_EQ(answers.back(), (uint32_t)ACT_FORM_NOTIFY_VALID);
    ActPasswordChange typed = {};
    FrameSendMsg(password, ACT_FORM_MSG_READ, nullptr, &typed);
    EXPECT_EQ(std::u16string(typed.oldPassword), u"old-secret");
    EXPECT_EQ(std::u16string(typed.newPassword), u"new-secret");
    Type(FrameGetChild(password, 2), u"x");
    EXPECT_EQ(answers.back(), (uint32_t)ACT_FORM_NOTIFY_INVALID);  // no longer confirmed

    const uint32_t email = FrameCreate(m_parent, 0, 2, ActEditEmailFormProc, nullptr, nullptr);
    Type(FrameGetChild(email, 0), u"new@example.com");
    Type(FrameGetChild(email, 1), u"new@example.com");
    EXPECT_EQ(answers.back(), (uint32_t)ACT_FORM_NOTIFY_INVALID);  // no password yet
    Type(FrameGetChild(email, 2), u"pw");
    EXPECT_EQ(answers.back(), (uint32_t)ACT_FORM_NOTIFY_VALID);
    ActEmailPassword change = {};
    FrameSendMsg(email, ACT_FORM_MSG_READ, nullptr, &change);
    EXPECT_EQ(std::u16string(change.email), u"new@example.com");
    EXPECT_EQ(std::u16string(change.password), u"pw");
    FrameDestroy(password);
    FrameDestroy(email);
}

// A reset answered 84 ends on state 14 with the site as the next step, opened at once; the
// next button opens it again. A valid account name is needed before the reset is sent.
TEST_F(ActEditPage, ResetAnsweredOnTheSite) {
    const uint32_t page = FrameCreate(m_parent, ACT_EDIT_STYLE_RESET, 0, AcctEditProc, nullptr, nullptr);
    const uint32_t form = FrameGetChild(page, ACT_EDIT_FORM_RESET), reset = FrameGetChild(page, ACT_EDIT_BTN_RESET);
    ASSERT_TRUE(form);
    EXPECT_FALSE(FrameIsEnabled(reset));
    Type(FrameGetChild(form, 0), u"me@example.com");
    EXPECT_TRUE(FrameIsEnabled(reset));
    CallLogTake();
    Click(reset);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ResetPass(me@example.com)"}));
    NetAccountLoginResult result = {};
    result.error = 84;
    Post(NET_RESULT_RESET_PASS, &result, sizeof(result));
    EXPECT_EQ(State(page), (uint32_t)ACT_EDIT_STATE_RESET_DONE);
    EXPECT_EQ(m_urls, (std::vector<std::string>{Url(17)}));
    Click(FrameGetChild(page, ACT_EDIT_BTN_NEXT));
    EXPECT_EQ(m_urls.size(), 2u);
    // A result nobody asked for changes nothing.
    Post(NET_RESULT_CHANGE_PASS, &result, sizeof(result));
    EXPECT_EQ(State(page), (uint32_t)ACT_EDIT_STATE_RESET_DONE);
    EXPECT_FALSE(FrameGetChild(page, ACT_EDIT_ERROR));
    FrameDestroy(page);
}

// The address page carries the account pages' side art on its content layer 1: the 380
// units at the top of the page, short of its right side by 8.
TEST_F(ActCreatePage, AddressPageDrawsTheSideArtAtItsTop) {
    const uint32_t page = FrameCreate(m_parent, 0, 0, AcctCreateProc, nullptr, nullptr);
    Click(FrameGetChild(FrameGetChild(page, ACT_CREATE_LOGIN), ACT_CREATE_LOGIN_BTN_CREATE));
    Click(FrameGetChild(page, ACT_CREATE_BTN_NEXT));
    const uint32_t email = FrameGetChild(page, ACT_CREATE_EMAIL);
    ASSERT_TRUE(email);
    FrameKit::Place(email, {0.0f, 0.0f, 400.0f, 500.0f});
    FrameKit::Draw(0.016f);
    const Array<HGrModel>& layer = FrameKit::Layer(email, 1);
    ASSERT_EQ(layer.Count(), 1u);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const FrameKit::Vertex& v : FrameKit::Vertices(layer[0])) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    EXPECT_EQ(x0, 0.0f);
    EXPECT_EQ(x1, 392.0f);
    EXPECT_EQ(y0, 120.0f);
    EXPECT_EQ(y1, 500.0f);
}
