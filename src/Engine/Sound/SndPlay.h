// Playing sounds: a request to play a sound file becomes an HSound whose sound is loaded
// through the cache, started on the current device when its data is ready, limited by
// the global cap, its category's voice limit and (for looping 3-D sounds) the voice pass,
// enveloped, and destroyed when it ends or is stopped. Game thread only; no locks.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Sound/SndDevice.h"

HANDLE_TYPE(HSound);

// Play flags beside those the devices test (SndDevice.h). The low four bits are the sound
// type 0..4 (3 is music); type 0 takes its category's type.
constexpr uint32_t SND_FLAG_TYPE_MASK = 0x0000000F;
constexpr uint32_t SND_FLAG_SINGLE = 0x00000020;     // dropped while the file has live sounds
constexpr uint32_t SND_FLAG_NO_HANDLE = 0x00000040;  // no handle; never with looping
constexpr uint32_t SND_FLAG_VOLUME = 0x00000080;     // the record's volume value is given
constexpr uint32_t SND_FLAG_MOVING = 0x00000800;     // position updates are accepted
constexpr uint32_t SND_FLAG_HIGH_PRIORITY = 0x00002000;
constexpr uint32_t SND_FLAG_MUSIC_NO_INTERRUPT = 0x00008000;
constexpr uint32_t SND_FLAG_FILTER = 0x00010000;
constexpr uint32_t SND_FLAG_CATEGORY = 0x00040000;  // the record's category id is given
// Held: neither started nor, for a sound script, run until SndCommit; the script
// parameters set meanwhile are kept for its first step.
constexpr uint32_t SND_FLAG_HELD = 0x00400000;
constexpr uint32_t SND_FLAG_VOLUME_ENVELOPE = 0x00080000;
constexpr uint32_t SND_FLAG_FREQUENCY_ENVELOPE = 0x00100000;
constexpr uint32_t SND_FLAG_PAN_ENVELOPE = 0x00200000;
constexpr uint32_t SND_FLAG_MUSIC_FILE = 0x10000000;
constexpr uint32_t SND_FLAG_COUNTED = 0x20000000;     // set by the system
constexpr uint32_t SND_FLAG_HANDLELESS = 0x80000000;  // set by the system
// At most this many sounds wait or play at once; a newer, more important one pushes out
// the least important.
constexpr uint32_t SND_MAX_SOUNDS = 256;

// An envelope: values at times (ms from the sound's start), interpolated linearly;
// volumes in device units (truncated), frequency ratios and pans as floats.
struct SndEnvelope {
    struct Key {
        float value;
        uint32_t timeMs;
    };
    std::vector<Key> keys;
    int32_t index = 0;
    uint32_t elapsed = 0;
};
// Appends a key; false (nothing changed) when it is earlier than the last one. A first
// key after time 0 is preceded by one of the same value at 0.
bool SndEnvelopeAddKey(SndEnvelope* env, float value, uint32_t timeMs);
// Advances by dt ms and returns the value (REQUIRES: keys, "m_keys.Count()").
float SndEnvelopeAdvance(SndEnvelope* env, uint32_t dtMs);
bool SndEnvelopeFinished(const SndEnvelope* env);

// The envelopes of a request (those whose flag is set are used).
struct SndEnvelopes {
    SndEnvelope volume, frequency, pan;
};

// --- Playing -----------------------------------------------------------------------------
// 2-D play by name; flags may not carry the system's bits nor volume, pan, frequency, 3-D,
// moving or distance ("! (flags & NOT_ALLOWED)"). Null with SND_FLAG_NO_HANDLE.
HSound SndPlay(const char16_t* name, uint32_t flags);
// Positioned play within `distance` world units (0: the default range).
HSound SndPlay3d(const char16_t* name, uint32_t flags, const float position[3], float distance);
// The general form (scripts use it); envelopes may be null.
HSound SndCreateSound(const char16_t* name, const SndPlayInfo* info, const SndEnvelopes* envelopes = nullptr);

// --- Controlling -------------------------------------------------------------------------
// Each asserts "handle" for a handle that does not resolve. A handle outlives its sound and
// then reports no sound; its owner closes it with HandleClose (a looping sound ends then,
// a one-shot plays on).
void SndStop(HSound sound, uint32_t fadeMs);  // the caller still closes the handle
void SndStopAll(uint32_t fadeMs);

// What the sound system asks of the map for occlusion, which the map (above it) registers
// when it makes a map current. Until then no sound is occluded. Game thread.
struct SndMapQuery {
    int (*IsCreated)();  // 1 while a current map exists
    // Non-zero when the segment is blocked; *fraction where along it (0..1).
    int (*QueryLine)(const float from[3], const float to[3], uint32_t queryFlags, float* fraction, float propParam);
};
void SndSetMapQuery(const SndMapQuery* query);  // kept, not copied; null: none
void SndSetVolume(HSound sound, float volume);  // 0..1
int SndSetPosition(HSound sound, const float position[3]);
int SndIsPlaying(HSound sound);
float SndGetLevel(HSound sound);
void SndDetach(HSound sound);

// --- Per update (the sound update calls these in its order) -----------------------------
void SndCheckCompletion();                 // one-shots that ended are destroyed
void SndUpdateVoices();                    // voices of looping 3-D sounds by distance
void SndUpdateEnvelopes();                 // envelope steps of playing sounds
// The environment of every playing sound, right after the environment fader stepped.
void SndUpdateSoundEnvironments();
uint32_t SndGetQueuedSoundCount();         // sounds in the priority queue that do not stream
uint32_t SndGetStreamingCount();           // sounds holding a device stream
// Destroys every sound (shutdown).
void SndDestroyAllSounds();
// At a device restart: script hosts start their scripts again with no children; every
// other sound is destroyed.
void SndRestartSounds();

// --- Script hosts (a sound whose file is a sound script, SndScript.h) -------------------
// Sets a parameter of the sound's script (asserts "handle"; nothing without a script).
void SndScriptSetParam(HSound sound, uint32_t key, int32_t value);
// Lets a sound made with SND_FLAG_HELD start (a script: run from the next update on, with
// the parameters set so far). Nothing for a sound that is not held (asserts "handle").
void SndCommit(HSound sound);
// Runs the scripts that are due (once per update, after the cache's loads).
void SndUpdateScriptTimers();
// Blends the reverb presets the oldest four hosts chose (in the listener pass).
void SndBlendScriptReverb();
uint32_t SndGetScriptTimerCount();
