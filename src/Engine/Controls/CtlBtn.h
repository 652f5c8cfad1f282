// The button: a push button, check box (toggle) or radio button with an optional image from
// an image list, a label (coded or literal) whose character after the first '_' is its
// keyboard mnemonic, activation keys chosen by style and a label that can blink. Its look
// is plain quads and text; the game's button classes stacked above refine it by answering
// the messages the button sends its own class stack (metrics, box request, text drawing).
// Its base is CtlDefProc. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameText.h"

// The class procedure. Its create parameter is a coded label or null.
void CtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles (the frame's style word).
constexpr uint32_t CTL_BTN_STYLE_CANCEL = 0x2000;          // Escape, with priority
constexpr uint32_t CTL_BTN_STYLE_DEFAULT = 0x4000;         // Enter and keypad Enter with priority, Space
constexpr uint32_t CTL_BTN_STYLE_TOGGLE = 0x10000;         // check box: each click flips it
constexpr uint32_t CTL_BTN_STYLE_CLICK_ON_PRESS = 0x20000; // clicks when the primary button goes down
constexpr uint32_t CTL_BTN_STYLE_NO_BOX = 0x40000;         // a toggle or radio button drawn as a plain one
constexpr uint32_t CTL_BTN_STYLE_RADIO = 0x80000;
constexpr uint32_t CTL_BTN_STYLE_GROUP = 0x100000;         // a radio button that starts a new group
// The wanted width is at least 3 (WIDE_3), 4.5 (WIDE_4_5) or 6 (both) times the height.
constexpr uint32_t CTL_BTN_STYLE_WIDE_3 = 0x200000;
constexpr uint32_t CTL_BTN_STYLE_WIDE_4_5 = 0x400000;
constexpr uint32_t CTL_BTN_STYLE_ACTIVATE_KEYS = 0x800000;  // Enter, keypad Enter, Space without priority

// State bits.
constexpr uint32_t CTL_BTN_STATE_CHECKED = 0x1;
constexpr uint32_t CTL_BTN_STATE_LABEL_HIDDEN = 0x2;  // the blink phase
constexpr uint32_t CTL_BTN_STATE_PUSHED = 0x4;

// What the button asks of its own class stack before drawing and measuring (zeroed first;
// the button itself answers nothing).
struct CtlBtnMetrics {
    float boxHeight;
    float boxWidth;
    float gap;        // between the box and the label
    float imageMode;  // 0 left and centred, 1 stretched within the margins, 2 cover, 3 fit
    float marginLeft, marginBottom, marginRight, marginTop;
};

// The label drawing request the button sends itself: a layout record and whether the blink
// hides the label now.
struct CtlBtnDrawTextMsg {
    FrameTextLayoutRecord layout;
    uint32_t hidden;
};

enum : uint32_t {
    CTL_BTN_MSG_CLICK = 85,             // -, - (ignored while pushed)
    CTL_BTN_MSG_SET_CHECKED = 86,       // checked (0 or not), - (no notification)
    CTL_BTN_MSG_GET_CHECKED = 87,       // -, uint32_t*
    CTL_BTN_MSG_GET_PUSHED = 88,        // -, uint32_t*
    CTL_BTN_MSG_SET_IMAGE_INDEX = 89,   // index, -
    CTL_BTN_MSG_SET_IMAGE_LIST = 90,    // HFrameImageList or null (the button keeps its own handle), -
    CTL_BTN_MSG_SET_CODED_TEXT = 91,    // const char16_t*, -
    CTL_BTN_MSG_SET_BLINK = 92,         // const float* seconds, or null to stop, -
    CTL_BTN_MSG_SET_TEXT = 93,          // const char16_t* literal, -
    CTL_BTN_MSG_DRAW_TEXT = 94,         // const CtlBtnDrawTextMsg*, -
    CTL_BTN_MSG_GET_METRICS = 95,       // -, CtlBtnMetrics*
};

// Notifications to the parent (p1 and p2 null). CHECKED or UNCHECKED comes before CLICK.
enum : uint32_t {
    CTL_BTN_NOTIFY_CLICK = 7,
    CTL_BTN_NOTIFY_CHECKED = 8,    // a toggle or radio button became checked
    CTL_BTN_NOTIFY_UNCHECKED = 9,  // a toggle button became unchecked
};

// Messages 90 then 89.
void CtlBtnSetImage(uint32_t frameId, HFrameImageList list, uint32_t index);
void CtlBtnSetText(uint32_t frameId, const char16_t* codedText);
void CtlBtnSetLiteralText(uint32_t frameId, const char16_t* text);
// Click, set checked, blink period: CtlSendMsg85, CtlSendMsg86, CtlSendMsg92 (a float*
// or 0); checked and pushed: CtlGetMsg87, CtlGetMsg88 (CtlSend.h).
