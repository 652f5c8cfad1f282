// The sound system's front door: device choice, start, restart and shutdown, the settings
// store, type volumes with their faders, the quality preset, the listener and the per-frame
// update that drives every other part of the sound system.
// Interactive thread only (the decode thread reads nothing here but the device and the
// preset's accessors, which are set before it starts).
#pragma once

#include <cstdint>

class CSndDevice;

// The device setting: which device start opens.
enum SndDeviceSetting : int32_t {
    SND_DEVICE_DEFAULT = 0,  // mixing library with software voices, else DirectSound
    SND_DEVICE_MIXER = 1,
    SND_DEVICE_DSOUND = 2,
    SND_DEVICE_MUTE = 3,
    SND_DEVICE_NULL = 4,     // nothing else is started
    SND_DEVICE_OPENAL = 5,
    SND_NUM_DEVICE_SETTINGS
};

// Keys of the settings store that the sound system itself knows (any module may store its
// own keys; a key never set reads 0).
constexpr uint32_t SND_KEY_START = 0x30001f5e;
constexpr uint32_t SND_KEY_OUTPUT_ASIO = 0x30027bea;   // switch "sndasio"
constexpr uint32_t SND_KEY_OUTPUT_WINMM = 0x30311cd0;  // switch "sndwinmm"
constexpr uint32_t SND_KEY_FAST_BUFFERS = 0x636fff0f;  // switch "sndfastbuf"
constexpr uint32_t SND_KEY_MUSIC_MODE = 0x4dd95b92;
constexpr uint32_t SND_KEY_MUSIC_TRACK = 0x9735747c;
constexpr uint32_t SND_KEY_MUSIC_ZONE = 0x9f0460ba;

constexpr uint32_t SND_NUM_TYPES = 5;  // sound types 0..4; 3 is music
constexpr uint32_t SND_TYPE_MUSIC = 3;
constexpr int SND_NUM_QUALITIES = 5;

// --- Start, stop and device -----------------------------------------------------------------

void SndSetDevice(int32_t setting);  // stored only; read by SndInitialize
int32_t SndGetDeviceSetting();
// Category and reverb preset files: after the device choice, before SndInitialize.
void SndLoadCategories(const char16_t* path);
int SndLoadReverbPresets(const char16_t* path);  // 1 when at least one preset was read
// Opens the device the setting chooses; on a failure logs it and ends on the null device.
void SndInitialize(uint32_t seed);  // 0 takes a random seed
// Restarts the device after a sound option changed; the option setters call it.
void SndReinitialize();
// Stops everything and makes the null device current. At exit and on a device failure.
void SndShutdown();
CSndDevice* SndGetDevice();
// What the current device is, for the start-up log: "null", "mute", "mixing library" or
// "OpenAL".
const char* SndGetDeviceLabel();
bool SndIsNullDevice();
int SndGetSpeakerLayout();
// The window the device attaches to (opaque; the mixing-library device needs one to start).
void SndSetWindow(void* window);
void* SndGetWindow();

// --- Settings store and callbacks ----------------------------------------------------------

void SndSetValue(uint32_t key, int32_t value);
int32_t SndGetValue(uint32_t key);
int32_t SndGetMusicMode();
void SndSetMusicMode(int32_t mode, int32_t track);
void SndSetMusicZone(int32_t zone);
int32_t SndGetMusicZone();
// Scripts fire these by key. A second registration under a key adds a second record.
typedef void (*SndCallback)(void* argument);
void SndRegisterCallback(SndCallback fn, uint32_t key, void* argument);
void SndUnregisterCallback(uint32_t key);
void SndInvokeCallback(uint32_t key);

// --- Volumes (linear 0..1 outside, hundredths of a decibel inside) ----------------------------

void SndSetMasterVolume(float scale);
void SndSetTypeVolume(uint32_t type, float volume);
float SndGetTypeVolume(uint32_t type);
void SndFadeTypeVolume(uint32_t type, float scale, uint32_t ms);
int32_t SndGetTypeVolumeUnits(uint32_t type);  // the fader's value plus the type volume

// --- Options ---------------------------------------------------------------------------------
// Setters that change how the device must be opened restart it (not on the null device).

void SndSetQuality(int index);
int SndGetQuality();
void SndSetForceStereo(int on);
int SndGetForceStereo();
void SndSetHardware3d(int on);
int SndGetHardware3d();
void SndSetUseOpenAL(int on);
int SndGetUseOpenAL();
void SndSetEaxEnabled(int on);
int SndGetEaxEnabled();
void SndSetBackgroundSound(int on);
int SndGetBackgroundSound();
void SndSetAppActive(int active);
int SndGetAppActive();
bool SndIsAppAudible();  // active, or playing in the background
void SndRestoreDefaults();
int SndGetVoiceMode();   // 0 hardware 3-D, 1 hardware 3-D with few channels, 2 software
int SndGetVoiceLimit();

// --- Listener and distances ------------------------------------------------------------------

void SndSet3dSettings(float rolloff, float minDistanceScale, float maxDistanceScale, float defaultDistance);
void SndSetListener(const float position[3], const float front[3]);
const float* SndGetListenerPosition();
const float* SndGetListenerFront();
float SndGetMaxDistanceSq();  // squared audible range of a default sound
// The squared maximum-distance scale: a sound with its own distance d is heard to scale x d.
float SndGetMaxDistanceScaleSq();
void SndMarkListenerDirty();

// --- Per-frame update, clock and preset ----------------------------------------------------

void SndUpdate();
// The sound clock: the time of the current update and the time since the previous one (ms,
// at most 200, so a stall never jumps sounds ahead).
uint32_t SndGetNow();
float SndGetNowSeconds();
uint32_t SndGetElapsed();
float SndGetElapsedSeconds();
int SndGetMaxDecodes();
uint32_t SndGetFaderStep();
int SndGetDecodeSteps();
float SndGetMoveThreshold();
float SndGetFreeVoiceFraction();
// Diagnostics: 0 queued sounds that do not stream, 1 streaming sounds, 2 script timers,
// 4 whole-file decodes alive; any other value 0.
uint32_t SndGetStat(uint32_t which);
