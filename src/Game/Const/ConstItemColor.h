// Item colours: a 16-bit packing of a colour transform, or (with ITEM_COLOR_FLAG_DYED) up to
// four dye colours whose mix on the item's material gives the transform. No state; any
// thread.
#pragma once

#include <cstdint>

#include "Game/Const/ConstColor.h"

constexpr uint32_t ITEM_COLOR_FLAG_DYED = 0x20000000;  // of the item's flags
constexpr uint32_t ITEM_COLOR_DEFAULT = 57400;         // packed: the identity
constexpr uint32_t ITEM_COLOR_IDENTITY = 0;            // dyed: undyed
constexpr uint32_t ITEM_COLOR_DYES = 4;                // counted colours of a dyed value

// Whether a colour is its form's default: 0 when dyed, else ITEM_COLOR_DEFAULT.
bool ConstItemColorIsDefault(uint32_t packed, uint32_t flags);
// The transform of an item colour on a material (above 49 counts as material 1).
void ConstItemColorUnpack(uint32_t packed, uint32_t flags, uint32_t material, ConstColorTransform* out);
// The transform of dye colours mixed on a material. Packed 0 fails
// "packed != ITEM_COLOR_IDENTITY" and a null out "shift". Colours 1 to 13 count, taken from
// the least significant end; past the fourth they are left out, and a value with none
// gives the identity (undyed).
void ConstItemColorMix(uint32_t packed, uint32_t material, ConstColorTransform* out);
