// The expansion of stored model files (stream 0) into their expanded form (stream 2) and
// collision data (stream 11), and the UI images of type 5 files. Touches no state of the
// model engine: the content download may run it on its own thread.
#pragma once

#include <cstdint>

#include "Base/Services/Riff.h"

// Expands every stored chunk of `stored` into the expanded and collision chunk files; false
// when a chunk failed (the others are still expanded).
bool IMdlDecompBloat(HRiff stored, HRiff expanded, HRiff collision);
// Writes chunk 4003 of a stored type 5 file to stream 1 and chunk 4010 (when present) to
// stream 12 of fileId.
void IMdlDecompUnpackUiImages(HRiff stored, uint32_t fileId);
// The same from the archive's stored stream of fileId: 1 when chunk 4003 was written, else 0
// (logged when the stored file has no data).
uint32_t IMdlDecompUnpackUiImpostor(uint32_t fileId);
