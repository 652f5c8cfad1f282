// The item image's shared pictures: the seven atlas materials and the ten quad geosets every
// item image shares from the first one's class load to the last one's unload, and the models
// an image makes from them. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"

namespace IGmCtlItemImage {

enum : uint32_t {
    MODEL_BACKGROUND = 0,
    MODEL_HOTKEY = 1,
    MODEL_ICON = 2,
    MODEL_OVERLAY = 3,
    MODEL_MARK_A = 4,
    MODEL_MARK_B = 5,
    MODEL_DIGIT_0 = 6,
    ITEM_MODELS = 10,
};

// Class load and unload: the materials ("texture" when an art file does not load) and the
// geosets; counted, so the first load makes them and the last unload frees them.
void DrawLoad();
void DrawUnload();

// A second handle of the concealed-item material; an icon texture made a material.
HGrMaterial HiddenIconMaterial();
HGrMaterial IconMaterial(HGrTexture texture);
// Model `index` over its geoset with its shared material (the icon with `iconMaterial`), on
// the UI's render layer.
HGrModel MakeModel(uint32_t index, HGrMaterial iconMaterial);
// Selects the atlas cell a model shows ("imageIndex < (imageCounts.x * imageCounts.y)").
void SelectCell(HGrModel model, uint32_t index, uint32_t cell);
// The same uniform scale of the slot's height for every model.
void ScaleToHeight(HGrModel model, float height);

}  // namespace IGmCtlItemImage
