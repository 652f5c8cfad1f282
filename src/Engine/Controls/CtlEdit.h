// The edit box: the one text-entry control. It holds a 16-bit text with a cursor and a
// selection, filters what is typed or pasted by its style bits, masks passwords, limits the
// length, scrolls sideways, copies and pastes through the system clipboard, shows a coded
// hint while empty, warns about Caps Lock in password fields, asks for the on-screen
// keyboard and shows what the input method composes. Its base is CtlDefProc; subclasses
// push their own class on top and answer the draw messages (94 to 96) and the content
// requests for its look. Interactive thread only.
//
// A password edit never hands its text to the clipboard, a log or an event recording (its
// typed input is kept out of recordings while it has the focus), and wipes its text buffer
// when the text is cleared, replaced or the edit dies.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Engine/Frame/Frame.h"

// The class procedure. Its create parameter is unused.
void CtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- Senders -------------------------------------------------------------------------------

// Copies the text (a multi-word edit drops one trailing blank) into buffer, bounded by
// bufferChars and always terminated when bufferChars is not 0. Fatal: a null buffer ("text").
void CtlEditGetText(uint32_t frameId, uint32_t bufferChars, char16_t* buffer);
// Both indices must lie inside the text (fatal otherwise).
void CtlEditSetSelection(uint32_t frameId, uint32_t cursorIndex, uint32_t selectionTermIndex);
// Replaces the text; sends no notification. Fatal: null text ("text").
void CtlEditSetText(uint32_t frameId, const char16_t* text);
// The process-wide switch that lets edits ask for the on-screen keyboard; the interface's
// start sets it when the platform offers one. Off at the start.
void CtlEditEnableOnScreenKeyboard(bool enable);
// The length goes through CtlQueryMsg87, the character marks through CtlImageListSetImage
// (count, values pointer) and the maximum count through CtlSendMsg89 (CtlSend.h).

// --- Styles --------------------------------------------------------------------------------
// The class create refuses (fatally) IME with PASSWORD, MULTIWORD without ALPHA or
// NUMERIC, and MULTIWORD with NO_WHITESPACE.
constexpr uint32_t CTL_EDIT_STYLE_ALPHA = 0x2000;          // letters of CharIsNameLetter
constexpr uint32_t CTL_EDIT_STYLE_LOWERCASE = 0x4000;      // alone: A-Z become a-z
constexpr uint32_t CTL_EDIT_STYLE_UPPERCASE = 0x8000;      // alone: a-z become A-Z; both: capitalise words
constexpr uint32_t CTL_EDIT_STYLE_NO_PASTE = 0x10000;
constexpr uint32_t CTL_EDIT_STYLE_ENABLE_IME = 0x20000;    // the input method is on while focused
constexpr uint32_t CTL_EDIT_STYLE_NO_SCROLLBAR = 0x40000;
constexpr uint32_t CTL_EDIT_STYLE_MULTILINE = 0x80000;     // newline passes the filter
constexpr uint32_t CTL_EDIT_STYLE_MULTIWORD = 0x100000;    // single spaces between words only
constexpr uint32_t CTL_EDIT_STYLE_NO_NEWLINE = 0x200000;
constexpr uint32_t CTL_EDIT_STYLE_NO_WHITESPACE = 0x400000;
constexpr uint32_t CTL_EDIT_STYLE_NUMERIC = 0x800000;      // digits 0-9
constexpr uint32_t CTL_EDIT_STYLE_PASSWORD = 0x1000000;    // shown as '*', no copy or cut
constexpr uint32_t CTL_EDIT_STYLE_KEEP_SELECTION = 0x2000000;

// --- Messages (p1, p2) ------------------------------------------------------------------------
enum : uint32_t {
    CTL_EDIT_MSG_GET_READ_ONLY = 85,        // -, uint32_t* (required)
    CTL_EDIT_MSG_GET_TEXT = 86,             // buffer chars, char16_t* (required)
    CTL_EDIT_MSG_GET_TEXT_LENGTH = 87,      // -, uint32_t* (required)
    CTL_EDIT_MSG_SET_CHAR_MARKS = 88,       // const CtlMsgPair* {count, const uint32_t* values}, -
    CTL_EDIT_MSG_SET_MAX_CHARS = 89,        // maximum count with the terminator (>= 1), -
    CTL_EDIT_MSG_SET_READ_ONLY = 90,        // flag, -
    CTL_EDIT_MSG_SET_HINT = 91,             // coded text or null, -
    CTL_EDIT_MSG_SET_SELECTION = 92,        // const CtlEditSelection*, -
    CTL_EDIT_MSG_SET_TEXT = 93,             // const char16_t* (required), -
    CTL_EDIT_MSG_DRAW_TEXT = 94,            // FrameTextLayoutRecord*, -: the edit draws its text
    CTL_EDIT_MSG_GET_CAPS_WARNING = 95,     // -, CtlEditCapsWarning* zeroed by the edit
    CTL_EDIT_MSG_GET_CHILD_PROCS = 96,      // -, CtlEditChildProcs* pre-filled by the edit
};

// Notifications to the parent (no arguments).
enum : uint32_t {
    CTL_EDIT_NOTIFY_CHANGED = 7,
    CTL_EDIT_NOTIFY_FOCUS_GAINED = 8,
    CTL_EDIT_NOTIFY_FOCUS_LOST = 9,
    CTL_EDIT_NOTIFY_ENTER = 10,
    CTL_EDIT_NOTIFY_ESCAPE = 11,
    CTL_EDIT_NOTIFY_TAB = 12,
};

// Children of an edit, by child code.
enum : uint32_t {
    CTL_EDIT_CHILD_SCROLL = 0,
    CTL_EDIT_CHILD_CANDIDATES = 1,
    CTL_EDIT_CHILD_READING = 2,
    CTL_EDIT_CHILD_CAPS_WARNING = 3,
};

// Content kinds the edit asks for (FRAME_MSG_CONTENT_REQUEST); mark value v is kind v + 2
// and clause attribute a is kind a + 5.
enum : uint32_t {
    CTL_EDIT_KIND_BACKGROUND = 0,
    CTL_EDIT_KIND_CARET = 1,
    CTL_EDIT_KIND_MARK_BASE = 2,
    CTL_EDIT_KIND_CLAUSE_BASE = 5,
    CTL_EDIT_KIND_IME_INDICATOR = 12,
    CTL_EDIT_KIND_SELECTION = 13,
};

struct CtlEditSelection {
    uint32_t cursorIndex;
    uint32_t selectionTermIndex;
};

// p2 of CTL_EDIT_MSG_GET_CAPS_WARNING: the warning's coded text and a class to push on it.
struct CtlEditCapsWarning {
    const char16_t* codedText;
    FrameProc proc;
};

// p2 of CTL_EDIT_MSG_GET_CHILD_PROCS, pre-filled with CtlImeCandProc, CtlImeReadingProc and
// CtlScrollProc (CtlIme.h, CtlScroll.h); a subclass may replace any of them. A null candidate
// or reading procedure means the edit shows no such window.
struct CtlEditChildProcs {
    FrameProc candidates;
    FrameProc reading;
    FrameProc scroll;
};

