// The camera context the camera's own files share: the one process-wide context, the mode
// switches and the settings mirror. Interactive thread only; nothing outside GmCam*.cpp uses it.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamInternal.h"

namespace IGmCam {

constexpr uint32_t SKILL_NO_NEAR_FADE = 2504;  // the buff whose camera keeps the character whole

// A buff the character client reported, kept in the order it came (the replay order).
struct BuffRecord {
    uint32_t buffId;
    uint32_t skillId;
    uint32_t value;
};

// The smooth shake: offsets step previous <- current <- next each period.
struct Shake {
    float amplitude = 0.0f;
    float period = 0.0f;
    float phase = 0.0f;
    MathVec3 offsets[3] = {};  // previous, current, next
};

struct Context {
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    uint32_t focusAgent = 0;
    GmCamState state;
    GmCamController* m_controller = nullptr;
    MathVec2 stickRate = {0.0f, 0.0f};
    uint32_t fadedAgent = 0;
    uint8_t fadedAlpha = 255;
    uint32_t lookAgent = 0;
    MathVec3 lastPosition = {1.0f, 1.0f, 1.0f};
    MathVec3 lastTarget = {0.0f, 0.0f, 0.0f};
    uint32_t marker = 0;
    uint32_t reverse = 0;
    float jitterTime = 0.0f;
    float jitterAmplitude = 0.0f;
    float shakePeriod = 0.0f;  // non-zero while a smooth shake runs
    uint32_t mode = GM_CAM_MODE_FOLLOW;
    Shake shake;
    std::vector<BuffRecord> buffs;
};

Context& Get();

// The mode the switches choose (first rule that holds).
uint32_t ChooseMode();
// Replaces the controller by one for the current mode, focus agent, marker and look agent.
void Rebuild();

// Buff table (GmCamBuff.cpp).
bool HasBuffSkill(uint32_t skillId);
void ReplayBuffs();

// Jitter and shake (GmCamShake.cpp): the clock step of every frame and this frame's offset.
void ShakeTick(float elapsed);
bool ShakeOffset(MathVec3* offset);

// A placement (GmCamPlace) that still stands: its view, and whether it does.
bool PlacedView(MathVec3* position, MathVec3* target, float* fov);
// The controller reported a camera: a placement that waits for one ends.
void PlacementYield();

}  // namespace IGmCam
