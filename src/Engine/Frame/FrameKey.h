// The keyboard side of the frame system: which frame holds the key focus, the frames that
// claim keys without it (hot keys, a dialog's Escape), and the table that rebinds physical
// keys to other key codes. Key presses, releases, characters and input-method events reach
// frames as the messages below. Interactive thread only; an id that names no live frame is
// fatal as everywhere in the frame system.
#pragma once

#include <cstdint>

// --- The key focus -----------------------------------------------------------------------

// Moves the focus; 0 removes it. A hidden frame (itself or an ancestor invisible) does not
// take it and the call does nothing; a disabled one does. The old focus gets
// FRAME_MSG_KEY_FOCUS 0 first; if its handler sets another focus or destroys the new
// frame, that stands and the new frame gets nothing.
void FrameSetKeyFocus(uint32_t frameId);
uint32_t FrameGetKeyFocus();  // 0: none
bool FrameHasKeyFocus(uint32_t frameId);

// A frame created with FRAME_STYLE_MODAL takes the focus away while it lives and gives the
// saved one back when it dies (unless that frame died or is hidden by then); frames outside
// the top modal frame receive no key, character or input-method message unless they hold
// the focus.

// --- Key registrations -------------------------------------------------------------------

// Registration flags. Without FRAME_KEY_ANY_MODIFIERS the held modifiers must match the
// ALT/CTRL/SHIFT bits exactly (a registration of the Alt, Ctrl or Shift key itself implies
// its own bit).
constexpr uint32_t FRAME_KEY_PRIORITY = 0x01;       // beats a claimant without it, the focus too
constexpr uint32_t FRAME_KEY_ALT = 0x02;
constexpr uint32_t FRAME_KEY_ANY_MODIFIERS = 0x04;  // loses to a claimant without it
constexpr uint32_t FRAME_KEY_CTRL = 0x08;
constexpr uint32_t FRAME_KEY_REPEAT = 0x10;         // also gets auto-repeats
constexpr uint32_t FRAME_KEY_SHIFT = 0x20;
constexpr uint32_t FRAME_KEY_REGISTERED = 0x40;     // added to every FrameRegisterKey node

// Claims key for the frame. The same key and flags twice keep one registration; a
// FRAME_KEY_ANY_MODIFIERS one replaces the frame's other registrations of that key, and
// while it exists more specific ones add nothing. Registrations live until removed or
// until the frame dies.
void FrameRegisterKey(uint32_t frameId, uint32_t key, uint32_t flags);
// Removes the frame's registrations of key whose flags (FRAME_KEY_REGISTERED aside) equal
// flags; none is not an error.
void FrameUnregisterKey(uint32_t frameId, uint32_t key, uint32_t flags);
void FrameUnregisterKeys(uint32_t frameId);  // every one, the catch-all included
// A catch-all is offered every character before the focus frame is; a frame holds at most
// one (a second call replaces the first). Its flags are kept as given.
void FrameRegisterKeyCatchAll(uint32_t frameId, uint32_t flags);
void FrameUnregisterKeyCatchAll(uint32_t frameId);

// --- The remap table ---------------------------------------------------------------------

// Entry i is the key code a press of physical key i is offered as besides itself; it starts
// as the identity. The count must be FRAME_KEY_REMAP_COUNT (fatal otherwise). Setting it
// broadcasts FRAME_MSG_KEY_REMAP so that frames showing key names refresh.
constexpr uint32_t FRAME_KEY_REMAP_COUNT = 117;
void FrameKeyGetRemapTable(uint32_t count, uint32_t* table);
void FrameKeySetRemapTable(uint32_t count, const uint32_t* table);
// Lists the physical keys delivered as key: from *enumIndex on, finds the next entry equal
// to key, stores its index in *osKey and moves *enumIndex past it. False once the table is
// exhausted. Start at 0 and call until false.
bool FrameKeyFindRemap(uint32_t key, uint32_t* enumIndex, uint32_t* osKey);

// --- Message payloads --------------------------------------------------------------------

// p1 of FRAME_MSG_KEY_DOWN and FRAME_MSG_KEY_UP. key is the code as delivered (after the
// remap). KEY_DOWN: repeat is EVENT_KEY_REPEAT on an auto-repeat, else 0. KEY_UP: repeat
// is 1 on a real release, 0 when the press was taken back (the frame was disabled or died,
// the pointer changed input mode), and then modifiers is 0 too.
struct FrameKeyMsg {
    uint32_t key;
    uint32_t repeat;
    uint32_t modifiers;  // EVENT_MOD_ALT, EVENT_MOD_CTRL, EVENT_MOD_SHIFT
};

// p1 of FRAME_MSG_CHAR: one UTF-16 unit; repeat non-zero on an auto-repeat.
struct FrameCharMsg {
    uint32_t character;
    uint32_t repeat;
    uint32_t modifiers;
};

// p1 of FRAME_MSG_IME_CAND_CHANGE and FRAME_MSG_IME_CAND_OPEN: the candidate list's header
// words and what follows them in the event.
struct FrameImeCandMsg {
    uint32_t header[8];
    const void* data;
};

// p1 of FRAME_MSG_IME_STATE.
struct FrameImeStateMsg {
    uint32_t indicator;
    uint32_t language;
};

// p1 of FRAME_MSG_IME_READING: the reading header's words and what follows them.
struct FrameImeReadingMsg {
    uint32_t header[4];
    const void* data;
};

// p1 of FRAME_MSG_IME_SELECTION.
struct FrameImeSelectionMsg {
    uint32_t active;
    uint32_t start;
    uint32_t end;
};

// p1 of FRAME_MSG_IME_COMPOSITION: the composition header's first five words, its text
// (textUnits UTF-16 units, with the terminator) and its clauses (12 bytes each: start, end,
// attribute; null when there are none).
struct FrameImeCompositionMsg {
    uint32_t header[5];
    const char16_t* text;
    uint32_t textUnits;
    const uint8_t* clauses;
    uint32_t clauseCount;
};
