// The placement handle: while the player rearranges the interface, each movable window gets
// an overlay sibling that covers it, draws its outline and grips, moves it by the mouse or
// the arrow keys, resizes it by the grips and stores the result in the window's window
// preference. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

// Created as a sibling of the window with UiCtlPlaceParam as creation parameter.
void UiCtlPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct UiCtlPlaceParam {
    uint32_t targetChildCode;  // the window's child code under the common parent
    uint32_t windowPref;       // the window preference it stores into
};

// Hit codes: the eight grips (FRAME_ELEMENT_SIZE_*) and the body (a drag moves the window).
constexpr uint32_t UI_CTL_PLACE_HIT_FIRST_GRIP = 4;
constexpr uint32_t UI_CTL_PLACE_HIT_LAST_GRIP = 11;
constexpr uint32_t UI_CTL_PLACE_HIT_BODY = 12;
constexpr float UI_CTL_PLACE_GRIP_SIZE = 8.0f;

// UI notifications the handles listen to: destroy every handle; show (p1 non-zero) or hide them.
constexpr uint32_t UI_MSG_PLACE_DESTROY = 0x10000179;
constexpr uint32_t UI_MSG_PLACE_SHOW = 0x1000017A;

// The keys that move the window one screen pixel: up, left, right, down.
constexpr uint32_t UI_CTL_PLACE_KEY_UP = 28, UI_CTL_PLACE_KEY_LEFT = 29, UI_CTL_PLACE_KEY_RIGHT = 30,
                   UI_CTL_PLACE_KEY_DOWN = 31;

// The hit code of point in rect: the first grip (4..11) whose 8 x 8 square holds it, else 12
// when rect holds it, else 0.
uint32_t UiCtlPlaceHitTest(const MathRect* rect, MathVec2 point);
// Where a drag by grip puts a window of wanted size when the handle was dragged to offset with
// size: grips of the left side keep the right edge, grips other than the top ones keep the top.
MathVec2 UiCtlPlaceDragOffset(uint32_t grip, MathVec2 offset, MathVec2 size, MathVec2 wanted);
