/*
 * Draws shared art by turning a file id into a path on the stack and handing it to the frame
 * content, image list or material calls. The highlight and the top bar add content to a frame
 * directly, while the geometry builder and the image list creator return a handle that the caller
 * must release. The top bar closes its own material once its pieces are added.
 */
#include "Game/Ui/Controls/UiArt.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameModel.h"

namespace {

constexpr uint32_t UI_ART_HIGHLIGHTED = 122679;  // 16 x 16 nine-part
constexpr uint32_t UI_ART_SELECTED = 122681;
constexpr uint32_t UI_ART_SELECTED_HIGHLIGHTED = 122683;
constexpr float UI_ART_HIGHLIGHT_OUTSET = 2.0f;

}  // namespace

HGrGeoset UiArtBuildFrameGeometry(MathVec2 size, uint32_t count, const MathVec2* sizes, const MathVec2* origins) {
    ASSERT(count >= 1 && count <= GR_FVF_TEXCOORD_SETS);
    // The buffer has room for the largest vertex, but vertices are packed at the actual stride:
    // with 2 sets a vertex is 7 floats and corner 3 starts at float 21.
    constexpr uint32_t CORNERS = 4, MAX_FLOATS = 3 + 2 * GR_FVF_TEXCOORD_SETS;
    // Per corner: where it lies, and how far along each set's extent it sits (v counts down).
    const MathVec2 corners[CORNERS] = {{0.0f, size.y}, {size.x, size.y}, {0.0f, 0.0f}, {size.x, 0.0f}};
    const MathVec2 along[CORNERS] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    float vertices[CORNERS * MAX_FLOATS];
    const uint32_t stride = 3 + 2 * count;
    for (uint32_t c = 0; c < CORNERS; ++c) {
        float* v = vertices + c * stride;
        *v++ = corners[c].x;
        *v++ = corners[c].y;
        *v++ = 0.0f;
        for (uint32_t i = 0; i < count; ++i) {
            *v++ = origins[i].x + sizes[i].x * along[c].x;
            *v++ = origins[i].y + sizes[i].y * along[c].y;
        }
    }
    // Both triangles share the diagonal 1-2 and run clockwise with y up, so they face the same
    // way.
    static const uint16_t INDICES[6] = {0, 1, 2, 1, 3, 2};
    return GrGeosetCreate(CORNERS, GR_FVF_POSITION | GR_FVF_TEXCOORDS(count), vertices, 6, INDICES, 0);
}

HFrameImageList UiArtCreateImageList(uint32_t format, uint32_t texOp, uint32_t fileId, Coord2u imgDims, Coord2u artDims,
                                     uint32_t count) {
    UiArtPath art(fileId);
    return FrameImageListCreate(format, texOp, 0, imgDims, artDims, art.path, count);
}

// An empty slot is allowed, and clearing it makes a second release do nothing.
void UiArtReleaseImageList(HFrameImageList* list) {
    if (*list) HandleClose(HandleOf(*list));
    *list = nullptr;
}

uint32_t UiArtAddHighlight(uint32_t frameId, const MathRect* rect, uint32_t layer, bool selected, bool highlighted,
                           HGrModel* outModel) {
    if (!selected && !highlighted) return 0;
    const uint32_t fileId = !selected     ? UI_ART_HIGHLIGHTED
                            : highlighted ? UI_ART_SELECTED_HIGHLIGHTED
                                          : UI_ART_SELECTED;
    UiArtPath art(fileId);
    const float o = UI_ART_HIGHLIGHT_OUTSET;
    const MathRect outer = {rect->x0 - o, rect->y0 - o, rect->x1 + o, rect->y1 + o};
    FrameContentAddArtGrid(frameId, &outer, art.path, {16, 16}, 0, 0, layer, outModel);
    return 1;
}

namespace {

constexpr uint32_t UI_ART_TOP_BAR = 205455;  // 1024 x 256: the left cap's 768 texels, then the middle's column
constexpr uint32_t UI_ART_TOP_BAR_TEX_OP = 7, UI_ART_TOP_BAR_LAYER_FLAGS = 18;
constexpr float UI_ART_TOP_BAR_HEIGHT = 128.0f, UI_ART_TOP_BAR_CAP = 384.0f;

// Rounds halves away from zero, since the cast truncates: 2.5 becomes 3 and -2.5 becomes -3.
float UiArtSnap(float v) { return (float)(int32_t)(v + (v < 0.0f ? -0.5f : 0.5f)); }

}  // namespace

void UiArtAddTopBar(uint32_t frameId, MathVec2 size, uint32_t layer) {
    UiArtPath art(UI_ART_TOP_BAR);
    HGrMaterial material = FrameArtMaterial(art.path, UI_ART_TOP_BAR_TEX_OP, UI_ART_TOP_BAR_LAYER_FLAGS);
    const float w = size.x;
    float cap = UI_ART_TOP_BAR_CAP, middleU = 0.75f;
    // Below 768 the caps would overlap, so each takes half the width and its texture range shrinks
    // in proportion: width 600 gives a cap of 300 and middleU 0.5859375.
    if (w - cap < cap) {
        cap = w * 0.5f;
        middleU = cap / UI_ART_TOP_BAR_CAP * 0.75f;
    }
    // Frame rects count upwards: the strip's lowest row is the art's last.
    const float y0 = 0.0f, y1 = UiArtSnap(UI_ART_TOP_BAR_HEIGHT);
    const float v0 = 255.0f / 256.0f, v1 = 1.0f / 256.0f;
    const float leftU0 = 1.0f / 1024.0f;
    const float xs[4] = {0.0f, UiArtSnap(cap), UiArtSnap(w - cap), UiArtSnap(w)};
    // The middle piece has no extent in u, so it stretches one column; the right cap runs back
    // from middleU to 0, mirroring the left.
    const float us[4][2] = {{leftU0, middleU}, {middleU, middleU}, {middleU, 0.0f}};
    for (uint32_t i = 0; i < 3; ++i) {
        // At widths of 768 or less the caps meet and the middle piece has no width to draw.
        if (xs[i + 1] <= xs[i]) continue;
        const MathRect rect = {xs[i], y0, xs[i + 1], y1};
        FrameContentAddMaterial(frameId, &rect, material, {us[i][1] - us[i][0], v1 - v0}, {us[i][0], v0}, layer,
                                nullptr);
    }
    HandleClose(HandleOf(material));
}
