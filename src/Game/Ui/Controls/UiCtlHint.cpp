/*
 * Draws a framed panel and, when its class flags allow, a close square that lights up under the
 * mouse. The class flags choose the look on each message, so no state is kept per frame; only the
 * close image lists are shared, made at class load and released at unload. The hit test names the
 * square as a part of its own, the engine reports changes of that part back, and the handler then
 * has just the square rebuilt.
 */
#include "Game/Ui/Controls/UiCtlHint.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr uint32_t HINT_ART = 151817, HINT_ART_WARNING = 151819, HINT_ART_SECOND = 344369;  // 32 x 32 nine-part
constexpr uint32_t HINT_CLOSE_ART = 151818, HINT_CLOSE_WARNING_ART = 151820;  // two 16 x 16 of 32 x 16
// Each part bit is 1 shifted by the layer number below: layer 1 gives 0x2, layer 2 gives 0x4. The
// two must change together.
constexpr uint32_t HINT_PART_FRAME = 0x2, HINT_PART_CLOSE = 0x4;
constexpr uint32_t HINT_LAYER_FRAME = 1, HINT_LAYER_CLOSE = 2;
// The close square from the outer rect's top-right corner.
constexpr float HINT_CLOSE_RIGHT = 2.0f, HINT_CLOSE_LEFT = 18.0f, HINT_CLOSE_TOP = 10.0f, HINT_CLOSE_BOTTOM = 26.0f;

HFrameImageList s_closeStandardImgList = nullptr;
HFrameImageList s_closeSecondImgList = nullptr;
HFrameImageList s_closeWarningImgList = nullptr;

// Tests the flags in the same order as UiCtlHintGetArt, so a hint with both look flags gets the
// warning art for frame and square alike.
HFrameImageList CloseList(uint32_t flags) {
    if (flags & UI_CTL_HINT_WARNING) return s_closeWarningImgList;
    if (flags & UI_CTL_HINT_SECOND) return s_closeSecondImgList;
    return s_closeStandardImgList;
}

void Build(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m) {
    const MathRect& r = m->outer;
    if (m->layers & HINT_PART_FRAME) {
        UiArtPath art(UiCtlHintGetArt(hdr->classFlags));
        FrameContentAddArtGrid(hdr->frameId, &r, art.path, {32, 32}, 7, 0, HINT_LAYER_FRAME, nullptr);
    }
    HFrameImageList list = CloseList(hdr->classFlags);
    if ((m->layers & HINT_PART_CLOSE) && (hdr->classFlags & UI_CTL_HINT_CLOSABLE) && list) {
        const bool lit = (int32_t)m->nonclientState == UI_CTL_HINT_HIT_CLOSE ||
                         (int32_t)m->nonclientPart == UI_CTL_HINT_HIT_CLOSE;
        // For an outer rect from 0,0 to 200,100 this is 182,74 to 198,90: 16 x 16, the size of one
        // image, so it is drawn unscaled. The hit test uses the same four distances.
        const MathRect square = {r.x1 - HINT_CLOSE_LEFT, r.y1 - HINT_CLOSE_BOTTOM, r.x1 - HINT_CLOSE_RIGHT,
                                 r.y1 - HINT_CLOSE_TOP};
        FrameContentAddImage(hdr->frameId, &square, list, lit ? 1 : 0, HINT_LAYER_CLOSE, nullptr);
    }
}

}  // namespace

uint32_t UiCtlHintGetArt(uint32_t classFlags) {
    if (classFlags & UI_CTL_HINT_WARNING) return HINT_ART_WARNING;
    if (classFlags & UI_CTL_HINT_SECOND) return HINT_ART_SECOND;
    return HINT_ART;
}

void UiCtlHintProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const bool closable = (hdr->classFlags & UI_CTL_HINT_CLOSABLE) != 0;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            // Loading again without an unload would overwrite the handles and leave the old lists
            // unreleased.
            ASSERT_TEXT(!s_closeStandardImgList, "!s_closeStandardImgList");
            ASSERT_TEXT(!s_closeWarningImgList, "!s_closeWarningImgList");
            s_closeStandardImgList = UiArtCreateImageList(0, 7, HINT_CLOSE_ART, {16, 16}, {32, 16}, 2);
            s_closeSecondImgList = UiArtCreateImageList(0, 7, HINT_CLOSE_WARNING_ART, {16, 16}, {32, 16}, 2);
            s_closeWarningImgList = UiArtCreateImageList(0, 7, HINT_CLOSE_WARNING_ART, {16, 16}, {32, 16}, 2);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            UiArtReleaseImageList(&s_closeStandardImgList);
            UiArtReleaseImageList(&s_closeSecondImgList);
            UiArtReleaseImageList(&s_closeWarningImgList);
            break;
        case FRAME_MSG_CONTENT_BUILD: Build(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;  // {left, bottom, right, top}
            insets[0] = insets[2] = 10;
            insets[1] = 12;
            // The 26 equals HINT_CLOSE_BOTTOM, so the client area of a closable hint starts just
            // below the square.
            insets[3] = closable ? 26 : 12;
            return;
        }
        case FRAME_MSG_HIT_TEST: {
            // Hit points are from the outer rect's bottom-left corner, y upwards.
            const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
            // The left and bottom edges count as inside, the right and top ones do not. In a 200 x
            // 100 frame, x 182 hits and x 198 goes to the base.
            if (closable && m->x >= m->w - HINT_CLOSE_LEFT && m->x < m->w - HINT_CLOSE_RIGHT &&
                m->y >= m->h - HINT_CLOSE_BOTTOM && m->y < m->h - HINT_CLOSE_TOP) {
                *m->result = UI_CTL_HINT_HIT_CLOSE;
                return;
            }
            break;
        }
        case FRAME_MSG_NONCLIENT_STATE:
            // The changed mask has one bit per hit part, here 1 << 2. Other changes leave the
            // square as it is, and the frame art is not rebuilt in either case.
            if (p1 && (((const FrameNonclientStateMsg*)p1)->changed & (1u << UI_CTL_HINT_HIT_CLOSE)))
                FrameInvalidateFlags(hdr->frameId, HINT_PART_CLOSE);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
