// The gold drag's picture: one quad of the coin under the pointer, like the other dragged
// pictures.
#include "Game/Ui/Game/GmGoldArt.h"

#include "Game/Ui/Game/GmDragModel.h"

HGrModel GmGoldArtBuildDragModel(HFrameImageList list, uint32_t image, MathVec2 grab) {
    if (!list) return nullptr;
    return GmDragModelCreate(list, image, 1.0f, {GOLD_ART_DRAG_SIDE, GOLD_ART_DRAG_SIDE}, grab);
}
