// The 3-D model view control.

#include "Engine/Controls/Ctl3dModel.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// Draws one model through a private camera and light inside a frame, driven entirely by frame
// messages. The senders at the end of the file pack their arguments into message parameters,
// Ctl3dModelProc routes them to the frame's Ctl3dModel, and Msg stores the camera and target or
// swaps the light and model handles. FRAME_MSG_RENDER_3D then runs Render, which steps the model
// and draws it with the shared transforms, fog and light switched over for the length of the draw.
// Render asserts that a model and a light are held, so both have to be set before the first
// render.
constexpr float CTL_3D_MODEL_FOV = 0.5235988f;  // 30 degrees
constexpr float CTL_3D_MODEL_FAR = 1000.0f;
constexpr uint32_t CTL_3D_MODEL_FLAGS = 0x32;
constexpr uint32_t CTL_3D_MODEL_LIGHT_DIRECTIONAL = 0;
constexpr uint32_t CTL_3D_MODEL_CLEAR_DEPTH = 2;

// Packs R, G, B bytes under a fully opaque alpha: {0x12, 0x34, 0x56} gives 0xFF123456.
uint32_t Argb(const uint8_t rgb[3]) { return 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2]; }

}  // namespace

Ctl3dModel::Ctl3dModel(uint32_t frameId, void*) : m_frame(frameId) {
    m_layout.SetFrame(frameId);
    // BuildLayout is called from FRAME_MSG_CREATE, once the object is complete, so a
    // derived controller's override runs.
}

// The light goes before the zone it was created in, the same order SetLight uses.
Ctl3dModel::~Ctl3dModel() {
    if (m_light) HandleClose(HandleOf(m_light));
    if (m_lightZone) HandleClose(HandleOf(m_lightZone));
    if (m_model) HandleClose(HandleOf(m_model));
}

void Ctl3dModel::BuildLayout(Ui::CLayout*) {}

// Replaces the light and its zone as a whole instead of editing them, so nothing of the earlier
// settings carries over.
void Ctl3dModel::SetLight(const Ctl3dModelLight* light) {
    if (m_light) HandleClose(HandleOf(m_light));
    if (m_lightZone) HandleClose(HandleOf(m_lightZone));
    // Cleared before the early return below; stale handles left here would be closed a second time
    // by the next SetLight or by the destructor.
    m_light = nullptr;
    m_lightZone = nullptr;
    // Either intensity alone is enough for a light: 0 with a dual intensity of 0.5 still creates
    // one.
    if (light->intensity == 0.0f && light->dualIntensity == 0.0f) return;
    m_lightZone = GrLightZoneCreate(1);
    uint32_t color = Argb(light->color), dual = Argb(light->dualColor);
    m_light = GrLightCreateInZone(m_lightZone, CTL_3D_MODEL_LIGHT_DIRECTIONAL, &color, light->intensity);
    MathVec3 direction = {light->direction[0], light->direction[1], light->direction[2]};
    GrLightSetDirection(m_light, &direction, false);
    GrLightSetDualColor(m_light, &dual, light->dualIntensity);
    // On only while this view draws.
    GrLightDisable(m_light);
}

// Loads the new model after closing the old one, then updates it once so that its first drawable
// can be placed before any render.
void Ctl3dModel::SetModel(const char16_t* fileName) {
    if (m_model) HandleClose(HandleOf(m_model));
    m_model = nullptr;
    static const float ORIGIN[3] = {0.0f, 0.0f, 0.0f};
    m_model = ModelCreateFromFile(fileName, ORIGIN, CTL_3D_MODEL_FLAGS, nullptr);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // The list may still hold drawables gathered from the model closed above, so it is emptied
    // before the new one fills it. The update runs with zero elapsed time and so doesn't advance
    // the animation.
    m_models.SetCount(0);
    ModelUpdate(m_model, 0.0f, &m_models, 0);
    // A model that yields nothing drawable has no first model to place.
    if (m_models.Count()) GrModelSetTransform(m_models[0], 0);
}

void Ctl3dModel::Render(float elapsed) {
    ASSERT_TEXT(m_model, "m_model");
    ASSERT_TEXT(m_light, "m_light");
    // A camera on its target has no direction to look in: wait for a camera.
    if (m_camera.x == m_target.x && m_camera.y == m_target.y && m_camera.z == m_target.z) return;
    // The return above comes before this update and before the pushes below, so a view still
    // waiting for its camera neither advances its animation nor leaves a transform pushed.
    m_models.SetCount(0);
    ModelUpdate(m_model, elapsed, &m_models, 0);
    // Projection and view are shared device state: both are saved here and restored by the two
    // pops at the end. A return added in between must pop them too.
    GrTransformPush(GR_TRANSFORM_PROJECTION);
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Up is negative z in this world, so a camera level with its target sees smaller z values
    // higher on the screen.
    MathVec3 up = {0.0f, 0.0f, -1.0f};
    GrTransformLookAt(GR_TRANSFORM_VIEW, &m_camera, &m_target, &up);
    FrameSet3dView(m_frame, CTL_3D_MODEL_FOV, CTL_3D_MODEL_FAR, 0);
    GrModelsSetFrustum(m_models.Count(), m_models.Ptr());
    GrModelsSetLightZone(m_models.Count(), m_models.Ptr(), m_lightZone);
    uint32_t black = 0;
    // Clears depth only, so the model isn't hidden by depth values of what was drawn before it,
    // while the colours already there stay.
    GrDeviceClear(nullptr, CTL_3D_MODEL_CLEAR_DEPTH, &black);
    GrLightEnable(m_light);
    // The view draws with its own fog settings; the push and the matching pop keep them from
    // reaching whatever is drawn next.
    GrDevicePushFog(nullptr);
    GrDeviceSetFog(nullptr, &black, 0.0f, 0.0f);
    GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
    GrDeviceDrawModels(nullptr, m_models.Count(), m_models.Ptr(), 0);
    GrLightDisable(m_light);
    GrDevicePopFog(nullptr);
    GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

// Each message ends in FrameDefProc; only FRAME_MSG_MEASURE calls it first and returns on its own.
void Ctl3dModel::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: BuildLayout(&m_layout); break;
        case FRAME_MSG_RENDER_3D: Render(((const FrameRender3dMsg*)p1)->elapsed); break;
        case FRAME_MSG_SIZED: {
            MathRect rect = ((const FrameSizedMsg*)p1)->outer;
            m_layout.Arrange(&rect);
            break;
        }
        case FRAME_MSG_MEASURE: {
            // The default size is written first and the layout's size replaces it only when it has
            // some extent: 120 x 0 replaces it, 0 x 0 leaves it. Falling through to the call at
            // the end would overwrite the layout's answer.
            FrameDefProc(hdr, p1, p2);
            const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
            MathVec2 size, avail = {msg->availW, msg->availH};
            m_layout.Measure(&size, &avail);
            if (size.x != 0.0f || size.y != 0.0f) *msg->result = size;
            return;
        }
        case CTL_3D_MODEL_MSG_SET_CAMERA: {
            // The three floats are copied, so the sender's array only has to live through the
            // call.
            const float* v = (const float*)p1;
            m_camera = {v[0], v[1], v[2]};
            break;
        }
        case CTL_3D_MODEL_MSG_SET_TARGET: {
            const float* v = (const float*)p1;
            m_target = {v[0], v[1], v[2]};
            break;
        }
        case CTL_3D_MODEL_MSG_SET_LIGHT: SetLight((const Ctl3dModelLight*)p1); break;
        case CTL_3D_MODEL_MSG_SET_MODEL: SetModel((const char16_t*)p1); break;
        case CTL_3D_MODEL_MSG_PLAY_SEQUENCE: {
            const Ctl3dModelSequence* seq = (const Ctl3dModelSequence*)p1;
            // Acts on the model held at this moment, so a sequence has to be sent after the model
            // it belongs to.
            ModelPlaySequenceById(m_model, seq->sequenceId, seq->flags);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void Ctl3dModelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // Class messages are kept away from the per-frame instance and go straight to the default
        // procedure.
        case FRAME_MSG_CLASS_CREATE:
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: FrameDefProc(hdr, p1, p2); return;
        default: CtlInstance<Ctl3dModel>::Proc(hdr, p1, p2); return;
    }
}

void Ctl3dModelSetCamera(uint32_t frameId, const float position[3]) {
    FrameSendMsg(frameId, CTL_3D_MODEL_MSG_SET_CAMERA, (void*)position, nullptr);
}

void Ctl3dModelSetLight(uint32_t frameId, const float direction[3], const uint8_t colour[3], float intensity,
                        const uint8_t dualColour[3], float dualIntensity) {
    // The record lists the dual colour and its intensity first, unlike the parameters. It can live
    // on the stack because the handler reads it before the send returns.
    Ctl3dModelLight light = {{dualColour[0], dualColour[1], dualColour[2]},
                             dualIntensity,
                             {direction[0], direction[1], direction[2]},
                             {colour[0], colour[1], colour[2]},
                             intensity};
    FrameSendMsg(frameId, CTL_3D_MODEL_MSG_SET_LIGHT, &light, nullptr);
}

void Ctl3dModelSetModel(uint32_t frameId, const char16_t* fileName) {
    FrameSendMsg(frameId, CTL_3D_MODEL_MSG_SET_MODEL, (void*)fileName, nullptr);
}

void Ctl3dModelPlaySequence(uint32_t frameId, uint32_t sequenceId, uint32_t flags) {
    // The record has the flags first, the reverse of the parameter order; both are uint32_t, so a
    // mix-up would compile.
    Ctl3dModelSequence seq = {flags, sequenceId};
    FrameSendMsg(frameId, CTL_3D_MODEL_MSG_PLAY_SEQUENCE, &seq, nullptr);
}
