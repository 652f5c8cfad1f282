// The byte formats the mission client reads and writes: the reconnect record (archive file
// 11), the manifest cache file (archive file 5) and the delta-coded id stream of a manifest
// phase. Each reader takes bytes from outside and checks every size; none keeps state, so
// any thread may call them.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Array.h"

// The connection a game connection starts with: what the network client's play result or a
// transfer names. `data` is the 24-byte connection record (the game server's address record).
struct MsConnRecord {
    uint32_t serverValue;
    uint32_t mission;
    uint32_t destinationKind;
    uint8_t data[24];
    uint32_t connectionValue;
    uint32_t guildValue;
    uint32_t requestFlag;
};

// --- Reconnect record ----------------------------------------------------------------------

constexpr uint32_t MS_RECONNECT_BYTES = 73;
constexpr uint32_t MS_RECONNECT_VERSION = 1;
constexpr uint32_t MS_RECONNECT_VALID_MINUTES = 10;

// The 73 bytes: version, build id, the connection (no guild value), the character's
// appearance, the minute written (since 2001-01-01) and the CRC-32 of the bytes before it.
void MsCliReconnectEncode(const MsConnRecord& conn, const uint8_t appearance[16], uint32_t buildId, uint32_t minutes,
                          uint8_t out[MS_RECONNECT_BYTES]);
// True when the bytes are a record of this build whose CRC matches and which was written at
// most MS_RECONNECT_VALID_MINUTES before nowMinutes (and not after it); then fills conn
// (guild value 0) and appearance.
bool MsCliReconnectDecode(const uint8_t* data, uint32_t bytes, uint32_t buildId, uint32_t nowMinutes,
                          MsConnRecord* conn, uint8_t appearance[16]);

// --- Manifest cache ------------------------------------------------------------------------

constexpr uint32_t MS_CACHE_MISSIONS = 880;
constexpr uint32_t MS_CACHE_MASK_BYTES = 112;
constexpr uint32_t MS_CACHE_FLAG_DIRTY = 0x2;
constexpr uint32_t MS_CACHE_FLAG_LOADED = 0x4;
constexpr uint64_t MS_CACHE_VALID_UNITS = 864000000000ull;  // one day in 100 ns units

struct MsManifestCache {
    uint32_t versions[MS_CACHE_MISSIONS] = {};
    uint32_t flags = 0;
    uint64_t stamp = 0;  // file time of the last invalidation
    uint8_t mask[MS_CACHE_MASK_BYTES] = {};  // bit mission % 8 of byte mission / 8: present
};

// Reads a cache file (a chunk file of type 4 with its three chunks of the fixed sizes) into
// versions, mask and stamp; false, with *cache untouched, for anything else.
bool MsCliCacheDecode(const void* data, uint32_t bytes, MsManifestCache* cache);
// The file of the cache's versions, mask and stamp.
void MsCliCacheEncode(const MsManifestCache& cache, Array<uint8_t>* out);

// --- Manifest id stream --------------------------------------------------------------------

// The most a phase may hold, which bounds its ids (one byte each at least): 4 MiB, hundreds of
// times the largest manifest the data knows (5,640 ids). A stream past it is no manifest.
constexpr uint32_t MS_MANIFEST_MAX_BYTES = 4u << 20;

// Appends the ids of a phase's stream: u16 count, u32 first id, then one delta code per id
// (a byte b < 254 adds b + 1; 254 and a u16 w add w + 255; 255 and a u32 add it). The count
// only sizes the room kept (a manifest may hold 65,536 ids and more); an empty stream or a
// count of 0 gives none. False, with nothing appended, when the stream is cut short or is
// longer than MS_MANIFEST_MAX_BYTES.
bool MsCliManifestDecode(const uint8_t* data, uint32_t bytes, std::vector<uint32_t>* ids);
