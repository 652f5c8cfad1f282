// The doll's camera and drawing: framing a pose against the model's attach points, the
// smoothed orbit, the two lights turned with the camera, and the draw of the sky and the
// figure with the doll's own transforms.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/GmDollInternal.h"

namespace {

constexpr float FULL_BODY_FOV = 0.90757126f;
constexpr float NARROW_FOV = 0.17453294f;
constexpr float CAMERA_DISTANCE = 110.0f;
// The raised eye keeps the full 110 units from the target: 110 times COS_7 outwards and RAISE_7,
// which is 110 times the sine of 7 degrees, upwards.
constexpr float COS_7 = 0.99254614f, RAISE_7 = 13.405627f;  // 7 degrees above the target
constexpr float BODY_CENTRE = 40.12f, BODY_CENTRE_NORMALIZED = 34.0f;
constexpr float FAR_PLANE = 250.0f;
constexpr float LIGHT_BOOST = 1.5f;
constexpr uint32_t CLEAR_DEPTH = 2;
constexpr uint32_t BOUND_KIND_FRAMING = 2;  // the bounds a doll frames its figure by

// Both turns are radians: turnVertical goes about the vertical axis first, then turnHorizontal
// about a level axis square to the result.
struct LightRow {
    uint32_t color;
    float intensity;
    uint32_t second;
    float secondIntensity;
    float turnVertical, turnHorizontal;
};
constexpr LightRow LIGHTS[2] = {
    {0xFFD1A486, 0.347f, 0xFF626270, 1.0f, 0.25386599f, 0.50773197f},
    {0xFF7DCDFF, 0.323232f, 0, 0.0f, 0.0f, 0.0f},
};

// The colour's red, green and blue scaled, alpha kept.
uint32_t Scale(uint32_t argb, float by) {
    auto channel = [&](int shift) {
        float v = (float)((argb >> shift) & 0xFF) * by;
        v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
        return (uint32_t)v << shift;
    };
    return (argb & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// v turned about the unit axis k by angle (Rodrigues).
MathVec3 Turn(const MathVec3& v, const MathVec3& k, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float dot = k.x * v.x + k.y * v.y + k.z * v.z;
    const MathVec3 cross = {k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
    return {v.x * c + cross.x * s + k.x * dot * (1.0f - c), v.y * c + cross.y * s + k.y * dot * (1.0f - c),
            v.z * c + cross.z * s + k.z * dot * (1.0f - c)};
}

void SetLights(GmDollObject* d, float yaw) {
    const float q = ModelGetTextureQuality() ? 0.5f : 1.0f;
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    // Points from the eye to the target, as the eye stands towards (cos yaw, sin yaw) from it;
    // lights built on it therefore keep their place relative to the viewer.
    const MathVec3 view = {-std::cos(yaw), -std::sin(yaw), 0.0f};
    for (int i = 0; i < 2; ++i) {
        const LightRow& row = LIGHTS[i];
        const uint32_t color = Scale(row.color, row.intensity * LIGHT_BOOST * q);
        const uint32_t second = Scale(row.second, row.secondIntensity * q);
        GrLightSetColor(d->lights[i], &color, 1.0f);
        GrLightSetDualColor(d->lights[i], &second, 1.0f);
        const MathVec3 turned = Turn(view, up, row.turnVertical);
        // The horizontal axis perpendicular to the turned direction.
        MathVec3 axis = {turned.y * up.z - turned.z * up.y, turned.z * up.x - turned.x * up.z,
                         turned.x * up.y - turned.y * up.x};
        const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        MathVec3 direction = turned;
        if (len > 0.0f) {
            axis = {axis.x / len, axis.y / len, axis.z / len};
            direction = Turn(turned, axis, row.turnHorizontal);
        }
        GrLightSetDirection(d->lights[i], &direction, false);
    }
}

float BodyCentre(const GmDollObject* d) {
    return (d->style & DOLL_STYLE_NORMALIZE_HEIGHT) ? BODY_CENTRE_NORMALIZED : BODY_CENTRE;
}

// With both false only the targets move and the smoothing in GmDollRender carries the look there;
// with both true the look jumps.
void SetLook(GmDollObject* d, const float p[3], bool both) {
    for (int i = 0; i < 3; ++i) {
        d->look[i].target = p[i];
        if (both) d->look[i].value = p[i];
    }
}

}  // namespace

// The kind must be below GM_DOLL_POSE_KINDS. Besides filling out, a successful call writes
// heightOffset to the doll, and framing an unposed model empties drawList, so this must run before
// the list is filled for drawing.
bool GmDollFrame(GmDollObject* d, uint32_t kind, GmDollFraming* out) {
    if (!d->model || !ModelIsReady(d->model)) return false;
    if (!ModelIsPosed(d->model)) {
        ModelUpdate(d->model, 0.0f, &d->drawList, 0);
        d->drawList.SetCount(0);
    }
    const GmDollFramingRow& row = GmDollFramingGet(kind);
    out->fov = row.fov;
    out->yaw = row.yaw;
    out->yawCurrent = out->yawTarget = d->yaw.value;
    // The model's own bounds place the camera when it has them; else the attach points do.
    MathVec3 centre = {0.0f, 0.0f, 0.0f};
    float boundRadius = 0.0f;
    const bool bounds = ModelGetBoundPoint(d->model, BOUND_KIND_FRAMING, &centre, &boundRadius);
    MathVec3 point = {0.0f, 0.0f, 0.0f};
    if (bounds) {
        out->position[0] = centre.x;
        out->position[1] = centre.y;
        out->position[2] = centre.z;
    }
    if (!bounds || row.yaw) {
        Array<MathVec3> positions, directions;
        ModelGetActionPoints(d->model, row.key, &positions, &directions);
        point = positions.Count() ? positions[0] : MathVec3{0.0f, 0.0f, 0.0f};
        const MathVec3 dir = directions.Count() ? directions[0] : MathVec3{0.0f, 1.0f, 0.0f};
        if (!bounds) {
            out->position[0] = point.x;
            out->position[1] = point.y;
            // Up is negative z, so a positive offset raises the look position: a point at -60 with
            // 8.7 taken off gives -68.7.
            out->position[2] = point.z - row.zOffset;
        }
        if (row.yaw) out->yawTarget = GmDollFramingYaw(d->yaw.value, dir.x, dir.y, &out->yawCurrent);
    }
    if (row.fov == GM_DOLL_FOV_AUTOMATIC) {
        float r = ModelGetScale(d->model) * boundRadius;
        if (!bounds) {
            float radius = 0.0f, top = 0.0f, bottom = 0.0f;
            ModelGetCylinder(d->model, d->narrow ? 1 : 0, &radius, &top, &bottom);
            // The figure's top lies at minus scale times top. With scale 1, top 80 and the point
            // at -60, r is 0.7 * 20 = 14, about 0.25 radians of view.
            r = 0.7f * std::fabs(-ModelGetScale(d->model) * top - point.z);
        }
        out->fov = GmDollFramingAutoFov(r);
    }
    d->heightOffset = row.height;
    return true;
}

void GmDollCameraModeFraming(GmDollObject* d) {
    GmDollFraming f;
    if (d->mode == GM_DOLL_POSE_NONE || !GmDollFrame(d, d->mode, &f)) return;
    const float b = d->blend.value;
    // A blend of 0 gives the full-body view and 1 the mode's own; at 0.5 a row of 0.22 gives about
    // 0.56. Value and target are set alike so that the smoothing adds nothing on top of the
    // gliding blend.
    d->fov.value = d->fov.target = (f.fov - FULL_BODY_FOV) * b + FULL_BODY_FOV;
    const float body[3] = {0.0f, 0.0f, -BodyCentre(d)};
    float p[3];
    for (int i = 0; i < 3; ++i) p[i] = body[i] + (f.position[i] - body[i]) * b;
    SetLook(d, p, true);
}

void GmDollApplyPose(GmDollObject* d, uint32_t kind, bool immediate) {
    GmDollFraming f;
    // A pose that cannot be framed yet is kept as pending, and GmDollRender applies it on the
    // first draw with a ready model. GM_DOLL_POSE_NONE also lands here and so cancels a waiting
    // pose.
    if (kind >= GM_DOLL_POSE_KINDS || !GmDollFrame(d, kind, &f)) {
        d->pendingKind = kind;
        d->pendingImmediate = immediate;
        return;
    }
    if (d->narrow) f.fov = NARROW_FOV;
    d->poseKind = kind;
    float c = 0.0f;
    if (kind == d->mode) c = 1.0f;
    else if (kind == 6 && d->mode != GM_DOLL_POSE_NONE) c = d->blend.target > 0.9f ? 0.0f : d->blend.target;
    if (!(kind == 6 && kind != d->mode && d->mode != GM_DOLL_POSE_NONE)) {
        d->blend.target = c;
        d->fov.target = f.fov;
        SetLook(d, f.position, false);
        // Current and target yaw change together: a yaw of 7.0 becomes 0.72, the same angle, and
        // the target lies within half a turn of it. Setting the target alone could spin the camera
        // through extra turns.
        if (f.yaw) {
            d->yaw.value = f.yawCurrent;
            d->yaw.target = f.yawTarget;
        }
    }
    if (immediate) {
        d->fov.value = d->fov.target;
        d->yaw.value = d->yaw.target;
        for (MathSmoothState& s : d->look) s.value = s.target;
        d->blend.value = c;
    }
}

// Order matters here: the springs advance first, then a pending pose or the camera mode may
// overwrite them, and only then are the lights and the eye worked out from the results. The early
// return comes before the pushes, so the transform stacks stay balanced.
void GmDollRender(GmDollObject* d, float dt) {
    if (!d->model) return;
    MathSmoothDamp(&d->fov, dt);
    MathSmoothDamp(&d->yaw, dt);
    MathSmoothDamp(&d->blend, dt);
    for (MathSmoothState& s : d->look) MathSmoothDamp(&s, dt);
    if (d->sky) GmDollSkyUpdate(d->sky, dt);
    if (!d->posed && ModelIsReady(d->model)) {
        d->posed = true;
        if (d->pendingKind != GM_DOLL_POSE_NONE) {
            const uint32_t kind = d->pendingKind;
            // Cleared before the call, because GmDollApplyPose stores the kind again if it cannot
            // frame it.
            d->pendingKind = GM_DOLL_POSE_NONE;
            GmDollApplyPose(d, kind, d->pendingImmediate);
        }
    }
    // Reframed on each draw so that the look follows the model as its attach point or bounds move;
    // kind 3 does this for the look only and leaves the field of view gliding.
    if (d->mode != GM_DOLL_POSE_NONE) {
        GmDollCameraModeFraming(d);
    } else if (d->poseKind == 3) {
        GmDollFraming f;
        if (GmDollFrame(d, 3, &f)) SetLook(d, f.position, true);
    }
    const float a = d->yaw.value, b = d->blend.value;
    const MathVec3 target = {d->look[0].value, d->look[1].value, d->look[2].value};
    const MathVec3 level = {target.x + CAMERA_DISTANCE * std::cos(a), target.y + CAMERA_DISTANCE * std::sin(a),
                            target.z + d->heightOffset};
    const MathVec3 raised = {target.x + CAMERA_DISTANCE * COS_7 * std::cos(a),
                             target.y + CAMERA_DISTANCE * COS_7 * std::sin(a), target.z - RAISE_7};
    // The blend slides the eye from raised to level. At yaw 0 a blend of 0 puts it 109.18 out and
    // 13.41 up, and a blend of 1 puts it 110 out, with heightOffset added to the target's z.
    const MathVec3 eye = {raised.x + (level.x - raised.x) * b, raised.y + (level.y - raised.y) * b,
                          raised.z + (level.z - raised.z) * b};
    SetLights(d, a);

    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    FrameSet3dView(d->frame, d->fov.value, FAR_PLANE, 0);
    d->drawList.SetCount(0);

    ModelViewPush();
    ModelViewSet(eye.x, eye.y, eye.z, target.x - eye.x, target.y - eye.y, target.z - eye.z);
    float step = dt;
    // A freeze of 0.02 with a dt of 0.016 holds two draws still and ends at -0.012, which this
    // test treats as over.
    if (d->freeze > 0.0f) {
        step = 0.0f;
        d->freeze -= dt;
    }
    // A mask of all ones skips the update, so the list stays empty and no figure is drawn.
    if (d->partMask != 0xFFFFFFFFu) ModelUpdate(d->model, step, &d->drawList, 0);
    ModelViewPop();

    // Must come before GmDollSkyAppend, which replaces the view and projection these models are to
    // be seen through.
    GrModelsSetFrustum(d->drawList.Count(), d->drawList.Ptr());
    GrModelsSetLightZone(d->drawList.Count(), d->drawList.Ptr(), d->lightZone);
    GrDevicePushFog(nullptr);
    const uint32_t black = 0xFF000000u;
    GrDeviceSetFog(nullptr, &black, 0.0f, 0.0f);
    GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
    // The sky, behind everything, is left out of debug drawing (wire frames and the like show
    // the figure alone). It neither tests nor writes depth, so it must be drawn first.
    const bool sky = d->sky && GrDeviceGetDebugMode(nullptr) == 0;
    // The count before the sky is added, and so the index at which the sky lands.
    const uint32_t figure = d->drawList.Count();
    for (HGrLight light : d->lights) GrLightEnable(light);
    if (d->style & DOLL_STYLE_CLEAR_DEPTH) {
        GrDeviceClear(nullptr, CLEAR_DEPTH, &black);
        if (sky) {
            GmDollSkyAppend(d->sky, d->frame, &d->drawList);
            GrDeviceDrawModels(nullptr, 1, &d->drawList[figure], 0);
        }
        if (figure) GrDeviceDrawModels(nullptr, figure, d->drawList.Ptr(), 0);
    } else {
        if (sky) GmDollSkyAppend(d->sky, d->frame, &d->drawList);
        GrDeviceClear(nullptr, CLEAR_DEPTH, &black);
        if (d->drawList.Count()) GrDeviceDrawModels(nullptr, d->drawList.Count(), d->drawList.Ptr(), 0);
    }
    for (HGrLight light : d->lights) GrLightDisable(light);
    GrDevicePopFog(nullptr);
    // Undoes the two pushes, dropping the view and projection that the figure's or the sky's
    // camera left behind.
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}
