// Start, restart and shutdown of the sound system, the device choice and the per-frame
// update that drives the other sound parts in a fixed order.
#include "Engine/Sound/Snd.h"

#include "Engine/Sound/SndCache.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDecode.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndPlay.h"
#include "Engine/Sound/SndReverb.h"
#include "Engine/Sound/SndStartInternal.h"

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Time.h"

#include <cstdio>

namespace {

constexpr uint32_t SND_MAX_ELAPSED_MS = 200;
// Start and restart place the listener's distances: rolloff, minimum- and maximum-distance
// scales, and the default distance of a sound in world units.
constexpr float SND_START_ROLLOFF = 1.5f;
constexpr float SND_START_MIN_SCALE = 0.3f;
constexpr float SND_START_MAX_SCALE = 40.0f;
constexpr float SND_START_DISTANCE = 480.0f;

CSndDevice* s_device;
void* s_window;
int32_t s_setting = SND_DEVICE_DEFAULT;
uint32_t s_scriptSeed;
uint32_t s_now;
uint32_t s_elapsed;
uint32_t s_lastUpdate;
uint32_t s_lastListenerPass;

// Script timers, the script hosts' reverb blend and the music join these steps when scripts
// and streamed music exist.
void SndUpdateBeforeListener() {
    SndDecodeSweep();
    SndCheckCompletion();
    SndCacheUpdatePending();
}

void SndUpdateAfterListener() {
    SndUpdateEnvelopes();
    SndStepEnvironment();
    SndUpdateSoundEnvironments();
}

void SndStartDevice(CSndDevice* device) {
    s_device = device ? device : SndNullDevice();
}

void SndPlaceListener() {
    SndUpdateVoiceLimit();
    SndSet3dSettings(SND_START_ROLLOFF, SND_START_MIN_SCALE, SND_START_MAX_SCALE, SND_START_DISTANCE);
    SndResetListener();
}

void SndReportDevice() {
    CSndDevice* device = SndGetDevice();
    char text[256];
    snprintf(text, sizeof(text), "Device = %s\r\nVendor = %s\r\n2D channels = %i\r\n3D channels = %i\r\nEAX = %i\r\n",
             device->GetDeviceName(), device->GetVendorName(), device->GetChannelCount2d(),
             device->GetChannelCount3d(), device->GetEaxLevel());
    ErrReportAddSection("Sound Device", text);
}

}  // namespace

// --- Device ----------------------------------------------------------------------------------

CSndDevice* SndGetDevice() { return s_device ? s_device : SndNullDevice(); }
bool SndIsNullDevice() { return SndGetDevice() == SndNullDevice(); }

const char* SndGetDeviceLabel() {
    CSndDevice* device = SndGetDevice();
    if (device == SndMixDevice()) return "mixing library";
    if (device == SndMuteDevice()) return "mute";
    if (device == SndOpenAlDevice()) return "OpenAL";
    return "null";
}
int SndGetSpeakerLayout() { return SndGetDevice()->GetSpeakerLayout(); }
void SndSetDevice(int32_t setting) { s_setting = setting; }
int32_t SndGetDeviceSetting() { return s_setting; }
void SndSetWindow(void* window) { s_window = window; }
void* SndGetWindow() { return s_window; }

// DirectSound is never chosen here: its device runs only where a test installed the
// DirectSound stand-in's machine, so choosing it gives none.
CSndDevice* SndChooseStartDevice(int32_t setting, int voiceMode) {
    switch (setting) {
    case SND_DEVICE_DEFAULT: return voiceMode == 2 ? SndMixDevice() : nullptr;
    case SND_DEVICE_MIXER: return SndMixDevice();
    case SND_DEVICE_DSOUND: return nullptr;
    case SND_DEVICE_MUTE: return SndMuteDevice();
    case SND_DEVICE_NULL: return SndNullDevice();
    case SND_DEVICE_OPENAL: return SndOpenAlDevice();
    default: return SndGetDevice();  // an unknown setting keeps the current device
    }
}

// A restart follows the options that changed; the player's mute stays mute (a restart that
// opened a real device would undo it).
CSndDevice* SndChooseRestartDevice(int32_t setting, int voiceMode) {
    if (setting == SND_DEVICE_MUTE) return SndMuteDevice();
    if (setting == SND_DEVICE_DSOUND || voiceMode != 2) return nullptr;
    if (setting == SND_DEVICE_OPENAL) return SndOpenAlDevice();
    return SndMixDevice();
}

// --- Start, restart, shutdown ----------------------------------------------------------------

void SndInitialize(uint32_t seed) {
    SndClockStart();
    SndSetValue(SND_KEY_START, 0);
    s_scriptSeed = seed ? seed : RandUnsigned();
    SndCacheSetBudget();
    SndResetTypeFaders(s_now);

    SndStartDevice(SndChooseStartDevice(s_setting, SndGetVoiceMode()));
    if (s_setting == SND_DEVICE_NULL || SndIsNullDevice()) {
        s_device = SndNullDevice();
        return;
    }
    s_device->SetForceStereo(SndGetForceStereo());
    if (!s_device->Initialize()) {
        LogMsgA(LOG_ERROR, "Sound failed to init");
        SndShutdown();
        return;
    }
    if (!SndDecodeStart()) {
        LogMsgA(LOG_ERROR, "Sound decode thread failed to init");
        SndShutdown();
        return;
    }
    SndUpdateVoiceMode();
    SndPlaceListener();
    SndReportDevice();
    SndSetValue(SND_KEY_MUSIC_MODE, 0);
    SndSetValue(SND_KEY_MUSIC_TRACK, 0);
    SndSetValue(SND_KEY_MUSIC_ZONE, 0);
}

void SndReinitialize() {
    SndDestroyAllSounds();
    SndGetDevice()->ClearDeviceError();
    SndDecodeStop();
    SndCacheFlush();
    SndGetDevice()->Shutdown();

    SndStartDevice(SndChooseRestartDevice(s_setting, SndGetVoiceMode()));
    if (SndIsNullDevice()) {
        LogMsgA(LOG_ERROR, "Sound failed to re-initialize");
        SndShutdown();
        return;
    }
    s_device->SetForceStereo(SndGetForceStereo());
    if (!s_device->Initialize()) {
        LogMsgA(LOG_ERROR, "Sound failed to re-initialize");
        SndShutdown();
        return;
    }
    if (!SndDecodeStart()) {
        LogMsgA(LOG_ERROR, "Sound decode thread failed to re-initialize");
        SndShutdown();
        return;
    }
    SndPlaceListener();
}

void SndShutdown() {
    SndResetSettings();
    SndDestroyAllSounds();
    SndGetDevice()->ClearDeviceError();
    SndDecodeStop();
    SndCacheDestroy();
    SndGetDevice()->Shutdown();
    SndFreeReverbPresets();
    SndDestroyCategories();
    s_device = SndNullDevice();
}

// --- Update and clock ------------------------------------------------------------------------

void SndClockStart() {
    s_now = TimeGetMs();
    s_lastUpdate = s_now;
    s_lastListenerPass = s_now;
}

void SndClockStep() {
    s_now = TimeGetMs();
    uint32_t elapsed = s_now - s_lastUpdate;
    s_elapsed = elapsed > SND_MAX_ELAPSED_MS ? SND_MAX_ELAPSED_MS : elapsed;
}

uint32_t SndGetStat(uint32_t which) {
    switch (which) {
    case 0: return SndGetQueuedSoundCount();
    case 1: return SndGetStreamingCount();
    case 4: return SndDecodeGetWholeFileCount();
    default: return 0;  // 2: the script timer queue (no scripts yet); 3: always 0
    }
}

uint32_t SndGetNow() { return s_now; }
float SndGetNowSeconds() { return float(s_now) / 1000.0f; }
uint32_t SndGetElapsed() { return s_elapsed; }
float SndGetElapsedSeconds() { return float(s_elapsed) / 1000.0f; }

void SndUpdate() {
    SndClockStep();
    SndUpdateBeforeListener();

    // The listener pass runs at the preset's interval; the mixing-library device takes the
    // listener every update because its 3-D voices are placed only then.
    uint32_t sinceListener = s_now - s_lastListenerPass;
    float interval = SndGetListenerInterval();
    if (float(sinceListener) >= interval) SndMarkListenerDirty();
    else if (SndGetVoiceMode() == 2 && SndGetQuality() < 2) SndClearListenerDirty();
    bool mixDevice = SndGetDevice() == SndMixDevice();
    if (mixDevice || (SndIsListenerDirty() && SndTakeListenerMoved())) {
        SndGetDevice()->SetListener(SndGetListenerPosition(), SndGetListenerFront());
        SndUpdateVoices();
        SndClearListenerDirty();
        SndTakeListenerMoved();
        s_lastListenerPass = s_now;
    }

    SndUpdateAfterListener();
    SndStepTypeFaders(s_now);
    SndCacheEvict();
    SndStepFreeVoiceFraction(SndGetQueuedSoundCount(), s_elapsed);
    SndUpdateCategoryLimits(SndGetFreeVoiceFraction());

    SndGetDevice()->Update();
    if (SndGetDevice()->HasDeviceError()) {
        LogMsgA(LOG_ERROR, "A serious sound error occurred, turning off sound.");
        SndShutdown();
    }
    s_lastUpdate = s_now;
}
