// Placement, views and distance level of detail: a model's position, forward, up and scale;
// the process-wide wind; the view stack (the eye and two billboard matrices) that billboards,
// impostors and the distance levels read; and the choice among three geoset rows by scaled
// distance from the eye. Game thread only; the stack, wind and counter are unsynchronised.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelDebug.h"

namespace {

// One view: the eye, the spherical billboard rows, the rows about the vertical axis.
struct ModelView {
    float eye[3];
    // In both matrices the columns are the axes: sideways, towards the eye, then the remaining
    // one. The fourth column stays 0, so they carry rotation only.
    float sphere[3][4];
    float vertical[3][4];
};

const float DEFAULT_FORWARD[3] = {0, 1, 0};
const float DEFAULT_UP[3] = {0, 0, -1};

// Scaled squared distances where the medium and low levels begin; a model 72 units tall
// changes level at 500 and 1250 units.
constexpr float MODEL_LOD_MEDIUM = 250000.0f;
constexpr float MODEL_LOD_LOW = 1562500.0f;
constexpr float MODEL_LOD_SIZE = 72.0f;
// These two bits share m_lodFlags with the level bits 1, 2 and 4. They record that a range was
// hidden, so that it is shown again once and not on every update.
constexpr uint32_t MODEL_LOD_EMITTERS_HIDDEN = 0x40;
constexpr uint32_t MODEL_LOD_MAIN_HIDDEN = 0x80;

// Made on first use with one zeroed entry; it never holds fewer.
Array<ModelView>& Views() {
    static Array<ModelView> s_modelView{2};
    if (!s_modelView.Count()) s_modelView.Add(ModelView{});
    return s_modelView;
}

float s_wind[3];
// A counter, so that overlapping requests can nest. Any non-zero value forces full detail, hence
// each push needs its pop.
int32_t s_forceFullDetail;
bool s_debug;  // the developer keys' switch

float SquaredLength(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
// Takes the squared length, which saves a root: 0.01 here allows lengths from about 0.995 to
// 1.005. A NaN compares false and so counts as not unit.
bool IsUnit(float squared) { return std::fabs(squared - 1.0f) < 0.01f; }

// ORIENTED is replaced by what flags says, while other bits can only be added: an ACTIVE already
// set survives. The impostor gets the same placement so that both stay in step.
void SetPlacement(CModel* model, const float position[3], const float forward[3], const float up[3], uint32_t flags) {
    for (int i = 0; i < 3; ++i) {
        model->m_position[i] = position[i];
        model->m_forward[i] = forward[i];
        model->m_up[i] = up[i];
    }
    model->m_flags = (model->m_flags & ~MODEL_FLAG_ORIENTED) | flags;
    ImpostorSetPlacement(model->m_impostorId, position, forward, up);
}

// The range is half open: end itself is not touched, and first equal to end does nothing.
void ShowRange(CModel* model, uint32_t first, uint32_t end, bool visible) {
    for (uint32_t i = first; i < end; ++i) GrModelSetSubmodelVisible(model->m_grModel, i, visible);
}

}  // namespace

// --- Placement ---------------------------------------------------------------------------------

void ModelSetPlacement(CModel* model, const float position[3], const float forward[3], const float up[3],
                       uint32_t flags) {
    // Vectors and flags are taken as given: there is no unit check, and ACTIVE is not added unless
    // the caller passes it.
    SetPlacement(model, position, forward, up, flags);
}

void ModelSetPosition(HModel handle, const float position[3], const float forward[3], const float up[3]) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    const float f = SquaredLength(forward), u = SquaredLength(up);
    if (!IsUnit(f) || !IsUnit(u)) {
        // The magnitudes logged are squared lengths: a forward of (0, 2, 0) is reported as 4.
        LogMsgA(LOG_ERROR, "ModelSetPosition: Invalid forward(%f,%f,%f) mag %f or up(%f,%f,%f) mag %f", forward[0],
                forward[1], forward[2], f, up[0], up[1], up[2], u);
        forward = DEFAULT_FORWARD;
        up = DEFAULT_UP;
    }
    SetPlacement(model, position, forward, up, MODEL_FLAG_ORIENTED | MODEL_FLAG_ACTIVE);
}

void ModelSetPosition(HModel handle, const float position[3], const float forward[3]) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    if (!IsUnit(SquaredLength(forward)))
        LogMsgA(LOG_ERROR, "ModelSetPosition: Invalid forward(%f,%f,%f)", forward[0], forward[1], forward[2]);
    SetPlacement(model, position, forward, DEFAULT_UP, MODEL_FLAG_ORIENTED | MODEL_FLAG_ACTIVE);
}

void ModelSetPositionOnly(HModel handle, const float position[3]) {
    // Leaving ORIENTED out of the flags is what clears it. The default vectors are still stored,
    // so nothing of an earlier orientation remains in the model or its impostor.
    SetPlacement(ModelFromHandle(HandleOf(handle)), position, DEFAULT_FORWARD, DEFAULT_UP, MODEL_FLAG_ACTIVE);
}

void ModelSetScale(HModel handle, float scale) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(scale > 0, "scale>0");
    ASSERT_TEXT(scale < 10000.0f, "scale<10000.0f");
    model->m_flags |= MODEL_FLAG_ACTIVE;
    model->m_scale = scale;
}

float ModelGetScale(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_scale; }

void ModelSetWind(const float wind[3]) {
    for (int i = 0; i < 3; ++i) s_wind[i] = wind[i];
}

// Points at the live vector, so a later ModelSetWind shows through a pointer already held.
const float* ModelGetWind() { return s_wind; }

void ModelBuildPlacementMatrix(const float position[3], const float forward[3], const float up[3], float scale,
                               float row0[4], float row1[4], float row2[4]) {
    // The rows are finished here before any output is written, so the outputs may overlap the
    // inputs. Scale multiplies the first three columns only: at scale 2 a position of x = 10
    // remains 10.
    float rows[3][4];
    ModelPlacementRows(position, forward, up, rows);
    float* out[3] = {row0, row1, row2};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) out[i][k] = k < 3 ? rows[i][k] * scale : rows[i][k];
}

// --- Views -------------------------------------------------------------------------------------

void ModelViewSet(float eyeX, float eyeY, float eyeZ, float dirX, float dirY, float dirZ) {
    Array<ModelView>& views = Views();
    ASSERT_TEXT(views.Count(), "view");
    ModelView& v = *views.Top();
    v.eye[0] = eyeX;
    v.eye[1] = eyeY;
    v.eye[2] = eyeZ;
    float s[3] = {-dirX, -dirY, -dirZ};  // towards the eye
    // The eye is already stored by now. With no horizontal part there is no sideways axis to
    // derive, so the previous rows are kept.
    if (s[0] == 0 && s[1] == 0) return;  // straight up or down: the billboards stay
    // The horizontal perpendicular of the view direction. Its length can still come out 0 when
    // tiny components underflow on squaring, hence the test before dividing.
    float p[2] = {-dirY, dirX};
    const float pl = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    if (pl != 0) p[0] /= pl, p[1] /= pl;
    const float sl = std::sqrt(SquaredLength(s));
    if (sl != 0) s[0] /= sl, s[1] /= sl, s[2] /= sl;
    // The columns are p, s and their cross product p x s. Looking along (0, 1, 0) gives p = (-1,
    // 0), s = (0, -1, 0) and a third column of (0, 0, 1).
    const float sphere[3][4] = {{p[0], s[0], s[2] * p[1], 0},
                                {p[1], s[1], -p[0] * s[2], 0},
                                {0, s[2], p[0] * s[1] - p[1] * s[0], 0}};
    // The second column is the horizontal part of the direction towards the eye, and z stays
    // upright however steep the view is.
    const float vertical[3][4] = {{p[0], -p[1], 0, 0}, {p[1], p[0], 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) {
            v.sphere[i][k] = sphere[i][k];
            v.vertical[i][k] = vertical[i][k];
        }
}

void ModelViewPush() {
    Array<ModelView>& views = Views();
    // Copied out first, because adding may move the storage that Top points into.
    const ModelView top = *views.Top();
    views.Add(top);
    ASSERT_TEXT(views.Count() < MODEL_VIEW_ABUSE, "s_modelView.Count()<MODEL_VIEW_ABUSE");
}

void ModelViewPop() {
    Array<ModelView>& views = Views();
    ASSERT_TEXT(views.Count(), "this->m_count");
    // The check that matters follows the removal: going from 2 entries to 1 passes, from 1 to 0
    // fails.
    views.SetCount(views.Count() - 1);
    ASSERT_TEXT(views.Count(), "s_modelView.Count()");
}

// The pointer leads into the stack's top entry, so use it before the next push or pop.
const float* ModelViewEye() { return Views().Top()->eye; }

void ModelViewBillboardRows(bool vertical, float rows[3][4]) {
    const ModelView& v = *Views().Top();
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) rows[i][k] = vertical ? v.vertical[i][k] : v.sphere[i][k];
}

// --- Distance level of detail -----------------------------------------------------------------

void ModelForceFullDetail(int push) { s_forceFullDetail += push ? 1 : -1; }

void ModelToggleDebug() { s_debug = !s_debug; }
bool ModelGetDebug() { return s_debug; }

// Returns a level bit (1, 2 or 4), not an index. The larger of height and width sets the size: at
// 600 units a 72 unit model scales to 360000 and gets 2, while a 288 unit one scales to 90000 and
// keeps 1.
uint32_t ModelDistanceLevel(float distanceSq, const MdlCylinder& cylinder) {
    const float height = cylinder.top - cylinder.bottom, width = 2 * cylinder.radius;
    const float size = height > width ? height : width;
    const float scaled = distanceSq * (MODEL_LOD_SIZE / size);
    return scaled < MODEL_LOD_MEDIUM ? 1 : scaled < MODEL_LOD_LOW ? 2 : 4;
}

// Picks the geoset row first, then applies the hide flags. MODEL_UPDATE_NO_LOD skips only the
// first part, leaving the current row in place.
void ModelSelectDistanceLod(CModel* model, uint32_t updateFlags) {
    if (!(model->m_flags & MODEL_FLAG_READY)) return;
    const ModelGeom* geom = model->m_geom;
    if (!(updateFlags & MODEL_UPDATE_NO_LOD)) {
        const float* eye = ModelViewEye();
        const float d[3] = {model->m_position[0] - eye[0], model->m_position[1] - eye[1],
                            model->m_position[2] - eye[2]};
        uint32_t level = ModelDistanceLevel(SquaredLength(d), model->m_skel->m_cylinders[0]);
        if (s_forceFullDetail || (model->m_flags & MODEL_FLAG_FULL_DETAIL)) level = 1;
        // Work is done only when the level changes. Without geosets the level is not recorded
        // either, so the next update tries again.
        if (!(model->m_lodFlags & level) && geom->m_geoCount && geom->m_geosets) {
            // Submodels with bit 0 of marked set are dropped at the lowest level and return at the
            // other two.
            for (uint32_t i = 0; i < geom->m_geoCount; ++i)
                if (geom->m_geoHdrs[i].marked & 1) GrModelSetSubmodelVisible(model->m_grModel, i, level != 4);
            const uint32_t row = level == 1 ? 0 : level == 2 ? 1 : 2;
            // The rows lie one after another, m_geoCount entries each: with 5 geosets, level 4
            // uses row 2, which starts at entry 10.
            GrModelSetGeosets(model->m_grModel, geom->m_geoCount, geom->m_geosets + (size_t)row * geom->m_geoCount);
            model->m_flags |= MODEL_FLAG_ACTIVE;
            model->m_lodFlags = (model->m_lodFlags & ~MODEL_LOD_LEVEL_MASK) | level;
        }
    }
    // Changes only the local copy of the flags; a dying model therefore hides its main submodels
    // on each call, whatever the caller asked.
    if (model->m_flags & MODEL_FLAG_DYING) updateFlags |= MODEL_UPDATE_HIDE_MAIN;
    // The end index of the emitter range, not a count: with 5 geosets and 3 emitter groups the
    // main submodels are 0 to 4, the emitters 5 to 7, and this is 8.
    const uint32_t emitters = geom->m_geoCount + geom->m_emitterGroupCount;
    if (updateFlags & MODEL_UPDATE_HIDE_EMITTERS) {
        ShowRange(model, geom->m_geoCount, emitters, false);
        model->m_lodFlags |= MODEL_LOD_EMITTERS_HIDDEN;
    } else if (model->m_lodFlags & MODEL_LOD_EMITTERS_HIDDEN) {
        ShowRange(model, geom->m_geoCount, emitters, true);
        model->m_lodFlags &= ~MODEL_LOD_EMITTERS_HIDDEN;
    }
    // Must come after the level change, which may just have made marked submodels visible; hiding
    // on every call lets this flag win.
    if (updateFlags & MODEL_UPDATE_HIDE_MAIN) {
        ShowRange(model, 0, geom->m_geoCount, false);
        model->m_lodFlags |= MODEL_LOD_MAIN_HIDDEN;
    } else if (model->m_lodFlags & MODEL_LOD_MAIN_HIDDEN) {
        ShowRange(model, 0, geom->m_geoCount, true);
        model->m_lodFlags &= ~MODEL_LOD_MAIN_HIDDEN;
    }
}
