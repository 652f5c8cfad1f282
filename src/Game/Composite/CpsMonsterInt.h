// What a creature's tint word, as the server sends it, asks of its monster composite: a hue
// shift of its class's skin (bytes 0-2: hue, saturation, value, each signed) and a scale
// (byte 3, in hundredths).
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstColor.h"

constexpr uint32_t CPS_TINT_SCALE_MIN = 6;  // hundredths: the smallest scale the views accept

namespace ICpsMonster {

// The skin adjustment of a tint; false when the tint shifts nothing.
bool TintAdjust(uint32_t tint, ConstColorTransform* out);
// The model scale of a tint: byte 3 / 100, a byte below 6 read as 6 (logged).
float TintScale(uint32_t tint);
// The skin of a creature class (skin file 0: none, null): the class's shared one when a
// monster of the class made it (its tint then changes nothing), else its file hue-shifted by
// the tint and kept for the class. A new handle.
HGrTexture ClassSkin(uint32_t classId, uint32_t skinFileId, uint32_t tint);

}  // namespace ICpsMonster
