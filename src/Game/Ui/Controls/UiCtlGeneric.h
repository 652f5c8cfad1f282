// The game toolkit's generic control: a controller with a state word (lit, pressed, checked)
// and a content hook. It draws nothing itself: on each content build it asks its own frame
// for the parts its state calls for, so the class that derives from it answers each part with
// what it draws; a part nobody answers stays empty. Messages 85 to 87 set or clear the state
// bits (p1 non-zero sets) and redraw when one changes. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Base: the engine's control base. No create parameter.
void UiCtlGenericProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    UI_CTL_GENERIC_MSG_LIT = 85,      // p1: on or off
    UI_CTL_GENERIC_MSG_PRESSED = 86,  // p1: on or off
    UI_CTL_GENERIC_MSG_CHECKED = 87,  // p1: on or off
};
constexpr uint32_t UI_CTL_GENERIC_LIT = 0x1, UI_CTL_GENERIC_PRESSED = 0x2, UI_CTL_GENERIC_CHECKED = 0x4;

// The parts the content hook asks for (the kind of FRAME_MSG_CONTENT_REQUEST), in drawing
// order: the face (part 1, or part 2 while disabled) on the build's first layer, then one
// overlay per set state bit on the layer above it.
enum : uint32_t {
    UI_CTL_GENERIC_PART_FACE = 1,
    UI_CTL_GENERIC_PART_FACE_DISABLED = 2,
    UI_CTL_GENERIC_PART_LIT = 3,
    UI_CTL_GENERIC_PART_PRESSED = 4,
    UI_CTL_GENERIC_PART_CHECKED = 5,
};
constexpr uint32_t UI_CTL_GENERIC_LAYER_FACE = 0, UI_CTL_GENERIC_LAYER_STATE = 1;
