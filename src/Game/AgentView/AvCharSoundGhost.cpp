// Pending ghosts (AvCharSound.h): ghosts that wait for their model file, and how a ready one
// becomes a ghost or a model linked to its owner.
#include <cmath>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Pool.h"
#include "Engine/Map/Map.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"

using IAgentView::CGhost;

namespace {

// Turns requests for effect models into ghosts or linked models, at once or after a wait for the
// archive. A record comes from one pool, is filled in by its maker and goes to AvCharQueueGhost,
// which either realizes and frees it or puts it on the shared waiting list. The poll realizes the
// records whose file has come; dropping and destroying free the others unrealized. The view
// methods further down make such records for effects and water, and the effect helpers choose and
// preload the files.
constexpr uint32_t GHOST_LAYER = 2;
constexpr uint32_t LINK_MODE = 3;
constexpr uint32_t FILE_FLAG_AIMED = 0x200;
constexpr uint32_t MODEL_FLAG_FOLLOW = 0x10;
constexpr uint32_t MODEL_FLAG_TRACK = 0x20;
constexpr uint32_t OPTION_INTERFACE = 0x4;
constexpr uint32_t OPTION_FOLLOW = 0x8;
// One fourteenth: an owner of radius 14 gives a ghost scale of about 1, radius 28 about 2.
constexpr float RADIUS_SCALE = 0.071428575f;
// A link point that stands for both hands: one model in each.
constexpr uint32_t POINT_BOTH_HANDS = 0x1D0CF4FE;
constexpr uint32_t POINT_RIGHT_HAND = 0x5F19EA9B;
constexpr uint32_t POINT_LEFT_HAND = 0x0932B878;

struct PendingState {
    PendingState() : waiting(LINK_OFFSET(PendingGhost, link)) {}
    Pool pool;
    List<PendingGhost> waiting;
};

PendingState s_pending;

// Ends a record whether it waits in the list or was realized without ever joining it. Unlinking
// comes first, because the list would otherwise keep pointing into memory that the pool may hand
// out again.
void Free(PendingGhost* pending) {
    pending->link.Unlink();
    pending->~PendingGhost();
    PoolFree(&s_pending.pool, pending, sizeof(PendingGhost));
}

// World ghosts return early, so following, beams and facing concern only ghosts made on the
// owner's agent.
CGhost* MakeGhost(const PendingGhost& p, HModel model, uint32_t fileFlags) {
    uint32_t flags = p.options | GHOST_FLAG_NO_PRELOAD_WAIT;
    if (p.ghostFlags & AV_PENDING_WORLD) {
        CGhost* ghost = AvGhostCreate(model, p.sequence, p.duration, p.position, flags);
        ASSERT_TEXT(ghost, "ghost");
        return ghost;
    }
    uint32_t agent = p.owner->m_agentId;
    CGhost* ghost = AvGhostCreateOnAgent(model, p.sequence, p.duration, agent, flags);
    ASSERT_TEXT(ghost, "ghost");
    uint32_t modelFlags = ModelGetSkeletonFileFlags(model);
    // Any one of these makes the ghost follow: the record's flag, the model's own flag, the
    // creation option or an aimed file.
    if (p.ghostFlags & AV_PENDING_FOLLOW || modelFlags & MODEL_FLAG_FOLLOW || p.options & OPTION_FOLLOW ||
        fileFlags & FILE_FLAG_AIMED)
        AvGhostAttach(ghost, agent);
    // The target is looked up now because it may have gone while the record waited; the ghost then
    // appears without an aim. A file with the aimed bit gets the beam even if the model also has
    // the track flag.
    if (p.target && ManagerFindAgent(p.target)) {
        if (fileFlags & FILE_FLAG_AIMED) AvGhostSetBeamTarget(ghost, p.target);
        else if (modelFlags & MODEL_FLAG_TRACK) AvGhostSetFaceTarget(ghost, p.target);
    }
    return ghost;
}

}  // namespace

// The braces zero the whole record, so makers set only what differs. The name is kept as a
// pointer, not copied, and has to stay valid until AvCharQueueGhost returns.
PendingGhost* AvCharNewPendingGhost(AvChar* owner, const char16_t* fileName) {
    PendingGhost* pending = new (PoolAlloc(&s_pending.pool, sizeof(PendingGhost), "PendingGhost")) PendingGhost{};
    pending->owner = owner ? owner : AvCharGlobalView();
    pending->duration = AvChar::INFINITY_F;
    pending->filename = fileName;
    return pending;
}

// The record may already be freed on return, so the caller must not touch it afterwards. A name
// that yields file id 0 skips the preload test and is realized at once.
void AvCharQueueGhost(PendingGhost* pending) {
    pending->fileId = ExtractArchiveFileId(pending->filename, nullptr);
    if (pending->fileId && !ModelPreloadFile(pending->filename)) {
        // The name may lie in a buffer on the caller's stack, as in AddGhostFromData. Only the
        // file id survives the wait, and the poll rebuilds the path from it.
        pending->filename = nullptr;
        s_pending.waiting.Link(pending, LIST_LINK_BEFORE, nullptr);
        return;
    }
    AvCharRealizeGhost(pending);
    Free(pending);
}

void AvCharPollPendingGhosts() {
    PendingGhost* next;
    for (PendingGhost* curr = s_pending.waiting.Head(); curr; curr = next) {
        // Fetched before the body, since Free may destroy curr.
        next = s_pending.waiting.Next(curr);
        ASSERT_TEXT(curr->fileId, "curr->fileId");
        MakeArchiveFilePath(curr->fileId, curr->idPath);
        if (!ModelPreloadFile(curr->idPath)) continue;
        curr->filename = curr->idPath;
        AvCharRealizeGhost(curr);
        Free(curr);
    }
}

// Leaves the record itself alone; both callers free it afterwards.
void AvCharRealizeGhost(PendingGhost* pending) {
    ASSERT_TEXT(pending->filename, "pending.filename");
    const PendingGhost& p = *pending;
    uint32_t build = p.buildFlags | MODEL_FLAG_NO_IMPOSTOR | (p.options & OPTION_INTERFACE ? 0x8 : 0);
    const float* at = p.ghostFlags & AV_PENDING_WORLD ? p.position : p.owner->m_pos;
    HModel model = ModelCreateFromFile(p.filename, at, build, nullptr);
    ModelSetLayer(model, GHOST_LAYER);
    uint32_t point = ModelGetLinkPoint(model);
    uint32_t fileFlags = ModelGetFileFlags(model);
    // Linking needs all three: the record asks for it, the model has a link point and the file is
    // not aimed. Everything else becomes a ghost, and only ghosts get the tint and the scale.
    if (!(p.ghostFlags & AV_PENDING_LINK) || !point || fileFlags & FILE_FLAG_AIMED) {
        CGhost* ghost = MakeGhost(p, model, fileFlags);
        if (p.color) AvGhostSetTeamTint(ghost, p.color);
        if (p.ghostFlags & AV_PENDING_SCALE) AvGhostSetScale(ghost, p.owner->Radius() * RADIUS_SCALE);
    } else if (HModel parent = p.owner->m_model) {
        // A second copy goes into the right hand, and the changed point sends the first copy to
        // the left below. If the owner has no model, neither is linked and the new model is only
        // closed.
        if (point == POINT_BOTH_HANDS) {
            HModel second = ModelCreateFromFile(p.filename, at, build, nullptr);
            ModelLink(parent, POINT_RIGHT_HAND, second, LINK_MODE);
            HandleClose(HandleOf(second));
            point = POINT_LEFT_HAND;
        }
        ModelLink(parent, point, model, LINK_MODE);
    }
    HandleClose(HandleOf(model));
}

void AvCharDropPendingGhosts(const AvChar* owner, uint32_t agent) {
    PendingGhost* next;
    for (PendingGhost* curr = s_pending.waiting.Head(); curr; curr = next) {
        next = s_pending.waiting.Next(curr);
        // Target 0 means nobody, so agent 0 must not be compared; it would drop the waiting ghosts
        // that aim at no one.
        if (curr->owner == owner || (agent && curr->target == agent)) Free(curr);
    }
}

uint32_t AvCharPendingGhostCount() {
    uint32_t count = 0;
    for (PendingGhost* p = s_pending.waiting.Head(); p; p = s_pending.waiting.Next(p)) ++count;
    return count;
}

// The records live in the pool's memory, so they are unlinked and destroyed before the pool goes.
void AvCharPendingGhostsDestroy() {
    while (PendingGhost* pending = s_pending.waiting.Head()) Free(pending);
    PoolDestroy(&s_pending.pool, "PendingGhost");
}

// --- The view's own ghosts

void AvChar::AddGhost(const char16_t* fileName, uint32_t target) {
    PendingGhost* pending = AvCharNewPendingGhost(this, fileName);
    // The duration stays at the endless default, and the model is linked only if it has a link
    // point.
    pending->ghostFlags = AV_PENDING_LINK;
    pending->buildFlags = IsControlled() ? MODEL_FLAG_INTERFACE_SOUND : 0;
    pending->target = target;
    AvCharQueueGhost(pending);
}

void AvChar::AddGhostFromData(const ConstEffect* data, uint32_t target) {
    uint32_t file = AvCharEffectFile(data);
    if (!file) return;
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    AddGhost(path, target);
}

// --- Water: the splash of going in and the ripple that stays round the agent

namespace {

// The splash and the ripple of each water kind (the environment's water mode, 0 to 3).
constexpr uint32_t WATER_KINDS = 4;
constexpr uint32_t WATER_SPLASH_FILES[WATER_KINDS] = {0x1A3F4, 0x1A3F6, 0x1A3F8, 0x1A3FA};
constexpr uint32_t WATER_RIPPLE_FILES[WATER_KINDS] = {0x1A3F5, 0x1A3F7, 0x1A3F9, 0x1A3FB};
constexpr uint32_t RIPPLE_MOVING = 0x58EF8DB8;
constexpr uint32_t RIPPLE_STILL = 0xC45A93E0;
constexpr uint32_t RIPPLE_BUILD_FLAGS = 0xA;

}  // namespace

void AvChar::QueueWaterGhosts() {
    uint32_t kind = MapGetWaterMode();
    if (kind >= WATER_KINDS) kind = 0;  // the map's loader allows no other; a first kind is there
    char16_t path[3];
    MakeArchiveFilePath(WATER_SPLASH_FILES[kind], path);
    PendingGhost* splash = AvCharNewPendingGhost(this, path);
    splash->duration = 0;  // once through its sequence
    AvCharQueueGhost(splash);

    // The buffer can be reused: the splash has either been realized or let go of its name.
    MakeArchiveFilePath(WATER_RIPPLE_FILES[kind], path);
    PendingGhost* ripple = AvCharNewPendingGhost(this, path);
    ripple->options = GHOST_FLAG_WATER_EFFECT;
    ripple->buildFlags = RIPPLE_BUILD_FLAGS;
    // Naming its own agent as target lets a drop by agent id catch a waiting ripple too.
    ripple->target = m_agentId;
    ripple->sequence = m_animFlags & AV_CHAR_ANIM_MOVING ? RIPPLE_MOVING : RIPPLE_STILL;
    AvCharQueueGhost(ripple);
}

void AvChar::SetRippleMoving(bool moving) {
    if (!(m_viewFlags & AV_CHAR_IN_WATER)) return;
    if (CGhost* ripple = AvGhostFindWater(m_agentId)) AvGhostPlaySequence(ripple, moving ? RIPPLE_MOVING : RIPPLE_STILL);
}

// --- Effect records and skill files

const ConstEffect* AvCharEffectRecord(uint32_t effect) {
    if (effect < EFFECTS) return ConstEffectGet(effect);
    LogMsgA(2, "Effect %u out of range; no ghost", effect);
    return nullptr;
}

uint32_t AvCharEffectFile(const ConstEffect* data) {
    if (!data) return 0;
    // With file 5 and alternative 9, a special login gets 9 and others 5; with alternative 0 both
    // get 5.
    if (data->altFile && MissionCliIsLoginKindSpecial()) return data->altFile;
    return data->file;
}

void AvCharPreloadSkillFiles(uint32_t skill) {
    if (skill >= SKILLS) return;
    // The preload results are ignored because queueing a ghost asks again. Effect ids out of range
    // are skipped without the log line of AvCharEffectRecord.
    for (uint32_t effect : ConstSkillGet(skill)->effects) {
        if (effect >= EFFECTS) continue;
        if (uint32_t file = AvCharEffectFile(ConstEffectGet(effect))) {
            char16_t path[3];
            MakeArchiveFilePath(file, path);
            ModelPreloadFile(path);
        }
    }
}
