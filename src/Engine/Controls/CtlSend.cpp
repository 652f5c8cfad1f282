/*
 * Turns plain function calls into frame messages, each with a number and at most one argument. A
 * plain value or a pointer goes through CtlSendValue into p1 with p2 null, while a query goes
 * through CtlSendOut, which lends the receiver a local word in p2 and returns what it holds
 * afterwards. Messages without an argument go straight to FrameSendMsg with both pointers null.
 */
#include "Engine/Controls/CtlSend.h"

#include "Engine/Frame/Frame.h"

namespace {

void CtlSendValue(uint32_t frameId, uint32_t msgId, uintptr_t value) {
    FrameSendMsg(frameId, msgId, (void*)value, nullptr);
}

// The preset is what the caller gets back when the receiver writes nothing, so an unanswered query
// reads as 0 in the callers below.
uint32_t CtlSendOut(uint32_t frameId, uint32_t msgId, uint32_t preset) {
    uint32_t word = preset;
    FrameSendMsg(frameId, msgId, nullptr, &word);
    return word;
}

}  // namespace

void CtlSendMsg85(uint32_t frameId) { FrameSendMsg(frameId, 85, nullptr, nullptr); }
uint32_t CtlQueryMsg85(uint32_t frameId) { return CtlSendOut(frameId, 85, 0); }
void CtlSendMsg86(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 86, value); }
uint32_t CtlProgressGetMax(uint32_t frameId) { return CtlSendOut(frameId, 86, 0); }
uint32_t CtlQueryMsg87(uint32_t frameId) { return CtlSendOut(frameId, 87, 0); }
// The word is not preset; a class that leaves it alone hands back whatever it held, so we
// hand over a defined value rather than stack garbage.
uint32_t CtlGetMsg87(uint32_t frameId) { return CtlSendOut(frameId, 87, 0); }
// A value of 0 sends exactly what CtlDropListClear sends, 87 with both pointers null; just the
// receiving class tells them apart.
void VnQuantitySetMax(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 87, value); }
void CtlDropListClear(uint32_t frameId) { FrameSendMsg(frameId, 87, nullptr, nullptr); }
uint32_t CtlGetMsg88(uint32_t frameId) { return CtlSendOut(frameId, 88, 0); }
void CtlSendMsg88(uint32_t frameId) { FrameSendMsg(frameId, 88, nullptr, nullptr); }
void CtlSendMsg89(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 89, value); }
void CtlSendMsg90(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 90, value); }
void CtlSendMsg91(uint32_t frameId, const void* pointer) { CtlSendValue(frameId, 91, (uintptr_t)pointer); }
void CtlSendMsg92(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 92, value); }
void CtlTextMlSetColor(uint32_t frameId, const uint32_t* color) { CtlSendValue(frameId, 93, (uintptr_t)color); }
void CtlSendMsg94(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 94, value); }
void CtlTextMlSetFlags(uint32_t frameId, uint32_t flags) { CtlSendValue(frameId, 95, flags); }
void CtlSendMsg96(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 96, value); }
void CtlSendMsg97(uint32_t frameId, uintptr_t value) { CtlSendValue(frameId, 97, value); }

// The pair lives on this stack frame, so a receiver must copy the words it wants to keep.
void CtlImageListSetImage(uint32_t frameId, uintptr_t a, uintptr_t b) {
    CtlMsgPair pair = {a, b};
    FrameSendMsg(frameId, 88, &pair, nullptr);
}
