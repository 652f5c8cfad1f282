/*
 * Stands in for the rig under the mode controllers, so a test can watch what a controller asks for
 * without the rig acting on it. Solves are recorded in the knobs, while switches, chat messages
 * and key registrations go to the call log. The point smoother is the one piece that really moves
 * something.
 */
#include "support/fakes/FakeGmCamRig.h"

#include <cmath>
#include <string>

#include "Engine/Frame/FrameKey.h"
#include "Game/Comm/CommCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamInternal.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"

FakeGmCamRigKnobs g_fakeGmCamRig;

float GmCamGetFovSetting() { return g_fakeGmCamRig.fov; }
float GmCamGetSensitivitySetting() { return g_fakeGmCamRig.sensitivity; }
uint32_t GmCamGetMarker() { return 0; }

void GmCamSetSwitch(uint32_t camSwitch, bool on) {
    CallLogAdd("SetSwitch(" + std::to_string(camSwitch) + "," + std::to_string(on ? 1 : 0) + ")");
}

// The state is left as the controller wrote it, and the solves stay in call order.
void GmCamSolve(GmCamState&, float, float rate, const MathVec3& lookAt, const MathVec2& initialDirection,
                float fovTarget) {
    g_fakeGmCamRig.solves.push_back({rate, lookAt, initialDirection, fovTarget});
}

// A flat curve: the controllers' own steps are what the tests watch.
float GmCamPitchForDistance(const GmCamState& state, float) { return state.targetPitch; }

// The point glides at the rate, no faster than the speed allows, as the rig's smoother does
// without its snap.
void GmCamSmootherUpdate(GmCamSmoother& smoother, float elapsed, float maxSpeed, float rate, const MathVec3& input,
                         bool) {
    smoother.last = input;
    // The share of the gap covered this step, held to 0 through 1 so a long frame cannot
    // overshoot: elapsed 0.1 at rate 5 covers half, at rate 20 the whole.
    const float f = std::fmin(std::fmax(elapsed * rate, 0.0f), 1.0f);
    MathVec3 step = {(input.x - smoother.current.x) * f, (input.y - smoother.current.y) * f,
                     (input.z - smoother.current.z) * f};
    const float length = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
    // Shortens the step but keeps its direction. With elapsed 0.1 and a maxSpeed of 100 the limit
    // is 10, so a step of 50 is scaled by 0.2.
    if (length > elapsed * maxSpeed) {
        const float scale = elapsed * maxSpeed / length;
        step = {step.x * scale, step.y * scale, step.z * scale};
    }
    smoother.current = {smoother.current.x + step.x, smoother.current.y + step.y, smoother.current.z + step.z};
}

// Only last follows the input; current stays where the test or controller put it.
void GmCamSphereSmootherUpdate(GmCamSmoother& smoother, float, const MathVec3& input, const MathVec3&) {
    CallLogAdd("SphereSmoother");
    smoother.last = input;
}

bool FeatureIsEnabled(uint32_t feature) { return g_fakeGmCamRig.features.count(feature) != 0; }

void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText) {
    CallLogAdd("Chat(" + std::to_string(commType) + ") " + FrameTestReadableText(codedText));
}

void FrameRegisterKey(uint32_t frameId, uint32_t key, uint32_t flags) {
    CallLogAdd("RegisterKey(" + std::to_string(frameId) + "," + std::to_string(key) + "," + std::to_string(flags) + ")");
}
