#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

constexpr uint32_t UI_SEP_WIDE_ART = 294789;  // 32 x 16 nine-part
constexpr MathRect UI_SEP_WIDE_BORDERS = {5, 0, 5, 0};
constexpr uint32_t UI_SEP_THIN_ART = 143760;  // 32 x 4; one texel row is the line
constexpr uint32_t UI_SEP_THIN_ALT_ART = 329728;

// Thickness in screen pixels.
constexpr float UI_SEP_WIDE_PX = 12.0f, UI_SEP_THIN_PX = 1.0f;

// (x, y) of the lying line goes to (width - y, x): its length along the frame's height, its
// thickness across the frame's width.
void StandUp(HGrModel model, float width) {
    const float row0[4] = {0, -1, 0, width}, row1[4] = {1, 0, 0, 0}, row2[4] = {0, 0, 1, 0};
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void Build(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m) {
    if (!(m->layers & 1)) return;
    const uint32_t style = hdr->style;
    const bool vertical = style & UI_CTL_SEPARATOR_VERTICAL;
    // The art's line runs along u: a vertical line is the horizontal one built on the rect
    // turned on its side, then stood upright.
    const MathRect line = vertical ? MathRect{0, 0, m->clientH, m->clientW} : m->client;
    char16_t path[3];
    HGrModel model = nullptr;
    if (style & UI_CTL_SEPARATOR_WIDE) {
        // The decoration reaches past the rect on both ends.
        const MathRect rect = {line.x0 - 7, line.y0, line.x1 + 8, line.y1};
        MakeArchiveFilePath(UI_SEP_WIDE_ART, path);
        FrameContentAddArtGridRect(hdr->frameId, &rect, &UI_SEP_WIDE_BORDERS, path, {32, 16}, 0, 0, 0, &model);
    } else {
        MakeArchiveFilePath((style & UI_CTL_SEPARATOR_ALT) ? UI_SEP_THIN_ALT_ART : UI_SEP_THIN_ART, path);
        FrameContentAddArt(hdr->frameId, &line, path, {32, 4}, {0, 0}, {32, 1}, 0, 0, 0, &model);
    }
    if (!model) return;
    if (vertical) StandUp(model, m->clientW);
    HandleClose(HandleOf(model));
}

}  // namespace

void UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t style = hdr->style;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF); break;
        case FRAME_MSG_CONTENT_BUILD: Build(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;  // {left, bottom, right, top}
            const float px = FrameGetPixelUnit();
            if (style & UI_CTL_SEPARATOR_WIDE) return;
            if (style & UI_CTL_SEPARATOR_VERTICAL) {
                insets[0] = insets[2] = 3 * px;
            } else {
                insets[1] = 4 * px;
                insets[3] = 3 * px;
            }
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m->result) return;
            const float thickness =
                ((style & UI_CTL_SEPARATOR_WIDE) ? UI_SEP_WIDE_PX : UI_SEP_THIN_PX) * FrameGetPixelUnit();
            if (style & UI_CTL_SEPARATOR_VERTICAL) m->result->x = thickness;
            else m->result->y = thickness;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
