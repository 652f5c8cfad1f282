// The expansion of the stored geometry chunk: its blocks checked and copied in order, and its
// geosets turned into graphics vertex buffers (packed normals unpacked, run-coded texture
// coordinates walked) with their coarser detail lists.

#include <cmath>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "Engine/Services/MeshReduce/MeshReduce.h"

namespace {

// Expands one stored geometry chunk into a single output array. The entry point copies the 48-byte
// stored header, pads it with zeros to the expanded size, then reads the blocks in a fixed order
// through one shared cursor. Blocks are copied or rebuilt at the end of the array, and most then
// write their counts back into the padded header at fixed offsets. A geoset is first located and
// bounded as a whole, then decoded into temporary arrays that feed the vertex fill and the index
// reduction. A failure at any step returns false and leaves the output partly written.
constexpr uint32_t STORED_GEOM_HEADER = 48;
constexpr uint32_t MAX_GEOSETS = 254;
// Sizes the array of per-set pointers in Geoset, so LocateGeoset must refuse larger counts first.
constexpr uint32_t MAX_TEX_SETS = 8;
constexpr uint32_t MDL_MAX_GEOSET_INDICES = 65535;

// Stored geometry block flags.
enum : uint32_t {
    // This bit has no block of its own: it is handed to every geoset as alwaysGroup. The bit order
    // is not the block order either, since lights come first and emitters last.
    GEOM_GROUPS = 0x1,
    GEOM_LIGHTS = 0x2,
    GEOM_EMITTERS = 0x4,
    GEOM_GEOSETS = 0x8,
    GEOM_COLLISION = 0x10,
    GEOM_CLOTHS = 0x20,
    GEOM_LIGHT_ANIMS = 0x40,
    GEOM_LIGHTNING = 0x80,
    GEOM_VIS_LISTS = 0x100,
    GEOM_STREAKS = 0x200,
    GEOM_BLOCK_400 = 0x400,
};

// Stored geoset flags.
enum : uint32_t {
    // This bit and the next set a reduction factor to 0, which leaves that detail list out.
    GEOSET_NO_FIRST = 0x2,
    GEOSET_NO_SECOND = 0x4,
    GEOSET_TANGENTS = 0x8,
    GEOSET_BINORMALS = 0x10,
    GEOSET_MARKED = 0x20,
};

// The offset counts from the start of the whole array and is resolved on each call, so no pointer
// into the array is held while it grows.
void Store16(Array<uint8_t>* out, uint32_t at, uint32_t v) { ByteStoreLe16(out->Ptr() + at, (uint16_t)v); }
void Store32(Array<uint8_t>* out, uint32_t at, uint32_t v) { ByteStoreLe32(out->Ptr() + at, v); }

// Records of {u32 ..., then a variable part}: `lead` words, of which words a and b give the
// sizes (2a + 12b bytes); a and b must not be 0.
bool MeshRecords(MdlCursor* c, Array<uint8_t>* out, uint32_t n, uint32_t lead) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* fixed = c->Take(4 * lead);
        if (!fixed) return false;
        // The sizes are the last two lead words; with a lead of 3 the first word is only copied
        // through. For example, lead 3 with a = 6 and b = 4 gives 12 bytes of lead and 12 + 48
        // bytes of data.
        const uint32_t a = ByteLoadLe32(fixed + 4 * (lead - 2)), b = ByteLoadLe32(fixed + 4 * (lead - 1));
        if (!a || !b) return false;
        IMdlPutBytes(out, fixed, 4 * lead);
        if (!IMdlCopy(c, out, 2ull * a + 12ull * b)) return false;
    }
    return true;
}

bool LightAnims(MdlCursor* c, Array<uint8_t>* out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* d = c->Take(24);
        if (!d) return false;
        // Held in 64 bits so that the size sum below cannot wrap. Counts of 2, 1, 1 and 1 give 14
        // + 24 = 38 bytes after the 24-byte record.
        const uint64_t p = ByteLoadLe32(d + 8), q = ByteLoadLe32(d + 12), r = ByteLoadLe32(d + 16),
                       s = ByteLoadLe32(d + 20);
        IMdlPutBytes(out, d, 24);
        if (!IMdlCopy(c, out, 7 * p + 8 * (q + r + s))) return false;
    }
    return true;
}

// Copies three parts in order: the fixed-size records, one zero-terminated string per constant,
// then 8 bytes per transform. The counts come from the stored header h, not from the cursor.
bool BinaryMaterials(MdlCursor* c, Array<uint8_t>* out, const uint8_t* h) {
    const uint64_t count = h[0x19], textures = h[0x1D], constants = ByteLoadLe16(h + 0x1A),
                   transforms = ByteLoadLe16(h + 0x1E);
    const uint64_t perTexture = ByteLoadLe32(h + 0x20) ? 4 : 3;
    if (!IMdlCopy(c, out, 9 * count + perTexture * textures + 8 * constants)) return false;
    for (uint64_t i = 0; i < constants; ++i) {
        // Strings carry no length, so each is scanned for its terminator, which is copied with it.
        // Reaching the end of the chunk first is a failure.
        const uint8_t* start = c->at;
        while (c->at < c->end && *c->at) ++c->at;
        if (c->at == c->end) return false;
        ++c->at;
        IMdlPutBytes(out, start, (uint64_t)(c->at - start));
    }
    return IMdlCopy(c, out, 8 * transforms);
}

// The stored geoset, its parts located and bounded.
struct StoredGeoset {
    uint32_t flags, material, indexCount, vertexCount, texSets, groupCount, transformCount, seamCount;
    // These pointers refer into the chunk and own nothing. The data is little-endian and may be
    // unaligned, so it is read through the byte loaders. tangents and binormals are null when
    // their flag is clear.
    const uint8_t *indices, *positions, *normals, *tangents, *binormals;
    uint32_t uRunCount, vRunCount;
    const uint8_t *uRuns, *vRuns, *uParts, *vParts, *fractions;
    const uint8_t *groupVertexCounts, *groupTransforms, *transformIds, *seams;
};

// Each Take moves the cursor on, so the calls must stay in stored order. Nothing is decoded here;
// on success the cursor stands just after the geoset.
bool LocateGeoset(MdlCursor* c, StoredGeoset* g) {
    const uint8_t* h = c->Take(32);
    if (!h) return false;
    uint32_t* words[] = {&g->flags, &g->material, &g->indexCount, &g->vertexCount,
                         &g->texSets, &g->groupCount, &g->transformCount, &g->seamCount};
    for (uint32_t i = 0; i < 8; ++i) *words[i] = ByteLoadLe32(h + 4 * i);
    if (!g->indexCount || !g->vertexCount || g->texSets > MAX_TEX_SETS) return false;
    const uint64_t v = g->vertexCount;
    g->indices = c->Take(2ull * g->indexCount);
    g->positions = c->Take(12 * v);
    g->normals = c->Take(4 * v);
    g->tangents = (g->flags & GEOSET_TANGENTS) ? c->Take(4 * v) : nullptr;
    g->binormals = (g->flags & GEOSET_BINORMALS) ? c->Take(4 * v) : nullptr;
    // The two run counts are stored between the binormals and the runs, so they are read as the
    // last terms of this test, once the earlier parts are known to be present.
    if (!g->indices || !g->positions || !g->normals || (!g->tangents && (g->flags & GEOSET_TANGENTS)) ||
        (!g->binormals && (g->flags & GEOSET_BINORMALS)) || !IMdlRead16(c, &g->uRunCount) ||
        !IMdlRead16(c, &g->vRunCount))
        return false;
    g->uRuns = c->Take(2ull * g->uRunCount);
    g->vRuns = c->Take(2ull * g->vRunCount);
    g->uParts = c->Take(2ull * g->uRunCount);
    g->vParts = c->Take(2ull * g->vRunCount);
    g->fractions = c->Take(4 * v * g->texSets);
    g->groupVertexCounts = c->Take(2ull * g->groupCount);
    g->groupTransforms = c->Take(g->groupCount);
    g->transformIds = c->Take(g->transformCount);
    g->seams = c->Take(12ull * g->seamCount);
    // Null means failure even for a part of size zero, so a geoset without groups or seams passes
    // only if Take(0) gives a non-null pointer.
    return g->uRuns && g->vRuns && g->uParts && g->vParts && g->fractions && g->groupVertexCounts &&
           g->groupTransforms && g->transformIds && g->seams;
}

// Aligned copies of little-endian arrays from the chunk.
void Floats(const uint8_t* p, uint64_t count, Array<float>* out) {
    out->SetCount((uint32_t)count);
    for (uint64_t i = 0; i < count; ++i) (*out)[(uint32_t)i] = ByteLoadLeF32(p + 4 * i);
}
void Words(const uint8_t* p, uint32_t count, Array<uint16_t>* out) {
    out->SetCount(count);
    for (uint32_t i = 0; i < count; ++i) (*out)[i] = ByteLoadLe16(p + 2 * i);
}

// Decodes one geoset and appends its expanded record. The output is only touched after the texture
// coordinates, the size limit and the index checks have passed.
bool Geoset(MdlCursor* c, Array<uint8_t>* out, bool alwaysGroup, float factor1, float factor2) {
    StoredGeoset g;
    if (!LocateGeoset(c, &g)) return false;
    const uint32_t v = g.vertexCount;
    uint32_t code = 0, size = 0;
    ModelFvfBuild(true, g.tangents, g.binormals, alwaysGroup, g.texSets, g.groupCount, &code, &size);
    // Two forms of the vertex format are kept: code goes into the output record, while fvf drives
    // the stride, the fill and the reduction.
    const uint32_t fvf = ModelFvfFromMdl(code);
    const uint32_t stride = GrFvfGetVertexSize(fvf);
    ASSERT(size == stride);  // "mdlVertexStride==grVertexStride"

    Array<float> positions, normals, tangents, binormals, uv;
    Floats(g.positions, 3ull * v, &positions);
    normals.SetCount(3 * v);
    IMdlDecompNormals(g.normals, v, normals.Ptr());
    if (g.tangents) {
        tangents.SetCount(3 * v);
        IMdlDecompNormals(g.tangents, v, tangents.Ptr());
    }
    if (g.binormals) {
        binormals.SetCount(3 * v);
        IMdlDecompNormals(g.binormals, v, binormals.Ptr());
    }
    const uint32_t entries = v * g.texSets;
    uv.SetCount(2 * entries);
    if (!IMdlDecompTexCoords(g.uRuns, g.vRuns, g.uRunCount, g.vRunCount, g.uParts, g.vParts, g.fractions, entries,
                             uv.Ptr()))
        return false;
    const float* sets[MAX_TEX_SETS];
    // Coordinates lie set after set, two floats per vertex: with 100 vertices, set 2 starts at
    // float 400.
    for (uint32_t s = 0; s < g.texSets; ++s) sets[s] = uv.Ptr() + 2ull * v * s;
    Array<uint16_t> groupCounts, indices, locks, list1, list2;
    Words(g.groupVertexCounts, g.groupCount, &groupCounts);
    Words(g.indices, g.indexCount, &indices);
    Array<uint8_t> vertices;
    // Tested in 64 bits before the 32-bit product below, which therefore cannot wrap.
    if ((uint64_t)v * stride > 0x40000000) return false;
    vertices.SetCount(v * stride);
    // Gives any byte the fill does not write a fixed value in the output.
    memset(vertices.Ptr(), 0, vertices.Count());
    ModelFvfFill(vertices.Ptr(), fvf, stride, v, positions.Ptr(), normals.Ptr(), g.tangents ? tangents.Ptr() : nullptr,
                 g.binormals ? binormals.Ptr() : nullptr, sets, g.groupCount, groupCounts.Ptr());

    const float f1 = (g.flags & GEOSET_NO_FIRST) ? 0.0f : factor1;
    const float f2 = (g.flags & GEOSET_NO_SECOND) ? 0.0f : factor2;
    // The first 16-bit word of each 12-byte seam record is a vertex index, passed to the reduction
    // as a lock.
    for (uint32_t i = 0; i < g.seamCount; ++i) locks.Add(ByteLoadLe16(g.seams + 12ull * i));
    if (f1 != 0 || f2 != 0) {
        // The reduction reads every index as a vertex of whole triangles: a list that is
        // not fails here rather than inside it.
        if (g.indexCount % 3) return false;
        for (uint32_t i = 0; i < g.indexCount; ++i)
            if (indices[i] >= v) return false;
        for (uint32_t i = 0; i < locks.Count(); ++i)
            if (locks[i] >= v) return false;
    }
    IMdlDecompReducedLists(fvf, v, vertices.Ptr(), g.indexCount, indices.Ptr(), locks.Count(), locks.Ptr(), f1, f2,
                           &list1, &list2);
    // An empty list falls back to the level before it. With 900 indices, a first list of 600 and
    // no second, the counts are 900, 600 and 600.
    const uint32_t count1 = list1.Count() ? list1.Count() : g.indexCount;
    const uint32_t count2 = list2.Count() ? list2.Count() : count1;

    IMdlPut16(out, g.material);
    IMdlPut16(out, (g.flags & GEOSET_MARKED) ? 1 : 0);
    for (uint32_t w : {g.indexCount, count1, count2, v, code, g.groupCount, g.transformCount, g.seamCount})
        IMdlPut32(out, w);
    IMdlPutBytes(out, g.indices, 2ull * g.indexCount);
    // A list is written only when its count differs from the level before, so equal counts stand
    // for a shared list. In the 900, 600, 600 case only one extra list follows the full one.
    if (count1 != g.indexCount)
        for (uint32_t i = 0; i < count1; ++i) IMdlPut16(out, list1[i]);
    if (count2 != count1)
        for (uint32_t i = 0; i < count2; ++i) IMdlPut16(out, list2[i]);
    out->Append(vertices.Ptr(), vertices.Count());
    // Group transforms and transform ids are single bytes in the chunk and widen to 32 bits each
    // here.
    for (uint32_t i = 0; i < g.groupCount; ++i) IMdlPut32(out, g.groupTransforms[i]);
    for (uint32_t i = 0; i < g.transformCount; ++i) IMdlPut32(out, g.transformIds[i]);
    IMdlPutBytes(out, g.seams, 12ull * g.seamCount);
    return true;
}

// The blocks after the header, in stored order (which is also the expanded order).
bool Blocks(MdlCursor* c, Array<uint8_t>* out, const uint8_t* h) {
    // h is the stored header in the chunk, not its copy in the output, so it stays valid while the
    // output grows.
    const uint32_t flags = ByteLoadLe32(h + 0x08);
    uint32_t n = 0;
    if (flags & GEOM_LIGHTS) {
        if (!IMdlRead32(c, &n) || n > 4 || !IMdlCopy(c, out, 28ull * n)) return false;
        (*out)[0x30] = (uint8_t)n;
    }
    if (flags & GEOM_LIGHT_ANIMS) {
        // The limit matches the 16-bit header field the count is stored in.
        if (!IMdlRead32(c, &n) || n > 0xFFFF || !LightAnims(c, out, n)) return false;
        Store16(out, 0x50, n);
    }
    if (h[0x18] == 255 || h[0x1C] >= 128 || ByteLoadLe32(h + 0x20) >= 8) return false;
    if (h[0x18]) {
        const uint64_t textures = h[0x1C];
        // Each texture takes 9 bytes, or 10 when the word at 0x20 is not zero. With h[0x18] = 2,
        // three textures and that word set, the size is 16 + 27 + 3 = 46.
        if (!IMdlCopy(c, out, 8ull * h[0x18] + 9 * textures + (ByteLoadLe32(h + 0x20) ? textures : 0))) return false;
    }
    if (h[0x19] == 255 || ByteLoadLe16(h + 0x1A) >= 256 || ByteLoadLe16(h + 0x1E) >= 256) return false;
    if (h[0x19] && !BinaryMaterials(c, out, h)) return false;
    if (flags & GEOM_CLOTHS) {
        uint32_t storedBytes = 0;
        if (!IMdlRead32(c, &storedBytes) || !IMdlRead32(c, &n) || !n) return false;
        const uint8_t* data = c->Take(storedBytes);
        if (!data) return false;
        const uint32_t at = out->Count();
        // Holds the place of the expanded size, which is known only after the cloths are written.
        IMdlPut32(out, 0);
        IMdlPut32(out, n);
        // A cursor of its own keeps the cloth data within its stored size, and the outer cursor
        // moves past the whole block however much of it is used.
        MdlCursor cloths = {data, data + storedBytes};
        if (!ModelDecompCloths(&cloths, n, out)) return false;
        // The size leaves out the two leading words: a block starting at 200 and ending at 1208
        // stores 1000.
        Store32(out, at, out->Count() - at - 8);
    }
    if (flags & GEOM_LIGHTNING) {
        uint32_t systems = 0, sources = 0, targets = 0;
        if (!IMdlRead32(c, &systems) || !IMdlRead32(c, &sources) || !IMdlRead32(c, &targets) || !systems ||
            !sources || !targets || systems > 0xFFFF)
            return false;
        // One system, two sources and three targets take (2 + 2) * 24 + 48 = 144 bytes.
        if (!IMdlCopy(c, out, ((uint64_t)sources + 2ull * systems) * 24 + 16ull * targets)) return false;
        Store16(out, 0x52, systems);
    }
    if (flags & GEOM_GEOSETS) {
        if (!IMdlRead32(c, &n) || n > MAX_GEOSETS) return false;
        const float factor1 = ByteLoadLeF32(h + 0x28), factor2 = ByteLoadLeF32(h + 0x2C);
        for (uint32_t i = 0; i < n; ++i)
            if (!Geoset(c, out, flags & GEOM_GROUPS, factor1, factor2)) return false;
        Store32(out, 0x44, n);
    }
    if (flags & GEOM_COLLISION) {
        if (!IMdlRead32(c, &n) || n > 0xFFFF || !MeshRecords(c, out, n, 2)) return false;
        Store16(out, 0x4C, n);
    }
    if (flags & GEOM_BLOCK_400) {
        if (!IMdlRead32(c, &n) || n > 0xFFFF || !MeshRecords(c, out, n, 3)) return false;
        Store16(out, 0x4E, n);
    }
    if (flags & GEOM_STREAKS) {
        uint32_t systems = 0, emitters = 0;
        if (!IMdlRead32(c, &systems) || !IMdlRead32(c, &emitters) || systems < 1 || systems > 32 || emitters < 1 ||
            emitters > 255 || !IMdlCopy(c, out, 16ull * systems + 84ull * emitters))
            return false;
        (*out)[0x31] = (uint8_t)systems;
        (*out)[0x32] = (uint8_t)emitters;
    }
    if (flags & GEOM_VIS_LISTS) {
        if (!IMdlRead32(c, &n)) return false;
        // The list count has no limit of its own, but each list needs at least its 4-byte count,
        // so an excessive number fails when the chunk runs out.
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t k = 0;
            if (!IMdlRead32(c, &k)) return false;
            IMdlPut32(out, k);
            if (!IMdlCopy(c, out, 8ull * k)) return false;
        }
        Store32(out, 0x48, n);
    }
    if (flags & GEOM_EMITTERS) {
        uint32_t words[4];
        for (uint32_t& w : words)
            if (!IMdlRead32(c, &w)) return false;
        // The first word is the byte size of the data that follows. All four words go to the
        // header at 0x34 to 0x40.
        if (!words[1] || !words[2] || !IMdlCopy(c, out, words[0])) return false;
        for (uint32_t i = 0; i < 4; ++i) Store32(out, 0x34 + 4 * i, words[i]);
    }
    // Bytes left over mean the blocks were not read as they were stored, so the chunk fails.
    return c->at == c->end;
}

}  // namespace

// Unpacks 4 bytes into a vector of three floats. x uses 16 bits and y 15 bits, both mapped to -1
// to 1; z follows from unit length, with its sign in the top bit of the second word.
void IMdlDecompNormals(const uint8_t* packed, uint32_t count, float* out) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t p = ByteLoadLe16(packed + 4ull * i), q = ByteLoadLe16(packed + 4ull * i + 2);
        const float x = (float)p * (2.0f / 65535.0f) - 1.0f;
        const float y = (float)(q & 0x7FFF) * (2.0f / 32767.0f) - 1.0f;
        // x and y can together exceed unit length, and without the clamp the root below would be
        // NaN. Words 0 and 0 give x = y = -1, where the sum 2 becomes 1 and z is 0.
        const float s = std::fmin(x * x + y * y, 1.0f);
        const float z = std::sqrt(1.0f - s);
        out[3ull * i] = x;
        out[3ull * i + 1] = y;
        out[3ull * i + 2] = (q & 0x8000) ? -z : z;
    }
}

// Rebuilds each coordinate as a signed integer part, shared by a run of entries, plus a 16-bit
// fraction of its own. Run lengths 2 and 3 with parts 0 and -1 give entries 0 and 1 the part 0 and
// entries 2 to 4 the part -1; a fraction of 32768 in the second run yields about -0.5. Runs left
// over after the last entry are not an error.
bool IMdlDecompTexCoords(const uint8_t* uRuns, const uint8_t* vRuns, uint32_t uCount, uint32_t vCount,
                         const uint8_t* uParts, const uint8_t* vParts, const uint8_t* fractions, uint32_t entries,
                         float* out) {
    // One walker per coordinate: the current run, its integer part and the entries it has
    // given so far. Runs that end before the entries do fail the geoset.
    struct Walker {
        const uint8_t *runs, *parts;
        uint32_t count, run = 0, used = 0;
        bool Next(uint16_t fraction, float* value) {
            // A loop rather than a single test, so that runs of length zero are skipped.
            while (run < count && ByteLoadLe16(runs + 2ull * run) == used) {
                ++run;
                used = 0;
            }
            if (run >= count) return false;
            *value = (float)fraction * (1.0f / 65535.0f) + (float)(int16_t)ByteLoadLe16(parts + 2ull * run);
            ++used;
            return true;
        }
    };
    Walker u{uRuns, uParts, uCount}, v{vRuns, vParts, vCount};
    for (uint32_t k = 0; k < entries; ++k) {
        const uint8_t* f = fractions + 4ull * k;
        if (!u.Next(ByteLoadLe16(f), &out[2ull * k]) || !v.Next(ByteLoadLe16(f + 2), &out[2ull * k + 1]))
            return false;
    }
    return true;
}

bool IMdlDecompGeometry(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out, uint32_t* classFlags) {
    const uint64_t bytes = (uint64_t)(end - data);
    // A chunk this short counts as having no geometry: it succeeds with the output and classFlags
    // untouched.
    if (bytes < 5) return true;
    if (bytes < STORED_GEOM_HEADER) return false;
    *classFlags = ByteLoadLe32(data + 0x24);
    // The output must be empty on entry, because Blocks writes counts at offsets from the start of
    // the array.
    IMdlPutBytes(out, data, STORED_GEOM_HEADER);
    // The padding must exist before Blocks stores into it, and its zeros serve as the counts of
    // absent blocks.
    for (uint32_t i = STORED_GEOM_HEADER; i < MDL_GEOM_HEADER_BYTES; i += 4) IMdlPut32(out, 0);
    MdlCursor c = {data + STORED_GEOM_HEADER, end};
    return Blocks(&c, out, data);
}

void IMdlDecompReducedLists(uint32_t fvf, uint32_t vertexCount, const uint8_t* vertices, uint32_t indexCount,
                            const uint16_t* indices, uint32_t lockCount, const uint16_t* locks, float factor1,
                            float factor2, Array<uint16_t>* list1, Array<uint16_t>* list2) {
    // The lists stay as they were, and Geoset reads an empty one as a fallback to the level
    // before.
    if (factor1 == 0 && factor2 == 0) return;
    MeshAdjacency adjacency;
    // Built once and passed to both reductions.
    MeshReduceAdjBuild(GrFvfGetVertexSize(fvf), vertexCount, vertices, indexCount, indices, 0.1f, &adjacency);
    // A list is kept when it is shorter than 90% of the full one; a list that would still
    // hold 65535 indices or more is not one a geoset can carry, and the full list stays.
    auto reduce = [&](float factor, Array<uint16_t>* list) {
        Array<uint16_t> result;
        MeshReduceByError(fvf, vertexCount, vertices, indexCount, indices, lockCount, locks, &adjacency, factor,
                          100.0f, 100.0f, &result);
        if (result.Count() < MDL_MAX_GEOSET_INDICES && (double)result.Count() < 0.9 * indexCount)
            list->Copy(result.Ptr(), result.Count());
    };
    // Both reductions start from the full index list, so the second list does not depend on the
    // first having been kept.
    if (factor1 != 0) reduce(factor1, list1);
    if (factor2 != 0) reduce(factor2, list2);
}
