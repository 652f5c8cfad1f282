// Touch events with arbitrary payloads, as a recording may hold them: short payloads,
// contacts past the mask, positions that are infinite or not numbers, ups without downs
// and downs of a contact still held are dropped or delivered without a read past their
// event, and the touch nodes and the pointer touch stay consistent whatever order the
// events come in (a frame that dies holding touches is checked when it is freed). Each
// input is a run of records {event id byte, payload length byte, payload}; the payload is
// copied to a buffer of exactly that length so that a read past it is caught.
#include <cstddef>
#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTouch.h"
#include "FuzzEventRecords.h"

namespace {

// The first frame claims its touches; a frame's second touch destroys it; a pointer press
// begins mouse look.
void FuzzProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_TOUCH_DOWN) {
        const FrameTouchMsg* m = (const FrameTouchMsg*)p1;
        if (FrameGetUserData(hdr->frameId) == 1) *(uint32_t*)p2 = 1;
        if (m->touchState & (m->touchState - 1)) {
            FrameDestroy(hdr->frameId);
            return;
        }
    }
    if (hdr->msgId == FRAME_MSG_MOUSE_DOWN && FrameGetUserData(hdr->frameId) == 2) FrameBeginMouseLook(0);
    FrameDefProc(hdr, p1, p2);
}

uint32_t Make(uint32_t parent, float x, float y, float w, float h, uint32_t style, uint32_t touchFlags,
              uintptr_t role) {
    uint32_t id = FrameCreate(parent, style, 0, FuzzProc, nullptr, nullptr);
    FrameSetTouchFlags(id, touchFlags, 0);
    FrameSetUserData(id, role);
    MathVec2 off = {x, y}, size = {w, h};
    FrameSetRect(id, &off, &size);
    return id;
}

// The touch events and the driver's per-frame re-check of the pointer.
constexpr uint32_t FUZZ_EVENTS[] = {EVENT_TOUCH_DOWN, EVENT_TOUCH_MOVE, EVENT_TOUCH_UP, EVENT_FRAME};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameTestCoreStart();
    FrameSetScreenMetrics(1000, 1000, 1.0f);
    uint32_t a = Make(0, 0, 0, 500, 500, 0, FRAME_TOUCH_ACCEPT, 1);
    Make(a, 100, 100, 200, 200, 0, 0, 2);
    Make(0, 400, 400, 500, 500, 0, FRAME_TOUCH_ACCEPT | FRAME_TOUCH_MULTI, 0);
    Make(0, 900, 0, 100, 100, FRAME_STYLE_POPUP, FRAME_TOUCH_ACCEPT, 0);
    FrameLayoutRun();
    FuzzForEachEventRecord(data, size, FUZZ_EVENTS, [](uint32_t id, uint32_t bytes, const uint8_t* payload) {
        if (id == EVENT_FRAME) {
            FrMouseTick();
            return;
        }
        EventRecord event = {0, id, bytes, nullptr, nullptr};
        FrTouchOnEvent(&event, payload);
    });
    FrameTestCoreStop();
    return 0;
}
