// The binding pages, axis roles and modifier keys installed when gamepad support starts.
// Key codes past 116 are the program's virtual keys (tools, camera, menus).

#include "Engine/Frame/FramePadInternal.h"

namespace {

using B = FrameGamepadBinding;

// Buttons 0..20 of each page; the unlisted ones do nothing.
const B PAGES[IFrame::GAMEPAD_PAGES][GAMEPAD_BUTTON_COUNT] = {
    {{},
     {128, 0, 0},
     {302, 0, 0},
     {311, 0, 0},
     {309, 0, 0},
     {303, 0, 0},
     {140, 0, 0},
     {0, 306, 147},
     {0, 305, 147},
     {307, 0, 0},
     {308, 0, 0},
     {183, 0, 0},
     {312, 0, 0},
     {0, 202, 188},
     {304, 0, 0},
     {0, 203, 160},
     {317, 0, 0}},
    {{},
     {164, 0, 0},
     {165, 0, 0},
     {166, 0, 0},
     {167, 0, 0},
     {136, 0, 0},
     {161, 0, 0},
     {},
     {},
     {},
     {},
     {183, 0, 0},
     {207, 0, 0},
     {0, 159, 0},
     {316, 0, 0},
     {0, 160, 253},
     {315, 0, 0}},
    {{},
     {168, 0, 0},
     {169, 0, 0},
     {170, 0, 0},
     {171, 0, 0},
     {},
     {},
     {},
     {},
     {},
     {},
     {183, 0, 0},
     {206, 0, 0},
     {310, 0, 0},
     {182, 0, 0},
     {142, 0, 0},
     {143, 0, 0}},
};
const uint32_t AXES[GAMEPAD_AXIS_COUNT] = {1, 2, 0, 0, 0, 0};
const uint32_t MODIFIER_KEYS[OS_GAMEPAD_MODIFIER_COUNT] = {0, 307, 308};

}  // namespace

void FrGamepadInstallDefaults() {
    for (uint32_t page = 0; page < IFrame::GAMEPAD_PAGES; ++page)
        FrameGamepadSetBindingPage(page, GAMEPAD_BUTTON_COUNT, PAGES[page], GAMEPAD_AXIS_COUNT, AXES);
    FrameGamepadSetModifierKeys(OS_GAMEPAD_MODIFIER_COUNT, MODIFIER_KEYS);
}
