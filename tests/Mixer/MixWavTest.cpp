// The WAV and tag codecs on files sox writes at test time, with chunks spliced into them
// where a case needs a chunk sox does not write, and ID3 tags from Id3Tags.py.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/ByteWriter.h"
#include "support/TempDir.h"
#include "Mixer/MixCodec.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

namespace {
// The three ids differ only in their first byte, which is why the extensible test can label its
// cases with guid[0].
const uint8_t GUID_PCM[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
const uint8_t GUID_FLOAT[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
const uint8_t GUID_OTHER[16] = {2, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
// With MIX_MODE_OPEN_MEMORY the string argument of MixSystemCreateSound carries the file image
// itself instead of a path, so the length has to be passed beside it.
constexpr uint32_t MEMORY_MODE = MIX_MODE_OPEN_MEMORY | MIX_MODE_SOFTWARE | MIX_MODE_2D;

// Builds the payload of a "fmt " chunk, without the chunk header. Nothing is validated, so the
// malformed cases can ask for zero channels or 12 bits. The block alignment is an integer
// division: 2 channels of 16 bits give 4, while one channel of 4 bits gives 0.
MixBytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const uint8_t* guid = nullptr) {
    CByteWriter w;
    uint16_t align = (uint16_t)(channels * bits / 8);
    w.U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
    // The extension is 22 bytes after its own size field: 2 for the valid bits, 4 for the channel
    // mask and 16 for the id, which makes the payload 40 bytes. Mono gets mask 4, the value the
    // extensible test looks for in m_speakerMask; every other channel count gets 3.
    if (guid) w.U16(22).U16(bits).U32(channels == 1 ? 4 : 3).Bytes(guid, 16);
    return w.Vec();
}

// The count is written as given, not taken from the number of points, so that a test can claim
// more points than the chunk holds. Each point takes 24 bytes, with its id first and its frame
// offset last.
MixBytes Cue(std::vector<std::pair<uint32_t, uint32_t>> points, uint32_t count) {
    CByteWriter w;
    w.U32(count);
    for (auto& p : points) w.U32(p.first).U32(0).Text("data").U32(0).U32(0).U32(p.second);
    return w.Vec();
}

// The id ties the label to the cue point with the same id; the text is closed with a zero byte.
MixBytes Labl(uint32_t id, const std::string& text) {
    CByteWriter w;
    w.U32(id).Text(text).U8(0);
    return w.Vec();
}

// Lets MixTestWave write the headers of the inner chunks, then swaps the file header for the list
// type. The first 12 bytes dropped are three fields of 4 bytes each. The result is a payload, so
// the caller still wraps it in a "LIST" chunk.
MixBytes List(const std::string& type, const std::vector<MixTestChunk>& chunks) {
    MixBytes inner = MixTestWave(chunks);  // "RIFF" size "WAVE" then the chunks
    MixBytes out(type.begin(), type.end());
    out.insert(out.end(), inner.begin() + 12, inner.end());
    return out;
}

// Writes a 36-byte header and then one 24-byte loop record, whatever the loop count says. With a
// count of 0 the record is still there, so a reader that ignored the count would pick up the loop
// by mistake.
MixBytes Smpl(uint32_t loops, uint32_t start, uint32_t end) {
    CByteWriter w;
    w.Fill(0, 28).U32(loops).U32(0);
    w.U32(0).U32(0).U32(start).U32(end).U32(0).U32(0);
    return w.Vec();
}

// A refused file leaves the sound null, so the result has to be checked before the sound is used
// or released.
struct Opened {
    MIX_RESULT result;
    HMixSound sound;
};

// Opens an image held in memory. The caller owns the returned sound and must release it before the
// fixture releases the system.
Opened OpenMemory(HMixSystem system, const MixBytes& image, uint32_t mode = MEMORY_MODE) {
    MixCreateSoundInfo info = {};
    info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
    // A bare pointer has no end, so the image's size goes in here.
    info.m_length = (uint32_t)image.size();
    HMixSound sound = nullptr;
    MIX_RESULT r = MixSystemCreateSound(system, (const char*)image.data(), mode, &info, &sound);
    return {r, sound};
}

// The sample's data as the sound holds it.
MixBytes SoundData(HMixSound sound) {
    uint32_t bytes = 0;
    // Failures are recorded with EXPECT because ASSERT returns without a value and can't be used
    // in a function that returns one. The helper therefore runs on after a failure and has to cope
    // with zero lengths and null pointers.
    EXPECT_EQ(sound->GetLength(&bytes, MIX_UNIT_PCM_BYTES), MIX_OK);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    EXPECT_EQ(MixSoundLock(sound, 0, bytes, &p1, &p2, &l1, &l2), MIX_OK);
    // The bytes are copied out while the lock is held. Only the first part is read, as the range
    // starts at 0 and covers the whole sound. A null pointer gives an empty vector.
    MixBytes out(p1 ? (const uint8_t*)p1 : nullptr, p1 ? (const uint8_t*)p1 + l1 : nullptr);
    MixSoundUnlock(sound, p1, p2, l1, l2);
    return out;
}

// Lists the markers in index order, which the cue test expects to be the order of their offsets.
// Offsets are in frames and are appended to the vector when one is passed; null skips them.
std::vector<std::string> MarkerNames(HMixSound sound, std::vector<uint32_t>* offsets) {
    int32_t count = 0;
    EXPECT_EQ(sound->GetMarkerCount(&count), MIX_OK);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        MixSyncPoint* p = nullptr;
        EXPECT_EQ(sound->GetMarker(i, &p), MIX_OK);
        // Room for 255 characters and the terminator, the length at which the long label of the
        // bounds test is cut.
        char name[256];
        uint32_t offset = 0;
        EXPECT_EQ(sound->DescribeMarker(p, name, sizeof name, &offset, MIX_UNIT_PCM), MIX_OK);
        names.push_back(name);
        if (offsets) offsets->push_back(offset);
    }
    return names;
}

// Gives each test a fresh sound system and its own temporary directory, while the ID3 tag files
// are shared by the whole suite because they are only read. A test must release its sounds itself
// before TearDown releases the system.
class MixWav : public testing::Test {
protected:
    // The tags of the tag tests, written once for the suite.
    static void SetUpTestSuite() {
        s_tags = new CTempDir;
        // In the v2 entries the digit before the colon is the text encoding of the frame: 0
        // Latin-1, 1 UTF-16 with a byte order mark, 2 UTF-16 big-endian and 3 UTF-8. The expected
        // data types in the tag test follow from these digits.
        bool written = MixTestId3({
            {"v2", "4", s_tags->Path("front.id3"), "TIT2=0:Latin", "TPE1=1:Wide\u00e9", "TALB=2:Big", "TCON=3:Utf\u00e9"},
            {"v1", s_tags->Path("back.id3"), "Tune", "Band", "Record", "1999", "note", "7", "13"},
            {"v2", "2", s_tags->Path("v22.id3"), "TT2=0:Older"},
            {"v2", "3", s_tags->Path("v23.id3"), "TIT2=0:Middle"},
            {"v2", "4", s_tags->Path("footer.id3"), "--footer", "TIT2=0:Behind"},
            {"v2", "3", s_tags->Path("mp3.id3"), "TIT2=0:Song"},
        });
        EXPECT_TRUE(written);
    }
    static void TearDownTestSuite() {
        delete s_tags;
        s_tags = nullptr;
    }
    static MixBytes Tag(const std::string& name) { return MixTestReadFile(s_tags->Path(name)); }
    static CTempDir* s_tags;

    void SetUp() override { m_system = MixTestSoundSystem(); }
    void TearDown() override { EXPECT_EQ(MixSystemRelease(m_system), MIX_OK); }
    // A mono 16-bit tone of `frames` frames at 8 kHz, as sox writes it.
    MixBytes SoxWav(std::vector<std::string> format, uint32_t frames = 400) {
        // The counter keeps the names apart when one test makes several files.
        std::string path = m_dir.Path("sox" + std::to_string(m_files++) + ".wav");
        // The "s" after the length makes sox count samples instead of seconds, so the frame counts
        // in the tests can be exact.
        return MixTestSox(path, 8000, format, {"synth", std::to_string(frames) + "s", "sine", "440", "vol", "0.5"});
    }
    // sox's own decoding of a WAV into raw samples of `type` (s8, s16, s24, s32, f32).
    MixBytes SoxRaw(const MixBytes& wav, const std::string& type) {
        std::string in = m_dir.Path("in" + std::to_string(m_files++) + ".wav");
        std::string out = m_dir.Path("out" + std::to_string(m_files++) + ".raw");
        MixTestWriteFile(in, wav);
        EXPECT_EQ(MixTestRun({"sox", "-V1", in, "-t", type, out}), 0);
        return MixTestReadFile(out);
    }
    HMixSystem m_system = nullptr;
    CTempDir m_dir;
    int m_files = 0;
};
CTempDir* MixWav::s_tags = nullptr;
}  // namespace

// Compares the codec with sox as an independent decoder: the same WAV goes through both, and the
// sample bytes have to match exactly.
TEST_F(MixWav, SoxFilesDecodeToTheSamplesSoxReads) {
    struct Case {
        std::vector<std::string> format;
        uint16_t tag;  // as sox writes it
        uint32_t mixFormat;
        int32_t channels;
        std::string raw;
    };
    const Case cases[] = {
        {{"-c", "1", "-b", "8"}, 1, MIX_FORMAT_PCM8, 1, "s8"},  // unsigned bytes come out signed
        {{"-c", "2", "-b", "16"}, 1, MIX_FORMAT_PCM16, 2, "s16"},
        {{"-c", "2", "-b", "24"}, 0xFFFE, MIX_FORMAT_PCM24, 2, "s24"},
        {{"-c", "1", "-b", "32"}, 0xFFFE, MIX_FORMAT_PCM32, 1, "s32"},
        {{"-c", "3", "-e", "float", "-b", "32"}, 3, MIX_FORMAT_PCMFLOAT, 3, "f32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        MixBytes wav = SoxWav(c.format, 400);
        ASSERT_EQ(MixTestChunks(wav)[0].m_id, "fmt ");
        // Checks the premise of the case, that sox really wrote the format tag it is meant to
        // cover. The tag is little-endian and the shift binds tighter than the or: bytes FE FF
        // give 0xFE | 0xFF00 = 0xFFFE.
        ASSERT_EQ(MixTestChunks(wav)[0].m_data[0] | MixTestChunks(wav)[0].m_data[1] << 8, c.tag);
        Opened o = OpenMemory(m_system, wav);
        ASSERT_EQ(o.result, MIX_OK);
        int32_t type = 0, channels = 0, bits = 0;
        uint32_t format = 0, frames = 0;
        ASSERT_EQ(o.sound->GetFormat(&type, &format, &channels, &bits), MIX_OK);
        EXPECT_EQ(type, MIX_CODEC_WAV);
        EXPECT_EQ(format, c.mixFormat);
        EXPECT_EQ(channels, c.channels);
        ASSERT_EQ(o.sound->GetLength(&frames, MIX_UNIT_PCM), MIX_OK);
        EXPECT_EQ(frames, 400u);
        EXPECT_EQ(SoundData(o.sound), SoxRaw(wav, c.raw));
        EXPECT_EQ(MixSoundRelease(o.sound), MIX_OK);
    }
}

TEST_F(MixWav, ExtensibleDataNeedsAPcmOrFloatSubFormat) {
    // 32-bit float data is used because a sample is four bytes wide under both accepted ids. The
    // same bytes can then be labelled as float or as integer PCM, and must come back unchanged
    // either way.
    MixBytes wav = SoxWav({"-c", "1", "-e", "float", "-b", "32"});
    std::vector<MixTestChunk> chunks = MixTestChunks(wav);
    MixBytes data;
    for (const MixTestChunk& c : chunks)
        if (c.m_id == "data") data = c.m_data;
    struct Case {
        const uint8_t* guid;
        uint16_t bits;
        MIX_RESULT result;
        uint32_t format;
    };
    const Case cases[] = {
        {GUID_FLOAT, 32, MIX_OK, MIX_FORMAT_PCMFLOAT},
        {GUID_PCM, 32, MIX_OK, MIX_FORMAT_PCM32},
        {GUID_OTHER, 32, MIX_ERR_FORMAT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid[0]);
        Opened o = OpenMemory(m_system, MixTestWave({{"fmt ", Fmt(0xFFFE, 1, 8000, c.bits, c.guid)}, {"data", data}}));
        EXPECT_EQ(o.result, c.result);
        // A refused file has no sound to inspect or release.
        if (o.result != MIX_OK) continue;
        uint32_t format = 0;
        o.sound->GetFormat(nullptr, &format, nullptr, nullptr);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(o.sound->m_speakerMask, 4u);  // the channel mask of the file
        EXPECT_EQ(SoundData(o.sound), data);
        MixSoundRelease(o.sound);
    }
}

TEST_F(MixWav, AnOddChunkIsFollowedByAPadByte) {
    MixBytes wav = SoxWav({"-c", "1", "-b", "16"}, 300);
    std::vector<MixTestChunk> chunks = MixTestChunks(wav);
    // Goes in before the last chunk, so the reader has to pass it to get there. Its 3 bytes are
    // followed by one pad byte; a reader that skipped only 3 would look for the next chunk header
    // one byte too early.
    chunks.insert(chunks.end() - 1, MixTestChunk{"junk", {1, 2, 3}});
    MixBytes image = MixTestWave(chunks);
    // An even total shows that MixTestWave did write the pad byte, without which the test would
    // prove nothing.
    ASSERT_EQ(image.size() % 2, 0u);
    Opened o = OpenMemory(m_system, image);
    ASSERT_EQ(o.result, MIX_OK);
    uint32_t frames = 0;
    o.sound->GetLength(&frames, MIX_UNIT_PCM);
    EXPECT_EQ(frames, 300u);
    MixSoundRelease(o.sound);
}

TEST_F(MixWav, CueLabelsNameMarkersOnlyAfterTheCueChunk) {
    MixBytes wav = SoxWav({"-c", "1", "-b", "16"}, 1000);
    std::vector<MixTestChunk> chunks = MixTestChunks(wav);
    // The points are deliberately out of order: id 1 lies at frame 100 and id 2 at frame 50.
    // Markers come back sorted by offset, so "start" is expected before "hit".
    MixTestChunk cue = {"cue ", Cue({{1, 100}, {2, 50}}, 2)};
    MixTestChunk list = {"LIST", List("adtl", {{"labl", Labl(1, "hit")}, {"labl", Labl(2, "start")}})};
    struct Case {
        std::vector<MixTestChunk> extra;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{cue, list}, {"start", "hit"}},
        {{list, cue}, {"", ""}},  // labels before any cue have nothing to name
    };
    for (const Case& c : cases) {
        std::vector<MixTestChunk> all = chunks;
        // Both chunks go in before the last one, in the order of the case, which is the only thing
        // that differs between the two cases.
        all.insert(all.end() - 1, c.extra.begin(), c.extra.end());
        Opened o = OpenMemory(m_system, MixTestWave(all));
        ASSERT_EQ(o.result, MIX_OK);
        std::vector<uint32_t> offsets;
        EXPECT_EQ(MarkerNames(o.sound, &offsets), c.names);
        EXPECT_EQ(offsets, (std::vector<uint32_t>{50, 100}));
        MixSoundRelease(o.sound);
    }
}

TEST_F(MixWav, SamplerLoopBecomesTheLoopRange) {
    MixBytes wav = SoxWav({"-c", "1", "-b", "16"}, 1000);
    struct Case {
        uint32_t loops;
        uint32_t mode, start, end;
    };
    const Case cases[] = {
        {1, MIX_MODE_LOOP_NORMAL, 100, 300},
        {0, MIX_MODE_LOOP_OFF, 0, 999},  // no loop in the chunk: the whole sound, played once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        std::vector<MixTestChunk> chunks = MixTestChunks(wav);
        chunks.insert(chunks.end() - 1, MixTestChunk{"smpl", Smpl(c.loops, 100, 300)});
        Opened o = OpenMemory(m_system, MixTestWave(chunks));
        ASSERT_EQ(o.result, MIX_OK);
        uint32_t mode = 0, start = 0, end = 0;
        o.sound->GetMode(&mode);
        // Masks out the other mode bits, so only the loop setting is compared.
        EXPECT_EQ(mode & (MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL), c.mode);
        ASSERT_EQ(o.sound->GetLoopRange(&start, MIX_UNIT_PCM, &end, MIX_UNIT_PCM), MIX_OK);
        EXPECT_EQ(start, c.start);
        // The end of the range is inclusive: the whole of a 1000-frame sound is 0 to 999.
        EXPECT_EQ(end, c.end);
        MixSoundRelease(o.sound);
    }
}

TEST_F(MixWav, EightBitSamplesAreMadeSigned) {
    Opened o = OpenMemory(m_system, MixTestWave({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", {0x80, 0x00, 0xFF, 0x7F}}}));
    ASSERT_EQ(o.result, MIX_OK);
    // Moving from unsigned to signed flips the top bit of each byte: the midpoint 0x80 becomes 0,
    // the lowest value 0x00 becomes 0x80 (-128) and the highest 0xFF becomes 0x7F (127).
    EXPECT_EQ(SoundData(o.sound), (MixBytes{0x00, 0x80, 0x7F, 0xFF}));
    MixSoundRelease(o.sound);
}

TEST_F(MixWav, MalformedFilesAreRefusedAndLeaveNothingBehind) {
    MixBytes frames = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        MixBytes image;
    };
    const Case cases[] = {
        {"fmt without data", MixTestWave({{"fmt ", Fmt(1, 1, 8000, 16)}})},
        {"data without fmt", MixTestWave({{"data", frames}})},
        {"no channels", MixTestWave({{"fmt ", Fmt(1, 0, 8000, 16)}, {"data", frames}})},
        {"no frames", MixTestWave({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", {}}})},
        {"12-bit", MixTestWave({{"fmt ", Fmt(1, 1, 8000, 12)}, {"data", frames}})},
        {"float of 64 bits", MixTestWave({{"fmt ", Fmt(3, 1, 8000, 64)}, {"data", frames}})},
        {"MPEG layer 3", MixTestWave({{"fmt ", Fmt(0x55, 1, 8000, 0)}, {"data", frames}})},
        {"compressed (ADPCM)", MixTestWave({{"fmt ", Fmt(2, 1, 8000, 4)}, {"data", frames}})},
        {"not a WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
        {"shorter than its header", {'R', 'I', 'F', 'F'}},
    };
    // Opens a valid file once, so that memory allocated on first use and kept is not counted as a
    // leak of the first malformed case.
    HMixSound warm = OpenMemory(m_system, MixTestWave({{"fmt ", Fmt(1, 1, 8000, 16)}, {"data", frames}})).sound;
    ASSERT_NE(warm, nullptr);  // the registry and lists exist before counting
    MixSoundRelease(warm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a leak is reported under the case that caused it and not
        // under the ones after it.
        uint32_t before = MixMem().BytesInUse();
        Opened o = OpenMemory(m_system, c.image);
        EXPECT_EQ(o.result, MIX_ERR_FORMAT);
        EXPECT_EQ(o.sound, nullptr);
        EXPECT_EQ(MixMem().BytesInUse(), before);
    }
}

TEST_F(MixWav, SizesFromTheFileAreBounded) {
    // 400 bytes are 200 frames of 16-bit mono, the length expected below.
    MixBytes frames(400, 0x11);
    MixBytes fmt = Fmt(1, 1, 8000, 16);
    std::string longLabel(400, 'L');
    MixTestChunk deepList = {"LIST", List("adtl", {{"labl", Labl(1, "x")}})};
    // Each pass wraps the list so far in another one: 20 wraps around the first give 21 nested
    // lists.
    for (int i = 0; i < 20; ++i) deepList = {"LIST", List("adtl", {deepList})};

    // A label longer than a marker name is cut to it.
    Opened o = OpenMemory(m_system, MixTestWave({{"fmt ", fmt}, {"cue ", Cue({{1, 10}}, 1)},
                                                  {"LIST", List("adtl", {{"labl", Labl(1, longLabel)}})},
                                                  {"data", frames}}));
    ASSERT_EQ(o.result, MIX_OK);
    EXPECT_EQ(MarkerNames(o.sound, nullptr), std::vector<std::string>{std::string(255, 'L')});
    MixSoundRelease(o.sound);

    // A cue count beyond the points the chunk holds reads only those.
    o = OpenMemory(m_system, MixTestWave({{"fmt ", fmt}, {"cue ", Cue({{1, 10}, {2, 20}}, 0x10000000)}, {"data", frames}}));
    ASSERT_EQ(o.result, MIX_OK);
    EXPECT_EQ(MarkerNames(o.sound, nullptr).size(), 2u);
    MixSoundRelease(o.sound);

    // A data chunk that claims more than the file holds is the data that is there.
    MixBytes image = MixTestWave({{"fmt ", fmt}, {"data", frames}});
    // The size field is the 4 bytes just before the data, and + 2 picks its third byte. The true
    // size of 400 is 0x190, so the field becomes 0x7F0190.
    image[image.size() - frames.size() - 4 + 2] = 0x7F;  // its size field now says ~8 MB
    o = OpenMemory(m_system, image);
    ASSERT_EQ(o.result, MIX_OK);
    uint32_t length = 0;
    o.sound->GetLength(&length, MIX_UNIT_PCM);
    EXPECT_EQ(length, 200u);
    MixSoundRelease(o.sound);

    // Lists nested past any real file are passed over; the data still opens.
    o = OpenMemory(m_system, MixTestWave({{"fmt ", fmt}, deepList, {"data", frames}}));
    EXPECT_EQ(o.result, MIX_OK);
    if (o.sound) MixSoundRelease(o.sound);

    // A format chunk of megabytes is not a format.
    MixBytes huge = MixTestWave({{"fmt ", fmt}, {"data", frames}});
    // The size field starts at byte 16, after the 12-byte file header and the 4-byte chunk id, so
    // byte 18 is its third byte.
    huge[18] = 0x40;  // the fmt size field: 0x400010
    EXPECT_EQ(OpenMemory(m_system, huge).result, MIX_ERR_FORMAT);
}

// Drives the codec directly instead of through a sound, because the file position it leaves behind
// can then be read.
TEST_F(MixWav, SeekingToAFrameLandsOnItsBytes) {
    MixBytes wav = MixTestWave({{"fmt ", Fmt(1, 2, 8000, 16)}, {"data", MixBytes(16000, 0)}});
    MixFileMemory* file = MIX_NEW(MixFileMemory);
    ASSERT_EQ(file->Open(wav.data(), (uint32_t)wav.size(), false, nullptr), MIX_OK);
    Codec* codec = nullptr;
    PluginFactory registry;
    ASSERT_EQ(registry.CreateCodec(MixCodecDescWav(), &codec), MIX_OK);
    // The codec and its state each keep a file pointer, and both must be set before the open
    // callback, which is handed only the state.
    codec->m_file = codec->m_state.m_file = file;
    ASSERT_EQ(codec->m_desc.m_open(&codec->m_state, 0, nullptr), MIX_OK);
    // 12 bytes of file header, 8 + 16 for the format chunk and 8 for the header of the data chunk.
    EXPECT_EQ(codec->m_dataOffset, 44u);
    ASSERT_EQ(codec->SetPosition(0, 3, MIX_UNIT_PCM), MIX_OK);
    uint32_t at = 0;
    file->Tell(&at);
    EXPECT_EQ(at, 44u + 12u);  // block alignment 4: frame 3 is byte 12 of the data
    ASSERT_EQ(codec->SetPosition(0, 250, MIX_UNIT_MS), MIX_OK);
    file->Tell(&at);
    // 250 ms at 8000 Hz is frame 2000, and each frame takes 4 bytes.
    EXPECT_EQ(at, 44u + 2000u * 4u);
    codec->Release();  // closes and frees its file
}

TEST_F(MixWav, TagsAroundAWavFileAreReadAndSkipped) {
    MixBytes wav = SoxWav({"-c", "1", "-b", "16"}, 500);
    MixBytes front = Tag("front.id3");
    MixBytes back = Tag("back.id3");
    // The file is the ID3v2 tag, the WAV and the ID3v1 tag in a row, so the RIFF header is not at
    // byte 0 and the WAV does not reach the end of the file.
    MixBytes file = front;
    file.insert(file.end(), wav.begin(), wav.end());
    file.insert(file.end(), back.begin(), back.end());
    MixTestWriteFile(m_dir.Path("tagged.wav"), file);

    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(m_system, m_dir.Path("tagged.wav").c_str(), MIX_MODE_SOFTWARE, nullptr, &sound),
              MIX_OK);
    uint32_t frames = 0;
    sound->GetLength(&frames, MIX_UNIT_PCM);
    // Exactly the frames sox wrote: neither tag may be counted as sample data.
    EXPECT_EQ(frames, 500u);
    char name[256];
    sound->GetName(name, sizeof name);
    // The name comes from the ID3v1 title, although the ID3v2 tag in front has a TIT2 frame that
    // reads "Latin".
    EXPECT_STREQ(name, "Tune");  // an empty name takes the title
    struct Want {
        const char* name;
        int32_t type, dataType;
        MixBytes data;  // with the terminator the list adds
    };
    const Want wants[] = {
        {"TIT2", MIX_TAG_ID3V2, MIX_TAGDATA_STRING, {'L', 'a', 't', 'i', 'n', 0}},
        {"TPE1", MIX_TAG_ID3V2, MIX_TAGDATA_STRING_UTF16, {0xFF, 0xFE, 'W', 0, 'i', 0, 'd', 0, 'e', 0, 0xE9, 0, 0, 0}},
        {"TALB", MIX_TAG_ID3V2, MIX_TAGDATA_STRING_UTF16BE, {0, 'B', 0, 'i', 0, 'g', 0, 0}},
        {"TCON", MIX_TAG_ID3V2, MIX_TAGDATA_STRING_UTF8, {'U', 't', 'f', 0xC3, 0xA9, 0}},
        {"TITLE", MIX_TAG_ID3V1, MIX_TAGDATA_STRING, {'T', 'u', 'n', 'e', 0}},
        {"TRACK", MIX_TAG_ID3V1, MIX_TAGDATA_STRING, {'7', 0}},
        {"GENRE", MIX_TAG_ID3V1, MIX_TAGDATA_STRING, {'1', '3', 0}},
        {"COMMENT", MIX_TAG_ID3V1, MIX_TAGDATA_STRING, {'n', 'o', 't', 'e', 0}},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        MixTag tag;
        ASSERT_EQ(sound->GetTag(w.name, 0, &tag), MIX_OK);
        EXPECT_EQ(tag.m_type, w.type);
        EXPECT_EQ(tag.m_dataType, w.dataType);
        // Compares the whole stored length, so a missing terminator or byte order mark fails as
        // well. UTF-16 text ends in two zero bytes, the other encodings in one.
        EXPECT_EQ(MixBytes((const uint8_t*)tag.m_data, (const uint8_t*)tag.m_data + tag.m_length), w.data);
    }
    MixSoundRelease(sound);
}

TEST_F(MixWav, OlderTagVersionsAndFootersAreFound) {
    MixBytes wav = SoxWav({"-c", "1", "-b", "16"}, 200);
    struct Case {
        const char* what;
        MixBytes front, back;
        const char* name;   // the sound's name: from the title tag when one was found
        const char* frame;  // a frame that must have been read
    };
    MixBytes v22 = Tag("v22.id3"), v23 = Tag("v23.id3"), footer = Tag("footer.id3");
    // Each size byte holds 7 bits, so four times 0x7F claims 268435455 bytes, far more than lie
    // before the footer.
    MixBytes broken = {'3', 'D', 'I', 4, 0, 0x10, 0x7F, 0x7F, 0x7F, 0x7F};  // a footer of an impossible tag
    // The TT2 frame of version 2.2 gives the sound its name, while the files with a TIT2 frame
    // keep the file name.
    const Case cases[] = {
        {"2.2 at the front", v22, {}, "Older", "TT2"},
        {"2.3 at the front", v23, {}, "a.wav", "TIT2"},
        {"2.4 with its footer at the end", {}, footer, "a.wav", "TIT2"},
        {"a malformed footer at the end", {}, broken, "a.wav", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixBytes file = c.front;
        file.insert(file.end(), wav.begin(), wav.end());
        file.insert(file.end(), c.back.begin(), c.back.end());
        // Every case overwrites the same path, which works because the sound of the case before
        // has been released by then.
        MixTestWriteFile(m_dir.Path("a.wav"), file);
        HMixSound sound = nullptr;
        ASSERT_EQ(MixSystemCreateSound(m_system, m_dir.Path("a.wav").c_str(), MIX_MODE_SOFTWARE, nullptr, &sound),
                  MIX_OK);
        char name[256];
        sound->GetName(name, sizeof name);
        EXPECT_STREQ(name, c.name);
        MixTag tag;
        if (c.frame) {
            EXPECT_EQ(sound->GetTag(c.frame, 0, &tag), MIX_OK);
        } else {
            // Starts at -1 so that a call which leaves the count untouched can't pass for an empty
            // tag list.
            int32_t count = -1;
            sound->GetTagCount(&count, nullptr);
            EXPECT_EQ(count, 0);
        }
        uint32_t frames = 0;
        sound->GetLength(&frames, MIX_UNIT_PCM);
        EXPECT_EQ(frames, 200u);
        MixSoundRelease(sound);
    }
}

TEST_F(MixWav, ATagInFrontOfDataNoCodecKnowsMovesTheStart) {
    MixBytes tag = Tag("mp3.id3");
    MixBytes mp3 = tag;
    const uint8_t frameHeader[] = {0xFF, 0xFB, 0x90, 0x64};
    // 64 headers of 4 bytes make the 256 bytes that must be left once the tag is cut off.
    for (int i = 0; i < 64; ++i) mp3.insert(mp3.end(), frameHeader, frameHeader + 4);
    EXPECT_EQ(OpenMemory(m_system, mp3).result, MIX_ERR_FORMAT);

    MixFileMemory* file = MIX_NEW(MixFileMemory);
    ASSERT_EQ(file->Open(mp3.data(), (uint32_t)mp3.size(), false, nullptr), MIX_OK);
    PluginFactory registry;
    Codec* codec = nullptr;
    ASSERT_EQ(registry.CreateCodec(MixCodecDescTag(), &codec), MIX_OK);
    codec->m_file = codec->m_state.m_file = file;
    EXPECT_EQ(codec->m_desc.m_open(&codec->m_state, 0, nullptr), MIX_ERR_FORMAT);  // it always declines
    uint32_t start = 0;
    file->GetStartOffset(&start);
    // The start moves past the tag and the length shrinks to what follows it, so a codec that
    // tries the file next sees the data as if the tag were not there. Both hold even though the
    // open was refused.
    EXPECT_EQ(start, tag.size());
    EXPECT_EQ(file->m_length, 256u);
    MixTag found;
    ASSERT_EQ(codec->m_tags->Get("TIT2", 0, &found), MIX_OK);
    EXPECT_STREQ((const char*)found.m_data, "Song");
    // Opens again on the same state, to show that ignoring tags doesn't turn the refusal into a
    // success.
    EXPECT_EQ(codec->m_desc.m_open(&codec->m_state, MIX_MODE_IGNORE_TAGS, nullptr), MIX_ERR_FORMAT);
    codec->Release();
}
