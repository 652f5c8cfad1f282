/*
 * Turns a connection and the manifest cache into bytes and back, and expands a manifest's
 * delta-coded ids. Writers and readers share the offsets and chunk numbers below, so a change of
 * layout has to be made on both sides at once. Each reader finishes its checks before it writes to
 * the caller's objects, so a refusal leaves them as they were. Integers are stored low byte first
 * through the byte helpers, which makes the formats independent of struct padding and alignment.
 */
#include "Game/Mission/Cli/MsCliRecord.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Handle.h"
#include "Base/Services/Riff.h"

namespace {

// Offsets of the reconnect record.
constexpr uint32_t RC_VERSION = 0;
// The fields are packed with no gaps, so most of them are unaligned and go through ByteLoadLe32
// and ByteStoreLe32. Each offset is the one before plus its size: 24 data bytes from 17 end at 41,
// and 16 appearance bytes from 49 end at 65.
constexpr uint32_t RC_BUILD = 1;
constexpr uint32_t RC_SERVER_VALUE = 5;
constexpr uint32_t RC_MISSION = 9;
constexpr uint32_t RC_DESTINATION = 13;
constexpr uint32_t RC_DATA = 17;
constexpr uint32_t RC_CONNECTION_VALUE = 41;
constexpr uint32_t RC_REQUEST_FLAG = 45;
constexpr uint32_t RC_APPEARANCE = 49;
constexpr uint32_t RC_MINUTES = 65;
constexpr uint32_t RC_CRC = 69;

// The cache file's chunks.
constexpr uint32_t CACHE_CHUNK_HEADER = 0;
constexpr uint32_t CACHE_CHUNK_MASK = 1;
constexpr uint32_t CACHE_CHUNK_VERSIONS = 2;
// An 8-byte stamp followed by the 4-byte mission count.
constexpr uint32_t CACHE_HEADER_BYTES = 12;
constexpr uint32_t CACHE_VERSIONS_BYTES = 4 * MS_CACHE_MISSIONS;

}  // namespace

void MsCliReconnectEncode(const MsConnRecord& conn, const uint8_t appearance[16], uint32_t buildId, uint32_t minutes,
                          uint8_t out[MS_RECONNECT_BYTES]) {
    out[RC_VERSION] = MS_RECONNECT_VERSION;
    ByteStoreLe32(out + RC_BUILD, buildId);
    ByteStoreLe32(out + RC_SERVER_VALUE, conn.serverValue);
    ByteStoreLe32(out + RC_MISSION, conn.mission);
    ByteStoreLe32(out + RC_DESTINATION, conn.destinationKind);
    memcpy(out + RC_DATA, conn.data, sizeof(conn.data));
    ByteStoreLe32(out + RC_CONNECTION_VALUE, conn.connectionValue);
    ByteStoreLe32(out + RC_REQUEST_FLAG, conn.requestFlag);
    memcpy(out + RC_APPEARANCE, appearance, 16);
    ByteStoreLe32(out + RC_MINUTES, minutes);
    // This has to be the last store. RC_CRC serves as the length too, so bytes 0 to 68 are
    // covered, and a field changed afterwards would make MsCliReconnectDecode refuse the record.
    ByteStoreLe32(out + RC_CRC, Crc32(0, out, RC_CRC));
}

bool MsCliReconnectDecode(const uint8_t* data, uint32_t bytes, uint32_t buildId, uint32_t nowMinutes,
                          MsConnRecord* conn, uint8_t appearance[16]) {
    // The size is tested first, since the version byte and all the fixed offsets below are read on
    // the strength of it.
    if (bytes != MS_RECONNECT_BYTES || data[RC_VERSION] != MS_RECONNECT_VERSION) return false;
    if (ByteLoadLe32(data + RC_BUILD) != buildId) return false;
    if (ByteLoadLe32(data + RC_CRC) != Crc32(0, data, RC_CRC)) return false;
    // Testing for a later write time first keeps the unsigned subtraction from wrapping. For a
    // record written at minute 100, minutes 100 to 110 are accepted, while 99 and 111 are refused.
    uint32_t written = ByteLoadLe32(data + RC_MINUTES);
    // A clock that went back makes the record as doubtful as an old one.
    if (nowMinutes < written || nowMinutes - written > MS_RECONNECT_VALID_MINUTES) return false;
    *conn = MsConnRecord{};
    conn->serverValue = ByteLoadLe32(data + RC_SERVER_VALUE);
    conn->mission = ByteLoadLe32(data + RC_MISSION);
    conn->destinationKind = ByteLoadLe32(data + RC_DESTINATION);
    memcpy(conn->data, data + RC_DATA, sizeof(conn->data));
    conn->connectionValue = ByteLoadLe32(data + RC_CONNECTION_VALUE);
    conn->requestFlag = ByteLoadLe32(data + RC_REQUEST_FLAG);
    memcpy(appearance, data + RC_APPEARANCE, 16);
    return true;
}

// Success and failure after the open share one way out, so locks and handle are released in both
// cases. cache->flags is left to the caller.
bool MsCliCacheDecode(const void* data, uint32_t bytes, MsManifestCache* cache) {
    if (RiffGetType(bytes, data) != RIFF_TYPE_MISSION) return false;
    HRiff riff = RiffOpen(0, bytes, data);
    bool ok = false;
    uint32_t headerBytes = 0, maskBytes = 0, versionBytes = 0;
    const uint8_t* header = (const uint8_t*)RiffChunkLock(riff, CACHE_CHUNK_HEADER, &headerBytes);
    const uint8_t* mask = (const uint8_t*)RiffChunkLock(riff, CACHE_CHUNK_MASK, &maskBytes);
    const uint8_t* versions = (const uint8_t*)RiffChunkLock(riff, CACHE_CHUNK_VERSIONS, &versionBytes);
    // The order matters: the count at header + 8 is read only once the chunk is known to exist and
    // to hold 12 bytes. A file made for another number of missions is refused here, before the
    // fixed-size copies.
    if (header && mask && versions && headerBytes == CACHE_HEADER_BYTES &&
        ByteLoadLe32(header + 8) == MS_CACHE_MISSIONS && maskBytes == MS_CACHE_MASK_BYTES &&
        versionBytes == CACHE_VERSIONS_BYTES) {
        cache->stamp = ByteLoadLe64(header);
        memcpy(cache->mask, mask, MS_CACHE_MASK_BYTES);
        for (uint32_t i = 0; i < MS_CACHE_MISSIONS; ++i) cache->versions[i] = ByteLoadLe32(versions + 4 * i);
        ok = true;
    }
    // Only a chunk whose lock gave a pointer is unlocked, and this comes before the handle is
    // closed.
    if (header) RiffChunkUnlock(riff, CACHE_CHUNK_HEADER);
    if (mask) RiffChunkUnlock(riff, CACHE_CHUNK_MASK);
    if (versions) RiffChunkUnlock(riff, CACHE_CHUNK_VERSIONS);
    HandleClose(HandleOf(riff));
    return ok;
}

// Writes the three chunks that MsCliCacheDecode demands, with the mission count in the header. The
// cache's flags are not stored.
void MsCliCacheEncode(const MsManifestCache& cache, Array<uint8_t>* out) {
    HRiff riff = RiffCreate(RIFF_TYPE_MISSION);
    uint8_t header[CACHE_HEADER_BYTES];
    ByteStoreLe64(header, cache.stamp);
    ByteStoreLe32(header + 8, MS_CACHE_MISSIONS);
    RiffChunkBeginWrite(riff, CACHE_CHUNK_HEADER)->Append(header, sizeof(header));
    RiffChunkEndWrite(riff, CACHE_CHUNK_HEADER);
    RiffChunkBeginWrite(riff, CACHE_CHUNK_MASK)->Append(cache.mask, MS_CACHE_MASK_BYTES);
    RiffChunkEndWrite(riff, CACHE_CHUNK_MASK);
    Array<uint8_t>* versions = RiffChunkBeginWrite(riff, CACHE_CHUNK_VERSIONS);
    // Room for all 880 versions, 3,520 bytes, is taken in one step and filled before the chunk is
    // ended.
    uint8_t* at = versions->AddRaw(CACHE_VERSIONS_BYTES);
    for (uint32_t i = 0; i < MS_CACHE_MISSIONS; ++i) ByteStoreLe32(at + 4 * i, cache.versions[i]);
    RiffChunkEndWrite(riff, CACHE_CHUNK_VERSIONS);
    RiffWrite(riff, out);
    HandleClose(HandleOf(riff));
}

// Ids gather in a local vector and reach the caller at the end, so a stream that breaks off
// halfway adds nothing.
bool MsCliManifestDecode(const uint8_t* data, uint32_t bytes, std::vector<uint32_t>* ids) {
    // No bytes at all counts as an empty manifest, but a single byte fails below because the count
    // needs two.
    if (!bytes) return true;
    if (bytes < 2 || bytes > MS_MANIFEST_MAX_BYTES) return false;
    uint32_t count = ByteLoadLe16(data);
    if (!count) return true;
    const uint8_t* at = data + 2;
    const uint8_t* term = data + bytes;
    if (term - at < 4) return false;
    std::vector<uint32_t> out;
    // The count is 16 bits wide, so this reserves 65,535 ids at most; the loop runs to the end of
    // the bytes, whatever the count says.
    out.reserve(count);
    uint32_t id = ByteLoadLe32(at);
    at += 4;
    out.push_back(id);
    // After first id 10, the byte 0 gives 11, and the bytes 254, 1, 0 add 1 + 255 and give 267.
    while (at < term) {
        uint8_t code = *at++;
        uint32_t delta;
        if (code < 254) {
            // One byte covers steps of 1 to 254 and the next form starts at 255, so the two do not
            // overlap.
            delta = code + 1u;
        } else if (code == 254) {
            // What is left is compared before the load, so a code cut off at the end fails and
            // nothing is read past `term`.
            if (term - at < 2) return false;
            delta = ByteLoadLe16(at) + 255u;
            at += 2;
        } else {
            if (term - at < 4) return false;
            delta = ByteLoadLe32(at);
            at += 4;
        }
        id += delta;
        out.push_back(id);
    }
    ids->insert(ids->end(), out.begin(), out.end());
    return true;
}
