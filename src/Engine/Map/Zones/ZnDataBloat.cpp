// Stripped to Bloated: the definitions lose their names, the altitude codes become floats,
// and every zone gains its coverage grid, computed here once for the map rectangle. The
// other sub-chunks pass through unchanged.

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Zones/ZnInternal.h"

namespace IZones {

namespace {

// One pass over a Stripped chunk. The zones object is scratch space in which the coverage grids
// are computed; defIds runs parallel to its zone list, because the zones are added there without
// their definitions.
struct ZnBloatState {
    ZnZones* zones;
    ZnCursor c;
    Array<uint8_t>* out;
    Array<uint32_t> defIds;
};

void ZnPutU32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }

// The version is one byte in the Stripped form and four in the Bloated one, so 5 bytes are read
// and 8 written. Nothing is written unless both values match.
bool ZnBloatHeader(ZnBloatState* s) {
    uint32_t signature = 0;
    const uint8_t* version = nullptr;
    if (!ZnTakeU32(&s->c, &signature) || !(version = ZnCursorTakeBytes(&s->c, 1)) || signature != ZONES_SIGNATURE ||
        *version != ZONES_VERSION)
        return false;
    ZnPutU32(s->out, ZONES_SIGNATURE);
    ZnPutU32(s->out, ZONES_VERSION);
    return true;
}

// Steps over a string of two-byte characters, terminator included, and fails if the data ends
// before a zero character.
bool ZnSkipName(ZnCursor* c) {
    for (;;) {
        const uint8_t* ch = ZnCursorTakeBytes(c, 2);
        if (!ch) return false;
        if (!ch[0] && !ch[1]) return true;
    }
}

bool ZnBloatDefs(ZnBloatState* s) {
    uint32_t count = 0, sizeOffset = 0;
    if (!MsChunkReadTag(MAP_STAGE_STRIP, s->c.pos, s->c.end, ZN_TAG_DEFS, nullptr) || !ZnTakeU32(&s->c, &count))
        return false;
    // The size is not known yet, so the tag goes out with 0 and sizeOffset remembers where
    // MsChunkPatchSize fills it in after the last definition.
    MsChunkWriteTag(MAP_STAGE_BLOAT, ZN_TAG_DEFS, 0, &sizeOffset, s->out);
    ZnPutU32(s->out, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0, n = 0, m = 0;
        if (!ZnTakeU32(&s->c, &id) || !ZnSkipName(&s->c) || !ZnTakeU32(&s->c, &n) || !ZnTakeU32(&s->c, &m))
            return false;
        // A layer takes 25 bytes (five 4-byte values, a pattern byte and a 4-byte model count) and
        // a model 8 (weight and flags): 2 layers and 3 models make 74. The sum is 64-bit so that
        // huge counts cannot wrap past the bounds check; once the cursor accepts it, it fits the
        // 32-bit cast below.
        const uint64_t bodyBytes = 25ull * n + 8ull * m;
        const uint8_t* body = ZnCursorTakeBytes(&s->c, bodyBytes);
        if (!body) return false;
        ZnPutU32(s->out, id);
        ZnPutU32(s->out, n);
        ZnPutU32(s->out, m);
        s->out->Append(body, (uint32_t)bodyBytes);
    }
    MsChunkPatchSize(MAP_STAGE_BLOAT, sizeOffset, s->out);
    return true;
}

bool ZnBloatCopyTag(ZnBloatState* s, uint32_t tag) {
    // Taken before the tag is read, so that the sub-chunk's header is copied along with its
    // contents.
    const uint8_t* start = s->c.pos;
    uint32_t length = 0;
    if (!MsChunkReadTag(MAP_STAGE_BLOAT, s->c.pos, s->c.end, tag, &length)) return false;
    s->c.pos += length;
    s->out->Append(start, (uint32_t)(s->c.pos - start));
    return true;
}

// Works in two passes: the first adds every polygon to the scratch set, which computes the grids,
// and the second writes the zones with the offsets and rectangles that resulted. The coverage
// bytes themselves stay in the set for ZnBloatCoverage.
bool ZnBloatZones(ZnBloatState* s) {
    uint32_t count = 0, sizeOffset = 0;
    if (!MsChunkReadTag(MAP_STAGE_STRIP, s->c.pos, s->c.end, ZN_TAG_ZONES, nullptr) || !ZnTakeU32(&s->c, &count))
        return false;
    ZoneSet* set = &s->zones->set;
    Array<MathVec2> vertices;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t defId = 0, n = 0;
        const uint8_t *value = nullptr, *code = nullptr, *points = nullptr;
        if (!ZnTakeU32(&s->c, &defId) || !(value = ZnCursorTakeBytes(&s->c, 1)) ||
            !(code = ZnCursorTakeBytes(&s->c, 2)) || !ZnTakeU32(&s->c, &n) ||
            !(points = ZnCursorTakeDwords(&s->c, 2ull * n)) || n < 3)
            return false;
        vertices.SetCount(n);
        std::memcpy(vertices.Ptr(), points, (size_t)n * 8);
        // Spreads the 16-bit code over 50000 units in steps of 50000 / 65536: code 0 gives -25000,
        // 32768 gives 0 and 65535 about 24999.24.
        const float altitude = (float)ByteLoadLe16(code) * 0.762939453125f - 25000.0f;
        // Definition 0 is passed because the scratch store holds no definitions; the real id waits
        // in defIds. The all-ones offset asks for the grid to be computed instead of taken from
        // stored data.
        ZnZoneSetAddZone(set, 0, n, vertices.Ptr(), *value, altitude, 0xFFFFFFFFu, nullptr);
        s->defIds.Add(defId);
    }
    ZnZoneSetCompact(set);
    MsChunkWriteTag(MAP_STAGE_BLOAT, ZN_TAG_ZONES, 0, &sizeOffset, s->out);
    ZnPutU32(s->out, count);
    for (uint32_t i = 0; i < count; ++i) {
        const Zone* zone = set->zones[i];
        // Pairs by index, so the set must keep the zones in the order they were added.
        ZnPutU32(s->out, s->defIds[i]);
        s->out->Add((uint8_t)zone->value);
        uint32_t bits;
        std::memcpy(&bits, &zone->altitude, 4);
        ZnPutU32(s->out, bits);
        ZnPutU32(s->out, zone->vertexCount);
        s->out->Append(set->vertices.Ptr() + zone->firstVertex, zone->vertexCount * 8);
        ZnPutU32(s->out, zone->coverageOffset);
        // The corner order x0, y0, x1, y1 is the one ZnImportZone reads back.
        for (int32_t v : {zone->cx0, zone->cy0, zone->cx1, zone->cy1}) ZnPutU32(s->out, (uint32_t)v);
    }
    MsChunkPatchSize(MAP_STAGE_BLOAT, sizeOffset, s->out);
    return true;
}

// Must follow ZnBloatZones, which fills these bytes; the offsets written with the zones index into
// them. The length is already known here, so no size needs patching.
bool ZnBloatCoverage(ZnBloatState* s) {
    const Array<uint8_t>& coverage = s->zones->set.coverage;
    MsChunkWriteTag(MAP_STAGE_BLOAT, ZN_TAG_COVERAGE, coverage.Count(), nullptr, s->out);
    s->out->Append(coverage.Ptr(), coverage.Count());
    return true;
}

}  // namespace

bool ZnBloatData(const MathRect& mapRect, uint32_t bytes, const void* data, Array<uint8_t>* out) {
    ZnZones* zones = new ZnZones{};
    ZnZonesInit(zones, mapRect, 0, false);
    const uint8_t* begin = (const uint8_t*)data;
    // Null data gives an empty range, so the header step fails and the result is false.
    ZnBloatState s{zones, {begin, begin ? begin + bytes : begin}, out, {}};
    // The order is that of the sub-chunks in the data, and the first failure stops the chain. The
    // scratch object is destroyed either way.
    const bool ok = ZnBloatHeader(&s) && ZnBloatDefs(&s) && ZnBloatCopyTag(&s, ZN_TAG_COVER_TEXTURES) &&
                    ZnBloatZones(&s) && ZnBloatCoverage(&s) && ZnBloatCopyTag(&s, ZN_TAG_END);
    ZnZonesDestroy(zones);
    delete zones;
    return ok;
}

}  // namespace IZones
