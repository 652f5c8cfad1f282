#include "Game/Ui/Account/ActFrLogin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The login screen under a recording parent, driven as a player does (typing into its fields,
// clicking its buttons) with the network client's results posted as the client posts them:
// which requests reach the client, which step follows, and what the pre-game is told.

namespace {

constexpr uint32_t FORMS_FILE = 96337;
constexpr uint32_t PREF_SAVE_PASSWORD = 95, PREF_EMAIL_ADDRESS = 45, PREF_HIDE_ACCOUNT_NAME = 107;
constexpr uint32_t CHILD_EULA = 10, CHILD_LOGIN = 11, CHILD_VALIDATION = 14, CHILD_RENAME = 13, CHILD_CHOOSE = 15;
constexpr char16_t ACCOUNT[] = u"me@example.com";
constexpr char16_t PASSWORD[] = u"correct horse 42";

void Post(uint32_t code, const void* payload, uint32_t bytes) {
    FrameAppEventMsg result = {code, 0, bytes, payload};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &result, nullptr);
}
void PostWord(uint32_t code, uint32_t value) { Post(code, &value, sizeof(value)); }

// What reached the clients below (the recording parent's lines and file requests left out).
std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& call : CallLogTake())
        if (call.rfind("A ", 0) != 0 && call.rfind("Download(", 0) != 0) calls.push_back(call);
    return calls;
}

struct Notice {
    uint32_t id;
    uint32_t eulaVersion;  // of the login record handed on (7 only)
    bool operator==(const Notice&) const = default;
};

class ActLogin : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        FrameKit::PlaceRoot();
        FrameLoadFormFile(CTestArchive::Path(FORMS_FILE).c_str());
        g_fakeUiPrefs = {};
        g_fakeUi.accountTerritory = 0;
        g_fakeUi.region = 0;
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode != 0 || n->notifyId < FRAME_NOTIFY_EX) return;
            uint32_t version = 0;
            if (n->notifyId == ACT_FR_LOGIN_NOTIFY_CHARACTERS) version = (*(const NetLoginRecord* const*)n->p1)->eulaVersion;
            m_notices.push_back({n->notifyId, version});
        });
        CallLogTake();
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        ParamSetFlag(PARAM_FLAG_AUTOLOGIN, 0);
        g_fakeUi.accountTerritory = 0;
        g_fakeUi.gameAccounts.clear();
        g_fakeUi.accountInUse.clear();
    }

    // The screen; with SavePassword the store's answer (none saved unless given).
    void Open(const NetSavedLogin* saved = nullptr) {
        m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
        h.Run(16);
        if (g_fakeUiPrefs.flags[PREF_SAVE_PASSWORD]) {
            NetSavedLogin none = {};
            none.error = NET_ERROR_NO_SAVED_LOGIN;
            Post(NET_RESULT_SAVED_LOGIN_READ, saved ? saved : &none, sizeof(NetSavedLogin));
        }
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frame, code); }
    uint32_t Dialog() const { return Child(CHILD_LOGIN); }
    uint32_t Control() const { return FrameGetChild(FrameGetChild(Dialog(), ACT_DLG_LOGIN_HOST), 0); }
    uint32_t Field(uint32_t code) const { return FrameGetChild(Control(), code); }
    static void Type(uint32_t field, const char16_t* text) {
        for (; *text; ++text) {
            FrameCharMsg msg = {*text, 0, 0};
            IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
        }
    }
    std::u16string Text(uint32_t field) const {
        char16_t text[128];
        CtlEditGetText(field, 128, text);
        return text;
    }
    bool CanSubmit() const {
        uint32_t can = 0;
        FrameSendMsg(Control(), ACT_CTL_LOGIN_MSG_CAN_SUBMIT, nullptr, &can);
        return can != 0;
    }
    void Click(uint32_t button) { FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    void LogIn(const char16_t* account, const char16_t* password) {
        Type(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), account);
        Type(Field(ACT_CTL_LOGIN_EDIT_PASSWORD), password);
        Click(FrameGetChild(Dialog(), ACT_DLG_LOGIN_BTN_LOGIN));
    }
    // The web login's answer: the e-mail status first (result 15), then the login record.
    void Answer(uint32_t error, uint32_t emailStatus = 0, uint32_t eulaVersion = 25) {
        if (emailStatus) PostWord(NET_RESULT_LOGIN_VALUE, emailStatus);
        NetLoginRecord record = {};
        record.error = error;
        record.eulaVersion = eulaVersion;
        memcpy(record.email, ACCOUNT, sizeof(ACCOUNT));
        Post(NET_RESULT_LOGIN, &record, sizeof(record));
    }
    bool LoginShown() const { return FrameIsShown(Dialog()) && FrameIsEnabled(Dialog()); }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    uint32_t m_parent = 0, m_frame = 0;
    std::vector<Notice> m_notices;
};

}  // namespace

// The whole road from the login button to the pre-game, one row per way through: the saved
// login stored (0 or 255) or deleted (0 or 256) as SavePassword says, the validation dialog
// instead for e-mail status 2 or 3, and the agreement of version 25 against the one the
// account accepted (territory -1 asks nothing).
TEST_F(ActLogin, FlowTable) {
    struct FlowCase {
        const char* name;
        uint32_t save;          // SavePassword
        const char16_t* password;
        uint32_t emailStatus;
        uint32_t credResult;    // of the store or the delete
        uint32_t territory;
        uint32_t accepted;      // the account's agreement version
        std::vector<std::string> calls;
        bool eulaAsked;
        uint32_t saveAfter;
    };
    const FlowCase CASES[] = {
        {"store", 1, PASSWORD, 0, 0, 0, 25, {"CredRead", "PortalLogin", "CredWrite(me@example.com)"}, false, 1},
        {"store fails", 1, PASSWORD, 0, NET_ERROR_SAVED_LOGIN_WRITE, 0, 25,
         {"CredRead", "PortalLogin", "CredWrite(me@example.com)"}, false, 0},
        {"delete", 0, PASSWORD, 0, 0, 0, 25, {"PortalLogin", "CredDelete"}, false, 0},
        {"delete fails", 0, PASSWORD, 0, NET_ERROR_SAVED_LOGIN_DELETE, 0, 25, {"PortalLogin", "CredDelete"}, false, 0},
        {"rejected address", 1, PASSWORD, 2, 0, 0, 25, {"CredRead", "PortalLogin"}, false, 1},
        {"returned address", 0, PASSWORD, 3, 0, 0, 25, {"PortalLogin"}, false, 0},
        {"agreement asked", 0, PASSWORD, 0, 0, 0, 24, {"PortalLogin", "CredDelete", "AcceptEula(25)"}, true, 0},
        {"unknown territory", 0, PASSWORD, 0, 0, NET_TERRITORY_UNKNOWN, 0, {"PortalLogin", "CredDelete"}, false, 0},
    };
    for (const FlowCase& c : CASES) {
        SCOPED_TRACE(c.name);
        g_fakeUiPrefs.flags[PREF_SAVE_PASSWORD] = c.save;
        g_fakeUi.accountTerritory = c.territory;
        m_notices.clear();
        CLogCapture log;
        Open();
        LogIn(ACCOUNT, c.password);
        EXPECT_EQ(g_fakeUi.portalAccount, ACCOUNT);
        EXPECT_EQ(g_fakeUi.portalPassword, c.password);
        Answer(0, c.emailStatus, c.accepted);
        if (c.emailStatus) {
            // The validation dialog stands alone; going on anyway skips the saved login.
            ASSERT_TRUE(Child(CHILD_VALIDATION));
            EXPECT_FALSE(FrameIsShown(Dialog()));
            FrameNotifyParent(Child(CHILD_VALIDATION), ACT_VALIDATION_NOTIFY_CONTINUE, nullptr, nullptr);
        } else {
            EXPECT_TRUE(m_notices.empty());
            PostWord(c.save ? NET_RESULT_SAVED_LOGIN_WRITTEN : NET_RESULT_SAVED_LOGIN_DELETED, c.credResult);
        }
        if (c.eulaAsked) {
            ASSERT_TRUE(Child(CHILD_EULA));
            EXPECT_TRUE(m_notices.empty());
            Click(FrameGetChild(Child(CHILD_EULA), 2));
            EXPECT_FALSE(Child(CHILD_EULA));
        }
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(m_notices, (std::vector<Notice>{{ACT_FR_LOGIN_NOTIFY_CHARACTERS, c.accepted}}));
        EXPECT_FALSE(FrameIsEnabled(m_frame));
        EXPECT_EQ(g_fakeUiPrefs.flags[PREF_SAVE_PASSWORD], c.saveAfter);
        EXPECT_EQ(log.Contains("Failed to store credentials"), c.credResult != 0);
        FrameDestroy(m_frame);
    }
    EXPECT_EQ(g_fakeUi.credPassword, PASSWORD);
}

// With SavePassword set and an empty password (a domain login) nothing is stored and the
// agreement runs at once; declining it disconnects and gives the login dialog back.
TEST_F(ActLogin, EmptyPasswordGoesOnAndDeclineReturns) {
    g_fakeUiPrefs.flags[PREF_SAVE_PASSWORD] = 1;
    Open();
    LogIn(u"corp\\me", u"");
    EXPECT_EQ(g_fakeUi.portalAccount, u"corp\\me");
    Answer(0, 0, 24);
    ASSERT_TRUE(Child(CHILD_EULA));
    Click(FrameGetChild(Child(CHILD_EULA), 3));
    EXPECT_FALSE(Child(CHILD_EULA));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CredRead", "PortalLogin", "NetDisconnect"}));
    EXPECT_TRUE(m_notices.empty());
    EXPECT_TRUE(LoginShown());
    EXPECT_TRUE(FrameIsEnabled(m_frame));
}

// A territory past the agreement table comes from the server: the login ends, logged, with
// the dialog back; it never reaches the table's assertion.
TEST_F(ActLogin, TerritoryPastTheTableEndsTheLogin) {
    g_fakeUi.accountTerritory = 7;
    Open();
    CLogCapture log;
    LogIn(ACCOUNT, PASSWORD);
    Answer(0);
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    EXPECT_TRUE(log.Contains("has no agreement"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PortalLogin", "CredDelete", "NetDisconnect"}));
    EXPECT_TRUE(m_notices.empty());
    EXPECT_TRUE(LoginShown());
}

// Results nobody waits for change nothing: a store or delete result with no login, a login
// result with no login running, a second delete result.
TEST_F(ActLogin, ResultsOutOfOrderChangeNothing) {
    Open();
    CLogCapture log;
    PostWord(NET_RESULT_SAVED_LOGIN_WRITTEN, 0);
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    Answer(0);
    EXPECT_TRUE(m_notices.empty());
    EXPECT_TRUE(log.Contains("credential result 211"));
    LogIn(ACCOUNT, PASSWORD);
    Answer(0);
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    Answer(0);
    EXPECT_EQ(m_notices.size(), 1u);
}

// The saved login: used only for exactly the typed account and with a password; it fills the
// credentials without showing them, and any edit forgets it.
TEST_F(ActLogin, SavedLoginFillsOnlyTheSameAccount) {
    g_fakeUiPrefs.flags[PREF_SAVE_PASSWORD] = 1;
    g_fakeUiPrefs.flags[PREF_EMAIL_ADDRESS] = 1;
    g_fakeUiPrefs.strings[0] = ACCOUNT;
    NetSavedLogin saved = {};
    memcpy(saved.userName, u"Me@example.com", sizeof(u"Me@example.com"));
    memcpy(saved.password, PASSWORD, sizeof(PASSWORD));
    Open(&saved);
    EXPECT_EQ(Text(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT)), ACCOUNT);
    EXPECT_EQ(Text(Field(ACT_CTL_LOGIN_EDIT_PASSWORD)), u"");
    EXPECT_FALSE(CanSubmit());
    FrameDestroy(m_frame);

    memcpy(saved.userName, ACCOUNT, sizeof(ACCOUNT));
    Open(&saved);
    EXPECT_NE(Text(Field(ACT_CTL_LOGIN_EDIT_PASSWORD)), PASSWORD);
    EXPECT_TRUE(CanSubmit());
    ActCredentials credentials;
    FrameSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    EXPECT_EQ(std::u16string(credentials.password), PASSWORD);
    // An edit of the account gives the saved password up.
    Type(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), u"x");
    EXPECT_EQ(Text(Field(ACT_CTL_LOGIN_EDIT_PASSWORD)), u"");
    EXPECT_FALSE(CanSubmit());
    FrameSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    EXPECT_EQ(std::u16string(credentials.password), u"");
    // A domain login needs no password at all.
    Type(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), u"\\");
    EXPECT_TRUE(CanSubmit());
}

// "autologin" submits a loaded saved login at once, and nothing without one; the password
// reaches the web login and no log line.
TEST_F(ActLogin, AutologinOnlyWithALoadedSavedLogin) {
    ParamSetFlag(PARAM_FLAG_AUTOLOGIN, 1);
    g_fakeUiPrefs.flags[PREF_SAVE_PASSWORD] = 1;
    g_fakeUiPrefs.flags[PREF_EMAIL_ADDRESS] = 1;
    g_fakeUiPrefs.strings[0] = ACCOUNT;
    CLogCapture log;
    Open();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CredRead"}));
    FrameDestroy(m_frame);
    NetSavedLogin saved = {};
    memcpy(saved.userName, ACCOUNT, sizeof(ACCOUNT));
    memcpy(saved.password, PASSWORD, sizeof(PASSWORD));
    Open(&saved);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CredRead", "PortalLogin"}));
    EXPECT_EQ(g_fakeUi.portalPassword, PASSWORD);
    Answer(0);
    PostWord(NET_RESULT_SAVED_LOGIN_WRITTEN, 0);
    EXPECT_EQ(m_notices.size(), 1u);
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;
}

// The submit's refusals and failures: an account that is no address never reaches the web
// login; 3039 is shown as 247 with the dialog usable; 8 also disconnects; a cancel ends as
// result 1 and gives the dialog back.
TEST_F(ActLogin, SubmitFailures) {
    Open();
    LogIn(u"not an address", PASSWORD);
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_ERROR));
    EXPECT_TRUE(Calls().empty());
    FrameDestroy(m_frame);

    struct FailCase {
        uint32_t error;
        uint32_t box;
        bool usable;
        std::vector<std::string> calls;
    };
    const FailCase CASES[] = {
        {ACT_LOGIN_ERROR_SHOWN_AS_247, ACT_DLG_LOGIN_ERROR_247, true, {"PortalLogin"}},
        {8, ACT_DLG_LOGIN_ERROR, false, {"PortalLogin", "NetDisconnect"}},
        {42, ACT_DLG_LOGIN_ERROR, false, {"PortalLogin"}},
    };
    for (const FailCase& c : CASES) {
        SCOPED_TRACE(c.error);
        Open();
        CLogCapture log;
        LogIn(ACCOUNT, PASSWORD);
        EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_WAIT));
        Answer(c.error);
        EXPECT_FALSE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_WAIT));
        EXPECT_TRUE(FrameGetChild(Dialog(), c.box));
        EXPECT_EQ(FrameIsEnabled(Dialog()), c.usable);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_TRUE(log.Contains("OnAccountLogin err=" + std::to_string(c.error)));
        FrameDestroy(m_frame);
    }

    Open();
    LogIn(ACCOUNT, PASSWORD);
    FrameNotifyParent(FrameGetChild(Dialog(), ACT_DLG_LOGIN_WAIT), 8, nullptr, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PortalLogin", "NetCancel(1)"}));
    EXPECT_FALSE(FrameIsEnabled(Dialog()));
    Answer(NET_ERROR_CANCELLED);
    EXPECT_TRUE(FrameIsEnabled(Dialog()));
    // The typed password does not survive a failed login.
    EXPECT_EQ(Text(Field(ACT_CTL_LOGIN_EDIT_PASSWORD)), u"");
    EXPECT_TRUE(m_notices.empty());
}

// The validation dialog's change of address: the new address twice and the password; an
// address equal to the current one or a mismatch never reaches the client; a change logs the
// player out with the login dialog back.
TEST_F(ActLogin, ChangeOfAddress) {
    Open();
    LogIn(ACCOUNT, PASSWORD);
    Answer(0, 2);
    FrameNotifyParent(Child(CHILD_VALIDATION), ACT_VALIDATION_NOTIFY_CHANGE, nullptr, nullptr);
    EXPECT_FALSE(Child(CHILD_VALIDATION));
    const uint32_t rename = Child(CHILD_RENAME);
    ASSERT_TRUE(rename);
    const uint32_t submit = FrameGetChild(rename, ACT_CHANGE_EMAIL_BTN_SUBMIT);
    struct ChangeCase {
        const char16_t* first;
        const char16_t* second;
        bool sent;
    };
    const ChangeCase CASES[] = {
        {u"me@example.com", u"other@example.com", false},  // the current address
        {u"new@example.com", u"new@example.org", false},
        {u"new@example.com", u"new@example.com", true},
    };
    CallLogTake();
    for (const ChangeCase& c : CASES) {
        for (uint32_t code : {ACT_CHANGE_EMAIL_EDIT_EMAIL1, ACT_CHANGE_EMAIL_EDIT_EMAIL2, ACT_CHANGE_EMAIL_EDIT_PASS})
            CtlEditSetText(FrameGetChild(rename, code), u"");
        Type(FrameGetChild(rename, ACT_CHANGE_EMAIL_EDIT_EMAIL1), c.first);
        Type(FrameGetChild(rename, ACT_CHANGE_EMAIL_EDIT_EMAIL2), c.second);
        Type(FrameGetChild(rename, ACT_CHANGE_EMAIL_EDIT_PASS), PASSWORD);
        Click(submit);
        EXPECT_EQ(Calls(), c.sent ? std::vector<std::string>{"ChangeName(new@example.com)"} : std::vector<std::string>{});
        EXPECT_EQ((bool)FrameGetChild(rename, ACT_CHANGE_EMAIL_ERROR), !c.sent);
        FrameDestroy(FrameGetChild(rename, ACT_CHANGE_EMAIL_ERROR));
    }
    NetAccountNameResult changed = {};
    memcpy(changed.currentName, ACCOUNT, sizeof(ACCOUNT));
    memcpy(changed.newName, u"new@example.com", sizeof(u"new@example.com"));
    Post(NET_RESULT_CHANGE_NAME, &changed, sizeof(changed));
    EXPECT_FALSE(Child(CHILD_RENAME));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"NetDisconnect"}));
    EXPECT_TRUE(LoginShown());
    EXPECT_EQ(Text(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT)), u"");
    EXPECT_TRUE(m_notices.empty());
}

// The validation dialog's other answers (with the account name hidden): back disconnects;
// the resend's success shows the login dialog, and closing its box goes on to the agreement.
TEST_F(ActLogin, ValidationAnswers) {
    g_fakeUiPrefs.flags[PREF_HIDE_ACCOUNT_NAME] = 1;
    Open();
    LogIn(ACCOUNT, PASSWORD);
    Answer(0, 3);
    // A link's text laid out (its anchor list) is no click.
    FrameNotifyParent(FrameGetChild(Child(CHILD_VALIDATION), ACT_VALIDATION_LINK_CHANGE), 7, nullptr, nullptr);
    EXPECT_FALSE(Child(CHILD_RENAME));
    FrameNotifyParent(Child(CHILD_VALIDATION), ACT_VALIDATION_NOTIFY_BACK, nullptr, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PortalLogin", "NetDisconnect"}));
    EXPECT_TRUE(LoginShown());

    LogIn(u"", PASSWORD);
    Answer(0, 3);
    ASSERT_TRUE(Child(CHILD_VALIDATION));
    // The resend link's anchor, then the client's answer.
    FrameNotifyParent(FrameGetChild(Child(CHILD_VALIDATION), ACT_VALIDATION_LINK_RESEND), 8, nullptr, nullptr);
    PostWord(NET_RESULT_RESEND_EMAIL, 0);
    EXPECT_FALSE(Child(CHILD_VALIDATION));
    EXPECT_TRUE(Child(6));
    EXPECT_TRUE(m_notices.empty());
    FrameNotifyParent(FrameGetChild(Child(6), 0), DLG_MSG_NOTIFY_OK, nullptr, nullptr);
    EXPECT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PortalLogin", "ResendEmail"}));
}

// The automatic login the pre-game hands on submits the given password with the dialog's
// account.
TEST_F(ActLogin, PregameWordsSubmit) {
    Open();
    Type(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), ACCOUNT);
    UiPregameLogin words = {ACCOUNT, PASSWORD, u"Hero"};
    FrameSendMsg(m_frame, ACT_FR_LOGIN_MSG_AUTO, &words, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PortalLogin"}));
    EXPECT_EQ(g_fakeUi.portalPassword, PASSWORD);
}

// HideAccountName masks the account field; turning it on or off with the dialog open makes the
// field again in the other look with its text.
TEST_F(ActLogin, HideAccountNameRemakesTheFieldWithItsText) {
    Open();
    Type(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), ACCOUNT);
    EXPECT_FALSE(FrameTestStyles(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), CTL_EDIT_STYLE_PASSWORD));
    for (uint32_t hide : {1u, 0u}) {
        PrSetFlag(PREF_HIDE_ACCOUNT_NAME, hide);
        EXPECT_EQ(FrameTestStyles(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), CTL_EDIT_STYLE_PASSWORD) != 0, hide == 1);
        EXPECT_EQ(Text(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT)), ACCOUNT);
    }
}

// Several game accounts behind one login: the choice lists the server's names in plain form,
// sorted code unit by code unit, the first selected; the account in use cannot be chosen. The choice goes on with
// the web login, the login dialog waiting for its result, and the flow ends as any login.
TEST_F(ActLogin, ChoosingTheGameAccountGoesOnWithTheLogin) {
    g_fakeUi.gameAccounts = {u"Zed", u"Anna", u"<b>Bo</b>", u"Bob"};
    g_fakeUi.accountInUse = u"Anna";
    Open();
    LogIn(ACCOUNT, PASSWORD);
    Answer(NET_ERROR_SEVERAL_GAME_ACCOUNTS);
    const uint32_t choose = Child(CHILD_CHOOSE);
    ASSERT_TRUE(choose);
    EXPECT_FALSE(FrameIsShown(Dialog()));
    EXPECT_FALSE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_ERROR));
    const uint32_t list = CtlViewGetPage(FrameGetChild(choose, ACT_CHOOSE_ACCT_LIST));
    ASSERT_TRUE(list);
    std::vector<std::u16string> shown;
    std::vector<uint32_t> codes;
    uint32_t item = 0, code = 0;
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &item, &code);
    for (; item; CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, code, &item, &code)) {
        Array<char16_t> text;
        CtlTextGetText(FrameGetChild(item, 1), &text);
        shown.push_back(text.Count() ? text.Ptr() : u"");
        codes.push_back(code);
    }
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"<b>Bo</b>", u"Anna", u"Bob", u"Zed"}));
    ASSERT_EQ(codes.size(), 4u);
    uint32_t selected = 99;
    EXPECT_TRUE(CtlFrameListGetSelection(list, &selected));
    EXPECT_EQ(selected, codes[0]);
    const uint32_t login = FrameGetChild(choose, ACT_CHOOSE_ACCT_BTN_LOGIN);
    EXPECT_TRUE(FrameIsEnabled(login));
    CtlFrameListSelect(list, codes[1]);  // the account in use
    EXPECT_FALSE(FrameIsEnabled(login));
    CtlFrameListSelect(list, codes[3]);
    EXPECT_TRUE(FrameIsEnabled(login));
    Calls();
    Click(login);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ChooseAccount(Zed)"}));
    EXPECT_FALSE(Child(CHILD_CHOOSE));
    EXPECT_TRUE(FrameIsShown(Dialog()));
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_WAIT));
    Answer(0);
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CredDelete"}));
    EXPECT_EQ(m_notices, (std::vector<Notice>{{ACT_FR_LOGIN_NOTIFY_CHARACTERS, 25}}));
}

// Cancelling the choice cancels the web login and gives the dialog back; with one account
// (or none) the error stays an error box.
TEST_F(ActLogin, AccountChoiceCancelledOrNotNeeded) {
    g_fakeUi.gameAccounts = {u"One", u"Two"};
    Open();
    LogIn(ACCOUNT, PASSWORD);
    Answer(NET_ERROR_SEVERAL_GAME_ACCOUNTS);
    ASSERT_TRUE(Child(CHILD_CHOOSE));
    Calls();
    Click(FrameGetChild(Child(CHILD_CHOOSE), ACT_CHOOSE_ACCT_BTN_CANCEL));
    EXPECT_FALSE(Child(CHILD_CHOOSE));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"NetCancel(1)"}));
    EXPECT_TRUE(LoginShown());
    EXPECT_FALSE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_WAIT));
    // A second ask while the choice is up changes nothing (no second dialog's assertion).
    CLogCapture log;
    FrameNotifyParent(Dialog(), ACT_DLG_LOGIN_NOTIFY_CHOOSE, nullptr, nullptr);
    ASSERT_TRUE(Child(CHILD_CHOOSE));
    FrameNotifyParent(Dialog(), ACT_DLG_LOGIN_NOTIFY_CHOOSE, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("account choice asked while step"));
    FrameDestroy(m_frame);

    g_fakeUi.gameAccounts = {u"One"};
    Open();
    LogIn(ACCOUNT, PASSWORD);
    Answer(NET_ERROR_SEVERAL_GAME_ACCOUNTS);
    EXPECT_FALSE(Child(CHILD_CHOOSE));
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_ERROR));
}

// The domain hint's number, one row per rule: a typed at sign removes it; login territories 2
// and 1 name theirs; otherwise the language, then the server's region, else none.
TEST(ActCtlLoginHint, NumberByTerritoryLanguageAndRegion) {
    struct HintCase {
        const char16_t* text;
        uint32_t territory, language;
        int32_t region;
        uint32_t want;
    };
    const HintCase CASES[] = {
        {u"me@x", 2, 1, 1, ACT_CTL_LOGIN_HINT_NONE}, {u"me", 2, 0, -1, 6}, {u"me", 1, 1, 3, 5},
        {u"me", 0, 1, 4, 1},  {u"me", 3, 6, -1, 3}, {u"me", 3, 8, 1, 4},  {u"me", 0, 0, 3, 3},
        {u"me", 0, 0, 2, ACT_CTL_LOGIN_HINT_NONE},  {u"me", 3, 0, -1, ACT_CTL_LOGIN_HINT_NONE},
    };
    for (const HintCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.territory << "/" << c.language << "/" << c.region);
        EXPECT_EQ(ActCtlLoginHintNumber(c.text, c.territory, c.language, c.region), c.want);
    }
    for (uint32_t n : {1u, 3u, 4u, 5u, 6u}) EXPECT_TRUE(ActCtlLoginHintSuffix(n)) << n;
    for (uint32_t n : {0u, 2u, ACT_CTL_LOGIN_HINT_NONE, 99u}) EXPECT_FALSE(ActCtlLoginHintSuffix(n)) << n;
}

// The login territory chosen in the drop list reaches the account field's hint, which the
// credentials carry after the typed text; typing the at sign drops it. The list is offered
// on an installation of territory 5 or 6 only (the language here is not simplified Chinese).
TEST_F(ActLogin, TerritoryDropListGivesTheDomainHint) {
    g_fakeUi.installTerritory = 6;
    Open();
    const uint32_t drop = FrameGetChild(Dialog(), ACT_DLG_LOGIN_DRP_TERRITORY);
    ASSERT_TRUE(drop);
    EXPECT_TRUE(FrameIsShown(drop));
    EXPECT_EQ(CtlDropListGetSelection(drop), 0);  // region 0: the first item (code 7)
    Type(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), u"me");
    ActCredentials credentials;
    FrameSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    EXPECT_EQ(std::u16string(credentials.account), u"me");
    FrameNotifyParent(drop, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)2, nullptr);
    FrameSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    EXPECT_EQ(std::u16string(credentials.account), std::u16string(u"me") + ActCtlLoginHintSuffix(6));
    // An index past the items is ignored.
    FrameNotifyParent(drop, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)7, nullptr);
    FrameSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    EXPECT_EQ(std::u16string(credentials.account), std::u16string(u"me") + ActCtlLoginHintSuffix(6));
    Type(Field(ACT_CTL_LOGIN_EDIT_ACCOUNT), u"@example.com");
    FrameSendMsg(Dialog(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    EXPECT_EQ(std::u16string(credentials.account), u"me@example.com");
    FrameDestroy(m_frame);
    g_fakeUi.installTerritory = -1;
    Open();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Dialog(), ACT_DLG_LOGIN_DRP_TERRITORY)));
}

// The network diagnostics link: sound stops with a 100 ms fade and the report goes into the
// user-data folder; the support link is there.
TEST_F(ActLogin, NetworkDiagnosticsAndSupportLinks) {
    g_fakeUi.userDataPath = u"/tmp/tv-user";
    Open();
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_URL_SUPPORT));
    Calls();
    Click(FrameGetChild(Dialog(), ACT_DLG_LOGIN_BTN_NET_DIAG));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SndStopAll(100)", "DiagRun(/tmp/tv-user/NetworkDiag.log)"}));
    g_fakeUi.userDataPath.clear();
}

// The Korean rating notice follows the account's region: made for region 1, kept while the
// server repeats it, gone when the region changes away and made again when it comes back.
TEST_F(ActLogin, RatingNoticeFollowsTheRegion) {
    constexpr uint32_t RATING = 2, REASON = 3, TEXT = 9;
    g_fakeUi.region = 1;
    Open();
    const uint32_t notice = Child(RATING);
    ASSERT_TRUE(notice);
    EXPECT_TRUE(Child(REASON));
    EXPECT_TRUE(Child(TEXT));
    EXPECT_EQ(CtlImageListGetIndex(notice), 2u);
    PostWord(NET_RESULT_SERVER_HELLO, 1);
    EXPECT_EQ(Child(RATING), notice);
    PostWord(NET_RESULT_SERVER_HELLO, 3);
    EXPECT_FALSE(Child(RATING));
    EXPECT_FALSE(Child(REASON));
    EXPECT_FALSE(Child(TEXT));
    PostWord(NET_RESULT_SERVER_HELLO, 1);
    EXPECT_TRUE(Child(RATING));
}

// A login's second step: the code dialog stands in for the login dialog and the message of
// the day; the code reaches the web login (and no log line), the login's success completes
// the login as any other; a verdict on the code or the player's cancel ends the step with
// the login dialog back and the web login cancelled.
TEST_F(ActLogin, VerificationCodeStep) {
    constexpr uint32_t CHILD_VERIFY = 16, CHILD_MOTD = 4;
    CLogCapture log;
    Open();
    LogIn(ACCOUNT, PASSWORD);
    Calls();
    PostWord(NET_RESULT_WEB_SECONDARY, 4);
    const uint32_t verify = Child(CHILD_VERIFY);
    ASSERT_TRUE(verify);
    EXPECT_FALSE(FrameIsShown(Dialog()));
    if (Child(CHILD_MOTD)) {
        EXPECT_FALSE(FrameIsShown(Child(CHILD_MOTD)));
    }
    PostWord(NET_RESULT_WEB_SECONDARY, 4);  // asked again while it is up: one dialog
    EXPECT_EQ(Child(CHILD_VERIFY), verify);
    Type(FrameGetChild(verify, ACT_VERIFY_EDIT), u"90210377");
    Click(FrameGetChild(verify, ACT_VERIFY_BTN_SUBMIT));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoginSecondary(remember)"}));
    EXPECT_EQ(g_fakeUi.secondaryCode, u"90210377");
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(verify, ACT_VERIFY_BTN_SUBMIT)));
    Answer(0);
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    EXPECT_FALSE(Child(CHILD_VERIFY));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"CredDelete"}));
    EXPECT_EQ(m_notices.size(), 1u);
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("90210377"), std::string::npos) << line;
    FrameDestroy(m_frame);
    m_notices.clear();

    struct EndCase {
        bool cancel;     // the player cancels; else the server's verdict
        uint32_t error;  // of the verdict
    };
    for (const EndCase c : {EndCase{true, 0}, EndCase{false, 42}, EndCase{false, 3}}) {
        SCOPED_TRACE(c.error);
        Open();
        LogIn(ACCOUNT, PASSWORD);
        PostWord(NET_RESULT_WEB_SECONDARY, 1);
        ASSERT_TRUE(Child(CHILD_VERIFY));
        Calls();
        if (c.cancel) Click(FrameGetChild(Child(CHILD_VERIFY), ACT_VERIFY_BTN_CANCEL));
        else Answer(c.error);
        EXPECT_FALSE(Child(CHILD_VERIFY));
        EXPECT_TRUE(FrameIsShown(Dialog()));
        const std::vector<std::string> calls = Calls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "NetCancel(1)"), calls.end());
        if (!c.cancel) {
            EXPECT_TRUE(FrameGetChild(Dialog(), ACT_DLG_LOGIN_ERROR));
        } else {
            Answer(NET_ERROR_CANCELLED);
            EXPECT_TRUE(LoginShown());
        }
        EXPECT_TRUE(m_notices.empty());
        FrameDestroy(m_frame);
    }
}

// Where the platform runs the game and the link is offered, the login ends at the offer:
// linking waits for its result; declining asks first; a failed link shows its error and the
// login goes on unlinked. Without the platform (or with the feature off) nothing is offered.
TEST_F(ActLogin, PlatformLinkOfferEndsTheLogin) {
    constexpr uint32_t CHILD_LINK = 17;
    struct LinkCase {
        const char* name;
        bool active, feature;
        int linkError;  // -1: declined instead
        bool offered;
    };
    const LinkCase CASES[] = {
        {"linked", true, true, 0, true},     {"declined", true, true, -1, true},
        {"failed", true, true, 253, true},   {"no platform", false, true, 0, false},
        {"feature off", true, false, 0, false},
    };
    for (const LinkCase& c : CASES) {
        SCOPED_TRACE(c.name);
        g_fakeUi.platformNativeLogin = c.feature;
        g_fakeUi.platformLinkOffered = true;
        m_notices.clear();
        g_fakeUi.platformActive = false;
        Open();  // the ordinary login dialog: the platform comes up after it was made
        g_fakeUi.platformActive = c.active;
        LogIn(ACCOUNT, PASSWORD);
        Answer(0);
        PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
        Calls();
        const uint32_t link = Child(CHILD_LINK);
        EXPECT_EQ(link != 0, c.offered);
        if (c.offered) {
            ASSERT_TRUE(link);
            EXPECT_TRUE(m_notices.empty());
            EXPECT_FALSE(FrameIsShown(Dialog()));
            if (c.linkError < 0) {
                Click(FrameGetChild(link, ACT_PLATFORM_LINK_BTN_DO_NOT_LINK));
                const uint32_t confirm = FrameGetChild(link, ACT_PLATFORM_LINK_CONFIRM);
                ASSERT_TRUE(confirm);
                EXPECT_TRUE(m_notices.empty());
                FrameNotifyParent(confirm, DLG_MSG_NOTIFY_OK, nullptr, nullptr);
            } else {
                Click(FrameGetChild(link, ACT_PLATFORM_LINK_BTN_LINK));
                EXPECT_EQ(Calls(), (std::vector<std::string>{"PlatformLink"}));
                EXPECT_FALSE(FrameIsEnabled(FrameGetChild(link, ACT_PLATFORM_LINK_BTN_DO_NOT_LINK)));
                NetPlatformLinkResult result = {};
                result.error = (uint32_t)c.linkError;
                Post(NET_RESULT_PLATFORM_LINK, &result, sizeof(result));
                if (c.linkError) {
                    const uint32_t box = FrameGetChild(link, ACT_PLATFORM_LINK_ERROR);
                    ASSERT_TRUE(box);
                    EXPECT_TRUE(m_notices.empty());
                    FrameNotifyParent(box, 7, nullptr, nullptr);
                }
            }
        }
        EXPECT_EQ(m_notices.size(), 1u);
        EXPECT_FALSE(FrameIsEnabled(m_frame));
        FrameDestroy(m_frame);
    }
    g_fakeUi.platformActive = false;
    g_fakeUi.platformNativeLogin = true;
    g_fakeUi.platformLinkOffered = false;
}

// The platform-native login in the login dialog's place: where it starts (the ticket unless
// the last login was an account's; the saved login only for the first dialog with
// "autologin"), and the platform login's answers: no linked account asks the player, a
// success is confirmed once, and the existing-account panel logs in through the ordinary
// control.
class ActPlatformLogin : public ActLogin {
protected:
    void SetUp() override {
        ActLogin::SetUp();
        g_fakeUi.platformActive = true;
        g_fakeUi.platformTicket = true;
        ActDlgLoginPlatformNativeResetStart();
    }
    void TearDown() override {
        ActLogin::TearDown();
        g_fakeUi.platformActive = false;
        g_fakeUi.platformTicket = false;
    }
    uint32_t Content() const { return FrameGetChild(Dialog(), ACT_PLATFORM_CONTENT); }
    void Platform(uint32_t error) { Answer(error); }
};

TEST_F(ActPlatformLogin, StartsByTheLastLoginMethod) {
    struct StartCase {
        uint32_t method, save, autologin;
        std::vector<std::string> calls;
        bool headerShown;
    };
    const StartCase CASES[] = {
        {0, 0, 0, {"RequestTicket"}, true},
        {2, 1, 1, {"RequestTicket"}, true},
        {1, 0, 0, {}, false},        // the existing-account panel, no header
        {1, 1, 1, {"CredRead"}, true},
    };
    for (const StartCase& c : CASES) {
        SCOPED_TRACE(c.method * 100 + c.save * 10 + c.autologin);
        g_fakeUiPrefs.values[42] = c.method;
        g_fakeUiPrefs.flags[PREF_SAVE_PASSWORD] = c.save;
        ParamSetFlag(PARAM_FLAG_AUTOLOGIN, c.autologin);
        ActDlgLoginPlatformNativeResetStart();
        m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(FrameIsShown(FrameGetChild(Dialog(), ACT_PLATFORM_HEADER)), c.headerShown);
        FrameDestroy(m_frame);
    }
    // Only the first dialog since the start logs in by itself: the next one opens on the
    // existing-account panel (whose control reads the saved login for itself).
    m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
    EXPECT_TRUE(FrameGetChild(Content(), ACT_PLATFORM_EXISTING_HOST));
}

TEST_F(ActPlatformLogin, TicketThenPlatformLoginConfirmedOnce) {
    m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_PLATFORM_WAIT));
    PostWord(NET_RESULT_STEAM_TICKET, 0);
    EXPECT_FALSE(FrameGetChild(Dialog(), ACT_PLATFORM_WAIT));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RequestTicket", "PlatformLogin(existing)"}));
    // A success waits for the player's confirmation (PlatformAutoLogin clear).
    Platform(0);
    EXPECT_TRUE(m_notices.empty());
    ASSERT_TRUE(FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_PLATFORM));
    Click(FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_PLATFORM));
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    EXPECT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(g_fakeUiPrefs.values[42], 2u);
    EXPECT_EQ(g_fakeUiPrefs.flags[104], 1u);
}

TEST_F(ActPlatformLogin, NoLinkedAccountAsksAndExistingAccountLogsIn) {
    g_fakeUiPrefs.flags[96] = 1;  // the unlinked-account warning was turned off
    m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
    PostWord(NET_RESULT_STEAM_TICKET, 0);
    Platform(11);
    ASSERT_TRUE(FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_EXISTING));
    EXPECT_FALSE(FrameGetChild(Dialog(), ACT_PLATFORM_ERROR));
    Click(FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_EXISTING));
    const uint32_t host = FrameGetChild(Content(), ACT_PLATFORM_EXISTING_HOST);
    ASSERT_TRUE(host);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Dialog(), ACT_PLATFORM_HEADER)));
    const uint32_t control = FrameGetChild(host, 0);
    Type(FrameGetChild(control, ACT_CTL_LOGIN_EDIT_ACCOUNT), ACCOUNT);
    Type(FrameGetChild(control, ACT_CTL_LOGIN_EDIT_PASSWORD), PASSWORD);
    Calls();
    Click(FrameGetChild(Content(), ACT_PLATFORM_EXISTING_LOGIN));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PortalLogin"}));
    EXPECT_EQ(g_fakeUi.portalPassword, PASSWORD);
    Answer(0);
    PostWord(NET_RESULT_SAVED_LOGIN_DELETED, 0);
    EXPECT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(g_fakeUiPrefs.values[42], 1u);
}

// A platform account is made with a display name of 3 to 27 characters; a ticket refused
// falls back to the existing-account panel; a platform login without a ticket asks for one.
TEST_F(ActPlatformLogin, DisplayNameBoundsAndTicketFailures) {
    m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
    PostWord(NET_RESULT_STEAM_TICKET, 0);
    Platform(11);
    Click(FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_PLATFORM));  // no account yet: make one
    const uint32_t edit = FrameGetChild(Content(), ACT_PLATFORM_NAME_EDIT);
    ASSERT_TRUE(edit);
    const uint32_t submit = FrameGetChild(Content(), ACT_PLATFORM_NAME_SUBMIT);
    struct NameCase {
        const char16_t* name;
        bool ok;
    };
    for (const NameCase& c : {NameCase{u"ab", false}, NameCase{u"abc", true},
                              NameCase{u"abcdefghijklmnopqrstuvwxyza", true},
                              NameCase{u"abcdefghijklmnopqrstuvwxyzab", false}}) {
        CtlEditSetText(edit, u"");
        Type(edit, c.name);
        EXPECT_EQ(FrameIsEnabled(submit), c.ok) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
    CtlEditSetText(edit, u"");
    Type(edit, u"Wanderer");
    Calls();
    Click(submit);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"PlatformLogin(create,Wanderer)"}));
    FrameDestroy(m_frame);

    // A refused ticket: its error, then the existing-account panel.
    m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
    PostWord(NET_RESULT_STEAM_TICKET, NET_ERROR_STEAM_TICKET);
    EXPECT_TRUE(FrameGetChild(Content(), ACT_PLATFORM_EXISTING_HOST));
    EXPECT_TRUE(FrameGetChild(Dialog(), ACT_PLATFORM_ERROR));
    FrameDestroy(m_frame);

    // No ticket when the platform login would start: the ticket is asked for, nothing fails.
    g_fakeUi.platformTicket = false;
    CLogCapture log;
    m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
    Calls();
    PostWord(NET_RESULT_STEAM_TICKET, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RequestTicket"}));
    EXPECT_TRUE(log.Contains("no platform ticket"));
}

// The choice panel's buttons are the platform's image buttons: the class's list holds the
// two art cells and the icon, and only a marked button draws the icon over its art (the
// list lives while the class is loaded, to the frame system's end).
TEST_F(ActPlatformLogin, ChoiceButtonsDrawTheirArtAndOnlyTheMarkedOneTheIcon) {
    g_fakeUiPrefs.flags[96] = 1;
    m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
    PostWord(NET_RESULT_STEAM_TICKET, 0);
    Platform(11);
    const uint32_t existing = FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_EXISTING);
    const uint32_t platform = FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_PLATFORM);
    ASSERT_TRUE(FrameHasClass(existing, ActPlatformImageBtnProc));
    ASSERT_TRUE(FrameHasClass(platform, ActPlatformImageBtnProc));
    const HFrameImageList list = ActPlatformImageBtnGetImageList();
    ASSERT_TRUE(list);
    MathVec2 dims;
    FrameImageListGetImageDims(&dims, list);
    EXPECT_EQ(dims.x, 128.0f);
    EXPECT_EQ(dims.y, 32.0f);
    FrameImageListGetCell(list, ACT_PLATFORM_IMAGE_BTN_ICON);  // the icon's image exists
    FrameKit::Place(existing, {0.0f, 0.0f, 200.0f, 32.0f});
    FrameKit::Place(platform, {0.0f, 40.0f, 200.0f, 72.0f});
    FrameInvalidate(existing);
    FrameInvalidate(platform);
    FrameKit::Draw(0.0f);
    EXPECT_EQ(FrameKit::Layer(existing, 4).Count(), 1u);
    EXPECT_EQ(FrameKit::Layer(platform, 4).Count(), 2u);
    FrameSendMsg(existing, ACT_PLATFORM_IMAGE_BTN_MSG_MARK, (void*)1, nullptr);
    FrameKit::Draw(0.0f);
    EXPECT_EQ(FrameKit::Layer(existing, 4).Count(), 2u);
}

// The platform's answers by the state that asked: no linked account (11) moves the platform
// login on to the choice; a display name needed (3061) is expected only while a platform
// account is being made, so after the platform login, or after the name was given, it is an
// error like any other.
TEST_F(ActPlatformLogin, PlatformResultsByState) {
    struct ResultCase {
        const char* name;
        bool named;  // the display name was given (state 7) rather than the platform login (3)
        uint32_t error;
        bool choice;  // the choice panel follows, else an error box
    };
    const ResultCase CASES[] = {
        {"login, no account", false, 11, true},
        {"login, name needed", false, 3061, false},
        {"named, name needed", true, 3061, false},
        {"named, no account", true, 11, false},
    };
    g_fakeUiPrefs.flags[96] = 1;
    for (const ResultCase& c : CASES) {
        SCOPED_TRACE(c.name);
        m_frame = FrameCreate(m_parent, 0, 0, UiLoginForward, nullptr, nullptr);
        PostWord(NET_RESULT_STEAM_TICKET, 0);
        if (c.named) {
            Platform(11);
            Click(FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_PLATFORM));
            Type(FrameGetChild(Content(), ACT_PLATFORM_NAME_EDIT), u"Wanderer");
            Click(FrameGetChild(Content(), ACT_PLATFORM_NAME_SUBMIT));
        }
        Calls();
        Platform(c.error);
        // The choice panel has two buttons and no submit; the name panel has a submit.
        const bool choice = FrameGetChild(Content(), ACT_PLATFORM_CHOOSE_PLATFORM) &&
                            !FrameGetChild(Content(), ACT_PLATFORM_NAME_SUBMIT);
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(FrameGetChild(Dialog(), ACT_PLATFORM_ERROR) != 0, !c.choice);
        FrameDestroy(m_frame);
    }
}
