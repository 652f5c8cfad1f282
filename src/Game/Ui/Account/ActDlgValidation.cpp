/*
 * Puts up an address line, three links and a back button, and turns clicks on them into
 * notifications for the parent frame, which decides what comes next. Sending the mail again is
 * handled here instead: Resend disables the dialog, opens a wait box as a child and starts the
 * request, and OnAppEvent takes the result while that box exists. The answer of an error box
 * arrives in OnNotify and either sends again or enables the dialog.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"

// The e-mail validation dialog: the account's address is shown in plain form (or hidden
// with HideAccountName) and the player picks one of three links or goes back. Sending the
// validation mail again is the one request it makes; its result is heard only while it runs.

namespace {

constexpr uint32_t PREF_FLAG_HIDE_ACCOUNT_NAME = 107;
constexpr uint32_t TEXT_EMAIL = 334, TEXT_CHANGE = 335, TEXT_RESEND = 336, TEXT_CONTINUE = 337, TEXT_BACK = 24;
constexpr uint32_t EMAIL_STYLE = 0x20300, LINK_STYLE = 0x300, BACK_STYLE = 0x442300;
constexpr uint32_t LINK_TEXT_COLOR = 0xFFF0F0F0, LINK_COLOR = 0xFFFFEAB8, LINK_HOVER_COLOR = 0xFFFFF5DF;
constexpr uint32_t UI_ERROR_KIND_RESEND = 17;
constexpr uint32_t CANCEL_RESEND = 4;

// Keeps no fields: whether a resend runs is read from the presence of the ACT_VALIDATION_WAIT
// child.
class CActDlgValidation : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Resend();
};

uint32_t MakeLink(uint32_t parent, uint32_t code, uint32_t textId, const char16_t* name) {
    uint32_t link = FrameCreate(parent, LINK_STYLE, code, CtlTextMlProc, (void*)TextCode(textId), name);
    CtlTextMlSetColor(link, &LINK_TEXT_COLOR);
    uint32_t color = LINK_COLOR, hover = LINK_HOVER_COLOR;
    FrameSendMsg(link, CTL_TEXTML_MSG_SET_ANCHOR_COLOR, &color, nullptr);
    FrameSendMsg(link, CTL_TEXTML_MSG_SET_HOVER_COLOR, &hover, nullptr);
    return link;
}

void CActDlgValidation::OnCreate(void* p1, uint32_t) {
    // p1 is the address of the slot holding the create parameter, hence the double indirection; a
    // null p1 ends in the assertion below.
    const ActValidationParam* param = p1 ? *(const ActValidationParam* const*)p1 : nullptr;
    ASSERT_TEXT(param && param->login, "msg.createParam");
    // The login frame opens this dialog for these two statuses and no others.
    ASSERT_TEXT(param->emailStatus == 2 || param->emailStatus == 3,
                "login.emailStatus == NET_MAIL_VALIDATION_REJECTED || login.emailStatus == NET_MAIL_VALIDATION_RETURNED");
    const uint32_t frame = m_frameId;
    // The address is the server's text: a string parameter, never markup.
    char16_t email[NET_LOGIN_NAME_CHARS + 1] = {};
    // Eight asterisks whatever the address's length, so the hidden form does not give the length
    // away. The size passed counts the terminator.
    StrCopy(email, PrGetFlag(PREF_FLAG_HIDE_ACCOUNT_NAME) ? u"********" : param->login->email, NET_LOGIN_NAME_CHARS + 1);
    FrameCreate(frame, EMAIL_STYLE, ACT_VALIDATION_TXT_EMAIL, CtlTextProc,
                (void*)TextCodeFormat(TEXT_EMAIL, TEXT_PARAM_STR1, email, TEXT_PARAM_END), u"TxtEmail");
    MakeLink(frame, ACT_VALIDATION_LINK_CHANGE, TEXT_CHANGE, u"Link1");
    MakeLink(frame, ACT_VALIDATION_LINK_RESEND, TEXT_RESEND, u"Link2");
    MakeLink(frame, ACT_VALIDATION_LINK_CONTINUE, TEXT_CONTINUE, u"Link3");
    FrameCreate(frame, BACK_STYLE, ACT_VALIDATION_BTN_BACK, UiCtlBtnProc, (void*)TextCode(TEXT_BACK), u"BtnBack");
    FrameApplyForm(frame, u"ActDlgValidationError");
}

// Also the retry path of the error box. The wait box and the subscription come before the request,
// so that OnAppEvent is ready for the result however soon it arrives.
void CActDlgValidation::Resend() {
    FrameEnable(m_frameId, false);
    FrameCreate(m_frameId, 0, ACT_VALIDATION_WAIT, DlgNetCancelProc, nullptr, nullptr);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    NetGameClientAccountResendEmail();
}

void CActDlgValidation::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m || m->code != NET_RESULT_RESEND_EMAIL || !Child(ACT_VALIDATION_WAIT)) return;
    // A missing or short payload counts as 0, no error: a payload of 2 bytes is not read at all.
    const uint32_t error = m->payload && m->bytes >= sizeof(uint32_t) ? *(const uint32_t*)m->payload : 0;
    // The login frame destroys this dialog when it hears of the sent mail, so nothing may use the
    // object after the notification.
    if (ActRequestEnded(m_frameId, ACT_VALIDATION_WAIT, ACT_VALIDATION_ERROR, UI_ERROR_KIND_RESEND, error))
        FrameNotifyParent(m_frameId, ACT_VALIDATION_NOTIFY_SENT, nullptr, nullptr);
}

// The links answer when clicked (their anchor), not when their text has been laid out.
void CActDlgValidation::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    const bool clicked = m->notifyId == CTL_TEXTML_NOTIFY_ANCHOR;
    switch (m->childCode) {
        case ACT_VALIDATION_LINK_CHANGE:
            if (clicked) FrameNotifyParent(m_frameId, ACT_VALIDATION_NOTIFY_CHANGE, nullptr, nullptr);
            break;
        case ACT_VALIDATION_LINK_RESEND:
            if (clicked) Resend();
            break;
        case ACT_VALIDATION_LINK_CONTINUE:
            if (clicked) FrameNotifyParent(m_frameId, ACT_VALIDATION_NOTIFY_CONTINUE, nullptr, nullptr);
            break;
        case ACT_VALIDATION_BTN_BACK:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) FrameNotifyParent(m_frameId, ACT_VALIDATION_NOTIFY_BACK, nullptr, nullptr);
            break;
        // 8 sends the mail again; 7 makes the dialog usable after Resend disabled it.
        case ACT_VALIDATION_ERROR:
            // The box closes itself after its answer.
            if (m->notifyId == 8) Resend();
            else if (m->notifyId == 7) FrameEnable(m_frameId, true);
            break;
        case ACT_VALIDATION_WAIT:
            if (m->notifyId == 8) {
                // Disabling the box keeps a second press from cancelling twice. It is not
                // destroyed here, because OnAppEvent drops a result that finds no wait box.
                FrameEnable(Child(ACT_VALIDATION_WAIT), false);
                NetGameClientCancel(CANCEL_RESEND);
            }
            break;
    }
}

}  // namespace

// The class message comes before there is an instance to serve, so it fills in the base procedure
// and returns without reaching UiCtlInstance.
void ActDlgValidationErrorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        return;
    }
    UiCtlInstance<CActDlgValidation>(hdr, p1, p2);
}
