// Selectable text: one line of text that can be selected, as a row of a list or a candidate
// of an auto-complete edit, with an optional number in a column of its own before the
// text and a highlight under the mouse and when selected. It never selects itself: a press
// asks the parent (notification SELECT), and the parent answers with the select and
// deselect messages, so the parent can keep a single selection. Its base is CtlDefProc.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// The class procedure. Its create parameter is a coded text or null.
void CtlTextSelectableProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Styles.
constexpr uint32_t CTL_TEXT_SEL_STYLE_ACTIVATE_ON_RELEASE = 0x2000;
// Text layout flag FRAME_TEXT_SINGLE_LINE; an empty control measures one line.
constexpr uint32_t CTL_TEXT_SEL_STYLE_SINGLE_LINE = 0x4000;
constexpr uint32_t CTL_TEXT_SEL_STYLE_SELECT_ON_HOVER = 0x8000;

constexpr uint32_t CTL_TEXT_SEL_NO_NUMBER = 0xFFFFFFFF;

// The number shown before the text (CTL_TEXT_SEL_NO_NUMBER: none) and the width of its
// column, which shifts the text even without a number.
struct CtlTextSelNumber {
    uint32_t number;
    float width;
};

enum : uint32_t {
    CTL_TEXT_SEL_MSG_DESELECT = 85,         // -, - (must be selected)
    CTL_TEXT_SEL_MSG_SELECT = 86,           // -, - (must be unselected and selectable)
    CTL_TEXT_SEL_MSG_GET_NUMBER = 87,       // -, CtlTextSelNumber*
    CTL_TEXT_SEL_MSG_GET_SELECTABLE = 88,   // -, uint32_t*
    CTL_TEXT_SEL_MSG_GET_SELECTED = 89,     // -, uint32_t*
    CTL_TEXT_SEL_MSG_GET_TEXT = 90,         // -, Array<char16_t>* (the display text; empty while unresolved)
    CTL_TEXT_SEL_MSG_SET_NUMBER = 91,       // const CtlTextSelNumber*, -
    CTL_TEXT_SEL_MSG_SET_SELECTABLE = 92,   // flag, -
    CTL_TEXT_SEL_MSG_SET_CODED_TEXT = 93,   // const char16_t* (null: no text), -
    CTL_TEXT_SEL_MSG_SET_TEXT = 94,         // const char16_t* literal (null: no text), -
    // Sent by the control to its own class stack (FrameSendTextMsg): a derived class may draw
    // the text, the number and the highlight itself.
    CTL_TEXT_SEL_MSG_DRAW_TEXT = 95,       // const FrameTextLayoutRecord*, -
    CTL_TEXT_SEL_MSG_DRAW_NUMBER = 96,     // const FrameTextLayoutRecord*, -
    CTL_TEXT_SEL_MSG_DRAW_HIGHLIGHT = 97,  // const FrameContentBuildMsg*, -
};

// Notifications to the parent.
enum : uint32_t {
    CTL_TEXT_SEL_NOTIFY_LOST = 7,      // a selected control was disabled or made unselectable
    CTL_TEXT_SEL_NOTIFY_SELECT = 8,    // asks the parent to select it
    CTL_TEXT_SEL_NOTIFY_ACTIVATE = 9,  // p1 the pointer message (FrameMouseMsg*)
    CTL_TEXT_SEL_NOTIFY_RESOLVED = 10, // p1 the resolution's tag
};

// The display text (the empty text while unresolved or without text); asserts "unencodedText".
void CtlTextSelectableGetText(uint32_t frameId, Array<char16_t>* unencodedText);
void CtlTextSelectableSetNumber(uint32_t frameId, uint32_t number, float numberWidth);
uint32_t CtlTextSelectableIsSelectable(uint32_t frameId);
uint32_t CtlTextSelectableIsSelected(uint32_t frameId);
void CtlTextSelectableSetCodedText(uint32_t frameId, const char16_t* codedText);
void CtlTextSelectableSetText(uint32_t frameId, const char16_t* text);
// Deselect and select go through CtlSendMsg85 and CtlSendMsg86, the selectable flag through
// CtlSendMsg92 (CtlSend.h).

// Natural order: digit runs compare by their decimal values, everything else by character
// code, so "item9" sorts before "item10". A run's value decides only when the text after
// it is equal up to the next pair of runs or the end. Returns -1, 0 or 1.
int CtlTextCompareNumeric(const char16_t* str1, const char16_t* str2);
// The sort handler of lists of selectable rows: 1 when A's display text follows B's.
uint32_t CtlTextSelectableCompare(uint32_t frameIdA, uint32_t frameIdB);
