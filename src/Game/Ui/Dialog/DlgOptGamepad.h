// The options window's gamepad page: gamepad input on or off, the gamepad cursor's speed
// (three presets from the gamepad settings or any value on a slider) and the dynamic mode of
// the advanced targeting; each written to its preference at once. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void DlgOptGamepadProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    DLG_OPT_GAMEPAD_HEADER = 0,
    DLG_OPT_GAMEPAD_INPUT = 2,   // drop list: off, on
    DLG_OPT_GAMEPAD_PRESET = 4,  // drop list: slow, normal, fast, custom
    DLG_OPT_GAMEPAD_SPEED = 5,   // slider of the speed's code
    DLG_OPT_GAMEPAD_SPEED_TEXT = 6,
    DLG_OPT_GAMEPAD_DYNAMIC = 7,  // check box
};
constexpr uint32_t DLG_OPT_GAMEPAD_CUSTOM = 3;  // the preset list's item for any other speed
