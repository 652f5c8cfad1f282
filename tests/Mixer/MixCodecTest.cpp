/*
 * Exercises the codec layer without a sound system: seeking, tag lists, the plugin registry and
 * the raw codec over a memory file. The seek test gives a hand-built Codec a callback that writes
 * its arguments to the shared s_seek. Building a LoggingCodec clears that log, so each case builds
 * its own and reads the log before the next one. The registry test compares bytes in use before
 * and after, so what it creates must be gone when its inner scope ends.
 */
#include "Mixer/MixCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Mixer/MixFile.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixPlugin.h"

using namespace IMixer;

namespace {
// A codec that records where it was asked to go, in the units it was given.
struct SeekLog {
    uint32_t position = 0, unit = 0;
    int calls = 0;
};
SeekLog s_seek;

MIX_RESULT LogSetPosition(MixCodecState*, int32_t, uint32_t position, uint32_t unit) {
    s_seek.position = position;
    s_seek.unit = unit;
    ++s_seek.calls;
    return MIX_OK;
}

// The codec state points at the format held here. The destructor body releases the codec before
// the members go, which keeps that pointer valid for as long as the codec needs it.
struct LoggingCodec {
    explicit LoggingCodec(uint32_t units) {
        format.m_format = MIX_FORMAT_PCM16;
        format.m_channels = 2;
        format.m_frequency = 44100;
        format.m_lengthPcm = 441000;
        desc.m_timeUnits = units;
        // No units means no callback either, which is how the table's last case reaches
        // MIX_ERR_UNSUPPORTED.
        desc.m_setPosition = units ? LogSetPosition : nullptr;
        codec = MIX_NEW(Codec);
        codec->m_desc = desc;
        codec->m_state.m_waveFormats = &format;
        s_seek = SeekLog{};
    }
    ~LoggingCodec() { codec->Release(); }
    MixCodecDescription desc = {};
    MixWaveFormat format = {};
    Codec* codec;
};

std::string TagText(const MixTag& tag) { return std::string((const char*)tag.m_data); }
}  // namespace

TEST(MixCodec, PositionsConvertToAUnitTheCodecSeeksIn) {
    struct Case {
        uint32_t units, position, unit;
        MIX_RESULT result;
        uint32_t wantPosition, wantUnit;
    };
    // The format is 16-bit stereo, so a frame takes 4 bytes: byte 4000 is frame 1000 and the
    // reverse. Frame 88200 at 44100 Hz is 2 s, hence 2000 ms.
    const Case cases[] = {
        {MIX_UNIT_PCM, 1000, MIX_UNIT_MS, MIX_OK, 44100, MIX_UNIT_PCM},  // 1000 ms at 44100 Hz
        {MIX_UNIT_PCM, 4000, MIX_UNIT_PCM_BYTES, MIX_OK, 1000, MIX_UNIT_PCM},
        {MIX_UNIT_PCM_BYTES, 1000, MIX_UNIT_PCM, MIX_OK, 4000, MIX_UNIT_PCM_BYTES},
        {MIX_UNIT_MS, 88200, MIX_UNIT_PCM, MIX_OK, 2000, MIX_UNIT_MS},
        {MIX_UNIT_PCM | MIX_UNIT_MS, 500, MIX_UNIT_MS, MIX_OK, 22050, MIX_UNIT_PCM},  // PCM preferred
        {MIX_UNIT_RAW_BYTES, 10, MIX_UNIT_PCM, MIX_ERR_FORMAT, 0, 0},
        {MIX_UNIT_PCM, 10, MIX_UNIT_RAW_BYTES, MIX_ERR_FORMAT, 0, 0},
        {0, 10, MIX_UNIT_PCM, MIX_ERR_UNSUPPORTED, 0, 0},  // no set-position callback
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " " << c.position << " " << c.unit);
        LoggingCodec lc(c.units);
        EXPECT_EQ(lc.codec->SetPosition(-1, c.position, c.unit), c.result);
        // A refused position must fail before it reaches the callback.
        EXPECT_EQ(s_seek.calls, c.result == MIX_OK ? 1 : 0);
        if (c.result == MIX_OK) {
            EXPECT_EQ(s_seek.position, c.wantPosition);
            EXPECT_EQ(s_seek.unit, c.wantUnit);
        }
    }
    LoggingCodec lc(MIX_UNIT_PCM);
    lc.codec->m_state.m_subsoundCount = 2;
    EXPECT_EQ(lc.codec->SetPosition(2, 0, MIX_UNIT_PCM), MIX_ERR_BAD_PARAM);  // past the subsounds
    MixWaveFormat out;
    EXPECT_EQ(lc.codec->GetWaveFormat(2, &out), MIX_ERR_BAD_PARAM);
    // Index 1 passes the range check, so the error now comes from the absent format table and has
    // its own code.
    lc.codec->m_state.m_waveFormats = nullptr;
    EXPECT_EQ(lc.codec->GetWaveFormat(1, &out), MIX_ERR_INTERNAL);
}

// Index -1 asks for the next tag not read since it changed, and reading clears that mark; an index
// of 0 or more counts the tags of that name and ignores the mark.
TEST(MixCodec, UpdatedTagsAreHandedOutOnce) {
    MixTagList tags;
    ASSERT_EQ(tags.Add(MIX_TAG_ID3V1, "TITLE", "song", 4, MIX_TAGDATA_STRING, false), MIX_OK);
    // Lengths go in as bytes without a terminator: two UTF-16 units are 4, and the list adds 2 to
    // give the 6 expected below.
    ASSERT_EQ(tags.Add(MIX_TAG_ID3V2, "TPE1", u"ab", 4, MIX_TAGDATA_STRING_UTF16, false), MIX_OK);
    MixTag tag;
    ASSERT_EQ(tags.Get(nullptr, -1, &tag), MIX_OK);
    EXPECT_STREQ(tag.m_name, "TITLE");
    EXPECT_EQ(tag.m_length, 5u);  // 8-bit text with its terminator
    ASSERT_EQ(tags.Get(nullptr, -1, &tag), MIX_OK);
    EXPECT_EQ(tag.m_length, 6u);  // 16-bit text: two terminating zeros
    EXPECT_EQ(tags.Get(nullptr, -1, &tag), MIX_ERR_TAG_NOT_FOUND);
    EXPECT_EQ(tags.Get("TITLE", 0, &tag), MIX_OK);  // by index whether updated or not
    EXPECT_EQ(tags.Get("TITLE", 1, &tag), MIX_ERR_TAG_NOT_FOUND);
    int32_t count = 0, updated = 9;
    tags.Count(&count, &updated);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(updated, 0);
}

TEST(MixCodec, UniqueTagsReplaceTheirNamesake) {
    MixTagList tags;
    ASSERT_EQ(tags.Add(MIX_TAG_ICY, "TITLE", "first", 5, MIX_TAGDATA_STRING, true), MIX_OK);
    MixTag tag;
    // Reading clears the updated mark, so the 1 counted after the next Add comes from the
    // replacement, not from the first Add.
    ASSERT_EQ(tags.Get("TITLE", -1, &tag), MIX_OK);
    ASSERT_EQ(tags.Add(MIX_TAG_ICY, "TITLE", "second", 6, MIX_TAGDATA_STRING, true), MIX_OK);
    int32_t count = 0, updated = 0;
    tags.Count(&count, &updated);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(updated, 1);  // changed again since it was read
    ASSERT_EQ(tags.Get("TITLE", -1, &tag), MIX_OK);
    EXPECT_EQ(TagText(tag), "second");

    MixTagList other;
    ASSERT_EQ(other.Add(MIX_TAG_ICY, "TITLE", "third", 5, MIX_TAGDATA_STRING, true), MIX_OK);
    ASSERT_EQ(other.Add(MIX_TAG_ICY, "GENRE", "x", 1, MIX_TAGDATA_STRING, false), MIX_OK);
    // The unique TITLE replaces its namesake while GENRE joins as a new tag, giving 2 and not 3.
    // The entries move, which leaves the source list empty.
    ASSERT_EQ(tags.Merge(&other), MIX_OK);
    tags.Count(&count, nullptr);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(tags.Get("TITLE", 0, &tag), MIX_OK);
    EXPECT_EQ(TagText(tag), "third");
    other.Count(&count, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(MixCodec, RegistryKeepsCodecsInOrderAndReleasesThemAll) {
    // Taken before the registry exists; the braces below end its life before the second reading,
    // so its destructor counts in the balance.
    uint32_t before = MixMem().BytesInUse();
    {
        PluginFactory registry;
        for (MixCodecDescription* d : {MixCodecDescTag(), MixCodecDescWav(), MixCodecDescRaw(), MixCodecDescUser()}) {
            int32_t kind = -1, index = -1;
            ASSERT_EQ(registry.RegisterCodec(d, &kind, &index), MIX_OK);
            EXPECT_EQ(kind, PLUGIN_CODEC);
        }
        EXPECT_EQ(registry.RegisterCodec(nullptr, nullptr, nullptr), MIX_ERR_BAD_PARAM);
        int32_t count = 0;
        registry.CountCodecs(&count);
        ASSERT_EQ(count, 4);
        // Lookup by index follows the order of registration, so this list must match the loop
        // above.
        const char* names[] = {"QMix Tag Reader Codec", "QMix Wav Codec", "QMix Raw Codec", "QMix User Reader Codec"};
        for (int32_t i = 0; i < 4; ++i) {
            MixCodecDescription* d = nullptr;
            ASSERT_EQ(registry.GetCodec(i, &d), MIX_OK);
            EXPECT_STREQ(d->m_name, names[i]);
            EXPECT_EQ(d->m_version, 0x00010100u);
        }
        MixCodecDescription* d = nullptr;
        EXPECT_EQ(registry.GetCodec(4, &d), MIX_ERR_PLUGIN_MISSING);
        EXPECT_EQ(registry.Unregister(7, 0), MIX_ERR_BAD_PARAM);
        Codec* codec = nullptr;
        ASSERT_EQ(registry.GetCodec(1, &d), MIX_OK);
        ASSERT_EQ(registry.CreateCodec(d, &codec), MIX_OK);
        EXPECT_EQ(codec->m_kind, MIX_CODEC_WAV);
        codec->Release();
    }
    EXPECT_EQ(MixMem().BytesInUse(), before);  // every entry and instance freed
}

TEST(MixCodec, RawPositionsLandOnWholeFrames) {
    struct Case {
        uint32_t format;
        int32_t channels;
        uint32_t frame, byte;
    };
    // The byte wanted is frame times channels times bytes per sample: 3 x 2 x 3 = 18 for 24-bit
    // stereo, 3 x 1 x 4 = 12 for mono float.
    const Case cases[] = {
        {MIX_FORMAT_PCM8, 1, 3, 3},  // a frame of one byte, not of two
        {MIX_FORMAT_PCM16, 2, 3, 12},
        {MIX_FORMAT_PCM24, 2, 3, 18},
        {MIX_FORMAT_PCMFLOAT, 1, 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> data(6000);
        MixFileMemory* file = MIX_NEW(MixFileMemory);
        ASSERT_EQ(file->Open(data.data(), (uint32_t)data.size(), false, nullptr), MIX_OK);
        PluginFactory registry;
        Codec* codec = nullptr;
        ASSERT_EQ(registry.CreateCodec(MixCodecDescRaw(), &codec), MIX_OK);
        // Both pointers must be set before m_open, which is called straight through the
        // description and gets the state rather than the Codec.
        codec->m_file = codec->m_state.m_file = file;
        MixCreateSoundInfo info = {};
        info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
        info.m_channels = c.channels;
        info.m_defaultFrequency = 8000;
        info.m_format = c.format;
        ASSERT_EQ(codec->m_desc.m_open(&codec->m_state, MIX_MODE_SOFTWARE, &info), MIX_OK);
        ASSERT_EQ(codec->SetPosition(0, c.frame, MIX_UNIT_PCM), MIX_OK);
        uint32_t at = 0;
        file->Tell(&at);
        EXPECT_EQ(at, c.byte);
        codec->Release();
    }
}
