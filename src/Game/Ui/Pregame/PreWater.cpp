#include "Engine/Gr/Gr.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Game/Ui/Pregame/PreSceneInternal.h"
#include "Game/Ui/Pregame/UiChModel.h"

// The two passes of the water chapters. The reflection is drawn with the view mirrored in
// the water plane; the sky of either pass is drawn with the camera moved onto the vertical
// axis, so it never comes nearer.

namespace {

const MathVec3 UP = {0.0f, 0.0f, -1.0f};

}  // namespace

void PreWaterScene::OnCharModel(UiChModel* model) {
    if (model) ModelSetScale(m_charScaledModel, model->GetScale());
}

void PreWaterScene::PrepareFrame(float dt, const MathVec3* eye, const MathVec3* target) {
    m_reflected = ReflectionPass(dt, eye, target);
    m_prepared = true;
    // Outside the frame's drawing pass: the back buffer is made the target again and the
    // pass closed, so the frame opens its own.
    if (m_reflected) GrDeviceEndSubFrame(nullptr);
}

int PreWaterScene::RenderWater(float dt, const MathVec3* eye, const MathVec3* target) {
    const int reflected = m_prepared ? m_reflected : ReflectionPass(dt, eye, target);
    m_prepared = false;
    return MainPass(reflected ? 0.0f : dt, eye, target);
}

int PreWaterScene::ReflectionPass(float dt, const MathVec3* eye, const MathVec3* target) {
    const MapWaterParams params = IPre::WaterParams(m_look);
    uint32_t reflect = 0;
    MapWaterUpdate(m_water, dt, *eye, m_sun, IPre::WATER_SUN_COLOUR, params, &reflect);
    if (!reflect) return 0;
    PreSceneSetView(eye, target, &UP, true, false);
    PreSceneSetModelView();
    UpdateWind(dt);
    AddReflected(dt);
    AddCharModels();
    BirdUpdate(dt);
    SetFrustums(0);
    const uint32_t near = m_models.Count();
    AddModel(m_skyModel, dt);
    PreSceneSetView(eye, target, &UP, true, true);
    SetFrustums(near);
    MapWaterRenderReflection(m_water, m_models.Count(), m_models.Ptr());
    // The reflection leaves its target current; the main pass draws to the back buffer.
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    m_models.SetCount(0);
    return 1;
}

int PreWaterScene::MainPass(float dt, const MathVec3* eye, const MathVec3* target) {
    PreSceneSetView(eye, target, &UP, false, false);
    PreSceneSetModelView();
    UpdateWind(dt);
    AddMain(dt);
    AddCharModels();
    BirdUpdate(dt);
    AddSky(m_skyModel, dt, eye, target, m_water);
    PostProcUpdate(dt);
    return DrawLists(m_clearColour);
}

void PreWaterScene::WaterClose() {
    IPre::CloseModel(&m_skyModel);
    BirdClose();
    IPre::CloseModel(&m_sceneModel);
    IPre::CloseModel(&m_spotModel);
    IPre::CloseModel(&m_charScaledModel);
    MapWaterDestroy(m_water);
    m_water = nullptr;
    if (m_light) HandleClose(HandleOf(m_light));
    m_light = nullptr;
}
