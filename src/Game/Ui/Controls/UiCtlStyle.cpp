/*
 * Holds one shared word of style bits for the game's controls.
 */
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

uint32_t s_styleFlags;

}  // namespace

// Clearing comes first, so a bit in both masks ends up set.
void UiCtlSetStyleFlags(uint32_t set, uint32_t clear) { s_styleFlags = set | (s_styleFlags & ~clear); }

bool UiCtlTestStyleFlags(uint32_t mask) { return (s_styleFlags & mask) == mask; }
