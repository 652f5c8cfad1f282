/*
 * Draws the tip panel in three content layers, tint, art and close square, each rebuilt when its
 * part bit is asked for. The tint is stored by value in the class word, and the close images are
 * one list shared by the panels from class load to class unload. UiCtlTipButtonProc builds on
 * UiCtlTipProc and puts a game button inside the panel, relaying messages down and notifications
 * up. UiCtlTipBorderProc stands apart and shares just the plain art.
 */
#include "Game/Ui/Controls/UiCtlTip.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

constexpr uint32_t UI_TIP_ART = 143005;         // 32 x 32 nine-part
constexpr uint32_t UI_TIP_ART_TINTED = 284000;  // the same, lighter under a tint
constexpr uint32_t UI_TIP_ART_CLOSE = 134733;   // three 16 x 16 images of 128 x 16
constexpr uint32_t UI_TIP_ART_OP = 7, UI_TIP_ART_FLAGS = 0;
enum : uint32_t { UI_TIP_CLOSE = 0, UI_TIP_CLOSE_HOVER = 1, UI_TIP_CLOSE_PRESSED = 2, UI_TIP_CLOSE_IMAGES = 3 };

// Content layers by the part bits of the rebuild.
constexpr uint32_t UI_TIP_PART_TINT = 0x1, UI_TIP_PART_ART = 0x2, UI_TIP_PART_CLOSE = 0x4;
// Each part bit is 1 shifted by its layer, so the two sets must change together: the close square
// has layer 2 and bit 0x4.
constexpr uint32_t UI_TIP_LAYER_TINT = 0, UI_TIP_LAYER_ART = 1, UI_TIP_LAYER_CLOSE = 2;

// The close square: 16 units, 4 in from the right and top edges.
constexpr float UI_TIP_CLOSE_SIDE = 16.0f, UI_TIP_CLOSE_MARGIN = 4.0f;

// Set on class load and released on class unload; while it is empty, Build leaves the close square
// out.
HFrameImageList s_closeImgList;

constexpr uint32_t UI_TIP_BUTTON_CHILD = 0;
constexpr uint32_t UI_TIP_BUTTON_STYLE = 0x280;
constexpr uint32_t UI_TIP_BUTTON_MOUSE = 17;  // the left button and hover
constexpr uint32_t UI_TIP_BUTTON_FIRST_NOTIFY = 7;

// The class word is the colour itself, not a pointer to it. Without a class word the answer is 0,
// which means no tint.
uint32_t Tint(const FrameMsgHdr* hdr) { return hdr->param ? (uint32_t)*hdr->param : 0; }

void Build(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m) {
    const uint32_t frameId = hdr->frameId, tint = Tint(hdr);
    const MathRect& r = m->outer;
    // The top byte is the alpha: 0x80FF0000 gives 0x80 and is drawn, 0x00FF0000 gives 0 and is
    // not.
    if ((m->layers & UI_TIP_PART_TINT) && (tint >> 24)) {
        const MathRect inner = {r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2};
        // Taking 2 off each side leaves no area in a panel 4 or less wide or high, and then no
        // material is made.
        if (inner.x0 < inner.x1 && inner.y0 < inner.y1) {
            HGrMaterial material = GrMaterialCreateColorSimple(&tint);
            FrameContentAddMaterial(frameId, &inner, material, {1.0f, 1.0f}, {0.0f, 0.0f}, UI_TIP_LAYER_TINT, nullptr);
            // The handle made above belongs to this function and is given up once the content has
            // been added.
            HandleClose(HandleOf(material));
        }
    }
    if (m->layers & UI_TIP_PART_ART) {
        UiArtPath art((tint >> 24) ? UI_TIP_ART_TINTED : UI_TIP_ART);
        FrameContentAddArtGrid(frameId, &r, art.path, {32, 32}, UI_TIP_ART_OP, UI_TIP_ART_FLAGS, UI_TIP_LAYER_ART,
                               nullptr);
    }
    if ((m->layers & UI_TIP_PART_CLOSE) && (hdr->classFlags & UI_CTL_TIP_CLOSE) && s_closeImgList) {
        const int32_t hover = (int32_t)m->nonclientState, pressed = (int32_t)m->nonclientPart;
        // Hover decides first: a press that has slid off the square shows the plain image again,
        // and the pressed one needs both.
        const uint32_t image = hover != UI_CTL_TIP_HIT_CLOSE     ? UI_TIP_CLOSE
                               : pressed == UI_CTL_TIP_HIT_CLOSE ? UI_TIP_CLOSE_PRESSED
                                                                 : UI_TIP_CLOSE_HOVER;
        // With the right edge at 200 the square runs from 180 to 196; the top edge works the same
        // way, as y grows upwards.
        const float x1 = r.x1 - UI_TIP_CLOSE_MARGIN, y1 = r.y1 - UI_TIP_CLOSE_MARGIN;
        const MathRect square = {x1 - UI_TIP_CLOSE_SIDE, y1 - UI_TIP_CLOSE_SIDE, x1, y1};
        FrameContentAddImage(frameId, &square, s_closeImgList, image, UI_TIP_LAYER_CLOSE, nullptr);
    }
}

}  // namespace

void UiCtlTipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD: {
            // A second load without an unload between would lose the first list.
            ASSERT_TEXT(!s_closeImgList, "!s_closeImgList");
            s_closeImgList = UiArtCreateImageList(0, 0, UI_TIP_ART_CLOSE, {16, 16}, {128, 16}, UI_TIP_CLOSE_IMAGES);
            break;
        }
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_closeImgList); break;
        case FRAME_MSG_CONTENT_BUILD: Build(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;
            insets[0] = 7;
            insets[1] = 9;
            insets[2] = 7;
            // The 20 is the margin of 4 and the side of 16, so the client begins below the close
            // square.
            insets[3] = (hdr->classFlags & UI_CTL_TIP_CLOSE) ? 20 : 9;
            return;
        }
        case FRAME_MSG_HIT_TEST: {
            const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
            // The same square as in Build, in the frame's own coordinates: at a width of 200, x
            // from 180 up to but not including 196. A change to the side or margin has to be made
            // here too.
            if ((hdr->classFlags & UI_CTL_TIP_CLOSE) && m->x >= m->w - 20 && m->x < m->w - 4 && m->y >= m->h - 20 &&
                m->y < m->h - 4) {
                *m->result = UI_CTL_TIP_HIT_CLOSE;
                return;
            }
            break;
        }
        case FRAME_MSG_NONCLIENT_STATE:
            // The changed mask has one bit for each hit code. That bit, 1 << 2, has the same value
            // as UI_TIP_PART_CLOSE, but the one numbers hit codes and the other content layers.
            // Only the close layer is rebuilt.
            if (p1 && (((const FrameNonclientStateMsg*)p1)->changed & (1u << UI_CTL_TIP_HIT_CLOSE)))
                FrameInvalidateFlags(hdr->frameId, UI_TIP_PART_CLOSE);
            break;
        case UI_CTL_TIP_MSG_SET_TINT:
            if (hdr->param && p1 && *hdr->param != *(const uint32_t*)p1) {
                *hdr->param = *(const uint32_t*)p1;
                // The whole frame is redrawn, not just the tint's layer, because the alpha also
                // chooses between the two arts.
                FrameInvalidate(hdr->frameId);
            }
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlTipBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && p1) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The flag picks one layer, and the art is added only when that layer is among those being
        // rebuilt.
        const uint32_t layer = (hdr->classFlags & UI_CTL_TIP_BORDER_OVER) ? UI_CTL_TIP_BORDER_LAYER_OVER : 0;
        if (m->layers & (1u << layer)) {
            UiArtPath art(UI_TIP_ART);
            FrameContentAddArtGrid(hdr->frameId, &m->outer, art.path, {32, 32}, UI_TIP_ART_OP, UI_TIP_ART_FLAGS, layer,
                                   nullptr);
        }
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlTipButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frameId = hdr->frameId;
    // Looked up anew for each message; it is 0 before the create has made the button, and the
    // cases below allow for that.
    const uint32_t button = frameId ? FrameGetChild(frameId, UI_TIP_BUTTON_CHILD) : 0;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
        case FRAME_MSG_CREATE: {
            // p1 points to the create parameter, which is itself the pointer to the label; without
            // p1 the button gets no label.
            const void* label = p1 ? *(void* const*)p1 : nullptr;
            // The panel's style lends its upper bits and its low 12 are replaced: 0x20123 becomes
            // 0x20280.
            const uint32_t style = (hdr->style & ~0xFFFu) | UI_TIP_BUTTON_STYLE;
            const uint32_t made = FrameCreate(frameId, style, UI_TIP_BUTTON_CHILD, UiCtlBtnProc, (void*)label, nullptr);
            // Once more as a flat button, so that it draws as part of the panel.
            FramePushClass(made, UiCtlBtnProc, UI_CTL_BTN_FLAT);
            break;
        }
        case FRAME_MSG_ENABLE: {
            const bool enabled = p1 != nullptr;
            if (button) {
                FrameEnable(button, enabled);
                // Enabling sets the button's mouse bits and clears none, disabling sets none and
                // clears all. The panel below gets the same treatment, so the two stay in step.
                FrameSetMouseFlags(button, enabled ? UI_TIP_BUTTON_MOUSE : 0, enabled ? 0 : 0xFFFFFFFF);
            }
            FrameSetMouseFlags(frameId, enabled ? UI_TIP_BUTTON_MOUSE : 0, enabled ? 0 : 0xFFFFFFFF);
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            FrameDefProc(hdr, p1, p2);
            float* insets = (float*)p2;
            // The base's 7, 9, 7, 9 become 5, 7, 5, 7, which brings the button closer to the
            // panel's edge.
            for (int i = 0; i < 4; ++i) insets[i] -= 2.0f;
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The panel's answer is the button's desired size; without a button the result is left
            // untouched.
            if (!m->result || !button) return;
            const MathVec2 max = {m->availW, m->availH};
            FrameGetDesiredSize(m->result, button, &max);
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Notifications from 7 up are sent on under the panel's own id, so the parent need not
            // know of the button. Lower ones, and those of other frames, go the default way.
            if (n && n->frameId == button && n->notifyId >= UI_TIP_BUTTON_FIRST_NOTIFY) {
                FrameNotifyParent(frameId, n->notifyId, n->p1, n->p2);
                return;
            }
            break;
        }
        default:
            // Control messages are meant for the button, but the tint message is one the base
            // panel answers, so it is kept from the button.
            if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId != UI_CTL_TIP_MSG_SET_TINT && button) {
                FrameSendMsg(button, hdr->msgId, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
