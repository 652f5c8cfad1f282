/*
 * Checks three binary formats of the mission client: the reconnect record, the manifest cache file
 * and the manifest id stream. The helpers build the record and the cache file byte by byte, apart
 * from the encoders under test, so an encoder and decoder that share a mistake do not simply agree
 * with each other. Damaged, cut or oversized input must be refused, and for the cache and the id
 * stream the tests also check that a refusal leaves the caller's output as it was.
 */
#include "Game/Mission/Cli/MsCliRecord.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "support/ByteWriter.h"

namespace {

constexpr uint32_t BUILD = 38092;
// The current time in whole minutes, the unit in which the record is stamped and its age is
// measured.
constexpr uint32_t MINUTE = 13000000;

MsConnRecord Conn() {
    MsConnRecord conn = {};
    conn.serverValue = 0x11223344;
    conn.mission = 0x55;
    conn.destinationKind = 1;
    // Distinct bytes, 0xc0 to 0xd7, so a shifted or shortened copy shows up in the comparison.
    for (uint32_t i = 0; i < 24; ++i) conn.data[i] = (uint8_t)(0xc0 + i);
    conn.connectionValue = 0x66778899;
    conn.guildValue = 0xdead;  // not part of the record
    conn.requestFlag = 3;
    return conn;
}

const uint8_t APPEARANCE[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The expected layout: 1 version byte, four u32 (to offset 17), 24 data bytes (to 41), two u32 (to
// 49), 16 appearance bytes (to 65) and the minutes (to 69). The CRC of those 69 bytes makes 73.
std::vector<uint8_t> Record(uint32_t build, uint32_t minutes) {
    CByteWriter w;
    MsConnRecord conn = Conn();
    w.U8(1).U32(build).U32(conn.serverValue).U32(conn.mission).U32(conn.destinationKind);
    w.Bytes(conn.data, 24).U32(conn.connectionValue).U32(conn.requestFlag).Bytes(APPEARANCE, 16).U32(minutes);
    std::vector<uint8_t> bytes = w.Vec();
    uint32_t crc = (uint32_t)crc32(0, bytes.data(), (uInt)bytes.size());
    // The CRC is appended low byte first.
    for (int i = 0; i < 4; ++i) bytes.push_back((uint8_t)(crc >> (8 * i)));
    return bytes;
}

// Decodes as a client of BUILD would at minute `now`. The caller's conn is written only on
// success, so after a refusal it keeps its old content.
bool Decode(const std::vector<uint8_t>& bytes, uint32_t now, MsConnRecord* conn = nullptr) {
    MsConnRecord out;
    uint8_t appearance[16];
    bool ok = MsCliReconnectDecode(bytes.data(), (uint32_t)bytes.size(), BUILD, now, &out, appearance);
    if (ok && conn) *conn = out;
    return ok;
}

// A cache file as the format gives it: "ffzq", type 4, then chunks {id, size, data}.
std::vector<uint8_t> CacheFile(uint64_t stamp, uint32_t count, uint32_t maskBytes, uint32_t versionBytes) {
    // With the regular sizes the file is 5 + (8 + 12) + (8 + 112) + (8 + 3520) = 3673 bytes. The
    // count and the chunk sizes are separate parameters so that a test can make one disagree with
    // the rest.
    CByteWriter w;
    w.Text("ffzq").U8(4);
    w.U32(0).U32(12).U64(stamp).U32(count);
    w.U32(1).U32(maskBytes).Fill(0, maskBytes);
    w.U32(2).U32(versionBytes);
    // Entry i holds i * 3, which lets a reader tell entries apart. The fill after the loop pads a
    // size that is no multiple of 4, so the chunk is as long as its header says.
    for (uint32_t i = 0; i < versionBytes / 4; ++i) w.U32(i * 3);
    w.Fill(0, versionBytes % 4);
    return w.Vec();
}

// One stream with the answer expected from the decoder; ids lists only what it should append.
struct ManifestCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ok;
    std::vector<uint32_t> ids;
};

}  // namespace

// --- Reconnect record ----------------------------------------------------------------------

TEST(MsCliReconnect, EncodesTheSeventyThreeBytes) {
    uint8_t out[MS_RECONNECT_BYTES];
    MsCliReconnectEncode(Conn(), APPEARANCE, BUILD, MINUTE, out);
    std::vector<uint8_t> want = Record(BUILD, MINUTE);
    ASSERT_EQ(want.size(), 73u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 73), want);  // its CRC is zlib's crc32 of bytes 0 to 68
}

TEST(MsCliReconnect, ValidForTenMinutesOfThisBuild) {
    std::vector<uint8_t> record = Record(BUILD, MINUTE);
    MsConnRecord conn;
    ASSERT_TRUE(Decode(record, MINUTE, &conn));
    EXPECT_EQ(conn.serverValue, 0x11223344u);
    EXPECT_EQ(conn.connectionValue, 0x66778899u);
    EXPECT_EQ(conn.requestFlag, 3u);
    // Conn sets 0xdead here, but the record has no room for it. Decode leaves its output
    // uninitialized, so the zero has to come from the decoder.
    EXPECT_EQ(conn.guildValue, 0u);
    EXPECT_EQ(memcmp(conn.data, Conn().data, 24), 0);
    // The limit is inclusive: an age of exactly 10 minutes still passes.
    EXPECT_TRUE(Decode(record, MINUTE + 10));
    EXPECT_FALSE(Decode(record, MINUTE + 11));     // written 11 minutes ago
    EXPECT_FALSE(Decode(record, MINUTE - 1));      // the clock went back
    EXPECT_FALSE(Decode(Record(BUILD + 1, MINUTE), MINUTE));  // another build
}

TEST(MsCliReconnect, RefusesDamagedRecords) {
    std::vector<uint8_t> record = Record(BUILD, MINUTE);
    // Tries each proper prefix, from 0 to 72 bytes.
    for (size_t n = 0; n < record.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Decode(std::vector<uint8_t>(record.begin(), record.begin() + n), MINUTE));
    }
    std::vector<uint8_t> longer = record;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer, MINUTE));
    std::vector<uint8_t> flipped = record;
    // Offset 20 is data[3], as the data starts at 17. No other check has a reason to reject a
    // changed data byte, so this one rests on the CRC.
    flipped[20] ^= 1;
    EXPECT_FALSE(Decode(flipped, MINUTE));
    std::vector<uint8_t> version = record;
    version[0] = 2;
    EXPECT_FALSE(Decode(version, MINUTE));
}

// --- Manifest cache ------------------------------------------------------------------------

TEST(MsCliCache, ReadsTheThreeChunks) {
    MsManifestCache cache;
    std::vector<uint8_t> file = CacheFile(0x0102030405060708ull, 880, 112, 3520);
    // Skips the magic and type (5), the header and data of chunk 0 (8 + 12) and the header of
    // chunk 1 (8), then 3 mask bytes. Bit 7 of byte 3 is mission 3 * 8 + 7 = 31.
    file[5 + 8 + 12 + 8 + 3] = 0x80;  // mask byte 3: mission 31
    ASSERT_TRUE(MsCliCacheDecode(file.data(), (uint32_t)file.size(), &cache));
    EXPECT_EQ(cache.stamp, 0x0102030405060708ull);
    EXPECT_EQ(cache.mask[3], 0x80);
    EXPECT_EQ(cache.versions[879], 879u * 3);
}

TEST(MsCliCache, WritesWhatItReads) {
    MsManifestCache cache;
    cache.stamp = 77;
    // The last of the 112 mask bytes, with its highest and lowest bits set, shows that the mask is
    // written to its end.
    cache.mask[111] = 0x81;
    cache.versions[5] = 9;
    Array<uint8_t> image;
    MsCliCacheEncode(cache, &image);
    MsManifestCache back;
    ASSERT_TRUE(MsCliCacheDecode(image.Ptr(), image.Count(), &back));
    EXPECT_EQ(back.stamp, 77u);
    EXPECT_EQ(memcmp(back.mask, cache.mask, sizeof(cache.mask)), 0);
    EXPECT_EQ(memcmp(back.versions, cache.versions, sizeof(cache.versions)), 0);
}

TEST(MsCliCache, RefusesOtherFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    // 880 versions of 4 bytes give the 3520. Each case below departs from this file in one
    // respect, except the empty one.
    std::vector<uint8_t> good = CacheFile(1, 880, 112, 3520);
    std::vector<uint8_t> otherType = good;
    otherType[4] = 3;
    const Case cases[] = {
        {"count", CacheFile(1, 879, 112, 3520)},
        {"mask size", CacheFile(1, 880, 111, 3520)},
        {"versions size", CacheFile(1, 880, 112, 3516)},
        {"versions cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"type", otherType},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsManifestCache cache;
        // A marker that a refused file must not overwrite.
        cache.versions[0] = 42;
        EXPECT_FALSE(MsCliCacheDecode(c.file.data(), (uint32_t)c.file.size(), &cache));
        EXPECT_EQ(cache.versions[0], 42u);
    }
}

// --- Manifest id stream --------------------------------------------------------------------

TEST(MsCliManifest, DecodesDeltaCodes) {
    // After the u16 count and the u32 first id come steps. A byte up to 0xFD adds itself plus one:
    // 0x00 takes 16 to 17, and 0xFD takes 5 to 259. 0xFE is followed by a u16 (FE 01 00 takes 17
    // to 273), and 0xFF by a u32 that is added as it stands (1 + 0x10000 = 0x10001).
    const ManifestCase cases[] = {
        {"three", {0x03, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x01, 0x00}, true, {16, 17, 273}},
        {"u32 delta", {0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x01, 0x00}, true, {1, 0x10001}},
        {"largest byte", {0x02, 0x00, 0x05, 0x00, 0x00, 0x00, 0xFD}, true, {5, 259}},
        {"empty", {}, true, {}},
        {"count 0", {0x00, 0x00}, true, {}},
        {"count 0 with bytes", {0x00, 0x00, 0x01}, true, {}},
        {"one byte", {0x03}, false, {}},
        {"first id cut", {0x01, 0x00, 0x10, 0x00, 0x00}, false, {}},
        {"u16 code cut", {0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0xFE, 0x01}, false, {}},
        {"u32 code cut", {0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x00}, false, {}},
        {"more ids than counted", {0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00}, true, {16, 17}},  // it sizes only
    };
    for (const ManifestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An id already in the list shows that the decoder appends and does not replace.
        std::vector<uint32_t> ids = {99};
        EXPECT_EQ(MsCliManifestDecode(c.bytes.data(), (uint32_t)c.bytes.size(), &ids), c.ok);
        std::vector<uint32_t> want = {99};
        want.insert(want.end(), c.ids.begin(), c.ids.end());
        EXPECT_EQ(ids, want);  // a refused stream appends nothing
    }
}

// The u16 count only sizes the room: a manifest of more ids than it can say loads whole.
TEST(MsCliManifest, AManifestOfMoreIdsThanACountCanSayLoads) {
    constexpr uint32_t IDS = 70000;
    // 70000 is 0x11170, so the two count bytes keep only 0x1170 = 4464.
    std::vector<uint8_t> stream = {(uint8_t)IDS, (uint8_t)(IDS >> 8), 7, 0, 0, 0};
    stream.insert(stream.end(), IDS - 1, 0x00);  // each id one after the last
    std::vector<uint32_t> ids;
    ASSERT_TRUE(MsCliManifestDecode(stream.data(), (uint32_t)stream.size(), &ids));
    ASSERT_EQ(ids.size(), IDS);
    EXPECT_EQ(ids.front(), 7u);
    EXPECT_EQ(ids.back(), 7u + IDS - 1);
}

TEST(MsCliManifest, RefusesAStreamPastAnyManifest) {
    std::vector<uint8_t> stream = {0xFF, 0xFF, 0, 0, 0, 0};
    stream.resize(MS_MANIFEST_MAX_BYTES, 0x00);
    std::vector<uint32_t> ids;
    EXPECT_TRUE(MsCliManifestDecode(stream.data(), (uint32_t)stream.size(), &ids));
    // Six bytes give the count and the first id, and each byte left gives one more id: 1 + (MAX -
    // 6) = MAX - 5. A stream of exactly the maximum size is still accepted.
    EXPECT_EQ(ids.size(), MS_MANIFEST_MAX_BYTES - 5);
    stream.push_back(0x00);
    // Emptied so that the check after the refusal sees only what that call appended.
    ids.clear();
    EXPECT_FALSE(MsCliManifestDecode(stream.data(), (uint32_t)stream.size(), &ids));
    EXPECT_TRUE(ids.empty());
}
