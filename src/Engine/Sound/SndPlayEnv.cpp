// Each playing sound's environment: its room sends from its category, and its occlusion
// from a line query through the map between the listener and the sound, eased towards the
// answer so a sound passing behind a wall fades rather than jumps.

#include <algorithm>

#include "Base/Rtl/Rand.h"
#include "Engine/Sound/SndPlay.h"
#include "Engine/Sound/SndPlayGlobals.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndStartInternal.h"

using namespace ISndPlay;

namespace {

// The ear sits this far above the listener's feet (z points down).
constexpr float SND_EAR_HEIGHT = 120.0f;
// Nearer than 240 units a sound is never occluded: the map's line test is not that fine.
constexpr float SND_OCCLUSION_MIN_SQ = 57600.0f;
// At 5995 units and beyond an occluded sound is at its quietest.
constexpr float SND_OCCLUSION_FAR_SQ = 35942400.0f;
// Blocked before this fraction of the way: occluded; a blocker near the sound is not.
constexpr float SND_OCCLUSION_NEAR_PART = 0.75f;
// The map's line test is costly: at most this many per update, except a sound's first.
constexpr int SND_OCCLUSION_QUERIES = 3;
constexpr uint32_t SND_MAP_QUERY_FLAGS = 0x1C;
constexpr float SND_OCCLUSION_EASE_PER_S = 0.5f;

int s_queries;
const SndMapQuery* s_mapQuery;  // registered by the map

}  // namespace

void ISndPlay::SndSendEnvironment(CSoundImp* sound) {
    SndSoundEnvProps& env = sound->m_envProps;
    bool reverb = SndGetReverbEnabled() != 0;
    env.room = env.roomHF = reverb ? sound->m_category->GetEffects() : SND_UNITS_SILENT;
    float now = SndGetNowSeconds();
    bool first = !sound->m_checked;
    if (sound->m_nextCheck < now) {
        const float* listener = SndGetListenerPosition();
        float ear[3] = {listener[0], listener[1], listener[2] - SND_EAR_HEIGHT};
        const float* pos = sound->m_info.position;
        float dx = pos[0] - ear[0], dy = pos[1] - ear[1], dz = pos[2] - ear[2];
        float d2 = dx * dx + dy * dy + dz * dz;
        float target = 1.0f;
        if (s_mapQuery && s_mapQuery->IsCreated() && reverb && d2 > SND_OCCLUSION_MIN_SQ && SndGetQuality() >= 3 &&
            (s_queries < SND_OCCLUSION_QUERIES || first)) {
            float fraction = 1.0f;
            bool occluded = s_mapQuery->QueryLine(ear, pos, SND_MAP_QUERY_FLAGS, &fraction, 0.0f) &&
                            fraction < SND_OCCLUSION_NEAR_PART;
            sound->m_nextCheck = now + (float)(1500 + RandRange(0, 500)) / 1000.0f;
            sound->m_checked = true;
            ++s_queries;
            if (occluded) target = 0.4f - 0.2f * std::clamp(d2 / SND_OCCLUSION_FAR_SQ, 0.0f, 1.0f);
        }
        sound->m_occlusionTarget = target;
    }
    float level = SndUnitsToVolume(env.occlusion);
    float target = sound->m_occlusionTarget;
    if (first) {
        level = target;
    } else {
        float step = SND_OCCLUSION_EASE_PER_S * SndGetElapsedSeconds();
        level = level < target ? std::min(level + step, target) : std::max(level - step, target);
    }
    int32_t units = SndVolumeToUnits(std::clamp(level, 0.0f, 1.0f));
    env.occlusion = std::min(units, SndGetEnvironmentUnits());
    SndClampSoundEnv(&env);
    SndGetDevice()->SetSoundEnvironment(sound->m_buffer, &env);
}

void SndUpdateSoundEnvironments() {
    s_queries = 0;
    for (CSoundImp* sound : s_queue)
        if (sound->m_buffer) SndSendEnvironment(sound);
}

void SndSetMapQuery(const SndMapQuery* query) { s_mapQuery = query; }
