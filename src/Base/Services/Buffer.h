// The conversion chain: runs a buffer through a sequence of converter functions, each
// output becoming the next input, as the preferences do to bring old record versions up
// to date. No state: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// Writes its result into out (handed in empty); false on failure.
typedef bool (*BufferConverter)(uint32_t srcBytes, const uint8_t* src, void* context, Array<uint8_t>* out);

// Runs converters[first] to converters[last - 1] and returns the index where the chain
// stopped: at a missing (null) or failing converter, else last. out then holds the last
// successful output, or a copy of src when none succeeded. src must not lie in out.
uint32_t BufferConvertChain(uint32_t srcBytes, const uint8_t* src, uint32_t first, uint32_t last,
                            const BufferConverter* converters, void* context, Array<uint8_t>* out);
