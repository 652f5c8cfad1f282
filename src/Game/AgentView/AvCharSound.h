// What a character view shows and plays beside its animation: ghosts (effect models) for
// skills, hits, splashes and level-ups. A ghost's model file may not be in the archive yet
// (files are fetched on demand); such a ghost waits as a pending ghost until its file can be
// loaded. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/List.h"

class AvChar;
struct ConstEffect;

// Ghost flags of a pending ghost.
constexpr uint32_t AV_PENDING_LINK = 0x1;    // link the model when it has a link point
constexpr uint32_t AV_PENDING_SCALE = 0x2;   // scaled by the owner's radius
constexpr uint32_t AV_PENDING_FOLLOW = 0x4;  // follows the owner's agent
constexpr uint32_t AV_PENDING_WORLD = 0x8;   // at the stored position, on nobody

struct PendingGhost {
    AvChar* owner;   // the global view for world ghosts
    float duration;  // +infinity for endless ghosts
    uint32_t fileId;
    const char16_t* filename;  // null while waiting
    CLink link;
    uint32_t ghostFlags;  // AV_PENDING_*
    uint32_t sequence;    // group the ghost plays, 0 the default
    uint32_t color;       // team tint when not 0
    uint32_t options;     // ghost creation flags; 0x4 adds build flag 0x8, 0x8 makes it follow
    uint32_t buildFlags;
    float position[3];
    uint32_t target;  // agent aimed at or faced, 0 none
    char16_t idPath[3];
};

// A record for the owner (null: the global view) with its file, endless, all else 0; give it
// to AvCharQueueGhost.
PendingGhost* AvCharNewPendingGhost(AvChar* owner, const char16_t* fileName);
// Creates the ghost now when its file can be loaded (or is no archive file), else keeps it
// waiting. Takes the record.
void AvCharQueueGhost(PendingGhost* pending);
// Once a frame: the waiting ghosts whose file has arrived are created.
void AvCharPollPendingGhosts();
// The ghost (or the model linked to the owner) of a record whose file is loadable.
void AvCharRealizeGhost(PendingGhost* pending);
// Drops the waiting ghosts of the view or aimed at the agent.
void AvCharDropPendingGhosts(const AvChar* owner, uint32_t agent);
uint32_t AvCharPendingGhostCount();
// Map end: every waiting ghost is dropped and the pool freed.
void AvCharPendingGhostsDestroy();

// The effect table's record of an effect id from the server; null (logged) for none.
const ConstEffect* AvCharEffectRecord(uint32_t effect);
// The model file of an effect: its alternative where the login asks for those and it has
// one; 0 for none.
uint32_t AvCharEffectFile(const ConstEffect* data);
// Asks for the model files of a skill's effects ahead of their ghosts (unknown skills:
// nothing).
void AvCharPreloadSkillFiles(uint32_t skill);
