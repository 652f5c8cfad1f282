/*
 * Runs the dialog in which a character's name must be typed before its deletion can be confirmed.
 * The name given at creation is copied into the dialog; each edit notification normalises the
 * typed text, compares it with that copy and switches the OK button. A button press tells the
 * parent the outcome and then destroys the dialog's frame, so the deletion itself is left to the
 * parent. Sizing and measuring describe the same column of text, edit box and buttons and must
 * change together.
 */
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Pregame/UiChDialog.h"
#include "Net/GameLib/GmName.h"

// The delete dialog: "delete" is enabled only while the typed text, normalised, is the
// character's name.

namespace {

constexpr uint32_t TEXT_STYLE = 0x300, EDIT_STYLE = 0x2C300, OK_STYLE = 0x44300, CANCEL_STYLE = 0x42300;
constexpr uint32_t TEXT_QUESTION = 469, TEXT_DELETE = 448, TEXT_CANCEL = 24;
constexpr uint32_t DIALOG_TEXT_STYLE = 8;
constexpr uint32_t TYPED_CHARS = 64;
constexpr uint32_t PLACE_TEXT = 276, PLACE_EDIT = 304, PLACE_BUTTON = 137;
constexpr float BUTTON_WIDTH = 120.0f, TEXT_WIDTH_LIMIT = 300.0f, MIN_WIDTH = 240.0f;

class CChDelete : public UiCtl {
public:
    // The creation parameter is the address of a name pointer, hence the double indirection; a
    // null at either level trips the assertion.
    void OnCreate(void* p1, uint32_t) override {
        const char16_t* name = p1 ? *(const char16_t* const*)p1 : nullptr;
        ASSERT_TEXT(name, "msg.createParam");
        // A private copy keeps the comparison and the final notification independent of the
        // creator's buffer.
        StrCopy(m_name, name, NET_CHARACTER_NAME_CHARS + 1);
        const uint32_t frame = m_frameId;
        FrameCreate(frame, TEXT_STYLE, UI_CH_DELETE_TEXT, CtlTextProc,
                    (void*)TextCodeFormat(TEXT_QUESTION, TEXT_PARAM_STR1, m_name, TEXT_PARAM_END), nullptr);
        const uint32_t edit = FrameCreate(frame, EDIT_STYLE, UI_CH_DELETE_EDIT, UiCtlEditProc, nullptr, nullptr);
        const uint32_t ok = FrameCreate(frame, OK_STYLE, UI_CH_DELETE_OK, UiCtlBtnProc, (void*)TextCode(TEXT_DELETE), nullptr);
        // Nothing has been typed yet, so the button starts disabled; the edit case in OnNotify is
        // what enables it.
        FrameEnable(ok, false);
        FrameCreate(frame, CANCEL_STYLE, UI_CH_DELETE_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
        FrameSetTextStyle(frame, DIALOG_TEXT_STYLE);
        FrameSetKeyFocus(edit);
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || m->notifyId != 7) return;
        // Kept in a local because the parent may destroy the dialog while handling a notification,
        // after which m_frameId must not be read.
        const uint32_t frame = m_frameId;
        switch (m->childCode) {
            case UI_CH_DELETE_EDIT: {
                char16_t typed[TYPED_CHARS + 1] = {};
                CtlEditGetText(FrameGetChild(frame, UI_CH_DELETE_EDIT), TYPED_CHARS + 1, typed);
                // Evaluated anew on each edit notification, so altering a matching name disables
                // the button again.
                FrameEnable(FrameGetChild(frame, UI_CH_DELETE_OK), UiChDialogTypedMatches(typed, m_name));
                break;
            }
            case UI_CH_DELETE_OK:
                // The pointer passed leads into this instance, so the notification has to precede
                // the destruction, and a receiver that needs the name for longer must copy it.
                FrameNotifyParent(frame, UI_CH_DIALOG_NOTIFY_DONE, m_name, nullptr);
                if (FrameIsValid(frame) && !FrameIsDestroying(frame)) FrameDestroy(frame);
                break;
            case UI_CH_DELETE_CANCEL:
                FrameNotifyParent(frame, UI_CH_DIALOG_NOTIFY_CANCEL, nullptr, nullptr);
                if (FrameIsValid(frame) && !FrameIsDestroying(frame)) FrameDestroy(frame);
                break;
        }
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        // An empty client area leaves the children where they were.
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        const float line = FrameGetFontHeight(m_frameId);
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, UI_CH_DELETE_TEXT), PLACE_TEXT, &rect, nullptr);
        FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
        FrameSetMargins(FrameGetChild(m_frameId, UI_CH_DELETE_EDIT), PLACE_EDIT, &rect, nullptr);
        FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
        FrameMarginsParams button = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_WIDTH, 0, 0, 0, 0, 0};
        FrameSetMargins(FrameGetChild(m_frameId, UI_CH_DELETE_OK), PLACE_BUTTON, &rect, &button);
        FrameSetMargins(FrameGetChild(m_frameId, UI_CH_DELETE_CANCEL), PLACE_BUTTON, &rect, &button);
    }
    // Height is the text, the edit box and the taller button with a line between neighbours: with
    // a line of 12, a text of 24, an edit box of 20 and buttons of 22 it is 24 + 12 + 20 + 12 + 22
    // = 90. Width never falls below 240, which is twice BUTTON_WIDTH.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const float line = FrameGetFontHeight(m_frameId);
        auto measure = [](uint32_t child, float width) {
            // Starts at zero so that a child that writes no answer adds nothing to the sum.
            MathVec2 size = {0.0f, 0.0f};
            FrameMeasureMsg ask = {width, 10000.0f, &size};
            FrameSendMsg(child, FRAME_MSG_MEASURE, &ask, nullptr);
            return size;
        };
        const MathVec2 text = measure(FrameGetChild(m_frameId, UI_CH_DELETE_TEXT), TEXT_WIDTH_LIMIT);
        const MathVec2 edit = measure(FrameGetChild(m_frameId, UI_CH_DELETE_EDIT), TEXT_WIDTH_LIMIT);
        const MathVec2 ok = measure(FrameGetChild(m_frameId, UI_CH_DELETE_OK), BUTTON_WIDTH);
        const MathVec2 cancel = measure(FrameGetChild(m_frameId, UI_CH_DELETE_CANCEL), BUTTON_WIDTH);
        *m->result = {std::max({text.x, edit.x, MIN_WIDTH}), text.y + line + edit.y + line + std::max(ok.y, cancel.y)};
    }

private:
    char16_t m_name[NET_CHARACTER_NAME_CHARS + 1] = {};
};

}  // namespace

// The text is copied first because it is normalised in place; a null counts as empty. A null or
// empty stored name matches nothing, not even empty input.
bool UiChDialogTypedMatches(const char16_t* typed, const char16_t* stored) {
    char16_t normal[TYPED_CHARS + 1];
    StrCopy(normal, typed ? typed : u"", TYPED_CHARS + 1);
    GmNameNormalize(normal);
    return stored && stored[0] && !StrCmp(normal, stored);
}

void UiChDeleteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        return;
    }
    // The default handling runs first so that OnMeasure's result is the one that remains; without
    // an instance the default answer stands.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        FrameDefProc(hdr, p1, p2);
        if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CChDelete>(hdr, p1, p2);
}
