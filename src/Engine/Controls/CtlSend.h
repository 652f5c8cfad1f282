// The shared senders of control messages: thin wrappers of FrameSendMsg, one per message
// number and argument shape. The same number means different things to different control
// classes, so one body serves every class that takes that shape; each is named after its
// most common use. A value goes in p1 unchanged; colours always travel by pointer to an
// ARGB word. Frame procedures return nothing, so only the senders with an out word (p2)
// have a result: that word. Interactive thread only.
#pragma once

#include <cstdint>

void CtlSendMsg85(uint32_t frameId);
// 85 with an out word, zeroed first.
uint32_t CtlQueryMsg85(uint32_t frameId);
void CtlSendMsg86(uint32_t frameId, uintptr_t value);
// The progress bar's maximum (86 with an out word, zeroed first).
uint32_t CtlProgressGetMax(uint32_t frameId);
// 87 with an out word: Query zeroes it first, Get leaves it as the class found it.
uint32_t CtlQueryMsg87(uint32_t frameId);
uint32_t CtlGetMsg87(uint32_t frameId);
void VnQuantitySetMax(uint32_t frameId, uintptr_t value);
void CtlDropListClear(uint32_t frameId);
uint32_t CtlGetMsg88(uint32_t frameId);
void CtlSendMsg88(uint32_t frameId);
void CtlSendMsg89(uint32_t frameId, uintptr_t value);
void CtlSendMsg90(uint32_t frameId, uintptr_t value);
void CtlSendMsg91(uint32_t frameId, const void* pointer);
void CtlSendMsg92(uint32_t frameId, uintptr_t value);
void CtlTextMlSetColor(uint32_t frameId, const uint32_t* color);
void CtlSendMsg94(uint32_t frameId, uintptr_t value);
void CtlTextMlSetFlags(uint32_t frameId, uint32_t flags);
void CtlSendMsg96(uint32_t frameId, uintptr_t value);
void CtlSendMsg97(uint32_t frameId, uintptr_t value);

// 88 with a two-word record {a, b} (pointer-sized words): the image-list image reads a list
// and an index, other classes their own pair.
struct CtlMsgPair {
    uintptr_t a;
    uintptr_t b;
};
void CtlImageListSetImage(uint32_t frameId, uintptr_t a, uintptr_t b);
