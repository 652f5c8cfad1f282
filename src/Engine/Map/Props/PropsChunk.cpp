// The Props chunk: stripped to bloated, and bloated to a props set. Both come from the map
// file, so every read is bounded by the sub-chunk it lies in and every index is checked
// before it names a prop or a string.
#include <cmath>
#include <cstring>
#include <numbers>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Props/PropsReader.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsProgress.h"

namespace {

// A stripped record holds the name index at 0, the position at 2, three angle bytes at 14, the
// scale byte at 17, a byte copied unchanged at 18 and the outline point count at 19.
constexpr uint32_t STRIPPED_RECORD_BYTES = 20;
// The first 14 bytes match the stripped record; then come up at 14, forward at 26, scale at 38,
// view radius at 42, the copied byte at 46 and the point count at 47.
constexpr uint32_t BLOATED_RECORD_BYTES = 48;
constexpr uint32_t TAG_PROPS = 0, TAG_OUTLINES = 1, TAG_OWNERS = 2, TAG_PORTALS = 3, TAG_KEYS = 4, TAG_TEXTURES = 6;

bool Fail(const char* what) {
    LogMsgA(LOG_ERROR, "Props: %s", what);
    return false;
}

void Put16(Array<uint8_t>* out, uint32_t v) { ByteStoreLe16(out->AddRaw(2), (uint16_t)v); }
void Put32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
void PutF32(Array<uint8_t>* out, float v) { ByteStoreLeF32(out->AddRaw(4), v); }

// The orientation of the three stored angle bytes: all zero gives forward (0, 1, 0) and up
// (0, 0, -1), heights growing downwards.
void AnglesToAxes(uint32_t a, uint32_t b, uint32_t c, float forward[3], float up[3]) {
    // A full turn is 256 steps, so 64 is a quarter turn. With c at 64 and the others 0, forward
    // becomes (1, 0, 0) and up stays (0, 0, -1), as c does not enter into up.
    const float unit = 2.0f * std::numbers::pi_v<float> / 256.0f;
    const float x = (float)a * unit, y = (float)b * unit, z = (float)c * unit;
    const float sa = std::sin(x), ca = std::cos(x), sb = std::sin(y), cb = std::cos(y);
    const float sc = std::sin(z), cc = std::cos(z);
    forward[0] = sc * cb - cc * sa * sb;
    forward[1] = cc * ca;
    forward[2] = -sc * sb - cc * sa * cb;
    up[0] = -ca * sb;
    up[1] = -sa;
    up[2] = -ca * cb;
}

bool BloatProps(PropsReader& in, const char16_t* names, MsProgress* progress, Array<uint8_t>* out) {
    if (!in.Tag(MAP_STAGE_STRIP, TAG_PROPS)) return Fail("props sub-chunk missing");
    const uint8_t* head = in.Take(2);
    if (!head) return Fail("props truncated");
    const uint32_t count = ByteLoadLe16(head);
    uint32_t sizeOffset;
    MsChunkWriteTag(MAP_STAGE_BLOAT, TAG_PROPS, 0, &sizeOffset, out);
    Put16(out, count);
    // Kept as an offset and not a pointer, so it stays valid while out grows.
    const uint32_t recordsStart = out->Count();
    const float scaleUnit = (float)(1.9921875 / 256.0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = in.Take(STRIPPED_RECORD_BYTES);
        if (!r) return Fail("prop record truncated");
        const uint32_t n = r[19];
        const uint8_t* points = in.Take(4 * n);
        if (!points) return Fail("prop outline truncated");
        const float x = ByteLoadLeF32(r + 2), y = ByteLoadLeF32(r + 6);
        float forward[3], up[3];
        AnglesToAxes(r[14], r[15], r[16], forward, up);
        uint8_t* w = out->AddRaw(BLOATED_RECORD_BYTES);
        std::memcpy(w, r, 14);  // name index and position
        for (uint32_t k = 0; k < 3; ++k) {
            ByteStoreLeF32(w + 14 + 4 * k, up[k]);
            ByteStoreLeF32(w + 26 + 4 * k, forward[k]);
        }
        // The added term keeps the scale above 0: byte 0 gives 0.0078125, 128 gives about 1.0039
        // and 255 about 1.992.
        ByteStoreLeF32(w + 38, (float)r[17] * scaleUnit + 0.0078125f);
        ByteStoreLeF32(w + 42, 0.0f);  // the outline build writes it
        w[46] = r[18];
        w[47] = (uint8_t)n;
        for (uint32_t k = 0; k < n; ++k) {
            // Stripped points are signed 16-bit offsets from the prop, bloated ones absolute
            // floats. With the prop at x 1000, a stored 0xFFF6 is -10 and gives 990.
            PutF32(out, (float)(int16_t)ByteLoadLe16(points + 4 * k) + x);
            PutF32(out, (float)(int16_t)ByteLoadLe16(points + 4 * k + 2) + y);
        }
    }
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, out);

    std::vector<PropsOutlineVertex> vertices, portals;
    std::vector<uint16_t> owners;
    // Runs once all records are in place, because it writes each view radius back into them. Its
    // results go to vectors first, since each array is written after its own count in a separate
    // sub-chunk.
    if (!PropsBuildOutlines(count, out->Count() - recordsStart, out->Ptr() + recordsStart, names, progress, &vertices,
                            &owners, &portals))
        return false;

    MsChunkWriteTag(MAP_STAGE_BLOAT, TAG_OUTLINES, 0, &sizeOffset, out);
    Put32(out, (uint32_t)vertices.size());
    for (const PropsOutlineVertex& v : vertices) {
        PutF32(out, v.x);
        PutF32(out, v.y);
        PutF32(out, v.z);
        Put32(out, v.group);
        Put32(out, v.flags);
        Put16(out, v.portal);
        Put16(out, v.portalGroup);
    }
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, out);
    MsChunkWriteTag(MAP_STAGE_BLOAT, TAG_OWNERS, 0, &sizeOffset, out);
    Put32(out, (uint32_t)owners.size());
    for (uint16_t owner : owners) Put16(out, owner);
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, out);
    MsChunkWriteTag(MAP_STAGE_BLOAT, TAG_PORTALS, 0, &sizeOffset, out);
    Put32(out, (uint32_t)portals.size());
    // Only x and y are written for a portal point, 8 bytes against the 24 of an outline vertex.
    for (const PropsOutlineVertex& p : portals) {
        PutF32(out, p.x);
        PutF32(out, p.y);
    }
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, out);
    return true;
}

// Copies a run of u16 pairs after a count (and, for the textures, a leading 0 byte).
bool BloatPairs(PropsReader& in, uint32_t tag, uint32_t lead, Array<uint8_t>* out) {
    // lead is 0 or 1, the number of bytes before the count.
    const uint8_t* head = in.Take(lead + 2);
    if (!head) return Fail("pairs truncated");
    if (lead && head[0] != 0) return Fail("texture sub-chunk lead byte not 0");
    const uint32_t count = ByteLoadLe16(head + lead);
    const uint8_t* pairs = in.Take(4 * count);
    if (!pairs) return Fail("pairs truncated");
    // The size is known before writing, so no size offset is asked for and no end call follows.
    // Three pairs with a lead byte make 1 + 2 + 12 = 15 bytes.
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, lead + 2 + 4 * count, nullptr, out);
    out->Append(head, lead + 2);
    out->Append(pairs, 4 * count);
    return true;
}

}  // namespace

// The stripped sub-chunks must come in a fixed order: props, keys, textures if present, then the
// end tag. Output is appended as the reading goes on, so after a failure out keeps a partial chunk
// that the caller must not use.
bool PropsBloat(uint32_t bytes, const void* data, const char16_t* names, MsProgress* progress, Array<uint8_t>* out) {
    ASSERT_TEXT(data || !bytes, "data");
    ASSERT_TEXT(out, "buffer");
    PropsReader in((const uint8_t*)data, bytes);
    const uint8_t* header = in.Take(5);
    if (!header || ByteLoadLe32(header) != PROPS_SIGNATURE ||
        (header[4] != PROPS_VERSION && header[4] != PROPS_VERSION_ALT))
        return Fail("signature or version");
    Put32(out, PROPS_SIGNATURE);
    // Either accepted version is written out as PROPS_VERSION.
    out->Add((uint8_t)PROPS_VERSION);
    if (!BloatProps(in, names, progress, out)) return false;
    if (!in.Tag(MAP_STAGE_STRIP, TAG_KEYS)) return Fail("key sub-chunk missing");
    if (!BloatPairs(in, TAG_KEYS, 0, out)) return false;
    // Missing textures are no error, but a textures sub-chunk that is present and malformed fails
    // the whole bloat.
    if (in.OptionalTag(MAP_STAGE_STRIP, TAG_TEXTURES) && !BloatPairs(in, TAG_TEXTURES, 1, out)) return false;
    if (!in.Tag(MAP_STAGE_STRIP, MS_CHUNK_TAG_END)) return Fail("end missing");
    MsChunkWriteTag(MAP_STAGE_BLOAT, MS_CHUNK_TAG_END, 0, nullptr, out);
    return true;
}
