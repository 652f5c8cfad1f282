// Weapon streaks. Each streak owns a dynamic geometry set of quad slots (6 vertices each,
// drawn as two triangles without indices) and reuses the slots whose quads have faded, so
// the set never needs compacting; the free slots are gathered in one module-wide scratch
// array that each streak's update rebuilds.
#include "Game/AgentView/AvStreak.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/AgentView/AvStreakTestHooks.h"
#include "Game/Const/ConstAgent.h"

namespace {

constexpr uint32_t STREAK_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;  // 0x109
constexpr uint32_t TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION;                     // the colour is adjusted
constexpr uint32_t PLAIN_COLOR = 0xFFC04040;  // classes without a texture
constexpr uint32_t LAYER_OP = 7;
constexpr uint32_t LAYER_FLAGS = 0x42;
constexpr uint32_t MATERIAL_FLAGS = 0xC2;
constexpr uint32_t RENDER_LAYER = 2;
constexpr uint32_t QUAD_VERTICES = 6;
constexpr float ORIGIN_HALF_HEIGHT = 5.0f;  // the origin fallback's edge is 10 units high
constexpr float U_PER_QUAD = 0.1f;

struct Vertex {
    float x, y, z;
    uint32_t color;  // the alpha byte is the quad's; the others stay white
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the streak vertex format is 24 bytes");

uint32_t AlphaOf(const Vertex& v) { return v.color >> 24; }
void SetAlpha(Vertex* v, uint32_t alpha) { v->color = (v->color & 0x00FFFFFF) | alpha << 24; }

class CStreak : public CRefObj {
public:
    ~CStreak() override;

    float m_age = 0;
    const ConstStreak* m_class = nullptr;
    uint32_t m_startAlpha = 0;
    float m_createRate = 0;
    float m_fadeRate = 0;
    HGrDynaset m_geometry = nullptr;
    HGrModel m_model = nullptr;
    HModel m_source = nullptr;
    MathVec3 m_previous[2] = {};
    MathVec3 m_older[2] = {};
    uint32_t m_created = 0;
    int32_t m_lastQuad = -1;
    uint32_t m_slots = 0;
    MathVec3 m_min = {INFINITY, INFINITY, INFINITY};
    MathVec3 m_max = {-INFINITY, -INFINITY, -INFINITY};
    CLink m_link;
};

struct State {
    List<CStreak> streaks{LINK_OFFSET(CStreak, m_link)};
    Array<uint32_t> freeSlots;
    AvStreakEdgeSource edgeSource = nullptr;
};
State s_state;

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

CStreak::~CStreak() {
    Close(&m_model);
    Close(&m_geometry);
    Close(&m_source);
}

// The model's two streak edge points, or with the fallback its origin lowered and raised by
// 5. False when neither is there (a model still loading has no points).
bool ModelEdges(HModel model, bool fallback, MathVec3 out[2]) {
    Array<MathVec3> points;
    ModelGetActionPoints(model, AV_STREAK_EDGE_POINT, &points, nullptr);
    if (points.Count() >= 2) {
        out[0] = points[0];
        out[1] = points[1];
        return true;
    }
    if (!fallback) return false;
    points.SetCount(0);
    ModelGetActionPoints(model, 0, &points, nullptr);
    if (!points.Count()) return false;
    out[0] = {points[0].x, points[0].y, points[0].z - ORIGIN_HALF_HEIGHT};
    out[1] = {points[0].x, points[0].y, points[0].z + ORIGIN_HALF_HEIGHT};
    return true;
}

bool Edges(HModel model, bool fallback, MathVec3 out[2]) {
    return s_state.edgeSource ? s_state.edgeSource(model, fallback, out) : ModelEdges(model, fallback, out);
}

// A model placed nowhere yet reports its points at +infinity.
bool Placed(const MathVec3* edge) { return edge[1].x != INFINITY; }

void Extend(CStreak* s, const MathVec3& p) {
    ASSERT_TEXT(p.x != INFINITY, "position.x != (float)HUGE_VAL");
    s->m_min = {std::fmin(s->m_min.x, p.x), std::fmin(s->m_min.y, p.y), std::fmin(s->m_min.z, p.z)};
    s->m_max = {std::fmax(s->m_max.x, p.x), std::fmax(s->m_max.y, p.y), std::fmax(s->m_max.z, p.z)};
}

// The texture of the class, its colour adjusted by the class's bytes: the hue byte is read
// signed and raised by 100 from 0x80 on, so that it spans -28 to 99 hundredths of a turn.
HGrMaterial CreateMaterial(const ConstStreak* row) {
    HGrTexture texture;
    if (row->file) {
        char16_t path[3];
        MakeArchiveFilePath(row->file, path);
        texture = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
    } else {
        texture = GrTextureCreateColorEx(&PLAIN_COLOR, TEXTURE_FLAGS);
    }
    const int32_t hue = (int8_t)row->hue + (row->hue >= 0x80 ? 100 : 0);
    GrTextureAdjustColor(texture, 0.0f, 1.0f, (float)hue * 2.0f * std::numbers::pi_v<float> / 100.0f,
                         1.0f + (float)(int8_t)row->saturation * 0.01f, 1.0f + (float)(int8_t)row->value * 0.01f);
    const uint32_t op = LAYER_OP, flags = LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MATERIAL_FLAGS, GR_SORT_DEFAULT);
    Close(&texture);
    return material;
}

// The colour's other bytes stay white: the layer multiplies the texture by them, and the
// class's colour is the texture's own adjustment.
void WriteVertex(Vertex* v, const MathVec3& p, uint32_t alpha, float u, float vCoord) {
    *v = {p.x, p.y, p.z, alpha << 24 | 0x00FFFFFF, u, vCoord};
}

// The quad from the newest quad's edge (or the previous sample) to a point a fraction t of
// the way to the current sample, along a curve through the previous sample at t = 0 and the
// current one at t = 1 that the sample before the previous bends.
void BuildQuad(CStreak* s, Vertex* vertices, uint32_t slot, float t, const MathVec3* current) {
    MathVec3 old[2];
    uint32_t oldAlpha[2];
    if (s->m_lastQuad >= 0) {
        const Vertex* last = vertices + (uint32_t)s->m_lastQuad * QUAD_VERTICES;
        old[0] = {last[2].x, last[2].y, last[2].z};
        old[1] = {last[5].x, last[5].y, last[5].z};
        oldAlpha[0] = AlphaOf(last[2]);
        oldAlpha[1] = AlphaOf(last[5]);
    } else {
        old[0] = s->m_previous[0];
        old[1] = s->m_previous[1];
        oldAlpha[0] = oldAlpha[1] = s->m_startAlpha;
    }
    MathVec3 now[2];
    uint32_t alpha[2];
    if (t == 1.0f) {
        now[0] = current[0];
        now[1] = current[1];
        alpha[0] = alpha[1] = s->m_startAlpha;
    } else {
        const float h = (3 * t * t - t * t * t) / 4;
        const float a = 1 - 2 * h, b = h - t / 2, c = h + t / 2;
        for (int k = 0; k < 2; ++k) {
            const MathVec3 &p = s->m_previous[k], &o = s->m_older[k], &q = current[k];
            now[k] = {a * p.x + b * o.x + c * q.x, a * p.y + b * o.y + c * q.y, a * p.z + b * o.z + c * q.z};
            alpha[k] = MathRoundToUnsigned((float)oldAlpha[k] + t * ((float)s->m_startAlpha - (float)oldAlpha[k]));
        }
    }
    const float oldU = U_PER_QUAD * (float)s->m_created, newU = U_PER_QUAD * (float)(s->m_created + 1);
    Vertex* v = vertices + slot * QUAD_VERTICES;
    WriteVertex(&v[0], old[1], oldAlpha[1], oldU, 0);
    WriteVertex(&v[1], old[0], oldAlpha[0], oldU, 1);
    WriteVertex(&v[2], now[0], alpha[0], newU, 1);
    v[3] = v[0];
    v[4] = v[2];
    WriteVertex(&v[5], now[1], alpha[1], newU, 0);
    Extend(s, now[0]);
    Extend(s, now[1]);
}

Vertex* Lock(CStreak* s) { return (Vertex*)GrDynasetLockVertices(s->m_geometry, s->m_slots * QUAD_VERTICES); }

// One frame of a streak: its quads fade, then the quads now due are made. True when it is
// finished: nothing left to see and nothing more to make.
bool Update(CStreak* s, float elapsed) {
    bool finished = true;
    s_state.freeSlots.SetCount(0);
    Vertex* vertices = nullptr;
    if (s->m_slots) {
        const uint32_t decrement = MathRoundToUnsigned(elapsed * s->m_fadeRate);
        vertices = Lock(s);
        for (uint32_t slot = 0; slot < s->m_slots; ++slot) {
            Vertex* v = vertices + slot * QUAD_VERTICES;
            for (uint32_t k : {0u, 1u, 2u, 5u}) {
                const uint32_t alpha = AlphaOf(v[k]);
                SetAlpha(&v[k], alpha > decrement ? alpha - decrement : 0);
            }
            SetAlpha(&v[3], AlphaOf(v[0]));
            SetAlpha(&v[4], AlphaOf(v[2]));
            if (AlphaOf(v[2]) || AlphaOf(v[5])) {
                finished = false;
            } else {
                s_state.freeSlots.Add(slot);
                if ((int32_t)slot == s->m_lastQuad) s->m_lastQuad = -1;
            }
        }
    }
    if (!s->m_created) finished = false;
    s->m_age += elapsed;
    ASSERT_TEXT(s->m_age >= 0.0f, "m_age >= 0.0f");
    ASSERT_TEXT(s->m_createRate >= 0.0f, "m_createRate >= 0.0f");
    const uint32_t target =
        MathFloorToUnsigned(std::fmin(s->m_createRate * s->m_age, (float)s->m_class->segments));
    if (s->m_created < target) {
        MathVec3 current[2];
        // The model was found with these points when the streak began; a model rebuilt
        // without them has nowhere left to draw from.
        if (!Edges(s->m_source, true, current) || !Placed(current)) {
            finished = true;
        } else {
            if (!s->m_created)
                for (const MathVec3* edge : {s->m_previous, current})
                    for (int k = 0; k < 2; ++k) Extend(s, edge[k]);
            finished = false;
            const uint32_t due = target - s->m_created;
            for (uint32_t k = 1; k <= due; ++k) {
                uint32_t slot;
                if (s_state.freeSlots.Count()) {
                    slot = s_state.freeSlots[s_state.freeSlots.Count() - 1];
                    s_state.freeSlots.SetCount(s_state.freeSlots.Count() - 1);
                } else {
                    slot = s->m_slots++;
                    if (vertices) GrDynasetUnlockVertices(s->m_geometry, &s->m_min, &s->m_max);
                    vertices = Lock(s);
                }
                // k / due rather than a running sum: the last quad lands exactly on t = 1.
                BuildQuad(s, vertices, slot, k == due ? 1.0f : (float)k / (float)due, current);
                ++s->m_created;
                s->m_lastQuad = (int32_t)slot;
            }
            for (int k = 0; k < 2; ++k) {
                s->m_older[k] = s->m_previous[k];
                s->m_previous[k] = current[k];
            }
        }
    }
    if (vertices) GrDynasetUnlockVertices(s->m_geometry, &s->m_min, &s->m_max);
    return finished;
}

void Drop(CStreak* s) {
    s->m_link.Unlink();
    s->Release();
}

}  // namespace

HStreak AvStreakCreate(uint32_t streakClass, HModel source, float duration, uint32_t flags, bool allowOriginFallback) {
    ASSERT_TEXT(streakClass < STREAK_CLASSES, "streakClass < STREAK_CLASSES");
    // A server flight time or attack interval sets the duration: one of a minute or more
    // (or not a number) makes no streak, like one of none.
    if (!source || !(duration > 0.0f) || !(duration < AV_STREAK_MAX_DURATION)) return nullptr;
    const ConstStreak* row = ConstStreakGet(streakClass);
    if (!row->segments) return nullptr;  // class 0 makes no quads: it would never finish
    MathVec3 edge[2];
    if (!Edges(source, allowOriginFallback, edge) || !Placed(edge)) return nullptr;
    CStreak* s = new CStreak;
    s->m_class = row;
    s->m_startAlpha = row->startAlpha;
    s->m_createRate = (float)row->segments / duration;
    s->m_fadeRate = (float)row->startAlpha / row->fadeTime;
    for (int k = 0; k < 2; ++k) s->m_previous[k] = s->m_older[k] = edge[k];
    s->m_source = (HModel)HandleDup(HandleOf(source));
    s->m_geometry = GrDynasetCreate(STREAK_FVF, 0);
    HGrMaterial material = CreateMaterial(row);
    HGrGeoset geoset = (HGrGeoset)s->m_geometry;
    s->m_model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    Close(&material);
    GrModelSetLayer(s->m_model, RENDER_LAYER);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(s->m_model, 0);
    s->AddRef();  // the list's
    s_state.streaks.Link(s, LIST_LINK_BEFORE, nullptr);
    if (flags & AV_STREAK_NO_HANDLE) return nullptr;
    return (HStreak)HandleCreate(s, "HStreak", 0, nullptr, nullptr);
}

bool AvStreakCollect(float elapsed, Array<HGrModel>* models) {
    const uint32_t first = models->Count();
    for (CStreak* s = s_state.streaks.Head(); s;) {
        CStreak* next = s_state.streaks.Next(s);
        if (Update(s, elapsed)) Drop(s);
        else models->Add(s->m_model);
        s = next;
    }
    const uint32_t added = models->Count() - first;
    // Without a device there is no frustum (and nothing is drawn).
    if (GrDeviceIsCreated()) GrModelsSetFrustum(added, models->Ptr() + first);
    return added != 0;
}

void AvStreakDestroyAll() {
    // The list lets go of its reference only: a streak whose handle is still open must stay
    // a live object until that handle is closed.
    while (CStreak* s = s_state.streaks.Head()) Drop(s);
    s_state.freeSlots.Free();
}

// --- What tests steer and read

void AvStreakTestSetEdgeSource(AvStreakEdgeSource source) { s_state.edgeSource = source; }

uint32_t AvStreakTestCount() {
    uint32_t n = 0;
    for (CStreak* s = s_state.streaks.Head(); s; s = s_state.streaks.Next(s)) ++n;
    return n;
}

bool AvStreakTestNewest(AvStreakTestInfo* out) {
    CStreak* s = s_state.streaks.Head();
    if (!s) return false;
    while (CStreak* next = s_state.streaks.Next(s)) s = next;
    out->created = s->m_created;
    out->lastQuad = s->m_lastQuad;
    out->slots = s->m_slots;
    out->createRate = s->m_createRate;
    out->fadeRate = s->m_fadeRate;
    out->boundsMin = s->m_min;
    out->boundsMax = s->m_max;
    out->model = s->m_model;
    out->vertices.resize((size_t)s->m_slots * QUAD_VERTICES);
    if (s->m_slots) {
        const Vertex* vertices = Lock(s);
        std::memcpy(out->vertices.data(), vertices, out->vertices.size() * sizeof(Vertex));
        GrDynasetUnlockVertices(s->m_geometry, &s->m_min, &s->m_max);
    }
    return true;
}
