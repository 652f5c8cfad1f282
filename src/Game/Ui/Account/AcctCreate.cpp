/*
 * Runs the wizard as a small state machine laid over a table of child rows. ROWS says in which
 * states a child belongs, and Apply brings the children, the top bar text and the layout in line
 * with the current state, so it must follow each change of that state. Children report through
 * OnNotify, which picks the next state, moves between pages or starts the request in Create. The
 * answer comes back through OnAppEvent, where m_running tells an awaited result from a stray one.
 * Success leads to Close, while a failure or a cancel gives the same page back for another try.
 */
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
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

// The account creation wizard: a start page, then the address and password page, then the
// request. The request runs behind the wait box with the rows disabled; the page's password
// is read for it and wiped at once.

namespace {

constexpr uint32_t CLASS_FLAGS = 0x80;
constexpr uint32_t STATE_CREATE = 3;  // "next" from the address page: the request
constexpr uint32_t STATES = 4;
constexpr uint32_t TEXT_TOP_BAR = 348, TOP_BAR_STYLE = 0x24000;
constexpr uint32_t TEXT_DONE = 298;
constexpr uint32_t UI_ERROR_KIND_CREATE = 13;
constexpr uint32_t NOTIFY_LOGIN_CREATE = 9;
constexpr uint32_t StateBit(uint32_t s) { return 1u << s; }
// Indexed by the current state: state 1 shows text 78 and state 2 shows text 76. A 0 means that
// Apply leaves the top bar's text as it is.
constexpr uint32_t STATE_TOP_TEXTS[STATES] = {0, 78, 76, 0};

void StartPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// clang-format off
constexpr ActPageRow ROWS[ACT_CREATE_ROWS] = {
    /* 0 */ {u"BottomBar", ActFrLoginBottomBarProc, ACT_ROW_ALL_STATES, -1, 0, 0, 0},
    {}, {}, {},
    /* 4 */ {u"Email", ActCrEmailProc, StateBit(2), 0, ACT_ROW_FOCUS, 0, 0},
    {},
    /* 6 */ {u"BtnCancel", UiCtlBtnProc, StateBit(1), 1, 0, 0, 24},
    /* 7 */ {u"BtnCreate", UiCtlBtnProc, StateBit(2), 1, ACT_ROW_ENABLE_WITH_NEXT, 0, 447},
    /* 8 */ {u"Login", StartPageProc, StateBit(1), 0, 0, 0, 0},
    {},
    /* 10 */ {u"BtnNext", UiCtlBtnProc, StateBit(1), 1, ACT_ROW_ENABLE_WITH_NEXT, 0, 28},
    {},
    /* 12 */ {u"BtnPrev", UiCtlBtnProc, StateBit(2), 1, 0, 0, 0},
    /* 13 */ {u"TopBarText", CtlTextProc, ACT_ROW_ALL_STATES, 1, 0, TOP_BAR_STYLE, TEXT_TOP_BAR},
};
// clang-format on

// The start page: its create button asks the wizard to make the address page the next one.
void StartPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            FrameCreate(hdr->frameId, 0x80000, ACT_CREATE_LOGIN_BTN_CREATE, UiCtlBtnProc, (void*)TextCode(162), u"BtnCreate");
            const uint32_t header = FrameCreate(hdr->frameId, 0, 6, CtlTextProc, (void*)TextCode(160), u"Header");
            FrameSetTextStyle(header, 8);
            FrameApplyForm(hdr->frameId, u"ActCreate-CreateLogin");
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            // The 1 sent as p1 matters, because CActCreate::OnNotify ignores this notification
            // when p1 is null.
            if (m && m->childCode == ACT_CREATE_LOGIN_BTN_CREATE && m->notifyId == CTL_BTN_NOTIFY_CLICK)
                FrameNotifyParent(hdr->frameId, NOTIFY_LOGIN_CREATE, (void*)1, nullptr);
            break;
        }
    }
    // Both cases above break instead of returning, so the default handling still sees the creation
    // and the notifications.
    FrameDefProc(hdr, p1, p2);
}

class CActCreate : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnUiScale(void*) override { Apply(); }
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;

    uint32_t State() const { return m_state.GetState(); }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Apply();
    void EnableAll(bool enable) { ActPageEnableRows(m_frameId, ROWS, ACT_CREATE_ROWS, m_state, enable); }
    void Create();
    // Leaves the wizard for good. Both the cancel button and the dismissed success box end here,
    // and the connection is dropped before the page goes.
    void Close() {
        NetGameClientDisconnect();
        ActPageClose(m_frameId);
    }

    UiInterfaceState m_state{STATES, ACT_CREATE_STATE_START};
    uint32_t m_territory = 0;
    bool m_running = false;
};

void CActCreate::OnCreate(void* p1, uint32_t) {
    // Subscribed for the page's whole life rather than per request, so a result can arrive with
    // nothing running; OnAppEvent checks m_running for that reason.
    FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_UI_SCALE);
    const void* record = p1 ? *(void* const*)p1 : nullptr;
    if (record) {
        int32_t territory;
        memcpy(&territory, record, sizeof(territory));
        m_territory = territory < 0 ? 0 : (uint32_t)territory;
    }
    Apply();
}

// The rows go first, since the top bar written to next is one of the children they manage. The
// form comes last so that it lays out the children of the new state.
void CActCreate::Apply() {
    ActPageApplyRows(m_frameId, ROWS, ACT_CREATE_ROWS, m_state);
    if (const uint32_t text = STATE_TOP_TEXTS[m_state.GetState()]) CtlTextSetCodedText(Child(ACT_CREATE_TOP_BAR), TextCode(text));
    FrameApplyForm(m_frameId, u"ActCreate-Base");
}

void CActCreate::Create() {
    // One request at a time: a second click while one is running must not open another wait box or
    // send the fields again.
    if (m_running) return;
    EnableAll(false);
    FrameCreate(m_frameId, 0, ACT_CREATE_WAIT, DlgNetCancelProc, nullptr, nullptr);
    // Set before the request goes out, because OnAppEvent drops a creation result while this is
    // false.
    m_running = true;
    ActEmailPassword typed = {};
    FrameSendMsg(Child(ACT_CREATE_EMAIL), ACT_FORM_MSG_READ, nullptr, &typed);
    NetGameClientAccountCreate(typed.email, typed.password);
    MemClearBytes(&typed, sizeof(typed));
}

void CActCreate::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    const bool click = m->notifyId == CTL_BTN_NOTIFY_CLICK;
    switch (m->childCode) {
        case ACT_CREATE_LOGIN:
            // The start page only names the next state; the page changes when BtnNext is clicked.
            // Apply is still needed to refresh the rows that depend on a next state.
            if (m->notifyId == NOTIFY_LOGIN_CREATE && m->p1) {
                m_state.SetNextState(ACT_CREATE_STATE_EMAIL);
                Apply();
            }
            break;
        case ACT_CREATE_BTN_NEXT:
            if (click && m_state.GetNextState() != UI_INTERFACE_STATE_NONE) {
                m_state.GoToNextState();
                Apply();
            }
            break;
        case ACT_CREATE_BTN_CANCEL:
            if (click) Close();
            break;
        case ACT_CREATE_EMAIL:
            if (m->notifyId == ACT_FORM_NOTIFY_VALID) m_state.SetNextState(STATE_CREATE);
            else if (m->notifyId == ACT_FORM_NOTIFY_INVALID) m_state.SetNextState(UI_INTERFACE_STATE_NONE);
            else break;
            // Only the enabling changes here, not the page, so a full Apply is not needed. Passing
            // !m_running keeps the rows off if the form reports during a request.
            ActPageEnableRows(m_frameId, ROWS, ACT_CREATE_ROWS, m_state, !m_running);
            break;
        case ACT_CREATE_BTN_CREATE:
            // The state does not move to STATE_CREATE: the address page stays current, so it is
            // still there to return to after an error or a cancel.
            if (click) Create();
            break;
        case ACT_CREATE_BTN_PREV:
            if (click) {
                m_state.GoToParent();
                Apply();
            }
            break;
        case ACT_CREATE_WAIT:
            // This only asks for the cancel. The wait box and m_running stay as they are until a
            // result reaches OnAppEvent.
            if (m->notifyId == 8) NetGameClientCancel(0);
            break;
        case ACT_CREATE_INFO:
            // The info box is opened only on success, so dismissing it closes the wizard.
            if (m->notifyId == 7) Close();
            break;
        case ACT_CREATE_ERROR:
            if (m->notifyId == 7 || m->notifyId == 8) {
                FrameDestroy(Child(ACT_CREATE_ERROR));
                EnableAll(true);
            }
            break;
    }
}

void CActCreate::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m || m->code != NET_RESULT_ACCOUNT_CREATE) return;
    if (!m_running) {
        LogMsg(LOG_ERROR, u"ActCreate: a creation result with no request running");
        return;
    }
    m_running = false;
    FrameDestroy(Child(ACT_CREATE_WAIT));
    // Used when the payload is missing or shorter than four bytes, so that an unreadable answer is
    // reported as a creation error.
    uint32_t error = NET_ERROR_ACCOUNT_CREATE;
    if (m->payload && m->bytes >= sizeof(error)) memcpy(&error, m->payload, sizeof(error));
    if (error == 0) {
        // The rows stay disabled on purpose: the account exists now, and the only step left is to
        // dismiss this box.
        UiErrorBoxCreate(m_frameId, ACT_CREATE_INFO, TextCode(TEXT_DONE), false, true);
        return;
    }
    if (error == NET_ERROR_CANCELLED) {
        EnableAll(true);
        return;
    }
    UiErrorRecord record = {};
    record.code = error;
    UiErrorShow(m_frameId, ACT_CREATE_ERROR, UI_ERROR_KIND_CREATE, &record);
}

}  // namespace

void ActCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseFlags |= CLASS_FLAGS; return;
        case ACT_PAGE_MSG_GET_STATE:
            // The state is written only when the frame has its instance and the caller gave a
            // place for it; otherwise *p2 keeps its old value, so callers should set it
            // beforehand.
            if (hdr->param && *hdr->param && p2) *(uint32_t*)p2 = static_cast<CActCreate*>(UiCtlInstanceGet(hdr))->State();
            return;
    }
    UiCtlInstance<CActCreate>(hdr, p1, p2);
}

// The UI root opens the wizard by this name.
void AcctCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) { ActCreateProc(hdr, p1, p2); }
