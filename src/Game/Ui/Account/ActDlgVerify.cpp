/*
 * Asks for a code, hands it to the network client with the state of a checkbox, and tells the
 * parent when the step is over. OnCreate builds the controls and subscribes to application events;
 * Submit sends what was typed, and OnAppEvent ends the step when a login result arrives. Cancel
 * ends it through the same notification, so the parent does not learn from it which of the two
 * happened. The dialog has a fixed size, and OnSized stacks the controls from the top down.
 */
#include <algorithm>
#include <cstring>

#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Url.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/UiUrl.h"

// The verification code a login's second step asks for. The code goes to the web login and
// is wiped from the dialog's buffer at once; the login's result, heard here too, ends the
// step (the login dialog hands a success on).

namespace {

constexpr uint32_t KIND_AUTHENTICATOR = 4;
constexpr uint32_t TEXT_ASK_AUTHENTICATOR = 99707, TEXT_ASK_MAIL = 88922, TEXT_HELP = 100278, TEXT_CODE = 100276;
constexpr uint32_t TEXT_REMEMBER = 100277, TEXT_LOGIN = 173, TEXT_CANCEL = 24;
constexpr uint32_t TEXT_STYLE = 0x300, EDIT_STYLE = 0xC00100, CHECK_STYLE = 0x10000;
constexpr uint32_t SUBMIT_STYLE = 0x44100, CANCEL_STYLE = 0x42100;
// The edit is limited to 9 (CODE_CHARS + 1) and the read buffer holds 16, so the longest entry
// fits with its terminator.
constexpr uint32_t CODE_CHARS = 8, CODE_READ_CHARS = 16;
constexpr uint32_t URL_HELP = 10, URL_CHARS = 512;
constexpr float WIDTH = 400.0f, HEIGHT = 200.0f, BUTTON_WIDTH = 100.0f;
constexpr uint32_t PLACE_ROW = 276, PLACE_BUTTON = 137, PLACE_LINK = 5;
// Login results that end the step as the server's verdict on the code.
constexpr uint32_t CODE_VERDICTS[] = {42, 49, 241, 244};

class CActDlgVerify : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;
    void OnSized(void* p1) override;
    // The size does not depend on the controls or their text. OnCreate centres the dialog with
    // halves of the same two constants, so both follow a change of WIDTH or HEIGHT.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {WIDTH, HEIGHT};
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Submit();
};

void CActDlgVerify::OnCreate(void* p1, uint32_t) {
    // The parameter is a number carried in the pointer itself, not an address to read. 4 selects
    // the authenticator prompt; any other value, including the 0 of a missing p1, selects the mail
    // prompt.
    const uint32_t kind = (uint32_t)(uintptr_t)(p1 ? *(void* const*)p1 : nullptr);
    const uint32_t frame = m_frameId;
    FrameCreate(frame, TEXT_STYLE, ACT_VERIFY_TEXT, CtlTextMlProc,
                (void*)TextCode(kind == KIND_AUTHENTICATOR ? TEXT_ASK_AUTHENTICATOR : TEXT_ASK_MAIL), nullptr);
    // The help page's address, a parameter of the text: shown, never read as markup.
    char url[URL_CHARS];
    UrlGet(URL_HELP, URL_CHARS, url);
    // As many units as url has bytes is enough: a UTF-8 sequence never needs more UTF-16 units
    // than it has bytes.
    char16_t wide[URL_CHARS];
    StrUtf8ToUnicode(wide, url, URL_CHARS);
    FrameCreate(frame, TEXT_STYLE, ACT_VERIFY_HELP, CtlTextMlProc,
                (void*)TextCodeFormat(TEXT_HELP, TEXT_PARAM_STR1, wide, TEXT_PARAM_END), nullptr);
    FrameCreate(frame, TEXT_STYLE, ACT_VERIFY_LABEL, CtlTextProc, (void*)TextCode(TEXT_CODE), nullptr);
    const uint32_t edit = FrameCreate(frame, EDIT_STYLE, ACT_VERIFY_EDIT, UiCtlEditProc, nullptr, nullptr);
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(CODE_CHARS + 1), nullptr);
    const uint32_t check =
        FrameCreate(frame, CHECK_STYLE, ACT_VERIFY_REMEMBER, UiCtlBtnProc, (void*)TextCode(TEXT_REMEMBER), nullptr);
    // The box starts checked, so the player has to clear it to log in without being remembered.
    FrameSendMsg(check, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
    FrameCreate(frame, SUBMIT_STYLE, ACT_VERIFY_BTN_SUBMIT, UiCtlBtnProc, (void*)TextCode(TEXT_LOGIN), nullptr);
    FrameCreate(frame, CANCEL_STYLE, ACT_VERIFY_BTN_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
    // Subscribed from the start and not in Submit, because the login is already under way behind
    // this dialog and its result may come before a code is sent.
    FrameSubscribeMsg(frame, FRAME_MSG_APP_EVENT);
    // Centred in the login screen, whatever its size.
    const FramePosition centred = {0, WIDTH * 0.5f, HEIGHT * 0.5f, WIDTH * 0.5f, HEIGHT * 0.5f};
    FrameSetPosition(frame, &centred);
    FrameSetKeyFocus(edit);
}

// The button is disabled first so that a second click cannot send the code twice. Nothing here
// enables it again: the login's result ends the dialog.
void CActDlgVerify::Submit() {
    FrameEnable(Child(ACT_VERIFY_BTN_SUBMIT), false);
    char16_t code[CODE_READ_CHARS] = {};
    CtlEditGetText(Child(ACT_VERIFY_EDIT), CODE_READ_CHARS, code);
    // Starts at 0, so a checkbox that gives no answer counts as not remembered.
    uint32_t checked = 0;
    FrameSendMsg(Child(ACT_VERIFY_REMEMBER), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    NetGameClientPortalLoginSecondary(code, checked != 0);
    // Has to follow the send, which reads the buffer. sizeof covers the whole array, 16 characters
    // or 32 bytes, and not just the typed part.
    MemClearBytes(code, sizeof(code));
}

void CActDlgVerify::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    switch (m->childCode) {
        case ACT_VERIFY_TEXT:
            // Of the prompt's anchors just number 1 opens a page, the same address the help line
            // shows.
            if (m->notifyId == CTL_TEXTML_NOTIFY_ANCHOR && (uintptr_t)m->p1 == 1) UiOpenUrl(URL_HELP);
            break;
        case ACT_VERIFY_BTN_SUBMIT:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) Submit();
            break;
        case ACT_VERIFY_BTN_CANCEL:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) {
                // Disabled before the parent hears of it, so the step cannot be cancelled a second
                // time.
                FrameEnable(Child(ACT_VERIFY_BTN_CANCEL), false);
                FrameNotifyParent(m_frameId, ACT_VERIFY_NOTIFY_DONE, nullptr, nullptr);
            }
            break;
    }
}

void CActDlgVerify::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m || m->code != NET_RESULT_LOGIN) return;
    uint32_t error = 0;
    // Copied bytewise, so the payload needs no particular alignment. A short or missing payload
    // leaves 0.
    if (m->payload && m->bytes >= sizeof(error)) memcpy(&error, m->payload, sizeof(error));
    // Error 49 is in the list, so Cancel stays as it is; error 0 is not, so Cancel is disabled.
    // The notification below goes out in both cases.
    if (std::find(std::begin(CODE_VERDICTS), std::end(CODE_VERDICTS), error) == std::end(CODE_VERDICTS))
        FrameEnable(Child(ACT_VERIFY_BTN_CANCEL), false);
    FrameNotifyParent(m_frameId, ACT_VERIFY_NOTIFY_DONE, nullptr, nullptr);
}

// Works on one rectangle that starts as the whole client area and is cut from the top between
// placements, so the order of the calls is the order on screen. A control added in the middle
// moves those placed after it.
void CActDlgVerify::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    // An empty client area has nothing to lay out; the margins wait for a real size.
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    // Gaps are multiples of the font height, so they grow with the font: at a height of 16 the
    // first inset is 16, the second 32 and the one above the checkbox 8.
    const float line = FrameGetFontHeight(m_frameId);
    MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
    FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(ACT_VERIFY_TEXT), PLACE_ROW, &rect, nullptr);
    FrameInsetMargins(line * 2, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(ACT_VERIFY_LABEL), PLACE_ROW, &rect, nullptr);
    FrameInsetMargins(1.0f, FRAME_PLACE_TOP, &rect);
    FrameMarginsParams edit = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_WIDTH, 0, 0, 0, 0, 0};
    FrameSetMargins(Child(ACT_VERIFY_EDIT), PLACE_ROW, &rect, &edit);
    FrameInsetMargins(line * 0.5f, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(ACT_VERIFY_REMEMBER), PLACE_ROW, &rect, nullptr);
    // A copy, so that placing the two buttons cannot change the rectangle the help line is placed
    // from.
    MathRect buttons = rect;
    FrameMarginsParams button = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_WIDTH, 0, 0, 0, 0, 0};
    FrameSetMargins(Child(ACT_VERIFY_BTN_CANCEL), PLACE_BUTTON, &buttons, &button);
    FrameSetMargins(Child(ACT_VERIFY_BTN_SUBMIT), PLACE_BUTTON, &buttons, &button);
    // The help line is placed from the other end, one line height in from the bottom and the left.
    FrameInsetMargins(line, FRAME_PLACE_BOTTOM | FRAME_PLACE_LEFT, &rect);
    FrameSetMargins(Child(ACT_VERIFY_HELP), PLACE_LINK, &rect, nullptr);
}

}  // namespace

// Measuring is handled apart from the other messages: the default runs first and OnMeasure then
// writes the fixed size over its result. The test of hdr->param skips that while no instance
// exists, and the default's answer stands.
void ActDlgVerifyCodeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc; return;
        case FRAME_MSG_MEASURE:
            FrameDefProc(hdr, p1, p2);
            if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
            return;
    }
    UiCtlInstance<CActDlgVerify>(hdr, p1, p2);
}
