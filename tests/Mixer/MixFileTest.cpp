/*
 * Checks reading through the three kinds of file: memory, disk and caller callbacks. They share
 * Open, Seek, Tell, Read and Close, and Read reports whole elements, giving MIX_ERR_FILE_END when
 * fewer than asked were left. The content comes from a computed pattern, so the byte expected at
 * an offset is known without a stored sample. Start offset, byte order, key and double buffering
 * are each tried on an open file or at its opening, and the last test covers the 16-bit string
 * helpers used on names.
 */
#include "Mixer/MixFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

namespace {
// i * 7 alone repeats every 256 bytes, which would make all 2048-byte blocks alike. The i / 251
// term shifts them: byte 0 is 0, byte 256 is 1 and byte 2048 is 8, so data from a wrong block is
// noticed.
MixBytes Pattern(size_t n) {
    MixBytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = (uint8_t)(i * 7 + i / 251);
    return bytes;
}

// A memory file over `bytes`; `length` 0 takes the image's size.
struct MemoryFile {
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and GoogleTest
    // does not allow that in a constructor.
    explicit MemoryFile(const MixBytes& bytes, uint32_t length = 0, const char* key = nullptr) {
        EXPECT_EQ(file.Open(bytes.data(), length ? length : (uint32_t)bytes.size(), false, key), MIX_OK);
    }
    // Runs on an early return from a failed ASSERT as well, so the file is closed on every way out
    // of the test.
    ~MemoryFile() { file.Close(); }
    MixFileMemory file;
};

// Bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0x06 becomes 0x60. Applying it twice gives
// the byte back.
uint8_t Reversed(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1 << i)) r |= (uint8_t)(0x80 >> i);
    return r;
}
}  // namespace

TEST(MixFile, StartOffsetHidesTheFrontAndTellCountsFromIt) {
    CTempDir dir;
    MixBytes bytes = Pattern(100);
    MixTestWriteFile(dir.Path("tagged.bin"), bytes);
    MixFileDisk file;
    ASSERT_EQ(file.Open(dir.Path("tagged.bin").c_str(), 0, false, nullptr), MIX_OK);
    file.SetStartOffset(10);
    EXPECT_EQ(file.m_length, 90u);
    ASSERT_EQ(file.Seek(0, 0), MIX_OK);
    // m_position counts from the front of the real file, while Tell takes the start offset off:
    // position 10 is told as 0.
    EXPECT_EQ(file.m_position, 10u);
    uint32_t at = 99;
    ASSERT_EQ(file.Tell(&at), MIX_OK);
    EXPECT_EQ(at, 0u);
    uint8_t first = 0;
    ASSERT_EQ(file.Read(&first, 1, 1, nullptr), MIX_OK);
    EXPECT_EQ(first, bytes[10]);
    // A start past the data leaves nothing to read rather than a length that wrapped.
    file.SetStartOffset(150);
    // In unsigned arithmetic 100 - 150 would be 4294967246, and reads would then run past the
    // data.
    EXPECT_EQ(file.m_length, 0u);
    EXPECT_EQ(file.Tell(nullptr), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(file.Close(), MIX_OK);
}

TEST(MixFile, SeekOriginsAndTheirEnds) {
    MixBytes bytes = Pattern(1000);
    MemoryFile m(bytes);
    struct Case {
        // Origin 0 counts from the start, 1 from the current position and 2 from the end. From
        // 300, an offset of -50 with origin 1 gives 250; with origin 2, -10 gives 990.
        int32_t start, offset, origin;
        MIX_RESULT result;
        uint32_t tell;
    };
    const Case cases[] = {
        {0, 300, 0, MIX_OK, 300},   {300, 50, 1, MIX_OK, 350},   {300, -50, 1, MIX_OK, 250},
        {0, -10, 2, MIX_OK, 990},   {0, 0, 2, MIX_OK, 1000},     {0, 5000, 0, MIX_OK, 1000},  // past the end: the end
        {500, -900, 1, MIX_OK, 0},  // before the start: 0
        {0, 0, 3, MIX_ERR_BAD_PARAM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.offset << " " << c.origin);
        // Puts the position at the row's start first, which origin 1 depends on and which undoes
        // the seek of the row before.
        ASSERT_EQ(m.file.Seek(c.start, 0), MIX_OK);
        EXPECT_EQ(m.file.Seek(c.offset, c.origin), c.result);
        uint32_t at = 0;
        m.file.Tell(&at);
        if (c.result == MIX_OK) {
            EXPECT_EQ(at, c.tell);
        }
        // Position 1000 is a valid place to stand but has no byte to read, so those rows stop at
        // Tell.
        if (c.result == MIX_OK && c.tell < 1000) {
            uint8_t b = 0;
            ASSERT_EQ(m.file.Read(&b, 1, 1, nullptr), MIX_OK);
            EXPECT_EQ(b, bytes[c.tell]);
        }
    }
    ASSERT_EQ(m.file.Seek(0, 2), MIX_OK);
    uint16_t word = 0;
    // Starts at 7 so that the 0 below has to be written by the failing Read.
    uint32_t read = 7;
    EXPECT_EQ(m.file.Read(&word, 2, 1, &read), MIX_ERR_FILE_END);
    EXPECT_EQ(read, 0u);
}

TEST(MixFile, BigEndianDataSwapsWholeElementsOnly) {
    const MixBytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        uint32_t element, count;
        MIX_RESULT result;
        // Counted in elements, not bytes. Five 2-byte elements ask for 10 bytes of the 9 there
        // are: four whole ones are counted, yet the ninth byte is still delivered.
        uint32_t read;
        MixBytes want;
    };
    const Case cases[] = {
        {2, 5, MIX_ERR_FILE_END, 4, {2, 1, 4, 3, 6, 5, 8, 7, 9}},  // the odd last byte stays as it was
        {4, 2, MIX_OK, 2, {4, 3, 2, 1, 8, 7, 6, 5}},
        {1, 4, MIX_OK, 4, {1, 2, 3, 4}},  // single bytes have no order to swap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        MemoryFile m(bytes);
        m.file.m_flags |= MIXFILE_BIG_ENDIAN;
        MixBytes out(c.element * c.count);
        uint32_t read = 0;
        EXPECT_EQ(m.file.Read(out.data(), c.element, c.count, &read), c.result);
        EXPECT_EQ(read, c.read);
        // Only as many bytes as the row lists are compared; in the first row the tenth byte of the
        // buffer was never filled from the file.
        EXPECT_EQ(MixBytes(out.begin(), out.begin() + (long)c.want.size()), c.want);
    }
}

TEST(MixFile, KeyDescramblesEachByteAndFollowsSeeks) {
    MixBytes plain = Pattern(64);
    const uint8_t key[3] = {'k', 'e', 'y'};
    // The stored bytes are what the reader turns back: reverse the bits, then XOR.
    MixBytes stored(plain.size());
    // Undoing this takes the XOR off first and then reverses the bits. Byte 1 is 0x07, reversed
    // 0xE0, and with 'e' (0x65) it is stored as 0x85; 0x85 ^ 0x65 = 0xE0 turns back into 0x07.
    for (size_t i = 0; i < plain.size(); ++i) stored[i] = (uint8_t)(Reversed(plain[i]) ^ key[i % 3]);
    MemoryFile m(stored, 0, "key");
    MixBytes out(64);
    uint32_t read = 0;
    ASSERT_EQ(m.file.Read(out.data(), 1, 64, &read), MIX_OK);
    EXPECT_EQ(out, plain);
    // Seeking puts the key back in step: byte 5 pairs with key byte 5 mod 3.
    ASSERT_EQ(m.file.Seek(5, 0), MIX_OK);
    // Reading 64 bytes would leave a running key at 64 mod 3 = 1, so a 2 here comes from the seek.
    EXPECT_EQ(m.file.m_keyPosition, 2u);
    uint8_t b = 0;
    ASSERT_EQ(m.file.Read(&b, 1, 1, &read), MIX_OK);
    EXPECT_EQ(b, plain[5]);
}

TEST(MixFile, DiskReadsGiveTheFileWhateverThePieces) {
    CTempDir dir;
    MixBytes bytes = Pattern(10000);
    MixTestWriteFile(dir.Path("data.bin"), bytes);
    // Small pieces go through the block buffer, large ones straight to the caller, and
    // seeks in between land wherever the buffer then stands.
    const uint32_t pieces[] = {1, 7, 2047, 2048, 2049, 5000, 10000};
    for (uint32_t piece : pieces) {
        SCOPED_TRACE(piece);
        MixFileDisk file;
        ASSERT_EQ(file.Open(dir.Path("data.bin").c_str(), 0, false, nullptr), MIX_OK);
        EXPECT_EQ(file.m_length, 10000u);
        MixBytes out;
        for (uint32_t at = 0; at < 10000; at += piece) {
            // The last piece is cut to what is left, so every Read should be complete and return
            // MIX_OK. With pieces of 7 the last one starts at 9996 and has 4 bytes.
            uint32_t n = 10000 - at < piece ? 10000 - at : piece;
            // Seeks on some rounds only, and to the place already reached, so it must not change
            // the data whatever the buffer holds.
            if (at % 3 == 1) {
                ASSERT_EQ(file.Seek((int32_t)at, 0), MIX_OK);
            }
            MixBytes part(n);
            uint32_t read = 0;
            ASSERT_EQ(file.Read(part.data(), 1, n, &read), MIX_OK);
            ASSERT_EQ(read, n);
            out.insert(out.end(), part.begin(), part.end());
        }
        EXPECT_EQ(out, bytes);
        // Back to an earlier block and on across a block boundary.
        ASSERT_EQ(file.Seek(2040, 0), MIX_OK);
        MixBytes part(20);
        ASSERT_EQ(file.Read(part.data(), 1, 20, nullptr), MIX_OK);
        // Bytes 2040 to 2047 lie in the first 2048-byte block and 2048 to 2059 in the second.
        EXPECT_EQ(part, MixBytes(bytes.begin() + 2040, bytes.begin() + 2060));
        EXPECT_EQ(file.Close(), MIX_OK);
    }
}

TEST(MixFile, DiskNamesThatCannotOpen) {
    CTempDir dir;
    MixTestWriteFile(dir.Path("a.wav"), Pattern(10));
    struct Case {
        std::string name;
        MIX_RESULT result;
    };
    const Case cases[] = {
        {"", MIX_ERR_FILE_NOT_FOUND},
        {dir.Path("missing.wav"), MIX_ERR_FILE_NOT_FOUND},
        {dir.Path(std::string(2100, 'x')), MIX_ERR_BAD_PARAM},  // the full path passes 2047
        {dir.Path("a.wav"), MIX_OK},
    };
    for (const Case& c : cases) {
        // Traces the length, since one of the names is over 2100 characters long.
        SCOPED_TRACE(c.name.size());
        MixFileDisk file;
        EXPECT_EQ(file.Open(c.name.c_str(), 0, false, nullptr), c.result);
        if (c.result == MIX_OK) {
            EXPECT_EQ(file.Close(), MIX_OK);
        }
    }
    MixFileDisk wide;
    std::u16string name = dir.Path16("a.wav");
    // The true tells Open that the name is made of 16-bit characters; the length of 10 shows that
    // it found the same file.
    ASSERT_EQ(wide.Open(name.c_str(), 0, true, nullptr), MIX_OK);
    EXPECT_EQ(wide.m_length, 10u);
    EXPECT_EQ(wide.Close(), MIX_OK);
}

TEST(MixFile, DoubleBufferSizesItsBlocksAndReadsAhead) {
    CTempDir dir;
    MixBytes bytes = Pattern(50000);
    MixTestWriteFile(dir.Path("stream.bin"), bytes);
    struct Case {
        // The request is rounded down to whole blocks: 5000 holds two, giving 4096, and 9000 holds
        // four, giving 8192. 1000 holds none and is raised to one.
        uint32_t asked, block;
    };
    // Blocks are whole multiples of the 2048-byte block, never smaller than it.
    const Case cases[] = {{1000, 2048}, {2048, 2048}, {5000, 4096}, {9000, 8192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        MixFileDisk file;
        ASSERT_EQ(file.Open(dir.Path("stream.bin").c_str(), 0, false, nullptr), MIX_OK);
        ASSERT_EQ(file.EnableDoubleBuffer(c.asked, nullptr), MIX_OK);
        EXPECT_EQ(file.m_blockSize, c.block);
        EXPECT_EQ(file.m_bufferSize, 2 * c.block);
        EXPECT_EQ(MixFileThreadCount(), 1);  // disk streams share one file thread
        MixBytes out;
        // 1000 does not divide the block size, so reads straddle block ends: the third covers
        // bytes 2000 to 2999 and crosses 2048.
        for (uint32_t at = 0; at < bytes.size(); at += 1000) {
            MixBytes part(1000);
            uint32_t read = 0;
            ASSERT_EQ(file.Read(part.data(), 1, 1000, &read), MIX_OK);
            // Appends only what Read reported, so a short read shows up as a difference in the
            // final comparison.
            out.insert(out.end(), part.begin(), part.begin() + read);
        }
        EXPECT_EQ(out, bytes);
        EXPECT_EQ(file.Close(), MIX_OK);
    }
    // Called once the loop has closed its files; the thread count must then be back at 0.
    MixFileShutdown();
    EXPECT_EQ(MixFileThreadCount(), 0);
}

TEST(MixFile, CallerFilesGoThroughTheirCallbacks) {
    struct Store {
        MixBytes bytes;
        uint32_t at = 0;
        int closes = 0;
    };
    static Store s_store;
    // Filled afresh on entry, because the static keeps its position and close count if the test is
    // repeated in one process.
    s_store = Store{Pattern(3000), 0, 0};
    MixFileCallbacks file(
        [](const void*, bool, uint32_t* size, void** handle, void**) -> MIX_RESULT {
            *size = (uint32_t)s_store.bytes.size();
            *handle = &s_store;
            return MIX_OK;
        },
        [](void* handle, void*) -> MIX_RESULT {
            ++((Store*)handle)->closes;
            return MIX_OK;
        },
        [](void* handle, void* buffer, uint32_t bytes, uint32_t* read, void*) -> MIX_RESULT {
            Store* s = (Store*)handle;
            // Takes the smaller of what is left and what was asked: at 2500 of 3000, a request for
            // 600 gives 500.
            uint32_t n = (uint32_t)s->bytes.size() - s->at < bytes ? (uint32_t)s->bytes.size() - s->at : bytes;
            memcpy(buffer, s->bytes.data() + s->at, n);
            s->at += n;
            *read = n;
            // A short read is reported as the end of the file although its bytes were delivered,
            // and the Read below has to pass on both.
            return n < bytes ? MIX_ERR_FILE_END : MIX_OK;
        },
        [](void* handle, uint32_t position, void*) -> MIX_RESULT {
            ((Store*)handle)->at = position;
            return MIX_OK;
        });
    // The open callback ignores the name, so any text will do; the length comes from the size it
    // reports.
    ASSERT_EQ(file.Open("any", 0, false, nullptr), MIX_OK);
    EXPECT_EQ(file.m_length, 3000u);
    ASSERT_EQ(file.Seek(2500, 0), MIX_OK);
    MixBytes part(600);
    uint32_t read = 0;
    EXPECT_EQ(file.Read(part.data(), 1, 600, &read), MIX_ERR_FILE_END);
    EXPECT_EQ(read, 500u);
    EXPECT_EQ(MixBytes(part.begin(), part.begin() + 500), MixBytes(s_store.bytes.begin() + 2500, s_store.bytes.end()));
    EXPECT_EQ(file.Close(), MIX_OK);
    EXPECT_EQ(s_store.closes, 1);
}

TEST(MixFile, SixteenBitNamesCompareWithoutCase) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        // The most characters to compare. With 7 the first row stops right after the slashes,
        // before x and y differ.
        uint32_t n;
        int32_t sign;
    };
    const Case cases[] = {
        {u"HTTP://x", u"http://y", 7, 0},
        {u"Mms:", u"mmt:", 4, -1},
        {u"ab", u"abc", 5, -1},  // stops at the 0 of the first string
        {u"Zz", u"a", 2, 1},
    };
    for (const Case& c : cases) {
        int32_t r = MixStr16CmpNI(c.a, c.b, c.n);
        // Reduced to its sign, since only the order matters and not the size of the difference.
        // Without case folding the last row would be negative, as 'Z' (0x5A) comes before 'a'
        // (0x61).
        EXPECT_EQ(r < 0 ? -1 : r > 0 ? 1 : 0, c.sign);
    }
    EXPECT_EQ(MixStr16Len(u"sound"), 5u);
    EXPECT_EQ(MixStr16Lower(u'Q'), u'q');
    // '[' is 0x5B, the character right after 'Z', so it checks that lowering stops at the end of
    // the letters.
    EXPECT_EQ(MixStr16Lower(u'['), u'[');
}
