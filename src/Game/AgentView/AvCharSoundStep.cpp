// A character's footsteps: the foot-down events of the sequence it plays become footstep
// triggers; each step sounds by the surface under the foot and by the character's gait, the
// worn armour rattles, a footprint is laid and, under the controlled character, some grounds
// kick up a little ghost.
#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvFootprint.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSound.h"

namespace {

constexpr uint32_t EVENT_LEFT_FOOT = 2;
constexpr uint32_t EVENT_RIGHT_FOOT = 6;
constexpr uint32_t FOOT_LEFT = 0;
constexpr uint32_t FOOT_RIGHT = 1;
// A mission whose water is walked on as ground.
constexpr uint32_t MISSION_DRY_WATER = 677;
constexpr uint32_t SURFACE_SHALLOW_WATER = 32;
constexpr uint32_t SURFACE_DEEP_WATER = 36;
constexpr uint32_t SURFACE_PLAIN = 4;
constexpr uint32_t SURFACE_PLAIN_UPPER = 12;  // a walkable plane above the terrain
constexpr float SPLASH_LEAD = 0.06f;          // seconds of the walker's velocity ahead
constexpr uint32_t POINT_LEFT_FOOT = 0x0932A411;
constexpr uint32_t POINT_RIGHT_FOOT = 0x5F19F6F2;
constexpr uint32_t VIEW_SECOND_APPEARANCE = 0x200;  // view flag: the second appearance kind
constexpr uint32_t FOOTPRINT_KIND_PLAIN = 2;
constexpr uint32_t SLOT_ARMOUR_A = 3;
constexpr uint32_t SLOT_ARMOUR_B = 2;

// The ghost files that a step of the controlled character kicks up, by surface.
struct SurfaceSplash {
    uint32_t surface;
    uint32_t file;
};
constexpr SurfaceSplash s_surfaceSplashes[] = {{4, 0x1A3F0}, {24, 0x1A3F1}, {44, 0x1A3F2}, {48, 0x1A3F3}};

// Equipment flags (a composite part's or a model file's) and the sound flags they give.
struct SoundFlagBit {
    uint32_t source;
    uint32_t sound;
};
constexpr SoundFlagBit s_soundFlagBits[] = {{0x1, 0x1},   {0x10, 0x20},   {0x8, 0x40},    {0x80, 0x80},  {0x400, 0x4},
                                            {0x800, 0x2}, {0x100, 0x100}, {0x2000, 0x10}, {0x4000, 0x200}};
constexpr uint32_t SOUND_FLAGS_BARE = 0x8;

}  // namespace

void AvChar::AddFootstepTriggers() {
    uint32_t heard = MissionCliGetMap() == AV_MAP_GAME ? AV_CHAR_PARTY : AV_CHAR_OWN;
    if (!(m_viewFlags & heard)) return;
    // Foot-down points are sequence times; the model plays them at its time scale.
    float scale = m_timeScale > 0 ? m_timeScale : 1.0f;
    float left = EventTime(m_seqIndex, EVENT_LEFT_FOOT), right = EventTime(m_seqIndex, EVENT_RIGHT_FOOT);
    if (std::isfinite(left)) AddTrigger(left / scale, AV_TRIG_FOOTSTEP, FOOT_LEFT, 0);
    if (std::isfinite(right)) AddTrigger(right / scale, AV_TRIG_FOOTSTEP, FOOT_RIGHT, 0);
}

void AvChar::Footstep(uint32_t foot) {
    if (foot > FOOT_RIGHT) return;
    MapPoint at{m_pos[0], m_pos[1], (uint32_t)m_plane, 0};
    uint32_t surface;
    if (m_viewFlags & AV_CHAR_IN_WATER && MissionCliGetMissionId() != MISSION_DRY_WATER) {
        surface = m_viewFlags & AV_CHAR_DEEP_WATER ? SURFACE_DEEP_WATER : SURFACE_SHALLOW_WATER;
    } else {
        surface = MapGetSurfaceType(at);
        if (!surface) surface = m_plane == 0 ? SURFACE_PLAIN : SURFACE_PLAIN_UPPER;
    }
    bool local = IsControlled();
    if (local) {
        for (const SurfaceSplash& splash : s_surfaceSplashes) {
            if (splash.surface != surface) continue;
            char16_t path[3];
            MakeArchiveFilePath(splash.file, path);
            PendingGhost* pending = AvCharNewPendingGhost(nullptr, path);
            pending->ghostFlags = AV_PENDING_WORLD;
            pending->duration = 0;  // once through its sequence
            float velocity[3];
            GetVelocity(velocity);
            pending->position[0] = m_pos[0] + SPLASH_LEAD * velocity[0];
            pending->position[1] = m_pos[1] + SPLASH_LEAD * velocity[1];
            pending->position[2] = m_pos[2];
            AvCharQueueGhost(pending);
        }
    }
    // The sound tables know tile kinds 1 up; a map value below 4 has no sound.
    if (surface / 4) AvSoundPlayFootstep(m_model, foot, VisibleProfession(), surface / 4, m_pos, local);
    AvSoundPlayArmourStep(foot, EquipSoundFlags(SLOT_ARMOUR_A) | EquipSoundFlags(SLOT_ARMOUR_B), m_pos, local);

    float print[3] = {m_pos[0], m_pos[1], m_pos[2]};
    if (m_model && m_flags & AV_FLAG_ANIMATED) {
        Array<MathVec3> points;
        ModelGetActionPoints(m_model, foot == FOOT_RIGHT ? POINT_RIGHT_FOOT : POINT_LEFT_FOOT, &points, nullptr);
        if (points.Count()) {
            print[0] = points[0].x;
            print[1] = points[0].y;
            print[2] = points[0].z;
        }
    }
    uint32_t kind = m_viewFlags & VIEW_SECOND_APPEARANCE ? foot : FOOTPRINT_KIND_PLAIN + foot;
    AvFootprintAdd(at, print, m_facing, m_scale, kind);
}

uint32_t AvChar::EquipSoundFlags(uint32_t slot) const {
    uint32_t source = 0;
    if (m_playerId) source = m_composite && slot < AV_CHAR_SLOTS ? CpsGetSlotClassFlags(m_composite, slot) : 0;
    else source = m_model ? ModelGetFileFlags(m_model) : 0;
    uint32_t sound = 0;
    for (const SoundFlagBit& bit : s_soundFlagBits)
        if (source & bit.source) sound |= bit.sound;
    return sound ? sound : SOUND_FLAGS_BARE;
}
