// Key, character and input-method events with arbitrary payloads, as a recording may hold
// them: short payloads are dropped, input-method texts never reach past their event, and
// presses, releases and characters pair up whatever order they come in. Each input is a
// run of records {event id byte, payload length byte, payload}; the payload is copied to a
// buffer of exactly that length so that a read past it is caught.
#include <cstddef>
#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "FuzzEventRecords.h"

namespace {

// Reads every byte an input-method message points at: the text and clauses of a
// composition, the strings of a candidate list or a reading.
// Escape drops the focus, so that characters and presses also meet a frame without it.
void FuzzProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    volatile uint32_t sink = 0;
    if (hdr->msgId == FRAME_MSG_IME_COMPOSITION) {
        const FrameImeCompositionMsg* m = (const FrameImeCompositionMsg*)p1;
        for (uint32_t i = 0; i < m->textUnits; ++i) sink = sink + m->text[i];
        for (uint32_t i = 0; m->clauses && i < m->clauseCount * 12; ++i) sink = sink + m->clauses[i];
    }
    if (hdr->msgId == FRAME_MSG_IME_CAND_OPEN || hdr->msgId == FRAME_MSG_IME_CAND_CHANGE) {
        const FrameImeCandMsg* m = (const FrameImeCandMsg*)p1;
        for (uint32_t i = 0; i < m->header[7]; ++i) sink = sink + ((const uint8_t*)m->data)[i];
    }
    if (hdr->msgId == FRAME_MSG_IME_READING) {
        const FrameImeReadingMsg* m = (const FrameImeReadingMsg*)p1;
        for (uint32_t i = 0; i < m->header[3]; ++i) sink = sink + ((const uint8_t*)m->data)[i];
    }
    if (hdr->msgId == FRAME_MSG_KEY_DOWN && ((const FrameKeyMsg*)p1)->key == 9) FrameSetKeyFocus(0);
    (void)sink;
    FrameDefProc(hdr, p1, p2);
}

constexpr uint32_t FUZZ_EVENTS[] = {EVENT_CHAR,          EVENT_IME_CAND_CHANGE, EVENT_IME_CAND_CLOSE,
                                    EVENT_IME_CAND_OPEN, EVENT_IME_CHAR,        EVENT_IME_STATE,
                                    EVENT_IME_READING,   EVENT_IME_READING_CLOSE, EVENT_IME_SELECTION,
                                    EVENT_IME_COMPOSITION, EVENT_KEY_DOWN,      EVENT_KEY_UP};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameTestCoreStart();
    uint32_t focus = FrameCreate(0, 0, 0, FuzzProc, nullptr, nullptr);
    uint32_t other = FrameCreate(0, 0, 0, FuzzProc, nullptr, nullptr);
    FrameSetKeyFocus(focus);
    FrameRegisterKey(other, 65, FRAME_KEY_PRIORITY | FRAME_KEY_REPEAT);
    FrameRegisterKeyCatchAll(other, 0);
    FuzzForEachEventRecord(data, size, FUZZ_EVENTS, [](uint32_t id, uint32_t bytes, const uint8_t* payload) {
        EventRecord event = {0, id, bytes, nullptr, nullptr};
        FrKeyOnEvent(&event, payload);
    });
    FrameTestCoreStop();
    return 0;
}
