// Walking: turns the player's movement input (movement keys, auto-run and double taps, mouse
// buttons held over the world, ground clicks, the left stick) into movement commands for the
// controlled character through the character client, and tells the camera which follow mode
// fits the input. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// A point or direction target of a go-to.
struct GmWalkTarget {
    float x, y;
    uint32_t plane;
    uint32_t extra;
};

void GmWalkEnable(uint32_t playerId);
void GmWalkReset();
void GmWalkSetDoubleTap(bool on);
void GmWalkRegisterKeys(uint32_t frame);
void GmWalkKeyDown(uint32_t keyAction, bool* consumed);
void GmWalkKeyUp(uint32_t keyAction, bool* consumed);
void GmWalkUpdate(float elapsed);
void GmWalkSetStick(const MathVec2& stick);
void GmWalkGroundClick(const MathVec2& cursor);
void GmWalkCancelGroundMove();
void GmWalkMouseMove(const MathVec2& cursor);
// buttons: the pointer message's held-button mask (1 << button as the frame system numbers
// them); fromMessage is false when the view hands the mask on after a touch ends.
void GmWalkMouseButtons(uint32_t buttons, bool fromMessage);
void GmWalkMouseUp();
void GmWalkSuppress();
void GmWalkStopAutoRun();
void GmWalkGoTo(const GmWalkTarget& point);
void GmWalkTeleportToCursor(const MathVec2& cursor);
void GmWalkTeleportToLocation(uint32_t index);
