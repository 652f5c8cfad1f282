// Reading the Bloated Zones chunk: definitions (their model names from the chunk's
// dependency list), the ground-cover texture list, the zone polygons with their stored
// coverage placement, and the coverage bytes. Every read is bounded by the end of the
// data and every value that would break the zones' own invariants fails the load.

#include <cmath>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Zones/ZnInternal.h"

namespace IZones {

namespace {

constexpr uint32_t ZN_MAX_LAYER_MODELS = 256;  // a prop keeps its model index in a byte
constexpr uint32_t ZN_MAX_PATTERN = 4;

// State carried from step to step. The names gather over all definitions, since the cover textures
// index into the whole list; they point into the dependency list, which must stay in place during
// the import.
struct ZnImportState {
    ZnZones* zones;
    ZnCursor c;
    const char16_t* nextName;  // the dependency list still to take
    Array<const char16_t*> names{64};
    Array<MathVec2> vertices{32};
};

// Returns false in every case, so a caller can log and fail in one statement.
bool ZnFail(const char* what) {
    LogMsgA(LOG_ERROR, "Zones: %s", what);
    return false;
}

// Drops the sub-chunk's length: the fields that follow are bounded by the end of the data, not by
// the end of their sub-chunk.
bool ZnTag(ZnImportState* s, uint32_t tag) {
    uint32_t length = 0;
    return MsChunkReadTag(MAP_STAGE_BLOAT, s->c.pos, s->c.end, tag, &length);
}

// The count is in 4-byte words. With none, memcpy is not reached, as the pointers may then be
// null.
void ZnLoadDwords(const uint8_t* p, uint32_t n, void* out) {
    if (n) std::memcpy(out, p, (size_t)n * 4);
}

bool ZnImportHeader(ZnImportState* s) {
    uint32_t signature = 0, version = 0;
    return ZnTakeU32(&s->c, &signature) && ZnTakeU32(&s->c, &version) && signature == ZONES_SIGNATURE &&
           version == ZONES_VERSION;
}

// Checks one definition completely before creating it, so a rejected one adds nothing to the
// store. The stored arrays are regrouped in a single block, because the pattern bytes sit in their
// middle and would leave the later 4-byte arrays unaligned.
bool ZnImportDef(ZnImportState* s) {
    uint32_t id = 0, n = 0, m = 0;
    if (!ZnTakeU32(&s->c, &id) || !ZnTakeU32(&s->c, &n) || !ZnTakeU32(&s->c, &m)) return false;
    const uint8_t* body = ZnCursorTakeBytes(&s->c, 25ull * n + 8ull * m);
    if (!body) return false;
    if (!ZnDefIdUsable(&s->zones->defs, id)) return ZnFail("definition id taken or past the limit");
    Array<uint32_t> words;
    // The 4-byte arrays need 6n + 2m words, and the remaining 2n words have ample room for n
    // pattern bytes. With n = 2 and m = 3 that is 22 words: fade at 0, fields at 2, counts at 10,
    // weights at 12, flags at 15, pattern at 18.
    words.SetCount(8 * n + 2 * m);
    uint32_t* fade = words.Ptr();
    float* fields = (float*)(fade + n);  // radius, keep-out, density, scale
    uint32_t* counts = fade + 5 * n;
    float* weights = (float*)(counts + n);
    uint32_t* flags = (uint32_t*)(weights + m);
    uint8_t* pattern = (uint8_t*)(flags + m);  // n bytes in the words left over
    // The fade values and the four field arrays are contiguous in both layouts, so one copy of 5n
    // words serves. Pattern, counts and weights then start at bytes 20n, 21n and 25n of the body;
    // for n = 2 these are 40, 42 and 50.
    ZnLoadDwords(body, 5 * n, fade);
    if (n) std::memcpy(pattern, body + 20ull * n, n);
    ZnLoadDwords(body + 21ull * n, n, counts);
    ZnLoadDwords(body + 25ull * n, 2 * m, weights);
    // 64-bit, so that many layers of up to 256 models cannot wrap round to a matching m.
    uint64_t sum = 0;
    for (uint32_t l = 0; l < n; ++l) {
        const float scale = fields[3 * n + l];
        if (pattern[l] > ZN_MAX_PATTERN) return ZnFail("layer pattern past 4");
        // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (!(scale >= 0 && scale <= 0.5f)) return ZnFail("layer scale outside [0, 0.5]");
        if (counts[l] > ZN_MAX_LAYER_MODELS) return ZnFail("layer of more than 256 models");
        sum += counts[l];
    }
    if (sum != m) return ZnFail("model count differs from its layers'");
    const uint32_t first = s->names.Count();
    for (uint32_t i = 0; i < m; ++i) {
        // An empty name ends the list. A null list is accepted as long as no definition has
        // models.
        if (!s->nextName || !*s->nextName) return ZnFail("fewer model names than models");
        s->names.Add(s->nextName);
        s->nextName += StrLen(s->nextName) + 1;
    }
    // These pointers lead into words, which is released on return, so they hold for the call below
    // and no longer.
    const DefFields f{n, m, fade, fields, fields + n, fields + 2 * n, fields + 3 * n, pattern, counts, weights, flags};
    // The name pointer is formed after the loop, since adding names may move the array's storage;
    // first picks out this definition's own names.
    ZnDefCreate(&s->zones->defs, id, s->zones->map.detail, f, s->names.Ptr() + first);
    return true;
}

bool ZnImportDefs(ZnImportState* s) {
    uint32_t count = 0;
    if (!ZnTag(s, ZN_TAG_DEFS) || !ZnTakeU32(&s->c, &count)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!ZnImportDef(s)) return false;
    return true;
}

// Reads a count byte, one name index per sprite, then 4-bit size codes packed two to a byte. It
// has to run after the definitions, whose names the indices refer to.
bool ZnImportCoverTextures(ZnImportState* s) {
    if (!ZnTag(s, ZN_TAG_COVER_TEXTURES)) return false;
    const uint8_t* countByte = ZnCursorTakeBytes(&s->c, 1);
    if (!countByte) return false;
    const uint32_t count = *countByte;
    if (!count) return true;
    const uint8_t* indices = ZnCursorTakeDwords(&s->c, count);
    const uint8_t* codes = indices ? ZnCursorTakeBytes(&s->c, (count + 1) / 2) : nullptr;
    if (!codes) return false;
    // The count comes from one byte, so 255 entries hold the largest list.
    const char16_t* names[255];
    uint8_t sizes[255];
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = ByteLoadLe32(indices + 4 * i);
        if (index >= s->names.Count()) return ZnFail("ground-cover name index out of range");
        names[i] = s->names[index];
        // Even sprites use the low half of a byte and odd ones the high half: of three sprites in
        // two bytes, sprite 1 takes the high half of byte 0 and sprite 2 the low half of byte 1.
        sizes[i] = (uint8_t)((codes[i / 2] >> (4 * (i & 1))) & 15);
    }
    ZnCoverTexturesRegister(&s->zones->models, count, names, sizes);
    return true;
}

bool ZnImportZone(ZnImportState* s) {
    uint32_t defId = 0, bits = 0, n = 0;
    const uint8_t* value = nullptr;
    if (!ZnTakeU32(&s->c, &defId) || !(value = ZnCursorTakeBytes(&s->c, 1)) || !ZnTakeU32(&s->c, &bits) ||
        !ZnTakeU32(&s->c, &n))
        return false;
    const uint8_t* points = ZnCursorTakeDwords(&s->c, 2ull * n);
    // Five words follow the points: the coverage offset and the four corners of its rectangle.
    const uint8_t* tail = points ? ZnCursorTakeDwords(&s->c, 5) : nullptr;
    if (!tail) return false;
    // A polygon with too many vertices is dropped without failing the load. The check comes after
    // the points and tail are taken, so the cursor already stands at the next zone.
    if (n > ZN_MAX_VERTICES) {
        LogMsgA(LOG_ERROR, "Zone vertex count exceeded 100");
        return true;
    }
    if (n < 3) return ZnFail("zone of fewer than 3 vertices");
    const Array<ZoneDef*>& defs = s->zones->defs.m_defArray;
    // Id 0 is accepted as a zone without a definition; any other id must index a filled entry of
    // the store.
    if (defId && (defId >= defs.Count() || !defs[defId])) return ZnFail("zone names no definition");
    float altitude;
    std::memcpy(&altitude, &bits, 4);
    // Altitudes become whole units, with halves going away from zero: a stored 0.763 becomes 1.
    altitude = std::round(altitude);
    s->vertices.SetCount(n);
    ZnLoadDwords(points, 2 * n, s->vertices.Ptr());
    // Only the marker value can be refused here, because the coverage bytes come later in the
    // data; ZnImportCoverage checks the placements against them.
    const uint32_t offset = ByteLoadLe32(tail);
    const IRect rect{(int32_t)ByteLoadLe32(tail + 4), (int32_t)ByteLoadLe32(tail + 8), (int32_t)ByteLoadLe32(tail + 12),
                     (int32_t)ByteLoadLe32(tail + 16)};
    // The stored offset is never the marker that asks for a grid to be computed.
    if (offset == 0xFFFFFFFFu) return ZnFail("zone coverage outside the coverage bytes");
    Zone* zone = ZnZoneSetAddZone(&s->zones->set, defId, n, s->vertices.Ptr(), *value, altitude, offset, &rect);
    ZnZoneSetInsertZone(&s->zones->set, zone);
    return true;
}

bool ZnImportZones(ZnImportState* s) {
    uint32_t count = 0;
    if (!ZnTag(s, ZN_TAG_ZONES) || !ZnTakeU32(&s->c, &count)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!ZnImportZone(s)) return false;
    ZnZoneSetCompact(&s->zones->set);
    return true;
}

bool ZnImportCoverage(ZnImportState* s) {
    uint32_t length = 0;
    if (!MsChunkReadTag(MAP_STAGE_BLOAT, s->c.pos, s->c.end, ZN_TAG_COVERAGE, &length)) return false;
    const uint8_t* bytes = ZnCursorTakeBytes(&s->c, length);
    if (!bytes) return false;
    // The bytes must be in the set before the check, which is the first point where zones and
    // coverage are both present.
    s->zones->set.coverage.Copy(bytes, length);
    if (!ZnZoneSetCoverageValid(&s->zones->set)) return ZnFail("zone coverage outside the coverage bytes");
    return true;
}

bool ZnImportEnd(ZnImportState* s) { return ZnTag(s, ZN_TAG_END); }

}  // namespace

// Leaves *out unchanged when the data runs out, so callers start from a set value.
bool ZnTakeU32(ZnCursor* c, uint32_t* out) {
    const uint8_t* p = ZnCursorTake4(c);
    if (p) *out = ByteLoadLe32(p);
    return p != nullptr;
}

const uint8_t* ZnCursorTakeBytes(ZnCursor* c, uint64_t n) {
    // Compares with the bytes left instead of advancing first, so a huge n cannot overflow the
    // pointer. A failed take does not move the cursor, and n = 0 succeeds even at the end of the
    // data.
    if (n > (uint64_t)(c->end - c->pos)) return nullptr;
    const uint8_t* p = c->pos;
    c->pos += n;
    return p;
}

// Runs the steps in the order of the data and stops at the first failure, whose own message, if it
// has one, is followed by the general one. What was added by then stays in zones for the caller to
// free.
bool ZnImport(ZnZones* zones, uint32_t bytes, const void* data, const char16_t* deps) {
    const uint8_t* begin = (const uint8_t*)data;
    ZnImportState s{zones, {begin, begin ? begin + bytes : begin}, deps};
    bool (*const steps[])(ZnImportState*) = {ZnImportHeader, ZnImportDefs,     ZnImportCoverTextures,
                                             ZnImportZones,  ZnImportCoverage, ZnImportEnd};
    for (auto step : steps)
        if (!step(&s)) return ZnFail("Failed to import data.");
    return true;
}

}  // namespace IZones
