// Test knobs of the frame system: until frames exist, a test subscribes a procedure to
// broadcast messages and reads what arrives.
#pragma once

#include <cstdint>

typedef void (*FrameTestMsgProc)(uint32_t msgId, const void* p1, const void* p2, void* param);

// Subscribes proc to msgId (once per proc and param); Unsubscribe removes it.
void FrameTestSubscribe(uint32_t msgId, FrameTestMsgProc proc, void* param);
void FrameTestUnsubscribe(uint32_t msgId, FrameTestMsgProc proc, void* param);
// The current key remap table (FRAME_KEY_REMAP_COUNT entries).
const uint32_t* FrameTestGetKeyRemapTable();
