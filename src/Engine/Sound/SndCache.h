// The sound cache: one entry per sound file and play mode, holding the decoded device
// sound that every playing instance duplicates, or the file data each streamed instance
// decodes from. Entries load asynchronously; requests wait on their entry and start when
// its data is ready. Entries no sound uses sit in a least-recently-used list and go while
// the cache's bytes are at or over its budget. Game thread only.
#pragma once

#include <cstdint>

// Sets the byte budget from the machine's memory and the device setting. Sound start.
void SndCacheSetBudget();
// The budget for a machine with totalMb MiB of memory: 16 MiB below 272 MiB or with the
// OpenAL device (setting 5), 32 MiB below 400 MiB, else 64 MiB.
uint32_t SndCacheBudgetFor(uint32_t totalMb, int32_t deviceSetting);
// Once per update: loads in progress and the instances waiting on them.
void SndCacheUpdatePending();
// Once per update: destroys least recently used idle entries while the total is at or over
// the budget.
void SndCacheEvict();
// Every instance of that type re-applies its volume.
void SndCacheReapplyTypeVolume(uint32_t type);
// Destroys every entry except those holding sound scripts (device restart).
void SndCacheFlush();
// Destroys every entry (shutdown). REQUIRES: no sound alive.
void SndCacheDestroy();
uint32_t SndCacheGetBytes();   // decoded sounds and stream buffers held
uint32_t SndCacheGetBudget();
