// The commander button: the engine button's toggle with our own art. Layer 0 shows image 0
// (off) or 1 (on) of the class's button list, layer 2 the highlight while the mouse is over
// it, and the number is drawn on the text layer in the button's rect raised by one unit.
// The image lists live from the first button to the last.
#include "Game/Ui/Game/Party/PtAgentCommanderBtn.h"

#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr uint32_t ART_BUTTON = 229442;     // 64 x 32: two 20 x 20 images, off and on
constexpr uint32_t ART_HIGHLIGHT = 134700;  // one 32 x 32 image
constexpr uint32_t TEXT_NUMBER = 4;
// Added to whatever style the creator gave, so each of these buttons is a toggle without the
// engine's box.
constexpr uint32_t BUTTON_STYLE = CTL_BTN_STYLE_TOGGLE | CTL_BTN_STYLE_NO_BOX;
constexpr uint32_t LAYER_HIGHLIGHT = 2;
constexpr uint32_t LABEL_LAYOUT = FRAME_TEXT_CENTER | FRAME_TEXT_VCENTER, LABEL_DRAW = 64;
constexpr uint32_t LABEL_STYLE = 0xFFFFFFFFu;  // the frame's own text style
constexpr float SIDE = 20.0f;
constexpr float LABEL_RAISE = 1.0f;

HFrameImageList s_imageList;
HFrameImageList s_highlightImageList;

// Asks the engine button, which owns the checked state, so no second copy can drift from it. The
// initial 0 makes an unanswered message read as off.
bool Checked(uint32_t frame) {
    uint32_t checked = 0;
    FrameSendMsg(frame, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked != 0;
}

// Stands in for the engine's own text drawing. Both y edges move by the same amount, so the height
// is kept: a rect from 0 to 20 becomes 1 to 21.
void DrawLabel(uint32_t frame, const CtlBtnDrawTextMsg& msg) {
    if (msg.hidden) return;
    const MathRect& r = msg.layout.rect;
    MathRect rect = {r.x0, r.y0 + LABEL_RAISE, r.x1, r.y1 + LABEL_RAISE};
    const uint32_t color = PtAgentCommanderBtnLabelColor(FrameIsEnabled(frame), FrameHasMouseFocus(frame));
    FrameContentAddText(frame, msg.layout.text, msg.layout.charCount, &rect, LABEL_LAYOUT, LABEL_STYLE, LABEL_DRAW,
                        color, nullptr, nullptr, FRAME_LAYER_TEXT);
}

}  // namespace

// Disabled is tested first, so a disabled button stays grey even under the mouse.
uint32_t PtAgentCommanderBtnLabelColor(bool enabled, bool hovered) {
    if (!enabled) return 0xFFA0A0A0;
    return hovered ? 0xFFFFFF00 : 0xFFFFFFFF;
}

// A case that returns has replaced the engine button's handling. One that breaks goes on to
// FrameDefProc, and so to the base procedure named at class creation.
void PtAgentCommanderBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        // The style is combined by OR so the creator's own bits survive. The base create parameter
        // is cleared, so nothing the creator passes reaches the engine button as its own.
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = CtlBtnProc;
            *msg->style |= BUTTON_STYLE;
            *msg->baseCreateParam = nullptr;
            return;
        }
        case FRAME_MSG_CLASS_LOAD:
            // The lists are shared by the whole class, so a load must find them empty and an
            // unload must find them filled; a second load in a row would lose the first handles.
            ASSERT_TEXT(!s_imageList, "!s_imageList");
            s_imageList = UiArtCreateImageList(0, 0, ART_BUTTON, {20, 20}, {64, 32}, 2);
            ASSERT_TEXT(!s_highlightImageList, "!s_highlightImageList");
            s_highlightImageList = UiArtCreateImageList(0, 0, ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(s_imageList, "s_imageList");
            UiArtReleaseImageList(&s_imageList);
            ASSERT_TEXT(s_highlightImageList, "s_highlightImageList");
            UiArtReleaseImageList(&s_highlightImageList);
            return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Only kind 0 is replaced by our image; requests of other kinds go on to the engine
            // button.
            if (request->kind != 0) break;
            FrameContentAddImage(frame, &request->rect, s_imageList, Checked(frame) ? 1 : 0, request->layer,
                                 request->outModel);
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* build = (const FrameContentBuildMsg*)p1;
            // The highlight is added only when its layer is being rebuilt, bit 4 of the mask for
            // layer 2. The case then breaks, so the engine still builds its own content.
            if ((build->layers & (1u << LAYER_HIGHLIGHT)) && FrameHasMouseFocus(frame))
                FrameContentAddImage(frame, &build->client, s_highlightImageList, 0, LAYER_HIGHLIGHT, nullptr);
            break;
        }
        // The four insets are zeroed, leaving no border around the content.
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
            return;
        }
        // The size is fixed at 20 by 20, whatever room is offered.
        case FRAME_MSG_MEASURE: *((const FrameMeasureMsg*)p1)->result = {SIDE, SIDE}; return;
        case CTL_BTN_MSG_DRAW_TEXT: DrawLabel(frame, *(const CtlBtnDrawTextMsg*)p1); return;
        // The number is kept twice: as frame user data, which the getter reads back, and as the
        // button's text, which reaches DrawLabel when the text is drawn. After a set with 3 the
        // getter writes 3. Keeping it in the frame spares this class an instance object.
        case PT_COMMANDER_BTN_MSG_SET_NUMBER:
            FrameSetUserData(frame, (uintptr_t)p1);
            CtlBtnSetText(frame, TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, (uint32_t)(uintptr_t)p1, TEXT_PARAM_END));
            return;
        case PT_COMMANDER_BTN_MSG_GET_NUMBER: *(uint32_t*)p2 = (uint32_t)FrameGetUserData(frame); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
