/*
 * Keeps a copy of the edit's text with a replace range, applies committed and pre-edit strings to
 * it, and packs the result into records. On the SDL path ImeInputPreFilter changes the copy as a
 * message arrives, and ImeInputTranslate later builds the record from the copy as it then stands.
 * With text services active both stand aside, and finished records come through
 * ImeInputTranslateInternal. An attached block has one owner at a time: a queued message is either
 * translated, which hands the block on, or given to ImeInputDiscard, which frees it.
 */
#include <cstring>

#include "Base/Os/Win32/Ime/ImeInputInternal.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/WindowIme.h"

// Compositions applied to the layer's copy of the edit's text, and the records that carry
// the result to the edit. The edit replaces its whole text with the record's, so the copy
// must follow every change the edit reports (ImeInputSetText, ImeInputSetSelection).

using namespace IIme;

// Puts the given characters in place of the replace range and returns where they start; the range
// itself is left for the caller to set. With "abcd", range [1, 3) and "xyz", one character is kept
// after the range, the new count is 1 + 3 + 1 + 1 = 6, and the text becomes "axyzd". No characters
// means a plain deletion, where text may be null.
uint32_t IIme::Replace(CompositionState* state, const char16_t* text, uint32_t chars) {
    if (!state->text.Count()) {
        state->text.SetCount(1);
        state->text[0] = 0;
    }
    const uint32_t length = state->text.Count() - 1;
    // The edit's selection may lie beyond the copy's end, so both ends are limited to the length
    // without the terminator.
    uint32_t start = state->replaceStart < length ? state->replaceStart : length;
    uint32_t end = state->replaceEnd < length ? state->replaceEnd : length;
    if (end < start) end = start;
    const uint32_t kept = length - end;
    const uint32_t newCount = start + chars + kept + 1;
    // When the text grows, the array must be enlarged before the tail moves up; when it shrinks,
    // the tail must move down before the array is cut, or its end would be lost. The extra unit
    // moved is the terminator.
    if (chars > end - start) {
        state->text.SetCount(newCount);
        memmove(state->text.Ptr() + start + chars, state->text.Ptr() + end, (size_t)(kept + 1) * 2);
    } else {
        memmove(state->text.Ptr() + start + chars, state->text.Ptr() + end, (size_t)(kept + 1) * 2);
        state->text.SetCount(newCount);
    }
    if (chars) memcpy(state->text.Ptr() + start, text, (size_t)chars * 2);
    return start;
}

void IIme::ResetState(CompositionState* state) {
    state->replaceStart = state->replaceEnd = state->cursor = 0;
    state->composing = state->block = 0;
    // Empty text is one terminator, not an empty array.
    state->text.SetCount(1);
    state->text[0] = 0;
    state->clauses.SetCount(0);
}

// Packs the state into one new block that the caller owns. For "ab" with one clause the text takes
// 6 bytes with its terminator and the clause 12, so the block has 32 + 6 + 12 = 50. Clauses past
// IME_MAX_CLAUSES are left out.
void* IIme::BuildComposition(const CompositionState& state) {
    const uint32_t textBytes = state.text.Count() * 2;
    const uint32_t clauses = state.clauses.Count() < IME_MAX_CLAUSES ? state.clauses.Count() : IME_MAX_CLAUSES;
    const uint32_t clauseBytes = clauses * IME_CLAUSE_BYTES;
    uint8_t* block = (uint8_t*)MemAlloc(IME_COMPOSITION_HEADER_BYTES + textBytes + clauseBytes, 0, __FILE__, __LINE__);
    const uint32_t header[8] = {state.replaceStart, state.replaceEnd, state.cursor,  state.composing,
                                state.block,        clauses,          textBytes,     clauseBytes};
    for (uint32_t i = 0; i < 8; ++i) ByteStoreLe32(block + i * 4, header[i]);
    uint8_t* at = block + IME_COMPOSITION_HEADER_BYTES;
    for (uint32_t i = 0; i < state.text.Count(); ++i, at += 2) ByteStoreLe16(at, state.text[i]);
    // Clauses follow the text without padding, at offset 38 in that example, so their words are
    // stored by bytes and not through an ImeClause pointer.
    for (uint32_t i = 0; i < clauses; ++i, at += IME_CLAUSE_BYTES) {
        ByteStoreLe32(at, state.clauses[i].start);
        ByteStoreLe32(at + 4, state.clauses[i].end);
        ByteStoreLe32(at + 8, state.clauses[i].attribute);
    }
    return block;
}

namespace {

// WM_IME_COMPOSITION: the committed text first, then the new pre-edit, each replacing the
// range the last one took.
void Update(HWindow window, intptr_t flags) {
    Layer& layer = Get();
    CompositionState& state = layer.comp;
    char16_t buffer[IME_MAX_STRING];
    if (flags & WINDOW_IME_RESULT_STRING) {
        uint32_t chars = WindowImeGetString(window, WINDOW_IME_RESULT_STRING, buffer, IME_MAX_STRING);
        uint32_t start = Replace(&state, buffer, chars);
        // The range shrinks to the point after the committed text, so a pre-edit in the same
        // message is inserted there and does not overwrite it. Example: pre-edit "ab" at [0, 2),
        // result "x" and new pre-edit "c" give "x" with range [1, 1), then "xc" with range [1, 2).
        state.replaceStart = state.replaceEnd = start + chars;
        state.cursor = state.replaceEnd;
        state.composing = 0;
        state.clauses.SetCount(0);
    }
    if (flags & WINDOW_IME_COMP_STRING) {
        uint32_t chars = WindowImeGetString(window, WINDOW_IME_COMP_STRING, buffer, IME_MAX_STRING);
        uint32_t start = Replace(&state, buffer, chars);
        // The range now covers the pre-edit, so the next string replaces it. An empty pre-edit
        // removes the old one and ends composing.
        state.replaceStart = start;
        state.replaceEnd = start + chars;
        uint32_t cursor = WindowImeGetCursor(window);
        // The daemon's cursor counts from the start of the pre-edit; it is limited to its length
        // and moved to a position in the whole text.
        state.cursor = start + (cursor < chars ? cursor : chars);
        state.block = layer.language == IME_LANG_KOREAN;
        state.composing = chars != 0;
        // The daemon gives no clause marks through SDL: the pre-edit is one plain run.
        state.clauses.SetCount(0);
    }
}

}  // namespace

// Returning 1 only keeps the message from default processing; it is still queued for
// ImeInputTranslate. With text services active nothing is taken here.
uint32_t ImeInputPreFilter(HWindow window, uint32_t message, uintptr_t, intptr_t lParam) {
    Layer& layer = Get();
    if (!layer.started || layer.tsf) return 0;
    switch (message) {
        case WM_IME_COMPOSITION: Update(window, lParam); return 1;
        case WM_INPUTLANGCHANGE:
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION: return 1;
        default: return 0;
    }
}

bool ImeInputTranslate(HWindow, uint32_t message, uintptr_t wParam, intptr_t lParam, ImeInputRecord* out) {
    ASSERT_TEXT(out, "osMsg");
    *out = {};
    Layer& layer = Get();
    if (!layer.started || layer.tsf) return false;
    switch (message) {
        case WM_INPUTLANGCHANGE:
            if (!layer.enabled) return false;
            *out = {IME_KIND_STATE, 0, 1, layer.language, 0, nullptr};
            return true;
        case WM_IME_SETCONTEXT:
            if (!wParam || !layer.enabled) return false;
            *out = {IME_KIND_STATE, 0, 1, layer.language, 0, nullptr};
            return true;
        case WM_IME_ENDCOMPOSITION: {
            CompositionState& state = layer.comp;
            // The range collapses to its end, so text still in it stays as ordinary text and is
            // not replaced by the next composition. The record built below reports composing as 0.
            state.replaceStart = state.replaceEnd;
            state.cursor = state.composing = state.block = 0;
            state.clauses.SetCount(0);
            [[fallthrough]];
        }
        case WM_IME_COMPOSITION:
            *out = {IME_KIND_COMPOSITION, 0, 0, 0, 0, BuildComposition(layer.comp)};
            return true;
        case IME_MSG_READING_LEGACY:
            *out = {IME_KIND_READING, 0, 0, 0, 0, (void*)lParam};
            return lParam != 0;
        default: return false;
    }
}

// Has no check for text services, since their records arrive by this way. An attached block passes
// to the caller in out->data.
bool ImeInputTranslateInternal(uint32_t message, uintptr_t wParam, intptr_t lParam, ImeInputRecord* out) {
    ASSERT_TEXT(out, "osMsg");
    *out = {};
    void* data = (void*)lParam;
    switch (message) {
        case IME_MSG_RECORD: {
            // Three words and the kind; a selection's words are (active, start, end), the
            // others' (x, y, value).
            const uint32_t a = (uint32_t)((uint64_t)wParam & 0xFFFFFFFFu), b = (uint32_t)((uint64_t)lParam & 0xFFFFFFFFu),
                           c = (uint32_t)((uint64_t)lParam >> 32);
            out->kind = (uint32_t)((uint64_t)wParam >> 32);
            out->x = (int32_t)a;
            if (out->kind == IME_KIND_SELECTION) {
                out->value = b;
                out->flag = c;
            } else {
                out->y = (int32_t)b;
                out->value = c;
            }
            return true;
        }
        case IME_MSG_COMPOSITION: *out = {IME_KIND_COMPOSITION, 0, 0, 0, 0, data}; return true;
        case IME_MSG_CAND_OPEN: *out = {IME_KIND_CAND_OPEN, 0, 0, 0, 0, data}; return true;
        case IME_MSG_CAND_CHANGE: *out = {IME_KIND_CAND_CHANGE, 0, 0, 0, 0, data}; return true;
        case IME_MSG_CAND_CLOSE: out->kind = IME_KIND_CAND_CLOSE; return true;
        case IME_MSG_READING: *out = {IME_KIND_READING, 0, 0, 0, 0, data}; return true;
        case IME_MSG_READING_CLOSE: out->kind = IME_KIND_READING_CLOSE; return true;
        default: return false;
    }
}

// Only messages whose lParam is a block are listed. IME_MSG_RECORD must stay out, as its lParam
// holds two packed words and not a pointer; a new message with a block has to be added here.
void ImeInputDiscard(uint32_t message, intptr_t lParam) {
    switch (message) {
        case IME_MSG_READING_LEGACY:
        case IME_MSG_COMPOSITION:
        case IME_MSG_CAND_OPEN:
        case IME_MSG_CAND_CHANGE:
        case IME_MSG_READING: MemFree((void*)lParam); return;
        default: return;
    }
}
