/*
 * Keeps the camera behind a walking character by passing the controlled character's facing to
 * GmCamFaceDirection and then solving the frame around the look-at point. Creating the controller
 * brings back the persistent view. Input handlers change only targets and the first-person sum;
 * Update acts on them in the next frame.
 */
#include <cmath>

#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Ui/Game/GmCamModes.h"

// The camera while movement keys are held (mode 5): it swings in behind the direction the
// character client walks the character, quickly, unless the player holds the view.

namespace {

constexpr float GM_CAM_MOVEMENT_RATE = 8.0f;

class GmCamControllerMovement : public GmCamControllerChar {
public:
    explicit GmCamControllerMovement(GmCamState& state) { GmCamResumePersistent(state); }

    int Update(GmCamState& state, float elapsed, uint32_t focusAgent) override {
        if (!focusAgent || !AvValidate(focusAgent)) return 0;
        GmCamFirstPersonExitCheck(state, elapsed, *this, m_buffs);
        const MathVec3 lookAt = GmCamCharLookAt(focusAgent, m_buffs, 0.92f);
        float facing[2];
        CharCliGetControlledFacing(facing);
        const MathVec2 direction = {facing[0], facing[1]};
        // Turning waits until a quarter second has passed since both the last look and the last
        // reset, so it does not pull against the player's mouse.
        if (state.sinceLook > 0.25f && state.sinceReset > 0.25f && !(state.flags & GM_CAM_FLAG_HOLD))
            GmCamFaceDirection(state, direction);
        m_elapsed += elapsed;
        GmCamIdleZoom(state, elapsed);
        // Follows the exit check, so a frame that ends first person is already solved with the
        // wider limits.
        GmCamApplyLimits(state, m_buffs);
        GmCamSolve(state, elapsed, GM_CAM_MOVEMENT_RATE, lookAt, direction, GmCamGetFovSetting());
        return 1;
    }

    void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) override {
        GmCamFollowLook(state, buttons, delta);
    }

    void OnZoom(GmCamState& state, float amount) override {
        if (GmCamIsFirstPerson())
            GmCamFirstPersonZoom(amount);
        else
            GmCamBaseZoom(state, amount);
    }

private:
    float m_elapsed = 0.0f;
};

}  // namespace

GmCamController* GmCamCreateMovement(GmCamState& state) { return new GmCamControllerMovement(state); }
