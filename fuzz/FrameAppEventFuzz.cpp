// Application events with arbitrary payloads, as a recording may hold them: an event whose
// own byte count disagrees with the payload it carries (or too short for its header) is
// dropped, and a screen that reads every byte the message names never reads past the event.
// Each input is a run of records {event id byte, payload length byte, payload}; the payload
// is copied to a buffer of exactly that length so that a read past it is caught.
#include <cstddef>
#include <cstdint>

#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "FuzzEventRecords.h"

namespace {

void FuzzProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_APP_EVENT) {
        const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
        volatile uint32_t sink = m->code + m->target;
        for (uint32_t i = 0; i < m->bytes; ++i) sink = sink + ((const uint8_t*)m->payload)[i];
        (void)sink;
    }
    FrameDefProc(hdr, p1, p2);
}

constexpr uint32_t FUZZ_EVENTS[] = {EVENT_APP};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameTestCoreStart();
    uint32_t screen = FrameCreate(0, 0, 0, FuzzProc, nullptr, nullptr);
    FrameSubscribeMsg(screen, FRAME_MSG_APP_EVENT);
    FuzzForEachEventRecord(data, size, FUZZ_EVENTS, [](uint32_t id, uint32_t bytes, const uint8_t* payload) {
        EventRecord event = {EVENT_MODE_REPLAYED, id, bytes, nullptr, nullptr};
        FrameOnAppEvent(&event, payload);
    });
    FrameTestCoreStop();
    return 0;
}
