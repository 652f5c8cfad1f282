// What the gamepad files share. Interactive thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Gr/GrMat.h"

namespace IFrame {

constexpr uint32_t GAMEPAD_PAGES = OS_GAMEPAD_MODIFIER_COUNT;
constexpr uint32_t GAMEPAD_TAP_MS = 250;          // released sooner: the tap key; held longer: the hold key
constexpr uint32_t GAMEPAD_MOUSE_IDLE_MS = 2000;  // a gamepad input this long after the mouse takes over
constexpr uint32_t GAMEPAD_RECENT_MS = 1000;      // mouse use this soon after the gamepad is ignored
constexpr uint32_t GAMEPAD_KEY_CONSUMED = (uint32_t)-1;
constexpr uint32_t GAMEPAD_DOUBLE_CLICK_MS = 400;  // a second A press sooner is a double click
constexpr float GAMEPAD_FOCUS_RADIUS = 20.0f;      // the focus group follows the frame this near the cursor
constexpr float GAMEPAD_SCROLL_RATE = 1.2f;        // wheel units per millisecond at full tilt

struct FrameGamepadPending {
    uint32_t button;
    uint32_t holdKey;
    uint32_t tapKey;
    uint32_t elapsedMs;
};

struct FrameGamepadFlick {
    float smoothed = 0.0f;
    float elapsed = 0.0f;
    uint32_t state = 1;
    MathVec2 direction = {0, 0};
    uint32_t anchor = 0;
    bool changed = false;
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
    // Cursor mode and what it rests on.
    bool padActive = false;     // a gamepad is active
    bool cursorWanted = false;  // the gamepad took over from the mouse
    bool forcedCursor = false;  // FrameGamepadToggleCursor
    bool cursorMode = false;
    std::vector<uint32_t> users;         // enabled frames (targets of the search without a container)
    std::vector<uint32_t> pendingUsers;  // enabled frames not yet given the focus
    uint32_t focus = 0;                  // the gamepad focus: a group frame or 0
    uint32_t snapTarget = 0;             // a snap waiting for its frame's layout
    struct ModalEntry {
        uint32_t frameId;
        uint32_t savedFocus;
    };
    std::vector<ModalEntry> modalStack;
    // The cursor frame: an overlay with the art, and its child that shows the hovered
    // frame's cursor picture.
    uint32_t cursorFrame = 0;
    uint32_t overlayFrame = 0;
    const char16_t* artFile = nullptr;  // copied into artName
    std::u16string artName;
    MathVec2 artDims = {0, 0};
    MathVec2 hotspotOffset = {0, 0};  // from the cursor point to the cursor frame's corner
    float overlaySize = 1.0f;
    float radius = 1.0f;  // of the pointer's near search
    HGrTexture overlayTexture = nullptr;
    HGrMaterial overlayMaterial = nullptr;
    MathVec2 point = {0, 0};  // the cursor point (frame units)
    MathVec2 left = {0, 0}, right = {0, 0};
    float currentSpeed = 0.0f;
    bool moved = false;        // a snap moved the cursor: the pointer follows at the next tick
    bool held = false;         // button A holds the cursor's click
    bool clickPaired = false;  // the last A press may pair with the next into a double click
    uint32_t lastClickMs = 0;
    FrameGamepadFlick flick;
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
bool FrGamepadFlickDetect(FrameGamepadFlick* f, float seconds, const MathVec2* stick, uint32_t pointerFrame,
                          float threshold, float maxSeconds, uint32_t* dir);

// Cursor mode (FramePadCursor.cpp): re-evaluated whenever what it rests on changes.
void FrGamepadUpdateCursorMode();
// A frame is no cursor user any more (FramePadPart.cpp, as the focus below).
void FrGamepadRemoveUser(uint32_t frameId);
// The gamepad focus becomes G (0 none): the active table is the default one with G's overrides.
void FrGamepadSetFocus(uint32_t groupId);
// Snaps the cursor onto the frame (waits for its layout); places the cursor at a point.
void FrGamepadSnap(Frame* frame);
void FrGamepadPlaceCursor(const MathVec2* point);
// The snap of a small frame with FRAME_GAMEPAD_AUTO_SNAP under the cursor; true when it snapped.
bool FrGamepadAutoSnap(Frame* frame, bool force);
// The frame the pointer is on: the drop target during a drag, else the mouse focus.
Frame* FrGamepadPointerFrame();
// The cursor frame's rect (R2 of the search).
MathRect FrGamepadCursorRect();
// The modal frame on top of this module's stack, or null.
Frame* FrGamepadTopModal();
// A directional move from the cursor; true when it counts as done.
bool FrGamepadNavigate(uint32_t dir);
// The cursor's per-tick work in cursor mode (flicks, snaps, motion, scrolling, focus).
void FrGamepadCursorTick(uint32_t ms);

}  // namespace IFrame
