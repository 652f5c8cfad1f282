#include "Game/Ui/Game/GmCam.h"

#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Game/GmCamContext.h"

// The camera context: the mode switches choose the mode, and the controller of that mode is
// rebuilt only when the mode, the focus agent, the marker or the look agent changes. Input
// reaches the controller only while one exists; the timers restart either way.

namespace {

constexpr float GM_CAM_MIN_SENSITIVITY = 0.001f;

uint32_t s_mode[GM_CAM_SWITCHES];
float s_fov = GM_CAM_FREE_FOV;
float s_sensitivity = 1.0f;

// The switches in the order they win, and the mode each selects.
struct SwitchRule {
    uint32_t camSwitch;
    uint32_t mode;
};
constexpr SwitchRule GM_CAM_RULES[] = {
    {GM_CAM_SWITCH_FREE, GM_CAM_MODE_FREE},       {GM_CAM_SWITCH_OBSERVER, GM_CAM_MODE_OBSERVER},
    {GM_CAM_SWITCH_POINT, GM_CAM_MODE_POINT},     {GM_CAM_SWITCH_CINEMATIC, GM_CAM_MODE_CINEMATIC},
    {GM_CAM_SWITCH_ORBIT, GM_CAM_MODE_ORBIT},     {GM_CAM_SWITCH_ESCORT, GM_CAM_MODE_ESCORT},
    {GM_CAM_SWITCH_FACING, GM_CAM_MODE_FACING},   {GM_CAM_SWITCH_STICK, GM_CAM_MODE_STICK},
    {GM_CAM_SWITCH_MOVEMENT, GM_CAM_MODE_MOVEMENT},
};

void DestroyController(IGmCam::Context& c) {
    if (!c.m_controller) return;
    c.m_controller->OnExit(c.state);
    delete c.m_controller;
    c.m_controller = nullptr;
}

// The context's own part of a reset; the switches are the caller's.
void ResetContext(IGmCam::Context& c) {
    DestroyController(c);
    c.focusAgent = 0;
    c.buffs.clear();
    GmCamState& s = c.state;
    s.flags &= ~GM_CAM_FLAG_HOLD;
    s.yaw = GM_CAM_UNSET;
    s.m_persistentAngle = GM_CAM_UNSET;
    s.rate = GM_CAM_BASE_RATE;
    s.sinceReset = 0.0f;
    s.targetHeightOffset = 0.0f;
    s.fov = s.fovTarget = s_fov;
    s.position = s.mirror = s.lookAt = GmCamSmoother{};
    c.stickRate = {0.0f, 0.0f};
    c.fadedAgent = 0;
    c.fadedAlpha = 255;
    c.lookAgent = 0;
    c.lastPosition = {1.0f, 1.0f, 1.0f};
    c.lastTarget = {0.0f, 0.0f, 0.0f};
    c.jitterTime = c.jitterAmplitude = c.shakePeriod = 0.0f;
    c.marker = 0;
    c.reverse = 0;
    c.mode = GM_CAM_MODE_FOLLOW;
}

}  // namespace

namespace IGmCam {

Context::Context() { ResetContext(*this); }

Context::~Context() {
    delete m_controller;
    m_controller = nullptr;
}

// Built on first use, before any caller can reach the camera, and ended with the process.
Context& Get() {
    static Context s_context;
    return s_context;
}

uint32_t ChooseMode() {
    for (const SwitchRule& rule : GM_CAM_RULES)
        if (s_mode[rule.camSwitch]) return rule.mode;
    return GM_CAM_MODE_FOLLOW;
}

void Rebuild() {
    Context& c = Get();
    DestroyController(c);
    bool replay = false;
    switch (c.mode) {
        case GM_CAM_MODE_FREE: c.m_controller = GmCamCreateFree(c.state); break;
        case GM_CAM_MODE_POINT:
            if (c.focusAgent || c.marker) c.m_controller = GmCamCreatePoint(c.state, c.focusAgent, c.marker);
            break;
        case GM_CAM_MODE_OBSERVER:
            if (c.focusAgent || c.marker) c.m_controller = GmCamCreateObserver(c.state, c.focusAgent, c.marker);
            break;
        default:
            // An agent the views do not know yet gets the follow camera, which shows nothing
            // until the agent exists.
            if (!c.focusAgent || !AvValidate(c.focusAgent)) {
                c.m_controller = GmCamCreateFollow(c.state, c.lookAgent);
                replay = true;
                break;
            }
            switch (c.mode) {
                case GM_CAM_MODE_CINEMATIC: c.m_controller = GmCamCreateCinematic(c.state); break;
                case GM_CAM_MODE_ORBIT: c.m_controller = GmCamCreateOrbit(c.state, c.focusAgent); break;
                case GM_CAM_MODE_ESCORT: c.m_controller = GmCamCreateEscort(c.state); break;
                case GM_CAM_MODE_STICK:
                    c.m_controller = GmCamCreateStick(c.state, c.lookAgent);
                    replay = true;
                    break;
                case GM_CAM_MODE_MOVEMENT:
                    c.m_controller = GmCamCreateMovement(c.state);
                    replay = true;
                    break;
                case GM_CAM_MODE_FACING:
                    c.m_controller = GmCamCreateFacing(c.state);
                    replay = true;
                    break;
                default:
                    c.m_controller = GmCamCreateFollow(c.state, c.lookAgent);
                    replay = true;
                    break;
            }
            break;
    }
    // A factory with nothing to build yet leaves the camera without a controller: there is
    // nothing to replay the buffs to.
    if (replay && c.m_controller) ReplayBuffs();
}

}  // namespace IGmCam

void GmCamSetAgent(uint32_t agentId) {
    IGmCam::Context& c = IGmCam::Get();
    c.focusAgent = agentId;
    c.marker = 0;
    IGmCam::Rebuild();
}

void GmCamRemoveAgent(uint32_t agentId) {
    IGmCam::Context& c = IGmCam::Get();
    if (agentId != c.focusAgent) return;
    c.focusAgent = 0;
    // The cinematic's camera does not follow the agent; it keeps running.
    if (c.mode != GM_CAM_MODE_CINEMATIC) IGmCam::Rebuild();
}

void GmCamSetMarker(uint32_t markerId) {
    IGmCam::Context& c = IGmCam::Get();
    c.focusAgent = 0;
    c.marker = markerId;
    IGmCam::Rebuild();
}

void GmCamToggleLookAgent(uint32_t agentId) {
    IGmCam::Context& c = IGmCam::Get();
    if (agentId && agentId != c.focusAgent && agentId != c.lookAgent) {
        c.lookAgent = agentId;
        IGmCam::Rebuild();
    } else if (c.lookAgent) {
        c.lookAgent = 0;
        IGmCam::Rebuild();
    }
}

void GmCamSetSwitch(uint32_t camSwitch, bool on) {
    ASSERT_TEXT(camSwitch < GM_CAM_SWITCHES, "mode < arrsize(s_mode)");
    s_mode[camSwitch] = on ? 1 : 0;
    IGmCam::Context& c = IGmCam::Get();
    const uint32_t mode = IGmCam::ChooseMode();
    if (mode == c.mode) return;
    c.mode = mode;
    IGmCam::Rebuild();
}

uint32_t GmCamGetSwitch(uint32_t camSwitch) {
    ASSERT_TEXT(camSwitch < GM_CAM_SWITCHES, "mode < arrsize(s_mode)");
    return s_mode[camSwitch];
}

uint32_t GmCamGetMode() { return IGmCam::Get().mode; }

void GmCamReset() {
    for (uint32_t& value : s_mode) value = 0;
    ResetContext(IGmCam::Get());
}

void GmCamSetFov(float degrees) { s_fov = degrees * std::numbers::pi_v<float> / 180.0f; }

void GmCamSetSensitivity(float scale) { s_sensitivity = std::fmax(scale, GM_CAM_MIN_SENSITIVITY); }

void GmCamSetInvertY(bool invert) {
    uint32_t& flags = IGmCam::Get().state.flags;
    flags = invert ? flags | GM_CAM_FLAG_INVERT_Y : flags & ~GM_CAM_FLAG_INVERT_Y;
}

void GmCamSetHold(bool hold) {
    uint32_t& flags = IGmCam::Get().state.flags;
    flags = hold ? flags | GM_CAM_FLAG_HOLD : flags & ~GM_CAM_FLAG_HOLD;
}

bool GmCamIsHold() { return (IGmCam::Get().state.flags & GM_CAM_FLAG_HOLD) != 0; }

void GmCamSetReverse(bool reverse) {
    // The free camera has no mirror point worth looking from.
    if (reverse && s_mode[GM_CAM_SWITCH_FREE]) return;
    IGmCam::Get().reverse = reverse ? 1 : 0;
}

void GmCamLook(uint32_t buttons, const MathVec2& delta) {
    IGmCam::Context& c = IGmCam::Get();
    if (c.m_controller) {
        const MathVec2 look = {delta.x, (c.state.flags & GM_CAM_FLAG_INVERT_Y) ? -delta.y : delta.y};
        c.m_controller->OnLook(c.state, buttons, look);
    }
    c.state.sinceLook = 0.0f;
}

void GmCamZoom(float amount) {
    IGmCam::Context& c = IGmCam::Get();
    if (c.m_controller) c.m_controller->OnZoom(c.state, amount);
    c.state.sinceLook = 0.0f;
}

void GmCamSetStickRate(float x, float y) {
    IGmCam::Context& c = IGmCam::Get();
    c.stickRate = {x, (c.state.flags & GM_CAM_FLAG_INVERT_Y) ? -y : y};
}

void GmCamStick(const MathVec2& direction) {
    IGmCam::Context& c = IGmCam::Get();
    if (c.m_controller) c.m_controller->OnStick(direction);
}

void GmCamNoteTurn() { IGmCam::Get().state.sinceTurn = 0.0f; }
void GmCamNoteClick() { IGmCam::Get().state.sinceClick = 0.0f; }
void GmCamNoteActivity() { IGmCam::Get().state.sinceActivity = 0.0f; }

float GmCamGetFovSetting() { return s_fov; }
float GmCamGetSensitivitySetting() { return s_sensitivity; }
uint32_t GmCamGetMarker() { return IGmCam::Get().marker; }
