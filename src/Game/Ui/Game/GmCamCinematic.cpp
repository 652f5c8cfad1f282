#include "Base/Rtl/Err.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamModes.h"

// The cinematic camera (mode 1): the running cut-scene's camera, glided or cut as the script
// says; when the script ends it hands the camera back by clearing its switch.

namespace {

constexpr uint32_t GM_CAM_CINE_ENDED = 0x1;
constexpr uint32_t GM_CAM_CINE_SMOOTH = 0x2;

class GmCamControllerCinematic : public GmCamController {
public:
    int Update(GmCamState& state, float elapsed, uint32_t) override {
        float p[3], t[3];
        float fov = 0.0f;
        uint32_t flags = 0;
        CiCliGetCamera(elapsed, p, t, &fov, &flags);
        const MathVec3 position = {p[0], p[1], p[2]}, target = {t[0], t[1], t[2]};
        // The cinematic client keeps its field of view within its own bounds.
        ASSERT_TEXT(fov != 0.0f, "fov != 0.0f");
        const MathVec3 mirror = {2.0f * target.x - position.x, 2.0f * target.y - position.y, target.z};
        if (flags & GM_CAM_CINE_SMOOTH) {
            GmCamSphereSmootherUpdate(state.position, elapsed, position, target);
            GmCamSphereSmootherUpdate(state.mirror, elapsed, mirror, target);
            GmCamSmootherUpdate(state.lookAt, elapsed, GM_CAM_UNSET, 10.0f, target, true);
            GmCamFovSmootherUpdate(&state.fov, &state.fovTarget, elapsed, fov);
        } else {
            state.position.current = state.position.last = position;
            state.mirror.current = state.mirror.last = mirror;
            state.lookAt.current = state.lookAt.last = target;
            state.fov = state.fovTarget = fov;
        }
        // Clearing the switch replaces this controller: nothing of it may be touched after.
        if (flags & GM_CAM_CINE_ENDED) GmCamSetSwitch(GM_CAM_SWITCH_CINEMATIC, false);
        return 1;
    }

    void OnLook(GmCamState&, uint32_t, const MathVec2&) override {}
    void OnZoom(GmCamState& state, float amount) override { GmCamBaseZoom(state, amount); }
};

}  // namespace

GmCamController* GmCamCreateCinematic(GmCamState&) { return new GmCamControllerCinematic; }
