// The download layer's native windows that are not part of the update loop: the error
// window, the archive repair progress and the disc install. First thread or game thread.
#pragma once

#include <cstdint>

// The archive's repair progress: a window with a bar while done < total.
void DnRepairProgress(uint32_t done, uint32_t total);
