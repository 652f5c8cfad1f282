// Memory spaces: one process-wide cache of large scratch buffers for per-frame work
// (terrain queries, zone population, the graphics device). A caller takes a buffer, fills
// it and gives it back. Buffers of up to SPACE_KEEP_BYTES given back are kept, and a
// request takes the largest kept one, grown when it is too small, so that repeated
// requests settle on a few reused blocks. Any thread: one lock serialises every call.
#pragma once

#include <cstdint>

// Buffers larger than this are freed when given back, and requests for more never reuse.
constexpr uint32_t SPACE_KEEP_BYTES = 65536;

// A buffer of at least `bytes` bytes; a reused one may be much larger, since a request
// never searches for the best fit. With zero set its first `bytes` bytes are 0. Fatal:
// bytes 0 ("bytes > 0").
void* SpaceAlloc(uint32_t bytes, bool zero);

// Gives a buffer back. Fatal: a pointer SpaceAlloc did not hand out, or a large buffer
// given back twice ("space"); a kept buffer given back twice ("!priority->IsLinked()").
// At exit every buffer must have been given back ("spaceReleased").
void SpaceFree(void* buffer);
