// The executable's self-update: writing a new image and starting it.
#pragma once

#include <cstdint>

// Writes image (when bytes > 0) and starts the program at exePath (null: this program)
// with the current arguments; withImageSwitch adds the image switch. Non-zero when started.
int OsPatchApply(const void* image, uint32_t bytes, const char16_t* exePath, uint32_t withImageSwitch);
