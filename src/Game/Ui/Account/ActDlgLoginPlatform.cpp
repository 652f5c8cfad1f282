/*
 * Drives the login dialog as a state machine: OnCreate picks the first state, SetState builds its
 * content, and OnNotify and OnAppEvent move it on from clicks and network results. The panel
 * procedures hold no state of their own; they turn clicks into a GO or BACK notification whose
 * meaning the dialog decides from m_state. Account and platform logins meet in OnLogin, which
 * records the method used and hands the result to the parent through Done. Listen must come before
 * a request is sent, and the handler of its result calls Unlisten before another request is made.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/UiCtlUrl.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"
#include "Net/GameLib/GmName.h"

// The login where the platform runs the game: with the platform's ticket, or with an
// existing account through the ordinary login control, or by making a platform account with
// a display name. One state at a time; a state's content is made anew on entry, and the
// network's results are heard only while the state that asked waits for them.

namespace {

constexpr uint32_t PREF_FLAG_EMAIL_ADDRESS = 45, PREF_FLAG_SAVE_PASSWORD = 95;
constexpr uint32_t PREF_FLAG_SUPPRESS_UNLINKED = 96, PREF_FLAG_PLATFORM_AUTO_LOGIN = 104;
constexpr uint32_t PREF_STRING_EMAIL = 0, PREF_STRING_SECURITY_CHARACTER = 2;
constexpr uint32_t PREF_VALUE_LAST_LOGIN_METHOD = 42;
// Values kept in PREF_VALUE_LAST_LOGIN_METHOD. OnCreate compares with METHOD_ACCOUNT alone, so 0
// and 2 both open the dialog on the ticket step.
constexpr uint32_t METHOD_NONE = 0, METHOD_ACCOUNT = 1, METHOD_PLATFORM = 2;
constexpr uint32_t TEXT_HEADER = 79559, TEXT_READ_SAVED = 79565, TEXT_SAVED_LOGIN = 79566;
constexpr uint32_t TEXT_LOGIN_EXISTING = 79560, TEXT_CANCEL_PANEL = 345, TEXT_LOGIN = 173, TEXT_FORGOT = 177;
constexpr uint32_t TEXT_NAME_HEADER = 79562, TEXT_NAME_DESCRIPTION = 79563, TEXT_SUBMIT = 31;
constexpr uint32_t TEXT_OK = 32, TEXT_CANCEL = 24, TEXT_DONT_ASK = 79558, TEXT_USE_PLATFORM = 79564;
constexpr uint32_t PLATFORM_TEXT_NAME = 1, PLATFORM_TEXT_CREATE = 2, PLATFORM_TEXT_LINK_QUESTION = 3;
constexpr uint32_t PLATFORM_TEXT_CREATING = 4, PLATFORM_TEXT_UNLINKED_QUESTION = 8, PLATFORM_TEXT_CONTINUE = 9;
constexpr uint32_t HEADER_STYLE = 0x4000, HEADER_TEXT_STYLE = 8, STATE_TEXT_STYLE = 0x24000;
constexpr uint32_t CANCEL_STYLE = 0x440000, SUBMIT_STYLE = 0x444002, SUBMIT_TEXT_STYLE = 1, NAME_STYLE = 0x122000;
constexpr uint32_t UNLINKED_BOX_STYLE = 0x8B030, LINK_BOX_STYLE = 0x89030;
constexpr uint32_t UI_ERROR_KIND_LOGIN = 14, UI_ERROR_KIND_TICKET = 213;
constexpr uint32_t URL_FORGOT = 11, LINK_ROW_SUPPORT = 13;
constexpr uint32_t ERROR_NO_LINKED_ACCOUNT = 11, ERROR_NAME_NEEDED = 3061, ERROR_DISCONNECTS = 8;
constexpr uint32_t ERROR_SHOWN_AS_247 = 3039, ERROR_SHOWN_CODE = 247;
constexpr uint32_t DISPLAY_NAME_MIN = 3, DISPLAY_NAME_MAX = 27, DISPLAY_NAME_CHARS = NET_PLATFORM_DISPLAY_NAME_CHARS;
constexpr uint32_t EMAIL_FLAGS = GM_EMAIL_FLAG_NO_DOT | GM_EMAIL_FLAG_SEPARATORS;
// Sent by the dialog to the content of its current state: a null first argument disables the panel
// while a login runs, a non-null one enables it again.
constexpr uint32_t PANEL_MSG_ENABLE = 85;

// Set at the program's start, taken by the first dialog: only it may log in by itself.
bool s_autoStart = true;

// CHILD_STATE is one slot reused by each state's content, so what a message sent to it reaches
// depends on m_state. The error and wait frames have slots of their own and outlive a change of
// state.
enum : uint32_t { CHILD_HEADER = 0, CHILD_STATE = 1, CHILD_ERROR = 2, CHILD_WAIT = 3 };

// --- The panels ------------------------------------------------------------------------------

uint32_t PanelChild(uint32_t panel, uint32_t code) { return FrameGetChild(panel, code); }

// Offers the two routes and reports the choice as BACK for the existing account or GO for the
// platform. Either click may first raise a question box, depending on
// NetGameClientPlatformLinkOffered; an OK there sends the same notification the direct click would
// have sent.
void ChooseTypeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t panel = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // The create argument is the dialog's m_havePending passed as a pointer-sized value.
            // Non-zero means a platform login has already succeeded and waits, so the button
            // offers to continue instead of to create.
            const bool pending = p1 && *(void* const*)p1;
            FrameCreate(panel, 0, ACT_PLATFORM_CHOOSE_EXISTING, ActPlatformImageBtnProc,
                        (void*)TextCode(TEXT_LOGIN_EXISTING), u"BtnLoginExisting");
            const uint32_t platform = FrameCreate(
                panel, 0, ACT_PLATFORM_CHOOSE_PLATFORM, ActPlatformImageBtnProc,
                (void*)NetGameClientGetPlatformText(pending ? PLATFORM_TEXT_CONTINUE : PLATFORM_TEXT_CREATE),
                u"BtnCreatePlatform");
            FrameSendMsg(platform, ACT_PLATFORM_IMAGE_BTN_MSG_MARK, (void*)1, nullptr);
            FrameApplyForm(panel, u"ActDlgLoginPlatformNative-ChooseLoginType");
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (!m) break;
            if (m->childCode == ACT_PLATFORM_CHOOSE_EXISTING && m->notifyId == CTL_BTN_NOTIFY_CLICK) {
                // The question is skipped when a link is offered or when the player has turned it
                // off with the box's check mark. Otherwise the child lookup below keeps a second
                // click from stacking another box.
                if (NetGameClientPlatformLinkOffered() || PrGetFlag(PREF_FLAG_SUPPRESS_UNLINKED)) {
                    FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_BACK, nullptr, nullptr);
                } else if (!PanelChild(panel, ACT_PLATFORM_CHOOSE_UNLINKED_BOX)) {
                    const uint32_t box = FrameCreate(panel, UNLINKED_BOX_STYLE, ACT_PLATFORM_CHOOSE_UNLINKED_BOX,
                                                     UiCtlMsgBoxProc,
                                                     (void*)NetGameClientGetPlatformText(PLATFORM_TEXT_UNLINKED_QUESTION),
                                                     nullptr);
                    FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(TEXT_OK), nullptr);
                    FrameSendMsg(box, DLG_MSG_SET_CANCEL_TEXT, (void*)TextCode(TEXT_CANCEL), nullptr);
                    FrameSendMsg(box, DLG_MSG_SET_CHECK_TEXT, (void*)TextCode(TEXT_DONT_ASK), nullptr);
                }
            } else if (m->childCode == ACT_PLATFORM_CHOOSE_PLATFORM && m->notifyId == CTL_BTN_NOTIFY_CLICK) {
                // The test is the reverse of the one for the existing account: here it is an
                // offered link that calls for a question before going on.
                if (!NetGameClientPlatformLinkOffered()) {
                    FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_GO, nullptr, nullptr);
                } else if (!PanelChild(panel, ACT_PLATFORM_CHOOSE_LINK_BOX)) {
                    const uint32_t box =
                        FrameCreate(panel, LINK_BOX_STYLE, ACT_PLATFORM_CHOOSE_LINK_BOX, UiCtlMsgBoxProc,
                                    (void*)NetGameClientGetPlatformText(PLATFORM_TEXT_LINK_QUESTION), nullptr);
                    FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(TEXT_USE_PLATFORM), nullptr);
                    FrameSendMsg(box, DLG_MSG_SET_CANCEL_TEXT, (void*)TextCode(TEXT_CANCEL), nullptr);
                }
            } else if (m->childCode == ACT_PLATFORM_CHOOSE_LINK_BOX && m->notifyId == DLG_MSG_NOTIFY_OK) {
                FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_GO, nullptr, nullptr);
            } else if (m->childCode == ACT_PLATFORM_CHOOSE_UNLINKED_BOX && m->notifyId == DLG_MSG_NOTIFY_OK) {
                // Starts at zero, so the preference is written only when the box reports its check
                // mark set. It is read before the parent is told, because the BACK notification
                // makes the dialog destroy this panel and the box with it.
                uint32_t checked = 0;
                FrameSendMsg(FrameGetChild(panel, ACT_PLATFORM_CHOOSE_UNLINKED_BOX), DLG_MSG_GET_CHECKED, nullptr, &checked);
                if (checked) PrSetFlag(PREF_FLAG_SUPPRESS_UNLINKED, 1);
                FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_BACK, nullptr, nullptr);
            }
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}

// Asks the login control whether its fields are ready to submit. The answer starts at zero, so a
// control that does not reply counts as not ready.
bool CanSubmitHost(uint32_t host) {
    uint32_t can = 0;
    FrameSendMsg(host, ACT_CTL_LOGIN_MSG_CAN_SUBMIT, nullptr, &can);
    return can != 0;
}

// Wraps the ordinary login control with its own buttons. The control holds the typed values; this
// panel fetches them at the click, passes them up with GO and keeps no copy.
void ExistingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t panel = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            char16_t account[NET_LOGIN_NAME_CHARS] = {}, character[NET_CHARACTER_NAME_CHARS] = {};
            // Remembered values are filled in first and the program's parameters override them
            // afterwards, each field by itself. A parameter giving just an address therefore still
            // leaves the remembered character in place.
            if (PrGetFlag(PREF_FLAG_EMAIL_ADDRESS)) {
                StrCopy(account, PrGetString(PREF_STRING_EMAIL), NET_LOGIN_NAME_CHARS);
                StrCopy(character, PrGetString(PREF_STRING_SECURITY_CHARACTER), NET_CHARACTER_NAME_CHARS);
            }
            const char16_t* email = ParamGetString(PARAM_STRING_EMAIL);
            if (email && email[0]) StrCopy(account, email, NET_LOGIN_NAME_CHARS);
            const char16_t* switched = ParamGetString(PARAM_STRING_CHARACTER);
            if (switched && switched[0]) StrCopy(character, switched, NET_CHARACTER_NAME_CHARS);
            // Points into the two buffers of this case, so the start data is valid only until this
            // message has been handled.
            ActCtlLoginStart start = {account, character};
            FrameCreate(panel, 0, ACT_PLATFORM_EXISTING_HOST, ActCtlLoginProc, &start, u"Login");
            FrameCreate(panel, CANCEL_STYLE, ACT_PLATFORM_EXISTING_CANCEL, UiCtlBtnProc,
                        (void*)TextCode(TEXT_CANCEL_PANEL), u"ButtonCancel");
            const uint32_t login = FrameCreate(panel, SUBMIT_STYLE, ACT_PLATFORM_EXISTING_LOGIN, UiCtlBtnProc,
                                               (void*)TextCode(TEXT_LOGIN), u"ButtonLogin");
            FrameSetTextStyle(login, SUBMIT_TEXT_STYLE);
            FrameCreate(panel, 0, ACT_PLATFORM_EXISTING_FORGOT, CtlTextBtnProc, (void*)TextCode(TEXT_FORGOT),
                        u"ButtonForgot");
            FrameCreate(panel, 0, ACT_PLATFORM_EXISTING_SUPPORT, UiCtlUrlProc, (void*)(uintptr_t)LINK_ROW_SUPPORT,
                        u"UrlSupport");
            // The filled-in fields may or may not be enough to submit, so the button's first state
            // is asked for here. Later changes come through ACT_CTL_LOGIN_NOTIFY_CAN_SUBMIT.
            FrameEnable(login, CanSubmitHost(PanelChild(panel, ACT_PLATFORM_EXISTING_HOST)));
            FrameApplyForm(panel, u"ActDlgLoginPlatformNative-LoginExisting");
            break;
        }
        case PANEL_MSG_ENABLE: {
            const bool enable = p1 != nullptr;
            const uint32_t host = PanelChild(panel, ACT_PLATFORM_EXISTING_HOST);
            FrameEnable(panel, enable);
            FrameEnable(host, enable);
            FrameEnable(PanelChild(panel, ACT_PLATFORM_EXISTING_CANCEL), enable);
            // Enabling the panel must not by itself enable the login button; the control still has
            // to agree that its fields can be submitted.
            FrameEnable(PanelChild(panel, ACT_PLATFORM_EXISTING_LOGIN), enable && CanSubmitHost(host));
            // Runs when an attempt was cancelled or its error closed: the address stays, while the
            // password is cleared and has to be entered again.
            if (enable) {
                FrameSendMsg(host, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
                FrameSendMsg(host, ACT_CTL_LOGIN_MSG_FOCUS, nullptr, nullptr);
            }
            return;
        }
        // The dialog sends this same message id to the panel, which passes it on unchanged, so the
        // control fills the caller's structure directly.
        case ACT_CTL_LOGIN_MSG_GET_CREDENTIALS:
            FrameSendMsg(PanelChild(panel, ACT_PLATFORM_EXISTING_HOST), hdr->msgId, p1, p2);
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (!m) break;
            switch (m->childCode) {
                case ACT_PLATFORM_EXISTING_HOST:
                    if (m->notifyId == ACT_CTL_LOGIN_NOTIFY_CAN_SUBMIT)
                        FrameEnable(PanelChild(panel, ACT_PLATFORM_EXISTING_LOGIN), m->p1 != nullptr);
                    break;
                case ACT_PLATFORM_EXISTING_CANCEL:
                    if (m->notifyId == CTL_BTN_NOTIFY_CLICK)
                        FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_BACK, nullptr, nullptr);
                    break;
                case ACT_PLATFORM_EXISTING_LOGIN:
                    if (m->notifyId == CTL_BTN_NOTIFY_CLICK) {
                        // Lives on the stack for the length of the notification. The dialog's
                        // Submit runs inside FrameNotifyParent, and the password is wiped as soon
                        // as that returns, so a receiver must not keep the pointer.
                        ActCredentials credentials;
                        FrameSendMsg(PanelChild(panel, ACT_PLATFORM_EXISTING_HOST), ACT_CTL_LOGIN_MSG_GET_CREDENTIALS,
                                     &credentials, nullptr);
                        FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_GO, &credentials, nullptr);
                        MemClearBytes(&credentials, sizeof(credentials));
                    }
                    break;
                case ACT_PLATFORM_EXISTING_FORGOT:
                    if (m->notifyId == CTL_BTN_NOTIFY_CLICK) UiOpenUrl(URL_FORGOT);
                    break;
            }
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}

// Asks the edit control for its current length; the count stays zero if the control gives no
// answer, which NameFits then rejects.
uint32_t NameLength(uint32_t panel) {
    uint32_t chars = 0;
    FrameSendMsg(PanelChild(panel, ACT_PLATFORM_NAME_EDIT), CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &chars);
    return chars;
}
// Both ends are included: lengths 3 and 27 pass, 2 and 28 do not. The submit button's state and
// the submit click both go through this test.
bool NameFits(uint32_t panel) {
    const uint32_t chars = NameLength(panel);
    return chars >= DISPLAY_NAME_MIN && chars <= DISPLAY_NAME_MAX;
}

// Collects the display name for a new platform account. GO carries the text to the dialog, which
// starts the login while this panel stays in place, disabled, so the typed name survives an error.
void DisplayNameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t panel = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const uint32_t header = FrameCreate(panel, 0, ACT_PLATFORM_NAME_HEADER, CtlTextProc,
                                                (void*)TextCode(TEXT_NAME_HEADER), u"Header");
            FrameSetTextStyle(header, HEADER_TEXT_STYLE);
            const uint32_t edit = FrameCreate(panel, NAME_STYLE, ACT_PLATFORM_NAME_EDIT, UiCtlEditProc, nullptr, u"NameEdit");
            // This limit comes from the size of the network's name field. The 3 to 27 rule is
            // separate and is kept by NameFits.
            FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)DISPLAY_NAME_CHARS, nullptr);
            FrameCreate(panel, 0, ACT_PLATFORM_NAME_DESCRIPTION, CtlTextProc, (void*)TextCode(TEXT_NAME_DESCRIPTION),
                        u"Description");
            FrameCreate(panel, CANCEL_STYLE, ACT_PLATFORM_NAME_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL_PANEL),
                        u"ButtonCancel");
            const uint32_t submit = FrameCreate(panel, SUBMIT_STYLE, ACT_PLATFORM_NAME_SUBMIT, UiCtlBtnProc,
                                                (void*)TextCode(TEXT_SUBMIT), u"ButtonSubmit");
            FrameSetTextStyle(submit, SUBMIT_TEXT_STYLE);
            // The edit starts without text, below the minimum length, so submit stays disabled
            // until a change notification finds a name that fits.
            FrameEnable(submit, false);
            FrameApplyForm(panel, u"ActDlgLoginPlatformNative-DisplayName");
            break;
        }
        case PANEL_MSG_ENABLE: {
            const bool enable = p1 != nullptr;
            FrameEnable(panel, enable);
            FrameEnable(PanelChild(panel, ACT_PLATFORM_NAME_CANCEL), enable);
            // The length is tested again on enabling, so a panel released after an error offers
            // submit only for a name that still fits.
            FrameEnable(PanelChild(panel, ACT_PLATFORM_NAME_SUBMIT), enable && NameFits(panel));
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (!m) break;
            if (m->childCode == ACT_PLATFORM_NAME_EDIT && m->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                FrameEnable(PanelChild(panel, ACT_PLATFORM_NAME_SUBMIT), NameFits(panel));
            } else if (m->childCode == ACT_PLATFORM_NAME_CANCEL && m->notifyId == CTL_BTN_NOTIFY_CLICK) {
                FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_BACK, nullptr, nullptr);
            } else if (m->childCode == ACT_PLATFORM_NAME_SUBMIT && m->notifyId == CTL_BTN_NOTIFY_CLICK && NameFits(panel)) {
                // One unit longer than the edit's limit to leave room for the terminator. The
                // pointer passed up is good only until the notification returns.
                char16_t name[DISPLAY_NAME_CHARS + 1] = {};
                CtlEditGetText(PanelChild(panel, ACT_PLATFORM_NAME_EDIT), DISPLAY_NAME_CHARS + 1, name);
                FrameNotifyParent(panel, ACT_PLATFORM_PANEL_NOTIFY_GO, name, nullptr);
            }
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The dialog --------------------------------------------------------------------------------

class CActDlgPlatform : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    // A login held for the player's decision may still be here when the dialog closes, so its
    // record is wiped along with the dialog.
    void OnDestroy() override { MemClearBytes(&m_pending, sizeof(m_pending)); }
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;
    // The caller's structure is filled only in the existing-account state, the one whose content
    // is the login control's panel. In other states it is left untouched.
    void ForwardCredentials(void* p1) {
        if (m_state == ACT_PLATFORM_STATE_EXISTING)
            FrameSendMsg(Child(CHILD_STATE), ACT_CTL_LOGIN_MSG_GET_CREDENTIALS, p1, nullptr);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void SetState(uint32_t state);
    // Results arrive as application events on this frame. Subscribing before a request goes out
    // means its result cannot come before the dialog is listening.
    void Listen() { FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT); }
    void Unlisten() { FrameUnsubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT); }
    void PlatformLogin(bool create, const char16_t* displayName);
    void Submit(const char16_t* account, const char16_t* password);
    void OnLogin(const NetLoginRecord* record);
    void OnSaved(const FrameAppEventMsg* m);
    // The record is passed by pointer inside a stack structure, so the parent has to take what it
    // needs before the notification returns.
    void Done(const NetLoginRecord* record, uint32_t platform) {
        ActLoginDone done = {record, m_emailStatus, platform};
        FrameNotifyParent(m_frameId, ACT_DLG_LOGIN_NOTIFY_DONE, &done, nullptr);
    }
    void ShowError(uint32_t kind, uint32_t code) {
        UiErrorRecord record = {};
        record.code = code;
        UiErrorShow(m_frameId, CHILD_ERROR, kind, &record);
    }

    // Decides how each notification is read and which network results are accepted. SetState is
    // the one place that assigns it.
    uint32_t m_state = ACT_PLATFORM_STATE_TICKET;
    // Last value delivered by NET_RESULT_LOGIN_VALUE, handed to the parent with the login record.
    uint32_t m_emailStatus = 0;
    // One from the moment a platform login is sent until it fails or the player turns down its
    // held result. OnLogin uses it to tell the two kinds of success apart.
    uint32_t m_platformLogin = 0;
    // Goes with m_pending: while set, that record is a finished platform login the player has not
    // yet accepted. The two are set and cleared together.
    uint32_t m_havePending = 0;
    NetLoginRecord m_pending = {};
};

// Chooses the first state. A last method other than the account leads to the ticket step. After an
// account login, the saved password is read only if the autologin parameter, the first-dialog flag
// and the save-password preference all hold; otherwise the player gets the ordinary fields.
void CActDlgPlatform::OnCreate(void*, uint32_t) {
    const uint32_t header =
        FrameCreate(m_frameId, HEADER_STYLE, CHILD_HEADER, CtlTextProc, (void*)TextCode(TEXT_HEADER), u"Header");
    FrameSetTextStyle(header, HEADER_TEXT_STYLE);
    FrameApplyForm(m_frameId, u"ActDlgLoginPlatformNative");
    // Taken and cleared whichever state follows, so a second dialog cannot log in by itself even
    // if the first began with the ticket.
    const bool autoStart = s_autoStart;
    s_autoStart = false;
    if (PrGetValue(PREF_VALUE_LAST_LOGIN_METHOD) != METHOD_ACCOUNT) SetState(ACT_PLATFORM_STATE_TICKET);
    else if (ParamGetFlag(PARAM_FLAG_AUTOLOGIN) && autoStart && PrGetFlag(PREF_FLAG_SAVE_PASSWORD))
        SetState(ACT_PLATFORM_STATE_READ_SAVED);
    else SetState(ACT_PLATFORM_STATE_EXISTING);
}

// Sets m_state first, then replaces the content in CHILD_STATE and starts the request that belongs
// to the state, if it has one. Error and wait frames are left alone: callers remove the wait frame
// themselves, and an error raised just before the change stays visible.
void CActDlgPlatform::SetState(uint32_t state) {
    ASSERT_TEXT(state < ACT_PLATFORM_STATES, "No valid case for switch variable 'state'");
    m_state = state;
    FrameDestroy(Child(CHILD_STATE));
    const uint32_t frame = m_frameId;
    auto text = [frame](const char16_t* coded) {
        FrameCreate(frame, STATE_TEXT_STYLE, CHILD_STATE, CtlTextProc, (void*)coded, u"StateContainer");
    };
    switch (state) {
        case ACT_PLATFORM_STATE_TICKET:
            text(NetGameClientGetPlatformText(PLATFORM_TEXT_NAME));
            FrameCreate(frame, 0, CHILD_WAIT, DlgNetCancelProc, nullptr, nullptr);
            // The wait frame and the subscription are both in place before the ticket is
            // requested; the ticket result or a cancel removes them again.
            Listen();
            NetGameClientPlatformRequestTicket();
            break;
        case ACT_PLATFORM_STATE_READ_SAVED:
            text(TextCode(TEXT_READ_SAVED));
            Listen();
            NetGameClientCredRead();
            break;
        // Only shows the text. OnSaved calls Submit right after entering this state, since the
        // saved login exists just in the event it is handling.
        case ACT_PLATFORM_STATE_SAVED_LOGIN: text(TextCode(TEXT_SAVED_LOGIN)); break;
        case ACT_PLATFORM_STATE_PLATFORM_LOGIN:
            text(NetGameClientGetPlatformText(PLATFORM_TEXT_NAME));
            // Without a ticket this enters SetState again for the ticket state. The outer call
            // then still runs its last lines, which do no harm there: the header is shown in both
            // states and the form is applied once more.
            PlatformLogin(false, nullptr);
            break;
        case ACT_PLATFORM_STATE_CHOOSE:
            // Passes the flag as the create argument, so m_havePending must be settled before this
            // state is entered.
            FrameCreate(frame, 0, CHILD_STATE, ChooseTypeProc, (void*)(uintptr_t)m_havePending, u"StateContainer");
            break;
        case ACT_PLATFORM_STATE_EXISTING:
            FrameCreate(frame, 0, CHILD_STATE, ExistingProc, nullptr, u"StateContainer");
            break;
        case ACT_PLATFORM_STATE_CREATE:
            text(NetGameClientGetPlatformText(PLATFORM_TEXT_CREATING));
            PlatformLogin(true, nullptr);
            break;
        case ACT_PLATFORM_STATE_DISPLAY_NAME:
            FrameCreate(frame, 0, CHILD_STATE, DisplayNameProc, nullptr, u"StateContainer");
            break;
    }
    // The header belongs to the dialog and lasts through all states; it is hidden just while the
    // existing-account panel is up.
    FrameShow(Child(CHILD_HEADER), state != ACT_PLATFORM_STATE_EXISTING);
    FrameApplyForm(frame, u"ActDlgLoginPlatformNative");
}

// The platform login needs the platform's ticket; without one (a state reached without the
// ticket step) the ticket is asked for first rather than the login failing on its absence.
void CActDlgPlatform::PlatformLogin(bool create, const char16_t* displayName) {
    if (!GcPlatformGetWebTicket()) {
        LogMsg(LOG_ERROR, u"PlatformNative: no platform ticket yet; asking for one");
        // The create choice and the name are not carried over. Once the ticket arrives, the flow
        // goes on with the plain platform login.
        SetState(ACT_PLATFORM_STATE_TICKET);
        return;
    }
    Listen();
    // Set before the request so that OnLogin, whenever the result comes, stores the platform as
    // the method and reports it to the parent.
    m_platformLogin = 1;
    NetGameClientSteamLogin(create, nullptr, displayName);
}

// Checks the address locally, then starts the account login. An invalid address ends in an error
// box before any wait frame or subscription exists, so there is nothing to undo.
void CActDlgPlatform::Submit(const char16_t* account, const char16_t* password) {
    // A UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair takes four for its two
    // units, so three bytes per unit plus the terminator hold a full-length name.
    char narrow[NET_LOGIN_NAME_CHARS * 3 + 1];
    StrUnicodeToUtf8(narrow, account, sizeof(narrow));
    char16_t checked[NET_LOGIN_NAME_CHARS];
    // Zero means the address is valid. The checked text serves only the error message; the login
    // below sends the address as it was given.
    if (GmNameValidateEmail(checked, narrow, NET_LOGIN_NAME_CHARS, EMAIL_FLAGS) != 0) {
        const char16_t* text = TextCodeFormat(ACT_LOGIN_TEXT_INVALID_EMAIL, TEXT_PARAM_STR1, checked, TEXT_PARAM_END);
        UiErrorBoxCreate(m_frameId, CHILD_ERROR, text, false, true);
        return;
    }
    FrameCreate(m_frameId, 0, CHILD_WAIT, DlgNetCancelProc, nullptr, nullptr);
    Listen();
    const char16_t* character = ParamGetString(PARAM_STRING_CHARACTER);
    // An empty character parameter is passed as null, the same as one that is not set.
    NetGameClientPortalLogin(account, password, character && character[0] ? character : nullptr);
}

// Ends a login attempt of either kind. It first drops the wait frame, the subscription and any
// held record, then sorts the result by m_state and error. The record must not be m_pending
// itself, because that is wiped before the error is read.
void CActDlgPlatform::OnLogin(const NetLoginRecord* record) {
    FrameDestroy(Child(CHILD_WAIT));
    Unlisten();
    m_havePending = 0;
    MemClearBytes(&m_pending, sizeof(m_pending));
    const uint32_t error = record->error;
    if (error) {
        m_platformLogin = 0;
        LogMsg(LOG_DEBUG, u"PlatformNative OnAccountLogin err=%u", error);
        // The player asked for this, so no error is shown; the panel is simply made usable again.
        if (error == NET_ERROR_CANCELLED) {
            FrameSendMsg(Child(CHILD_STATE), PANEL_MSG_ENABLE, (void*)1, nullptr);
            return;
        }
        // During the automatic platform login this error is an ordinary outcome: the player is
        // asked which account to use. In any other state the same number is shown as an error.
        if (m_state == ACT_PLATFORM_STATE_PLATFORM_LOGIN && error == ERROR_NO_LINKED_ACCOUNT) {
            SetState(ACT_PLATFORM_STATE_CHOOSE);
            return;
        }
        if (m_state == ACT_PLATFORM_STATE_CREATE && error == ERROR_NAME_NEEDED) {
            SetState(ACT_PLATFORM_STATE_DISPLAY_NAME);
            return;
        }
        if (error == ERROR_DISCONNECTS) NetGameClientDisconnect();
        // One code is shown under another number: 3039 appears as 247, while the rest keep their
        // own.
        ShowError(UI_ERROR_KIND_LOGIN, error == ERROR_SHOWN_AS_247 ? ERROR_SHOWN_CODE : error);
        return;
    }
    // Until the player has once agreed to the platform login, its success is held instead of
    // finished. GO on the choose panel completes it, BACK disconnects. m_platformLogin stays set
    // for that moment.
    if (m_state == ACT_PLATFORM_STATE_PLATFORM_LOGIN && !PrGetFlag(PREF_FLAG_PLATFORM_AUTO_LOGIN)) {
        // Copied whole because the caller's record is a local that is wiped when this method
        // returns.
        m_pending = *record;
        m_havePending = 1;
        SetState(ACT_PLATFORM_STATE_CHOOSE);
        return;
    }
    if (m_platformLogin) {
        PrSetValue(PREF_VALUE_LAST_LOGIN_METHOD, METHOD_PLATFORM);
        PrSetFlag(PREF_FLAG_PLATFORM_AUTO_LOGIN, 1);
    } else {
        // The address is stored only if the player lets it be remembered. OnSaved compares a saved
        // login with this stored value, so it also decides whether the next automatic login can go
        // ahead.
        PrSetString(PREF_STRING_EMAIL, PrGetFlag(PREF_FLAG_EMAIL_ADDRESS) ? record->email : u"");
        PrSetString(PREF_STRING_SECURITY_CHARACTER, u"");
        PrSetValue(PREF_VALUE_LAST_LOGIN_METHOD, METHOD_ACCOUNT);
    }
    Done(record, m_platformLogin);
}

// The saved login is used only for the remembered address exactly; otherwise the player
// chooses. The record carries a password: it is read in place and never copied whole.
void CActDlgPlatform::OnSaved(const FrameAppEventMsg* m) {
    // Submit subscribes again for its own result, so the subscription for the read is ended first.
    Unlisten();
    // A missing or short payload becomes null and is treated the same as having no saved login.
    const NetSavedLogin* saved = m->payload && m->bytes >= sizeof(NetSavedLogin) ? (const NetSavedLogin*)m->payload : nullptr;
    if (saved && saved->error == 0 && saved->userName[0] && saved->password[0] &&
        StrCmp(saved->userName, PrGetString(PREF_STRING_EMAIL), NET_LOGIN_NAME_CHARS) == 0) {
        // The state is changed before the request, so that closing an error of the saved login
        // leads to the existing-account panel.
        SetState(ACT_PLATFORM_STATE_SAVED_LOGIN);
        Submit(saved->userName, saved->password);
        return;
    }
    SetState(ACT_PLATFORM_STATE_CHOOSE);
}

// Takes the network's results by code. Each payload is checked for presence and size before it is
// copied out, and the saved login and the ticket are also dropped unless the state that asked for
// them is still current.
void CActDlgPlatform::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m) return;
    switch (m->code) {
        case NET_RESULT_LOGIN: {
            if (!m->payload || m->bytes < sizeof(NetLoginRecord)) {
                LogMsg(LOG_ERROR, u"PlatformNative: login result of %u bytes", m->bytes);
                return;
            }
            NetLoginRecord record;  // the payload is only 4-aligned
            memcpy(&record, m->payload, sizeof(record));
            OnLogin(&record);
            // Clears the local copy once OnLogin has returned; a held login has its own copy in
            // m_pending.
            MemClearBytes(&record, sizeof(record));
            break;
        }
        // To go out with its login, this value has to arrive before the login result, because
        // OnLogin unsubscribes and passes it on at once.
        case NET_RESULT_LOGIN_VALUE:
            if (m->payload && m->bytes >= sizeof(uint32_t)) memcpy(&m_emailStatus, m->payload, sizeof(uint32_t));
            break;
        // The parent is told which kind of verification is wanted. State and subscription stay as
        // they are, so the login result can still arrive afterwards.
        case NET_RESULT_WEB_SECONDARY:
            if (m->payload && m->bytes >= sizeof(uint32_t)) {
                uint32_t kind;
                memcpy(&kind, m->payload, sizeof(kind));
                FrameNotifyParent(m_frameId, ACT_DLG_LOGIN_NOTIFY_VERIFY, (void*)(uintptr_t)kind, nullptr);
            }
            break;
        case NET_RESULT_SAVED_LOGIN_READ:
            if (m_state == ACT_PLATFORM_STATE_READ_SAVED) OnSaved(m);
            break;
        case NET_RESULT_STEAM_TICKET: {
            if (m_state != ACT_PLATFORM_STATE_TICKET) break;
            FrameDestroy(Child(CHILD_WAIT));
            Unlisten();
            // Counts as a failure unless the payload says otherwise, so a result without its error
            // code cannot lead on to the platform login.
            uint32_t error = NET_ERROR_STEAM_TICKET;
            if (m->payload && m->bytes >= sizeof(error)) memcpy(&error, m->payload, sizeof(error));
            if (error) {
                // The box sits in CHILD_ERROR and so survives the change of state. Closing it is
                // then handled under the existing-account state, where it enables the panel.
                ShowError(UI_ERROR_KIND_TICKET, error);
                SetState(ACT_PLATFORM_STATE_EXISTING);
            } else {
                SetState(ACT_PLATFORM_STATE_PLATFORM_LOGIN);
            }
            break;
        }
    }
}

// Reads notifications by state first, since the same child and id mean different things: BACK from
// CHILD_STATE leads from choosing to the existing account, but from the existing account to the
// ticket step.
void CActDlgPlatform::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    const uint32_t from = m->childCode, id = m->notifyId;
    switch (m_state) {
        case ACT_PLATFORM_STATE_TICKET:
            if (from == CHILD_WAIT && id == 8) {
                // Cancelling also unsubscribes and leaves the state, so a ticket that still
                // arrives is not acted on.
                NetGameClientPlatformCancelTicket();
                Unlisten();
                FrameDestroy(Child(CHILD_WAIT));
                SetState(ACT_PLATFORM_STATE_EXISTING);
            } else if (from == CHILD_ERROR && id == 7) {
                SetState(ACT_PLATFORM_STATE_EXISTING);
            }
            break;
        case ACT_PLATFORM_STATE_SAVED_LOGIN:
            if (from == CHILD_ERROR && (id == 7 || id == 8)) SetState(ACT_PLATFORM_STATE_EXISTING);
            break;
        case ACT_PLATFORM_STATE_PLATFORM_LOGIN:
            if (from == CHILD_ERROR && (id == 7 || id == 8)) SetState(ACT_PLATFORM_STATE_CHOOSE);
            break;
        case ACT_PLATFORM_STATE_CHOOSE:
            if (from != CHILD_STATE) break;
            if (id == ACT_PLATFORM_PANEL_NOTIFY_BACK) {
                // The held login has already succeeded on the network, so turning it down means
                // disconnecting. Clearing m_platformLogin lets the following account login be
                // recorded as one.
                if (m_havePending) {
                    NetGameClientDisconnect();
                    m_havePending = 0;
                    MemClearBytes(&m_pending, sizeof(m_pending));
                    m_platformLogin = 0;
                }
                SetState(ACT_PLATFORM_STATE_EXISTING);
            } else if (id == ACT_PLATFORM_PANEL_NOTIFY_GO) {
                if (m_havePending) {
                    // Accepting a held login stores the same preferences as a direct platform
                    // success. With the auto-login flag set, the next platform login finishes
                    // without this question.
                    PrSetValue(PREF_VALUE_LAST_LOGIN_METHOD, METHOD_PLATFORM);
                    PrSetFlag(PREF_FLAG_PLATFORM_AUTO_LOGIN, 1);
                    Done(&m_pending, m_platformLogin);
                } else {
                    SetState(ACT_PLATFORM_STATE_DISPLAY_NAME);
                }
            }
            break;
        case ACT_PLATFORM_STATE_EXISTING:
            if (from == CHILD_STATE && id == ACT_PLATFORM_PANEL_NOTIFY_BACK) {
                // Forgets the account method, so a dialog opened later also begins with the ticket
                // step instead of returning to these fields.
                PrSetValue(PREF_VALUE_LAST_LOGIN_METHOD, METHOD_NONE);
                SetState(ACT_PLATFORM_STATE_TICKET);
            } else if (from == CHILD_STATE && id == ACT_PLATFORM_PANEL_NOTIFY_GO && m->p1) {
                const ActCredentials* credentials = (const ActCredentials*)m->p1;
                // Disabled before Submit so that nothing can be changed or sent twice while the
                // login runs. A cancelled result or the closing of an error box enables it again.
                FrameSendMsg(Child(CHILD_STATE), PANEL_MSG_ENABLE, nullptr, nullptr);
                Submit(credentials->account, credentials->password);
            } else if (from == CHILD_WAIT && id == 8) {
                NetGameClientCancel(1);
                // The frame is disabled, not destroyed: the cancel is finished only when a login
                // result arrives, and OnLogin then removes the frame and frees the panel.
                FrameEnable(Child(CHILD_WAIT), false);
            } else if (from == CHILD_ERROR && id == 7) {
                FrameSendMsg(Child(CHILD_STATE), PANEL_MSG_ENABLE, (void*)1, nullptr);
            }
            break;
        case ACT_PLATFORM_STATE_CREATE:
            if (from == CHILD_ERROR && id == 8) SetState(ACT_PLATFORM_STATE_CREATE);
            else if (from == CHILD_ERROR && id == 7) SetState(ACT_PLATFORM_STATE_CHOOSE);
            break;
        case ACT_PLATFORM_STATE_DISPLAY_NAME:
            if (from == CHILD_STATE && id == ACT_PLATFORM_PANEL_NOTIFY_BACK) {
                SetState(ACT_PLATFORM_STATE_CHOOSE);
            } else if (from == CHILD_STATE && id == ACT_PLATFORM_PANEL_NOTIFY_GO && m->p1) {
                // The account the platform's login makes takes the name the player chose.
                FrameSendMsg(Child(CHILD_STATE), PANEL_MSG_ENABLE, nullptr, nullptr);
                PlatformLogin(true, (const char16_t*)m->p1);
            } else if (from == CHILD_ERROR && id == 7) {
                // The panel was kept, so the player can correct the name already typed instead of
                // starting over.
                FrameSendMsg(Child(CHILD_STATE), PANEL_MSG_ENABLE, (void*)1, nullptr);
            }
            break;
    }
}

}  // namespace

// Entry point for the frame system. Class setup and the credentials request are answered here, the
// other login-dialog messages listed are swallowed, and the rest goes to the CActDlgPlatform
// instance.
void ActDlgLoginPlatformNativeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc; return;
        case ACT_DLG_LOGIN_MSG_GET_CREDENTIALS:
            // The request may come when the frame has no instance; the caller's structure then
            // stays as it was.
            if (hdr->param && *hdr->param) ((CActDlgPlatform*)UiCtlInstanceGet(hdr))->ForwardCredentials(p1);
            return;
        case ACT_DLG_LOGIN_MSG_SUBMIT:
        case ACT_DLG_LOGIN_MSG_CLEAR:
        case ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD:
        case ACT_DLG_LOGIN_MSG_FOCUS:
        case ACT_DLG_LOGIN_MSG_WAIT: return;  // the ordinary login dialog's; this one has its own states
    }
    UiCtlInstance<CActDlgPlatform>(hdr, p1, p2);
}

// Lets the next dialog created log in by itself again, as the first one after the program's start
// may.
void ActDlgLoginPlatformNativeResetStart() { s_autoStart = true; }
