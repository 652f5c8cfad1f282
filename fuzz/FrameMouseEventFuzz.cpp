// Pointer events with arbitrary payloads, as a recording may hold them: short payloads,
// buttons the pointer does not have, positions that are infinite or not numbers, releases
// without presses and relative motion without a held button are dropped or delivered
// without a read past their event, and drags, ephemeral frames and captures stay consistent
// whatever order the events come in (a frame that dies holding anything is checked when it
// is freed). Each input is a run of records {event id byte, payload length byte, payload};
// the payload is copied to a buffer of exactly that length so that a read past it is caught.
#include <cstddef>
#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "FuzzEventRecords.h"

namespace {

// A right press starts a drag with a copy of four bytes; drops are accepted; a middle press
// destroys the frame it reaches.
void FuzzProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MOUSE_DOWN) {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m->button == FRAME_BUTTON_RIGHT) {
            static const uint32_t value = 7;
            FrameBeginDrag(hdr->frameId, FRAME_BUTTON_RIGHT, m->source & 1, 1, &value, sizeof(value));
        }
        if (m->button == FRAME_BUTTON_MIDDLE) {
            FrameDestroy(hdr->frameId);
            return;
        }
    }
    if (hdr->msgId == FRAME_MSG_DRAG_OVER) *((FrameDragMsg*)p1)->resultOut = 1;
    FrameDefProc(hdr, p1, p2);
}

uint32_t Make(uint32_t parent, float x, float y, float w, float h, uint32_t style) {
    uint32_t id = FrameCreate(parent, style, 0, FuzzProc, nullptr, nullptr);
    FrameSetMouseFlags(id, FRAME_MOUSE_LEFT | FRAME_MOUSE_MIDDLE | FRAME_MOUSE_RIGHT | FRAME_MOUSE_DROP |
                               FRAME_MOUSE_HOVER | FRAME_MOUSE_WHEEL,
                       0);
    MathVec2 off = {x, y}, size = {w, h};
    FrameSetRect(id, &off, &size);
    return id;
}

// The pointer's events, and the driver's per-frame re-check.
constexpr uint32_t FUZZ_EVENTS[] = {EVENT_MOUSE_RELATIVE, EVENT_BUTTON_DOWN, EVENT_MOUSE_LEAVE,
                                    EVENT_MOUSE_MOVE,     EVENT_BUTTON_UP,   EVENT_WHEEL,
                                    EVENT_FRAME};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameTestCoreStart();
    FrameSetScreenMetrics(1000, 1000, 1.0f);
    uint32_t a = Make(0, 0, 0, 500, 500, 0);
    Make(a, 100, 100, 200, 200, FRAME_STYLE_EPHEMERAL);
    Make(0, 400, 400, 500, 500, 0);
    Make(0, 900, 0, 100, 100, FRAME_STYLE_POPUP);
    FrameLayoutRun();
    FuzzForEachEventRecord(data, size, FUZZ_EVENTS, [](uint32_t id, uint32_t bytes, const uint8_t* payload) {
        if (id == EVENT_FRAME) {
            FrMouseTick();
            return;
        }
        EventRecord event = {0, id, bytes, nullptr, nullptr};
        FrMouseOnEvent(&event, payload);
    });
    FrameTestCoreStop();
    return 0;
}
