// The 3-D model view: a control that draws one animated model, lit by a light of its own,
// into its frame's rect through its own camera. It owns the model, the light and the light
// zone; it has no input, no content layers and no notifications. The frame must have style
// bit FRAME_STYLE_RENDER_3D (0x40) so the draw cache asks it to draw. A view whose camera
// equals its target draws nothing until it gets a camera elsewhere. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Model/Model.h"

// The record of CTL_3D_MODEL_MSG_SET_LIGHT. Both intensities 0: the view has no light.
struct Ctl3dModelLight {
    uint8_t dualColor[3];  // R, G, B
    float dualIntensity;
    float direction[3];
    uint8_t color[3];  // R, G, B
    float intensity;
};

// The record of CTL_3D_MODEL_MSG_PLAY_SEQUENCE.
struct Ctl3dModelSequence {
    uint32_t flags;
    uint32_t sequenceId;
};

enum : uint32_t {
    CTL_3D_MODEL_MSG_SET_CAMERA = 85,     // const float[3]
    CTL_3D_MODEL_MSG_SET_LIGHT = 86,      // const Ctl3dModelLight*
    CTL_3D_MODEL_MSG_SET_MODEL = 88,      // const char16_t* model file name
    CTL_3D_MODEL_MSG_PLAY_SEQUENCE = 89,  // const Ctl3dModelSequence*
    CTL_3D_MODEL_MSG_SET_TARGET = 90,     // const float[3]
};

// The controller. Derived controllers add child frames to the layout in BuildLayout; the
// layout places them at FRAME_MSG_SIZED and measures them at FRAME_MSG_MEASURE.
class Ctl3dModel {
public:
    Ctl3dModel(uint32_t frameId, void* createParam);
    virtual ~Ctl3dModel();
    Ctl3dModel(const Ctl3dModel&) = delete;
    Ctl3dModel& operator=(const Ctl3dModel&) = delete;

    // Called once at creation, after the layout is bound to the frame. Nothing here.
    virtual void BuildLayout(Ui::CLayout* layout);
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

    const MathVec3& Camera() const { return m_camera; }
    const MathVec3& Target() const { return m_target; }
    HModel Model() const { return m_model; }

private:
    void SetLight(const Ctl3dModelLight* light);
    void SetModel(const char16_t* fileName);
    void Render(float elapsed);

    uint32_t m_frame;
    Ui::CLayout m_layout;
    MathVec3 m_camera = {0.0f, 0.0f, 0.0f};
    MathVec3 m_target = {0.0f, 0.0f, 0.0f};
    HGrLight m_light = nullptr;
    HGrLightZone m_lightZone = nullptr;
    HModel m_model = nullptr;
    Array<HGrModel> m_models{64};
};

// The class procedure (a root class); the create parameter is not used.
void Ctl3dModelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Senders.
void Ctl3dModelSetCamera(uint32_t frameId, const float position[3]);
void Ctl3dModelSetLight(uint32_t frameId, const float direction[3], const uint8_t colour[3], float intensity,
                        const uint8_t dualColour[3], float dualIntensity);
void Ctl3dModelSetModel(uint32_t frameId, const char16_t* fileName);
void Ctl3dModelPlaySequence(uint32_t frameId, uint32_t sequenceId, uint32_t flags);
