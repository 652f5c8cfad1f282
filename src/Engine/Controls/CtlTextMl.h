// The marked-up text control: a multi-line text in the markup language (CtlTextMlLang.h)
// laid out inside the frame. Text runs are drawn into content layer 6, images and list
// bullets become child image frames, anchors become child text buttons whose clicks reach
// the parent as CTL_TEXTML_NOTIFY_ANCHOR. It names no base class and passes no message on.
// Interactive thread only.
//
// Outside text: a window that shows text written by other players (chat lines, names,
// mail) or by any other outside source never hands it to this control as markup. It shows
// it with CtlTextMlSetPlainText, or, inside a marked-up text of its own, appends it with
// CtlTextMlAppendQuoted; either way an injected "<a=...>" or "<img ...>" shows as the
// characters it is.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

// The class procedure. Its create parameter is a coded text or null.
void CtlTextMlProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- Texts ---------------------------------------------------------------------------------

// Stores a coded text and asks for its resolution (97); the display text is read as markup.
// Closes the images of an earlier CtlTextMlSetCodedTextImages.
void CtlTextMlSetCodedText(uint32_t frameId, const char16_t* codedText);
// As CtlTextMlSetCodedText, with the image files that image tags name by index (98). A file
// that cannot be loaded as an image is logged, and tags that name it are dropped.
void CtlTextMlSetCodedTextImages(uint32_t frameId, const char16_t* codedText, uint32_t imageCount,
                                 const char16_t* const* imageFilenames);
// Shows a marked-up text of the program's own at once, without a resolution; a later change
// of the interface scale keeps it. Never for outside text: see the top of this file.
void CtlTextMlSetText(uint32_t frameId, const char16_t* markedUpText);
// Shows text exactly as written: no markup in it is read, '<' included. The form for text
// from outside.
void CtlTextMlSetPlainText(uint32_t frameId, const char16_t* text);
// Appends to a marked-up text being built (out holds it without its terminator, or is empty)
// the first count characters of text (up to its terminator when shorter), in a form that
// shows them literally: "<quote=n>" and the characters. Returns out's new count.
uint32_t CtlTextMlAppendQuoted(Array<char16_t>* out, const char16_t* text, uint32_t count = 0xFFFFFFFF);
// What a window that shows resolved outside text does with the filter notification's display
// text (its p2, with its terminator): the whole text replaced by its quoted form. Nothing
// for a null or empty text.
void CtlTextMlQuoteDisplay(Array<char16_t>* display);

// The display text (88) with its terminator; the empty text while none has arrived.
void CtlTextMlGetText(uint32_t frameId, Array<char16_t>* decodedText);
// The stored coded (or literal) text (89) with its terminator; empty for an empty control.
void CtlTextMlGetCodedText(uint32_t frameId, Array<char16_t>* codedText);

// --- Anchors -------------------------------------------------------------------------------

// The shown text of every anchor button with anchorId, joined in child order (86), into text
// (at most maxChars - 1 characters and a terminator). An unknown id leaves the buffer alone.
void CtlTextMlGetAnchorText(uint32_t frameId, uint32_t anchorId, char16_t* text, uint32_t maxChars);
// The "text=" value of the first anchor with anchorId (87), as above.
void CtlTextMlGetAnchorParamText(uint32_t frameId, uint32_t anchorId, char16_t* text, uint32_t maxChars);

// --- Appearance ----------------------------------------------------------------------------
// Base colours travel by pointer (ARGB; a text colour with alpha 0 is the text style's):
// CtlSendMsg90 anchor colour, CtlSendMsg92 hover colour, CtlTextMlSetColor (93) text colour;
// CtlSendMsg91 anchor text flags, CtlTextMlSetFlags (95) text flags, CtlSendMsg94 the filter
// flag, CtlSendMsg85 a refresh of a filtered text (CtlSend.h). An unchanged value lays out
// nothing again.

// The list bullet of every marked-up text (process-wide): an image file with the window of
// it to show (artSize, viewPos, viewSize in the art's pixels; viewSize is also the bullet's
// size) and an offset from its place. A null file name removes the picture and keeps the
// numbers. A file that cannot be loaded as an image is logged and leaves no bullet.
void CtlTextMlSetBullet(const char16_t* fileName, MathVec2 artSize, MathVec2 viewPos, MathVec2 viewSize,
                        MathVec2 offset);

// --- Styles, messages, notifications --------------------------------------------------------

constexpr uint32_t CTL_TEXTML_STYLE_SINGLE_LINE_RUNS = 0x2000;  // runs laid out with FRAME_TEXT_SINGLE_LINE
// No anchor buttons: anchored text is neither drawn nor laid out, and after each resolution
// the parent gets the anchors as a list (CTL_TEXTML_NOTIFY_ANCHORS).
constexpr uint32_t CTL_TEXTML_STYLE_ANCHOR_LIST = 0x4000;
constexpr uint32_t CTL_TEXTML_STYLE_ANCHOR_ON_PRESS = 0x8000;  // anchors act on the press

// Default colours and flags of a new control.
constexpr uint32_t CTL_TEXTML_ANCHOR_COLOR = 0xFF64BEEB;
constexpr uint32_t CTL_TEXTML_HOVER_COLOR = 0xFF78D2FF;
constexpr uint32_t CTL_TEXTML_ANCHOR_TEXT_FLAGS = 0x100;

// p1 of CTL_TEXTML_MSG_GET_ANCHOR_TEXT and CTL_TEXTML_MSG_GET_ANCHOR_PARAM (p2 the buffer).
struct CtlTextMlAnchorQuery {
    uint32_t anchorId;
    uint32_t maxChars;  // the buffer's size, terminator included
};
// p1 of CTL_TEXTML_MSG_SET_CODED_TEXT_IMAGES.
struct CtlTextMlImagesMsg {
    const char16_t* codedText;
    uint32_t imageCount;
    const char16_t* const* imageFilenames;
};
// p1 of CTL_TEXTML_MSG_SET_LITERAL.
struct CtlTextMlLiteralMsg {
    const char16_t* text;
    uint32_t plain;  // non-zero: no markup is read
};
// One entry of the anchor list; text lives until the control's next resolution.
struct CtlTextMlAnchor {
    uint32_t anchorId;
    const char16_t* text;
};
// p1 of CTL_TEXTML_NOTIFY_ANCHORS.
struct CtlTextMlAnchorList {
    const CtlTextMlAnchor* entries;  // null when count is 0
    uint32_t count;
};

enum : uint32_t {
    CTL_TEXTML_MSG_REFRESH = 85,               // -, - (only while filtered)
    CTL_TEXTML_MSG_GET_ANCHOR_TEXT = 86,       // const CtlTextMlAnchorQuery*, char16_t* buffer
    CTL_TEXTML_MSG_GET_ANCHOR_PARAM = 87,      // const CtlTextMlAnchorQuery*, char16_t* buffer
    CTL_TEXTML_MSG_GET_TEXT = 88,              // -, Array<char16_t>*
    CTL_TEXTML_MSG_GET_CODED_TEXT = 89,        // -, Array<char16_t>*
    CTL_TEXTML_MSG_SET_ANCHOR_COLOR = 90,      // const uint32_t* ARGB, -
    CTL_TEXTML_MSG_SET_ANCHOR_FLAGS = 91,      // flags, -
    CTL_TEXTML_MSG_SET_HOVER_COLOR = 92,       // const uint32_t* ARGB, -
    CTL_TEXTML_MSG_SET_COLOR = 93,             // const uint32_t* ARGB, -
    CTL_TEXTML_MSG_SET_FILTER = 94,            // flag, -
    CTL_TEXTML_MSG_SET_FLAGS = 95,             // flags, -
    CTL_TEXTML_MSG_SET_CODED_TEXT = 97,        // const char16_t* coded text, -
    CTL_TEXTML_MSG_SET_CODED_TEXT_IMAGES = 98, // const CtlTextMlImagesMsg*, -
    CTL_TEXTML_MSG_SET_LITERAL = 99,           // const CtlTextMlLiteralMsg*, -
};

// Notifications to the parent.
enum : uint32_t {
    CTL_TEXTML_NOTIFY_ANCHORS = 7,   // p1 const CtlTextMlAnchorList*; after each resolution, ANCHOR_LIST only
    CTL_TEXTML_NOTIFY_ANCHOR = 8,    // p1 the anchor id, p2 the child's p2: an anchor was clicked
    CTL_TEXTML_NOTIFY_FILTER = 9,    // p2 Array<char16_t>* the display text, which the parent may change
    CTL_TEXTML_NOTIFY_RESOLVED = 10, // p1 the resolution's tag: the display text arrived
};
