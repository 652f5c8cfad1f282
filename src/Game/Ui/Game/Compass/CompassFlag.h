// The compass's flag command mode as plain state: which command waits to be placed, the key
// waiting for its second press, and whether a drag must start. Each step answers what the
// frame has to do (timer, drag, redraw, flag requests), so the rules run without a frame.
#pragma once

#include <cstdint>

constexpr uint32_t AI_COMMAND_FLAGS = 8;       // commands 0..7; 8 = none
constexpr uint32_t COMPASS_FLAG_NONE = 8;
constexpr uint32_t COMPASS_FLAG_BUTTONS = 4;   // party flag and heroes 1 to 3 have buttons
constexpr uint32_t COMPASS_NO_REMOVE = 9;      // CompassFlagEffects::remove: nothing to remove
constexpr float COMPASS_FLAG_KEY_SECONDS = 0.2f;

struct CompassFlagState {
    uint32_t mode = COMPASS_FLAG_NONE;
    uint32_t pendingKey = COMPASS_FLAG_NONE;
    bool beginDrag = false;
};

enum CompassPlaceAt : uint32_t {
    COMPASS_PLACE_NOWHERE = 0,
    COMPASS_PLACE_MARKER = 1,  // at the marker under the drop
    COMPASS_PLACE_POINT = 2,   // at the drop point, when it lies inside the disc
};

struct CompassFlagEffects {
    bool redraw = false;
    bool cancelDrag = false;
    bool armTimer = false;  // timer 0 for COMPASS_FLAG_KEY_SECONDS
    bool killTimer = false;
    uint32_t remove = COMPASS_NO_REMOVE;  // command 0..7, or 8 for every placed flag
    CompassPlaceAt placeAt = COMPASS_PLACE_NOWHERE;
    uint32_t placeCommand = COMPASS_FLAG_NONE;
};

// What the flag buttons say about a point.
struct CompassButtonHit {
    uint32_t button = COMPASS_FLAG_NONE;  // 0..3, or 8 for none
    bool clear = false;                   // the clear-flags button
    bool unavailable = false;
};

// A flag key (command 0..8). available and placed answer for command c.
CompassFlagEffects CompassFlagKey(CompassFlagState* state, uint32_t c, bool available, bool placed);
// Timer 0 expired: the key was pressed once.
CompassFlagEffects CompassFlagKeyTimer(CompassFlagState* state);
// A drop on the compass; onMarker: a visible marker lies within its pick radius.
CompassFlagEffects CompassFlagDrop(CompassFlagState* state, const CompassButtonHit& hit, bool doubleClick,
                                   bool onMarker);
// The button released over the compass while the flag buttons exist.
CompassFlagEffects CompassFlagRelease(CompassFlagState* state, const CompassButtonHit& hit);
// The compass's own drag ended; a refused drag ends the mode.
CompassFlagEffects CompassFlagDragEnd(CompassFlagState* state, bool accepted);
// The pending flag goes somewhere else (the 3-D view, the world map): the mode ends.
// Answers the command that was pending (8: none was).
uint32_t CompassFlagTake(CompassFlagState* state);
