// The combat music: once a second the foes near the focus point are weighed against the
// size of the player's party; an alert with enough foes starts the combat music, and calm
// (no damage for a while, or few foes left) ends it.
#include "Base/Rtl/Array.h"
#include "Engine/Sound/Snd.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvSound.h"
#include "Game/Const/ConstMusic.h"

namespace {

constexpr uint32_t FILTER_PARTY = 0x1F981;
constexpr uint32_t FILTER_FOES = 0x1F808;
constexpr uint32_t CHAR_BOSS = 0x800;
constexpr float FOE_RANGE_SQ = 2400.0f * 2400.0f;
constexpr float FOE_NEAR_SQ = 1200.0f * 1200.0f;
constexpr float CALM_SECONDS = 30.0f;
constexpr float CALM_QUIET_SECONDS = 5.0f;
constexpr float QUIET_INTENSITY = 0.1f;
constexpr float COMBAT_INTENSITY = 0.5f;
// Lies between the quiet and the starting intensity, so OnCallback can end combat that
// AvMusicUpdate would still hold.
constexpr float END_INTENSITY = 0.2f;
constexpr float INTENSE = 1.5f;
constexpr int32_t MODE_CALM = 0;
constexpr int32_t MODE_COMBAT = 2;

struct MusicState {
    float accumulated = 0;
    float intensity = 0;
    bool combat = false;
    // Starts at the limit, so no combat can begin until AvMusicResetCalm has been called.
    float calm = CALM_SECONDS;
    bool boss = false;
};
MusicState s_music;

struct Weigh {
    uint32_t party = 0;
    uint32_t foes = 0;
    bool boss = false;
};

// Adds one view to the tally behind param. Party levels count at any distance, foes only within
// 2400 of the focus point. A boss counts four times its level, and beyond 1200 the value drops to
// a third.
void WeighView(IAgentView::CAgentData* data, void* param) {
    if (data->m_type != AV_TYPE_CHAR) return;
    AvChar* view = (AvChar*)data;
    Weigh* w = (Weigh*)param;
    uint32_t level = AvCharGetLevel(view->m_agentId) & 0xff;
    float weight;
    if ((view->m_viewFlags & AV_CHAR_PARTY) && view->MatchFilter(FILTER_PARTY, &weight)) w->party += level;
    if (!view->MatchFilter(FILTER_FOES, &weight)) return;
    const float* p = AvManagerFocusPoint();
    float dx = view->m_pos[0] - p[0], dy = view->m_pos[1] - p[1], dz = view->m_pos[2] - p[2];
    float sq = dx * dx + dy * dy + dz * dz;
    if (sq >= FOE_RANGE_SQ) return;
    bool boss = (AvCharGetFlags(view->m_agentId) & CHAR_BOSS) != 0;
    uint32_t value = boss ? level * 4 : level;
    // Integer division: a level 20 boss at 1500 adds 80 / 3 = 26, while a level 2 foe there adds
    // nothing.
    if (sq > FOE_NEAR_SQ) value /= 3;
    w->foes += value;
    w->boss = w->boss || boss;
}

// Ends combat as soon as the intensity is low enough, without waiting for the calm time that
// AvMusicUpdate asks for.
void OnCallback(void*) {
    if (!s_music.combat || SndGetMusicMode() != MODE_COMBAT || s_music.intensity > END_INTENSITY) return;
    s_music.combat = false;
    SndSetMusicMode(MODE_CALM, 0);
}

}  // namespace

void AvMusicInit() {
    s_music = MusicState{};
    SndRegisterCallback(OnCallback, AV_MUSIC_CALLBACK_KEY, nullptr);
}

void AvMusicShutdown() { SndUnregisterCallback(AV_MUSIC_CALLBACK_KEY); }

void AvMusicUpdate(float elapsed) {
    bool boss = false;
    if (AvMapGetType() == AV_MAP_OUTPOST) {
        // No foes are weighed in an outpost; the zero intensity lets running combat end after five
        // calm seconds.
        s_music.intensity = 0;
    } else {
        s_music.accumulated += elapsed;
        if (s_music.accumulated >= 1) {
            s_music.accumulated = 0;
            Weigh w;
            AvManagerForEach(WeighView, &w);
            // At least 1, so an empty party does not divide by zero. Two level 20 members against
            // one near level 20 foe give 20 / 40 = 0.5, just enough to start combat.
            uint32_t party = w.party < 2 ? 1 : w.party;
            s_music.intensity = (float)w.foes / (float)party;
            boss = w.boss;
        }
    }
    s_music.calm += elapsed;
    if (s_music.combat) {
        // Combat ends after 30 calm seconds without an alert, or after 5 once the intensity is 0.1
        // or less, even during an alert. Starting takes 0.5, so values in between do not make it
        // flip back and forth.
        if ((!AvManagerIsAlert() && s_music.calm >= CALM_SECONDS) ||
            (s_music.intensity <= QUIET_INTENSITY && s_music.calm >= CALM_QUIET_SECONDS))
            s_music.combat = false;
    } else if (AvManagerIsAlert() && s_music.calm < CALM_SECONDS && s_music.intensity >= COMBAT_INTENSITY) {
        s_music.combat = true;
    }
    // Switches only between the calm and combat modes; music playing in another mode is left
    // alone.
    if (s_music.combat && SndGetMusicMode() == MODE_CALM) {
        SndSetValue(AV_MUSIC_VALUE_BOSS, 0);
        SndSetValue(AV_MUSIC_VALUE_INTENSE, 0);
        SndSetMusicMode(MODE_COMBAT, 0);
    } else if (!s_music.combat && SndGetMusicMode() == MODE_COMBAT) {
        SndSetValue(AV_MUSIC_VALUE_BOSS, boss);
        SndSetValue(AV_MUSIC_VALUE_INTENSE, s_music.intensity >= INTENSE);
        SndSetMusicMode(MODE_CALM, 0);
    }
    SndSetValue(AV_MUSIC_VALUE_COMBAT, s_music.combat);
}

// Opens the 30 second window in which an alert can start combat, and puts off both calm-based
// endings.
void AvMusicResetCalm() { s_music.calm = 0; }
float AvMusicCalmSeconds() { return s_music.calm; }
bool AvMusicIsCombat() { return s_music.combat; }
float AvMusicIntensity() { return s_music.intensity; }

// Leaves the combat flag as it is, so the next AvMusicUpdate may switch the mode again where the
// two disagree.
void AvMusicPlay(uint32_t music) {
    if (music >= CONST_MUSIC_COUNT) return;
    const ConstMusic& row = ConstGetMusic(music);
    SndSetMusicMode(row.mode, row.track);
}
