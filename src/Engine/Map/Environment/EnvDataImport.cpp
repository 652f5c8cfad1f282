// The environment chunk: a header, then tagged sub-chunks in the one-byte form (no length
// field), tables 0-7 of parameter entries, the global record (8), the zone records (9), the
// tags (11), the optional zone outlines (12) and the end tag. Every index a record, tag or
// outline carries is checked against its list; data that names anything outside a list is
// refused whole.
#include <bit>
#include <cmath>
#include <numbers>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvInternal.h"
#include "Engine/Map/Services/MsChunk.h"

namespace {

constexpr uint32_t ENV_TABLES = 8;
constexpr uint32_t ENV_NO_NAME = 0xFFFF;
constexpr uint32_t ENV_GLOBAL_INDEX = 0xFFFF;
constexpr uint32_t ENV_END_TAG = 255;
constexpr uint32_t ENV_GLOBAL_BYTES = 17;
// Eight two-byte table indices, then centre x and y, inner and outer radius at four bytes each: 8
// * 2 + 4 * 4.
constexpr uint32_t ENV_ZONE_BYTES = 32;
constexpr uint32_t ENV_TAG_BYTES = 5;
constexpr float ENV_TWO_PI = 2.0f * std::numbers::pi_v<float>;

// Table order: clouds, post-processing, fog, light, auxiliary name, sky, water, wind.
enum : uint32_t { T_CLOUD, T_POST, T_FOG, T_LIGHT, T_AUX, T_SKY, T_WATER, T_WIND };
// Bytes of one entry, in table order. DecodeIndices reads at fixed offsets inside these sizes, so
// a size and its decoding must change together.
constexpr uint32_t TABLE_BYTES[ENV_TABLES] = {10, 6, 19, 8, 2, 15, 57, 4};
constexpr uint32_t TABLE_FLAGS[ENV_TABLES] = {ENV_OVERRIDE_CLOUDS, ENV_OVERRIDE_POST, ENV_OVERRIDE_FOG,
                                              ENV_OVERRIDE_LIGHT,  ENV_OVERRIDE_AUX,  ENV_OVERRIDE_SKY,
                                              ENV_OVERRIDE_WATER,  ENV_OVERRIDE_WIND};

// A view into the caller's data, not a copy: it holds only while the import runs.
struct Table {
    const uint8_t* entries;
    uint32_t count;
    uint32_t bytes;  // of one entry
};

struct ImportContext {
    Environment* environment;
    Array<const char16_t*> names;
    const uint8_t* cursor;
    const uint8_t* end;
    Table tables[ENV_TABLES];
    bool globalRead;
};

bool ReadTag(ImportContext* c, uint32_t tag) {
    return MsChunkReadTag(MAP_STAGE_STRIP, c->cursor, c->end, tag, nullptr);
}

// Compares against the bytes left rather than forming a pointer past the end. It relies on the
// cursor not lying beyond end, because the cast would turn a negative difference into a huge
// allowance.
bool Fits(const ImportContext* c, uint64_t bytes) { return bytes <= (uint64_t)(c->end - c->cursor); }

bool ReadCount(ImportContext* c, uint32_t* count) {
    if (!Fits(c, 2)) return false;
    *count = ByteLoadLe16(c->cursor);
    c->cursor += 2;
    return true;
}

// A table's records only get located; entries are decoded when a record selects them.
bool ReadTable(ImportContext* c, uint32_t tag, uint32_t recordBytes) {
    Table* table = &c->tables[tag];
    if (!ReadTag(c, tag) || !ReadCount(c, &table->count)) return false;
    if (!Fits(c, (uint64_t)table->count * recordBytes)) return false;
    table->entries = c->cursor;
    table->bytes = recordBytes;
    c->cursor += (size_t)table->count * recordBytes;
    return true;
}

bool Name(const ImportContext* c, uint32_t index, const char16_t** out) {
    if (index == ENV_NO_NAME) {
        *out = nullptr;
        return true;
    }
    if (index >= c->names.Count()) return false;
    *out = c->names[index];
    return true;
}
bool NameAt(const ImportContext* c, const uint8_t* p, const char16_t** out) { return Name(c, ByteLoadLe16(p), out); }

EnvColor3 Colour(const uint8_t* p) { return {p[0], p[1], p[2]}; }
// Divides by 256, not 255, so 128 gives exactly 0.5 and 255 gives about 0.996: a full 1.0 cannot
// be stored.
float Byte256(uint8_t b) { return (float)b / 256.0f; }
float F32(const uint8_t* p) { return std::bit_cast<float>(ByteLoadLe32(p)); }

// Fills the groups the eight indices select (entry 0 of a table is no override) and the
// override flags; false for an index outside its table, a name outside the list or a water
// mode above 3. The light angle stays as it was.
bool DecodeIndices(const ImportContext* c, const uint8_t* indices, EnvParams* r) {
    const uint8_t* e[ENV_TABLES];
    // From here r is written step by step, so a failure leaves it half filled; both callers decode
    // into a local copy and drop it when this returns false.
    r->overrideFlags = 0;
    for (uint32_t t = 0; t < ENV_TABLES; ++t) {
        uint32_t index = ByteLoadLe16(indices + 2 * t);
        // Index 0 is checked too, since its entry is still decoded: an empty table makes any
        // record fail.
        if (index >= c->tables[t].count) return false;
        e[t] = c->tables[t].entries + (size_t)index * c->tables[t].bytes;
        if (index) r->overrideFlags |= TABLE_FLAGS[t];
    }
    const uint8_t* p = e[T_CLOUD];
    r->cloud.cloudOpacity = Byte256(p[0]);
    r->cloud.cloudTerrainFade = Byte256(p[1]);
    r->cloud.cloudAltitude = (float)ByteLoadLe32(p + 2);
    // Maps the byte to a scale from 1 to just under 16: 128 gives 1 + 7.5 = 8.5.
    r->cloud.cloudScale = 1.0f + (float)p[6] * 15.0f / 256.0f;
    r->cloud.cloudSpeed = Byte256(p[7]);
    if (!NameAt(c, p + 8, &r->cloud.cloudTexture)) return false;

    p = e[T_POST];
    r->post.postValue0 = Byte256(p[0]);
    r->post.postValue1 = Byte256(p[1]);
    r->post.postValue2 = Byte256(p[2]);
    r->post.postColor = Colour(p + 3);

    p = e[T_FOG];
    r->fog.fogColor = Colour(p);
    r->fog.fogStart = (float)ByteLoadLe32(p + 3);
    r->fog.fogEnd = (float)ByteLoadLe32(p + 7);
    // The haze distances are signed and may be negative, unlike the two fog distances above.
    r->fog.hazeNear = (float)(int32_t)ByteLoadLe32(p + 11);
    r->fog.hazeFar = (float)(int32_t)ByteLoadLe32(p + 15);

    p = e[T_LIGHT];
    r->light.dualColor = Colour(p);
    r->light.dualIntensity = Byte256(p[3]);
    r->light.lightColor = Colour(p + 4);
    r->light.lightIntensity = Byte256(p[7]);

    if (!NameAt(c, e[T_AUX], &r->auxTexture)) return false;

    p = e[T_SKY];
    r->sky.skyCloudDomeScale = Byte256(p[0]);
    // Byte 15 exists only in the longer sky entries, which come with a non-zero header revision;
    // in the shorter form it would lie outside the entry, so the bias falls back to 0.
    r->sky.skyHazeBias = c->tables[T_SKY].bytes > 15 ? Byte256(p[15]) : 0.0f;
    r->sky.skyHazeRange = Byte256(p[9]);
    for (uint32_t i = 0; i < 3; ++i)
        if (!NameAt(c, p + 1 + 2 * i, &r->sky.skyTexture[i])) return false;
    if (!NameAt(c, p + 7, &r->sky.sunTexture)) return false;
    // Unsigned 16 bits around a middle of 32768: 0 gives -1, 32768 gives 0 and 49152 gives 0.5.
    r->sky.skyScrollU = (float)ByteLoadLe16(p + 10) / 32768.0f - 1.0f;
    r->sky.skyScrollV = (float)ByteLoadLe16(p + 12) / 32768.0f - 1.0f;
    r->sky.sunSize = Byte256(p[14]);

    p = e[T_WATER];
    if (p[0] > 3) return false;
    r->water.waterMode = p[0];
    r->water.waterFlags = p[1] & 0x7u;
    r->water.waterLevel = F32(p + 5);
    for (uint32_t i = 0; i < ENV_WATER_VALUES; ++i) r->water.waterValue[i] = F32(p + 9 + 4 * i);
    r->water.waterColor0 = ByteLoadLe32(p + 45);
    r->water.waterColor1 = ByteLoadLe32(p + 49);
    if (!NameAt(c, p + 53, &r->water.waterTexture0) || !NameAt(c, p + 55, &r->water.waterTexture1)) return false;

    p = e[T_WIND];
    r->wind.windAzimuth = (float)p[0] * ENV_TWO_PI / 256.0f;
    r->wind.windElevation = (float)p[1] * ENV_TWO_PI / 256.0f;
    // The byte covers a full turn, so angles above a quarter turn wrap to negative ones: 240 gives
    // 5.89, which becomes -0.39.
    if (r->wind.windElevation > std::numbers::pi_v<float> / 2.0f) r->wind.windElevation -= ENV_TWO_PI;
    r->wind.windGust = Byte256(p[2]);
    r->wind.windSpeed = (float)p[3] * 1000.0f / 256.0f;
    return true;
}

bool ReadGlobal(ImportContext* c) {
    if (!ReadTag(c, 8) || !Fits(c, ENV_GLOBAL_BYTES)) return false;
    // Starts from the defaults so that fields without bytes in the chunk keep their values, and
    // works on a copy so that a refused record leaves the global one untouched.
    EnvParams params = c->environment->global.params;
    if (!DecodeIndices(c, c->cursor, &params)) return false;
    params.light.lightAngle = (float)c->cursor[16] * ENV_TWO_PI / 256.0f;
    // Replaces the flags DecodeIndices worked out: the global record counts as setting every
    // group, even where it selects entry 0.
    params.overrideFlags = 0xFFFFFFFF;
    // Comes after the last check, so a failed decode has no name references to give back.
    EnvRecordAcquireNames(&params);
    c->environment->global.params = params;
    c->globalRead = true;
    c->cursor += ENV_GLOBAL_BYTES;
    return true;
}

// Has to run after ReadGlobal: each zone starts as a copy of the global parameters, and the light
// angle, which zone records do not carry, is inherited that way.
bool ReadZones(ImportContext* c) {
    uint32_t count;
    if (!ReadTag(c, 9) || !ReadCount(c, &count) || !Fits(c, (uint64_t)count * ENV_ZONE_BYTES)) return false;
    Environment* environment = c->environment;
    for (uint32_t i = 0; i < count; ++i, c->cursor += ENV_ZONE_BYTES) {
        EnvParams params = environment->global.params;
        if (!DecodeIndices(c, c->cursor, &params)) return false;
        params.centre = {(float)(int32_t)ByteLoadLe32(c->cursor + 16), (float)(int32_t)ByteLoadLe32(c->cursor + 20)};
        float inner = (float)ByteLoadLe32(c->cursor + 24), outer = (float)ByteLoadLe32(c->cursor + 28);
        params.innerRadiusSq = inner * inner;
        params.outerRadiusSq = outer * outer;
        EnvRecordAcquireNames(&params);
        EnvRecord* record = new EnvRecord;
        record->params = params;
        record->index = (int32_t)environment->envArray.Add(record);
    }
    return true;
}

// Needs the zones in place, since a tag names its record by position in envArray. Two tags for one
// record both stay in the list, and the record points to the later one.
bool ReadTags(ImportContext* c) {
    uint32_t count;
    if (!ReadTag(c, 11) || !ReadCount(c, &count) || !Fits(c, (uint64_t)count * ENV_TAG_BYTES)) return false;
    Environment* environment = c->environment;
    for (uint32_t i = 0; i < count; ++i, c->cursor += ENV_TAG_BYTES) {
        uint32_t index = ByteLoadLe16(c->cursor + 2);
        EnvRecord* record;
        if (index == ENV_GLOBAL_INDEX) {
            if (!c->globalRead) return false;
            record = &environment->global;
            // Widens the 16-bit marker so that the stored index cannot be taken for a zone number.
            index = UINT32_MAX;
        } else {
            if (index >= environment->envArray.Count()) return false;
            record = environment->envArray[index];
        }
        EnvTag* tag = new EnvTag;
        tag->SetValue(ByteLoadLe16(c->cursor));
        tag->index = index;
        tag->flags = c->cursor[4] & ENV_TAG_FADE_SOURCE;
        environment->tags.Add(tag);
        record->tag = tag;
    }
    return true;
}

bool ReadPolygons(ImportContext* c) {
    const uint8_t* start = c->cursor;
    if (!ReadTag(c, 12)) {
        c->cursor = start;  // the outlines are optional
        return true;
    }
    uint32_t count;
    if (!ReadCount(c, &count)) return false;
    Environment* environment = c->environment;
    for (uint32_t i = 0; i < count; ++i) {
        if (!Fits(c, 3)) return false;
        uint32_t points = c->cursor[0], index = ByteLoadLe16(c->cursor + 1);
        c->cursor += 3;
        if (index >= environment->envArray.Count() || !Fits(c, (uint64_t)points * 8)) return false;
        EnvRecord* record = environment->envArray[index];
        for (uint32_t k = 0; k < points; ++k, c->cursor += 8) {
            MathVec2 point = {F32(c->cursor), F32(c->cursor + 4)};
            // Weights come from these points: a non-finite one would poison every blend.
            if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
            record->polygon.Add(point);
        }
        // Replaces the centre and outer radius read from the zone record with ones worked out from
        // the outline; the inner radius stays as read.
        MathPolygonCentre(record->polygon.Ptr(), record->polygon.Count(), &record->params.centre,
                          &record->params.outerRadiusSq);
    }
    return true;
}

// The order of the calls is the order in the chunk and also one of need: tables before the records
// that index them, the global record before the zones, zones before tags and outlines. The first
// failure stops the rest.
bool ReadAll(ImportContext* c) {
    if (!Fits(c, 8) || ByteLoadLe32(c->cursor) != ENV_SIGNATURE || ByteLoadLe16(c->cursor + 4) != ENV_VERSION)
        return false;
    uint32_t revision = ByteLoadLe16(c->cursor + 6);
    c->cursor += 8;
    for (uint32_t t = 0; t < ENV_TABLES; ++t) {
        uint32_t bytes = t == T_SKY && revision ? TABLE_BYTES[t] + 1 : TABLE_BYTES[t];
        if (!ReadTable(c, t, bytes)) return false;
    }
    return ReadGlobal(c) && ReadZones(c) && ReadTags(c) && ReadPolygons(c) && ReadTag(c, ENV_END_TAG);
}

}  // namespace

// The caller owns the environment returned; null means the data was refused and what had been
// built was freed. Zero bytes with null data is allowed and is refused at the header.
Environment* EnvImport(uint32_t bytes, const void* data, const char16_t* nameList) {
    ASSERT(!bytes || data);
    ImportContext context = {};
    context.environment = new Environment;
    context.environment->global.params = EnvDefaultParams();
    // The names lie end to end, each with its own terminator, and an empty one ends the list. A
    // name's position is the index the table entries use: the first is 0, the second 1.
    for (const char16_t* name = nameList; name && *name; name += StrLen(name) + 1) context.names.Add(name);
    context.cursor = (const uint8_t*)data;
    context.end = context.cursor + bytes;
    if (ReadAll(&context)) return context.environment;
    // The global record's defaults hold no names, so releasing is right whether or not its
    // entry was read.
    EnvFreeImported(context.environment);
    return nullptr;
}
