// The agent views' sounds and music: what the character views call when blows land and
// skills end. So far the calls reach least bodies: the impact kinds of weapon types are
// answered, nothing is played.
#pragma once

#include <cstdint>

#include "Engine/Model/Model.h"

// The impact kind (0 to 14) of an item's weapon type.
uint32_t AvSoundWeaponImpactKind(uint32_t weaponType);
void AvSoundPlayImpact(HModel model, uint32_t kind, uint32_t materialBits, const float* position,
                       uint32_t distanceValue, bool heavy, bool second, bool local);
// Event 0 to 5 of the model's sounds; 0 when nothing plays.
uint32_t AvSoundPlayModelEvent(HModel model, uint32_t event, const float* position, bool local);
void AvSoundPlayEffect(uint32_t effect, const float* position, bool local);
void AvSoundPlayEffectParams(uint32_t a, uint32_t b, uint32_t c, const float* position, bool local);
// The combat music's calm timer starts again.
void AvMusicResetCalm();
float AvMusicCalmSeconds();
