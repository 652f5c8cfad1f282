// Test knobs of the frame system.
#pragma once

#include <cstdint>

// The frame core without its driver: FrameTestCoreStart makes the root (id 1);
// FrameTestCoreStop destroys every frame still there (the root may be gone already) and
// forgets every id, so the next start hands out id 1 again.
void FrameTestCoreStart();
void FrameTestCoreStop();
// The current key remap table (FRAME_KEY_REMAP_COUNT entries).
const uint32_t* FrameTestGetKeyRemapTable();
