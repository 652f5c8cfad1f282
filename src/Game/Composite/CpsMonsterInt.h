// What a creature's tint word, as the server sends it, asks of its monster composite: a hue
// shift of its class's skin (bytes 0-2: hue, saturation, value, each signed) and a scale
// (byte 3, in hundredths).
#pragma once

#include <cstdint>

#include "Game/Const/ConstColor.h"

constexpr uint32_t CPS_TINT_SCALE_MIN = 6;  // hundredths: the smallest scale the views accept

namespace ICpsMonster {

// The skin adjustment of a tint; false when the tint shifts nothing.
bool TintAdjust(uint32_t tint, ConstColorTransform* out);
// The model scale of a tint: byte 3 / 100, a byte below 6 read as 6 (logged).
float TintScale(uint32_t tint);

}  // namespace ICpsMonster
