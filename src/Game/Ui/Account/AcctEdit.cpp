/*
 * Presents the account settings as numbered states over one table of child rows, where each row's
 * bit mask names the states that show it. Menu buttons only choose a next state; Next then either
 * moves to that page or opens the web site. Change and Reset read the visible form, and Start puts
 * up a wait box and listens for results. OnAppEvent matches each result to the running request
 * through m_waitCode, ends the wait and lets OnResult show the outcome. Rows are off while a
 * request runs and stay off until an error box is dismissed.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Account/ActAccountPages.h"
#include "Game/Ui/Account/ActFrLogin.h"
#include "Game/Ui/Account/ActPages.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"

// The account edit page: a menu of the account's settings by its kind, the change of the
// address and of the password, and the password reset; accounts managed on the web get a
// page that sends the player there. The change and reset requests take their fields from
// real forms, which let the send buttons on only with every field filled in and confirmed;
// the passwords read for a request are wiped right after it.

namespace {

constexpr uint32_t CLASS_FLAGS = 0x80;
constexpr uint32_t TOP_BAR_STYLE = 0x24000, TEXT_TOP_BAR = 348, EXPLAIN_TEXT_STYLE = 8;
constexpr uint32_t URL_ACCOUNT_SITE = 17, URL_PORTAL = 34;
constexpr uint32_t TEXT_EMAIL_CHANGED = 314, TEXT_RESET_SENT = 341, TEXT_PASSWORD_CHANGED = 323;
constexpr uint32_t UI_ERROR_KIND_ACCOUNT = 16, UI_ERROR_KIND_RESET = 18;
constexpr uint32_t ERROR_RESET_ON_SITE = 84;
constexpr uint32_t WAIT_CANCEL_BASE = 29;  // the wait box's code less this is the cancel's kind

constexpr uint32_t Bit(uint32_t s) { return 1u << s; }

// The explanation of the account kinds: a static text with the account pages' side art.
void ExplainTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // Only the base is set here; showing the text is left to CtlTextProc, and this class adds
        // just the border.
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextProc; return;
        case FRAME_MSG_CREATED: {
            // Last: a push moves the class stack the message's header points into.
            const uint32_t frame = hdr->frameId;
            FrameDefProc(hdr, p1, p2);
            FramePushClass(frame, ActAccountBorderProc, ACT_BORDER_EXPLAIN_TEXT);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// A mask of the states from..to, both ends included. Bits(4, 10) is 0x7FF with the low four bits
// removed, which gives 0x7F0. An upper end of 31 or more takes all ones directly, so the shift
// count never reaches the width of the type.
constexpr uint32_t Bits(uint32_t from, uint32_t to) { return (to >= 31 ? ~0u : (2u << to) - 1) & ~((1u << from) - 1); }

// clang-format off
constexpr ActPageRow ROWS[ACT_EDIT_ROWS] = {
    {},
    /* 1 */ {u"AccountEditWeb", ActEditWebProc, Bits(4, 10), 0, 0, 0, 0},
    /* 2 */ {u"BottomBar", ActFrLoginBottomBarProc, ACT_ROW_ALL_STATES, -1, 0, 0, 0},
    {}, {}, {}, {},
    /* 7 */ {u"BtnChange", UiCtlBtnProc, Bit(2) | Bit(3) | Bit(11), 1, ACT_ROW_ENABLE_WITH_NEXT, 0, 33},
    {},
    /* 9 */ {u"BtnNext", UiCtlBtnProc, Bit(14) | Bit(15) | Bits(17, 22), 1, ACT_ROW_ENABLE_WITH_NEXT, 0, 28},
    {},
    /* 11 */ {u"BtnReset", UiCtlBtnProc, Bit(13), 1, ACT_ROW_ENABLE_WITH_NEXT, 0, 31},
    /* 12 */ {u"TopBarText", CtlTextProc, ACT_ROW_ALL_STATES, 1, 0, TOP_BAR_STYLE, TEXT_TOP_BAR},
    /* 13 */ {u"Email", ActEditEmailFormProc, Bit(11), 1, ACT_ROW_FOCUS, 0, 0},
    /* 14 */ {u"Password", ActEditPasswordFormProc, Bit(3), 1, ACT_ROW_FOCUS, 0, 0},
    /* 15 */ {u"PasswordReset", ActEditResetFormProc, Bit(13) | Bit(14), 0, ACT_ROW_FOCUS, 0, 0},
    /* 16 */ {u"TypeExplainText", ExplainTextProc, Bit(15) | Bits(17, 22), -1, 0, 0, 136},
    /* 17 */ {u"TypeAccountNameBtn", UiCtlBtnProc, Bit(15) | Bit(17), 0, 0, 0, 137},
    {},
    /* 19 */ {u"TypePasswordBtn", UiCtlBtnProc, Bit(15) | Bits(17, 20) | Bit(22), 0, 0, 0, 140},
    /* 20 */ {u"TypeAddressBtn", UiCtlBtnProc, Bit(15) | Bits(17, 20) | Bit(22), 0, 0, 0, 138},
    {},
    /* 22 */ {u"PortalExplain", CtlTextMlProc, Bit(15) | Bits(17, 22), 1, 0, 0, 41047},
};
// clang-format on

struct StateLook {
    // 0 leaves the top bar's text unchanged. In the same way a null form makes Apply use
    // ActEdit-Base.
    uint32_t topText;
    const char16_t* form;
};
// States without a case, such as 0, 1, 12 and 16, get no text and the base form. A new state needs
// a case here as well as its bits in ROWS, or it keeps the previous page's top text.
StateLook LookOf(uint32_t state) {
    switch (state) {
        case 2: return {147, nullptr};
        case 3: return {146, nullptr};
        case 5: return {148, nullptr};
        case 4: case 6: case 7: case 8: case 9: case 10: return {80, nullptr};
        case 11: return {148, nullptr};
        case 13: case 14: return {339, nullptr};
        case 15: case 17: return {149, u"ActEdit-TypeDefault"};
        case 18: return {151, nullptr};
        case 19: return {150, nullptr};
        case 20: return {152, nullptr};
        case 21: return {149, u"ActEdit-TypePlatformNative"};
        case 22: return {153, nullptr};
    }
    return {0, nullptr};
}

class CActEdit : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;

    uint32_t State() const { return m_state.GetState(); }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Apply();
    // Chooses where to go without going there. The full Apply lets rows marked
    // ACT_ROW_ENABLE_WITH_NEXT follow the choice.
    void SetNext(uint32_t next) {
        m_state.SetNextState(next);
        Apply();
    }
    void Next();
    void Start(uint32_t waitCode);
    void Change();
    void Reset();
    void OnResult(uint32_t code, const FrameAppEventMsg* m);

    // Has no useful page until OnCreate sets the start state, which depends on the frame's styles
    // and the login.
    UiInterfaceState m_state{ACT_EDIT_STATES};
    uint32_t m_waitCode = 0;  // the running request's wait box; 0: none
};

void CActEdit::OnCreate(void*, uint32_t) {
    // The reset style is tested on the frame itself, so whoever creates the page decides between
    // the reset and the menu.
    m_state.SetCurrent(ActEditStartState(FrameTestStyles(m_frameId, ACT_EDIT_STYLE_RESET) != 0, NetGameClientGetLoginKind(),
                                         NetGameClientGetLoginType()));
    Apply();
}

// Must run after each change of the current state. The rows come first because the top bar is one
// of them, and the form last so that it places the children of the new state.
void CActEdit::Apply() {
    ActPageApplyRows(m_frameId, ROWS, ACT_EDIT_ROWS, m_state);
    const StateLook look = LookOf(m_state.GetState());
    if (look.topText) CtlTextSetCodedText(Child(ACT_EDIT_TOP_BAR), TextCode(look.topText));
    FrameApplyForm(m_frameId, look.form ? look.form : u"ActEdit-Base");
}

// States 4 to 10 are the pages of accounts managed on the web site: "next" sends the player
// there rather than to a page of ours. The address entry, the password change and the
// address change (2, 3 and 11) are our own pages, with their own forms and change button;
// sending those to the site as well would leave them unreachable.
void CActEdit::Next() {
    const uint32_t next = m_state.GetNextState();
    if (next == UI_INTERFACE_STATE_NONE) return;
    // The current state does not change in this branch. For example, the password button in state
    // 18 sets 7 as next, and the click on BtnNext opens the site while menu 18 stays up with 7
    // still chosen.
    if (next >= ACT_EDIT_STATE_WEB_FIRST && next <= ACT_EDIT_STATE_WEB_LAST) {
        UiOpenUrl(URL_ACCOUNT_SITE);
        return;
    }
    m_state.GoToNextState();
    Apply();
}

// Common start of the three requests. It has to run before the network call, so that the page is
// already listening and m_waitCode already names the request when the result comes.
void CActEdit::Start(uint32_t waitCode) {
    ActPageEnableRows(m_frameId, ROWS, ACT_EDIT_ROWS, m_state, false);
    FrameCreate(m_frameId, 0, waitCode, DlgNetCancelProc, nullptr, nullptr);
    // Held only while a request runs; OnAppEvent drops it again as soon as the matching result is
    // in.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    m_waitCode = waitCode;
}

void CActEdit::Change() {
    // m_waitCode is shared by all three requests, so a running reset blocks a change too, and the
    // other way round.
    if (m_waitCode) return;
    // The state decides which form is read, since the two forms belong to different states and
    // fill different structs.
    if (m_state.GetState() == ACT_EDIT_STATE_PASSWORD) {
        const uint32_t form = Child(ACT_EDIT_FORM_PASSWORD);
        ASSERT_TEXT(form, "password");
        ActPasswordChange typed = {};
        FrameSendMsg(form, ACT_FORM_MSG_READ, nullptr, &typed);
        Start(ACT_EDIT_WAIT_PASSWORD);
        // The call gets pointers into typed, so the clearing has to come after it.
        NetGameClientAccountChangePass(typed.oldPassword, typed.newPassword);
        MemClearBytes(&typed, sizeof(typed));
    } else if (m_state.GetState() == ACT_EDIT_STATE_EMAIL) {
        const uint32_t form = Child(ACT_EDIT_FORM_EMAIL);
        ASSERT_TEXT(form, "emailFrame");
        ActEmailPassword typed = {};
        FrameSendMsg(form, ACT_FORM_MSG_READ, nullptr, &typed);
        Start(ACT_EDIT_WAIT_EMAIL);
        // Sends the new address together with the password from the same form; the server's answer
        // comes back as NET_RESULT_CHANGE_NAME.
        NetGameClientAccountChangeName(typed.email, typed.password);
        MemClearBytes(&typed, sizeof(typed));
    }
}

// Follows the same steps as Change, but the form yields just an account name, so there is no
// password to wipe.
void CActEdit::Reset() {
    if (m_waitCode) return;
    const uint32_t form = Child(ACT_EDIT_FORM_RESET);
    ASSERT_TEXT(form, "passResetFrame");
    ActAccountName typed = {};
    FrameSendMsg(form, ACT_FORM_MSG_READ, nullptr, &typed);
    Start(ACT_EDIT_WAIT_RESET);
    NetGameClientAccountResetPass(typed.name);
}

void CActEdit::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    const uint32_t id = m->notifyId, state = m_state.GetState();
    const bool click = id == CTL_BTN_NOTIFY_CLICK;
    switch (m->childCode) {
        case ACT_EDIT_WEB:
            // The web page is a child that may close this page or ask for its state. The state is
            // returned through p2, which may be null.
            if (id == ACT_EDIT_WEB_NOTIFY_CLOSE) ActPageClose(m_frameId);
            else if (id == ACT_EDIT_WEB_NOTIFY_GET_STATE && m->p2) *(uint32_t*)m->p2 = state;
            break;
        case ACT_EDIT_BTN_CHANGE:
            if (click) Change();
            break;
        case ACT_EDIT_BTN_NEXT:
            if (click) Next();
            break;
        case ACT_EDIT_BTN_RESET:
            if (click) Reset();
            break;
        case ACT_EDIT_FORM_EMAIL:
        case ACT_EDIT_FORM_PASSWORD:
            // ACT_EDIT_STATE_SUBMIT serves here as a mark that the form is complete, which enables
            // BtnChange. The click then calls Change and does not move to that state.
            if (id == ACT_FORM_NOTIFY_VALID) SetNext(ACT_EDIT_STATE_SUBMIT);
            else if (id == ACT_FORM_NOTIFY_INVALID) SetNext(UI_INTERFACE_STATE_NONE);
            break;
        case ACT_EDIT_FORM_RESET:
            // Typing again after a reset was answered starts the reset over.
            if (m_state.SetState(ACT_EDIT_STATE_RESET)) Apply();
            // Comes after the step back to the reset state, because BtnReset is shown only in
            // state 13 and the mark must be applied to that page.
            if (id == ACT_RESET_NOTIFY_VALID) SetNext(ACT_EDIT_STATE_SUBMIT);
            else if (id == ACT_RESET_NOTIFY_INVALID) SetNext(UI_INTERFACE_STATE_NONE);
            break;
        case ACT_EDIT_BTN_ACCOUNT_NAME:
            // From menu 17 the name is managed on the web, so 5 is chosen; from menu 15 it is our
            // own address form, 11.
            if (click) SetNext(state == 17 ? 5 : 11);
            break;
        case ACT_EDIT_BTN_PASSWORD:
            // Menus 18, 19 and 20 each lead to their own web state: 7, 6 and 9. The other menus
            // with this button, 15, 17 and 22, lead to our password form, 3.
            if (click) SetNext(state == 18 ? 7 : state == 19 ? 6 : state == 20 ? 9 : 3);
            break;
        case ACT_EDIT_BTN_ADDRESS:
            // Differs from the password button in two menus: 20 leads to 8 instead of 9, and 22
            // goes to web state 10 instead of one of our pages. Menus 15 and 17 lead to 2.
            if (click) SetNext(state == 18 ? 7 : state == 19 ? 6 : state == 20 ? 8 : state == 22 ? 10 : 2);
            break;
        case ACT_EDIT_PORTAL:
            if (id == 8 && (uintptr_t)m->p1 == 1) UiOpenUrl(URL_PORTAL);
            break;
        case ACT_EDIT_ERROR:
            if (id == 7 || id == 8) {
                FrameDestroy(Child(ACT_EDIT_ERROR));
                // Cleared before the rows come back, so the send button stays off until the form
                // reports itself valid again.
                m_state.SetNextState(UI_INTERFACE_STATE_NONE);
                ActPageEnableRows(m_frameId, ROWS, ACT_EDIT_ROWS, m_state, true);
            }
            break;
        case ACT_EDIT_INFO:
            // Nothing to enable here: OnAppEvent has already given the rows back when this box
            // opened.
            if (id == 7) FrameDestroy(Child(ACT_EDIT_INFO));
            break;
        case ACT_EDIT_WAIT_EMAIL:
        case ACT_EDIT_WAIT_RESET:
        case ACT_EDIT_WAIT_PASSWORD:
            // Only asks for the cancel; the wait box stays until the request's result arrives in
            // OnAppEvent.
            if (id == 8) NetGameClientCancel(m->childCode - WAIT_CANCEL_BASE);
            break;
    }
}

void CActEdit::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m) return;
    uint32_t wait = 0;
    switch (m->code) {
        case NET_RESULT_CHANGE_NAME: wait = ACT_EDIT_WAIT_EMAIL; break;
        case NET_RESULT_RESET_PASS: wait = ACT_EDIT_WAIT_RESET; break;
        case NET_RESULT_CHANGE_PASS: wait = ACT_EDIT_WAIT_PASSWORD; break;
        default: return;
    }
    // Also catches a result that comes when nothing is running. Returning here leaves a different
    // running request, its wait box and the subscription untouched.
    if (wait != m_waitCode) {
        LogMsg(LOG_ERROR, u"ActEdit: result %u with no such request running", m->code);
        return;
    }
    FrameDestroy(Child(wait));
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    // Cleared before OnResult, so the request is fully over by the time the outcome is shown.
    m_waitCode = 0;
    OnResult(m->code, m);
    // OnResult may have opened an error box; then the rows wait for its dismissal in OnNotify.
    // After a success or a cancel there is none, and the page is usable at once.
    if (!Child(ACT_EDIT_ERROR)) ActPageEnableRows(m_frameId, ROWS, ACT_EDIT_ROWS, m_state, true);
}

void CActEdit::OnResult(uint32_t code, const FrameAppEventMsg* m) {
    // Starts as an error, so a missing or short payload can't pass for success. The copies below
    // rely on this: error is 0 only if the payload exists and holds at least four bytes.
    uint32_t error = 1;
    if (m->payload && m->bytes >= sizeof(error)) memcpy(&error, m->payload, sizeof(error));
    // The player asked for this, so no box is shown; OnAppEvent enables the rows again.
    if (error == NET_ERROR_CANCELLED) return;
    UiErrorRecord record = {};
    record.code = error;
    switch (code) {
        case NET_RESULT_CHANGE_NAME: {
            if (error) {
                UiErrorShow(m_frameId, ACT_EDIT_ERROR, UI_ERROR_KIND_ACCOUNT, &record);
                return;
            }
            NetAccountNameResult result = {};
            // Takes no more than the struct holds, and a shorter payload leaves the remaining
            // fields zero.
            memcpy(&result, m->payload, m->bytes < sizeof(result) ? m->bytes : sizeof(result));
            // The names come from the network, so the last character is forced to zero before they
            // are formatted as strings.
            result.currentName[NET_LOGIN_NAME_CHARS - 1] = result.newName[NET_LOGIN_NAME_CHARS - 1] = 0;
            UiErrorBoxCreate(m_frameId, ACT_EDIT_INFO,
                             TextCodeFormat(TEXT_EMAIL_CHANGED, TEXT_PARAM_STR1, result.currentName, TEXT_PARAM_STR2,
                                            result.newName, TEXT_PARAM_END),
                             false, true);
            return;
        }
        case NET_RESULT_RESET_PASS: {
            // Tested before the general error check, which would otherwise show this code in an
            // error box.
            if (error == ERROR_RESET_ON_SITE) {
                // The account's password is reset on the web site: the page says so and sends
                // the player there at once.
                m_state.SetState(ACT_EDIT_STATE_RESET_DONE);
                // 10 lies in the range that Next treats as web pages, so the call below opens the
                // site and does not change the state. Apply goes first so that the page is already
                // showing when the browser opens.
                m_state.SetNextState(10);
                Apply();
                Next();
                return;
            }
            if (error) {
                UiErrorShow(m_frameId, ACT_EDIT_ERROR, UI_ERROR_KIND_RESET, &record);
                return;
            }
            NetAccountLoginResult result = {};
            memcpy(&result, m->payload, m->bytes < sizeof(result) ? m->bytes : sizeof(result));
            // As with the changed address, the name must end within its array before it goes into
            // the message.
            result.loginName[NET_LOGIN_NAME_CHARS - 1] = 0;
            UiErrorBoxCreate(m_frameId, ACT_EDIT_INFO,
                             TextCodeFormat(TEXT_RESET_SENT, TEXT_PARAM_STR1, result.loginName, TEXT_PARAM_END), false,
                             true);
            return;
        }
        case NET_RESULT_CHANGE_PASS:
            // Success needs nothing from the payload beyond the error code, as this message has no
            // names to fill in.
            if (error) UiErrorShow(m_frameId, ACT_EDIT_ERROR, UI_ERROR_KIND_ACCOUNT, &record);
            else UiErrorBoxCreate(m_frameId, ACT_EDIT_INFO, TextCode(TEXT_PASSWORD_CHANGED), false, true);
            return;
    }
}

}  // namespace

// The checks run by precedence: a reset wins over everything, then account kind 2, and only then
// the login type. Kind 2 with login type 8 thus gives the platform menu, not the portal one, and
// an unlisted type gives the default menu.
uint32_t ActEditStartState(bool reset, uint32_t accountKind, uint32_t loginType) {
    if (reset) return ACT_EDIT_STATE_RESET;
    if (accountKind == 2) return ACT_EDIT_STATE_MENU_PLATFORM;
    switch (loginType) {
        case 4:
        case 13: return ACT_EDIT_STATE_MENU_CURRENCY_B;
        case 8: return ACT_EDIT_STATE_MENU_PORTAL;
        case 9: return ACT_EDIT_STATE_MENU_CURRENCY_A;
    }
    return ACT_EDIT_STATE_MENU;
}

void ActEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseFlags |= CLASS_FLAGS; return;
        case ACT_PAGE_MSG_GET_STATE:
            // Answers for callers outside the class; without an instance or a p2 nothing is
            // written.
            if (hdr->param && *hdr->param && p2) *(uint32_t*)p2 = static_cast<CActEdit*>(UiCtlInstanceGet(hdr))->State();
            return;
    }
    // The two messages above return early, so the instance handles neither of them; all others go
    // through here.
    UiCtlInstance<CActEdit>(hdr, p1, p2);
}

// The UI root opens the page by this name.
void AcctEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) { ActEditProc(hdr, p1, p2); }
