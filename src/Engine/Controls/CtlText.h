// The static text: one text, coded (resolved through the frame's text part) or literal,
// drawn with the frame's font in content layer 6 and measured for layout. The model
// variant (CTLTEXT_STYLE_MODEL) keeps the glyph models of its last draw so their colour
// can change without a new layout. Its base is CtlDefProc; every message also goes on to
// FrameDefProc. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// The class procedure. Its create parameter is a coded text or null.
void CtlTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The stored coded text (85); the empty text when none is stored.
void CtlTextGetCodedText(uint32_t frameId, Array<char16_t>* codedText);
// The display text (87); the empty text while a coded text waits for its resolution.
void CtlTextGetText(uint32_t frameId, Array<char16_t>* decodedText);
// Stores a coded text and asks for its resolution (91); the text shows when it arrives.
void CtlTextSetCodedText(uint32_t frameId, const char16_t* codedText);
// Shows a literal text at once (92); a later change of the interface scale keeps it.
void CtlTextSetText(uint32_t frameId, const char16_t* text);
// Colour and text flags go through CtlSendMsg89 (colour by pointer) and CtlSendMsg90;
// CtlSendMsg91 is 91 without the check of its text.

// Style bits of the static text: the text layout flags (FRAME_TEXT_*) they give, and the
// model variant. CTLTEXT_STYLE_SINGLE_LINE also makes a control without text measure one
// line of its font.
constexpr uint32_t CTLTEXT_STYLE_CENTER = 0x4000;
constexpr uint32_t CTLTEXT_STYLE_RIGHT = 0x8000;
constexpr uint32_t CTLTEXT_STYLE_BOTTOM = 0x10000;
constexpr uint32_t CTLTEXT_STYLE_VCENTER = 0x20000;
constexpr uint32_t CTLTEXT_STYLE_SINGLE_LINE = 0x80000;
constexpr uint32_t CTLTEXT_STYLE_MODEL = 0x100000;

// Messages (p1, p2) and notifications.
enum : uint32_t {
    CTL_TEXT_MSG_GET_CODED_TEXT = 85,   // -, Array<char16_t>*
    CTL_TEXT_MSG_GET_COLOR = 86,        // -, uint32_t* ARGB
    CTL_TEXT_MSG_GET_TEXT = 87,         // -, Array<char16_t>*
    CTL_TEXT_MSG_SET_MODEL_COLOR = 88,  // const uint32_t* ARGB (model variant only), -
    CTL_TEXT_MSG_SET_COLOR = 89,        // const uint32_t* ARGB (alpha 0: the text style's colour), -
    CTL_TEXT_MSG_SET_FLAGS = 90,        // text drawing flags, -
    CTL_TEXT_MSG_SET_CODED_TEXT = 91,   // const char16_t* or null (no text), -
    CTL_TEXT_MSG_SET_TEXT = 92,         // const char16_t* or null (the empty text), -
};
// A coded text was resolved and shows now; p1 is the resolution's tag.
constexpr uint32_t CTL_TEXT_NOTIFY_RESOLVED = 7;
