// Gamepad events with arbitrary payloads, as a recording may hold them: short payloads,
// buttons and axes the pad does not have and sticks that are infinite or not numbers are
// dropped or delivered without a read past their event, and the cursor mode, snaps,
// directional moves, focus groups and tap/hold records stay consistent whatever order the
// events and ticks come in. Each input is a run of records {event id byte, payload length
// byte, payload}; the payload is copied to a buffer of exactly that length so that a read
// past it is caught. A tick's payload byte is its milliseconds.
#include <cstddef>
#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "FuzzEventRecords.h"

namespace {

// A back action destroys the frame it reaches; flicks are taken; snaps are delegated to
// the first child. Button 5 opens a modal cursor user, button 6 closes a modal frame
// that is offered the press.
void FuzzProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_GAMEPAD_ACTION:
            if (((const FrameGamepadActionMsg*)p1)->action == FRAME_GAMEPAD_ACTION_BACK) {
                *(uint32_t*)p2 = 1;
                FrameDestroy(hdr->frameId);
                return;
            }
            break;
        case FRAME_MSG_GAMEPAD_FLICK: *(uint32_t*)p2 = 1; break;
        case FRAME_MSG_GAMEPAD_BUTTON_DOWN: {
            uint32_t button = ((const FrameGamepadButtonMsg*)p1)->button;
            if (button == 5) {
                uint32_t modal = FrameCreate(0, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP, 0, FuzzProc, nullptr, nullptr);
                FrameSetGamepadFlags(modal, FRAME_GAMEPAD_ACTIONS | FRAME_GAMEPAD_BUTTONS, 0);
                uint32_t child = FrameCreate(modal, 0, 0, FuzzProc, nullptr, nullptr);
                FrameSetGamepadFlags(child, FRAME_GAMEPAD_NAVIGABLE, 0);
                MathVec2 off = {300, 300}, size = {100, 100};
                FrameSetRect(modal, &off, &size);
                FrameGamepadEnable(modal);
            }
            if (button == 6 && FrameTestStyles(hdr->frameId, FRAME_STYLE_MODAL)) {
                FrameDestroy(hdr->frameId);
                return;
            }
            break;
        }
        case FRAME_MSG_GAMEPAD_SNAP: {
            FrameGamepadSnapMsg* answer = (FrameGamepadSnapMsg*)p2;
            answer->delegate = FrameGetRelated(hdr->frameId, FRAME_RELATION_CHILD_FIRST, 0);
            answer->flags = FRAME_GAMEPAD_SNAP_ANSWER;
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t Make(uint32_t parent, float x, float y, float w, float h, uint32_t style, uint32_t padFlags) {
    uint32_t id = FrameCreate(parent, style, 0, FuzzProc, nullptr, nullptr);
    FrameSetGamepadFlags(id, padFlags, 0);
    MathVec2 off = {x, y}, size = {w, h};
    FrameSetRect(id, &off, &size);
    return id;
}

const FrameGamepadOverride OVERRIDES[] = {{11, 500}, {40, 501}};

// The pad's events, the driver's per-frame work and a mouse move.
constexpr uint32_t EVENT_FUZZ_MOUSE = 0x10000;
constexpr uint32_t FUZZ_EVENTS[] = {EVENT_PAD_CONNECTED,   EVENT_PAD_DISCONNECTED, EVENT_PAD_AXIS,
                                    EVENT_PAD_BUTTON_DOWN, EVENT_PAD_BUTTON_UP,    EVENT_FRAME,
                                    EVENT_FUZZ_MOUSE};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FrameTestCoreStart();
    FrameSetScreenMetrics(1000, 1000, 1.0f);
    FrameGamepadEnableSupport();
    MathVec2 dims = {32, 32}, hotspot = {4, 4};
    FrameGamepadSetCursorArt(u"pad.tga", &dims, &hotspot, 16);
    uint32_t user = Make(0, 0, 0, 800, 800, 0, FRAME_GAMEPAD_CONTAINER | FRAME_GAMEPAD_AXES | FRAME_GAMEPAD_BUTTONS);
    uint32_t group = Make(user, 100, 100, 300, 300, 0, FRAME_GAMEPAD_GROUP | FRAME_GAMEPAD_ACTIONS);
    FrameSetGamepadBindings(group, 2, OVERRIDES);
    Make(group, 10, 10, 50, 50, 0, FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_AUTO_SNAP);
    Make(group, 200, 10, 50, 50, 0, FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_FLICKS);
    Make(user, 500, 500, 100, 100, 0, FRAME_GAMEPAD_NAVIGABLE);
    Make(0, 850, 850, 100, 100, FRAME_STYLE_POPUP, FRAME_GAMEPAD_NAVIGABLE | FRAME_GAMEPAD_ACTIONS);
    FrameGamepadEnable(user);
    FrameLayoutRun();
    FuzzForEachEventRecord(data, size, FUZZ_EVENTS, [](uint32_t id, uint32_t bytes, const uint8_t* payload) {
        if (id == EVENT_FRAME) {
            FrameLayoutRun();
            FrMouseTick();
            FrGamepadTick(bytes ? payload[0] : 16);
            return;
        }
        if (id == EVENT_FUZZ_MOUSE) {
            MathVec2 pos = {bytes > 0 ? payload[0] / 255.0f : 0.5f, bytes > 1 ? payload[1] / 255.0f : 0.5f};
            FrMouseMove(&pos);
            return;
        }
        EventRecord event = {0, id, bytes, nullptr, nullptr};
        FrGamepadOnEvent(&event, payload);
    });
    FrGamepadStop();
    FrameTestCoreStop();
    return 0;
}
