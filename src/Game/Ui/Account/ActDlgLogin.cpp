/*
 * Runs one web login at a time around a hosted account control. The login button, the control's
 * own submit and a message from outside all end in Submit, which checks the account, calls Wait
 * and sends the request. No flag records that a login runs: the wait box's existence is the state,
 * and Wait pairs it with the subscription to network events. OnLoginResult ends both, then either
 * reports to the parent or shows an error, after which Reenable returns the dialog to the player.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Path.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/UiCtlUrl.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"
#include "Net/DiagLib/DiagLib.h"
#include "Net/GameLib/GmName.h"

// The login dialog: it starts the web login with the control's account and a password,
// waits for its result behind the wait box and hands a successful login to the login frame.
// It listens to the network's results only while a login runs, so a result that arrives
// without one changes nothing here.

namespace {

// Governs both directions: whether OnCreate reads the stored account and whether a successful
// login stores it.
constexpr uint32_t PREF_FLAG_EMAIL_ADDRESS = 45;
constexpr uint32_t PREF_STRING_EMAIL = 0, PREF_STRING_SECURITY_CHARACTER = 2;
constexpr uint32_t PREF_VALUE_LAST_LOGIN_METHOD = 42, LOGIN_METHOD_ACCOUNT = 1;
constexpr uint32_t TEXT_LOGIN = 173, TEXT_CREATE = 174, TEXT_FORGOT = 177, TEXT_NET_DIAG = 82770;
constexpr uint32_t BTN_LOGIN_STYLE = 0x444002;  // disabled until a login may be submitted
constexpr uint32_t BTN_LOGIN_TEXT_STYLE = 1;
constexpr uint32_t URL_FORGOT = 11;
constexpr uint32_t UI_ERROR_KIND_LOGIN = 14;
constexpr uint32_t ERROR_DISCONNECTS = 8, ERROR_SHOWN_CODE = 247;
constexpr uint32_t EMAIL_FLAGS = GM_EMAIL_FLAG_NO_DOT | GM_EMAIL_FLAG_SEPARATORS;
constexpr uint32_t TEXT_TERRITORY = 47364;
constexpr uint32_t LINK_ROW_SUPPORT = 13;  // the link control's row of the support page
constexpr uint32_t DIAG_FADE_MS = 100;
constexpr uint32_t LANGUAGE_SIMPLIFIED = 7;
constexpr float TERRITORY_LIST_HEIGHT = 100.0f;  // the popup's greatest height

// The login territories of the drop list, in item order: the item's text, the region code
// that picks it, and the login territory it gives the account field.
struct ActLoginTerritory {
    uint32_t textId;
    int32_t region;
    uint32_t territory;
};
// The drop list is filled in this order, so an index found here is also the index of the item.
// Region 5, for example, is index 1 and gives login territory 1.
constexpr ActLoginTerritory LOGIN_TERRITORY_ITEMS[] = {{47369, 7, 0}, {47368, 5, 1}, {47759, 6, 2}};

class CActDlgLogin : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;
    void OnShow(void* p1) override;

    void Submit(const char16_t* account, const char16_t* password);
    void SubmitFromControl();
    void Focus();
    void Wait();
    void SelectTerritory(uint32_t language);
    void OnUiScale(void*) override { SelectTerritory(TextGetLanguage()); }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t Host() const {
        const uint32_t host = Child(ACT_DLG_LOGIN_HOST);
        ASSERT_TEXT(host, "loginId");
        return host;
    }
    bool Running() const { return Child(ACT_DLG_LOGIN_WAIT) != 0; }
    void EnableLoginButton();
    void Reenable();
    void OnLoginResult(const NetLoginRecord* record);

    // Only the starting text for the control. What gets submitted is read back from the control,
    // so later typing does not show up here.
    char16_t m_account[NET_LOGIN_NAME_CHARS] = {};
    char16_t m_character[NET_CHARACTER_NAME_CHARS] = {};
    // Taken from an event that comes while the login still runs, 0 until then, and handed to the
    // parent with the finished login.
    uint32_t m_emailStatus = 0;
};

void CActDlgLogin::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    if (PrGetFlag(PREF_FLAG_EMAIL_ADDRESS)) {
        StrCopy(m_account, PrGetString(PREF_STRING_EMAIL), NET_LOGIN_NAME_CHARS);
        StrCopy(m_character, PrGetString(PREF_STRING_SECURITY_CHARACTER), NET_CHARACTER_NAME_CHARS);
    }
    // A parameter that is not empty wins over the stored preference; an empty or absent one leaves
    // the stored text in place. The character below follows the same rule.
    const char16_t* email = ParamGetString(PARAM_STRING_EMAIL);
    if (email && email[0]) StrCopy(m_account, email, NET_LOGIN_NAME_CHARS);
    const char16_t* character = ParamGetString(PARAM_STRING_CHARACTER);
    if (character && character[0]) StrCopy(m_character, character, NET_CHARACTER_NAME_CHARS);

    ActCtlLoginStart start = {m_account, m_character};
    uint32_t host = FrameCreate(frame, 0, ACT_DLG_LOGIN_HOST, ActCtlLoginProc, &start, u"Login");
    FrameSetDepthLayer(host, -1);
    uint32_t login =
        FrameCreate(frame, BTN_LOGIN_STYLE, ACT_DLG_LOGIN_BTN_LOGIN, UiCtlBtnProc, (void*)TextCode(TEXT_LOGIN), u"BtnLogin");
    FrameSetTextStyle(login, BTN_LOGIN_TEXT_STYLE);
    const uint32_t label =
        FrameCreate(frame, 0, ACT_DLG_LOGIN_TXT_TERRITORY, CtlTextProc, (void*)TextCode(TEXT_TERRITORY), u"TxtTerritory");
    FrameSetDepthLayer(label, 1);
    const uint32_t drop = FrameCreate(frame, 0, ACT_DLG_LOGIN_DRP_TERRITORY, UiCtlDropListProc, nullptr, u"DrpTerritory");
    FrameSetDepthLayer(drop, 1);
    for (const ActLoginTerritory& item : LOGIN_TERRITORY_ITEMS) CtlDropListAddItem(drop, TextCode(item.textId), item.territory);
    CtlDropListSetListHeight(drop, TERRITORY_LIST_HEIGHT);
    // Needs the account control, the label and the filled drop list, so it comes after all three
    // have been created.
    SelectTerritory(TextGetLanguage());
    FrameCreate(frame, 0, ACT_DLG_LOGIN_BTN_CREATE, CtlTextBtnProc, (void*)TextCode(TEXT_CREATE), u"BtnCreate");
    FrameCreate(frame, 0, ACT_DLG_LOGIN_BTN_FORGOT, CtlTextBtnProc, (void*)TextCode(TEXT_FORGOT), u"BtnForgot");
    FrameCreate(frame, 0, ACT_DLG_LOGIN_BTN_NET_DIAG, CtlTextBtnProc, (void*)TextCode(TEXT_NET_DIAG), u"BtnNetDiag");
    FrameCreate(frame, 0, ACT_DLG_LOGIN_URL_SUPPORT, UiCtlUrlProc, (void*)(uintptr_t)LINK_ROW_SUPPORT, u"UrlSupport");
    m_emailStatus = 0;
    // The control may already hold an account from the lines above, so the button's first state is
    // asked from it, not assumed.
    EnableLoginButton();
    FrameApplyForm(frame, u"ActDlgLogin");
    FrameSubscribeMsg(frame, FRAME_MSG_UI_SCALE);
}

// The territory the account's domain hint follows: simplified Chinese picks region 5, else
// the authentication server's region when it is 5 or 6, else 7. The choice is offered only
// where it matters (an installation of territory 5 or 6, or simplified Chinese).
void CActDlgLogin::SelectTerritory(uint32_t language) {
    // If the client has no region to give, -1 stays and the choice below falls to 7.
    int32_t region = -1;
    NetGameClientGetRegion(&region);
    // The language outranks the region: simplified Chinese with region 6 gives 5, index 1. Another
    // language with region 6 gives index 2, and with region 3 it gives 7, index 0.
    const int32_t code = language == LANGUAGE_SIMPLIFIED ? 5 : (region == 5 || region == 6) ? region : 7;
    uint32_t index = 0;
    for (uint32_t i = 0; i < arrsize(LOGIN_TERRITORY_ITEMS); ++i)
        if (LOGIN_TERRITORY_ITEMS[i].region == code) {
            index = i;
            break;
        }
    const uint32_t drop = Child(ACT_DLG_LOGIN_DRP_TERRITORY);
    CtlSendMsg96(drop, index);
    // Sent whether or not the list is shown, so the account control has a territory even where the
    // player is offered no choice.
    FrameSendMsg(Host(), ACT_CTL_LOGIN_MSG_SET_TERRITORY, (void*)(uintptr_t)LOGIN_TERRITORY_ITEMS[index].territory,
                 nullptr);
    const int32_t install = InGetTerritory();
    const bool shown = install == 5 || install == 6 || language == LANGUAGE_SIMPLIFIED;
    FrameShow(drop, shown);
    FrameShow(Child(ACT_DLG_LOGIN_TXT_TERRITORY), shown);
}

// The network diagnostics write their report into the user-data folder; sound stops first,
// as they take the machine's network for a while.
void ActDlgLoginRunDiagnostics() {
    SndStopAll(DIAG_FADE_MS);
    char16_t folder[PATH_MAX_CHARS], path[PATH_MAX_CHARS];
    InGetUserDataPath(folder, arrsize(folder));
    // A failure is only logged; the diagnostics still run with the same path.
    if (PathCreateDirectory(folder, PATH_CREATE_PARENTS) != 0) LogMsg(LOG_ERROR, u"ActDlgLogin: no folder %s", folder);
    PathCombine(path, folder, u"NetworkDiag.log", arrsize(path));
    DiagRun(path);
}

void CActDlgLogin::EnableLoginButton() {
    // Starts at 0, so the button stays disabled if the control leaves the answer untouched.
    uint32_t can = 0;
    FrameSendMsg(Host(), ACT_CTL_LOGIN_MSG_CAN_SUBMIT, nullptr, &can);
    FrameEnable(Child(ACT_DLG_LOGIN_BTN_LOGIN), can != 0);
}

// Undoes what Submit and Wait disabled. The account stays as typed and only the password is
// cleared. Focus comes last, when the frame and the control are enabled again.
void CActDlgLogin::Reenable() {
    FrameEnable(m_frameId, true);
    const uint32_t host = Host();
    FrameEnable(host, true);
    EnableLoginButton();
    FrameSendMsg(host, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
    FrameSendMsg(host, ACT_CTL_LOGIN_MSG_FOCUS, nullptr, nullptr);
}

// The dialog comes back after a completed login too (a step after it was declined): the
// control is usable again whenever no login runs.
void CActDlgLogin::Focus() {
    // While a login runs, the control has to stay disabled behind the wait box.
    if (Running()) return;
    FrameEnable(Host(), true);
    FrameSendMsg(Host(), ACT_CTL_LOGIN_MSG_FOCUS, nullptr, nullptr);
    EnableLoginButton();
}

void CActDlgLogin::SubmitFromControl() {
    ActCredentials credentials;
    FrameSendMsg(Host(), ACT_CTL_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    Submit(credentials.account, credentials.password);
    // The struct holds the password in plain form, so it is wiped as soon as Submit returns. The
    // pointers given to Submit are therefore good only during the call.
    MemClearBytes(&credentials, sizeof(credentials));
}

// The account is checked as an e-mail address first (a '\' login counts as one); a refused
// one is shown back with its offending characters as '#'.
void CActDlgLogin::Submit(const char16_t* account, const char16_t* password) {
    // A second submit is dropped, not queued; the running login goes on unchanged.
    if (Running()) {
        LogMsg(LOG_DEBUG, u"ActDlgLoginSubmit: a login is already running");
        return;
    }
    // Disabled before the check, since a refused address also puts a box in front of the dialog.
    FrameEnable(m_frameId, false);
    FrameEnable(Host(), false);
    // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
    // units, so three bytes per character and a terminator are enough: 64 characters would need
    // 193 bytes.
    char narrow[NET_LOGIN_NAME_CHARS * 3 + 1];
    StrUnicodeToUtf8(narrow, account, sizeof(narrow));
    char16_t checked[NET_LOGIN_NAME_CHARS];
    if (GmNameValidateEmail(checked, narrow, NET_LOGIN_NAME_CHARS, EMAIL_FLAGS) != 0) {
        const char16_t* text = TextCodeFormat(ACT_LOGIN_TEXT_INVALID_EMAIL, TEXT_PARAM_STR1, checked, TEXT_PARAM_END);
        // The dialog stays disabled under the box; OnNotify calls Reenable when the box reports
        // that it closes.
        UiErrorBoxCreate(m_frameId, ACT_DLG_LOGIN_ERROR, text, false, true);
        return;
    }
    // Comes before the request because OnAppEvent drops results while there is no wait box, and
    // the subscription to them is made here too.
    Wait();
    const char16_t* character = ParamGetString(PARAM_STRING_CHARACTER);
    // The character comes from the start parameter alone, not from the stored preference; an empty
    // one is passed as null.
    NetGameClientPortalLogin(account, password, character && character[0] ? character : nullptr);
}

void CActDlgLogin::Wait() {
    // Keeps a second wait box from being created. The dialog is disabled here again because the
    // wait message reaches this method without a Submit before it.
    if (Running()) return;
    FrameEnable(m_frameId, false);
    FrameEnable(Host(), false);
    FrameCreate(m_frameId, 0, ACT_DLG_LOGIN_WAIT, DlgNetCancelProc, nullptr, nullptr);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
}

void CActDlgLogin::OnLoginResult(const NetLoginRecord* record) {
    // The wait box and the subscription go first, whatever the result, so the branches below deal
    // with a login that is over.
    FrameDestroy(Child(ACT_DLG_LOGIN_WAIT));
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    const uint32_t error = record->error;
    if (error) LogMsg(LOG_DEBUG, u"OnAccountLogin err=%u", error);
    if (error == 0) {
        // With the flag off an empty text is stored, which also removes an address remembered
        // earlier.
        PrSetString(PREF_STRING_EMAIL, PrGetFlag(PREF_FLAG_EMAIL_ADDRESS) ? record->email : u"");
        PrSetString(PREF_STRING_SECURITY_CHARACTER, u"");
        PrSetValue(PREF_VALUE_LAST_LOGIN_METHOD, LOGIN_METHOD_ACCOUNT);
        // Both this struct and the record live on the stack of the event's handling, so the parent
        // has to take what it needs during the notification. The dialog is left disabled; Focus
        // makes the control usable if it comes back.
        ActLoginDone done = {record, m_emailStatus, 0};
        FrameNotifyParent(m_frameId, ACT_DLG_LOGIN_NOTIFY_DONE, &done, nullptr);
        return;
    }
    // The player's own cancel needs no message, only the dialog back.
    if (error == NET_ERROR_CANCELLED) {
        Reenable();
        return;
    }
    if (error == NET_ERROR_SEVERAL_GAME_ACCOUNTS) {
        // The web login keeps its session: the player picks the game account and it goes on.
        NetGameAccounts accounts = {nullptr, 0};
        NetGameClientGetGameAccounts(&accounts);
        // With one account or none there is nothing to choose, and the result is shown as an
        // ordinary error below.
        if (accounts.count > 1) {
            FrameNotifyParent(m_frameId, ACT_DLG_LOGIN_NOTIFY_CHOOSE, nullptr, nullptr);
            return;
        }
    }
    UiErrorRecord shown = {};
    shown.code = error == ACT_LOGIN_ERROR_SHOWN_AS_247 ? ERROR_SHOWN_CODE : error;
    // This box has a child code that OnNotify does not handle, so its closing would not bring the
    // dialog back; Reenable is called right away instead.
    if (error == ACT_LOGIN_ERROR_SHOWN_AS_247) {
        UiErrorShow(m_frameId, ACT_DLG_LOGIN_ERROR_247, UI_ERROR_KIND_LOGIN, &shown);
        Reenable();
        return;
    }
    // This one error also drops the connection before its message is shown.
    if (error == ERROR_DISCONNECTS) NetGameClientDisconnect();
    // No Reenable here: it follows when the box with this child code notifies that it closes.
    UiErrorShow(m_frameId, ACT_DLG_LOGIN_ERROR, UI_ERROR_KIND_LOGIN, &shown);
}

void CActDlgLogin::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    // Also covers an event that is delivered after the login has ended.
    if (!m || !Running()) return;
    switch (m->code) {
        case NET_RESULT_LOGIN: {
            // A larger payload is accepted and only the record's part of it is read; a smaller one
            // would make the copy read past its end.
            if (!m->payload || m->bytes < sizeof(NetLoginRecord)) {
                LogMsg(LOG_ERROR, u"ActDlgLogin: login result of %u bytes", m->bytes);
                return;
            }
            // The payload follows the event's 12-byte header, so it is 4-aligned at best:
            // the record (which holds 64-bit words) is read through an aligned copy.
            NetLoginRecord record;
            memcpy(&record, m->payload, sizeof(record));
            OnLoginResult(&record);
            break;
        }
        case NET_RESULT_LOGIN_VALUE:
            if (m->payload && m->bytes >= sizeof(uint32_t)) m_emailStatus = *(const uint32_t*)m->payload;
            break;
        case NET_RESULT_WEB_SECONDARY:
            // The login is not over at this point: the wait box stays and the result still comes
            // as its own event. The value travels in the pointer argument itself.
            if (m->payload && m->bytes >= sizeof(uint32_t))
                FrameNotifyParent(m_frameId, ACT_DLG_LOGIN_NOTIFY_VERIFY,
                                  (void*)(uintptr_t) * (const uint32_t*)m->payload, nullptr);
            break;
    }
}

// A null p1 means hiding. While a login runs the control is left alone.
void CActDlgLogin::OnShow(void* p1) {
    // A password typed before the dialog was hidden does not survive it.
    if (!p1 && !Running()) FrameSendMsg(Host(), ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
}

void CActDlgLogin::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    // Notification ids have a meaning only together with the child that sent them, so the child
    // code is tested first; 7 and 8 below belong to the error box and the wait box.
    switch (m->childCode) {
        case ACT_DLG_LOGIN_HOST:
            // The control reports each change through p1, used as a yes or no, which spares a
            // query through EnableLoginButton.
            if (m->notifyId == ACT_CTL_LOGIN_NOTIFY_CAN_SUBMIT)
                FrameEnable(Child(ACT_DLG_LOGIN_BTN_LOGIN), m->p1 != nullptr);
            else if (m->notifyId == ACT_CTL_LOGIN_NOTIFY_SUBMIT) SubmitFromControl();
            break;
        case ACT_DLG_LOGIN_BTN_LOGIN:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) SubmitFromControl();
            break;
        case ACT_DLG_LOGIN_BTN_CREATE:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) FrameNotifyParent(m_frameId, ACT_DLG_LOGIN_NOTIFY_CREATE, nullptr, nullptr);
            break;
        case ACT_DLG_LOGIN_BTN_FORGOT:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) UiOpenUrl(URL_FORGOT);
            break;
        case ACT_DLG_LOGIN_BTN_NET_DIAG:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) ActDlgLoginRunDiagnostics();
            break;
        case ACT_DLG_LOGIN_DRP_TERRITORY: {
            // The item's value is its login territory; an index past the items is ignored.
            const uint32_t drop = Child(ACT_DLG_LOGIN_DRP_TERRITORY);
            // The cast to unsigned lets one comparison catch a negative index as well: -1 becomes
            // 4294967295 and fails the count test.
            const uint32_t index = (uint32_t)(uintptr_t)m->p1;
            if (m->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION && index < CtlDropListGetCount(drop))
                FrameSendMsg(Host(), ACT_CTL_LOGIN_MSG_SET_TERRITORY,
                             (void*)(uintptr_t)CtlDropListGetItemValue(drop, index), nullptr);
            break;
        }
        case ACT_DLG_LOGIN_WAIT:
            // Cancelled: the login ends with result 1, which re-enables the dialog.
            if (m->notifyId == 8) {
                // The box is only disabled, so cancel cannot be pressed twice. It is destroyed in
                // OnLoginResult, once the cancelled result has come in.
                NetGameClientCancel(1);
                FrameEnable(Child(ACT_DLG_LOGIN_WAIT), false);
            }
            break;
        case ACT_DLG_LOGIN_ERROR:
            if (m->notifyId == 7) Reenable();  // the box closes itself
            break;
    }
}

}  // namespace

void ActDlgLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc; return;
        case ACT_DLG_LOGIN_MSG_SUBMIT:
        case ACT_DLG_LOGIN_MSG_CLEAR:
        case ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD:
        case ACT_DLG_LOGIN_MSG_GET_CREDENTIALS:
        case ACT_DLG_LOGIN_MSG_WAIT:
        case ACT_DLG_LOGIN_MSG_FOCUS: {
            // Without an instance the messages are dropped. A request for the credentials then
            // leaves the caller's struct as it was.
            if (!hdr->param || !*hdr->param) return;
            CActDlgLogin* dlg = (CActDlgLogin*)UiCtlInstanceGet(hdr);
            const uint32_t host = FrameGetChild(hdr->frameId, ACT_DLG_LOGIN_HOST);
            switch (hdr->msgId) {
                case ACT_DLG_LOGIN_MSG_SUBMIT: {
                    // The account comes from the control but the password from p1, with null taken
                    // as an empty one. The password the control returns is not used, yet it is in
                    // the struct and is wiped with it.
                    ActCredentials credentials;
                    FrameSendMsg(host, ACT_CTL_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
                    dlg->Submit(credentials.account, p1 ? (const char16_t*)p1 : u"");
                    MemClearBytes(&credentials, sizeof(credentials));
                    break;
                }
                case ACT_DLG_LOGIN_MSG_CLEAR: FrameSendMsg(host, ACT_CTL_LOGIN_MSG_CLEAR, nullptr, nullptr); break;
                case ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD:
                    FrameSendMsg(host, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
                    break;
                case ACT_DLG_LOGIN_MSG_GET_CREDENTIALS:
                    // The control writes straight into the caller's struct, so clearing the
                    // password afterwards is up to the caller.
                    FrameSendMsg(host, ACT_CTL_LOGIN_MSG_GET_CREDENTIALS, p1, nullptr);
                    break;
                case ACT_DLG_LOGIN_MSG_FOCUS: dlg->Focus(); break;
                case ACT_DLG_LOGIN_MSG_WAIT: dlg->Wait(); break;
            }
            return;
        }
    }
    // Messages not handled above go to the class, which also covers creating the instance the
    // cases above rely on.
    UiCtlInstance<CActDlgLogin>(hdr, p1, p2);
}
