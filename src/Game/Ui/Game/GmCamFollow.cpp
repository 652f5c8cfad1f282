#include <cmath>

#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Game/GmCamModes.h"

// The default camera (mode 0): behind the controlled character, turning with it while it
// walks, the character turning with the camera when the player looks around; zooming all the
// way in enters first person.

namespace {

constexpr uint32_t GM_CAM_AGENT_LOW_LOOK = 0x2000;  // status flag: look at a third of the height

class GmCamControllerFollow : public GmCamControllerChar {
public:
    GmCamControllerFollow(GmCamState& state, uint32_t lookAgent) : m_lookAgent(lookAgent) {
        GmCamResumePersistent(state);
        // A camera built while the player is not turning it faces the way the character does.
        if (state.sinceLook >= 0.25f && state.sinceReset >= 0.25f) {
            float facing[2];
            CharCliGetControlledFacing(facing);
            state.targetYaw = std::atan2(facing[1], facing[0]);
            state.m_persistentAngle = state.targetYaw;
            GmCamWrapYaw(state);
        }
    }

    int Update(GmCamState& state, float elapsed, uint32_t focusAgent) override {
        if (!focusAgent || !AvValidate(focusAgent)) return 0;
        GmCamFirstPersonExitCheck(state, elapsed, *this, m_buffs);
        float facing[2];
        AvGetFacing(focusAgent, facing);
        const MathVec2 direction = {facing[0], facing[1]};
        const float heightScale = (AvCharGetFlags(focusAgent) & GM_CAM_AGENT_LOW_LOOK) ? 0.33f : 0.92f;
        const MathVec3 lookAt = GmCamCharLookAt(focusAgent, m_buffs, heightScale);

        float rate = GM_CAM_BASE_RATE;
        if (!GmCamLookAgentTurn(state, focusAgent, m_lookAgent, &rate)) {
            // The player looked or clicked since last starting a key turn: the camera follows
            // only once it lines up with the character again.
            if (state.sinceLook <= state.sinceTurn || state.sinceClick <= state.sinceTurn) {
                m_autoFollow = GmCamIsAligned(state);
            } else {
                m_autoFollow = m_autoFollow || GmCamIsAligned(state);
                if (m_autoFollow) {
                    CharCliSetDesiredFacing(direction.x, direction.y);
                    if (CharCliControlledHadRecentInput()) GmCamFaceDirection(state, direction);
                }
            }
            if (FeatureIsEnabled(FEATURE_CAMERA_FOLLOWS_PLAYER)) GmCamFaceDirection(state, direction);
        }
        GmCamApplyLimits(state, m_buffs);
        GmCamSolve(state, elapsed, rate, lookAt, direction, GmCamGetFovSetting());
        return 1;
    }

    void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) override {
        GmCamFollowLook(state, buttons, delta);
    }

    void OnZoom(GmCamState& state, float amount) override {
        if (GmCamIsFirstPerson()) {
            GmCamFirstPersonZoom(amount);
            return;
        }
        GmCamBaseZoom(state, amount);
        GmCamTurnCharacter(state);
        if (state.targetDistance == 25.0f) GmCamEnterFirstPerson();
    }

private:
    uint32_t m_lookAgent;
    bool m_autoFollow = true;
};

}  // namespace

GmCamController* GmCamCreateFollow(GmCamState& state, uint32_t lookAgent) {
    return new GmCamControllerFollow(state, lookAgent);
}
