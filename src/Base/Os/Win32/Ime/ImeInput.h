// The input-method layer (Korean, Chinese and Japanese text input): it keeps its own copy of
// the focused edit's text so compositions can be applied to it, turns the input method's
// window messages into input records, and runs the input-method commands the edits send
// through the graphics device. The window thread only.
//
// When a text-services framework is present (Platform/Tsf; none exists on this system
// unless a test provides one), the layer uses it: the edit's text, selection and caret go
// to a text store the input methods read and write, keys pass its keystroke manager, and
// compositions, candidate lists, reading strings and the open state come back as records
// through the internal messages below (Ctf.h). Otherwise the input method is whatever
// daemon SDL's text input talks to (IBus, Fcitx): its pre-edit text arrives as composition
// messages (Platform/Window/WindowIme.h) and is applied here to the edit's text; committed
// text replaces the pre-edit. The daemon shows its own candidate list, so no candidate or
// reading records come from it.
#pragma once

#include <cstdint>

struct WindowHandle;
typedef WindowHandle* HWindow;
struct WindowMsg;

// The input method's languages, as the state records and the edit controls carry them.
enum : uint32_t {
    IME_LANG_NONE = 0,
    IME_LANG_KOREAN = 1,
    IME_LANG_CHT = 2,
    IME_LANG_CHS = 3,
    IME_LANG_JAPANESE = 4,
    IME_LANG_ENABLED = 5,  // the edit's own mark: switched on, the language not reported yet
};

// Input record kinds this layer produces (the OS input layer's kinds 5 to 13).
enum : uint32_t {
    IME_KIND_CAND_CHANGE = 5,
    IME_KIND_CAND_OPEN = 6,
    IME_KIND_CAND_CLOSE = 7,
    IME_KIND_CHAR = 8,
    IME_KIND_STATE = 9,
    IME_KIND_READING = 10,
    IME_KIND_READING_CLOSE = 11,
    IME_KIND_SELECTION = 12,
    IME_KIND_COMPOSITION = 13,
};

// Internal messages of the layer, queued on the OS input queue and translated by
// ImeInputTranslateInternal (0x8002 by ImeInputTranslate).
enum : uint32_t {
    IME_MSG_READING_LEGACY = 0x8002,  // a reading record (kind 10)
    IME_MSG_RECORD = 0x8004,          // a finished record: word a | kind << 32 in wParam, b | c << 32 in lParam
    IME_MSG_COMPOSITION = 0x8005,     // lParam: composition record
    IME_MSG_CAND_OPEN = 0x8006,       // lParam: ImeCandidateListMsg
    IME_MSG_CAND_CHANGE = 0x8007,     // lParam: ImeCandidateListMsg
    IME_MSG_CAND_CLOSE = 0x8008,
    IME_MSG_READING = 0x8009,   // lParam: ImeReadingMsg
    IME_MSG_READING_CLOSE = 0x800A,
};

// The record a translation hands the OS input layer: its kind and words, and an attached
// block (a record of this layer, MemAlloc'd; the event layer copies and frees it).
struct ImeInputRecord {
    uint32_t kind;
    int32_t x;
    int32_t y;
    uint32_t value;
    uint32_t flag;
    void* data;
};

// Byte layouts of the attached records (little-endian words, then their strings):
// ImeCandidateListMsg: vertical, total, first label, selection (-1 none), page start, page
//   size, current page size (<= 10), string bytes; then the page's strings, each terminated.
// ImeReadingMsg: horizontal, count, selected (-1 none), string bytes; then the strings.
// Composition record: replace start, replace end, composition cursor, composing, block
//   composition, clause count, text bytes, clause bytes; then the whole text (terminated)
//   and the clauses (ImeClause: start, end, attribute 0-6).
// One composition clause: character indices into the whole text and an attribute 0 to 6.
struct ImeClause {
    uint32_t start;
    uint32_t end;
    uint32_t attribute;
};
constexpr uint32_t IME_CAND_HEADER_BYTES = 32;
constexpr uint32_t IME_CAND_ALLOC_BYTES = 5152;  // room for 2560 characters
constexpr uint32_t IME_CAND_MAX_PAGE = 10;
constexpr uint32_t IME_READING_HEADER_BYTES = 16;
constexpr uint32_t IME_COMPOSITION_HEADER_BYTES = 32;
constexpr uint32_t IME_CLAUSE_BYTES = 12;
constexpr uint32_t IME_MAX_CLAUSES = 256;
constexpr uint32_t IME_MAX_STRING = 255;  // composition, result and candidate strings

// How queued messages reach the OS input queue (its OsInputQueueEvent).
typedef void (*ImeInputQueueProc)(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// --- Life of the device window ------------------------------------------------------------

// Before the device window exists: where records are queued, and the input language the
// system's locale gives (IME_LANG_*; 0 for a language without an input method, whose
// compositions the edits then ignore). Starts text services when a framework is present.
void ImeInputStart(ImeInputQueueProc queue, uint32_t language);
// After the window is made: the input method stays off for it until command 1.
void ImeInputAttachWindow(HWindow window);
// At WM_DESTROY: lets go of the window and forgets every composition.
void ImeInputShutdown(HWindow window);
// Every device creation and reset: uiLess is true when the device runs in display mode 0
// (full screen), where the text-services client ends a running composition on a change.
void ImeInputSetOwnUi(bool uiLess);

// --- Messages -------------------------------------------------------------------------------

// Sees every message of the device window before it is queued; non-zero keeps the message
// from default processing. Applies compositions to the layer's copy of the text.
uint32_t ImeInputPreFilter(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Turns a queued input-method message into a record; false when it gives none. A null
// record is fatal ("osMsg").
bool ImeInputTranslate(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam, ImeInputRecord* out);
// The same for the layer's internal messages 0x8004 to 0x800A.
bool ImeInputTranslateInternal(uint32_t message, uintptr_t wParam, intptr_t lParam, ImeInputRecord* out);
// A queued internal message that will never be translated (the queue dropped it): frees
// its attached record.
void ImeInputDiscard(uint32_t message, intptr_t lParam);
// The message pump: whether a message waits, and taking one (0 for WM_QUIT, -1 when none
// can arrive, else 1; *consumed when the input method ate it).
bool ImeInputPeekMessage(WindowMsg* msg);
int32_t ImeInputGetMessage(WindowMsg* msg, bool* consumed);
// The device window got or lost the keyboard focus.
void ImeInputSetFocus(HWindow window);
void ImeInputKillFocus(HWindow window);

// --- Device commands (GrDeviceImeCommand 0 to 6) -------------------------------------------

// The commands the edits and the candidate window send through the graphics device, which
// runs them on its window with the operations below.
enum : uint32_t {
    IME_CMD_DISABLE = 0,
    IME_CMD_ENABLE = 1,
    IME_CMD_CLOSE_CANDIDATES = 2,
    IME_CMD_SELECT_CANDIDATE = 3,
    IME_CMD_SELECT_CANDIDATE_PAGE = 4,
    IME_CMD_CANCEL = 5,
    IME_CMD_COMPLETE = 6,
};

void ImeInputDisable(HWindow window);
void ImeInputEnable(HWindow window);
void ImeInputCloseCandidates(HWindow window, uint32_t list);
void ImeInputSelectCandidate(HWindow window, uint32_t list, uint32_t candidate);
void ImeInputSelectCandidatePage(HWindow window, uint32_t list, uint32_t candidate);
void ImeInputCancelComposition(HWindow window);
void ImeInputCompleteComposition(HWindow window);

// --- From the edit and the candidate window -------------------------------------------------

// The candidate window's page buttons: Page Down / Page Up for the input method (only text
// services take them; SDL's daemon pages its own window).
void ImeInputPressPageDown();
void ImeInputPressPageUp();
// The focused edit's text (chars with the terminator): the text the next composition or
// result string is applied to.
void ImeInputSetText(const char16_t* text, uint32_t chars);
// Where the focused edit's caret is, in client pixels of the device window.
void ImeInputSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The edit's selection: composition cursor = active, and [min(a, b), max(a, b)) is the range
// the next composition or result string replaces.
void ImeInputSetSelection(uint32_t active, uint32_t a, uint32_t b);
