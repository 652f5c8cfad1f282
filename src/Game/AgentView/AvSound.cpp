#include "Game/AgentView/AvSound.h"

#include "Base/Rtl/Err.h"

namespace {

constexpr uint32_t SOUND_EFFECTS = 1;

float s_calm = 30;  // calm at the start

}  // namespace

uint32_t AvSoundWeaponImpactKind(uint32_t weaponType) {
    switch (weaponType) {
    case 3:
        return 9;
    case 4:
        return 12;
    case 5:
        return 13;
    case 6:
        return 8;
    case 7:
    case 13:
        return 10;
    case 8:
        return 14;
    case 11:
        return 11;
    default:
        return 3;
    }
}

void AvSoundPlayImpact(HModel, uint32_t, uint32_t, const float*, uint32_t, bool, bool, bool) {}

uint32_t AvSoundPlayModelEvent(HModel, uint32_t, const float*, bool) { return 0; }

void AvSoundPlayEffect(uint32_t effect, const float*, bool) {
    ASSERT_TEXT(effect < SOUND_EFFECTS, "effect < SOUND_EFFECTS");
}

void AvSoundPlayEffectParams(uint32_t, uint32_t, uint32_t, const float*, bool) {}

void AvMusicResetCalm() { s_calm = 0; }
float AvMusicCalmSeconds() { return s_calm; }
