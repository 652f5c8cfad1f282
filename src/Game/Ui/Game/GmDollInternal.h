// The doll object shared by the control's message handling (GmDoll.cpp) and its drawing
// (GmDollRender.cpp).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmDollFraming.h"
#include "Game/Ui/Game/GmDollSky.h"

struct GmDollObject {
    uint32_t frame = 0;
    uint32_t style = 0;
    uint32_t appearance = 0;
    MathSmoothState look[3] = {{0.25f, 0.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f, 0.0f}, {0.25f, -34.0f, -34.0f, 0.0f}};
    HComposite compositeBasic = nullptr;   // the composite shown, own or handed
    HComposite compositePlayer = nullptr;  // the doll's own player composite
    HModel model = nullptr;
    uint32_t partMask = 0;
    float width = 0.0f, height = 0.0f;
    MathSmoothState fov = {0.25f, 0.90757126f, 0.90757126f, 0.0f};
    uint32_t items[GM_DOLL_SLOTS] = {};
    uint32_t dyes[GM_DOLL_SLOTS] = {};
    HGrLight lights[2] = {};
    HGrLightZone lightZone = nullptr;
    bool posed = false;
    bool rotate = true;
    MathSmoothState blend = {0.5f, 0.0f, 0.0f, 0.0f};
    uint32_t mode = GM_DOLL_POSE_NONE;
    Array<HGrModel> drawList;
    MathSmoothState yaw = {0.25f, 1.5707964f, 1.5707964f, 0.0f};
    float freeze = 0.0f;
    bool hasColors = false;
    CpsTabard colors = {};
    uint32_t teamColor = 0;
    uint32_t flags = 0;
    float heightOffset = 0.0f;
    uint32_t poseKind = GM_DOLL_POSE_NONE;
    uint32_t pendingKind = GM_DOLL_POSE_NONE;
    bool pendingImmediate = false;
    bool narrow = false;
    float opacity = 1.0f;
    GmDollSky* sky = nullptr;  // with DOLL_STYLE_BACKGROUND
    GmDollState told = {};  // what the windows said, for GmDollGetState
};

// Framing of a pose kind against the model: the look position, field of view and, when the
// row turns the camera, the current and target yaw. False when the model is missing or not
// ready.
struct GmDollFraming {
    float position[3];
    float fov;
    bool yaw;
    float yawCurrent, yawTarget;
};
bool GmDollFrame(GmDollObject* doll, uint32_t kind, GmDollFraming* out);
// The framing of the camera mode blended with the full-body view by the blend's current value;
// current and target values both set.
void GmDollCameraModeFraming(GmDollObject* doll);
void GmDollApplyPose(GmDollObject* doll, uint32_t kind, bool immediate);
void GmDollRender(GmDollObject* doll, float dt);
