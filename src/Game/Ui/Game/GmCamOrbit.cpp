#include <cmath>

#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Game/GmCamModes.h"

// The camera of a defeated character (mode 2): a slow orbit around the body from higher up,
// until the player takes the camera.

namespace {

constexpr float GM_CAM_ORBIT_RATE = 0.04f;    // rad per second
constexpr float GM_CAM_HEIGHT_SPEED = 100.0f;  // units per second
constexpr uint32_t GM_CAM_AGENT_DEAD = 0x10;

class GmCamControllerOrbit : public GmCamController {
public:
    GmCamControllerOrbit(GmCamState& state, uint32_t focusAgent) {
        float facing[2] = {1.0f, 0.0f};
        if (focusAgent && AvValidate(focusAgent)) AvGetFacing(focusAgent, facing);
        m_facingYaw = std::atan2(facing[1], facing[0]);
        const float viewYaw = GmCamViewYaw(state);
        // Orbit the short way round from where the camera looks towards the way the body faces.
        m_direction = (viewYaw < m_facingYaw) == (std::fabs(m_facingYaw - viewYaw) < GM_CAM_HALF_TURN) ? 1.0f : -1.0f;

        state.minDistance = 150.0f;
        state.flags &= ~GM_CAM_FLAG_PERSIST;
        state.curveNearPitch = 0.2617994f;
        state.curveFarPitch = 0.7853982f;
        state.pitchMode = 0;
        state.curveNearDistance = 150.0f;
        state.curveFarDistance = 700.0f;
        state.targetHeightOffset = 0.0f;
        state.targetYaw = viewYaw;
        state.targetDistance = 700.0f;
        GmCamWrapYaw(state);
    }

    int Update(GmCamState& state, float elapsed, uint32_t focusAgent) override {
        if (!focusAgent || !AvValidate(focusAgent)) return 0;
        float position[3], facing[2];
        AvGetPosition(focusAgent, position);
        AvGetFacing(focusAgent, facing);
        if (m_orbitOn != 0.0f) GmCamAddYaw(state, elapsed * GM_CAM_ORBIT_RATE * m_direction, false);
        // A body lies on the ground: the camera comes down to it.
        const float wanted = (AvCharGetFlags(focusAgent) & GM_CAM_AGENT_DEAD) ? 0.0f : -0.92f * AvGetHeight(focusAgent);
        const float step = GM_CAM_HEIGHT_SPEED * elapsed;
        m_height = wanted > m_height ? std::fmin(wanted, m_height + step) : std::fmax(wanted, m_height - step);
        state.targetHeightOffset = m_height;
        GmCamSolve(state, elapsed, 0.2f, {position[0], position[1], position[2]}, {facing[0], facing[1]},
                   GmCamGetFovSetting());
        return 1;
    }

    void OnExit(GmCamState& state) override { state.minDistance = 25.0f; }

    void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) override {
        TakeOver(state);
        GmCamBaseLook(state, buttons, delta);
    }

    void OnZoom(GmCamState& state, float amount) override {
        TakeOver(state);
        GmCamBaseZoom(state, amount);
    }

private:
    // Any input stops the orbit and frees the pitch from the curve, so the player's view stays.
    void TakeOver(GmCamState& state) {
        m_orbitOn = 0.0f;
        state.pitchMode = 1;
    }

    float m_facingYaw;
    float m_direction;
    float m_orbitOn = 1.0f;
    float m_height = 0.0f;
};

}  // namespace

GmCamController* GmCamCreateOrbit(GmCamState& state, uint32_t focusAgent) {
    return new GmCamControllerOrbit(state, focusAgent);
}
