/*
 * Checks the chunk container, the id set and the packed-string walkers. Small helpers assemble
 * images byte by byte; a test opens or builds a container and compares what comes back through
 * Locked, which reads one chunk, and Written, which serialises the whole container again. A chunk
 * lock is paired with an unlock and a begun write with an ended one, and the handle is closed
 * last; the death tests break such rules on purpose. The IdCache and StrMulti tests share no state
 * with the container tests.
 */
#include "Base/Services/Riff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/StrMulti.h"
#include "Base/Services/IdCache.h"
#include "support/ByteWriter.h"
#include "support/LogCapture.h"

namespace {

// The header is five bytes: four of signature and one for the type. Chunks follow it directly with
// no padding, so the first chunk id sits at the odd offset 5.
std::string Header(uint8_t type) { return std::string("ffzq") + (char)type; }

std::string Chunk(uint32_t id, const std::string& data) { return Le32(id) + Le32((uint32_t)data.size()) + data; }

// Serialises the container and, on each use, also checks that the size announced by RiffGetBytes
// equals the number of bytes produced. Writing leaves the container usable, so a test may call
// this several times on one handle.
std::string Written(HRiff riff) {
    Array<uint8_t> out;
    RiffWrite(riff, &out);
    EXPECT_EQ(out.Count(), RiffGetBytes(riff));
    return std::string((const char*)out.Ptr(), out.Count());
}

std::string Locked(HRiff riff, uint32_t id) {
    // Starts at a value no test chunk has as its size, so the check below proves that a failed
    // lock stores 0 rather than leaving the output alone.
    uint32_t bytes = 99;
    const void* data = RiffChunkLock(riff, id, &bytes);
    if (!data) {
        EXPECT_EQ(bytes, 0u);
        return "<none>";
    }
    // The data is copied out before the unlock, since the pointer is only held under the read
    // lock. Leaving the lock in place would make a later RiffChunkBeginWrite on the same chunk
    // fatal.
    std::string out((const char*)data, bytes);
    RiffChunkUnlock(riff, id);
    return out;
}

struct TypeCase {
    const char* name;
    std::string bytes;
    uint32_t want;
};

}  // namespace

TEST(Riff, GetTypeTestsTheHeader) {
    // A result of 0 stands for any header that is refused: four bytes are one short of a header,
    // "ffzr" carries a valid type behind a wrong signature, and 9 lies just past the highest
    // accepted type, 8. Trailing chunks do not disturb the answer.
    const TypeCase cases[] = {
        {"four bytes", "ffzq", 0}, {"wrong signature", "ffzr\x07", 0}, {"type 9", Header(9), 0},
        {"type 7", Header(7), 7},  {"type 0", Header(0), 0},           {"with chunks", Header(8) + Chunk(1, "a"), 8},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RiffGetType((uint32_t)c.bytes.size(), c.bytes.data()), c.want);
    }
}

TEST(Riff, CreateWritesTheExactBytes) {
    HRiff riff = RiffCreate(2);
    Array<uint8_t>* buffer = RiffChunkBeginWrite(riff, 4011);
    buffer->Append("xyz", 3);
    RiffChunkEndWrite(riff, 4011);
    EXPECT_EQ(Written(riff), Header(2) + Le32(4011) + Le32(3) + "xyz");
    // 5 header bytes + 4 for the id + 4 for the size + 3 of data = 16.
    EXPECT_EQ(Written(riff).size(), 16u);
    HandleClose(HandleOf(riff));
}

TEST(Riff, OpenKeepsWhatTheImageHolds) {
    struct Case {
        const char* name;
        std::string image;
        std::vector<std::pair<uint32_t, std::string>> chunks;  // "<none>": absent
        std::string written;
    };
    // Damaged input is not an error: the chunks that are whole survive and the rest vanish from
    // both reading and writing. The truncated chunk 2 takes 12 bytes but only 10 are present, so
    // it is dropped entirely, not shortened. For the size 0xFFFFFFFF, a 32-bit sum of data offset
    // 13 and size would wrap to 12, which lies inside the 16-byte image; the chunk must still be
    // refused. A repeated id takes the later data, yet is written ahead of chunk 6.
    const Case cases[] = {
        {"two chunks",
         Header(3) + Chunk(1, "ab") + Chunk(2, "c"),
         {{1, "ab"}, {2, "c"}},
         Header(3) + Chunk(1, "ab") + Chunk(2, "c")},
        {"truncated last chunk",
         Header(3) + Chunk(1, "ab") + Chunk(2, "cdef").substr(0, 10),
         {{1, "ab"}, {2, "<none>"}},
         Header(3) + Chunk(1, "ab")},
        {"truncated chunk header", Header(3) + Chunk(1, "ab") + "\x02\0\0", {{1, "ab"}}, Header(3) + Chunk(1, "ab")},
        {"duplicate ids: the later wins",
         Header(1) + Chunk(5, "old") + Chunk(6, "x") + Chunk(5, "new!"),
         {{5, "new!"}, {6, "x"}},
         Header(1) + Chunk(5, "new!") + Chunk(6, "x")},
        {"zero-byte chunk dropped",
         Header(4) + Chunk(9, "") + Chunk(8, "q"),
         {{9, "<none>"}, {8, "q"}},
         Header(4) + Chunk(8, "q")},
        {"size past the end", Header(4) + Le32(1) + Le32(0xFFFFFFFF) + "abc", {{1, "<none>"}}, Header(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both modes must give the same results. Without copying, the container may refer to the
        // caller's bytes, so the image is declared before the handle and outlives it in each pass.
        for (uint32_t flags : {0u, RIFF_CREATE_NO_COPY}) {
            std::string image = c.image;
            HRiff riff = RiffOpen(flags, (uint32_t)image.size(), image.data());
            for (const auto& [id, want] : c.chunks) EXPECT_EQ(Locked(riff, id), want) << id;
            EXPECT_EQ(Written(riff), c.written);
            HandleClose(HandleOf(riff));
        }
    }
}

TEST(Riff, ZeroByteChunkIsLoggedWithItsId) {
    CLogCapture log;
    std::string image = Header(4) + Chunk(77, "");
    HRiff riff = RiffOpen(0, (uint32_t)image.size(), image.data());
    HandleClose(HandleOf(riff));
    // Comparing the whole list also proves that opening and closing log nothing else.
    EXPECT_EQ(log.Take(), std::vector<std::string>{"1 Riff: Discarding zero byte chunk 77"});
}

TEST(Riff, RewritingAChunkReplacesItsData) {
    std::string image = Header(2) + Chunk(1, "aaaa") + Chunk(2, "bb");
    // Combining no-copy with write checks that replacing chunk 1 works while the original data
    // lives in the caller's image, and that chunk 2 is still read from there afterwards.
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY | RIFF_CREATE_WRITE, (uint32_t)image.size(), image.data());
    Array<uint8_t>* buffer = RiffChunkBeginWrite(riff, 1);
    buffer->Append("z", 1);
    RiffChunkEndWrite(riff, 1);
    // Header 5, chunk 1 now 8 + 1, chunk 2 still 8 + 2: 24 bytes. The buffer handed out by
    // RiffChunkBeginWrite therefore starts empty instead of holding the old "aaaa".
    EXPECT_EQ(RiffGetBytes(riff), 5u + 9 + 10);
    EXPECT_EQ(Written(riff), Header(2) + Chunk(1, "z") + Chunk(2, "bb"));
    RiffChunkBeginWrite(riff, 2);
    RiffChunkEndWrite(riff, 2);  // ended empty: neither read nor written
    EXPECT_EQ(Locked(riff, 2), "<none>");
    EXPECT_EQ(Written(riff), Header(2) + Chunk(1, "z"));
    HandleClose(HandleOf(riff));
}

// Each statement runs in a child process, so the handles it leaves open do not matter here. The
// expected texts are regular expressions, which is why parentheses and bars taken from the source
// are escaped.
TEST(RiffDeathTest, MisuseIsFatal) {
    std::string image = Header(2) + Chunk(1, "aaaa");
    EXPECT_DEATH(RiffOpen(0, 4, image.data()), "Assertion: hdr\n");
    EXPECT_DEATH(RiffCreate(9), "type != RIFF_TYPE_INVALID && type < RIFF_TYPES");
    EXPECT_DEATH(
        {
            HRiff riff = RiffOpen(0, (uint32_t)image.size(), image.data());
            RiffChunkBeginWrite(riff, 1);
        },
        "riff->flags & \\(RIFF_CREATE_WRITE \\| RIFF_CREATE_APPEND\\)");
    // Append mode passes the first permission check but may only add chunks: id 1 already exists
    // in the image, so beginning a write on it is refused.
    EXPECT_DEATH(
        {
            HRiff riff = RiffOpen(RIFF_CREATE_APPEND, (uint32_t)image.size(), image.data());
            RiffChunkBeginWrite(riff, 1);
        },
        "!\\(riff->flags & RIFF_CREATE_APPEND\\)");
    EXPECT_DEATH(
        {
            HRiff riff = RiffOpen(RIFF_CREATE_WRITE, (uint32_t)image.size(), image.data());
            uint32_t bytes;
            RiffChunkLock(riff, 1, &bytes);
            RiffChunkBeginWrite(riff, 1);
        },
        "!chunk->readLock");
    EXPECT_DEATH(
        {
            HRiff riff = RiffOpen(0, (uint32_t)image.size(), image.data());
            RiffChunkUnlock(riff, 1);
        },
        "chunk->readLock");
    // Inserting needs a free slot; a set never sized has none.
    EXPECT_DEATH(
        {
            IdCache unsized;
            IdCacheInsert(&unsized, 5);
        },
        "Assertion: index != start");
}

// The slot count is a power of two that grows when the ids would reach two-thirds of it. With 8
// slots, 5 ids pass because 5 * 3 = 15 is below 8 * 2 = 16, while 6 ids give 18 and force 16
// slots. Clearing drops the ids but keeps the slots.
TEST(IdCache, SizesAndMembership) {
    IdCache cache;
    const uint32_t three[] = {5, 9, 13};
    IdCacheAdd(&cache, 3, three);
    EXPECT_EQ(cache.slots.Count(), 8u);
    EXPECT_EQ(cache.count, 3u);
    const uint32_t again[] = {9, 0};
    IdCacheAdd(&cache, 2, again);  // present already; 0 names nothing
    EXPECT_EQ(cache.count, 3u);
    for (uint32_t id : three) EXPECT_TRUE(IdCacheContains(&cache, id));
    EXPECT_FALSE(IdCacheContains(&cache, 6));
    const uint32_t more[] = {1, 2};  // 5 of 8: still below two-thirds
    IdCacheAdd(&cache, 2, more);
    EXPECT_EQ(cache.slots.Count(), 8u);
    EXPECT_EQ(cache.count, 5u);
    const uint32_t sixth[] = {3};  // 6 of 8 would not be: rebuilt for 6 ids
    IdCacheAdd(&cache, 1, sixth);
    EXPECT_EQ(cache.slots.Count(), 16u);
    EXPECT_EQ(cache.count, 6u);
    for (uint32_t id : {1u, 2u, 3u, 5u, 9u, 13u}) EXPECT_TRUE(IdCacheContains(&cache, id));
    IdCacheClear(&cache);
    EXPECT_EQ(cache.slots.Count(), 16u);
    EXPECT_FALSE(IdCacheContains(&cache, 5));

    IdCache full;
    IdCacheReserve(&full, 4);  // 8 slots, filled to 7 by hand
    ASSERT_EQ(full.slots.Count(), 8u);
    // Inserting directly bypasses the growth rule, and the test keeps the count itself from the
    // returned results. One of the 8 slots stays empty, so the lookup of the absent id 3 must
    // still come to an end and answer false.
    for (uint32_t id = 1; id <= 7; ++id) full.count += IdCacheInsert(&full, id * 8);
    EXPECT_FALSE(IdCacheContains(&full, 3));
    EXPECT_TRUE(IdCacheContains(&full, 56));
}

TEST(StrMulti, WalksPackedStrings) {
    const char16_t list[] = u"ab\0\0c";  // "ab", "", "c" and the literal's terminator
    const char16_t* cursor = list;
    // The end lies after the literal's own terminator: six units, of which "ab" uses three, the
    // empty string one and "c" two. An empty string is thus an ordinary entry, and only reaching
    // the end gives null.
    const char16_t* end = list + arrsize(list);
    EXPECT_EQ(std::u16string(StrMultiNext(&cursor, end)), u"ab");
    EXPECT_EQ(std::u16string(StrMultiNext(&cursor, end)), u"");
    EXPECT_EQ(std::u16string(StrMultiNext(&cursor, end)), u"c");
    const char16_t* at = cursor;
    EXPECT_EQ(StrMultiNext(&cursor, end), nullptr);
    EXPECT_EQ(cursor, at);
    // A last string without a terminator is not returned, because its reader would run past the
    // end of the array.
    const char text[] = {'x', 0, 'y'};  // no terminator after "y"
    const char* c8 = text;
    EXPECT_STREQ(StrMultiNextA(&c8, text + 3), "x");
    EXPECT_EQ(StrMultiNextA(&c8, text + 3), nullptr);
}
