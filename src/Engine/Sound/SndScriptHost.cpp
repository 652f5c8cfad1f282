// Script hosts: sounds whose file is a sound script. They hold no voice; the script timer
// queue runs their scripts when due, and the hosts that chose a reverb preset are blended
// into the listener's reverb, oldest chooser first.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Sound/SndPlayGlobals.h"
#include "Engine/Sound/Snd.h"

using namespace ISndPlay;

namespace {

constexpr uint32_t SND_SOUND_ACCESS_KEY = HandleKey('a', 's', 'n', 'd');
constexpr uint32_t SND_REVERB_BLEND_SOURCES = 4;

std::vector<CSoundImp*> s_timers;         // hosts, in no order (the earliest is searched)
std::vector<CSoundImp*> s_reverbSources;  // hosts that chose a preset, oldest first
CSoundImp* s_running;                     // the host whose script runs now
bool s_runningGone;                       // ... and it was destroyed by what its script did
bool s_inPass;                            // the timer pass is running

void SndRemove(std::vector<CSoundImp*>* list, CSoundImp* sound, bool* member) {
    if (!*member) return;
    *member = false;
    list->erase(std::find(list->begin(), list->end(), sound));
}

// Ties keep the order in which the hosts joined. Hosts that scripts made during this pass
// wait for the next one: a script that plays itself must not run without end in one update.
CSoundImp* SndEarliestTimer() {
    CSoundImp* head = nullptr;
    for (CSoundImp* sound : s_timers)
        if (!sound->m_joinedInPass && (!head || (int32_t)(sound->m_nextRun - head->m_nextRun) < 0)) head = sound;
    return head;
}

// A preset the blend can use; a choice outside the file's presets takes the host out of the
// blend instead of reaching the blend's check.
void SndJoinReverb(CSoundImp* host) {
    SndRemove(&s_reverbSources, host, &host->m_inReverb);
    int32_t preset = SndScriptGetReverbPreset(host->m_context);
    if (preset < 0 || (uint32_t)preset >= SndGetReverbPresetCount()) return;
    host->m_inReverb = true;
    s_reverbSources.push_back(host);
}

}  // namespace

void CSoundImp::AttachScript(HSndScriptCode code) {
    ASSERT_TEXT(!m_buffer, "!m_buffer");
    ASSERT_TEXT(!m_context, "!m_context");
    m_context = SndScriptCreateContext(code, m_info.position, m_info.distance, m_info.flags);
    for (const auto& [key, value] : m_heldParams) SndScriptSetContextParam(m_context, key, value);
    m_heldParams.clear();
    SndQueueRemove(this);
    m_nextRun = SndGetNow();
    m_joinedInPass = s_inPass;
    m_inTimers = true;
    s_timers.push_back(this);
}

void ISndPlay::SndScriptHostForget(CSoundImp* sound) {
    if (sound == s_running) s_runningGone = true;
    SndRemove(&s_timers, sound, &sound->m_inTimers);
    SndRemove(&s_reverbSources, sound, &sound->m_inReverb);
    if (sound->m_context) {
        HSndScriptContext context = sound->m_context;
        sound->m_context = nullptr;
        HandleClose(HandleOf(context));
    }
}

void SndUpdateScriptTimers() {
    uint32_t now = SndGetNow();
    s_inPass = true;
    while (CSoundImp* host = SndEarliestTimer()) {
        if ((int32_t)(host->m_nextRun - now) > 0) break;
        s_running = host;
        s_runningGone = false;
        uint32_t delay = SndScriptRun(host->m_context);
        s_running = nullptr;
        if (s_runningGone) continue;  // a callback of the script stopped its own host
        if (SndScriptTakeReverbChosen(host->m_context)) SndJoinReverb(host);
        if (!delay) {
            SndSoundDestroy(host);
            continue;
        }
        host->m_nextRun = now + delay;
    }
    s_inPass = false;
    for (CSoundImp* host : s_timers) host->m_joinedInPass = false;
}

void SndBlendScriptReverb() {
    SndReverbSource sources[SND_REVERB_BLEND_SOURCES];
    uint32_t count = 0;
    for (CSoundImp* host : s_reverbSources) {
        if (count == SND_REVERB_BLEND_SOURCES) break;
        sources[count++] = {(uint32_t)SndScriptGetReverbPreset(host->m_context), host->m_info.volumeOffset};
    }
    SndBlendReverbSources(sources, count);
}

uint32_t SndGetScriptTimerCount() { return (uint32_t)s_timers.size(); }

void SndRestartSounds() {
    // A reset closes the children's handles, and a child that is a host itself goes then.
    std::vector<CSoundImp*> hosts(s_timers);
    for (CSoundImp* host : hosts) {
        if (std::find(s_timers.begin(), s_timers.end(), host) == s_timers.end()) continue;
        SndScriptReset(host->m_context);
        host->m_nextRun = SndGetNow();
    }
    while (!s_3dLoop.empty()) SndSoundDestroy(s_3dLoop.back());
    while (!s_queue.empty()) SndSoundDestroy(s_queue.back());
    while (!s_checkSnd.empty()) SndSoundDestroy(s_checkSnd.back());
    std::vector<CSoundImp*> rest;
    for (CSoundImp* sound : s_envList)
        if (!sound->m_context) rest.push_back(sound);
    for (CSoundImp* sound : rest) SndSoundDestroy(sound);
}

void ISndPlay::SndDestroyScriptHosts() {
    while (!s_timers.empty()) SndSoundDestroy(s_timers.back());
}

namespace {

CSoundImp* SndHostOf(HSound handle) {
    CSoundHandle* obj = handle ? (CSoundHandle*)HandleGet(HandleOf(handle), SND_SOUND_ACCESS_KEY) : nullptr;
    ASSERT_TEXT(obj, "handle");
    return obj->m_sound;
}

}  // namespace

void SndScriptSetParam(HSound handle, uint32_t key, int32_t value) {
    CSoundImp* sound = SndHostOf(handle);
    if (!sound) return;
    if (sound->m_context) {
        SndScriptSetContextParam(sound->m_context, key, value);
        return;
    }
    // Not attached yet: a held sound keeps it for its script's first step.
    if (sound->m_held) sound->m_heldParams.emplace_back(key, value);
}

void SndCommit(HSound handle) {
    CSoundImp* sound = SndHostOf(handle);
    if (!sound || !sound->m_held) return;
    sound->m_held = false;
    SndCacheUpdateEntry(sound->m_source);
}
