// The Sight chunk: the stripped form is a header alone, the bloated one the tree, the
// placements and the model solids. The bloated bytes come from the map file, so the import
// checks once every offset the queries will follow: a node, its placement indices and its
// children (each after its parent, so a walk ends), each placement's model and solids.
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Sight/Sight.h"

namespace {

// Two child offsets, the split and the placement count, four bytes each; the placement indices
// follow.
constexpr uint32_t NODE_HEADER_BYTES = 16;

// Returns false so that a check can log and give up in one statement.
bool Fail(const char* what) {
    LogMsgA(LOG_ERROR, "Sight: %s", what);
    return false;
}

bool Fits(const std::vector<uint8_t>& bytes, uint64_t offset, uint64_t size) {
    // Subtracting after the first test avoids a sum that could wrap. In 100 bytes, offset 96 with
    // size 8 fails, as only 4 remain.
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

bool CheckModel(const std::vector<uint8_t>& models, uint32_t offset) {
    if (!Fits(models, offset, 4)) return false;
    const uint32_t solids = ByteLoadLe32(models.data() + offset);
    // The product is 64-bit: in 32 bits a count of 0x40000000 times 4 would wrap to 0 and pass. A
    // model with no solids is refused, as the build writes none.
    if (!solids || !Fits(models, offset + 4ull, 4ull * solids)) return false;
    for (uint32_t s = 0; s < solids; ++s) {
        // Counted from the start of the model bytes, so the solid need not lie behind its own
        // model's table.
        const uint32_t at = ByteLoadLe32(models.data() + offset + 4 + 4 * s);
        if (!Fits(models, at, 8)) return false;
        const uint32_t planes = ByteLoadLe32(models.data() + at + 4);
        // After the flags and the plane count come 16 bytes a plane, the four floats the query
        // reads unchecked.
        if (!planes || !Fits(models, at + 8ull, 16ull * planes)) return false;
    }
    return true;
}

bool CheckTree(const SightData* data) {
    // A chunk without a tree is accepted; SightTest returns before it reads a node.
    if (data->nodes.empty()) return true;
    std::unordered_set<uint32_t> seen;
    // An explicit stack, since the depth is set by the file and recursion could exhaust the call
    // stack.
    std::vector<uint32_t> stack = {0};
    while (!stack.empty()) {
        const uint32_t at = stack.back();
        stack.pop_back();
        // A node reached through two parents is checked once, which keeps the work bounded by the
        // number of distinct offsets.
        if (!seen.insert(at).second) continue;
        if (!Fits(data->nodes, at, NODE_HEADER_BYTES)) return Fail("node outside the tree bytes");
        const uint8_t* node = data->nodes.data() + at;
        const uint32_t count = ByteLoadLe32(node + 12);
        if (!Fits(data->nodes, at + 16ull, 4ull * count)) return Fail("node placements outside the tree bytes");
        for (uint32_t i = 0; i < count; ++i)
            if (ByteLoadLe32(node + 16 + 4 * i) >= data->placements.size()) return Fail("placement index");
        for (uint32_t c = 0; c < 2; ++c) {
            const uint32_t child = ByteLoadLe32(node + 4 * c);
            if (!child) continue;
            // Offsets must rise strictly from parent to child, so no chain of links can loop and
            // the query's descent ends.
            if (child <= at) return Fail("child node before its parent");
            stack.push_back(child);
        }
    }
    return true;
}

bool ReadBody(const uint8_t*& cursor, const uint8_t* end, uint32_t tag, std::vector<uint8_t>* out) {
    uint32_t bytes = 0;
    if (!MsChunkReadTag(MAP_STAGE_BLOAT, cursor, end, tag, &bytes)) return false;
    // Copied, so the set does not depend on the caller's buffer after the import.
    out->assign(cursor, cursor + bytes);
    cursor += bytes;
    return true;
}

bool ReadHeader(const uint8_t*& cursor, const uint8_t* end) {
    // The length is tested first, so the two loads never read past the end. The cursor moves only
    // on success.
    if (end - cursor < 8 || ByteLoadLe32(cursor) != SIGHT_SIGNATURE || ByteLoadLe32(cursor + 4) != SIGHT_VERSION)
        return false;
    cursor += 8;
    return true;
}

bool Import(SightData* data, uint32_t bytes, const void* bloated) {
    const uint8_t* cursor = (const uint8_t*)bloated;
    const uint8_t* end = cursor + bytes;
    std::vector<uint8_t> placements;
    if (!ReadHeader(cursor, end)) return Fail("signature or version");
    // The bodies must come in tag order: tree, placements, models. The model bytes have to be in
    // place before the placement loop checks against them.
    if (!ReadBody(cursor, end, 0, &data->nodes) || !ReadBody(cursor, end, 1, &placements) ||
        !ReadBody(cursor, end, 2, &data->models))
        return Fail("sub-chunk missing or truncated");
    if (placements.size() % SIGHT_PLACEMENT_BYTES) return Fail("placement bytes not whole records");
    if (!MsChunkReadTag(MAP_STAGE_BLOAT, cursor, end, MS_CHUNK_TAG_END, nullptr)) return Fail("end missing");
    data->placements.resize(placements.size() / SIGHT_PLACEMENT_BYTES);
    // Many placements can share a model, so each distinct offset is checked only once.
    std::unordered_set<uint32_t> modelsChecked;
    for (uint32_t i = 0; i < data->placements.size(); ++i) {
        const uint8_t* p = placements.data() + SIGHT_PLACEMENT_BYTES * i;
        StPlacement& placement = data->placements[i];
        placement.model = ByteLoadLe32(p);
        for (uint32_t k = 0; k < 12; ++k) placement.rows[k / 4][k % 4] = ByteLoadLeF32(p + 4 + 4 * k);
        placement.key = ByteLoadLe32(p + 52);
        if (modelsChecked.insert(placement.model).second && !CheckModel(data->models, placement.model))
            return Fail("placement model outside the model bytes");
        // emplace leaves an existing key alone: when two placements share a key, only the first
        // one answers to state changes.
        if (placement.key != SIGHT_NO_KEY) data->keys.emplace(placement.key, i);
    }
    // Comes last because it compares the node's indices with the final number of placements.
    return CheckTree(data);
}

}  // namespace

SightSet* SightCreate(const uint32_t navWords[4], const MapParams*) {
    SightSet* sight = new SightSet{};
    std::memcpy(sight->navWords, navWords, sizeof(sight->navWords));
    // Empty data rather than null: with no node bytes, every line test reports no hit.
    sight->data = new SightData;
    return sight;
}

SightSet* SightImport(const uint32_t navWords[4], const MapParams* params, uint32_t bytes, const void* data) {
    ASSERT_TEXT(data || !bytes, "bloatData || !bloatDataLength");
    SightSet* sight = SightCreate(navWords, params);
    if (!Import(sight->data, bytes, data)) {
        SightDestroy(sight);
        return nullptr;
    }
    // One stamp and one state per placement, by the same index. A query raises the counter before
    // it compares, so stamp 0 reads as not met yet; state 0 keeps the solids of both switched
    // states off.
    sight->stamps.assign(sight->data->placements.size(), 0);
    sight->states.assign(sight->data->placements.size(), 0);
    return sight;
}

void SightDestroy(SightSet* sight) {
    ASSERT_TEXT(sight, "sight");
    if (sight->data) {
        ASSERT_TEXT(!sight->data->refCount, "!m_refCount");
        delete sight->data;
    }
    delete sight;
}

bool SightBloat(const MapParams* params, uint32_t, uint32_t bytes, const void* data, PropsSet* props, ZnZones* zones,
                MsProgress*, Array<uint8_t>* out) {
    ASSERT_TEXT(data || !bytes, "stripData || !stripDataLength");
    ASSERT_TEXT(out, "buffer");
    const uint8_t* cursor = (const uint8_t*)data;
    const uint8_t* end = cursor + bytes;
    // The stripped form must carry the same signature and version as the bloated one.
    if (!ReadHeader(cursor, end)) return Fail("signature or version");
    ByteStoreLe32(out->AddRaw(4), SIGHT_SIGNATURE);
    ByteStoreLe32(out->AddRaw(4), SIGHT_VERSION);
    // Built apart from the output because a tag states its body's size ahead of the body.
    Array<uint8_t> nodes, placements, models;
    SightBuild(props, zones, params->rect, &nodes, &placements, &models);
    // The position in this array is the tag number, and must match the order in which Import reads
    // the bodies.
    const Array<uint8_t>* bodies[] = {&nodes, &placements, &models};
    for (uint32_t tag = 0; tag < 3; ++tag) {
        // The tag is written for an empty body too, as Import requires all three.
        MsChunkWriteTag(MAP_STAGE_BLOAT, tag, bodies[tag]->Count(), nullptr, out);
        if (bodies[tag]->Count()) out->Append(bodies[tag]->Ptr(), bodies[tag]->Count());
    }
    // On a failure here the header and bodies are already in the output without an end tag, so the
    // caller must not use those bytes when the result is false.
    if (!MsChunkReadTag(MAP_STAGE_STRIP, cursor, end, MS_CHUNK_TAG_END, nullptr)) return Fail("end missing");
    MsChunkWriteTag(MAP_STAGE_BLOAT, MS_CHUNK_TAG_END, 0, nullptr, out);
    return true;
}
