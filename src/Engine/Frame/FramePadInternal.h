// What the gamepad files share. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRecord.h"

namespace IFrame {

constexpr uint32_t GAMEPAD_PAGES = OS_GAMEPAD_MODIFIER_COUNT;
constexpr uint32_t GAMEPAD_TAP_MS = 250;          // released sooner: the tap key; held longer: the hold key
constexpr uint32_t GAMEPAD_MOUSE_IDLE_MS = 2000;  // a gamepad input this long after the mouse takes over
constexpr uint32_t GAMEPAD_RECENT_MS = 1000;      // mouse use this soon after the gamepad is ignored
constexpr uint32_t GAMEPAD_KEY_CONSUMED = (uint32_t)-1;

struct FrameGamepadPending {
    uint32_t button;
    uint32_t holdKey;
    uint32_t tapKey;
    uint32_t elapsedMs;
};

struct FrameGamepadState {
    bool support = false;
    bool active = false;
    int32_t activeIndex = -1;
    FrameGamepadBinding defaults[GAMEPAD_PAGES][GAMEPAD_BUTTON_COUNT] = {};
    FrameGamepadBinding table[GAMEPAD_PAGES][GAMEPAD_BUTTON_COUNT] = {};
    bool overridden = false;  // the gamepad focus's overrides are in the active table
    bool latch = false;
    uint32_t axisRoles[GAMEPAD_PAGES][GAMEPAD_AXIS_COUNT] = {};
    uint32_t modifierKeys[OS_GAMEPAD_MODIFIER_COUNT] = {};
    std::vector<uint32_t> modifierStack{FRAME_GAMEPAD_MODIFIER_NONE};
    uint32_t buttonKey[GAMEPAD_BUTTON_COUNT] = {};  // GAMEPAD_KEY_CONSUMED: the press was taken
    std::vector<FrameGamepadPending> pending;
    uint32_t lastInputMs = 0;
    uint32_t lastTickMs = 0;
    bool anyInput = false;  // a gamepad input was seen
    uint32_t nextOrder = 0;
    // The flick detector.
    float flickThreshold = 0.8f;
    float flickMaxSeconds = 0.3f;
    float autoSnapArea = 10000.0f;
    float speed = 1.0f;
    float acceleration = 0.0f;
    float deadzoneX = 0.05f, deadzoneY = 0.05f;
};

FrameGamepadState& FrGamepadState();

// One candidate of a directional move: the query's span across the move {min, max} and
// its extent along it, the candidate's outer rect and margin. Returns false when the
// candidate is rejected, else its gap and overlap.
enum FrameGamepadDir : uint32_t {
    FRAME_GAMEPAD_DIR_LEFT = 0,
    FRAME_GAMEPAD_DIR_RIGHT = 1,
    FRAME_GAMEPAD_DIR_UP = 2,
    FRAME_GAMEPAD_DIR_DOWN = 3,
    FLICK_DIR_COUNT = 4
};
struct FrameGamepadScore {
    float gap;
    float overlap;
};
// query is the rect the move starts from (R1), cursor the cursor frame's rect (R2), used
// instead when the candidate lies strictly inside R1. flicks: the candidate takes
// FRAME_GAMEPAD_FLICKS (it counts even when it contains R1).
bool FrGamepadScore(uint32_t dir, const MathRect* query, const MathRect* cursor, const MathRect* candidate,
                    float margin, bool flicks, FrameGamepadScore* out);
// Whether `score` beats `best` (none: always).
bool FrGamepadBetter(const FrameGamepadScore* score, const FrameGamepadScore* best);

// The flick detector over the left stick: fed every tick; reports a flick and its
// direction. pointerFrame is the frame under the pointer (0 none); *changed tells whether
// it changed while the stick was pushed.
struct FrameGamepadFlick {
    float smoothed = 0.0f;
    float elapsed = 0.0f;
    uint32_t state = 1;
    MathVec2 direction = {0, 0};
    uint32_t anchor = 0;
    bool changed = false;
};
bool FrGamepadFlickDetect(FrameGamepadFlick* f, float seconds, const MathVec2* stick, uint32_t pointerFrame,
                          float threshold, float maxSeconds, uint32_t* dir);

}  // namespace IFrame
