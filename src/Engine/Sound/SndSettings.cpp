// The sound settings: the store of 32-bit keys, script callbacks, the quality preset, the
// voice mode and limit, the options that restart the device, the listener and the 3-D
// distances, and the free-voice fraction.
#include "Engine/Sound/Snd.h"

#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndMusic.h"
#include "Engine/Sound/SndReverb.h"
#include "Engine/Sound/SndStartInternal.h"

#include "Base/Rtl/Err.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

struct SndQualityPreset {
    int maxDecodes;
    uint32_t faderStepMs;
    uint32_t listenerIntervalSoftware;  // voice mode 2
    // Milliseconds, like the interval above: SndUpdate compares it with the time since the last
    // listener pass, so 0 makes the listener due on every update.
    uint32_t listenerIntervalHardware;  // voice modes 0 and 1
    int decodeSteps;
    float moveThreshold;  // squared world units
    float turnThreshold;  // cosine of the angle
};

const SndQualityPreset QUALITY_PRESETS[SND_NUM_QUALITIES] = {
    {6, 80, 200, 100, 4, 1296.0f, 0.97029573f},
    {8, 60, 150, 50, 6, 900.0f, 0.97437006f},
    {10, 40, 100, 0, 8, 576.0f, 0.97814763f},
    {12, 30, 50, 0, 10, 324.0f, 0.98162717f},
    {14, 20, 25, 0, 12, 144.0f, 0.98480773f},
};
const int VOICE_LIMITS[SND_NUM_QUALITIES] = {28, 36, 44, 60, 92};
// A device with fewer 2-D channels than this cannot carry hardware 3-D as well.
constexpr int HARDWARE_3D_MIN_CHANNELS = 28;
constexpr int HARDWARE_3D_FEW_CHANNELS_LIMIT = 28;
constexpr int DEFAULT_QUALITY = 2;

struct SndCallbackRecord {
    SndCallback fn;
    void* argument;
};

std::unordered_map<uint32_t, int32_t> s_store;
// A multimap, so registering a key twice keeps both records; a lookup or removal acts on one of
// them at a time.
std::unordered_multimap<uint32_t, SndCallbackRecord> s_callbacks;
int32_t s_musicMode;
int32_t s_musicZone;

int s_hardware3d;
int s_forceStereo;
int s_useOpenAL;
int s_reverbEnabled;
int s_background;
int s_appActive = 1;
int s_voiceMode = 2;
int s_quality = DEFAULT_QUALITY;
SndQualityPreset s_preset = QUALITY_PRESETS[DEFAULT_QUALITY];
int s_voiceLimit = 32;

float s_listenerPosition[3] = {0, 0, 0};
float s_listenerFront[3] = {0, 1, 0};
bool s_listenerMoved;
bool s_listenerDirty;
float s_maxDistanceScaleSq;
float s_maxDistanceSq;
float s_freeVoiceFraction = 1.0f;

// Options that shape how the device opens restart it, unless sound is off.
void SndRestartIfChanged(bool changed) {
    // Before start the current device is the null one, so the option setters then only store their
    // value. SndReinitialize reads options back through their getters, so a setter must store
    // first.
    if (changed && !SndIsNullDevice()) SndReinitialize();
}

}  // namespace

// --- Store and callbacks ---------------------------------------------------------------------

void SndSetValue(uint32_t key, int32_t value) {
    s_store[key] = value;
    // The music keys are also passed on to the music, as state values 1 (mode) and 2 (zone); other
    // keys are only stored.
    if (key == SND_KEY_MUSIC_MODE) {
        s_musicMode = value;
        SndMusicSetStateValue(1, value);
    }
    if (key == SND_KEY_MUSIC_ZONE) {
        s_musicZone = value;
        SndMusicSetStateValue(2, value);
    }
}

int32_t SndGetValue(uint32_t key) {
    auto it = s_store.find(key);
    return it == s_store.end() ? 0 : it->second;
}

int32_t SndGetMusicMode() { return SndGetValue(SND_KEY_MUSIC_MODE); }

void SndSetMusicMode(int32_t mode, int32_t track) {
    s_musicMode = mode;
    SndSetValue(SND_KEY_MUSIC_MODE, mode);
    SndSetValue(SND_KEY_MUSIC_TRACK, track);
}

void SndSetMusicZone(int32_t zone) {
    s_musicZone = zone;
    SndSetValue(SND_KEY_MUSIC_ZONE, zone);
}

int32_t SndGetMusicZone() { return s_musicZone; }

void SndRegisterCallback(SndCallback fn, uint32_t key, void* argument) {
    ASSERT_TEXT(fn, "fn");
    s_callbacks.emplace(key, SndCallbackRecord{fn, argument});
}

void SndUnregisterCallback(uint32_t key) {
    auto it = s_callbacks.find(key);
    if (it != s_callbacks.end()) s_callbacks.erase(it);
}

void SndInvokeCallback(uint32_t key) {
    auto it = s_callbacks.find(key);
    if (it == s_callbacks.end()) return;
    SndCallbackRecord record = it->second;  // the callback may unregister itself
    record.fn(record.argument);
}

// SndShutdown calls this, so callbacks must be registered again afterwards; a restart that
// succeeds keeps them. Quality and the options live in their own variables and survive both.
void SndResetSettings() {
    s_callbacks.clear();
    s_store.clear();
}

// --- Quality, voices and options -------------------------------------------------------------

void SndSetQuality(int index) {
    if (index == s_quality) return;
    s_quality = std::clamp(index, 0, SND_NUM_QUALITIES - 1);
    s_preset = QUALITY_PRESETS[s_quality];
    SndUpdateVoiceLimit();
}

int SndGetQuality() { return s_quality; }
int SndGetMaxDecodes() { return s_preset.maxDecodes; }
uint32_t SndGetFaderStep() { return s_preset.faderStepMs; }
int SndGetDecodeSteps() { return s_preset.decodeSteps; }
float SndGetMoveThreshold() { return s_preset.moveThreshold; }
int SndGetVoiceMode() { return s_voiceMode; }
int SndGetVoiceLimit() { return s_voiceLimit; }

float SndGetListenerInterval() {
    return float(s_voiceMode == 2 ? s_preset.listenerIntervalSoftware : s_preset.listenerIntervalHardware);
}

// Derives the voice mode: 2 without hardware 3-D, otherwise 1 or 0 by the device's 2-D channels
// (27 give 1, 28 give 0). The voice limit is not recomputed here; SndPlaceListener does that once
// the device is open.
void SndUpdateVoiceMode() {
    if (s_hardware3d) {
        s_voiceMode = SndGetDevice()->GetChannelCount2d() < HARDWARE_3D_MIN_CHANNELS ? 1 : 0;
        return;
    }
    s_voiceMode = 2;
    s_reverbEnabled = SndGetDeviceSetting() == SND_DEVICE_OPENAL;
    SndApplyGlobalReverb(s_reverbEnabled);
}

void SndUpdateVoiceLimit() {
    switch (s_voiceMode) {
    // Only this mode is bound by the device: at quality 2, 32 3-D channels give min(32, 44) = 32,
    // while 64 give 44.
    case 0: s_voiceLimit = std::min(SndGetDevice()->GetChannelCount3d(), VOICE_LIMITS[s_quality]); break;
    case 1: s_voiceLimit = HARDWARE_3D_FEW_CHANNELS_LIMIT; break;
    default: s_voiceLimit = VOICE_LIMITS[s_quality]; break;
    }
}

void SndSetForceStereo(int on) {
    bool changed = on != s_forceStereo;
    s_forceStereo = on;
    // The voice mode must be current before the restart, which chooses the device from it and
    // hands the stored stereo flag to that device.
    SndUpdateVoiceMode();
    SndRestartIfChanged(changed);
}
int SndGetForceStereo() { return s_forceStereo; }

void SndSetHardware3d(int on) {
    bool changed = on != s_hardware3d;
    s_hardware3d = on;
    SndUpdateVoiceMode();
    SndRestartIfChanged(changed);
}
int SndGetHardware3d() { return s_hardware3d; }

void SndSetUseOpenAL(int on) {
    bool changed = on != s_useOpenAL;
    s_useOpenAL = on;
    SndSetDevice(on ? SND_DEVICE_OPENAL : SND_DEVICE_DEFAULT);
    s_reverbEnabled = on ? 1 : 0;
    SndApplyGlobalReverb(s_reverbEnabled);
    SndRestartIfChanged(changed);
}
int SndGetUseOpenAL() { return s_useOpenAL; }

void SndSetEaxEnabled(int on) {
    s_reverbEnabled = SndGetDeviceSetting() == SND_DEVICE_OPENAL ? 1 : on;
    SndApplyGlobalReverb(s_reverbEnabled);
}
int SndGetEaxEnabled() { return s_reverbEnabled; }
int SndGetReverbEnabled() { return s_reverbEnabled; }

void SndSetBackgroundSound(int on) { s_background = on; }
int SndGetBackgroundSound() { return s_background; }

int SndGetAppActive() { return s_appActive; }
bool SndIsAppAudible() { return s_appActive || s_background; }

// --- Listener and distances ------------------------------------------------------------------

void SndSet3dSettings(float rolloff, float minDistanceScale, float maxDistanceScale, float defaultDistance) {
    ASSERT_TEXT(rolloff >= 0, "rolloff >= 0");
    ASSERT_TEXT(rolloff <= 10, "rolloff <= 10");
    s_listenerDirty = true;
    s_maxDistanceScaleSq = maxDistanceScale * maxDistanceScale;
    // The start values give 40 x 480 = 19200 units, stored squared as 368640000 so that distances
    // can be compared without a square root.
    float range = maxDistanceScale * defaultDistance;
    s_maxDistanceSq = range * range;
    SndGetDevice()->Set3dSettings(rolloff, minDistanceScale, maxDistanceScale, defaultDistance);
}

// Small moves and turns keep the stored pair, so the listener pass does not chase noise.
void SndSetListener(const float position[3], const float front[3]) {
    // Raised even when the stored pair is kept below: it says that a listener arrived since the
    // last pass, not that it shifted.
    s_listenerMoved = true;
    float dx = position[0] - s_listenerPosition[0];
    float dy = position[1] - s_listenerPosition[1];
    float dz = position[2] - s_listenerPosition[2];
    float distSq = dx * dx + dy * dy + dz * dz;
    float dot = front[0] * s_listenerFront[0] + front[1] * s_listenerFront[1] + front[2] * s_listenerFront[2];
    // The comparison is with the stored pair, not the previous call, so slow drift adds up: at
    // quality 2, steps of 10 units in one direction pass at the third (30 x 30 = 900 > 576). The
    // dot product is a cosine only for unit-length fronts.
    if (distSq > s_preset.moveThreshold || std::fabs(dot) < s_preset.turnThreshold) {
        std::copy(position, position + 3, s_listenerPosition);
        std::copy(front, front + 3, s_listenerFront);
    }
}

void SndResetListener() {
    const float origin[3] = {0, 0, 0};
    const float north[3] = {0, 1, 0};
    std::copy(origin, origin + 3, s_listenerPosition);
    std::copy(north, north + 3, s_listenerFront);
    // The moved flag is left alone, so a device other than the mixing library may wait for the
    // next SndSetListener before it hears of the reset.
    s_listenerDirty = true;
}

const float* SndGetListenerPosition() { return s_listenerPosition; }
const float* SndGetListenerFront() { return s_listenerFront; }
float SndGetMaxDistanceSq() { return s_maxDistanceSq; }
float SndGetMaxDistanceScaleSq() { return s_maxDistanceScaleSq; }
void SndMarkListenerDirty() { s_listenerDirty = true; }
bool SndIsListenerDirty() { return s_listenerDirty; }
void SndClearListenerDirty() { s_listenerDirty = false; }
// Reading consumes the flag. SndUpdate tests SndIsListenerDirty first, and the short circuit keeps
// a move pending until a pass is due.
bool SndTakeListenerMoved() {
    bool moved = s_listenerMoved;
    s_listenerMoved = false;
    return moved;
}

// --- Free voices -----------------------------------------------------------------------------

float SndGetFreeVoiceFraction() { return s_freeVoiceFraction; }

// The fraction follows the free voices slowly: it falls at most 0.5 and rises at most 0.03
// per second, and ignores differences within 0.1, so the category limits do not flutter.
void SndStepFreeVoiceFraction(uint32_t queuedSounds, uint32_t elapsedMs) {
    // More queued sounds than the limit count as full use, and so does a limit of 0, which avoids
    // dividing by zero. 11 sounds of 44 give used 0.25 and a goal of 0.75.
    float used = s_voiceLimit > 0 ? std::clamp(float(queuedSounds) / float(s_voiceLimit), 0.0f, 1.0f) : 1.0f;
    float goal = 1.0f - used;
    float f = s_freeVoiceFraction;
    float seconds = float(elapsedMs) / 1000.0f;
    // A rise runs at the full 0.03 per second, as the gap is at least 0.1 here; a fall slows once
    // the gap is under 0.5. From 1.0 with a goal of 0.5, 100 ms take off 0.05 and leave 0.95.
    // After a dip, idle sound climbs to just over 0.9, not to 1.0.
    if (goal >= f + 0.1f) f += std::min(goal - f, 0.03f) * seconds;
    else if (goal < f - 0.1f) f -= std::min(f - goal, 0.5f) * seconds;
    s_freeVoiceFraction = std::clamp(f, 0.0f, 1.0f);
}

// --- Activation and defaults -------------------------------------------------------------------

void SndSetAppActive(int active) {
    s_appActive = active;
    for (uint32_t type = 0; type < SND_NUM_TYPES; ++type) SndReapplyTypeVolume(type);
}

void SndRestoreDefaults() {
    s_background = 0;
    // Goes first because it returns the voice mode to 2, so a limit recomputed by SndSetQuality is
    // the software one. This call and SndSetForceStereo each restart the device if their value
    // changes, so restoring can restart it twice.
    SndSetHardware3d(0);
    SndSetEaxEnabled(SndGetDeviceSetting() == SND_DEVICE_OPENAL);
    SndSetQuality(DEFAULT_QUALITY);
    SndSetForceStereo(0);
    for (uint32_t type = 0; type < SND_NUM_TYPES; ++type) SndSetTypeVolume(type, SND_DEFAULT_TYPE_VOLUME);
}
