// The sound system's start, settings and end, as the program shell drives them.
// Game thread.
#pragma once

#include <cstdint>

// Output device kinds.
enum SndDeviceKind : uint32_t {
    SND_DEVICE_DEFAULT = 0,
    SND_DEVICE_MIXER = 1,
    SND_DEVICE_DSOUND = 2,
    SND_DEVICE_MUTE = 3,
    SND_DEVICE_NULL = 4,
};

// Sound settings the program shell sets from switches.
constexpr uint32_t SND_VALUE_ASIO = 0x30027BEA;
constexpr uint32_t SND_VALUE_WINMM = 0x30311CD0;
constexpr uint32_t SND_VALUE_FAST_BUFFER = 0x636FFF0F;

void SndSetDeviceKind(uint32_t kind);
void SndSetValue(uint32_t key, uint32_t value);
void SndLoadCategories(const char16_t* path);
int SndLoadReverbPresets(const char16_t* path);  // 1 when at least one preset was read
void SndInitialize(uint32_t seed);  // 0 takes a random seed
void SndSetForeground(bool active);
void SndShutdown();

// Once per frame: steps the sound clock and drives the device.
void SndUpdate();
// The sound clock: the time of the current update and the time since the previous one (ms,
// at most 200, so a stall never jumps sounds ahead).
uint32_t SndGetNow();
uint32_t SndGetElapsed();
