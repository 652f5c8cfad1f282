// Creature composites: a composite whose model comes from a creature's files, and the
// creature model builder with the per-class skin it shares. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Composite/CpsBase.h"

class CICompositeMonster : public CIComposite {
public:
    ~CICompositeMonster() override = default;
};

// Character record flags the builder reads.
constexpr uint32_t CPS_RECORD_COMPOSITE_DATA = 0x4;  // the character has composite part ids
constexpr uint32_t CPS_RECORD_SILENT_OFF_MAP = 0x8000;
constexpr uint32_t CPS_MONSTER_IDS = 8;

// What a creature's model is built from: its class's files and the character's tint, record
// flags and composite part ids.
struct CpsMonsterSource {
    uint32_t classId;
    uint32_t tint;  // bytes 0-2: hue, saturation, value shift, signed
    uint32_t modelFileId;
    uint32_t skinFileId;  // 0: none
    uint32_t recordFlags;
    uint32_t mapType;
    const uint32_t* ids;  // composite part ids, used with CPS_RECORD_COMPOSITE_DATA
    uint32_t idCount;
};

namespace ICpsMonster {

// A skeleton's model, its geometry replaced by one file when there is one; layer 1.
HModel CreateSimpleModel(uint32_t skeletonFileId, uint32_t geometryFileId, const float position[3]);
// A creature's model with its class's (hue-shifted, shared) skin as blit texture 0; layer 1.
HModel CreateModel(const CpsMonsterSource& source, const float position[3]);
// Up to CPS_MONSTER_IDS composite part ids of a character into ids (logged when the array
// filled up, as there may have been more); the count.
uint32_t ReadCompositeIds(uint32_t agent, uint32_t ids[CPS_MONSTER_IDS]);

}  // namespace ICpsMonster
