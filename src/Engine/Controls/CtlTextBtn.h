// The text button: a piece of text that acts like a link, in one colour normally and
// another under the mouse, clicked by the mouse or by Enter and Space while it has the key
// focus. The marked-up text control makes its anchors out of them. Its base is CtlDefProc.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The class procedure. Its create parameter is a coded text or null.
void CtlTextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles.
constexpr uint32_t CTL_TEXT_BTN_STYLE_ON_PRESS = 0x2000;  // CLICK on the press, not on the release
// The glyph models of every draw are kept and all of them take the model colour.
constexpr uint32_t CTL_TEXT_BTN_STYLE_MODELS = 0x4000;

// Defaults.
constexpr uint32_t CTL_TEXT_BTN_COLOR = 0xFF64BEEB;
constexpr uint32_t CTL_TEXT_BTN_HOVER_COLOR = 0xFF78D2FF;
constexpr uint32_t CTL_TEXT_BTN_TEXT_FLAGS = 0x100;  // underlined

// The record of CTL_TEXT_BTN_MSG_GET_TEXT.
struct CtlTextBtnBuffer {
    char16_t* buffer;
    uint32_t maxChars;  // the buffer's size, terminator included
};
// The record of CTL_TEXT_BTN_MSG_SET_TEXT.
struct CtlTextBtnRange {
    const char16_t* text;
    uint32_t count;
};

enum : uint32_t {
    CTL_TEXT_BTN_MSG_CLICK = 85,            // -, - (ignored while pressed)
    CTL_TEXT_BTN_MSG_GET_COLOR = 86,        // uint32_t* ARGB, -
    CTL_TEXT_BTN_MSG_GET_HOVER_COLOR = 87,  // uint32_t* ARGB, -
    CTL_TEXT_BTN_MSG_GET_TEXT = 88,         // CtlTextBtnBuffer*, -
    CTL_TEXT_BTN_MSG_GET_TEXT_LENGTH = 89,  // uint32_t*, - (0 without a display text)
    CTL_TEXT_BTN_MSG_SET_COLOR = 90,        // const uint32_t* ARGB, -
    CTL_TEXT_BTN_MSG_SET_FLAGS = 91,        // const uint32_t* text flags, -
    CTL_TEXT_BTN_MSG_SET_HOVER_COLOR = 92,  // const uint32_t* ARGB, -
    CTL_TEXT_BTN_MSG_SET_MODEL_COLOR = 93,  // const uint32_t* ARGB, -
    CTL_TEXT_BTN_MSG_SET_CODED_TEXT = 94,   // const char16_t* coded text, -
    CTL_TEXT_BTN_MSG_SET_TEXT = 95,         // const CtlTextBtnRange* (literal; not redrawn by itself), -
};

// Notifications to the parent.
enum : uint32_t {
    CTL_TEXT_BTN_NOTIFY_CLICK = 7,     // p1 0; p2 bit 0 of the modifiers when pressed by mouse with ON_PRESS
    CTL_TEXT_BTN_NOTIFY_HOVER = 8,     // p1 the pointer message of the enter or leave
    CTL_TEXT_BTN_NOTIFY_RESOLVED = 9,  // p1 the resolution's tag
};

// The display text into text (at most maxChars - 1 characters and a terminator; the empty
// text without one); asserts "text".
void CtlTextBtnGetText(uint32_t frameId, char16_t* text, uint32_t maxChars);
void CtlTextBtnSetFlags(uint32_t frameId, uint32_t flags);
void CtlTextBtnSetText(uint32_t frameId, const char16_t* codedText);
void CtlTextBtnSetTextRange(uint32_t frameId, const char16_t* text, uint32_t count);
// Colours go through CtlSendMsg90 and CtlSendMsg92 (pointers to ARGB words).
