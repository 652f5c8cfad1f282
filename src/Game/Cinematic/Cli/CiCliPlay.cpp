/*
 * Runs a parsed cinematic script against its clock. Begin records the sound volumes and sets the
 * starting camera, PlayTrack places one track's events on the clock, and Update moves the clock on
 * and hands due events to Execute. Camera statements go to key lists of their own, while the other
 * timed ones wait in m_timed, read from m_timedHead. Execute turns an event into a frame message
 * or a call to the sound, map, character or post-processing code; a Repeat goes back through
 * Trigger, which puts events into m_timed again. The destructor stops the sounds and resets lip
 * sync, alphas and fades.
 */
#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Cinematic/Cli/CiCliScript.h"

// Playback: beginning, tracks, the per-frame clock and the timed events it runs, the Repeat
// statement's re-scheduling, and the script's end, which gives back what playback changed
// (lip sync, sounds, character alphas, post-processing, sound volumes).

namespace {

constexpr uint32_t CINE_TEXT_SAY = 754;
// Say statements carry no duration, so their captions and the follow-up line are sent with this
// fixed time in milliseconds.
constexpr uint32_t CINE_SAY_MS = 10000;

struct CineFadeColour {
    uint8_t r, g, b, a;
    uint32_t mode;
};

const CineFadeColour FADE_COLOURS[10] = {
    {0, 0, 0, 255, 7},    {0, 24, 3, 140, 7},    {0, 0, 0, 85, 7},      {40, 140, 255, 35, 4}, {0, 5, 30, 70, 7},
    {255, 85, 0, 20, 4},  {240, 0, 80, 90, 4},   {94, 38, 18, 255, 7},  {255, 255, 255, 240, 4},
    {255, 255, 255, 255, 4},
};

// Rows past the table are opaque black.
CineFadeColour CineFadeColourRow(uint32_t row) { return row < 10 ? FADE_COLOURS[row] : CineFadeColour{0, 0, 0, 255, 7}; }

// Packs alpha into the top byte, then red, green and blue: row 1 of the table, {0, 24, 3, 140},
// gives 0x8C001803. The mode is not part of the result and travels separately.
uint32_t CineArgb(const CineFadeColour& c) { return (uint32_t)c.a << 24 | (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b; }

// Sound categories of the statement to sound types.
const uint32_t CATEGORY_TYPES[CINE_SOUND_CATEGORIES] = {0, 1, 3, 4};

// The one follow-up line, posted when a voice reaches its script's callback event.
std::u16string s_followUp;

// Kinds that Trigger schedules again as they stand. Sounds, camera keys and post-processing are
// left out, so they run only when PlayTrack schedules them. Repeat is left out too, because
// Trigger has to give it a new count.
bool CineRepeats(uint32_t kind) {
    switch (kind) {
    case CINE_MARKER: case CINE_FADE_IN: case CINE_FADE_OUT: case CINE_FADE_OUT_COLOUR: case CINE_CAPTION:
    case CINE_CHARACTER_SAY: case CINE_CHARACTER_SAY_FOLLOW_UP: case CINE_CHARACTER_ANIMATE:
    case CINE_CHARACTER_ANIMATE_LOOP_BEGIN: case CINE_CHARACTER_ANIMATE_STOP: case CINE_CHARACTER_SEQUENCE:
    case CINE_CHARACTER_SEQUENCE_STOP: case CINE_CHARACTER_SEQUENCE_WEIGHT: case CINE_CHARACTER_SEQUENCE_ALT:
    case CINE_TITLE_CARD: case CINE_TERRAIN_SWITCH:
        return true;
    default:
        return false;
    }
}

// Two ranges, 23 to 26 and 29 to 33. The gap holds the two camera height kinds, which set a plain
// offset in Execute and therefore have to stay timed events.
bool CineIsCameraKind(uint32_t kind) {
    return (kind >= CINE_CAMERA_ANGLE && kind <= CINE_CAMERA_FOV_START) ||
           (kind >= CINE_LOOK_AT_CHARACTER_FOLLOW && kind <= CINE_LOOK_AT_CHARACTER_TRACK);
}

// Kinds that never become timed events: positions are defined while parsing.
bool CineIsTimedKind(uint32_t kind) {
    return kind != CINE_POSITION_DEFINE && kind != CINE_POSITION_DEFINE_ON_GROUND && !CineIsCameraKind(kind);
}

}  // namespace

// Copies the line, so the caller's text need not outlive the call; null or empty text turns the
// follow-up off.
void CineSetFollowUp(const char16_t* line) { s_followUp = line ? line : u""; }

// Posting leaves the line in place, so a further callback posts it again until another line is set
// or the script is destroyed.
void CineSoundCallback(void*) {
    if (s_followUp.empty()) return;
    CiCliCaptionMsg msg = {s_followUp.c_str(), CINE_SAY_MS};
    FrameBroadcastMsg(CI_CLI_MSG_CAPTION, &msg, nullptr);
}

// Has to run before the first Update: the volumes must be saved before a volume statement
// executes, or RestoreVolumes would hand back zeros or changed values.
void CCineScript::Begin() {
    m_flags |= CINE_SCRIPT_BEGUN;
    for (uint32_t type = 0; type < CINE_SOUND_TYPES; ++type) {
        m_savedVolumes[type] = SndGetTypeVolume(type);
        SndFadeTypeVolume(type, 1.0f, 0);
    }
    ReadCamera();
    m_fovStart = m_cameraFov = CINE_DEFAULT_FOV;
    m_cameraAngle = m_angleStart;
    for (int i = 0; i < 3; ++i) m_cameraLookAt[i] = m_lookAtStart[i];
}

// Adds a track to whatever is already scheduled; nothing pending is removed. An unknown track
// number is ignored, and a number the script skipped has a count of 0 and adds no events of its
// own.
void CCineScript::PlayTrack(uint32_t track) {
    if (track >= m_tracks.size()) return;
    // Track 1 restarts the clock and puts the camera back to its start values. This has to come
    // before the keys below are added, because they take both the time and the camera from here.
    if (track == 1) {
        m_time = 0;
        ReadCamera();
        m_fovStart = CINE_DEFAULT_FOV;
        m_cameraAngle = m_angleStart;
        m_cameraFov = m_fovStart;
        for (int i = 0; i < 3; ++i) m_cameraLookAt[i] = m_lookAtStart[i];
        m_flags |= CINE_SCRIPT_TRACK1;
    }
    // The track's first camera keys move from where the camera is.
    if (track != 0) {
        AddAngleKey(m_time, CINE_CAMERA_ANGLE, 0, m_cameraAngle);
        AddFovKey(m_time, CINE_CAMERA_FOV, 0, m_cameraFov, 0);
        AddLookAtKey(m_time, CINE_LOOK_AT_POSITION, CINE_KEY_RESOLVED, 0, 0, 0, m_cameraLookAt);
    }
    const CineTrack& t = m_tracks[track];
    // Event times count from the track's start, so they are moved onto the script's clock: a track
    // started at 12 s with an event at 1.5 s makes it due at 13.5 s.
    for (uint32_t i = t.first; i < t.first + t.count; ++i) {
        const CineEvent& event = m_events[i];
        if (CineIsCameraKind(event.kind)) AddCameraKey(m_time + event.time, event);
        else if (CineIsTimedKind(event.kind)) AddTimed(m_time + event.time, event.kind, event.key, event.param);
    }
    // A list without a current key starts at its first one. A list that already has a current key
    // keeps its index, so starting another track does not throw the camera back to old keys.
    if (!m_hasAngle && !m_angleKeys.empty()) m_hasAngle = true, m_eventAngle = 0;
    if (!m_hasFov && !m_fovKeys.empty()) m_hasFov = true, m_eventFov = 0;
    if (!m_hasLookAt && !m_lookAtKeys.empty()) m_hasLookAt = true, m_eventLookAt = 0;
}

// Appends without searching for a place, and copies three of the four parameter slots. The fourth
// is not available to Execute.
void CCineScript::AddTimed(float time, uint32_t kind, uint32_t key, const CineParam* param) {
    m_timed.push_back(CineTimedEvent{time, kind, key, {param[0], param[1], param[2]}});
}

// Into time order, searching on from the previous insertion, before the first later event.
void CCineScript::InsertTimed(uint32_t* after, float time, uint32_t kind, uint32_t key, const CineParam* param) {
    // Repeats that schedule further repeats of one key multiply with every pass: a script's
    // repeated events are counted, so it cannot make the player's work grow without end.
    if (m_repeated >= CINE_REPEATED_MAX) {
        LOG_ONCE(LOG_ERROR, u"Cinematic: more than %u repeated events; the rest are dropped", CINE_REPEATED_MAX);
        return;
    }
    // The count never goes down, so the limit covers the script's whole life and not one pass.
    ++m_repeated;
    // Entries before m_timedHead have already run, so an event placed there would be skipped and
    // would also shift the head onto the wrong entry.
    uint32_t at = *after < m_timedHead ? m_timedHead : *after;
    while (at < m_timed.size() && m_timed[at].time <= time) ++at;
    m_timed.insert(m_timed.begin() + at, CineTimedEvent{time, kind, key, {param[0], param[1], param[2]}});
    *after = at + 1;
}

// Adds the elapsed seconds, steps the camera keys that are due, then runs due events in list
// order. The m_has flags are tested first because the indexes mean nothing while a list has no
// current key. Repeated events that are already due run in the same loop, so one long frame
// catches up on several passes.
void CCineScript::Update(float elapsed) {
    m_time += elapsed;
    if (m_hasAngle && m_angleKeys[m_eventAngle].time <= m_time) UpdateAngle();
    if (m_hasFov && m_fovKeys[m_eventFov].time <= m_time) UpdateFov();
    if (m_hasLookAt && m_lookAtKeys[m_eventLookAt].time <= m_time) UpdateLookAt();
    while (m_timedHead < m_timed.size() && m_timed[m_timedHead].time <= m_time) {
        // Taken by value, with the head moved on first: a Repeat inserts into m_timed, which can
        // move its storage and would leave a reference dangling.
        CineTimedEvent event = m_timed[m_timedHead++];
        Execute(event);  // may insert (Repeat) or clear the list (never: only StopCamera does)
    }
    // Passed events go in bulk, so the list's front does not grow over a long cinematic.
    if (m_timedHead == m_timed.size() || m_timedHead >= CINE_TRIM) {
        // The head is an index from the front of the list, so it must return to 0 together with
        // the erase.
        m_timed.erase(m_timed.begin(), m_timed.begin() + m_timedHead);
        m_timedHead = 0;
    }
    TrimKeys();
}

// Schedules the events sharing the key once more, each at its own offset from the given time. For
// a track started at 0 with a caption at 2 s and a Repeat of 2 at 8 s, the caption comes again at
// 10 s and 18 s, and the Repeat at 16 s and 24 s with counts 1 and 0; the last does nothing.
// Without key bytes every key is 0, so every event in the script matches.
void CCineScript::Trigger(float time, uint32_t key, uint32_t count) {
    uint32_t after = m_timedHead;
    for (const CineEvent& event : m_events) {
        if (event.key != key) continue;
        if (CineRepeats(event.kind)) {
            InsertTimed(&after, time + event.time, event.kind, event.key, event.param);
        } else if (event.kind == CINE_REPEAT) {
            CineParam param[3] = {};
            // The lowered count replaces the one in the statement; copying the statement's own
            // would start the full number again on each pass.
            param[0].u = count;
            InsertTimed(&after, time + event.time, event.kind, event.key, param);
        }
    }
}

// A character takes precedence over a position. When the token is not bound, its agent does not
// validate or the position is not defined, the sound still plays, but without a place in the
// world.
void CCineScript::PlaySound(uint32_t playFlags, uint32_t file, uint32_t volume, const uint32_t* character,
                            const uint32_t* position) {
    if (!file) return;
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    HSound sound = {};
    playFlags |= SND_FLAG_HIGH_PRIORITY;
    if (!character) {
        const float* point = position ? PositionToken(*position) : nullptr;
        sound = point ? SndPlay3d(path, playFlags, point, 0) : SndPlay(path, playFlags);
    } else {
        // Of the flag values Execute passes, only the voice value 4 has neither low bit set, so a
        // character's voice gets the filter and a character's sound effect does not.
        if (!(playFlags & 3)) playFlags |= SND_FLAG_FILTER;
        const CineBinding* binding = Binding(*character);
        if (binding && AvValidate(binding->agent)) {
            float point[3];
            AvGetPosition(binding->agent, point);
            sound = SndPlay3d(path, playFlags, point, 0);
        } else {
            sound = SndPlay(path, playFlags);
        }
    }
    // The volume is a percentage, so 40 sets 0.4; 100 or more leaves the sound as it started.
    if (sound && volume < 100) SndSetVolume(sound, (float)volume * 0.01f);
    // Stored even when null, so that after a call with a file the last entry belongs to that call.
    // The destructor skips the null ones.
    m_sounds.push_back(sound);
}

// The first switch looks up the bound character for the kinds whose first parameter is a character
// token. The result is null for an unbound token, so each use below has to test it.
void CCineScript::Execute(const CineTimedEvent& e) {
    const CineParam* p = e.param;
    const CineBinding* bound = nullptr;
    switch (e.kind) {
    case CINE_SOUND_AT_CHARACTER: case CINE_VOICE_AT_CHARACTER: case CINE_CAMERA_HEIGHT_FROM_CHARACTER:
    case CINE_CHARACTER_ALPHA: case CINE_CHARACTER_SAY: case CINE_CHARACTER_SAY_FOLLOW_UP:
    case CINE_CHARACTER_SHEATHE_WEAPONS: case CINE_CHARACTER_ANIMATE: case CINE_CHARACTER_ANIMATE_LOOP_BEGIN:
    case CINE_CHARACTER_ANIMATE_OFFSET: case CINE_CHARACTER_ANIMATE_LOOP_BEGIN_OFFSET: case CINE_CHARACTER_ANIMATE_STOP:
    case CINE_CHARACTER_SEQUENCE: case CINE_CHARACTER_SEQUENCE_STOP: case CINE_CHARACTER_SEQUENCE_WEIGHT:
    case CINE_CHARACTER_SEQUENCE_ALT:
        bound = Binding(p[0].u);
        break;
    default:
        break;
    }
    switch (e.kind) {
    case CINE_FADE_IN: {
        CiCliFadeInMsg msg = {(float)p[0].u / 1000.0f};
        FrameBroadcastMsg(CI_CLI_MSG_FADE_IN, &msg, nullptr);
        break;
    }
    case CINE_FADE_OUT:
    case CINE_FADE_OUT_COLOUR: {
        // A plain fade-out has no colour parameter and takes row 0, opaque black.
        CineFadeColour colour = CineFadeColourRow(e.kind == CINE_FADE_OUT ? 0 : p[1].u);
        CiCliFadeOutMsg msg = {(float)p[0].u * 0.001f, CineArgb(colour), colour.mode};
        FrameBroadcastMsg(CI_CLI_MSG_FADE_OUT, &msg, nullptr);
        break;
    }
    case CINE_SOUND_CATEGORY_VOLUME:
        // Checked when parsed.
        SndFadeTypeVolume(CATEGORY_TYPES[p[0].u], (float)p[1].u / 100.0f, p[2].u);
        m_flags |= CINE_SCRIPT_VOLUMES;
        break;
    case CINE_SOUND: PlaySound(1, p[0].u, p[1].u, nullptr, nullptr); break;
    case CINE_SOUND_ALT: PlaySound(3, p[0].u, p[1].u, nullptr, nullptr); break;
    case CINE_VOICE: PlaySound(4, p[0].u, p[1].u, nullptr, nullptr); break;
    case CINE_SOUND_AT_CHARACTER: PlaySound(1, p[1].u, p[2].u, &p[0].u, nullptr); break;
    case CINE_SOUND_AT_POSITION: PlaySound(1, p[1].u, p[2].u, nullptr, &p[0].u); break;
    case CINE_VOICE_AT_CHARACTER:
        PlaySound(4, p[1].u, p[2].u, &p[0].u, nullptr);
        // PlaySound returns without storing anything when the file is 0, so the file is tested
        // here before back() is read; otherwise lip sync would follow an earlier sound or read an
        // empty list.
        if (bound && p[1].u) {
            AvCharSetLipSync(bound->agent, m_sounds.back());
            m_lipSyncAgents.push_back(bound->agent);
        }
        break;
    case CINE_ENVIRONMENT_FADE: MapEnvFade(p[0].u, p[1].u, (float)p[2].u / 1000.0f); break;
    case CINE_CAMERA_EFFECT: {
        CiCliCameraEffectMsg msg = {(float)p[0].u * 0.01f * 32.0f, (float)p[1].u / 1000.0f};
        FrameBroadcastMsg(CI_CLI_MSG_CAMERA_EFFECT, &msg, nullptr);
        break;
    }
    case CINE_CAMERA_EFFECT_EX: {
        CiCliCameraEffectExMsg msg = {(float)p[0].u, (float)p[1].u * 0.01f, (float)p[2].u / 1000.0f};
        FrameBroadcastMsg(CI_CLI_MSG_CAMERA_EFFECT_EX, &msg, nullptr);
        break;
    }
    case CINE_CAMERA_HEIGHT_FROM_CHARACTER:
        if (!bound) break;
        if (!AvValidate(bound->agent)) {
            LogMsg(LOG_ERROR, u"Character token %d invalid agent", p[0].u);
            break;
        }
        // Only the height beyond 80 counts: a character 95 high gives an offset of 15. It is
        // measured once and stays until the reset statement or another character replaces it.
        m_heightOffset = AvGetHeight(bound->agent) - 80.0f;
        break;
    case CINE_CAMERA_HEIGHT_RESET: m_heightOffset = 0; break;
    case CINE_CAPTION: {
        // The statement gives seconds and the message takes milliseconds, so 4 becomes 4000.
        CiCliCaptionMsg msg = {String(p[0].u), p[1].u * 1000};
        FrameBroadcastMsg(CI_CLI_MSG_CAPTION, &msg, nullptr);
        break;
    }
    case CINE_CHARACTER_ALPHA:
        if (bound) AvCharFade(bound->agent, (float)p[1].u / 100.0f, p[2].u);
        break;
    case CINE_CHARACTER_SAY:
    case CINE_CHARACTER_SAY_FOLLOW_UP: {
        if (!bound) break;
        const char16_t* name = String(bound->name);
        CiCliCaptionMsg msg = {TextCodeFormat(CINE_TEXT_SAY, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED2, String(p[1].u),
                                              TEXT_PARAM_END),
                               CINE_SAY_MS};
        FrameBroadcastMsg(CI_CLI_MSG_CAPTION, &msg, nullptr);
        if (e.kind == CINE_CHARACTER_SAY_FOLLOW_UP)
            CineSetFollowUp(TextCodeFormat(CINE_TEXT_SAY, TEXT_PARAM_CODED1, name, TEXT_PARAM_CODED2, String(p[2].u),
                                           TEXT_PARAM_END));
        break;
    }
    case CINE_CHARACTER_SHEATHE_WEAPONS:
        if (bound) AvCharResetWeapons(bound->agent, p[1].u);
        break;
    case CINE_CHARACTER_ANIMATE_OFFSET:
    case CINE_CHARACTER_ANIMATE_LOOP_BEGIN_OFFSET:
        if (!p[2].u)
            LogMsg(LOG_ERROR, e.kind == CINE_CHARACTER_ANIMATE_OFFSET
                                  ? u"CharacterAnimateOffset will choose a random animation if offset is 0!"
                                  : u"CharacterAnimateLoopBeginOffset will choose a random animation if offset is 0!");
        if (bound) AvCharPlayAnimation(bound->agent, p[1].u, e.kind == CINE_CHARACTER_ANIMATE_LOOP_BEGIN_OFFSET, p[2].u);
        break;
    case CINE_CHARACTER_ANIMATE:
    case CINE_CHARACTER_ANIMATE_LOOP_BEGIN:
        if (bound) AvCharPlayAnimation(bound->agent, p[1].u, e.kind == CINE_CHARACTER_ANIMATE_LOOP_BEGIN, 0);
        break;
    case CINE_CHARACTER_ANIMATE_STOP:
        if (bound) AvCharStopAnimation(bound->agent);
        break;
    case CINE_CHARACTER_SEQUENCE:
    case CINE_CHARACTER_SEQUENCE_ALT:
        if (bound) AvCharPlaySequence(bound->agent, p[1].u, e.kind == CINE_CHARACTER_SEQUENCE_ALT);
        break;
    case CINE_CHARACTER_SEQUENCE_STOP:
        if (bound) AvCharStopSequence(bound->agent, p[1].u);
        break;
    case CINE_CHARACTER_SEQUENCE_WEIGHT:
        if (bound) AvCharSetSequenceWeight(bound->agent, p[1].u, (float)p[2].u / 100.0f);
        break;
    case CINE_TITLE_CARD: {
        CiCliTitleCardMsg msg = {String(p[0].u), String(p[1].u), p[2].u};
        FrameBroadcastMsg(CI_CLI_MSG_TITLE_CARD, &msg, nullptr);
        break;
    }
    case CINE_POST_FADE_IN: PostProcFadeIn((float)p[0].u / 1000.0f); break;
    case CINE_POST_LEVEL: PostProcSetBloomAmount((float)p[0].u / 100.0f); break;
    case CINE_POST_AMOUNTS: PostProcSetAmounts((float)p[0].u / 100.0f, (float)p[1].u / 100.0f); break;
    case CINE_POST_FADE_OUT: PostProcFadeOut((float)p[0].u / 1000.0f); break;
    case CINE_POST_TINT: {
        CineFadeColour c = CineFadeColourRow(p[2].u);
        const uint8_t bgr[3] = {c.b, c.g, c.r};  // the post-processing takes blue, green, red
        PostProcSetTint((float)p[0].u / 100.0f, bgr, (float)p[1].u / 100.0f);
        break;
    }
    case CINE_TERRAIN_SWITCH: MapSetTerrainSwitch(p[0].u); break;
    case CINE_REPEAT:
        // Uses the event's due time and not the current clock, so that frame length does not make
        // the repeats drift. A count of 0 ends the chain, and testing it first keeps the
        // subtraction from wrapping.
        if (p[0].u) Trigger(e.time, e.key, p[0].u - 1);
        break;
    default:
        break;  // Marker and kinds without an action
    }
}

// Does nothing unless a volume statement ran, so volumes changed elsewhere in the meantime are
// left alone. The saved values are not applied by the destructor, so this has to be called while
// the script still exists.
void CCineScript::RestoreVolumes() {
    if (!(m_flags & CINE_SCRIPT_VOLUMES)) return;
    for (uint32_t type = 0; type < CINE_SOUND_TYPES; ++type) {
        SndSetTypeVolume(type, m_savedVolumes[type]);
        SndFadeTypeVolume(type, 1.0f, 0);
    }
}

// Lip sync is cleared before the sounds it was given are stopped and their handles closed.
CCineScript::~CCineScript() {
    for (uint32_t agent : m_lipSyncAgents) AvCharClearLipSync(agent);
    for (HSound sound : m_sounds) {
        if (!sound) continue;
        SndStop(sound, 500);
        HandleClose(HandleOf(sound));
    }
    SndSetValue(CINE_SOUND_SETTING, 0);
    SndUnregisterCallback(CINE_SOUND_CALLBACK_KEY);
    // The bound characters of the token list get their alpha back (a token bound twice
    // twice, harmlessly).
    for (uint32_t token : m_tokenList) {
        const CineBinding* binding = Binding(token);
        if (binding) AvCharFade(binding->agent, 1.0f, 0);
    }
    // The follow-up line is shared by all scripts, so it would otherwise outlive this one and be
    // posted by a later callback.
    s_followUp.clear();
    PostProcFadeOut(0);
    for (uint32_t type = 0; type < CINE_SOUND_TYPES; ++type) SndFadeTypeVolume(type, 1.0f, 250);
}
