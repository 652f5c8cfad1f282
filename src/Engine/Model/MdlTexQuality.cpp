#include "Engine/Model/Model.h"

// The lighting mode is all there is of it so far: the material sets that will read it keep
// no state of their own yet.

namespace {

uint32_t s_textureQuality;

}  // namespace

void ModelSetTextureQuality(uint32_t quality) { s_textureQuality = quality; }

uint32_t ModelGetTextureQuality() { return s_textureQuality; }
