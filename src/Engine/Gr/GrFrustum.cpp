#include <cmath>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrFrustumShare.h"
#include "Engine/Gr/GrTransformInternal.h"

// The frustum cache: the current record, and spent records waiting to be reused (count 1,
// unregistered, held by the spare list), so a frame that rebuilds the frustum allocates
// nothing after the first frames. Apart from it, frusta shared by value: one record for
// every caller whose projection, inverse projection and view are the same bit for bit, so
// a user interface that sets up hundreds of small viewports again after each change builds
// only those that moved.

using namespace IGrTransform;

namespace {

// Every record is made here: what a shared one was built from, beside the public fields.
struct FrustumRecord : public GrFrustum {
    GrMatrix m_inverseProjection = {};
    bool m_shared = false;  // in the table of frusta shared by value
};

FrustumRecord* RecordOf(GrFrustum* f) { return static_cast<FrustumRecord*>(f); }
const FrustumRecord* RecordOf(const GrFrustum* f) { return static_cast<const FrustumRecord*>(f); }

struct Cache {
    GrFrustum* m_current = nullptr;
    GrFrustum* m_spareHead = nullptr;
    GrFrustum* m_spareTail = nullptr;
};

Cache& TheCache() {
    static Cache s_cache;
    return s_cache;
}

// The shared frusta, open-addressed on the hash of the three matrices (linear probing, at
// most half full). The table holds one reference to each; one that only the table holds
// stays for a while, so a user whose models all went this moment finds it again, until a
// sweep gives such records back to the spare list.
struct SharedEntry {
    GrFrustum* frustum;
    uint64_t hash;
};

struct Shared {
    std::vector<SharedEntry> slots;
    uint32_t count = 0;
};

Shared& TheShared() {
    static Shared s_shared;
    return s_shared;
}

constexpr uint32_t SHARED_MIN_SLOTS = 64;

const GrMatrix* CurrentOf(uint32_t index) {
    GrTransformSlot* s = Slot(index);
    return &s->m_matrix[s->m_matrixIndex];
}

// A clip point (x, y, w) through the inverse projection and back through the view.
MathVec3 ToWorld(const GrMatrix* inverse, const GrMatrix* view, float x, float y, float w) {
    MathVec3 p = {x, y, w}, q;
    GrMatrixTransformPoint(inverse, &q, &p);
    MathVec3 out;
    GrMatrixInvTransformPoint(view, &out, q.x, q.y, q.z);
    return out;
}

void Build(GrFrustum* f) {
    ASSERT_TEXT(f->m_id == DDI_INVALID_ID, "m_id == DDI_INVALID_ID");
    ASSERT_TEXT(f->m_type == DDI_IDS, "m_type == DDI_IDS");
    GrIdObjectRegister(f, DDI_ID_FRUSTUM);
    f->m_view = *CurrentOf(GR_TRANSFORM_VIEW);
    f->m_projection = *CurrentOf(GR_TRANSFORM_PROJECTION);
    const GrMatrix* inverse = CurrentOf(INVERSE_PROJECTION);
    RecordOf(f)->m_inverseProjection = *inverse;
    static const float CLIP[5][3] = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int k = 0; k < 5; ++k) f->m_points[k] = ToWorld(inverse, &f->m_view, CLIP[k][0], CLIP[k][1], CLIP[k][2]);
    const MathVec3* p = f->m_points;
    if (!(f->m_projection.flags & GR_MATRIX_ORTHOGRAPHIC)) {
        static const int SIDES[5][3] = {{1, 4, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 0}, {1, 2, 3}};
        for (int k = 0; k < 5; ++k) GrPlaneFromPoints(&f->m_planes[k], &p[SIDES[k][0]], &p[SIDES[k][1]], &p[SIDES[k][2]]);
    } else {
        static const float NEAR[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        MathVec3 near[4];
        for (int k = 0; k < 4; ++k) near[k] = ToWorld(inverse, &f->m_view, NEAR[k][0], NEAR[k][1], 0);
        static const int SIDES[4][3] = {{1, 4, 3}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}};
        for (int k = 0; k < 4; ++k)
            GrPlaneFromPoints(&f->m_planes[k], &p[SIDES[k][0]], &p[SIDES[k][1]], &near[SIDES[k][2]]);
        GrPlaneFromPoints(&f->m_planes[4], &p[3], &p[4], &p[1]);
    }
    MathVec3 e = ToWorld(inverse, &f->m_view, 0, 0, 1.0f / 1024);
    MathVec3 c = {(p[1].x + p[2].x + p[3].x + p[4].x) * 0.25f - e.x, (p[1].y + p[2].y + p[3].y + p[4].y) * 0.25f - e.y,
                  (p[1].z + p[2].z + p[3].z + p[4].z) * 0.25f - e.z};
    f->m_farDistance = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
}

// FNV-1a over 32-bit words: a matrix is twelve floats and its flags, no padding.
uint64_t HashWords(uint64_t h, const GrMatrix* m) {
    static_assert(sizeof(GrMatrix) == 13 * sizeof(uint32_t), "a matrix is hashed as 13 words");
    uint32_t words[13];
    memcpy(words, m, sizeof words);
    for (uint32_t w : words) h = (h ^ w) * 0x100000001B3ull;
    return h;
}

// A multiply carries bits upwards only, and the low bits of simple floats are zero: the
// slot index needs the high bits mixed down.
uint64_t Finish(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

bool SameMatrix(const GrMatrix* a, const GrMatrix* b) { return !memcmp(a, b, sizeof(GrMatrix)); }

void SharedPlace(Shared& t, const SharedEntry& e) {
    size_t mask = t.slots.size() - 1;
    size_t i = e.hash & mask;
    while (t.slots[i].frustum) i = (i + 1) & mask;
    t.slots[i] = e;
}

// Gives back every record that only the table holds and places the rest again in a table
// at most a quarter full, so that sweeps stay rare as it fills.
void SharedSweep(Shared& t) {
    std::vector<SharedEntry> keep;
    keep.reserve(t.count);
    for (const SharedEntry& e : t.slots) {
        if (!e.frustum) continue;
        if (e.frustum->m_refCount.load() != 1) {
            keep.push_back(e);
            continue;
        }
        RecordOf(e.frustum)->m_shared = false;
        FrustumCacheRelease(e.frustum);
    }
    size_t size = SHARED_MIN_SLOTS;
    while (size < 4 * (keep.size() + 1)) size *= 2;
    t.slots.assign(size, SharedEntry{});
    t.count = (uint32_t)keep.size();
    for (const SharedEntry& e : keep) SharedPlace(t, e);
}

// Lets go of every shared record: those only the table holds go to the spare list, the
// others to their holders alone.
void SharedClear() {
    Shared& t = TheShared();
    for (const SharedEntry& e : t.slots) {
        if (!e.frustum) continue;
        RecordOf(e.frustum)->m_shared = false;
        FrustumCacheRelease(e.frustum);
    }
    t.slots.clear();
    t.slots.shrink_to_fit();
    t.count = 0;
}

MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

MathPlane PlaneOf(MathVec3 n, const MathVec3& at, bool negate) {
    float q = Dot(n, n);
    MathFastRecipSqrt(&q);
    n = {n.x * q, n.y * q, n.z * q};
    MathPlane plane = {n.x, n.y, n.z, -Dot(n, at)};
    if (negate) plane = {-plane.nx, -plane.ny, -plane.nz, -plane.d};
    return plane;
}

}  // namespace

GrFrustum::~GrFrustum() = default;

void IGrTransform::DropFrustum() {
    Cache& c = TheCache();
    if (!c.m_current) return;
    GrFrustum* f = c.m_current;
    c.m_current = nullptr;
    FrustumCacheRelease(f);
}

void IGrTransform::FrustumCacheRelease(GrFrustum* f) {
    if (f->m_refCount.load() == 1) {
        ASSERT_TEXT(f->m_id != DDI_INVALID_ID, "m_id != DDI_INVALID_ID");
        ASSERT_TEXT(f->m_type < DDI_IDS, "m_type < DDI_IDS");
        GrIdRelease(f->m_type, f->m_id);
        IdMgrFree(GrIdGetMgr(f->m_type), f->m_id);
        f->m_id = DDI_INVALID_ID;
        f->m_type = DDI_IDS;
        f->m_occluders.SetCount(0);
        Cache& c = TheCache();
        f->m_nextSpare = nullptr;
        if (c.m_spareTail)
            c.m_spareTail->m_nextSpare = f;
        else
            c.m_spareHead = f;
        c.m_spareTail = f;
        return;
    }
    f->Release();
}

namespace {

// A spare record, or a new one, with its one reference.
GrFrustum* TakeSpare() {
    Cache& c = TheCache();
    GrFrustum* f = c.m_spareHead;
    if (f) {
        c.m_spareHead = f->m_nextSpare;
        if (!c.m_spareHead) c.m_spareTail = nullptr;
        f->m_nextSpare = nullptr;
    } else {
        f = new FrustumRecord;
        f->AddRef();
    }
    return f;
}

}  // namespace

GrFrustum* GrTransformGetFrustum() {
    Cache& c = TheCache();
    if (c.m_current) return c.m_current;
    ASSERT(IGrDeviceGetCount());
    GrFrustum* f = TakeSpare();
    c.m_current = f;
    ASSERT_TEXT(c.m_current->m_refCount.load() == 1, "m_current->GetRefCount() == 1");
    Build(f);
    return f;
}

namespace {

bool SameInputs(const FrustumRecord* f, const GrMatrix* view, const GrMatrix* projection, const GrMatrix* inverse) {
    return SameMatrix(&f->m_view, view) && SameMatrix(&f->m_projection, projection) &&
           SameMatrix(&f->m_inverseProjection, inverse);
}

}  // namespace

GrFrustum* GrTransformGetSharedFrustum(const GrFrustum* hint) {
    ASSERT(IGrDeviceGetCount());
    const GrMatrix* view = CurrentOf(GR_TRANSFORM_VIEW);
    const GrMatrix* projection = CurrentOf(GR_TRANSFORM_PROJECTION);
    const GrMatrix* inverse = CurrentOf(INVERSE_PROJECTION);
    if (hint && RecordOf(hint)->m_shared && SameInputs(RecordOf(hint), view, projection, inverse))
        return const_cast<GrFrustum*>(hint);
    uint64_t hash = Finish(HashWords(HashWords(HashWords(0xCBF29CE484222325ull, view), projection), inverse));
    Shared& t = TheShared();
    if (!t.slots.empty()) {
        size_t mask = t.slots.size() - 1;
        for (size_t i = hash & mask; t.slots[i].frustum; i = (i + 1) & mask) {
            const SharedEntry& e = t.slots[i];
            if (e.hash == hash && SameInputs(RecordOf(e.frustum), view, projection, inverse)) return e.frustum;
        }
    }
    if (2 * (t.count + 1) > t.slots.size()) SharedSweep(t);
    GrFrustum* f = TakeSpare();
    Build(f);
    RecordOf(f)->m_shared = true;
    SharedPlace(t, SharedEntry{f, hash});
    ++t.count;
    return f;
}

void GrFrustumRelease(GrFrustum* frustum) { FrustumCacheRelease(frustum); }

void GrTransformSetOccluders(uint32_t count, const MathVec3 (*quads)[4]) {
    GrFrustum* f = GrTransformGetFrustum();
    MathVec3 e;
    GrMatrixInvTransformPoint(&f->m_view, &e, 0, 0, 0);
    f->m_occluders.SetCount(5 * count);
    MathPlane* out = f->m_occluders.Ptr();
    for (uint32_t i = 0; i < count; ++i) {
        const MathVec3* c = quads[i];
        MathPlane quad = PlaneOf(Cross(Sub(c[2], c[1]), Sub(c[0], c[1])), c[0], false);
        bool negate = Dot(Sub(e, c[0]), {quad.nx, quad.ny, quad.nz}) < 0;
        if (negate) quad = {-quad.nx, -quad.ny, -quad.nz, -quad.d};
        *out++ = quad;
        for (int k = 0; k < 4; ++k) {
            const MathVec3& p = c[k];
            const MathVec3& q = c[(k + 1) % 4];
            *out++ = PlaneOf(Cross(Sub(q, p), Sub(e, p)), e, negate);
        }
    }
}

void GrFrustumGetPlanes(const GrFrustum* frustum, const MathPlane** planes, const MathVec3** points) {
    if (planes) *planes = frustum->m_planes;
    if (points) *points = frustum->m_points;
}

void GrFrustumGetCullData(const GrFrustum* frustum, uint32_t* id, const MathPlane** planes, float* farDistance,
                          uint32_t* occluderPlaneCount, const MathPlane** occluderPlanes) {
    *id = frustum->m_id;
    *planes = frustum->m_planes;
    *farDistance = frustum->m_farDistance;
    *occluderPlaneCount = frustum->m_occluders.Count();
    *occluderPlanes = frustum->m_occluders.Ptr();
}

const GrMatrix* GrFrustumGetView(const GrFrustum* frustum) { return &frustum->m_view; }

void GrTransformShutdown() {
    DropFrustum();
    SharedClear();
    Cache& c = TheCache();
    while (GrFrustum* curr = c.m_spareHead) {
        ASSERT_TEXT(curr->m_id == DDI_INVALID_ID, "curr->GetId() == DDI_INVALID_ID");
        ASSERT_TEXT(curr->m_type == DDI_IDS, "curr->GetType() == DDI_IDS");
        ASSERT_TEXT(curr->m_refCount.load() == 1, "curr->GetRefCount() == 1");
        c.m_spareHead = curr->m_nextSpare;
        if (!c.m_spareHead) c.m_spareTail = nullptr;
        curr->Release();
        ASSERT_TEXT(curr != c.m_spareHead, "curr != m_spareList.Head()");
    }
}

void GrPlaneFromPoints(MathPlane* out, const MathVec3* a, const MathVec3* b, const MathVec3* c) {
    *out = PlaneOf(Cross(Sub(*c, *b), Sub(*a, *b)), *a, false);
}
