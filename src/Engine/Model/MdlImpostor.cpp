// Impostor records and target sets, the per-frame choice between model and quad with its
// 1.5 s cross-fade, and the quad: its geometry, its placement as a billboard with the
// model's tilt, and the image rectangle it shows.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlAnimKeys.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

constexpr float IMP_COS15 = 0.9659258f;
// Up is negative z, so the image cameras sit at -76 - 129.4 = -205.4 relative to the model. The
// rise is fixed while the horizontal offset grows with the skeleton's impostor distance, so the
// view is 15 degrees above level only at a distance near 500 (500 * sin 15 = 129.4).
constexpr float IMP_CENTRE_Z = -76.0f;       // the height images are aimed at
constexpr float IMP_CAMERA_RISE = 129.4f;    // the image cameras stand this much above it
constexpr float IMP_RECT_INSET = 0.006f;     // keeps the quad off its neighbours' texels
constexpr uint32_t IMP_QUAD_LAYER = 3;
constexpr uint32_t IMP_QUAD_TAG = 0xC0000000;

// From the model towards the camera of each angle, scaled by cos 15 degrees.
const float IMP_DIRECTIONS[MODEL_IMPOSTOR_ANGLES][2] = {
    {0.892399f, -0.369644f}, {0.369644f, -0.892399f}, {-0.369644f, -0.892399f}, {-0.892399f, -0.369644f},
    {-0.892399f, 0.369644f}, {-0.369644f, 0.892399f}, {0.369644f, 0.892399f},   {0.892399f, 0.369644f}};

// Frees the records at exit; their graphics objects went with their impostors.
struct CManager : ImpostorManager {
    // Slot 0 of both arrays is a placeholder, so id 0 can mean "none" and loops over live entries
    // start at 1.
    CManager() {
        impostors.Add(nullptr);
        sets.Add(new ImpostorTargetSet{});
        sets[0]->numAngles = MODEL_IMPOSTOR_ANGLES;
    }
    ~CManager() {
        for (uint32_t i = 0; i < impostors.Count(); ++i) delete impostors[i];
        for (uint32_t i = 0; i < sets.Count(); ++i) delete sets[i];
    }
};

// Id 0 is refused here, so callers that may hold "no impostor" test for it first. A destroyed id
// still passes both checks, because its slot stays in the array.
Impostor* Get(uint32_t id) {
    ImpostorManager& m = ImpostorGet();
    ASSERT_TEXT(id, "impostorId");
    ASSERT_TEXT(id < m.impostors.Count(), "impostorId < m_impostors.Count()");
    return m.impostors[id];
}

ImpostorTargetSet* Set(uint32_t id) {
    ImpostorManager& m = ImpostorGet();
    ASSERT_TEXT(id < m.sets.Count(), "targetId < m_targetSetRef.Count()");
    return m.sets[id];
}

// The horizontal part normalised; (0, 1) for a vertical or zero vector.
void Horizontal(float x, float y, float out[2]) {
    const float l = std::sqrt(x * x + y * y);
    if (l > 0) {
        out[0] = x / l;
        out[1] = y / l;
    } else {
        out[0] = 0;
        out[1] = 1;
    }
}

// Squares the size but keeps the sign: -0.5 gives -0.25.
float SignedSquare(float v) { return v * std::fabs(v); }

// Builds two unit quaternions that turn about the y axis: tilt[0] from the part of up across the
// forward direction, tilt[1] from the part along it. For an upright model, up = (0, 0, -1), both
// parts are 0 and both quaternions become (0, 0, 0, -1), no turn. With up equal to forward, c is 1
// and tilt[1] is (0, 1, 0, -1) / sqrt 2, a quarter turn.
void SetTilt(Impostor* imp, const float up[3], const float f[3]) {
    const float s = SignedSquare(up[0] * f[1] - f[0] * up[1]), c = SignedSquare(f[0] * up[0] + up[1] * f[1]);
    float a[4], b[4];
    if (up[2] > 0) {
        a[0] = 0, a[1] = -1, a[2] = 0, a[3] = s;
        b[0] = 0, b[1] = -1, b[2] = 0, b[3] = c;
    } else {
        a[0] = 0, a[1] = s, a[2] = 0, a[3] = -1;
        b[0] = 0, b[1] = c, b[2] = 0, b[3] = -1;
    }
    // One of the two components used is -1 in either branch, so the length is at least 1 and the
    // division can't be by zero.
    for (float* q : {a, b}) {
        const float l = std::sqrt(q[1] * q[1] + q[3] * q[3]);
        for (int k = 0; k < 4; ++k) q[k] /= l;
    }
    for (int k = 0; k < 4; ++k) {
        imp->tilt[0][k] = a[k];
        imp->tilt[1][k] = b[k];
    }
}

uint32_t KeyHash(const ModelGeom* geom, const ModelSkel* skel) {
    // Only stable within a run: the key is the two objects themselves.
    const uintptr_t key[2] = {(uintptr_t)geom, (uintptr_t)skel};
    return HashBytes(key, sizeof(key));
}

// Gives the impostor a set shared by models with the same geometry, skeleton, variant and facing
// octant, and counts the user. A shared set keeps the position and forward of the model that first
// acquired it; the image cameras stand around that position.
void AcquireSet(Impostor* imp, ModelGeom* geom, ModelSkel* skel, const float position[3], const float forward[3],
                uint32_t variant) {
    ImpostorManager& m = ImpostorGet();
    float h[2];
    Horizontal(forward[0], forward[1], h);
    const uint32_t octant = ImpostorAngleIndex(h[0], h[1]);
    const uint32_t hash = KeyHash(geom, skel);
    for (uint32_t i = 1; i < m.sets.Count(); ++i) {
        ImpostorTargetSet* s = m.sets[i];
        // A count of 0 marks a freed slot, whose old key must not match. The hash only rejects
        // quickly; the pointers decide.
        if (!s->count || s->hash != hash || s->geom != geom || s->skel != skel || s->variant != variant ||
            s->octant != octant)
            continue;
        ++s->count;
        imp->setId = i;
        return;
    }
    ImpostorTargetSet* s;
    uint32_t id;
    // Sets are held by pointer and slots are reused, not removed, so ids and set pointers stay
    // valid while the array grows.
    if (m.freeSets.Count()) {
        id = *m.freeSets.Top();
        m.freeSets.SetCount(m.freeSets.Count() - 1);
        s = m.sets[id];
    } else {
        id = m.sets.Add(new ImpostorTargetSet{});
        s = m.sets[id];
    }
    *s = ImpostorTargetSet{};
    s->hash = hash;
    s->geom = geom;
    s->skel = skel;
    s->octant = octant;
    s->variant = variant;
    s->onePass = geom->m_layeredMtls.mtlCount == 0;
    s->count = 1;
    s->id = id;
    // ImpostorSelect takes the angle index modulo this number, so it must not be 0.
    ASSERT_TEXT(imp->numAngles, "m_impostors[impostorId]->numAngles");
    s->numAngles = imp->numAngles < MODEL_IMPOSTOR_ANGLES ? imp->numAngles : MODEL_IMPOSTOR_ANGLES;
    for (int k = 0; k < 3; ++k) s->position[k] = position[k];
    s->forward[0] = h[0], s->forward[1] = h[1], s->forward[2] = 0;
    const MdlCylinder& c = skel->m_cylinders[0];
    const float L = skel->m_impostorDist;
    ImpostorFitProjection(c, L, s->bounds, &s->depth);
    // A cylinder or distance from the file that gives no finite, non-empty image leaves the
    // set unusable: its models are always drawn in full.
    s->usable = std::isfinite(L) && L > 0 && s->depth > 0 && std::isfinite(s->depth);
    for (int k = 0; k < 4; ++k) s->usable = s->usable && std::isfinite(s->bounds[k]);
    s->usable = s->usable && s->bounds[2] > s->bounds[0] && s->bounds[3] > s->bounds[1];
    // Small models (radius up to 45, height up to 90) get 32 x 32 images, larger ones 64 x 64 with
    // the short side halved for extreme shapes. Radius 50 with height 20 gives 64 x 32; radius 20
    // with height 100 gives 32 x 64.
    uint32_t w = 32, hgt = 32;
    const float height = std::fabs(c.top - c.bottom);
    if (!(c.radius <= 45 && height <= 90)) {
        w = hgt = 64;
        if (c.radius > 2 * height) hgt = 32;
        if (height > 4 * c.radius) w = 32;
    }
    // The directions already contain cos 15, so L times a direction puts the camera at the same
    // horizontal distance that ImpostorFitProjection assumes.
    for (uint32_t k = 0; k < MODEL_IMPOSTOR_ANGLES; ++k) {
        ImpostorTarget& t = s->targets[k];
        t.camera[0] = position[0] + L * IMP_DIRECTIONS[k][0];
        t.camera[1] = position[1] + L * IMP_DIRECTIONS[k][1];
        t.camera[2] = position[2] + IMP_CENTRE_Z - IMP_CAMERA_RISE;
        t.width = w;
        t.height = hgt;
    }
    imp->setId = id;
}

// One white material, created on first use and owned by the manager, stands in on each quad that
// has no image yet. Callers must not close it.
HGrMaterial DummyMtl() {
    ImpostorManager& m = ImpostorGet();
    if (!m.dummyMtl) {
        const uint32_t white = 0xFFFFFFFF;
        m.dummyMtl = GrMaterialCreateColorSimple(&white);
    }
    return m.dummyMtl;
}

// The quad of a set: its image plane scaled to the model's distance, centred on the
// cylinder's middle; u runs right to left as the image camera sees the model.
HGrModel CreateQuad(const ImpostorTargetSet* s, const float rect[4]) {
    const MdlCylinder& c = s->skel->m_cylinders[0];
    // The bounds were measured on the plane at the deepest corner; this brings them to the
    // horizontal camera distance. With L = 500 and depth 600 the factor is about 0.805, so bounds
    // of -60 to 60 become -48.3 to 48.3.
    const float a = s->skel->m_impostorDist * IMP_COS15 / s->depth;
    const float x0 = a * s->bounds[0], x1 = a * s->bounds[2];
    const float centre = -(c.top + c.bottom) / 2, h = a * (s->bounds[3] - s->bounds[1]) / 2;
    const float z0 = centre - h, z1 = centre + h;
    // For the whole image, 0 to 1, the inset leaves coordinates from 0.006 to 0.994 on both axes.
    const float u0 = rect[0] + IMP_RECT_INSET, v0 = rect[1] + IMP_RECT_INSET;
    const float u1 = rect[2] - IMP_RECT_INSET, v1 = rect[3] - IMP_RECT_INSET;
    // The rectangle's texture matrix (translate (u0, 1 - v0), scale (u1 - u0, -(v1 - v0)))
    // applied to the corners' coordinates here.
    auto u = [&](float t) { return u0 + t * (u1 - u0); };
    auto v = [&](float t) { return (1 - v0) - t * (v1 - v0); };
    const float vertices[4][5] = {{x0, 0, z0, u(1), v(1)}, {x1, 0, z0, u(0), v(1)},
                                  {x0, 0, z1, u(1), v(0)}, {x1, 0, z1, u(0), v(0)}};
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    // Format 0x101 is position plus the first texture set, which matches the five floats of each
    // vertex row.
    HGrGeoset geoset = GrGeosetCreate(4, 0x101, vertices, 6, indices, 0);
    HGrMaterial mtl = DummyMtl();
    const uint32_t color = 0xFFFFFFFF;
    HGrModel quad = GrModelCreate(1, &geoset, &mtl, nullptr, &color);
    ASSERT_TEXT(quad, "grImpostor");
    HandleClose(HandleOf(geoset));
    GrModelSetLayer(quad, IMP_QUAD_LAYER);
    uint32_t stream = 0;
    GrModelSetTag(quad, ExtractArchiveFileId(s->skel->m_name, &stream) | IMP_QUAD_TAG);
    return quad;
}

// Does nothing when a quad exists, so a caller that wants a new shape must close the old one and
// clear the pointer first. For an unusable set the quad stays null.
void EnsureQuad(Impostor* imp) {
    if (imp->quad || !Set(imp->setId)->usable) return;
    const float whole[4] = {0, 0, 1, 1};
    imp->quad = CreateQuad(Set(imp->setId), whole);
    imp->quadMtl = DummyMtl();
}

}  // namespace

ImpostorManager& ImpostorGet() {
    static CManager s_manager;
    return s_manager;
}

// Maps a direction to one of eight 45 degree sectors, split at the axes and diagonals. Fed with
// the direction from camera to model it matches IMP_DIRECTIONS, which point the other way: (-0.89,
// 0.37) gives 0, and entry 0 is (0.89, -0.37). The same sectors serve as the octant of a model's
// facing.
uint32_t ImpostorAngleIndex(float x, float y) {
    if (std::fabs(x) <= std::fabs(y)) return y > 0 ? (x >= 0 ? 2 : 1) : (x >= 0 ? 5 : 6);
    return y > 0 ? (x >= 0 ? 3 : 0) : (x >= 0 ? 4 : 7);
}

// Finds the image rectangle that encloses the cylinder's bounding box as the image camera sees it.
// Bounds are min x, min y, max x, max y on the plane at the returned depth, that of the farthest
// corner.
void ImpostorFitProjection(const MdlCylinder& c, float L, float bounds[4], float* depth) {
    // The image camera's view (look-at rows s, u, f) from (L cos 15, 0, -205.4) at (0, 0, -76).
    const float eye[3] = {L * IMP_COS15, 0, IMP_CENTRE_Z - IMP_CAMERA_RISE};
    float f[3] = {-eye[0], -eye[1], IMP_CENTRE_Z - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& x : f) x /= fl;
    const float up[3] = {0, 0, -1};
    float s[3] = {up[1] * f[2] - up[2] * f[1], up[2] * f[0] - up[0] * f[2], up[0] * f[1] - up[1] * f[0]};
    // With L = 0 the camera looks straight down, s has no length and the results turn to NaN;
    // AcquireSet tests for that and marks the set unusable.
    const float sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (float& x : s) x /= sl;
    const float u[3] = {f[1] * s[2] - f[2] * s[1], f[2] * s[0] - f[0] * s[2], f[0] * s[1] - f[1] * s[0]};
    float view[8][3];
    float deepest = 0;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner: i = 5 is (radius, -radius, -top). Top and bottom
        // are negated because up is negative z.
        const float p[3] = {(i & 1) ? c.radius : -c.radius, (i & 2) ? c.radius : -c.radius,
                            (i & 4) ? -c.top : -c.bottom};
        const float d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
        view[i][0] = s[0] * d[0] + s[1] * d[1] + s[2] * d[2];
        view[i][1] = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
        view[i][2] = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
        if (i == 0 || view[i][2] > deepest) deepest = view[i][2];
    }
    *depth = deepest;
    // A second pass is needed because the deepest corner is known only after the first. Each
    // corner is projected along its line of sight: x = 30 at depth 450 lands at 40 on a plane at
    // depth 600.
    for (int i = 0; i < 8; ++i) {
        const float x = view[i][0] * deepest / view[i][2], y = view[i][1] * deepest / view[i][2];
        if (i == 0 || x < bounds[0]) bounds[0] = x;
        if (i == 0 || y < bounds[1]) bounds[1] = y;
        if (i == 0 || x > bounds[2]) bounds[2] = x;
        if (i == 0 || y > bounds[3]) bounds[3] = y;
    }
}

// Returns an id that is never 0. The quad comes last because its shape is taken from the set
// acquired just before.
uint32_t ImpostorCreate(ModelGeom* geom, ModelSkel* skel, const float position[3], float forwardX, float forwardY,
                        float, const float up[3], uint32_t numAngles, uint32_t variant) {
    ImpostorManager& m = ImpostorGet();
    uint32_t id;
    if (m.freeImpostors.Count()) {
        id = *m.freeImpostors.Top();
        m.freeImpostors.SetCount(m.freeImpostors.Count() - 1);
    } else {
        id = m.impostors.Add(new Impostor{});
    }
    ASSERT_TEXT(id, "newIndex");
    Impostor* imp = m.impostors[id];
    *imp = Impostor{};
    imp->numAngles = numAngles;
    // The -1 values mean "not set yet": ImpostorSelect then starts the fade at one of its ends,
    // and the first ImpostorSetOpacity writes the colour whatever the alpha.
    imp->alpha = -1;
    imp->fade = -1;
    imp->lastTime = -1;
    imp->index = id;
    for (int k = 0; k < 3; ++k) imp->position[k] = position[k];
    float flat[3] = {forwardX, forwardY, 0};
    const float l = std::sqrt(flat[0] * flat[0] + flat[1] * flat[1]);
    if (l > 0) flat[0] /= l, flat[1] /= l;
    SetTilt(imp, up, flat);
    AcquireSet(imp, geom, skel, position, flat, variant);
    EnsureQuad(imp);
    return id;
}

// The id goes back to the free list and may be handed out by the next ImpostorCreate, so the
// caller must forget it. Clearing the record sets index to 0, which makes ImpostorShowDummy skip
// the slot.
uint32_t ImpostorDestroy(uint32_t id) {
    if (!id) return 0;
    Impostor* imp = Get(id);
    ImpostorReleaseTargetSet(imp->setId);
    if (imp->quad) HandleClose(HandleOf(imp->quad));
    ASSERT_TEXT(imp->index == id, "m_impostors[impostorId]->index == impostorId");
    *imp = Impostor{};
    ImpostorGet().freeImpostors.Add(id);
    return 1;
}

// Drops one user. The last one also releases the rendered images and frees the slot; the record
// keeps its old contents until AcquireSet overwrites it.
void ImpostorReleaseTargetSet(uint32_t setId) {
    ImpostorManager& m = ImpostorGet();
    ASSERT_TEXT(setId, "targetId");
    ImpostorTargetSet* s = Set(setId);
    ASSERT(s->count);
    if (--s->count) return;
    for (uint32_t k = 0; k < s->numAngles; ++k)
        if (s->targets[k].renderTarget) ImpostorReleaseTarget(setId, k);
    ImpostorSheetsMoveFree();
    m.freeSets.Add(setId);
}

// Puts the white material back on each quad of the set that shows an image. Since quadMtl then
// differs from the target's material, the next ImpostorSelect that has an image rebuilds the quad.
void ImpostorShowDummy(uint32_t setId) {
    ImpostorManager& m = ImpostorGet();
    for (uint32_t i = 1; i < m.impostors.Count(); ++i) {
        Impostor* imp = m.impostors[i];
        if (!imp->index || imp->setId != setId || !imp->quad || imp->quadMtl == m.dummyMtl) continue;
        GrModelSetMaterial(imp->quad, 0, DummyMtl());
        imp->quadMtl = m.dummyMtl;
    }
}

void ImpostorSetPlacement(uint32_t id, const float position[3], const float forward[3], const float up[3]) {
    if (!id) return;
    Impostor* imp = Get(id);
    for (int k = 0; k < 3; ++k) imp->position[k] = position[k];
    ASSERT_TEXT(imp->setId, "targetId");
    const ImpostorTargetSet* old = Set(imp->setId);
    float h[2];
    Horizontal(forward[0], forward[1], h);
    // The set depends on the facing only through its octant, so turning within one octant keeps
    // the set and its images.
    if (ImpostorAngleIndex(h[0], h[1]) == old->octant) return;
    // Copied before the release: if this was the last user, AcquireSet may pick the same slot and
    // clear the record that old points to.
    ModelGeom* geom = old->geom;
    ModelSkel* skel = old->skel;
    const uint32_t variant = old->variant;
    ImpostorReleaseTargetSet(imp->setId);
    AcquireSet(imp, geom, skel, position, forward, variant);
    SetTilt(imp, up, forward);
    // Its quad is the new set's shape; the next selection shows an image again.
    if (imp->quad) HandleClose(HandleOf(imp->quad));
    imp->quad = nullptr;
    EnsureQuad(imp);
}

bool ImpostorsEnabled() { return ImpostorGet().enabled; }

int32_t ImpostorGetFade(uint32_t id) { return id ? Get(id)->fade : -1; }

// Picks the image for the current view, advances the fade and returns true when the quad shows
// that image. The considered flag tells the caller that the fade value was taken into account,
// even when the result is false.
bool ImpostorSelect(uint32_t id, const float eye[3], float distSq, int32_t now, uint32_t updateFlags, bool* considered) {
    Impostor* imp = Get(id);
    ImpostorTargetSet* s = Set(imp->setId);
    *considered = false;
    if (!s->usable) return false;
    const float d[3] = {imp->position[0] - eye[0], imp->position[1] - eye[1], imp->position[2] - eye[2]};
    const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float h[2];
    Horizontal(d[0], d[1], h);
    // With fewer angles than sectors, several sectors share an image: with 4 angles, index 6 uses
    // image 2.
    const uint32_t angle = ImpostorAngleIndex(h[0], h[1]) % s->numAngles;
    uint32_t status = IMP_STATUS_NOT_AVAILABLE;
    const bool room = ImpostorGetStatus(imp->setId, angle, &status);
    const bool near = d2 < distSq;
    const bool wanted = !near && (room || status == IMP_STATUS_AVAILABLE);
    // The first selection starts fully on one side, so a model that has just appeared doesn't
    // cross-fade.
    if (imp->fade == -1) {
        imp->lastTime = now;
        imp->fade = wanted ? IMP_FADE_TICKS : 0;
    }
    if (!(updateFlags & MODEL_UPDATE_NO_LOD)) {
        // The fade moves by the ticks elapsed, up when the quad is wanted and down otherwise, so a
        // change of mind halfway continues from the current value. The difference is 64-bit so
        // that it can't overflow.
        const int64_t step = (int64_t)now - imp->lastTime;
        int64_t fade = imp->fade + (wanted ? step : -step);
        fade = fade < 0 ? 0 : fade > IMP_FADE_TICKS ? IMP_FADE_TICKS : fade;
        imp->fade = (int32_t)fade;
        imp->lastTime = now;
    }
    if ((updateFlags & 0x1) && near) return false;
    ImpostorTarget& t = s->targets[angle];
    if (!(updateFlags & MODEL_UPDATE_NO_LOD) && !(near && imp->fade == 0)) {
        // The counters cover one time stamp only: the first user at a new time resets them, later
        // ones add to them.
        if (t.useStamp != now) {
            t.useStamp = now;
            t.useCount = 0;
            t.maxFade = 0;
        }
        ++t.useCount;
        if (imp->fade > t.maxFade) t.maxFade = imp->fade;
    }
    *considered = true;
    if (status == IMP_STATUS_NOT_AVAILABLE && !room) return false;
    EnsureQuad(imp);
    if (t.status == IMP_STATUS_NOT_AVAILABLE) {
        if (!ImpostorAllocTarget(imp->setId, angle)) return false;
        ImpostorRenderAngle(imp->setId, angle, s->variant);
    }
    ASSERT_TEXT(t.status == IMP_STATUS_AVAILABLE && t.mtl, "mtl");
    if (imp->quadMtl == t.mtl) return true;
    // A new image: the quad's corners take its rectangle.
    const float alpha = imp->alpha < 0 ? 255.0f : (float)imp->alpha;
    // EnsureQuad above has made sure there is a quad to close, since the set is usable here.
    HandleClose(HandleOf(imp->quad));
    imp->quad = CreateQuad(s, t.rect);
    GrModelSetMaterial(imp->quad, 0, t.mtl);
    imp->quadMtl = t.mtl;
    // ImpostorSetOpacity writes the colour only when the alpha changes, so the new quad must take
    // over the current one here. Alpha 128 gives 0x80FFFFFF.
    const uint32_t color = 0x00FFFFFF | (uint32_t)alpha << 24;
    GrModelSetSubmodelColor(imp->quad, 0, &color);
    return true;
}

// Expects direction as the horizontal unit vector from eye to model.
void ImpostorPlace(uint32_t id, const float direction[3], float scale) {
    Impostor* imp = Get(id);
    float rows[3][4];
    ModelViewBillboardRows(false, rows);
    for (int i = 0; i < 3; ++i) rows[i][3] = imp->position[i];
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
    float first[4] = {imp->tilt[0][0], imp->tilt[0][1], imp->tilt[0][2], imp->tilt[0][3]};
    if (direction[1] > 0) first[1] = -first[1];
    const float zero[3] = {0, 0, 0};
    float tilt[3][4];
    // The blend weight is the squared y of a unit vector, so it stays between 0 and 1: direction
    // (0.6, 0.8) gives 0.64. The side tilt is mirrored above when y is positive.
    QuatNlerpToMatrix(imp->tilt[1], first, direction[1] * direction[1], zero, tilt);
    GrTransformMultiply(GR_TRANSFORM_WORLD, tilt[0], tilt[1], tilt[2]);
    if (scale != 1.0f) GrTransformScale(GR_TRANSFORM_WORLD, scale);
    EnsureQuad(imp);
    // Must come before the pop, while the placement built here is still the current world matrix.
    GrModelSetTransform(imp->quad, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Splits the opacity between quad and model so that the two parts add up to it: 255 at half fade
// gives the quad 127 and the model 128. Returns true once the fade is complete and the model
// needn't be drawn.
bool ImpostorSetOpacity(uint32_t id, uint32_t opacity, uint32_t* modelOpacity) {
    Impostor* imp = Get(id);
    const float f = (float)imp->fade / IMP_FADE_TICKS;
    const int32_t alpha = (int32_t)((float)opacity * f);
    *modelOpacity = (uint32_t)(int32_t)((float)opacity - (float)alpha);
    if (alpha != imp->alpha && imp->quad) {
        imp->alpha = alpha;
        const uint32_t color = 0x00FFFFFF | (uint32_t)alpha << 24;
        GrModelSetSubmodelColor(imp->quad, 0, &color);
    }
    return imp->fade > IMP_FADE_TICKS - 1;
}

// Returns true when the quad replaces the model. False means the model is drawn, during a
// cross-fade together with the quad already added to the list.
bool ModelUpdateImpostor(CModel* model, Array<HGrModel>* grModels, uint32_t updateFlags) {
    const uint32_t id = model->m_impostorId;
    if (!id) return false;
    const float* eye = ModelViewEye();
    float direction[3] = {model->m_position[0] - eye[0], model->m_position[1] - eye[1], 0};
    const float l = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]);
    if (l > 0) direction[0] /= l, direction[1] /= l;
    bool considered = false;
    const bool ready = ImpostorSelect(id, eye, model->m_impostorDistSq, g_modelTime, updateFlags, &considered);
    const int32_t fade = ImpostorGetFade(id);
    if (considered && fade == 0) {
        // The quad is fully faded out, so the model gets back the opacity that a cross-fade may
        // have lowered.
        if (model->m_opacity != model->m_appliedOpacity) ModelApplyOpacity(model, model->m_opacity, false);
        return false;
    }
    if (!ready) return false;
    if (!(model->m_lodFlags & MODEL_LOD_MTLS_READY) && !ModelMtlsAreReady(model)) return false;
    // Without a list the caller only learns whether the quad would be used; nothing is placed and
    // no opacity changes.
    if (!grModels) return true;
    Impostor* imp = Get(id);
    ASSERT_TEXT(imp->quad, "impostor");
    grModels->Add(imp->quad);
    ImpostorPlace(id, direction, model->m_scale);
    // With this flag there is no blending: the quad replaces the model at once, whatever the fade.
    if (updateFlags & 0x1) return true;
    uint32_t modelOpacity = 0;
    if (ImpostorSetOpacity(id, model->m_opacity, &modelOpacity)) return true;
    ModelApplyOpacity(model, modelOpacity, false);
    return false;
}
