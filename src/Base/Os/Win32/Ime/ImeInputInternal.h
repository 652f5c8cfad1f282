// Shared state and steps of the input-method layer's files.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Rtl/Array.h"

namespace IIme {

// The layer's copy of the focused edit's text and what the input method is doing to it.
// [replaceStart, replaceEnd) is what the next composition or result string replaces.
struct CompositionState {
    uint32_t replaceStart;
    uint32_t replaceEnd;
    uint32_t cursor;
    uint32_t composing;
    uint32_t block;
    Array<char16_t> text{256};  // always terminated; the count includes the terminator
    Array<ImeClause> clauses{16};
};

struct Layer {
    ImeInputQueueProc queue;
    uint32_t language;  // s_imeCurLang: IME_LANG_* the locale gives
    bool started;
    bool enabled;  // command 1 given and not revoked
    bool ownUi;    // the input method may show its own windows
    bool tsf;      // text services run (Ctf.h): the SDL path is left alone
    HWindow window;
    CompositionState comp;
};
Layer& Get();

// Queues an internal message (dropped, with its block freed, when no queue is set).
void Queue(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues a finished record of three words through IME_MSG_RECORD: a selection's (active,
// start, end), a state's (0, indicator, language).
void QueueRecord(uint32_t kind, uint32_t a, uint32_t b, uint32_t c);
// The input-method state for the current language (kind 9).
void QueueState(bool open);

// Replaces [start, end) of the state's text with chars units of text, clamping the range
// to the text; returns where the inserted text begins.
uint32_t Replace(CompositionState* state, const char16_t* text, uint32_t chars);
// A MemAlloc'd composition record of the state.
void* BuildComposition(const CompositionState& state);
// Empties the state to an empty text.
void ResetState(CompositionState* state);

}  // namespace IIme
