/*
 * Builds the chapter scene the preference asks for, aims the camera at its character spot and
 * draws each frame. Prepare reframes the camera if the figure's height changed, steps it, updates
 * and lights the figures and runs the scene's own passes; Render then draws. A mode change sets
 * the targets, stores the mode and lets Reframe fit the height to the figure, in that order.
 * Everything works on the one s_scene. Reframe and ScreenSpan also overwrite the current view to
 * measure with it, so Render sets its own before drawing.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Game/Composite/Composite.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Pregame/PreEnvironment.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiCharModel.h"
#include "Game/Ui/Pregame/UiPregameInternal.h"

// The chapter scene behind the screen and the camera's framing and drawing around the
// scene's character spot.

namespace IPregame {

namespace {

constexpr uint32_t PREF_PREGAME_SCENE = 43;
constexpr float FAR_PLANE = 48000.0f;
constexpr MathVec3 UP = {0.0f, 0.0f, -1.0f};  // the world's up is -z
constexpr float REFOCUS_SLACK = 1.0f;         // height change that reframes the camera
// Half of PREGAME_FRAMED_HEIGHT: the provisional look-at height while Reframe measures the view.
constexpr float FRAMING_OFFSET_HEIGHT = 35.0f;

// Without a scene the spot is the origin, so the framing can run before the first scene exists.
MathVec3 Spot() {
    MathVec3 pos{}, facing{};
    if (s_scene->scene) s_scene->scene->GetCharSpot(&pos, &facing);
    return pos;
}

// A zero vector stays zero instead of being divided by its length, as when the eye and the look-at
// point coincide.
MathVec3 Normalised(const MathVec3& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.0f ? MathVec3{v.x / len, v.y / len, v.z / len} : MathVec3{0.0f, 0.0f, 0.0f};
}

void SetView(float fov, const MathVec3& eye, const MathVec3& target) {
    FrameSet3dView(s_scene->frameId, fov, FAR_PLANE, AspectMode());
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &UP);
}

bool SceneCamera(float seconds, MathVec3* eye, MathVec3* target, float* fov) {
    return s_scene->scene && s_scene->scene->GetCamera(seconds, eye, target, fov);
}

PreEnvironment* CreateChapter(uint32_t chapter) {
    switch (chapter) {
        case 0: return PreChapter1Create();
        case 1: return PreChapter2Create();
        case 2: return PreChapter3Create();
        // Takes 3 and anything above it, so every number gets an answer here.
        default: return PreChapter4Create();
    }
}

// The scene asks for the other model texture quality: every figure is made anew (and the
// select window with them, which holds references of its own).
void RebuildFigures(int quality) {
    Scene* s = s_scene;
    std::vector<uint32_t> rebuilt;
    for (uint32_t i = 0; i < s->charSlots.size(); ++i)
        if (s->charSlots[i].model) {
            s->charSlots[i].model->Release();
            s->charSlots[i].model = nullptr;
            // SlotSetup below may queue the index again; an entry left over from the old figure
            // would then list the slot twice.
            SlotRemoveDeferred(i);
            rebuilt.push_back(i);
        }
    if (uint32_t select = Child(PREGAME_CHILD_SELECT)) FrameDestroy(select);
    // Comes after the old figures are let go and before the new ones are created, so that none is
    // made under the old quality.
    ModelSetTextureQuality((uint32_t)quality);
    for (uint32_t i : rebuilt) {
        UiChModel* model = UiChModel::Create();
        model->AddRef();
        s->charSlots[i].model = model;
        SlotSetAppearance(i);
        SlotSetup(i);
    }
}

// Where the camera looks this frame: the scene's own camera in the overview when it has
// one, else the damped camera.
void CameraNow(float seconds, MathVec3* eye, MathVec3* target, float* fov) {
    Scene* s = s_scene;
    *fov = s->cam.fov.value;
    // Outside the overview the scene is not asked at all. The field of view is assigned again
    // inside, so whatever a scene wrote before answering false does not count.
    if (s->cam.mode != PREGAME_CAMERA_OVERVIEW || !SceneCamera(seconds, eye, target, fov)) {
        UiPregameCameraPlace(&s->cam, Spot(), false, eye, target);
        *fov = s->cam.fov.value;
    }
}

}  // namespace

uint32_t AspectMode() {
    if (s_scene->scene && s_scene->scene->HasFixedAspect()) return 1;
    return ParamGetFlag(PARAM_FLAG_OLDFOV) ? 0 : 2;
}

void ShowModel(uint32_t slot) {
    // NONE lies past every slot, so SlotModel answers null for it and the scene is given no
    // figure.
    if (s_scene->scene) s_scene->scene->SetCharModel(SlotModel(slot));
}

void ChooseScene() {
    Scene* s = s_scene;
    // The play-style choice keeps the scene it opened over; its return chooses again.
    if (Child(PREGAME_CHILD_PLAY_STYLE)) return;
    const uint32_t chapter = PrGetValue(PREF_PREGAME_SCENE);
    // sceneChapter starts at 4, so the first call with a chapter from 0 to 3 passes this test;
    // later calls with the same chapter change nothing.
    if (chapter == s->sceneChapter) return;
    if (s->scene) s->scene->Destroy();
    s->scene = CreateChapter(chapter);
    s->sceneChapter = chapter;
    const int quality = s->scene->GetTextureQuality();
    // Must be read before RebuildFigures, which destroys the select window.
    const bool selectWasUp = Child(PREGAME_CHILD_SELECT) != 0;
    bool reopenSelect = false;
    // Only zero against non-zero counts: a change from 1 to 2 rebuilds nothing.
    if ((quality != 0) != (ModelGetTextureQuality() != 0)) {
        RebuildFigures(quality);
        reopenSelect = selectWasUp;
    }
    s->scene->Load();
    s->scene->ApplyLighting();
    // The character spot belongs to the scene, so the figures have to be placed again after each
    // change, and rebuilt ones have not been placed at all yet.
    for (uint32_t i = 0; i < s->charSlots.size(); ++i)
        if (s->charSlots[i].model && i != s->charCreation) SlotPlace(s->charSlots[i].model);
    if (UiChModel* model = SlotModel(s->focusSlot)) {
        model->MakeLocalPlayer();
        s->scene->SetCharModel(model);
    }
    if (reopenSelect) OpenSelect();
    if (s->scene->HasFixedAspect()) {
        // Storing the overview first makes SetCameraMode believe the camera is leaving it. The
        // character mode then takes pitch and distance from the table instead of keeping the
        // player's, and the camera may snap.
        const uint32_t mode = s->cam.mode;
        s->cam.yaw.value = s->cam.yaw.target = 0.0f;
        s->cam.mode = PREGAME_CAMERA_OVERVIEW;
        SetCameraMode(mode);
    }
}

void Reframe(bool updateComposites) {
    Scene* s = s_scene;
    UiPregameCamera* cam = &s->cam;
    if (cam->mode == PREGAME_CAMERA_OVERVIEW) {
        cam->offset.target = {-50.0f, 75.0f};
        return;
    }
    // The visible height can only be measured through a real view, so the camera is first placed
    // at its targets with this provisional offset; the last line of the method replaces it.
    cam->offset.target = {0.0f, FRAMING_OFFSET_HEIGHT};
    const MathVec3 spot = Spot();
    MathVec3 eye, target;
    UiPregameCameraPlace(cam, spot, true, &eye, &target);
    SetView(cam->fov.target, eye, MathVec3{spot.x, spot.y, target.z});
    MathVec3 p0, p1;
    GrTransformUnproject(&p0, 0.0f, -1.0f, false);
    GrTransformUnproject(&p1, 0.0f, 1.0f, false);
    const MathVec3 d0 = Normalised({p0.x - eye.x, p0.y - eye.y, p0.z - eye.z});
    const MathVec3 d1 = Normalised({p1.x - eye.x, p1.y - eye.y, p1.z - eye.z});
    const float w = std::sqrt((p0.x - spot.x) * (p0.x - spot.x) + (p0.y - spot.y) * (p0.y - spot.y));
    // Follows the rays through the lower and upper edge of the view on by w and takes the height
    // between them. z grows downwards, so lower minus upper is positive.
    float visible = (p0.z + w * d0.z) - (p1.z + w * d1.z);
    // An unusable projection counts as no visible height; the framing then looks at the model's
    // full height, 70 for a model of 70 units.
    if (!std::isfinite(visible)) visible = 0.0f;
    // The focused slot goes before the one being created. If neither has a figure, the heights
    // measured last stay in use.
    const uint32_t slot = s->focusSlot != NONE ? s->focusSlot : s->charCreation;
    if (UiChModel* model = SlotModel(slot)) {
        if (updateComposites) CpsUpdatePending();
        model->GetHeightRange(s->modelSize, &s->modelHeight);
    }
    cam->offset.target = {0.0f, UiPregameCameraFrameHeight(cam->mode, visible, &s->modelHeight, s->modelSize)};
}

void SetCameraMode(uint32_t mode) {
    UiPregameCamera* cam = &s_scene->cam;
    // Read before the mode is stored below. Reframe in turn needs the new mode, and the snap must
    // come last so that it includes the offset Reframe has just set.
    const bool fromOverview = cam->mode == PREGAME_CAMERA_OVERVIEW;
    UiPregameCameraSetTargets(cam, mode, fromOverview);
    MathVec3 eye, target;
    float fov;
    // A scene with its own camera was showing that one in the overview, so gliding from the damped
    // values would start at a place the player never saw.
    const bool snap = mode != cam->mode && fromOverview && SceneCamera(0.0f, &eye, &target, &fov);
    cam->mode = mode;
    Reframe(false);
    if (snap) UiPregameCameraSnap(cam);
}

void EnterSelectCamera() {
    UiPregameCamera* cam = &s_scene->cam;
    const bool fromOverview = cam->mode == PREGAME_CAMERA_OVERVIEW;
    UiPregameCameraSetTargets(cam, PREGAME_CAMERA_CHARACTER, fromOverview);
    MathVec3 eye, target;
    float fov;
    // The same order as in SetCameraMode; the modes need no comparison, since leaving the overview
    // for the character mode is always a change.
    const bool snap = fromOverview && SceneCamera(0.0f, &eye, &target, &fov);
    cam->mode = PREGAME_CAMERA_CHARACTER;
    Reframe(false);
    if (snap) UiPregameCameraSnap(cam);
}

void Prepare(float seconds) {
    Scene* s = s_scene;
    // A long stall counts as one second, so the camera and the animations do not leap.
    if (seconds > 1.0f) seconds = 1.0f;
    const uint32_t slot = s->focusSlot != NONE ? s->focusSlot : s->charCreation;
    if (UiChModel* model = SlotModel(slot)) {
        float range[2], height = 0.0f;
        model->GetHeightRange(range, &height);
        // A figure's height can change after it was framed: from 70 to 70.5 the camera stays, from
        // 70 to 72 it is framed again.
        if (std::fabs(height - s->modelHeight) > REFOCUS_SLACK) {
            if (s->focusSlot != NONE) ShowModel(s->focusSlot);
            Reframe(true);
        }
    }
    UiPregameCameraStep(&s->cam, seconds);
    CpsUpdatePending();
    ModelFrameUpdate(seconds);
    for (CharSlot& c : s->charSlots)
        if (c.model) c.model->Update(seconds, &s->frameModels);
    // The figures' updates above have filled this list. A scene without a light zone leaves the
    // lighting to UiCharLightsAttach.
    if (s->frameModels.Count()) {
        HGrLightZone zone = s->scene ? s->scene->GetCharLightZone() : HGrLightZone{};
        if (zone) GrModelsSetLightZone(s->frameModels.Count(), s->frameModels.Ptr(), zone);
        else UiCharLightsAttach(s->frameModels.Count(), s->frameModels.Ptr());
    }
    // The handles stay the figures' own.
    s->frameModels.SetCount(0, 0);
    // The scene's passes into targets of its own, before the frame's drawing pass opens.
    if (s->scene) {
        MathVec3 eye, target;
        float fov;
        CameraNow(seconds, &eye, &target, &fov);
        SetView(fov, eye, target);
        s->scene->PrepareFrame(seconds, &eye, &target);
    }
}

void Render(float seconds) {
    Scene* s = s_scene;
    MathVec3 eye, target;
    float fov;
    CameraNow(seconds, &eye, &target, &fov);
    s->eye = eye;
    s->target = target;
    const MathVec3 front = Normalised({target.x - eye.x, target.y - eye.y, target.z - eye.z});
    const float position[3] = {eye.x, eye.y, eye.z}, facing[3] = {front.x, front.y, front.z};
    SndSetListener(position, facing);
    SetView(fov, eye, target);
    ModelViewSet(eye.x, eye.y, eye.z, front.x, front.y, front.z);
    if (s->scene) s->scene->Render(seconds, &eye, &target);
}

void ScreenSpan(float out[2]) {
    Scene* s = s_scene;
    out[0] = out[1] = 0.0f;
    if (s->charCreation == NONE) return;
    UiChModel* model = SlotModel(s->charCreation);
    ASSERT_TEXT(model, "m_charSlots[m_charCreation].model");
    float refs[2], height = 0.0f;
    model->GetHeightRange(refs, &height);
    if (refs[0] == 0.0f && refs[1] == 0.0f) return;
    const MathVec3 spot = Spot();
    MathVec3 points[2] = {{spot.x, spot.y, spot.z - refs[0]}, {spot.x, spot.y, spot.z - refs[1]}};
    MathVec3 eye, target;
    // Uses the targets, so the answer describes the view the camera is settling into, not a moment
    // of the glide.
    UiPregameCameraPlace(&s->cam, spot, true, &eye, &target);
    SetView(s->cam.fov.target, eye, target);
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 2, points);
    float v[2][4] = {{points[0].x, points[0].y, points[0].z, 1.0f}, {points[1].x, points[1].y, points[1].z, 1.0f}};
    GrTransformProjectVectors(2, v);
    const float y0 = v[0][3] != 0.0f ? v[0][1] / v[0][3] : 0.0f;
    const float y1 = v[1][3] != 0.0f ? v[1][1] / v[1][3] : 0.0f;
    // The smaller value comes first whichever point it belongs to: 0.6 and -0.4 are returned as
    // -0.4 and 0.6.
    out[0] = y0 < y1 ? y0 : y1;
    out[1] = y0 < y1 ? y1 : y0;
}

}  // namespace IPregame
