// What several file coders share: channel masks as files mean them.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgFormat.h"

// The masks of a packed format as they lie in memory: for a format with red and blue
// exchanged (ABGR 8888, BGR 888) red is the low field. ImgFmtGetMasks gives such formats
// their twin's masks; a file that said so would have its red and blue read exchanged.
ImgFmtMasks ImgFileMasksOf(uint32_t format);
// The first packed format (of the luminance class when `luminance`, else of the colour
// class) whose masks in memory are `masks` and, when bitCount is not 0, whose pixels have
// that many bits; GR_FORMATS when none matches.
uint32_t ImgFileFindByMasks(const ImgFmtMasks& masks, bool luminance, uint32_t bitCount);
