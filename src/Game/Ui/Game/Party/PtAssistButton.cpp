// The assist button: the engine button with the class's four icons in place of its quads.
// Under the mouse the icon grows by a tenth on each side; the label blinks, and is drawn
// only on the latest caller's icon, where it fits beside the arrow.
#include "Game/Ui/Game/Party/PtAssistButton.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstKey.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"

namespace {

constexpr uint32_t ART_ICONS = 93156;  // 64 x 32: four 32 x 16 icons
constexpr uint32_t TEXT_NO_KEY = 1;
// Independent bits of m_flags; together they choose the icon, and the second also chooses the
// label's rect.
constexpr uint32_t FLAG_LATEST = 0x1, FLAG_RIGHT = 0x2;
constexpr float BLINK_SECONDS = 0.5f;
constexpr float WIDTH = 32.0f, HEIGHT = 16.0f;
constexpr float HOVER_GROWTH = 0.1f;
constexpr uint32_t LABEL_STYLE = 6, LABEL_DRAW = 8;
constexpr uint32_t LABEL_COLOR = 0xFFFFFFFF;
constexpr size_t LABEL_MOST = 2;  // longer key names do not fit beside the arrow
// The label's rect beside the arrow: {left, right} for a button right of the entry and left of it.
constexpr MathRect LABEL_RIGHT = {12.0f, 0.0f, 32.0f, 13.0f}, LABEL_LEFT = {0.0f, 0.0f, 18.0f, 13.0f};

HFrameImageList s_iconImageList;

// Holds only what the engine button does not know: two flags. The text, its blinking and the
// clicks stay with the engine button, and this class replaces the drawing of icon and label.
class CPtAssistButton : public UiCtl {
public:
    // After the engine button made its own state.
    void Start() {
        // Subscribed so that the label follows a change of key binding while the button exists.
        FrameSubscribeMsg(m_frameId, FRAME_MSG_KEY_REMAP);
        const float blink = BLINK_SECONDS;
        // The message takes the address of the seconds, here a local that is valid only during the
        // send.
        FrameSendMsg(m_frameId, CTL_BTN_MSG_SET_BLINK, (void*)&blink, nullptr);
        SetLabel();
    }
    void OnKeyRemap() override { SetLabel(); }

    // Redraws only on a real change. With flags 0x1, setting 0x2 gives 0x3 and invalidates the
    // frame; setting it again does nothing.
    void Set(uint32_t flag, bool on) {
        const uint32_t flags = on ? (m_flags | flag) : (m_flags & ~flag);
        if (flags == m_flags) return;
        m_flags = flags;
        FrameInvalidate(m_frameId);
    }
    bool Has(uint32_t flag) const { return (m_flags & flag) != 0; }

    void DrawIcon(const FrameContentRequestMsg& request) const {
        MathRect rect = request.rect;
        if (FrameHasMouseFocus(m_frameId)) {
            // Growth is a tenth of each dimension on each side, so a 32 by 16 icon at the origin
            // gets dx 3.2 and dy 1.6 and runs from -3.2, -1.6 to 35.2, 17.6. It reaches beyond the
            // button's measured size.
            const float dx = (rect.x1 - rect.x0) * HOVER_GROWTH, dy = (rect.y1 - rect.y0) * HOVER_GROWTH;
            rect = {rect.x0 - dx, rect.y0 - dy, rect.x1 + dx, rect.y1 + dy};
            ASSERT_TEXT(MathRectIsValid(&rect), "MathRectIsValid(rect)");
        }
        FrameContentAddImage(m_frameId, &rect, s_iconImageList, PtAssistButtonImage(Has(FLAG_LATEST), Has(FLAG_RIGHT)),
                             request.layer, request.outModel);
    }

    void DrawLabel(const CtlBtnDrawTextMsg& msg) const {
        if (msg.hidden || !Has(FLAG_LATEST) || !msg.layout.text) return;
        // Counting stops at 3, which is enough to know that a name is too long, so "Space" is not
        // walked to its end. A charCount of 0 or more can shorten the result; a negative one
        // leaves the terminator to decide. "F1" is drawn, "F12" is not.
        size_t length = 0;
        while (msg.layout.text[length] && length <= LABEL_MOST) ++length;
        if (msg.layout.charCount >= 0 && (size_t)msg.layout.charCount < length) length = (size_t)msg.layout.charCount;
        if (length < 1 || length > LABEL_MOST) return;
        const MathRect rect = Has(FLAG_RIGHT) ? LABEL_RIGHT : LABEL_LEFT;
        // The engine's layout flags are kept, while rect, style and colour are this class's own.
        FrameContentAddText(m_frameId, msg.layout.text, (int32_t)length, &rect, msg.layout.layoutFlags, LABEL_STYLE,
                            LABEL_DRAW, LABEL_COLOR, nullptr, nullptr, FRAME_LAYER_TEXT);
    }

private:
    // The first key bound to the assist action, else the text that stands for none.
    void SetLabel() {
        uint32_t enumIndex = 0, osKey = 0;
        // The label needs only the key; the index is taken because the call returns both.
        if (FrameKeyFindRemap(PT_ASSIST_KEY_ACTION, &enumIndex, &osKey))
            CtlBtnSetText(m_frameId, ConstKeyGetName(osKey));
        else CtlBtnSetText(m_frameId, TextCode(TEXT_NO_KEY));
    }

    uint32_t m_flags = 0;
};

// Null while the frame has no instance, which the procedure relies on to leave such messages to
// the general dispatch.
CPtAssistButton* Get(const FrameMsgHdr* hdr) {
    return hdr->param && *hdr->param ? static_cast<CPtAssistButton*>(UiCtlInstanceGet(hdr)) : nullptr;
}

}  // namespace

// The latest flag is worth 2 and the right flag 1, so the images must lie in the order neither,
// right, latest, both: latest on the right side is image 3.
uint32_t PtAssistButtonImage(bool latest, bool isRight) { return ((latest ? 1u : 0u) << 1) | (isRight ? 1u : 0u); }

void PtAssistButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Class messages are answered before an instance is looked for, since they concern the shared
    // icon list and the base class and not one button.
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = CtlBtnProc;
            *msg->baseCreateParam = nullptr;
            return;
        }
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_iconImageList, "!s_iconImageList");
            s_iconImageList = UiArtCreateImageList(0, 0, ART_ICONS, {32, 32 / 2}, {64, 32}, 4);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(s_iconImageList, "s_iconImageList");
            UiArtReleaseImageList(&s_iconImageList);
            return;
        default: break;
    }
    // Messages answered here never reach the engine button. Those that break go on to the dispatch
    // at the end, as do all messages that come before the instance exists.
    CPtAssistButton* button = Get(hdr);
    if (button) {
        switch (hdr->msgId) {
            case FRAME_MSG_CONTENT_REQUEST: {
                const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
                if (request->kind != 0) break;
                button->DrawIcon(*request);
                return;
            }
            case FRAME_MSG_GET_INSETS: {
                float* insets = (float*)p2;
                insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
                return;
            }
            case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {WIDTH, HEIGHT}; return;
            case CTL_BTN_MSG_DRAW_TEXT: button->DrawLabel(*(const CtlBtnDrawTextMsg*)p1); return;
            case PT_ASSIST_BTN_MSG_GET_RIGHT:
                // The caller must supply the place for the answer; it receives exactly 0 or 1.
                ASSERT_TEXT(p2, "isRight");
                *(uint32_t*)p2 = button->Has(FLAG_RIGHT) ? 1 : 0;
                return;
            // Any non-null p1 counts as true, so the value itself does not matter.
            case PT_ASSIST_BTN_MSG_SET_RIGHT: button->Set(FLAG_RIGHT, p1 != nullptr); return;
            case PT_ASSIST_BTN_MSG_SET_LATEST: button->Set(FLAG_LATEST, p1 != nullptr); return;
            case PT_ASSIST_BTN_MSG_GET_LATEST:
                ASSERT_TEXT(p2, "latest");
                *(uint32_t*)p2 = button->Has(FLAG_LATEST) ? 1 : 0;
                return;
            default: break;
        }
    }
    UiCtlInstance<CPtAssistButton>(hdr, p1, p2);
    // Start must follow the dispatch of the create message: the instance exists only then, and the
    // blink and text it sets need the engine button's state to be in place.
    if (hdr->msgId == FRAME_MSG_CREATE) Get(hdr)->Start();
}
