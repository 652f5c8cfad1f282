// The Sound chunk from outside: loaded against four dependency names, then mixed for a
// listener walking across the map and through the cinematic mode, with a stand-in of the
// sound system's play calls (in this file) that starts every third sound.
#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Map/Sound/MapSound.h"
#include "Engine/Map/Sound/MapSoundFrame.h"

namespace {

struct FuzzSound : CRefObj {};
uint32_t s_starts = 0;

}  // namespace

HSound SndPlay(const char16_t*, uint32_t) {
    if (++s_starts % 3 == 0) return nullptr;
    return (HSound)(void*)HandleCreate(new FuzzSound, "HSound", 0, nullptr, nullptr);
}
void SndStop(HSound sound, uint32_t) {
    if (!HandleGet(HandleOf(sound), 0)) __builtin_trap();
}
void SndSetVolume(HSound sound, float volume) {
    if (!HandleGet(HandleOf(sound), 0) || !(volume >= 0.0f && volume <= 1.0f)) __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const MapParams params = {{-12288.0f, -12288.0f, 12288.0f, 12288.0f}, 0, {}};
    MapSoundSet* sound = MapSoundLoad(&params, (uint32_t)size, data, u"chime\0hum\0surf\0wind\0");
    if (!sound) return 0;
    for (int step = 0; step < 24; ++step) {
        const float t = (float)step / 23.0f;
        MapSoundUpdate(sound, {-12288.0f + 24576.0f * t, 12288.0f - 24576.0f * t * t, 0});
        if (step == 8) MapSoundSetEnabled(sound, 0, 1);
        if (step == 16) MapSoundSetEnabled(sound, 1, 1);
    }
    MapSoundFree(sound);
    return 0;
}
