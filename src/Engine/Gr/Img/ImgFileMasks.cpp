/*
 * Translates between formats and the channel masks of files, by undoing the red and blue exchange
 * one way and searching the format table the other way.
 */
#include "Engine/Gr/Img/ImgFileInternal.h"

ImgFmtMasks ImgFileMasksOf(uint32_t format) {
    ImgFmtMasks m;
    ImgFmtGetMasks(&m, format);
    if (ImgFmtClassify(format) & IMG_FMT_SWAPPED_RB) {
        uint32_t t = m.red;
        m.red = m.blue;
        m.blue = t;
    }
    return m;
}

uint32_t ImgFileFindByMasks(const ImgFmtMasks& masks, bool luminance, uint32_t bitCount) {
    uint32_t wanted = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        if (!(ImgFmtClassify(f) & wanted) || ImgFmtGetBitCount(f) != bitCount) continue;
        ImgFmtMasks m;
        ImgFmtGetMasks(&m, f);
        // Exact equality, so a caller clears unused masks first, as FormatOf does.
        if (m.blue == masks.blue && m.green == masks.green && m.red == masks.red && m.alpha == masks.alpha) return f;
    }
    return GR_FORMATS;
}
