// What the camera mode controllers share: the look and zoom handlers every mode starts from,
// the turn towards a second agent, the look-at point of a character, the distance limits,
// first person, and the small state steps several controllers take. Interactive thread only;
// not for use outside the camera.
#pragma once

#include <cstdint>
#include <numbers>

#include "Game/Ui/Game/GmCamInternal.h"

constexpr float GM_CAM_HALF_TURN = std::numbers::pi_v<float>;
constexpr float GM_CAM_FULL_TURN = 2.0f * GM_CAM_HALF_TURN;
constexpr float GM_CAM_MOUSE_LOOK_RATE = 0.0013962634f;  // rad per unit of mouse input (0.08°)

// --- Input handlers -------------------------------------------------------------------------

// Buttons 0x4: yaw and pitch turn at once by the mouse-look rate; else 0x2 with a vertical
// delta: drag zoom, slower near the character when zooming in.
void GmCamBaseLook(GmCamState& state, uint32_t buttons, const MathVec2& delta);
// One wheel notch or zoom key (amount ±1) moves the target distance 93.75 units, at once.
void GmCamBaseZoom(GmCamState& state, float amount);
// The base look, and the character turns with the camera unless the player holds the view.
void GmCamFollowLook(GmCamState& state, uint32_t buttons, const MathVec2& delta);

// --- Follow helpers --------------------------------------------------------------------------

// When both agents are set and known: the target yaw looks from the agent towards the look
// agent and *tension (required) becomes 3. Returns 0 (nothing changed) otherwise.
int GmCamLookAgentTurn(GmCamState& state, uint32_t agent, uint32_t lookAgent, float* tension);
// The target yaw lies within 1° of the direction the character client holds for the
// controlled character.
bool GmCamIsAligned(const GmCamState& state);
// The controlled character turns to the camera's target yaw.
void GmCamTurnCharacter(const GmCamState& state);

// Skill ids whose buffs change where the follow cameras look.
constexpr uint32_t GM_CAM_SKILL_LOOK_AHEAD = 2504;  // ahead of the agent, wider zoom, no fade
constexpr uint32_t GM_CAM_SKILL_LOOK_HIGH = 3401;   // a higher look-at point

// The buffs of the controlled character a follow controller tracks.
struct GmCamBuffs {
    bool lookAhead = false;
    bool lookHigh = false;

    void Set(uint32_t skillId, bool on);
};

// The agent's position raised to where the camera looks at it: heightScale × its height above
// its feet, or the buffs' points.
MathVec3 GmCamCharLookAt(uint32_t agent, const GmCamBuffs& buffs, float heightScale);
// The distance limits of the follow cameras this frame (first person, the look-ahead buff or
// the usual ones), and the ones they leave behind on exit.
void GmCamApplyLimits(GmCamState& state, const GmCamBuffs& buffs);
void GmCamRestoreLimits(GmCamState& state, const GmCamBuffs& buffs);

// --- First person (survives camera resets and map changes) ----------------------------------

bool GmCamIsFirstPerson();
void GmCamEnterFirstPerson();
// A zoom step while in first person: zooming out adds up; zooming in does nothing.
void GmCamFirstPersonZoom(float amount);
// Every frame of the follow and movement cameras: after more than two quick notches out,
// first person ends and the controller zooms out one step; the notches decay 0.5 a second.
void GmCamFirstPersonExitCheck(GmCamState& state, float elapsed, GmCamController& controller,
                               const GmCamBuffs& buffs);

// --- State steps -----------------------------------------------------------------------------

// Look-at point minus camera position of the smoothers, in x-y; a component that is not a
// number (the smoothers unset) counts as -infinity.
MathVec2 GmCamViewDirection(const GmCamState& state);
float GmCamViewYaw(const GmCamState& state);
// Sets the target and current yaw (and the persistent one under GM_CAM_FLAG_PERSIST).
void GmCamSnapYaw(GmCamState& state, float yaw);
// The persistent view comes back: flags |= GM_CAM_FLAG_PERSIST, the persistent yaw and
// distance become the targets.
void GmCamResumePersistent(GmCamState& state);
// Idle zoom-in of the movement and facing cameras: 5 units a second down to 275 after a
// minute without activity, never once the player has zoomed.
void GmCamIdleZoom(GmCamState& state, float elapsed);
// angle brought into [-π, π] by one turn.
float GmCamWrapAngle(float angle);

// --- Controllers that follow the controlled character ---------------------------------------

// Tracks the character's camera buffs and leaves the usual limits behind on exit.
class GmCamControllerChar : public GmCamController {
public:
    void OnBuffAdded(uint32_t skillId) override { m_buffs.Set(skillId, true); }
    void OnBuffRemoved(uint32_t skillId) override { m_buffs.Set(skillId, false); }
    void OnExit(GmCamState& state) override { GmCamRestoreLimits(state, m_buffs); }

protected:
    GmCamBuffs m_buffs;
};
