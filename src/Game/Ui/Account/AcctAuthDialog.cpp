#include <cstring>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"

// The password asked again for the account already logged in: the login control with the
// account fixed, a login button and a cancel button. The login runs behind the wait box
// with the dialog disabled; its result is heard only then. The password is read from the
// control for the request and wiped at once; the control's field is emptied when the dialog
// goes.

namespace {

constexpr uint32_t CLASS_FLAGS = 0x30;
constexpr uint32_t PREF_STRING_SECURITY_CHARACTER = 2;
constexpr uint32_t TEXT_TITLE = 343, TEXT_LOGIN = 344, TEXT_CANCEL = 345;
constexpr uint32_t TITLE_TEXT_STYLE = 1;
constexpr uint32_t HOST_STYLE_WITH_CHARACTER = 0x7000, HOST_STYLE = 0x5000;
constexpr uint32_t LOGIN_STYLE = 0x444002, CANCEL_STYLE = 0x442000;
constexpr uint32_t UI_ERROR_KIND_LOGIN = 14;
constexpr uint32_t ERROR_NO_ACCOUNT = 11, ERROR_DISCONNECTS = 8, ERROR_SHOWN_CODE = 247;

class CActDlgAuth : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnDestroy() override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void LogIn();
    void OnLogin(uint32_t error);
    void CloseBox(uint32_t box, uint32_t hostMsg);
    bool m_running = false;
};

void CActDlgAuth::OnCreate(void*, uint32_t) {
    char16_t account[NET_LOGIN_NAME_CHARS] = {};
    NetGameClientGetLoginName(account, NET_LOGIN_NAME_CHARS);
    char16_t character[NET_CHARACTER_NAME_CHARS] = {};
    const uint32_t player = MissionCliGetPlayerId();
    // The character in play names the account's security character; outside the game the
    // one remembered from the last login does.
    const char16_t* name = player ? MissionCliGetCharacterName() : nullptr;
    if (name && name[0]) StrCopy(character, name, NET_CHARACTER_NAME_CHARS);
    else StrCopy(character, PrGetString(PREF_STRING_SECURITY_CHARACTER), NET_CHARACTER_NAME_CHARS);

    const uint32_t frame = m_frameId;
    const uint32_t title = FrameCreate(frame, 0, ACT_AUTH_TITLE, CtlTextProc, (void*)TextCode(TEXT_TITLE), u"TxtTitle");
    FrameSetTextStyle(title, TITLE_TEXT_STYLE);
    ActCtlLoginStart start = {account, character};
    FrameCreate(frame, character[0] ? HOST_STYLE_WITH_CHARACTER : HOST_STYLE, ACT_AUTH_HOST, ActCtlLoginProc, &start,
                u"CtlLogin");
    FrameCreate(frame, LOGIN_STYLE, ACT_AUTH_BTN_LOGIN, UiCtlBtnProc, (void*)TextCode(TEXT_LOGIN), u"BtnLogin");
    FrameCreate(frame, CANCEL_STYLE, ACT_AUTH_BTN_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), u"BtnCancel");
    uint32_t can = 0;
    FrameSendMsg(Child(ACT_AUTH_HOST), ACT_CTL_LOGIN_MSG_CAN_SUBMIT, nullptr, &can);
    FrameEnable(Child(ACT_AUTH_BTN_LOGIN), can != 0);
    FrameApplyForm(frame, u"ActDlgAuth");
}

void CActDlgAuth::OnDestroy() {
    if (m_running) FrameUnsubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    if (const uint32_t host = Child(ACT_AUTH_HOST)) FrameSendMsg(host, ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
}

void CActDlgAuth::LogIn() {
    if (m_running) return;
    ActCredentials credentials;
    FrameSendMsg(Child(ACT_AUTH_HOST), ACT_CTL_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    FrameCreate(m_frameId, 0, ACT_AUTH_WAIT, DlgNetCancelProc, nullptr, nullptr);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    m_running = true;
    FrameEnable(m_frameId, false);
    NetGameClientPortalLogin(credentials.account, credentials.password, nullptr);
    MemClearBytes(&credentials, sizeof(credentials));
}

void CActDlgAuth::OnLogin(uint32_t error) {
    FrameDestroy(Child(ACT_AUTH_WAIT));
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    m_running = false;
    if (error == 0) {
        FrameSendMsg(Child(ACT_AUTH_HOST), ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
        FrameNotifyParent(m_frameId, ACT_AUTH_NOTIFY_ACCEPTED, nullptr, nullptr);
        return;
    }
    if (error == NET_ERROR_CANCELLED) {
        FrameEnable(m_frameId, true);
        return;
    }
    UiErrorRecord record = {};
    record.code = error;
    if (error == ERROR_NO_ACCOUNT) {
        UiErrorShow(m_frameId, ACT_AUTH_ERROR_ACCOUNT, UI_ERROR_KIND_LOGIN, &record);
        return;
    }
    if (error == ACT_LOGIN_ERROR_SHOWN_AS_247) {
        record.code = ERROR_SHOWN_CODE;
        UiErrorShow(m_frameId, ACT_AUTH_ERROR_247, UI_ERROR_KIND_LOGIN, &record);
        return;
    }
    if (error == ERROR_DISCONNECTS) NetGameClientDisconnect();
    UiErrorShow(m_frameId, ACT_AUTH_ERROR, UI_ERROR_KIND_LOGIN, &record);
}

// Every error box gives the dialog back when it closes, the one for 3039 too: otherwise the
// dialog would stay disabled with no way on but cancelling its parent.
void CActDlgAuth::CloseBox(uint32_t box, uint32_t hostMsg) {
    FrameDestroy(Child(box));
    FrameEnable(m_frameId, true);
    FrameSendMsg(Child(ACT_AUTH_HOST), hostMsg, nullptr, nullptr);
}

void CActDlgAuth::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    switch (m->childCode) {
        case ACT_AUTH_HOST:
            if (m->notifyId == ACT_CTL_LOGIN_NOTIFY_CAN_SUBMIT) FrameEnable(Child(ACT_AUTH_BTN_LOGIN), m->p1 != nullptr);
            break;
        case ACT_AUTH_BTN_LOGIN:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) LogIn();
            break;
        case ACT_AUTH_BTN_CANCEL:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK)
                FrameNotifyParent(m_frameId, ACT_AUTH_NOTIFY_CANCELLED, nullptr, nullptr);
            break;
        case ACT_AUTH_WAIT:
            if (m->notifyId == 8) {
                NetGameClientCancel(1);
                FrameEnable(Child(ACT_AUTH_WAIT), false);
            }
            break;
        case ACT_AUTH_ERROR_ACCOUNT:
        case ACT_AUTH_ERROR_247:
            if (m->notifyId == 7) CloseBox(m->childCode, ACT_CTL_LOGIN_MSG_FOCUS);
            break;
        case ACT_AUTH_ERROR:
            if (m->notifyId == 7) CloseBox(m->childCode, ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT);
            break;
    }
}

void CActDlgAuth::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m || !m_running || m->code != NET_RESULT_LOGIN) return;
    if (!m->payload || m->bytes < sizeof(NetLoginRecord)) {
        LogMsg(LOG_ERROR, u"ActDlgAuth: login result of %u bytes", m->bytes);
        return;
    }
    // Only the code is read: the record stays where the network client put it.
    uint32_t error;
    memcpy(&error, (const uint8_t*)m->payload + offsetof(NetLoginRecord, error), sizeof(error));
    OnLogin(error);
}

}  // namespace

void ActDlgAuthProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = CtlDefDlgProc;
        *m->baseFlags |= CLASS_FLAGS;
        return;
    }
    UiCtlInstance<CActDlgAuth>(hdr, p1, p2);
}

// The UI root's confirmation box knows the dialog by this name.
void AcctAuthDialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) { ActDlgAuthProc(hdr, p1, p2); }
