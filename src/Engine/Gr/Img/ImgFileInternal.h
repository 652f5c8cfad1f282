// What several file coders share: channel masks as files mean them.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgFormat.h"

// The masks of a packed format as they lie in memory: for a format with red and blue
// exchanged (ABGR 8888, BGR 888) red is the low field. ImgFmtGetMasks gives such formats
// their twin's masks; a file that said so would have its red and blue read exchanged.
ImgFmtMasks ImgFileMasksOf(uint32_t format);
// ImgFmtFindByMasks among the formats whose pixels have bitCount bits: the first packed
// format (of the luminance class when `luminance`, else of the colour class) with these
// masks, GR_FORMATS when none. A file whose header gives the pixel size as well as the
// masks (DDS) is told apart from one of the same masks and another size (24-bit RGB from
// 32-bit XRGB). As in ImgFmtFindByMasks, the formats with red and blue exchanged are never
// the answer: their masks are their twins', which come first, and no converter takes them.
uint32_t ImgFileFindByMasks(const ImgFmtMasks& masks, bool luminance, uint32_t bitCount);
