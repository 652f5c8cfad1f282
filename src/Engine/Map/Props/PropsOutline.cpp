// The path outlines of props, computed once when the chunk is bloated: every prop's model
// outline moved to its place, simplified, snapped to whole units and numbered into map-wide
// groups and portals, plus the outlines drawn by hand on prop records. Also the pool that
// keeps the hand-drawn points of a set.
#include <cmath>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Model/Model.h"

namespace {

// The same record layout that ReadProps takes apart, here also written to: the radius at offset 42
// is filled in.
constexpr uint32_t RECORD_BYTES = 48;
constexpr uint32_t MODEL_POINT_BYTES = 16;
// Measured in model units, before the prop's scale: at scale 3 a dropped point may have been
// almost 6 map units off the line.
constexpr float SIMPLIFY_DISTANCE = 2.0f;

// Four bytes, then three floats in the file. Group and portal numbers are local to the model and
// start at 1; 0 means the ground, or no portal.
struct ModelPoint {
    uint8_t group, flags, portal, portalGroup;
    float x, y, z;
};

// A slice of OutlineBuild::points, held as an index because that vector grows with each new model.
// A model without a collision file keeps the zeros.
struct CacheEntry {
    uint32_t first = 0, count = 0;
    float radius = 0;
};

// The bases hold the highest group and portal numbers given out so far. Ground and group vertices
// are collected apart so that the result can list all ground vertices first.
struct OutlineBuild {
    uint32_t groupBase = 0;
    uint16_t portalBase = 0;
    std::vector<uint16_t>* owners;
    std::vector<PropsOutlineVertex> ground, groups;
    std::vector<ModelPoint> points;  // of every model met, by cache entry
    std::vector<ModelPoint> tmp;
};

// The radius of the first pair with id 0, else of the last pair.
float RadiusOf(const Array<uint8_t>& bounds) {
    float last = 0;
    // Each pair takes 16 bytes, of which the id and the radius are read. Ids above 1 are skipped:
    // ids 1, 2 and 0 with radii 30, 90 and 50 give 50, and without the last pair 30. No usable
    // pair gives 0.
    for (uint32_t i = 0; i + 16 <= bounds.Count(); i += 16) {
        const uint32_t kind = ByteLoadLe32(bounds.Ptr() + i);
        if (kind > 1) continue;
        last = ByteLoadLeF32(bounds.Ptr() + i + 4);
        if (kind == 0) return last;
    }
    return last;
}

// False when the model is an archive file not yet on disk: its outline would be missing
// from the path data for good, so the bloat fails and a later load bloats again.
bool LoadEntry(const char16_t* name, OutlineBuild* build, CacheEntry* entry) {
    uint32_t stream = 0;
    if (const uint32_t id = ExtractArchiveFileId(name, &stream); id && !FileExists(name, nullptr)) {
        LogMsgA(LOG_ERROR, "Prop FileExists: %08x", id);
        return false;
    }
    HFile file = ModelLoadCollision(name, nullptr);
    // A model without collision data is no failure: the prop adds no model outline and its stored
    // radius becomes 0.
    if (!file) return true;
    Array<uint8_t> records, bounds;
    ModelReadCollision(file, nullptr, nullptr, &records, &bounds);
    HandleClose(HandleOf(file));
    entry->first = (uint32_t)build->points.size();
    entry->count = records.Count() / MODEL_POINT_BYTES;
    for (uint32_t i = 0; i < entry->count; ++i) {
        const uint8_t* p = records.Ptr() + MODEL_POINT_BYTES * i;
        build->points.push_back({p[0], p[1], p[2], p[3], ByteLoadLeF32(p + 4), ByteLoadLeF32(p + 8),
                                 ByteLoadLeF32(p + 12)});
    }
    entry->radius = RadiusOf(bounds);
    return true;
}

// The distance to the endless line through p and r in the ground plane; z is ignored. From (0,0)
// to (10,0), the point (5,3) gives |5*0 - 3*10| / 10 = 3. If p and r coincide, it is the distance
// to p.
float DistanceFromLine(const ModelPoint& q, const ModelPoint& p, const ModelPoint& r) {
    const double dx = r.x - p.x, dy = r.y - p.y, len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) return (float)std::hypot(q.x - p.x, q.y - p.y);
    return (float)(std::fabs((q.x - p.x) * dy - (q.y - p.y) * dx) / len);
}

// Drops the points after a plain point that lie within 2 units of the line to the point
// after them, with the same group, flags and portal; the last point always stays.
void Simplify(const ModelPoint* points, uint32_t count, std::vector<ModelPoint>* out) {
    uint32_t i = 0;
    while (i < count) {
        const ModelPoint& p = points[i];
        out->push_back(p);
        uint32_t j = i + 1;
        // A point with flag 1 or 2 is never the start of a simplified run, so the point after it
        // is kept.
        if (!(p.flags & 3)) {
            while (j + 1 < count) {
                const ModelPoint& q = points[j];
                // Each candidate is measured against the line from the kept point to the
                // candidate's successor: of (0,0), (5,1), (10,0) the middle one lies 1 unit off
                // and goes. The negated comparison also keeps a point whose distance is not a
                // number.
                if (q.group != p.group || q.flags != p.flags || q.portal != p.portal ||
                    !(DistanceFromLine(q, p, points[j + 1]) < SIMPLIFY_DISTANCE))
                    break;
                ++j;
            }
        }
        i = j;
    }
}

// The record gives the position, the ground part of the forward vector and the scale, so the
// outline turns only about the vertical axis; tilt is ignored.
void AddModelOutline(OutlineBuild* b, uint32_t propIndex, const CacheEntry& entry, const uint8_t* record) {
    ASSERT_TEXT(b->tmp.empty(), "!m_tmpPointArray.Count()");
    Simplify(b->points.data() + entry.first, entry.count, &b->tmp);
    const float px = ByteLoadLeF32(record + 2), py = ByteLoadLeF32(record + 6), pz = ByteLoadLeF32(record + 10);
    const float fx = ByteLoadLeF32(record + 26), fy = ByteLoadLeF32(record + 30);
    const float scale = ByteLoadLeF32(record + 38);
    uint32_t maxGroup = 0, maxPortal = 0;
    const PropsOutlineVertex* prev = nullptr;
    for (const ModelPoint& p : b->tmp) {
        PropsOutlineVertex v;
        // The model's y axis runs along forward. With forward (1,0), scale 1 and position (0,0),
        // the model point (10,20) lands at (20,-10). Rounding comes last, so x and y are whole map
        // units, while z stays as it is.
        v.x = std::round(scale * (p.y * fx + p.x * fy) + px);
        v.y = std::round(scale * (p.y * fy - p.x * fx) + py);
        v.z = scale * p.z + pz;
        v.group = p.group ? p.group + b->groupBase : 0;
        // Rounding can make neighbours coincide; the second is dropped unless the first ends its
        // outline with flag 2, in which case the second starts a new one.
        if (prev && !(prev->flags & 2) && prev->x == v.x && prev->y == v.y && prev->z == v.z &&
            prev->group == v.group)
            continue;
        v.flags = p.flags;
        v.portal = 0;
        v.portalGroup = 0;
        if (p.portal) {
            v.portal = (uint16_t)(p.portal + b->portalBase);
            v.portalGroup = (uint16_t)(p.portalGroup ? p.portalGroup + b->groupBase : 0);
            // PropsBuildOutlines later finds the portal edges by this flag.
            v.flags |= 4;
            if (p.portal > maxPortal) maxPortal = p.portal;
        }
        if (p.group > maxGroup) maxGroup = p.group;
        std::vector<PropsOutlineVertex>& list = v.group ? b->groups : b->ground;
        list.push_back(v);
        // Points into the vector just appended to. It stays valid until the next append, which
        // happens only after its last use, and is then replaced.
        prev = &list.back();
    }
    b->tmp.clear();
    // The bases move only after the last point, since all points of one prop must be numbered from
    // the same base.
    b->portalBase = (uint16_t)(b->portalBase + maxPortal);
    if (maxGroup) {
        // Indexed by map-wide group number, with entry 0 standing for no prop. With base 3 and two
        // new groups the array grows to 6, entries 4 and 5 name this prop and the base becomes 5.
        b->owners->resize(b->groupBase + maxGroup + 1);
        for (uint32_t g = b->groupBase + 1; g <= b->groupBase + maxGroup; ++g) (*b->owners)[g] = (uint16_t)propIndex;
        b->groupBase += maxGroup;
    }
}

}  // namespace

// The records are changed in place as the loop goes. After a false return some of them already
// hold new radii and the owners may be partly filled, so the results must not be used.
bool PropsBuildOutlines(uint32_t count, uint32_t bytes, uint8_t* records, const char16_t* names,
                        MsProgress* progress, std::vector<PropsOutlineVertex>* vertices,
                        std::vector<uint16_t>* owners, std::vector<PropsOutlineVertex>* portalPoints) {
    std::vector<const char16_t*> index;
    PropsIndexNames(names, &index);
    OutlineBuild build;
    build.owners = owners;
    owners->clear();
    std::unordered_map<std::u16string, CacheEntry> cache;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The fixed part is checked before its last byte is read for the point count, and the
        // whole record after that. The 64-bit offset keeps the sums from wrapping.
        if (offset + RECORD_BYTES > bytes) return false;
        uint8_t* r = records + offset;
        const uint32_t n = r[47];
        if (offset + RECORD_BYTES + 8ull * n > bytes) return false;
        const uint32_t name = ByteLoadLe16(r);
        if (name >= index.size()) {
            LogMsgA(LOG_ERROR, "Props: prop %u names string %u outside the list", i, name);
            return false;
        }
        // Keyed by lower-case name, so each model's outline is loaded once however its name is
        // written.
        auto [it, fresh] = cache.try_emplace(PropsLowerName(index[name]));
        if (fresh && !LoadEntry(index[name], &build, &it->second)) return false;
        const CacheEntry entry = it->second;
        const uint8_t* points = r + RECORD_BYTES;
        // Hand-drawn points are ground vertices at height 0, and the last carries flag 2 to end
        // the outline: three points get flags 0, 0, 2. They are added even if the model outline is
        // switched off.
        for (uint32_t k = 0; k < n; ++k)
            build.ground.push_back({ByteLoadLeF32(points + 8 * k), ByteLoadLeF32(points + 8 * k + 4), 0, 0,
                                    k + 1 == n ? 2u : 0u, 0, 0});
        // Scale 1.5 with a model radius of 40 stores 60, the value ReadProps later hands to
        // PropsPlace.
        ByteStoreLeF32(r + 42, ByteLoadLeF32(r + 38) * entry.radius);
        if (entry.count && !(r[46] & PROPS_FLAG_NO_MODEL_OUTLINE)) AddModelOutline(&build, i, entry, r);
        if (progress) {
            MsProgressBegin(progress, 1.0f / (float)count);
            MsProgressEnd(progress);
        }
        offset += RECORD_BYTES + 8ull * n;
    }
    // Counted before the vector is moved away; vertices below this index are ground.
    const uint32_t groundCount = (uint32_t)build.ground.size();
    *vertices = std::move(build.ground);
    vertices->insert(vertices->end(), build.groups.begin(), build.groups.end());
    portalPoints->clear();
    for (uint32_t i = 0; i < groundCount && i + 1 < vertices->size(); ++i)
        if ((*vertices)[i].flags & 4) {
            // Each portal edge is stored as two entries, its start and the vertex after it. Only
            // ground vertices are searched for starts.
            portalPoints->push_back((*vertices)[i]);
            portalPoints->push_back((*vertices)[i + 1]);
        }
    return true;
}

uint32_t PropsVertexPoolAdd(PropsVertexPool* pool, uint32_t count, const MathVec2* points) {
    // The source must lie outside the pool, because the resize below may move the pool's memory
    // before the copy.
    ASSERT_TEXT(!(points >= pool->points.data() && points <= pool->points.data() + pool->points.size()),
                "!(vertex >= m_vertexArray.Ptr() && vertex <= m_vertexArray.Term())");
    uint32_t first = (uint32_t)pool->points.size();
    bool found = false;
    const uint32_t runs = (uint32_t)pool->freeRuns.size();
    // The search begins where the last one left off and wraps round once. With runs of 4 and 6
    // points, position 0 and a request for 6, the first run is too short and the second is used up
    // and erased.
    for (uint32_t k = 0; k < runs && !found; ++k) {
        const uint32_t at = (pool->searchPos + k) % runs;
        PropsVertexPool::Run& run = pool->freeRuns[at];
        if (run.count < count) continue;
        first = run.first;
        run.first += count;
        run.count -= count;
        uint32_t next = at + 1;
        if (!run.count) {
            pool->freeRuns.erase(pool->freeRuns.begin() + at);
            // After the erase the following run has moved into this place, so the next search
            // starts here.
            next = at;
        }
        pool->searchPos = pool->freeRuns.empty() ? 0 : next % (uint32_t)pool->freeRuns.size();
        found = true;
    }
    // No run is long enough: first already holds the old end of the pool, which now grows by the
    // request.
    if (!found) pool->points.resize(pool->points.size() + count);
    std::memcpy(pool->points.data() + first, points, sizeof(MathVec2) * count);
    return first;
}
