/*
 * Key events and frames meet in a held-key mask and a speed multiplier, both file statics that
 * outlive a controller: the key functions write them and Update reads them. Each frame Update
 * turns the shared camera state's yaw and pitch, moves its own point along the view that was last
 * solved, then hands that point to GmCamSolve as the place to look at. The map setting and state
 * flags changed on construction are undone in OnExit, so the two must stay paired.
 */
#include <cmath>

#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Map/Map.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Comm/CommCli.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamModes.h"

// The developers' free camera (mode 3): flies through the map on keys, speeding up while a
// key is held, through props and terrain, and prints where it stands into the chat.

namespace {

enum : uint32_t {
    FREE_KEY_FORWARD = 0x1,
    FREE_KEY_BACK = 0x2,
    FREE_KEY_LEFT = 0x4,
    FREE_KEY_RIGHT = 0x8,
    FREE_KEY_UP = 0x10,
    FREE_KEY_DOWN = 0x20,
    FREE_KEY_PRINT = 0x40,
    FREE_KEY_TURN_LEFT = 0x80,
    FREE_KEY_TURN_RIGHT = 0x100,
    FREE_KEY_PITCH_UP = 0x200,
    FREE_KEY_PITCH_DOWN = 0x400,
    // The union of the six movement bits; FREE_KEYS_TURN joins the four from 0x80 to 0x400. The
    // print bit 0x40 is in neither, so holding it speeds nothing up.
    FREE_KEYS_MOVE = 0x3F,
    FREE_KEYS_TURN = 0x780,
};

// A key code of the frame system, its bit and the bit of the opposite key it cancels.
struct FreeKey {
    uint32_t code;
    uint32_t bit;
    // 0 for a key without an opposite, which then clears nothing.
    uint32_t partner;
};

constexpr FreeKey FREE_KEYS[] = {
    {87, FREE_KEY_FORWARD, FREE_KEY_BACK},         {83, FREE_KEY_BACK, FREE_KEY_FORWARD},
    {65, FREE_KEY_LEFT, FREE_KEY_RIGHT},           {68, FREE_KEY_RIGHT, FREE_KEY_LEFT},
    {27, FREE_KEY_UP, FREE_KEY_DOWN},              {26, FREE_KEY_DOWN, FREE_KEY_UP},
    {0, FREE_KEY_PRINT, 0},                        {81, FREE_KEY_TURN_LEFT, FREE_KEY_TURN_RIGHT},
    {69, FREE_KEY_TURN_RIGHT, FREE_KEY_TURN_LEFT}, {50, FREE_KEY_PITCH_UP, FREE_KEY_PITCH_DOWN},
    {90, FREE_KEY_PITCH_DOWN, FREE_KEY_PITCH_UP},
};
constexpr uint32_t FREE_KEY_SLOWER = 7;
constexpr uint32_t FREE_KEY_FASTER = 8;
// Must hold every code of FREE_KEYS as well as the two speed keys.
constexpr uint32_t FREE_KEY_REGISTER_ORDER[] = {87, 65, 83, 68, 81, 69, 50, 90, 27, 26, 0, 7, 8};

// This is 0.05° per unit: 2.5° per second at speed 50 and 250° per second at 5000.
constexpr float FREE_TURN_RATE = 0.0008726647f;  // rad per second per unit of turn speed
constexpr float FREE_SPEED_MIN = 50.0f;
constexpr float FREE_SPEED_MAX = 5000.0f;
constexpr float FREE_SPEED_UP = 1750.0f;  // per second while a key is held
constexpr float FREE_SPEED_DOWN = 3500.0f;
constexpr float FREE_DEGREES = 57.2957763671875f;
constexpr uint32_t FREE_PRINT_TEXT = 8;      // the text that shows one literal string
constexpr uint32_t FREE_PRINT_CHANNEL = 10;  // the chat channel of the print
constexpr uint32_t FREE_PRINT_CHARS = 256;

uint32_t s_freeCamKeys;
// Scales the bounds and the acceleration alike, so the ramp takes the same time at any setting:
// (5000 - 50) / 1750, about 2.8 seconds from slowest to fastest.
float s_freeCamSpeed = 1.0f;

const FreeKey* FindFreeKey(uint32_t code) {
    for (const FreeKey& key : FREE_KEYS)
        if (key.code == code) return &key;
    return nullptr;
}

// Held keys speed up to 100 times the slowest; released, the speed falls twice as fast.
float FreeAccelerate(float speed, bool held, float k, float elapsed) {
    if (held) return std::fmin(speed + FREE_SPEED_UP * k * elapsed, FREE_SPEED_MAX * k);
    return std::fmax(speed - FREE_SPEED_DOWN * k * elapsed, FREE_SPEED_MIN * k);
}

class GmCamControllerFree : public GmCamController {
public:
    // The point flown starts where the camera stood, not at what it looked at, and is copied
    // before the body lets GmCamResumePersistent change the state.
    explicit GmCamControllerFree(GmCamState& state) : m_position(state.position.current) {
        GmCamResumePersistent(state);
        state.targetHeightOffset = 0.0f;
        state.flags |= GM_CAM_FLAG_NO_COLLISION | GM_CAM_FLAG_NO_TERRAIN;
        MapSetTerrainBudget(1);
    }

    int Update(GmCamState& state, float elapsed, uint32_t focusAgent) override {
        // Even this camera needs a valid focus agent; without one the keys move nothing and both
        // speeds stay as they are.
        if (!focusAgent || !AvValidate(focusAgent)) return 0;
        const float k = s_freeCamSpeed;
        const uint32_t keys = s_freeCamKeys;
        const float turn = FREE_TURN_RATE * m_turnSpeed * elapsed;
        if (keys & FREE_KEY_TURN_LEFT) GmCamAddYaw(state, turn, true);
        if (keys & FREE_KEY_TURN_RIGHT) GmCamAddYaw(state, -turn, true);
        if (keys & FREE_KEY_PITCH_UP) GmCamAddPitch(state, turn, true);
        if (keys & FREE_KEY_PITCH_DOWN) GmCamAddPitch(state, -turn, true);

        // Taken from the smoothed points of the last solve, not from the target angles, so flight
        // follows the picture on screen and this frame's turn keys count only after the next
        // solve.
        MathVec3 view = {state.lookAt.current.x - state.position.current.x,
                         state.lookAt.current.y - state.position.current.y,
                         state.lookAt.current.z - state.position.current.z};
        float scale = view.x * view.x + view.y * view.y + view.z * view.z;
        MathFastRecipSqrt(&scale);
        view = {view.x * scale, view.y * scale, view.z * scale};
        const float step = m_moveSpeed * elapsed;
        if (keys & FREE_KEY_FORWARD) Move(view.x * step, view.y * step, view.z * step);
        if (keys & FREE_KEY_BACK) Move(-view.x * step, -view.y * step, -view.z * step);
        // Sideways steps use only the horizontal part of the view and are not rescaled, so they
        // shorten as it tilts: at 54° of pitch they cover about 0.59 of the step.
        if (keys & FREE_KEY_LEFT) Move(-view.y * step, view.x * step, 0.0f);
        if (keys & FREE_KEY_RIGHT) Move(view.y * step, -view.x * step, 0.0f);
        // Vertical keys move at a fifth of the flying speed, 1000 units per second when that is
        // 5000.
        if (keys & FREE_KEY_UP) Move(0.0f, 0.0f, -0.2f * step);
        if (keys & FREE_KEY_DOWN) Move(0.0f, 0.0f, 0.2f * step);

        // Speeds change after the moves, so a frame flies at the speed the previous one left.
        m_moveSpeed = FreeAccelerate(m_moveSpeed, keys & FREE_KEYS_MOVE, k, elapsed);
        m_turnSpeed = FreeAccelerate(m_turnSpeed, keys & FREE_KEYS_TURN, k, elapsed);
        // Set again here because limits in the state survive a change of controller; the escort
        // camera, for one, can leave 600 to 800 behind.
        state.minDistance = 25.0f;
        state.maxDistance = 900.0f;

        // One line per press of the print key, however long it is held.
        if (!(keys & FREE_KEY_PRINT)) {
            m_printed = false;
        } else if (!m_printed) {
            // Runs before GmCamSolve, so the line describes the previous frame's view.
            Print(state);
            m_printed = true;
        }
        GmCamSolve(state, elapsed, GM_CAM_BASE_RATE, m_position, {1.0f, 0.0f}, GM_CAM_FREE_FOV);
        return 1;
    }

    // The flags live in the shared state, so left set they would carry over into the next mode.
    void OnExit(GmCamState& state) override {
        MapSetTerrainBudget(0);
        state.flags &= ~(GM_CAM_FLAG_NO_COLLISION | GM_CAM_FLAG_NO_TERRAIN);
    }

    void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) override {
        GmCamFollowLook(state, buttons, delta);
    }

    void OnZoom(GmCamState& state, float amount) override {
        GmCamBaseZoom(state, amount);
        if (!(state.flags & GM_CAM_FLAG_HOLD)) GmCamTurnCharacter(state);
    }

private:
    void Move(float dx, float dy, float dz) {
        m_position.x += dx;
        m_position.y += dy;
        m_position.z += dz;
    }

    static void Print(const GmCamState& state) {
        const MathVec3& t = state.lookAt.current;
        const MathVec3& c = state.position.current;
        float distance = (t.x - c.x) * (t.x - c.x) + (t.y - c.y) * (t.y - c.y) + (t.z - c.z) * (t.z - c.z);
        MathSqrt(&distance);
        // The half turn makes this the bearing from the target back to the camera, brought into 0
        // to 360: looking along +x gives 0 - 180 = -180, printed as 180.
        float yaw = (std::atan2(t.y - c.y, t.x - c.x) - GM_CAM_HALF_TURN) * FREE_DEGREES;
        if (yaw < 0.0f) yaw += 360.0f;
        // Positive when looking down, since z grows downwards.
        const float pitch = std::asin((t.z - c.z) / distance) * FREE_DEGREES;
        char16_t line[FREE_PRINT_CHARS];
        StrPrintf(line, FREE_PRINT_CHARS,
                  u"TargetPos: (%.0f, %.0f, %.0f)    CameraPos: (%.0f, %0.f, %0.f)    Angle: (%.0f, %.0f)    "
                  u"ViewDistance: (%.0f)    Fov: (%.0f)",
                  (double)t.x, (double)t.y, (double)t.z, (double)c.x, (double)c.y, (double)c.z, (double)yaw,
                  (double)pitch, (double)distance, (double)(state.fov * FREE_DEGREES));
        CommCliShowCodedMessage(FREE_PRINT_CHANNEL, TextCodeFormat(FREE_PRINT_TEXT, TEXT_PARAM_STR1, line, TEXT_PARAM_END));
    }

    MathVec3 m_position;
    float m_moveSpeed = FREE_SPEED_MIN;
    float m_turnSpeed = FREE_SPEED_MIN;
    bool m_printed = false;
};

}  // namespace

GmCamController* GmCamCreateFree(GmCamState& state) { return new GmCamControllerFree(state); }

// Sets `consumed` but does not clear it, so the caller has to start it at false; the same holds
// for GmCamFreeKeyUp.
void GmCamFreeKeyDown(uint32_t keyCode, bool* consumed) {
    if (keyCode == FREE_KEY_SLOWER || keyCode == FREE_KEY_FASTER) {
        s_freeCamSpeed = keyCode == FREE_KEY_SLOWER ? s_freeCamSpeed * 0.75f : s_freeCamSpeed / 0.75f;
        *consumed = true;
        return;
    }
    const FreeKey* key = FindFreeKey(keyCode);
    if (!key) return;
    // The latest key of a pair wins: with 83 held, pressing 87 leaves only forward, and releasing
    // 87 does not bring back 83 until another key-down for it arrives.
    s_freeCamKeys = (s_freeCamKeys | key->bit) & ~key->partner;
    // The print key is the view's too: the camera only watches it.
    if (key->bit != FREE_KEY_PRINT) *consumed = true;
}

void GmCamFreeKeyUp(uint32_t keyCode, bool* consumed) {
    const FreeKey* key = FindFreeKey(keyCode);
    if (!key) return;
    s_freeCamKeys &= ~key->bit;
    if (key->bit != FREE_KEY_PRINT) *consumed = true;
}

void GmCamFreeRegisterKeys(uint32_t frame) {
    for (uint32_t code : FREE_KEY_REGISTER_ORDER) FrameRegisterKey(frame, code, 4);
}
