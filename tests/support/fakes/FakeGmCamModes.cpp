/*
 * Builds the same recording controller for each mode, told apart by a mode number that picks its
 * name in the log. Update copies the knobs into the camera state and then runs GmCamSolve on it,
 * so the camera's own rig code still does the placing. The other hooks write a log line and leave
 * the state untouched.
 */
#include "support/fakes/FakeGmCamModes.h"

#include <cstdio>
#include <string>

#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamInternal.h"
#include "support/CallLog.h"

FakeGmCamModeKnobs g_fakeGmCamModes;

namespace {

// Indexed by the controller's mode number without a bounds check, so the names must stay in the
// order of the GM_CAM_MODE_ values.
const char* const MODE_NAMES[] = {"follow", "cinematic", "orbit", "free", "stick",
                                  "movement", "facing", "point", "observer", "escort"};

class CFakeController : public GmCamController {
public:
    explicit CFakeController(uint32_t mode) : m_mode(mode) {
        ++g_fakeGmCamModes.created;
        Log("create");
    }
    ~CFakeController() override = default;
    int Update(GmCamState& state, float elapsed, uint32_t) override {
        // Returns before the state is touched, so a frame without a camera keeps the flags and
        // distance of the one before.
        if (!g_fakeGmCamModes.camera) return 0;
        // The hold and invert bits survive from the state; the rest are replaced by the knob's
        // flags, so bits set elsewhere do not last past an Update.
        state.flags = (state.flags & (GM_CAM_FLAG_HOLD | GM_CAM_FLAG_INVERT_Y)) | g_fakeGmCamModes.flags;
        if (g_fakeGmCamModes.distance > 0.0f) {
            state.pitchMode = 1;
            // Current and target values are set together, leaving no gap between them to ease
            // across. This has to come before GmCamSolve, which works from the state.
            state.distance = state.targetDistance = g_fakeGmCamModes.distance;
            state.pitch = state.targetPitch = 0.0f;
        }
        GmCamSolve(state, elapsed, GM_CAM_BASE_RATE, g_fakeGmCamModes.lookAt, {1.0f, 0.0f}, GmCamGetFovSetting());
        return 1;
    }
    void OnBuffAdded(uint32_t skillId) override { Log("buff+", std::to_string(skillId)); }
    void OnExit(GmCamState&) override { Log("exit"); }
    void OnLook(GmCamState&, uint32_t buttons, const MathVec2& delta) override {
        char text[64];
        // %g drops trailing zeros, so buttons 1 with a delta of (0.5, 2.0) is logged as "1 0.5 2".
        snprintf(text, sizeof(text), "%u %g %g", buttons, delta.x, delta.y);
        Log("look", text);
    }
    void OnZoom(GmCamState&, float amount) override {
        char text[32];
        snprintf(text, sizeof(text), "%g", amount);
        Log("zoom", text);
    }
    void OnBuffRemoved(uint32_t skillId) override { Log("buff-", std::to_string(skillId)); }

private:
    void Log(const char* what, const std::string& rest = "") {
        // The second space is added with the rest only, so tests match "exit orbit" without a
        // trailing blank and "buff+ orbit 42" with the skill.
        CallLogAdd(std::string(what) + " " + MODE_NAMES[m_mode] + (rest.empty() ? "" : " " + rest));
    }
    uint32_t m_mode;
};

}  // namespace

GmCamController* GmCamCreateFollow(GmCamState&, uint32_t) { return new CFakeController(GM_CAM_MODE_FOLLOW); }
GmCamController* GmCamCreateOrbit(GmCamState&, uint32_t) { return new CFakeController(GM_CAM_MODE_ORBIT); }
GmCamController* GmCamCreateStick(GmCamState&, uint32_t) { return new CFakeController(GM_CAM_MODE_STICK); }
GmCamController* GmCamCreateMovement(GmCamState&) { return new CFakeController(GM_CAM_MODE_MOVEMENT); }
GmCamController* GmCamCreateFacing(GmCamState&) { return new CFakeController(GM_CAM_MODE_FACING); }
GmCamController* GmCamCreateEscort(GmCamState&) { return new CFakeController(GM_CAM_MODE_ESCORT); }
GmCamController* GmCamCreateCinematic(GmCamState&) { return new CFakeController(GM_CAM_MODE_CINEMATIC); }
GmCamController* GmCamCreateFree(GmCamState&) { return new CFakeController(GM_CAM_MODE_FREE); }
GmCamController* GmCamCreatePoint(GmCamState&, uint32_t, uint32_t) { return new CFakeController(GM_CAM_MODE_POINT); }
GmCamController* GmCamCreateObserver(GmCamState&, uint32_t, uint32_t) {
    return new CFakeController(GM_CAM_MODE_OBSERVER);
}
