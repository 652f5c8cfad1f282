// The vendor quantity control: a label, a number edit and an up/down spinner that keep an
// unsigned quantity between a step and a maximum. The user's changes (typing, the spinner)
// are told to the parent with notification 7 {value}; the parent's own settings are not.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Form "VnQuantity"; the optional create parameter is VnQuantityParams.
void VnQuantityProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct VnQuantityParams {
    uint32_t step;
    uint32_t maximum;
    uint32_t value;
};

enum : uint32_t {
    VN_QUANTITY_MSG_GET_VALUE = 85,  // p2 -> u32
    VN_QUANTITY_MSG_SET_STEP = 86,   // p1 step; the value is not clamped again
    VN_QUANTITY_MSG_SET_MAX = 87,    // p1 maximum; the value is clamped, no notification
    VN_QUANTITY_MSG_SET_VALUE = 88,  // p1 value, clamped, no notification
};
constexpr uint32_t VN_QUANTITY_NOTIFY_VALUE = 7;  // p1 = the new value

enum : uint32_t {
    VN_QUANTITY_CHILD_EDIT = 0,
    VN_QUANTITY_CHILD_SPINNER = 1,
    VN_QUANTITY_CHILD_LABEL = 2,
};

// The value a quantity takes: above the maximum the maximum, below the step the step, else
// rounded down to a multiple of the step (a maximum below the step wins).
uint32_t VnQuantityClamp(uint32_t value, uint32_t step, uint32_t maximum);
// One spinner step, up or down, then clamped: past 32 bits upward gives the maximum, below 0
// downward the step.
uint32_t VnQuantityStep(uint32_t value, bool up, uint32_t step, uint32_t maximum);
// The edit's text as a quantity: base-10 digits up to the first other character; none is 0,
// past 32 bits stays above every maximum.
uint32_t VnQuantityParse(const char16_t* text);

void VnQuantitySetMax(uint32_t frameId, uint32_t maximum);
uint32_t VnQuantityGetValue(uint32_t frameId);
