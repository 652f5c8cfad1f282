// Key dispatch: key presses go to the focus frame or to the registration that beats it,
// every release goes to the frames that got the press (wherever the focus went meanwhile),
// characters and input-method events go to the focus frame. Events arrive from the event
// loop or a recording: a payload shorter than its record is dropped.

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKeyInternal.h"

namespace {

using namespace IFrame;

uint32_t s_modifiers;
uint32_t s_imeLanguage;

// Input-method records: the headers their events start with.
constexpr uint32_t FRAME_IME_CAND_HEADER = 32;
constexpr uint32_t FRAME_IME_READING_HEADER = 16;
constexpr uint32_t FRAME_IME_CLAUSE_BYTES = 12;
constexpr uint32_t FRAME_IME_COMPOSITION_HEADER = 36;

void FrameKeyOnPress(uint32_t key, uint32_t repeatWord) {
    if (key == OS_INPUT_KEY_ESCAPE && FrMouseOnEscape()) return;
    if (FrGamepadOnModifierKey(key, true)) return;
    FrGamepadOnKeyboard();

    bool repeat = repeatWord & EVENT_KEY_REPEAT;
    FrameKeyDown* down = nullptr;
    if (!repeat) {
        // A second press without the repeat flag (a lost release) changes nothing.
        down = FrameKeyDownBegin(key);
        if (!down) return;
    }

    // The focus frame takes the key unless a registration of it, or of the key it is
    // rebound to, beats the focus.
    Frame* focus = FrameKeyFocusRecord();
    Frame* target = focus;
    uint32_t flags = 0;
    uint32_t delivered = key;
    if (FrameKeyReg* reg = FrKeyFindRegistration(key, s_modifiers, key);
        reg && FrKeyCompareTargets(target, flags, reg->frame, reg->flags, key)) {
        target = reg->frame;
        flags = reg->flags;
    }
    uint32_t remapped = FrameKeyRemapOf(key);
    if (remapped != key) {
        if (FrameKeyReg* reg = FrKeyFindRegistration(remapped, s_modifiers, key);
            reg && FrKeyCompareTargets(target, flags, reg->frame, reg->flags, key)) {
            target = reg->frame;
            flags = reg->flags;
            delivered = remapped;
        }
    }
    if (!target) return;
    if (repeat && target != focus && !(flags & FRAME_KEY_REPEAT)) return;

    if (down) FrameKeyDownAdd(down, delivered, flags, target);
    FrameKeyMsg msg = {delivered, repeat ? EVENT_KEY_REPEAT : 0, s_modifiers};
    FrameSendRecord(target, FRAME_MSG_KEY_DOWN, &msg, nullptr);
}

void FrameKeyOnRelease(uint32_t key) {
    if (FrGamepadOnModifierKey(key, false)) return;
    FrGamepadOnKeyboard();
    FrameKeyDownEnd(key, s_modifiers);
}

void FrameKeyOnChar(const uint32_t* words) {
    FrameCharMsg msg = {words[0] & 0xFFFF, words[1], words[2]};
    if (FrKeyDispatchCatchAll(&msg)) return;
    // A character belongs to the frame that took its key press: one whose press went to a
    // registered frame is dropped.
    Frame* focus = FrameKeyFocusRecord();
    if (focus && FrameKeyIsDeliverable(focus) && focus->key.m_dispatchList.Head())
        FrameSendRecord(focus, FRAME_MSG_CHAR, &msg, nullptr);
}

// The focus frame, when an input-method message may reach it.
Frame* FrameKeyImeTarget() {
    Frame* focus = FrameKeyFocusRecord();
    return focus && FrameKeyIsDeliverable(focus) ? focus : nullptr;
}

void FrameKeyOnIme(const EventRecord* event, const void* payload) {
    const uint32_t* words = (const uint32_t*)payload;
    const uint8_t* bytes = (const uint8_t*)payload;
    switch (event->id) {
        case EVENT_IME_CAND_CHANGE:
        case EVENT_IME_CAND_OPEN: {
            // The strings must lie inside the event.
            if (event->bytes < FRAME_IME_CAND_HEADER || words[7] > event->bytes - FRAME_IME_CAND_HEADER) return;
            FrameImeCandMsg msg = {{}, bytes + FRAME_IME_CAND_HEADER};
            for (uint32_t i = 0; i < 8; ++i) msg.header[i] = words[i];
            uint32_t id = event->id == EVENT_IME_CAND_OPEN ? FRAME_MSG_IME_CAND_OPEN : FRAME_MSG_IME_CAND_CHANGE;
            if (Frame* focus = FrameKeyImeTarget()) FrameSendRecord(focus, id, &msg, nullptr);
            return;
        }
        case EVENT_IME_CAND_CLOSE:
            if (Frame* focus = FrameKeyImeTarget()) FrameSendRecord(focus, FRAME_MSG_IME_CAND_CLOSE, nullptr, nullptr);
            return;
        case EVENT_IME_CHAR: {
            // Produced by the input method: no catch-all, and no press of its own to match.
            if (event->bytes < 12) return;
            FrameCharMsg msg = {words[0] & 0xFFFF, words[1], words[2]};
            if (Frame* focus = FrameKeyImeTarget()) FrameSendRecord(focus, FRAME_MSG_CHAR, &msg, nullptr);
            return;
        }
        case EVENT_IME_STATE: {
            if (event->bytes < 12) return;
            s_imeLanguage = words[2];
            FrameImeStateMsg msg = {words[1], words[2]};
            if (Frame* focus = FrameKeyImeTarget()) FrameSendRecord(focus, FRAME_MSG_IME_STATE, &msg, nullptr);
            return;
        }
        case EVENT_IME_READING: {
            if (event->bytes < FRAME_IME_READING_HEADER || words[3] > event->bytes - FRAME_IME_READING_HEADER) return;
            Frame* focus = FrameKeyImeTarget();
            if (!focus) return;
            if (!words[1]) {
                FrameSendRecord(focus, FRAME_MSG_IME_READING_CLOSE, nullptr, nullptr);
                return;
            }
            FrameImeReadingMsg msg = {{words[0], words[1], words[2], words[3]}, bytes + FRAME_IME_READING_HEADER};
            FrameSendRecord(focus, FRAME_MSG_IME_READING, &msg, nullptr);
            return;
        }
        case EVENT_IME_READING_CLOSE:
            if (Frame* focus = FrameKeyImeTarget())
                FrameSendRecord(focus, FRAME_MSG_IME_READING_CLOSE, nullptr, nullptr);
            return;
        case EVENT_IME_SELECTION: {
            if (event->bytes < 12) return;
            FrameImeSelectionMsg msg = {words[0], words[1], words[2]};
            if (Frame* focus = FrameKeyImeTarget()) FrameSendRecord(focus, FRAME_MSG_IME_SELECTION, &msg, nullptr);
            return;
        }
        case EVENT_IME_COMPOSITION: {
            // The text and its clauses must lie inside the event.
            if (event->bytes < FRAME_IME_COMPOSITION_HEADER) return;
            uint64_t textBytes = words[6], clauseCount = words[5];
            if (textBytes + clauseCount * FRAME_IME_CLAUSE_BYTES > event->bytes - FRAME_IME_COMPOSITION_HEADER) return;
            const uint8_t* data = bytes + FRAME_IME_COMPOSITION_HEADER;
            FrameImeCompositionMsg msg = {{words[0], words[1], words[2], words[3], words[4]},
                                          (const char16_t*)data,
                                          words[6] >> 1,
                                          words[5] ? data + words[6] : nullptr,
                                          words[5]};
            if (Frame* focus = FrameKeyImeTarget())
                FrameSendRecord(focus, FRAME_MSG_IME_COMPOSITION, &msg, nullptr);
            return;
        }
        default: return;
    }
}

}  // namespace

void FrKeyOnEvent(const EventRecord* event, const void* payload) {
    const uint32_t* words = (const uint32_t*)payload;
    switch (event->id) {
        case EVENT_KEY_DOWN:
            if (event->bytes < 12) return;
            s_modifiers = words[2];
            FrameKeyOnPress(words[0], words[1]);
            return;
        case EVENT_KEY_UP:
            if (event->bytes < 12) return;
            s_modifiers = words[2];
            FrameKeyOnRelease(words[0]);
            return;
        case EVENT_CHAR:
            if (event->bytes < 12) return;
            s_modifiers = words[2];
            FrameKeyOnChar(words);
            return;
        default: FrameKeyOnIme(event, payload); return;
    }
}

uint32_t FrKeyGetImeLanguage() { return s_imeLanguage; }

void FrKeyPress(uint32_t key, uint32_t repeat, uint32_t modifiers) {
    s_modifiers = modifiers;
    FrameKeyOnPress(key, repeat);
}

void FrKeyRelease(uint32_t key) { FrameKeyOnRelease(key); }

void FrKeySetModifiers(uint32_t modifiers) { s_modifiers = modifiers; }

uint32_t FrKeyGetModifiers() { return s_modifiers; }
