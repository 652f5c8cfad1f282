// RAW files: the bytes of level 0 as they lie in memory, without a header.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFile.h"

bool ImgRawWrite(const uint8_t* const* bits, const uint32_t*, uint32_t format, Coord2u dims, uint32_t levels,
                 Array<uint8_t>* out) {
    if (levels != 1 || (ImgFmtClassify(format) & IMG_FMT_PALETTED)) return false;
    uint64_t bytes = (uint64_t)dims.x * dims.y * ImgFmtGetBitCount(format) / 8;
    ASSERT_TEXT(bytes < MAX_ALLOC, "file bytes < MAX_ALLOC");
    out->SetCount((uint32_t)bytes);
    MemCopy(out->Ptr(), bits[0], bytes);
    return true;
}
