// Impostor images: a fixed pool of 14 texture sheets of 256 x 256, a rectangle per image,
// each image drawn on demand by rendering a temporary instance of the model into its
// rectangle; twice a second, when the sheets have no room left, images nobody looked at in
// the last frame give their rectangles to images that were wanted. A device scene change
// redraws every image in place.
//
// Graphics calls named otherwise elsewhere: a sheet's room is GrTextureSheetCanAlloc; the
// device's scene count is its reset count (GrDeviceGetResetCount); the image projection is
// the perspective mapping of the fitted bounds at their depth (GrTransformPerspectiveRect),
// which is what the bounds, projected onto that plane, describe.

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelBuiltin.h"

namespace {

// CreateSheets makes all of these at once, and every image then shares them. At 256 x 256, one
// sheet has the area of 16 images of 64 x 64 or 64 images of 32 x 32.
constexpr uint32_t IMP_SHEETS = 14;
constexpr uint32_t IMP_SHEET_SIDE = 256;
constexpr uint32_t IMP_CAP_RENDER_TO_TEXTURE = 0x200000;  // device capability word (metric 19)
constexpr uint32_t IMP_CAP_SECOND_PASS = 0x8000;
// Follows from the clock's unit: 50000 ticks to half a second makes 100000 ticks a second.
constexpr int32_t IMP_REBALANCE_TICKS = 50000;  // half a second
constexpr uint32_t IMP_SEQUENCE = 0x8985FC36;     // the pose images are drawn in
constexpr uint32_t IMP_EFFECT = 2;                // the impostor pass of the model's materials
constexpr uint32_t IMP_MODEL_FLAGS = MODEL_FLAG_NO_IMPOSTOR | MODEL_FLAG_SILENT | MODEL_FLAG_FULL_DETAIL |
                                     MODEL_FLAG_MTLS_READY_AT_BUILD;
constexpr uint32_t IMP_VARIANT_FLAG = 0x40;

// The metric is read only once a device exists, so with no device every capability counts as
// missing.
bool DeviceCan(uint32_t cap) { return GrDeviceIsCreated() && (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & cap); }

// The check lets id 0 through, but the loops over the sets start at 1 and ImpostorRenderAngle
// refuses 0, so slot 0 stands for no set.
ImpostorTargetSet* Set(uint32_t id) {
    ImpostorManager& m = ImpostorGet();
    ASSERT_TEXT(id < m.sets.Count(), "targetId < m_targetSetRef.Count()");
    return m.sets[id];
}

// Fills freeSheets, which holds the sheets until ImpostorShutdown closes them. The texture handles
// are needed just for the prefetch and are closed straight after it. Setting targetsAllocated
// makes the next due pass of ImpostorFrameUpdate look at the sheets.
void CreateSheets() {
    ImpostorManager& m = ImpostorGet();
    HGrTexture textures[IMP_SHEETS];
    for (uint32_t i = 0; i < IMP_SHEETS; ++i) {
        m.freeSheets.Add(GrTextureSheetCreate({IMP_SHEET_SIDE, IMP_SHEET_SIDE}));
        textures[i] = GrTextureSheetGetTexture(*m.freeSheets.Top());
    }
    GrDevicePrefetchTextures(nullptr, IMP_SHEETS, textures);
    for (HGrTexture t : textures) HandleClose(HandleOf(t));
    m.targetsAllocated = true;
}

// Looks at freeSheets alone. A sheet in fullSheets that has regained room is not seen until
// ImpostorSheetsMoveFree has moved it back.
bool HasRoom(uint32_t width, uint32_t height) {
    const ImpostorManager& m = ImpostorGet();
    for (uint32_t i = 0; i < m.freeSheets.Count(); ++i)
        if (GrTextureSheetCanAlloc(m.freeSheets[i], {width, height})) return true;
    return false;
}

// Books one target under its size, its pass kind and the total. The step is 1 or -1, and adding -1
// to an unsigned counter wraps to a plain decrement. The target's size and the set's onePass must
// not change between the two calls, or the decrement would hit another counter.
void CountTarget(const ImpostorTargetSet* s, const ImpostorTarget& t, int32_t step) {
    uint32_t* c = ImpostorGet().counters;
    // Both sides must match: 64 x 64 counts as large, 32 x 32 as small, and 64 x 32 falls to
    // other.
    const uint32_t size = t.width == 64 && t.height == 64   ? IMP_COUNTER_LARGE
                          : t.width == 32 && t.height == 32 ? IMP_COUNTER_SMALL
                                                            : IMP_COUNTER_OTHER;
    c[size] += step;
    c[s->onePass ? IMP_COUNTER_ONE_PASS : IMP_COUNTER_TWO_PASS] += step;
    c[IMP_COUNTER_TARGETS] += step;
}

// Draws the queue and ends the pass; the last pass gives the viewport back whole first,
// since the switch back to the main target applies the viewport in force.
void DrawQueue(Array<HGrModel>* queue, bool last) {
    GrDeviceDrawModels(nullptr, queue->Count(), queue->Ptr(), 0);
    if (last) GrDeviceSetViewport(nullptr, {0, 0, 1, 1});
    GrDeviceEndSubFrame(nullptr);
}

// Poses the temporary model at the start of its sequence and draws it into the target.
void DrawModel(CModel* model, ImpostorTargetSet* s, const ImpostorTarget& t) {
    // The caller has already put the image's projection and view in place. The update fills the
    // queue with the graphics models to draw, and the same queue serves both passes.
    Array<HGrModel> queue;
    ModelUpdateObject(model, 0, &queue, 0);
    ASSERT_TEXT(queue.Count() > 0, "s_modelArray.Count() > 0");
    GrModelsSetFrustum(queue.Count(), queue.Ptr());
    ASSERT_TEXT(t.renderTarget, "tex");
    GrDeviceBeginSubFrame(nullptr, t.renderTarget, true, nullptr);
    // The image must not take on the scene's fog, so the current fog is pushed, set to zero, and
    // popped after the last pass.
    GrDevicePushFog(nullptr);
    const uint32_t black = 0;
    GrDeviceSetFog(nullptr, &black, 0, 0);
    GrDeviceSetHaze(nullptr, 0, 0);
    const uint32_t debug = GrDeviceGetDebugMode(nullptr);
    // Debug mode 1 stays in force for images too. Another mode is switched to 0 for the drawing
    // and put back at the end: 3 becomes 0, then 3 again.
    if (debug != 1) GrDeviceSetDebugMode(nullptr, 0);
    // The sheet is shared with other images, so the viewport is narrowed to this image's rectangle
    // before anything is cleared or drawn.
    GrDeviceSetViewport(nullptr, {t.rect[0], t.rect[1], t.rect[2], t.rect[3]});
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    // Three ways to draw: without the capability, one plain pass; with it and onePass, one pass
    // with the effect already inserted; otherwise a plain pass, then a second with the effect.
    if (DeviceCan(IMP_CAP_SECOND_PASS)) {
        if (s->onePass) {
            ModelEffectInsert(model, IMP_EFFECT);
            DrawQueue(&queue, true);
        } else {
            DrawQueue(&queue, false);
            ModelEffectInsert(model, IMP_EFFECT);
            // The second pass opens its own sub-frame on the same texture and sets the same
            // rectangle again. It issues no clear of its own, because it adds to what the first
            // pass drew.
            GrDeviceBeginSubFrame(nullptr, t.renderTarget, true, nullptr);
            GrDeviceSetViewport(nullptr, {t.rect[0], t.rect[1], t.rect[2], t.rect[3]});
            DrawQueue(&queue, true);
        }
    } else {
        DrawQueue(&queue, true);
    }
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    GrDevicePopFog(nullptr);
    if (debug != 1) GrDeviceSetDebugMode(nullptr, debug);
    ++ImpostorGet().counters[IMP_COUNTER_RENDERS];
}

// One angle of one set with its use count, so that ImpostorRebalance can sort the angles of all
// sets in a single list.
struct UseRecord {
    uint32_t use, setId, angle;
};

// The render target is the test, not the material: between ImpostorAllocTarget and
// ImpostorRenderAngle a target holds a rectangle but has no material yet.
bool HasImage(const ImpostorTargetSet* s, uint32_t angle) { return s->targets[angle].renderTarget != nullptr; }

}  // namespace

// --- Start and end -----------------------------------------------------------------------------

void ImpostorStartup() {
    ImpostorManager& m = ImpostorGet();
    ASSERT_TEXT(!m.freeSheets.Count(), "!m_freeSheetCount");
    if (!DeviceCan(IMP_CAP_RENDER_TO_TEXTURE)) return;  // models are then drawn in full
    m.enabled = true;
    CreateSheets();
    // Taken as the starting point, so that the first ImpostorFrameUpdate does not mistake resets
    // from before startup for a device change.
    m.lastSceneCount = GrDeviceGetResetCount(nullptr);
}

// Gives up the graphics resources but keeps the sets and impostors, so their ids stay valid. Also
// runs when a changed device can no longer render to textures. Because enabled goes false, a later
// device change does not create the sheets again.
void ImpostorShutdown() {
    ImpostorManager& m = ImpostorGet();
    for (uint32_t i = 1; i < m.sets.Count(); ++i) {
        for (ImpostorTarget& t : m.sets[i]->targets) {
            if (t.mtl) HandleClose(HandleOf(t.mtl));
            if (t.renderTarget) HandleClose(HandleOf(t.renderTarget));
            t.mtl = nullptr;
            t.renderTarget = nullptr;
            t.status = IMP_STATUS_NOT_AVAILABLE;
        }
    }
    for (uint32_t i = 1; i < m.impostors.Count(); ++i) {
        Impostor* imp = m.impostors[i];
        if (imp->quad) HandleClose(HandleOf(imp->quad));
        imp->quad = nullptr;
        // Unlike quad, this handle is cleared without being closed.
        imp->quadMtl = nullptr;
        imp->alpha = -1;
    }
    for (uint32_t i = 0; i < m.freeSheets.Count(); ++i) HandleClose(HandleOf(m.freeSheets[i]));
    for (uint32_t i = 0; i < m.fullSheets.Count(); ++i) HandleClose(HandleOf(m.fullSheets[i]));
    m.freeSheets.SetCount(0);
    m.fullSheets.SetCount(0);
    // The targets above were dropped without CountTarget, so the counters are zeroed in one go.
    for (uint32_t& c : m.counters) c = 0;
    m.enabled = false;
    if (m.dummyMtl) HandleClose(HandleOf(m.dummyMtl));
    m.dummyMtl = nullptr;
}

// --- Targets ---------------------------------------------------------------------------------

bool ImpostorGetStatus(uint32_t setId, uint32_t angle, uint32_t* status) {
    const ImpostorTargetSet* s = Set(setId);
    ASSERT_TEXT(angle < s->numAngles, "angle < m_targetSetRef[targetId]->numAngles");
    const ImpostorTarget& t = s->targets[angle];
    *status = t.status;
    // The result tells whether a free sheet could take an image of this size, whatever the status
    // says. A target that already has its rectangle can still get false.
    return HasRoom(t.width, t.height);
}

// Takes a rectangle from the first free sheet that can give one. If none can, it returns false and
// leaves the target as it was. On success the target still needs ImpostorRenderAngle, which draws
// the image and makes its material.
bool ImpostorAllocTarget(uint32_t setId, uint32_t angle) {
    ImpostorManager& m = ImpostorGet();
    ImpostorTargetSet* s = Set(setId);
    ImpostorTarget& t = s->targets[angle];
    ASSERT_TEXT(t.status == IMP_STATUS_NOT_AVAILABLE,
                "m_targetSetRef[id]->targets[angle].status == IMP_STATUS_NOT_AVAILABLE");
    for (uint32_t i = 0; i < m.freeSheets.Count(); ++i) {
        ImgRect rect = {};
        HGrTexture texture = GrTextureSheetAlloc(m.freeSheets[i], {t.width, t.height}, &rect);
        if (!texture) continue;
        const float side = (float)IMP_SHEET_SIDE;
        // Pixels become fractions of the sheet, the form the viewport takes: x from 64 to 128 is
        // stored as 0.25 to 0.5.
        t.rect[0] = (float)rect.x0 / side;
        t.rect[1] = (float)rect.y0 / side;
        t.rect[2] = (float)rect.x1 / side;
        t.rect[3] = (float)rect.y1 / side;
        ASSERT_TEXT(!t.renderTarget, "!impostor->renderTarget");
        t.renderTarget = texture;
        t.status = IMP_STATUS_AVAILABLE;
        CountTarget(s, t, 1);
        m.targetsAllocated = true;
        return true;
    }
    return false;
}

// Takes the image away from one angle and returns its rectangle. The sheet may be listed in
// fullSheets, so ImpostorSheetsMoveFree has to run before the room can be used again.
void ImpostorReleaseTarget(uint32_t setId, uint32_t angle) {
    ImpostorManager& m = ImpostorGet();
    ImpostorTargetSet* s = Set(setId);
    ImpostorTarget& t = s->targets[angle];
    ASSERT_TEXT(t.renderTarget, "renderTarget");
    ASSERT_TEXT(m.counters[IMP_COUNTER_TARGETS], "IMP_COUNTER_TARGETS");
    // The quads are switched to the dummy material first, so none is left showing the material
    // closed below. This covers the whole set, not just this angle.
    ImpostorShowDummy(setId);
    ASSERT_TEXT(m.dummyMtl, "s_dummyMtl");
    if (t.mtl) HandleClose(HandleOf(t.mtl));
    HandleClose(HandleOf(t.renderTarget));
    t.mtl = nullptr;
    t.renderTarget = nullptr;
    t.status = IMP_STATUS_NOT_AVAILABLE;
    t.useCount = 0;
    CountTarget(s, t, -1);
}

// Draws one angle into the rectangle it already owns, then wraps the texture in a material. The
// target must have been allocated and must hold no material, so a redraw closes the old one first,
// as ImpostorDeviceChanged does.
void ImpostorRenderAngle(uint32_t setId, uint32_t angle, uint32_t variant) {
    ASSERT_TEXT(setId != 0, "targetId != 0");
    ImpostorTargetSet* s = Set(setId);
    ImpostorTarget& t = s->targets[angle];
    ASSERT_TEXT(t.status != IMP_STATUS_NOT_AVAILABLE,
                "m_targetSetRef[targetId]->targets[angle].status != IMP_STATUS_NOT_AVAILABLE");
    CModel* model = new CModel(s->skel, s->geom, IMP_MODEL_FLAGS | (variant ? IMP_VARIANT_FLAG : 0), s->position);
    // This reference keeps the temporary model alive through the drawing and is given back by the
    // Release below.
    model->AddRef();
    ModelBuild(model);
    const float up[3] = {0, 0, -1};
    ModelSetPlacement(model, s->position, s->forward, up, MODEL_FLAG_ORIENTED | MODEL_FLAG_ACTIVE);
    if (const MdlSeq* seq = ModelFindSequence(s->skel, IMP_SEQUENCE))
        ModelPlaySequenceObject(model, seq, MODEL_SEQ_NO_BLEND);

    // Both transforms are pushed here and popped after the drawing, so the caller's projection and
    // view come back unchanged.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    const MathRect bounds = {s->bounds[0], s->bounds[1], s->bounds[2], s->bounds[3]};
    GrTransformPerspectiveRect(GR_TRANSFORM_PROJECTION, &bounds, s->depth);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    const MathVec3 eye = {t.camera[0], t.camera[1], t.camera[2]};
    // Up is negative z here, so the camera aims 76 units above the set's position: with z at 0 it
    // looks at z = -76.
    const MathVec3 target = {s->position[0], s->position[1], s->position[2] - 76.0f};
    const MathVec3 viewUp = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &viewUp);
    DrawModel(model, s, t);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    model->Release();

    ASSERT_TEXT(!t.mtl, "!m_targetSetRef[targetId]->targets[angle].mtl");
    uint32_t bytes = 0;
    const uint8_t* data = ModelBuiltinMaterialData(MODEL_BUILTIN_IMPOSTOR, &bytes);
    t.mtl = GrMaterialCreateFromData(bytes, data, 1, &t.renderTarget, 0, nullptr, 0);
}

// --- Sheets ----------------------------------------------------------------------------------

void ImpostorSheetsMoveFull() {
    ImpostorManager& m = ImpostorGet();
    // Compacts the list in place. kept never passes i, so no unread entry is overwritten: with the
    // second of three sheets full, the first and third stay and the count becomes 2.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m.freeSheets.Count(); ++i) {
        HGrTextureSheet sheet = m.freeSheets[i];
        ASSERT_TEXT(sheet, "(*curr).sheet");
        if (GrTextureSheetIsFull(sheet))
            m.fullSheets.Add(sheet);
        else
            m.freeSheets[kept++] = sheet;
    }
    m.freeSheets.SetCount(kept);
}

// The reverse of ImpostorSheetsMoveFull, needed after a release, since allocation searches
// freeSheets alone.
void ImpostorSheetsMoveFree() {
    ImpostorManager& m = ImpostorGet();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m.fullSheets.Count(); ++i) {
        HGrTextureSheet sheet = m.fullSheets[i];
        if (!GrTextureSheetIsFull(sheet))
            m.freeSheets.Add(sheet);
        else
            m.fullSheets[kept++] = sheet;
    }
    m.fullSheets.SetCount(kept);
}

// --- Every frame -------------------------------------------------------------------------------

void ImpostorFrameUpdate(int32_t now) {
    ImpostorManager& m = ImpostorGet();
    if (GrDeviceIsCreated()) {
        const uint32_t scene = GrDeviceGetResetCount(nullptr);
        // Checked on every call, ahead of the half-second limit, so images are redrawn as soon as
        // a reset is noticed.
        if (scene != m.lastSceneCount) {
            m.lastSceneCount = scene;
            ImpostorDeviceChanged();
        }
    }
    // The sum is made in 64 bits so that it cannot overflow near the top of the clock. The limit
    // itself is excluded: after a pass at 100000 the next can run at 150001.
    if (!((int64_t)now > (int64_t)m.lastRebalance + IMP_REBALANCE_TICKS)) return;
    m.lastRebalance = now;
    m.counters[IMP_COUNTER_RENDERS] = 0;
    if (!m.targetsAllocated) return;
    // Both lists are sorted out first because HasRoom sees freeSheets alone.
    ImpostorSheetsMoveFull();
    ImpostorSheetsMoveFree();
    if (!HasRoom(32, 32)) ImpostorRebalance(now);
    // Cleared last, because allocations made by ImpostorRebalance set it again and would otherwise
    // cause another pass by themselves.
    m.targetsAllocated = false;
}

// Ranks every angle by use, releases unused images from the bottom of the list, then moves
// rectangles from low-ranked images to higher-ranked angles that have none.
void ImpostorRebalance(int32_t now) {
    ImpostorManager& m = ImpostorGet();
    std::vector<UseRecord> records;
    for (uint32_t i = 1; i < m.sets.Count(); ++i) {
        const ImpostorTargetSet* s = m.sets[i];
        if (!s->count && !s->numAngles) continue;
        ASSERT_TEXT(s->numAngles == MODEL_IMPOSTOR_ANGLES, "(*imp)->numAngles == MODEL_IMPOSTOR_ANGLES");
        for (uint32_t k = 0; k < s->numAngles; ++k) {
            const ImpostorTarget& t = s->targets[k];
            // A count stamped at any other time than now is stale and ranks as 0, as does any
            // angle of a set whose count is 0.
            records.push_back({t.useStamp == now && s->count ? t.useCount : 0u, i, k});
        }
    }
    // Most wanted first; equal uses in no particular order.
    std::stable_sort(records.begin(), records.end(), [](const UseRecord& a, const UseRecord& b) { return a.use > b.use; });
    // Fixed before any release, though releases lower the counter. With 6 targets and 12 records
    // keep is 5, so the tail walks from 11 down to 6 and records 0 to 5 are not released.
    const int64_t keep = (int64_t)m.counters[IMP_COUNTER_TARGETS] - 1;
    int64_t tail = (int64_t)records.size() - 1;
    for (; tail > keep && records[(size_t)tail].use == 0; --tail)
        if (HasImage(Set(records[(size_t)tail].setId), records[(size_t)tail].angle))
            ImpostorReleaseTarget(records[(size_t)tail].setId, records[(size_t)tail].angle);
    ImpostorSheetsMoveFree();
    // If the tail is still above keep, it stopped at a record that was in use, and from there down
    // to keep lie the images that may be traded.
    if (tail <= keep || keep < 1) return;
    for (int64_t w = 0; w < keep; ++w) {
        const UseRecord& wanted = records[(size_t)w];
        if (!wanted.setId || HasImage(Set(wanted.setId), wanted.angle)) continue;
        bool placed = false;
        // The tail carries on from one wanted angle to the next, so no spare is tried twice. If
        // the freed room does not suit the wanted size, the spare stays released and the next is
        // tried.
        for (; tail > keep && !placed; --tail) {
            const UseRecord& spare = records[(size_t)tail];
            if (!HasImage(Set(spare.setId), spare.angle)) continue;
            ImpostorReleaseTarget(spare.setId, spare.angle);
            ImpostorSheetsMoveFree();
            if (ImpostorAllocTarget(wanted.setId, wanted.angle)) {
                ImpostorRenderAngle(wanted.setId, wanted.angle, Set(wanted.setId)->variant);
                ImpostorSheetsMoveFull();
                placed = true;
            }
        }
        // The tail has reached keep, so there is no spare for the angles that follow either.
        if (!placed) return;
    }
}

void ImpostorDeviceChanged() {
    ImpostorManager& m = ImpostorGet();
    if (!DeviceCan(IMP_CAP_RENDER_TO_TEXTURE)) {
        ImpostorShutdown();
        return;
    }
    // Sheets are made again only if both lists are empty; otherwise the targets keep their sheets
    // and rectangles, and the counters stay right.
    if (!m.freeSheets.Count() && !m.fullSheets.Count() && m.enabled) CreateSheets();
    for (uint32_t i = 1; i < m.sets.Count(); ++i) {
        ImpostorTargetSet* s = m.sets[i];
        for (uint32_t k = 0; k < s->numAngles; ++k) {
            ImpostorTarget& t = s->targets[k];
            if (!t.renderTarget) continue;
            ASSERT_TEXT(t.mtl, "m_targetSetRef[id]->targets[angle].mtl");
            // The quads showing it go back to white until their next selection.
            ImpostorShowDummy(i);
            HandleClose(HandleOf(t.mtl));
            // Must be null before the redraw, which asserts that the target has no material and
            // then creates a new one.
            t.mtl = nullptr;
            ImpostorRenderAngle(i, k, s->variant);
        }
    }
}
