// The objects behind HSound and the cache entries, shared by the cache (SndCache.cpp) and
// the playing sounds (SndPlay*.cpp). Game thread only.
#pragma once

#include <list>
#include <string>

#include "Engine/Sound/SndCache.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDecode.h"
#include "Engine/Sound/SndPlay.h"
#include "Engine/Sound/SndReverb.h"
#include "Engine/Sound/SndScript.h"

namespace ISndPlay {

class CSoundImp;
class CSndCacheImp;

// What HSound names. Its last release (the handle's close) lets its sound go: a looping
// sound ends, a one-shot plays on until its completion check.
class CSoundHandle : public CRefObj {
public:
    ~CSoundHandle() override;
    CSoundImp* m_sound = nullptr;
};

class CSoundImp {
public:
    SndPlayInfo m_info = {};
    SndEnvelopes m_env;
    float m_audibleDist = 0.0f;  // squared distance to the listener at the last voice pass
    CSoundHandle* m_handle = nullptr;
    SndDeviceSound* m_buffer = nullptr;
    CSndCacheImp* m_source = nullptr;
    uint32_t m_startTime = 0, m_envTime = 0, m_filterTime = 0;
    HDecodeTask m_streamTask = nullptr;
    bool m_virtual = false;
    bool m_started = false;  // Start ran and succeeded: the entry's update leaves it alone
    bool m_holdsStream = false;
    SndCategory* m_category = nullptr;
    // Membership of the global collections.
    bool m_inQueue = false, m_inCheck = false, m_in3dLoop = false, m_inEnv = false;
    // Occlusion: the record sent to the device, when the map is asked next (seconds), the
    // level the occlusion moves towards (linear), and whether the map was ever asked.
    SndSoundEnvProps m_envProps = {};
    float m_nextCheck = 0.0f;
    float m_occlusionTarget = 1.0f;
    bool m_checked = false;
    // A script host: its context, when its script runs next (ms), and its membership of
    // the script timer queue and of the reverb sources.
    HSndScriptContext m_context = nullptr;
    uint32_t m_nextRun = 0;
    bool m_inTimers = false, m_inReverb = false;
    bool m_joinedInPass = false;  // made by a script during the current timer pass
    // Made with SND_FLAG_HELD and not committed yet; the script parameters set meanwhile.
    bool m_held = false;
    std::vector<std::pair<uint32_t, int32_t>> m_heldParams;

    int Start();  // 1 started; 0 failed, the caller destroys the sound
    int PrepareStream();
    int IsPlaying();
    void ApplyVolume();  // recomputes the effective volume and sends a change to the device
    void SetVolume(float volume);
    void SetPosition(const float position[3]);
    // Makes the sound a script host running `code` (REQUIRES: "!m_buffer", "!m_context").
    void AttachScript(HSndScriptCode code);
};

class CSndCacheImp {
public:
    std::list<CSoundImp*> m_sounds;
    std::u16string m_key;  // folded name and mode bits
    std::u16string m_name;
    HFile m_file = nullptr;
    int m_found = 1;
    bool m_loadDropped = false;  // the last load was skipped: the next request opens again
    WAVEFORMATEX m_format = {};
    uint32_t m_flags = 0;
    SndDeviceSound* m_sound = nullptr;
    uint32_t m_cacheBytes = 0;
    const void* m_data = nullptr;
    uint32_t m_dataSize = 0;
    uint32_t m_bufferSize = 0;
    HDecodeTask m_task = nullptr;
    HSndScriptCode m_script = nullptr;  // the file is a sound script
    CSndFilter* m_filter = nullptr;     // with SND_FLAG_FILTER: the decoded data's levels
    float m_level = 0.0f;
    bool m_inPending = false;
    bool m_inLru = false;
    std::list<CSndCacheImp*>::iterator m_lruIt;

    void AddInstance(CSoundImp* sound);
    void RemoveInstance(CSoundImp* sound);
    SndDeviceSound* CreateBuffer();
    HDecodeTask StartStream();
    void AddStreamBytes(uint32_t bytes);
    void SubStreamBytes(uint32_t bytes);
    // The filter moves on by dt ms and its level becomes the entry's level reading.
    void StepFilter(uint32_t dtMs);
};

// The cache's side of a play request (SndCreateSound): finds or makes the entry, makes the
// sound on it unless SND_FLAG_SINGLE finds live sounds, and updates the entry at once.
void SndCacheRequest(const char16_t* name, CSoundHandle* handle, uint32_t flags, const SndPlayInfo* info,
                     const SndEnvelopes* envelopes);
// Makes a sound on the entry (recorded by it, queued by importance).
CSoundImp* SndSoundCreate(CSndCacheImp* source, CSoundHandle* handle, const SndPlayInfo* info, uint32_t flags,
                          const SndEnvelopes* envelopes);
void SndSoundDestroy(CSoundImp* sound);
// Computes the sound's environment (room sends and occlusion) and sends it to the device.
// REQUIRES: the sound holds a device sound.
void SndSendEnvironment(CSoundImp* sound);
// A host's part of its destruction: it leaves the timer queue and the reverb sources and
// lets its context go (its children with it).
void SndScriptHostForget(CSoundImp* sound);
// Attaches or starts the entry's sounds whose data is ready (a committed sound at once).
void SndCacheUpdateEntry(CSndCacheImp* entry);

}  // namespace ISndPlay
