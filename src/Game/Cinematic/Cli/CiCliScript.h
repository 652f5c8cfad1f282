// A cinematic script: the statements parsed from the server's script data, the tracks that
// index them, the bound characters and defined positions, the events due by time and the
// camera's three key lists. Owned by the cinematic context; game thread only.
#pragma once

#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "Engine/Sound/SndPlay.h"

// Script flags.
enum CineScriptFlag : uint32_t {
    CINE_SCRIPT_TRACK1 = 0x01,       // track 1 has started (camera reset)
    CINE_SCRIPT_INTERPOLATE = 0x02,  // the look-at moves towards its next key
    CINE_SCRIPT_VOLUMES = 0x04,      // a statement changed the sound types' volumes
    CINE_SCRIPT_BEGUN = 0x08,
    CINE_SCRIPT_END = 0x10,
};

// Camera key flags.
enum CineKeyFlag : uint32_t {
    CINE_KEY_EASE_IN = 0x01,
    CINE_KEY_TURN_DOWN = 0x02,
    CINE_KEY_TURN_UP = 0x04,
    CINE_KEY_EASE_OUT = 0x08,
    CINE_KEY_HOLD = 0x10,
    CINE_KEY_INTERPOLATE = 0x20,
    CINE_KEY_FOLLOW = 0x40,
    CINE_KEY_RESOLVED = 0x80,
};

constexpr uint32_t CINE_SOUND_CATEGORIES = 4;
// The sound callback a voice's script fires for the follow-up line, and the sound setting
// that is 1 while a script exists.
constexpr uint32_t CINE_SOUND_CALLBACK_KEY = 0x9F04894D;
constexpr uint32_t CINE_SOUND_SETTING = 0x302FD00D;
// Events a script's Repeat statements may schedule again in all; past it they are dropped.
constexpr uint32_t CINE_REPEATED_MAX = 4096;
// Passed events and camera keys are dropped in batches of this many.
constexpr uint32_t CINE_TRIM = 256;
constexpr uint32_t CINE_SOUND_TYPES = 5;
constexpr float CINE_PI = std::numbers::pi_v<float>;
// The float turn held in a double, so that the yaw sums made with it round as they always have.
constexpr double CINE_TWO_PI = 2.0 * double(CINE_PI);
constexpr float CINE_DEFAULT_FOV = 1.308997f;  // 75 degrees
constexpr float CINE_MIN_FOV = 0.5235988f;     // 30 degrees
constexpr float CINE_MAX_OUTPUT_FOV = 2.3561945f;  // 135 degrees

// Statement kinds the player acts on.
enum CineKind : uint32_t {
    CINE_MARKER = 1,
    CINE_POSITION_DEFINE = 8,
    CINE_POSITION_DEFINE_ON_GROUND = 9,
    CINE_FADE_IN = 10,
    CINE_FADE_OUT = 11,
    CINE_FADE_OUT_COLOUR = 12,
    CINE_SOUND_CATEGORY_VOLUME = 13,
    CINE_SOUND = 14,
    CINE_SOUND_AT_CHARACTER = 15,
    CINE_SOUND_ALT = 16,
    CINE_SOUND_AT_POSITION = 17,
    CINE_VOICE = 18,
    CINE_VOICE_AT_CHARACTER = 19,
    CINE_ENVIRONMENT_FADE = 20,
    CINE_CAMERA_EFFECT = 21,
    CINE_CAMERA_EFFECT_EX = 22,
    CINE_CAMERA_ANGLE = 23,
    CINE_CAMERA_ANGLE_START = 24,
    CINE_CAMERA_FOV = 25,
    CINE_CAMERA_FOV_START = 26,
    CINE_CAMERA_HEIGHT_FROM_CHARACTER = 27,
    CINE_CAMERA_HEIGHT_RESET = 28,
    CINE_LOOK_AT_CHARACTER_FOLLOW = 29,
    CINE_LOOK_AT_POSITION = 30,
    CINE_LOOK_AT_POSITION_RELATIVE = 31,
    CINE_LOOK_AT_START = 32,
    CINE_LOOK_AT_CHARACTER_TRACK = 33,
    CINE_CAPTION = 34,
    CINE_CHARACTER_ALPHA = 37,
    CINE_CHARACTER_SAY = 40,
    CINE_CHARACTER_SAY_FOLLOW_UP = 41,
    CINE_CHARACTER_SHEATHE_WEAPONS = 44,
    CINE_CHARACTER_ANIMATE = 50,
    CINE_CHARACTER_ANIMATE_LOOP_BEGIN = 51,
    CINE_CHARACTER_ANIMATE_OFFSET = 52,
    CINE_CHARACTER_ANIMATE_LOOP_BEGIN_OFFSET = 53,
    CINE_CHARACTER_ANIMATE_STOP = 54,
    CINE_CHARACTER_SEQUENCE = 55,
    CINE_CHARACTER_SEQUENCE_STOP = 56,
    CINE_CHARACTER_SEQUENCE_WEIGHT = 57,
    CINE_CHARACTER_SEQUENCE_ALT = 58,
    CINE_TITLE_CARD = 76,
    CINE_POST_FADE_IN = 82,
    CINE_POST_LEVEL = 83,
    CINE_POST_AMOUNTS = 84,
    CINE_POST_FADE_OUT = 85,
    CINE_POST_TINT = 86,
    CINE_TERRAIN_SWITCH = 89,
    CINE_REPEAT = 90,
};

// One parameter slot: an integer or a float by statement kind.
union CineParam {
    uint32_t u;
    float f;
};

struct CineEvent {
    uint32_t kind;
    uint32_t key;  // 0 when the script has no key bytes
    uint32_t track;
    float time;  // seconds from the track's start
    CineParam param[4];
};

struct CineTrack {
    uint32_t first;
    uint32_t count;
};

struct CineTimedEvent {
    float time;  // on the script's clock
    uint32_t kind;
    uint32_t key;
    CineParam param[3];
};

struct CineAngle {
    float distance, yaw, pitch;
    uint32_t flagWord;
};

struct CineAngleKey {
    float time;
    uint32_t kind;
    uint32_t flags;
    CineAngle angle;
};

struct CineFovKey {
    float time;
    uint32_t kind;
    uint32_t flags;
    float fov;
    uint32_t flagWord;
};

struct CineLookAtKey {
    float time;
    uint32_t kind;
    uint32_t flags;
    uint32_t token;
    uint32_t flagWord;
    uint32_t token2;
    float position[3];
};

struct CineBinding {
    uint32_t agent;
    uint32_t name;  // index of the bound name in the strings
};

class CCineScript {
public:
    // Parses data (null or empty: an empty script, logged); registers the sound callback.
    CCineScript(const uint8_t* data, uint32_t bytes);
    ~CCineScript();
    CCineScript(const CCineScript&) = delete;
    CCineScript& operator=(const CCineScript&) = delete;

    void BindCharacter(uint32_t token, uint32_t agent, const char16_t* name);
    void Begin();
    void PlayTrack(uint32_t track);
    void Update(float elapsed);
    // Camera output; flags gains 2 while the look-at interpolates.
    void GetCamera(float position[3], float lookAt[3], float* fov, uint32_t* flags);
    void StopCamera();
    // Gives the sound types the volumes they had when playback began, when a statement
    // changed them.
    void RestoreVolumes();
    // Pending timed events (the end waits for none).
    bool HasTimedEvents() const { return m_timedHead < m_timed.size(); }

    uint32_t m_flags = 0;
    float m_time = 0;

    // What tests and the fuzz target look at.
    const std::vector<CineEvent>& Events() const { return m_events; }
    const std::vector<CineTrack>& Tracks() const { return m_tracks; }
    const std::vector<uint32_t>& TokenList() const { return m_tokenList; }
    const CineAngle& CameraAngle() const { return m_cameraAngle; }
    const float* PositionToken(uint32_t token) const;
    const CineBinding* Binding(uint32_t token) const;
    const char16_t* String(uint32_t index) const { return m_strings.data() + index; }

private:
    bool Parse(const uint8_t* data, uint32_t bytes);
    bool ParseStatement(const uint8_t* data, uint32_t bytes, uint32_t* cursor);
    void BuildTracks();
    uint32_t AddString(const char16_t* text, uint32_t units);

    // Playback (CiCliPlay.cpp).
    void AddTimed(float time, uint32_t kind, uint32_t key, const CineParam* param);
    void InsertTimed(uint32_t* after, float time, uint32_t kind, uint32_t key, const CineParam* param);
    void Execute(const CineTimedEvent& event);
    void Trigger(float time, uint32_t key, uint32_t count);
    void PlaySound(uint32_t playFlags, uint32_t file, uint32_t volume, const uint32_t* character,
                   const uint32_t* position);

    // Camera (CiCliCamera.cpp).
    void ReadCamera();
    void AddCameraKey(float time, const CineEvent& event);
    void AddAngleKey(float time, uint32_t kind, uint32_t flags, const CineAngle& angle);
    void AddFovKey(float time, uint32_t kind, uint32_t flags, float fov, uint32_t flagWord);
    void AddLookAtKey(float time, uint32_t kind, uint32_t flags, uint32_t token, uint32_t flagWord, uint32_t token2,
                      const float* position);
    void UpdateAngle();
    void UpdateFov();
    void UpdateLookAt();
    void PrepareAngles(CineAngleKey& current, CineAngleKey& next);
    void ResolveLookAt(CineLookAtKey& key);
    void ResolveFov(CineFovKey& key);
    void ClearKeys();
    void TrimKeys();

    uint32_t m_headerFlag = 0;
    std::vector<CineEvent> m_events;
    std::vector<CineTrack> m_tracks;
    std::vector<char16_t> m_strings;
    std::unordered_map<uint32_t, CineBinding> m_characters;
    std::vector<uint32_t> m_tokenList;
    struct Position {
        float xyz[3];
    };
    std::unordered_map<uint32_t, Position> m_positions;

    // Timed events in due order from m_timedHead; passed ones are dropped in bulk.
    std::vector<CineTimedEvent> m_timed;
    uint32_t m_timedHead = 0;
    uint32_t m_repeated = 0;

    // Camera keys; index 0 of each list (from its head) is the current key.
    std::vector<CineAngleKey> m_angleKeys;
    std::vector<CineFovKey> m_fovKeys;
    std::vector<CineLookAtKey> m_lookAtKeys;
    uint32_t m_eventAngle = 0, m_eventFov = 0, m_eventLookAt = 0;  // index of the current key
    bool m_hasAngle = false, m_hasFov = false, m_hasLookAt = false;

    std::vector<uint32_t> m_lipSyncAgents;
    std::vector<HSound> m_sounds;
    float m_savedVolumes[CINE_SOUND_TYPES] = {};

    CineAngle m_cameraAngle = {};
    float m_cameraFov = CINE_DEFAULT_FOV;
    float m_cameraLookAt[3] = {};
    CineAngle m_angleStart = {};
    float m_fovStart = CINE_DEFAULT_FOV;
    float m_lookAtStart[3] = {};
    float m_heightOffset = 0;
};

// Degrees to radians in [-pi, pi].
float CineDegToRad(float degrees);
float CineWrapAngle(float radians);
// The key flags a statement's flag byte gives (kind 23-33).
uint32_t CineKeyFlags(uint32_t kind, uint32_t flagByte);
// The follow-up line the sound callback posts as a caption (empty: none), and the callback.
void CineSetFollowUp(const char16_t* line);
void CineSoundCallback(void* argument);
