// The sound content the agent sounds look up: the footstep keys by surface, gait and foot,
// and the impact files by weapon kind and struck material.
#include "Base/Rtl/Err.h"
#include "Game/AgentView/AvSound.h"

namespace {

// Keys step by gait and by foot from the first row; the surfaces follow one another.
constexpr uint32_t FOOTSTEP_FIRST = 0xD5197425;
constexpr uint32_t FOOTSTEP_FOOT_STEP = 0x8A;
constexpr uint32_t FOOTSTEP_GAIT_STEP = 0x211;
constexpr uint32_t FOOTSTEP_TILE_STEP = 0x2A4B;

constexpr uint32_t IMPACT_KINDS_IN_TABLE = 7;
constexpr uint32_t MATERIALS = 10;
constexpr uint32_t MATERIAL_REPEATED = 9;  // bit 512 sounds as bit 64
constexpr uint32_t MATERIAL_ORIGINAL = 6;

// Files of kinds 1 to 7 by material bit position 0 to 8.
const uint32_t s_impactFiles[IMPACT_KINDS_IN_TABLE][MATERIALS - 1] = {
    {230194, 230195, 230196, 230197, 230198, 230199, 230200, 230201, 230202},
    {230203, 230204, 230205, 230206, 230207, 230208, 230209, 230210, 230211},
    {230212, 230213, 230214, 230215, 230216, 230217, 230218, 230219, 230220},
    {230221, 230222, 230223, 230224, 230225, 230226, 230227, 230228, 230229},
    {230230, 230231, 230232, 230233, 230234, 230235, 230236, 230237, 230238},
    {230239, 230240, 230241, 230242, 230243, 230244, 230245, 230246, 230247},
    {230248, 230249, 230250, 230251, 230252, 230253, 230254, 230255, 230256},
};

}  // namespace

uint32_t AvSoundFootstepKey(uint32_t index) {
    ASSERT_TEXT(index < AV_SOUND_FOOTSTEP_KEYS, "index < AV_SOUND_FOOTSTEP_KEYS");
    uint32_t foot = index & 1, gait = (index % 20) / 2, tile = index / 20;
    return FOOTSTEP_FIRST + tile * FOOTSTEP_TILE_STEP + gait * FOOTSTEP_GAIT_STEP + foot * FOOTSTEP_FOOT_STEP;
}

uint32_t AvSoundImpactFile(uint32_t kind, uint32_t bit) {
    if (kind < 1 || kind > IMPACT_KINDS_IN_TABLE || !bit || (bit & (bit - 1))) return 0;
    uint32_t position = 0;
    while (!(bit & (1u << position))) ++position;
    if (position >= MATERIALS) return 0;
    if (position == MATERIAL_REPEATED) position = MATERIAL_ORIGINAL;
    return s_impactFiles[kind - 1][position];
}
