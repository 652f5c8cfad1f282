// The tag reader and the WAV codec over arbitrary bytes, through sound creation from a
// memory image: a sound that opens has its data, tags, markers and loop read back, once
// copied and once played in place, and releasing it gives back every byte the library
// took. Never a crash, a read outside the image or memory kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Mixer/MixCodec.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSound.h"
#include "Mixer/Mixer.h"

using namespace IMixer;

namespace {
HMixSystem FuzzSystem() {
    static HMixSystem s_system = [] {
        HMixSystem system = nullptr;
        MixSystemCreate(&system);
        MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT);
        MixSystemSetSoftwareChannels(system, 0);
        MixSystemInit(system, 0, MIX_INIT_STREAM_FROM_UPDATE, nullptr);
        return system;
    }();
    return s_system;
}

uint32_t FuzzTouch(const void* data, uint32_t bytes) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < bytes; ++i) sum += ((const uint8_t*)data)[i];
    return sum;
}

void FuzzReadBack(HMixSound sound) {
    volatile uint32_t sink = 0;
    uint32_t bytes = 0;
    if (sound->GetLength(&bytes, MIX_UNIT_PCM_BYTES) == MIX_OK && bytes) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        if (MixSoundLock(sound, 0, bytes, &p1, &p2, &l1, &l2) == MIX_OK && p1) sink = sink + FuzzTouch(p1, l1);
        MixSoundUnlock(sound, p1, p2, l1, l2);
    }
    MixTag tag;
    for (int32_t i = 0; sound->GetTag(nullptr, i, &tag) == MIX_OK; ++i) sink = sink + FuzzTouch(tag.m_data, tag.m_length);
    int32_t markers = 0;
    sound->GetMarkerCount(&markers);
    for (int32_t i = 0; i < markers; ++i) {
        MixSyncPoint* p = nullptr;
        char name[256];
        uint32_t offset = 0;
        if (sound->GetMarker(i, &p) == MIX_OK) sound->DescribeMarker(p, name, sizeof name, &offset, MIX_UNIT_MS);
    }
    uint32_t start = 0, end = 0;
    sound->GetLoopRange(&start, MIX_UNIT_PCM, &end, MIX_UNIT_PCM);
    char name[256];
    sound->GetName(name, sizeof name);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    HMixSystem system = FuzzSystem();
    std::vector<uint8_t> image(data, data + size);  // exact size: reads past it are caught
    MixCreateSoundInfo info = {};
    info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
    info.m_length = (uint32_t)size;
    for (uint32_t mode : {MIX_MODE_OPEN_MEMORY, MIX_MODE_OPEN_MEMORY_POINT}) {
        uint32_t before = MixMem().BytesInUse();
        HMixSound sound = nullptr;
        if (MixSystemCreateSound(system, (const char*)image.data(), mode | MIX_MODE_SOFTWARE | MIX_MODE_2D, &info,
                                 &sound) == MIX_OK) {
            FuzzReadBack(sound);
            MixSoundRelease(sound);
        }
        if (MixMem().BytesInUse() != before) abort();
    }
    return 0;
}
