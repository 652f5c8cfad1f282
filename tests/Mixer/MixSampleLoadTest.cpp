// Loading a sample at creation: the data the codec gives, and silence where it ran short of
// the length it stated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Mixer/MixCodec.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

namespace {

// "SHRT" files: mono 16-bit, 1000 frames stated, 600 given (frame i is 7 i + 1).
constexpr uint32_t SHORT_STATED = 1000, SHORT_GIVEN = 600;
// The given frames run from 1 to 4194 (i = 599), so they fit in 16 bits and are never 0. A zero in
// the loaded sample can therefore only be silence, not codec data.
int16_t ShortFrame(uint32_t i) { return (int16_t)(7 * i + 1); }

struct ShortData {
    MixWaveFormat m_format;
    uint32_t m_position;
};

// Claims a file by its first four bytes and answers MIX_ERR_FORMAT for others, including ones too
// short to hold the tag. The wave format it publishes lives in the codec's own instance data, so
// the pointer stays good after the return.
MIX_RESULT ShortOpen(MixCodecState* s, uint32_t, MixCreateSoundInfo*) {
    char magic[4] = {};
    uint32_t read = 0;
    if (s->m_fileSeek(s, 0) != MIX_OK || s->m_fileRead(s, magic, 4, &read) != MIX_OK || read != 4 ||
        memcmp(magic, "SHRT", 4) != 0)
        return MIX_ERR_FORMAT;
    ShortData* d = CodecData<ShortData>(s);
    *d = ShortData{};
    d->m_format.m_format = MIX_FORMAT_PCM16;
    d->m_format.m_channels = 1;
    d->m_format.m_frequency = 8000;
    // The length stated here is the deliberate mismatch: 1000 frames are promised while ShortRead
    // stops at 600.
    d->m_format.m_lengthPcm = SHORT_STATED;
    d->m_format.m_lengthBytes = 2 * SHORT_STATED;
    d->m_format.m_blockAlign = 2;
    s->m_waveFormats = &d->m_format;
    return MIX_OK;
}

MIX_RESULT ShortNothing(MixCodecState*) { return MIX_OK; }

MIX_RESULT ShortRead(MixCodecState* s, void* buffer, uint32_t bytes, uint32_t* read) {
    ShortData* d = CodecData<ShortData>(s);
    uint32_t n = bytes / 2;
    // The subtraction cannot wrap, because ShortSetPosition clamps the position to 600 and a read
    // adds no more than what remains. At position 512 a request for 1024 bytes is 512 frames, cut
    // to 88, so 176 bytes are reported.
    if (n > SHORT_GIVEN - d->m_position) n = SHORT_GIVEN - d->m_position;
    for (uint32_t i = 0; i < n; ++i) ((int16_t*)buffer)[i] = ShortFrame(d->m_position + i);
    d->m_position += n;
    *read = 2 * n;
    // A partial read is still a success with a smaller count; only a read that yields no frame
    // reports the end.
    return n ? MIX_OK : MIX_ERR_FILE_END;
}

MIX_RESULT ShortSetPosition(MixCodecState* s, int32_t, uint32_t position, uint32_t) {
    CodecData<ShortData>(s)->m_position = position < SHORT_GIVEN ? position : SHORT_GIVEN;
    return MIX_OK;
}

MixCodecDescription* ShortCodec() {
    // Static, because the registry is handed a pointer that must stay valid after this function
    // returns. Each call resets the fields.
    static MixCodecDescription s_desc;
    s_desc = MixCodecDescription{};
    s_desc.m_name = "Test Short Codec";
    s_desc.m_version = 0x00010100;
    s_desc.m_timeUnits = MIX_UNIT_PCM;
    s_desc.m_open = ShortOpen;
    s_desc.m_close = ShortNothing;
    s_desc.m_read = ShortRead;
    s_desc.m_setPosition = ShortSetPosition;
    s_desc.m_kind = 901;
    s_desc.m_instanceSize = CodecInstanceSize<ShortData>();
    return &s_desc;
}

uint32_t s_callbackBytes;
MIX_RESULT CountRead(HMixSound, void*, uint32_t bytes) {
    s_callbackBytes += bytes;
    return MIX_OK;
}

}  // namespace

TEST(MixSampleLoad, WhatTheCodecDidNotGiveIsSilence) {
    struct Case {
        const char* what;
        MixPcmReadCallback callback;
    };
    const Case CASES[] = {{"read whole", nullptr}, {"read in pieces a callback sees", CountRead}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        HMixSystem system = MixTestSoundSystem();
        ASSERT_EQ(system->m_registry->RegisterCodec(ShortCodec(), nullptr, nullptr), MIX_OK);
        const char file[8] = {'S', 'H', 'R', 'T'};
        MixCreateSoundInfo info = {};
        info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
        info.m_length = sizeof file;
        info.m_pcmRead = c.callback;
        s_callbackBytes = 0;
        // Memory as a sample's would be, dirtied and given back, so data left unwritten shows.
        void* dirty = malloc(2 * SHORT_STATED + 64);
        memset(dirty, 0xA5, 2 * SHORT_STATED + 64);
        free(dirty);
        HMixSound sound = nullptr;
        // Dropping the raw bit makes the loader look for a codec that knows the bytes, which is
        // how ShortOpen gets called.
        ASSERT_EQ(MixSystemCreateSound(system, file, MIX_TEST_GAME_MODE & ~MIX_MODE_OPEN_RAW, &info, &sound), MIX_OK);
        // The callback must see the 1200 bytes the codec delivered and not the silence added
        // behind them.
        EXPECT_EQ(s_callbackBytes, c.callback ? 2 * SHORT_GIVEN : 0u);
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        ASSERT_EQ(MixSoundLock(sound, 0, 2 * SHORT_STATED, &p1, &p2, &l1, &l2), MIX_OK);
        ASSERT_EQ(l1, 2 * SHORT_STATED);
        const int16_t* data = (const int16_t*)p1;
        uint32_t wrong = 0;
        // Counting mismatches gives one failure instead of up to 1000; frames 600 to 999 must be
        // exactly 0.
        for (uint32_t i = 0; i < SHORT_STATED; ++i) wrong += data[i] != (i < SHORT_GIVEN ? ShortFrame(i) : 0);
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(MixSoundUnlock(sound, p1, p2, l1, l2), MIX_OK);
        EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
        EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    }
}
