// Font range files for the test archive: glyph records (run-length coded 16-level coverage
// bitmaps, one per character from the range's first on) rasterised with FreeType from a
// Debian face. The source's lines (inside the manifest entry's block):
//
//   face dejavu_sans      (the one face the build knows: fonts-dejavu-core's DejaVu Sans)
//   pixels N              (the face's pixel size; the character cell is N rows high)
//   chars FIRST END       (the half-open range of 16-bit characters)
//
// Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CntSource.h"

std::vector<uint8_t> CntFontFromSource(const CntNode& entry);
