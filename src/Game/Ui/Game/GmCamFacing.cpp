#include <cmath>

#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Game/GmCamModes.h"

// The cameras of mouse steering (mode 6) and of the left stick (mode 4): they swing slowly in
// behind the way the character faces; the stick camera lets the player turn it and holds the
// view while the stick points straight ahead or back.

namespace {

constexpr float GM_CAM_FACING_RATE = 0.8f;
constexpr float GM_CAM_STICK_RATE = 0.7f;
constexpr float GM_CAM_STICK_SNAP_RATE = 8.0f;

class GmCamControllerFacing : public GmCamControllerChar {
public:
    explicit GmCamControllerFacing(GmCamState& state) { GmCamResumePersistent(state); }

    int Update(GmCamState& state, float elapsed, uint32_t focusAgent) override {
        if (!focusAgent || !AvValidate(focusAgent)) return 0;
        const MathVec3 lookAt = GmCamCharLookAt(focusAgent, m_buffs, 0.92f);
        const MathVec2 facing = AgentFacing(focusAgent);
        if (state.sinceLook > 0.25f && state.sinceReset > 0.25f) GmCamFaceDirection(state, facing);
        GmCamIdleZoom(state, elapsed);
        GmCamApplyLimits(state, m_buffs);
        GmCamSolve(state, elapsed, GM_CAM_FACING_RATE, lookAt, facing, GmCamGetFovSetting());
        return 1;
    }

    // The next camera starts from where this one looks now, not where it was heading.
    void OnExit(GmCamState& state) override {
        GmCamSnapYaw(state, GmCamViewYaw(state));
        GmCamRestoreLimits(state, m_buffs);
    }

    void OnLook(GmCamState&, uint32_t, const MathVec2&) override {}
    void OnZoom(GmCamState&, float) override {}

protected:
    static MathVec2 AgentFacing(uint32_t agent) {
        float facing[2];
        AvGetFacing(agent, facing);
        return {facing[0], facing[1]};
    }
};

class GmCamControllerStick : public GmCamControllerFacing {
public:
    GmCamControllerStick(GmCamState& state, uint32_t lookAgent)
        : GmCamControllerFacing(state),
          m_lookAgent(lookAgent),
          m_realign(state.sinceLook < 1.0f || state.sinceReset < 1.0f) {}

    int Update(GmCamState& state, float elapsed, uint32_t focusAgent) override {
        if (!focusAgent || !AvValidate(focusAgent)) return 0;
        const MathVec3 lookAt = GmCamCharLookAt(focusAgent, m_buffs, 0.92f);
        const MathVec2 facing = AgentFacing(focusAgent);
        float rate = GM_CAM_STICK_RATE;
        if (!GmCamLookAgentTurn(state, focusAgent, m_lookAgent, &rate)) {
            // Straight ahead or back on the stick, or the player just turned the camera: the
            // view holds, so walking back does not spin it round.
            const bool manual = state.sinceLook < 1.0f || state.sinceReset < 1.0f ||
                                m_stick.y < m_backwardThreshold || m_stick.y > m_forwardThreshold;
            if (!manual) {
                GmCamFaceDirection(state, facing);
            } else {
                if (!m_realign) GmCamSnapYaw(state, GmCamViewYaw(state));
                rate = GM_CAM_STICK_SNAP_RATE;
            }
            m_realign = manual;
        }
        GmCamApplyLimits(state, m_buffs);
        GmCamSolve(state, elapsed, rate, lookAt, facing, GmCamGetFovSetting());
        return 1;
    }

    void OnStick(const MathVec2& direction) override {
        float lengthSq = direction.x * direction.x + direction.y * direction.y;
        if (lengthSq <= 0.0f) {
            m_stick = {0.0f, 0.0f};
            return;
        }
        MathFastRecipSqrt(&lengthSq);
        m_stick = {direction.x * lengthSq, direction.y * lengthSq};
    }

    // The rig smooths the stick's turns.
    void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) override {
        if (m_lookAgent || !(buttons & 0x4)) return;
        const float rate = -GM_CAM_MOUSE_LOOK_RATE * GmCamGetSensitivitySetting();
        if (delta.x != 0.0f) GmCamAddYaw(state, delta.x * rate, false);
        if (delta.y != 0.0f) GmCamAddPitch(state, delta.y * rate, false);
    }

private:
    uint32_t m_lookAgent;
    bool m_realign;
    float m_forwardThreshold = 0.9659258f;    // cos 15°
    float m_backwardThreshold = -0.8660254f;  // -cos 30°
    MathVec2 m_stick = {0.0f, 0.0f};
};

}  // namespace

GmCamController* GmCamCreateFacing(GmCamState& state) { return new GmCamControllerFacing(state); }

GmCamController* GmCamCreateStick(GmCamState& state, uint32_t lookAgent) {
    return new GmCamControllerStick(state, lookAgent);
}
