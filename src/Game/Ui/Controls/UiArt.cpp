#include "Game/Ui/Controls/UiArt.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameContent.h"

namespace {

constexpr uint32_t UI_ART_HIGHLIGHTED = 122679;  // 16 x 16 nine-part
constexpr uint32_t UI_ART_SELECTED = 122681;
constexpr uint32_t UI_ART_SELECTED_HIGHLIGHTED = 122683;
constexpr float UI_ART_HIGHLIGHT_OUTSET = 2.0f;

}  // namespace

HFrameImageList UiArtCreateImageList(uint32_t format, uint32_t texOp, uint32_t fileId, Coord2u imgDims, Coord2u artDims,
                                     uint32_t count) {
    UiArtPath art(fileId);
    return FrameImageListCreate(format, texOp, 0, imgDims, artDims, art.path, count);
}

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
