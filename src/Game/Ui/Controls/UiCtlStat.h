// The game's small controls: the name-and-value stat line of the attribute and inventory
// panes, bullets, an image that fits its frame, text presets, the titled section and the
// tab pages' skins. Windows create them by procedure. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

// The stat line (a class of its own): child 0 the name, child 1 the value.
void UiCtlStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The stat line's value (base: the engine static text) in a small panel.
void UiCtlStatValueProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    UI_CTL_STAT_MSG_SET_NAME = 85,    // const char16_t* coded name (required)
    UI_CTL_STAT_MSG_SET_VALUE = 86,   // const char16_t* coded text (required)
    UI_CTL_STAT_MSG_SET_NUMBER = 87,  // p1 a signed 32-bit number
};
constexpr uint32_t UI_CTL_STAT_CHILD_NAME = 0, UI_CTL_STAT_CHILD_VALUE = 1;
// The coded texts of a number: 4 for 0 and up, 5 for a negative one, each with the
// absolute value as number parameter 1.
constexpr uint32_t UI_CTL_STAT_TEXT_NUMBER = 4, UI_CTL_STAT_TEXT_NEGATIVE = 5;

// The bullet (base: the engine image-list image): image 0 of its 13 x 13 pair; message 89
// picks image 0 for a non-zero state and image 1 for 0.
void UiCtlBulletProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_CTL_BULLET_MSG_SET_STATE = 89;

// The fitted image (pushed on the engine image-list image with a fit mode as class flags):
// 0 the engine's drawing, 1 the image's own size, 2 scaled up only, 3 scaled down only;
// always centred.
void UiCtlFitImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_CTL_FIT_NONE = 0, UI_CTL_FIT_NATURAL = 1, UI_CTL_FIT_GROW = 2, UI_CTL_FIT_SHRINK = 3;
// Where mode draws an image of size image in the frame's client rect.
MathRect UiCtlFitImageRect(uint32_t mode, MathVec2 image, const MathRect* client);

// Text presets (base: the engine static text): style 8, with frame style
// UI_CTL_TEXT_STYLE8_PAD half the font height above and below; style 3.
void UiCtlTextStyle8Proc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlTextStyle3Proc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_CTL_TEXT_STYLE8_PAD = 0x20000;

// The titled section (a class of its own): a title band along its top with the frame's
// hotkey text in it.
void UiCtlTitledPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Tab pages: pushed on the engine page control, it gives the pages and tabs these classes.
void UiCtlPagesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlTabProc(const FrameMsgHdr* hdr, void* p1, void* p2);
