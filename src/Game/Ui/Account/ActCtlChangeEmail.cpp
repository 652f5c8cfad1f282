/*
 * Runs the dialog that changes the account's address, from typing to the server's answer. OnNotify
 * enables the submit button once the three fields are filled, and a click leads to Submit, which
 * either puts up an error box or disables the dialog, shows a wait box and sends the request.
 * OnAppEvent takes the result while that wait box exists and tells the parent of a success. An
 * error box's answer comes back to OnNotify, which either returns to the password field or submits
 * again. The fields hold the only lasting copy of the input, so a retry reads them afresh.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"
#include "Net/GameLib/GmName.h"

// The change of the account's e-mail address: the new address typed twice and the password.
// The addresses are checked before anything is sent; the password is read from its field
// only for the request and wiped at once.

namespace {

constexpr uint32_t PREF_FLAG_HIDE_ACCOUNT_NAME = 107;
constexpr uint32_t TEXT_TITLE = 310, TEXT_EMAIL1 = 312, TEXT_EMAIL2 = 313, TEXT_PASSWORD = 172;
constexpr uint32_t TEXT_SUBMIT = 33, TEXT_CANCEL = 24, TEXT_INVALID_EMAIL = 1276;
constexpr uint32_t TITLE_STYLE = 0x40000, SUBMIT_STYLE = 0x444002, CANCEL_STYLE = 0x442000;
constexpr uint32_t UI_ERROR_KIND_CHANGE_NAME = 16;
constexpr uint32_t CANCEL_CHANGE = 2;
constexpr uint32_t FIELD_CHARS = NET_PASSWORD_CHARS;  // what each field is read back with
enum : uint32_t { TXT_EMAIL1 = 4, TXT_EMAIL2 = 5, TXT_PASS = 6 };

// Keeps no state of its own: whether a request is running shows in the presence of the wait child,
// and the input stays in the edits.
class CActChangeEmail : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Submit();
    // Uses the same child code as the errors of a finished request, so both kinds of box are
    // answered in one branch of OnNotify.
    void Refuse(const char16_t* codedText) {
        UiErrorBoxCreate(m_frameId, ACT_CHANGE_EMAIL_ERROR, codedText, false, true);
    }
};

void CActChangeEmail::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    char16_t current[NET_LOGIN_NAME_CHARS] = {};
    NetGameClientGetLoginName(current, NET_LOGIN_NAME_CHARS);
    FrameCreate(frame, TITLE_STYLE, ACT_CHANGE_EMAIL_TITLE, CtlTextProc,
                (void*)TextCodeFormat(TEXT_TITLE, TEXT_PARAM_STR1, current, TEXT_PARAM_END), u"TxtTitle");
    FrameCreate(frame, 0, TXT_EMAIL1, CtlTextProc, (void*)TextCode(TEXT_EMAIL1), u"TxtEmail1");
    FrameCreate(frame, 0, TXT_EMAIL2, CtlTextProc, (void*)TextCode(TEXT_EMAIL2), u"TxtEmail2");
    // With the preference set, both address fields are made in the password style, like the
    // password field itself.
    const uint32_t emailStyle = PrGetFlag(PREF_FLAG_HIDE_ACCOUNT_NAME) ? CTL_EDIT_STYLE_PASSWORD : 0;
    for (uint32_t code : {ACT_CHANGE_EMAIL_EDIT_EMAIL1, ACT_CHANGE_EMAIL_EDIT_EMAIL2}) {
        uint32_t edit = FrameCreate(frame, emailStyle, code, UiCtlEditProc, nullptr,
                                    code == ACT_CHANGE_EMAIL_EDIT_EMAIL1 ? u"EditEmail1" : u"EditEmail2");
        CtlSendMsg89(edit, NET_LOGIN_NAME_CHARS);
    }
    FrameCreate(frame, 0, TXT_PASS, CtlTextProc, (void*)TextCode(TEXT_PASSWORD), u"TxtPass");
    uint32_t pass = FrameCreate(frame, CTL_EDIT_STYLE_PASSWORD, ACT_CHANGE_EMAIL_EDIT_PASS, UiCtlEditProc, nullptr, u"EditPass");
    CtlSendMsg89(pass, NET_PASSWORD_CHARS);
    FrameCreate(frame, SUBMIT_STYLE, ACT_CHANGE_EMAIL_BTN_SUBMIT, UiCtlBtnProc, (void*)TextCode(TEXT_SUBMIT), u"BtnSubmit");
    FrameCreate(frame, CANCEL_STYLE, ACT_CHANGE_EMAIL_BTN_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), u"BtnCancel");
    FrameApplyForm(frame, u"ActCtlChangeEmail");
}

// Checks from the cheapest fault to the last: a malformed address, one equal to the current name,
// then a differing confirmation. Each refusal returns at once, so the password is copied out of
// its field only when a request will really be sent.
void CActChangeEmail::Submit() {
    char16_t newName[FIELD_CHARS] = {};
    CtlEditGetText(Child(ACT_CHANGE_EMAIL_EDIT_EMAIL1), NET_LOGIN_NAME_CHARS, newName);
    char narrow[NET_LOGIN_NAME_CHARS * 3 + 1];
    StrUnicodeToUtf8(narrow, newName, sizeof(narrow));
    char16_t checked[NET_LOGIN_NAME_CHARS];
    if (GmNameValidateEmail(checked, narrow, NET_LOGIN_NAME_CHARS, 0) > 0) {
        Refuse(TextCodeFormat(TEXT_INVALID_EMAIL, TEXT_PARAM_STR1, checked, TEXT_PARAM_END));
        return;
    }
    char16_t current[FIELD_CHARS] = {};
    // Asked for anew at each submit instead of being kept from OnCreate, so the comparison is with
    // the name as it stands now.
    NetGameClientGetLoginName(current, FIELD_CHARS);
    if (StrCmp(newName, current) == 0) {
        Refuse(TextCode(ACT_CHANGE_EMAIL_TEXT_SAME));
        return;
    }
    char16_t again[FIELD_CHARS] = {};
    CtlEditGetText(Child(ACT_CHANGE_EMAIL_EDIT_EMAIL2), FIELD_CHARS, again);
    if (StrCmp(newName, again) != 0) {
        Refuse(TextCode(ACT_CHANGE_EMAIL_TEXT_MISMATCH));
        return;
    }
    char16_t password[NET_PASSWORD_CHARS];
    CtlEditGetText(Child(ACT_CHANGE_EMAIL_EDIT_PASS), NET_PASSWORD_CHARS, password);
    // The wait box and the subscription must be in place before the request goes out: the result
    // arrives as an app event, and OnAppEvent ignores it when there is no wait child.
    FrameEnable(m_frameId, false);
    FrameCreate(m_frameId, 0, ACT_CHANGE_EMAIL_WAIT, DlgNetCancelProc, nullptr, nullptr);
    FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    NetGameClientAccountChangeName(newName, password);
    // Wipes this method's copy only. The field keeps its text, which lets a retry from the error
    // box read the password again.
    MemClearBytes(password, sizeof(password));
}

void CActChangeEmail::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    // App events of other kinds pass through here too, so the code is compared first; a result
    // without a wait box belongs to no request of this dialog.
    if (!m || m->code != NET_RESULT_CHANGE_NAME || !Child(ACT_CHANGE_EMAIL_WAIT)) return;
    // A missing or too short payload gives a null result, which the next step reports as a lost
    // connection instead of reading past the end.
    const NetAccountNameResult* result =
        m->payload && m->bytes >= sizeof(NetAccountNameResult) ? (const NetAccountNameResult*)m->payload : nullptr;
    const uint32_t error = result ? result->error : NET_ERROR_CONNECTION_LOST;
    // The parent hears of the change only when ActRequestEnded returns true; the result record
    // goes along as the notice's parameter.
    if (ActRequestEnded(m_frameId, ACT_CHANGE_EMAIL_WAIT, ACT_CHANGE_EMAIL_ERROR, UI_ERROR_KIND_CHANGE_NAME, error))
        FrameNotifyParent(m_frameId, ACT_CHANGE_EMAIL_NOTIFY_CHANGED, (void*)result, nullptr);
}

void CActChangeEmail::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    switch (m->childCode) {
        case ACT_CHANGE_EMAIL_EDIT_EMAIL1:
        case ACT_CHANGE_EMAIL_EDIT_EMAIL2:
        case ACT_CHANGE_EMAIL_EDIT_PASS:
            if (m->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                // Asks only whether the fields are filled: two addresses and an empty password
                // give false and keep the button disabled. Whether the addresses are valid and
                // match is left to Submit.
                bool filled = true;
                for (uint32_t code : {ACT_CHANGE_EMAIL_EDIT_EMAIL1, ACT_CHANGE_EMAIL_EDIT_EMAIL2, ACT_CHANGE_EMAIL_EDIT_PASS})
                    filled = filled && CtlQueryMsg87(Child(code)) != 0;
                FrameEnable(Child(ACT_CHANGE_EMAIL_BTN_SUBMIT), filled);
            }
            break;
        case ACT_CHANGE_EMAIL_BTN_SUBMIT:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) Submit();
            break;
        case ACT_CHANGE_EMAIL_BTN_CANCEL:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK)
                FrameNotifyParent(m_frameId, ACT_CHANGE_EMAIL_NOTIFY_CANCEL, nullptr, nullptr);
            break;
        case ACT_CHANGE_EMAIL_WAIT:
            if (m->notifyId == 8) {
                // Disabled first, so that the cancel can't be asked for twice. The box isn't
                // closed here, since OnAppEvent still needs it to accept the request's result.
                FrameEnable(Child(ACT_CHANGE_EMAIL_WAIT), false);
                NetGameClientCancel(CANCEL_CHANGE);
            }
            break;
        case ACT_CHANGE_EMAIL_ERROR:
            // The box closes itself after its answer.
            if (m->notifyId == 7) {
                // The password has to be typed again while the addresses stay. The dialog was
                // disabled for the request, so it is enabled before the focus goes to the field.
                const uint32_t pass = Child(ACT_CHANGE_EMAIL_EDIT_PASS);
                CtlEditSetText(pass, u"");
                FrameEnable(m_frameId, true);
                FrameSetKeyFocus(pass);
            } else if (m->notifyId == 8) {
                // Runs the whole submit again, checks included, on what the fields hold now.
                Submit();
            }
            break;
    }
}

}  // namespace

// The class-create message only names the base proc and returns; it concerns the class, so no
// instance is involved.
void ActCtlChangeEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        return;
    }
    UiCtlInstance<CActChangeEmail>(hdr, p1, p2);
}
