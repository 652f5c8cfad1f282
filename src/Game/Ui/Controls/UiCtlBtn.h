// The game's skinned buttons: the engine button drawn with the game's nine-part art, check
// images and metrics, and the slanted button whose hit area is a sheared half of its rect.
// Windows create them by procedure (the engine button becomes their base) or push the button
// class on an engine button. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The game button (base: the engine button). Class flags below; the frame style
// UI_CTL_BTN_STYLE_ART draws the art and answers the insets.
void UiCtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The slanted button (base: the engine button, created without a label). It asks itself
// UI_CTL_SLANT_MSG_GET_SHAPE for its shape at every hit test.
void UiCtlSlantButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Class flags of the game button.
constexpr uint32_t UI_CTL_BTN_FLAT = 0x1;      // the flat art and insets
constexpr uint32_t UI_CTL_BTN_WIDE_100 = 0x2;  // at least 100 wide
constexpr uint32_t UI_CTL_BTN_WIDE_120 = 0x4;  // at least 120 wide (without WIDE_100)
// Frame style bits the game button reads.
constexpr uint32_t UI_CTL_BTN_STYLE_ART = 0x40000;
constexpr uint32_t UI_CTL_BTN_STYLE_PRIMARY = 0x804000;  // either bit: the primary art
constexpr uint32_t UI_CTL_BTN_STYLE_ALT = 0x8000;

// The check box images of the check art, by state.
enum : uint32_t {
    UI_CTL_BTN_CHECK_OFF = 0,
    UI_CTL_BTN_CHECK_OFF_PUSHED = 1,
    UI_CTL_BTN_CHECK_ON = 2,
    UI_CTL_BTN_CHECK_ON_PUSHED = 3,
    UI_CTL_BTN_CHECK_ON_DISABLED = 4,
    UI_CTL_BTN_CHECK_OFF_DISABLED = 5,
    UI_CTL_BTN_CHECK_IMAGES = 6
};

// The slanted button's shape question: p2 -> this, preset {0, 0.5}. Shapes 0 to 3 lean the
// edge one way or the other and keep the lower or the upper side; offset moves the edge
// across the button (0.5 through its middle).
constexpr uint32_t UI_CTL_SLANT_MSG_GET_SHAPE = 96;
constexpr uint32_t UI_CTL_SLANT_SHAPES = 4;
struct UiCtlSlantShape {
    uint32_t shape;
    float offset;
};

// What the button draws, for the art and insets tables of its states. active: checked or
// pushed. Insets are {left, bottom, right, top}.
uint32_t UiCtlBtnGetArt(uint32_t classFlags, uint32_t style, bool active, bool enabled);
void UiCtlBtnGetInsets(uint32_t classFlags, bool active, float* insets);
uint32_t UiCtlBtnGetCheckImage(bool checked, bool pushed, bool enabled);
// Whether the slanted button of that size takes the point (client units from its corner).
bool UiCtlSlantButtonHits(uint32_t shape, float offset, float x, float y, float width, float height);
