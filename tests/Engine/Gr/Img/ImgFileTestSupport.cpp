/*
 * Turns stored image data into forms that tests can compare. One function expands a single level
 * to ARGB 8888 texels, decoding 4 x 4 blocks or assembling packed pixels byte by byte. The other
 * runs a probe, sizes an image from its answer and hands that image to the reader, so the reader
 * runs only after a successful probe.
 */
#include "ImgFileTestSupport.h"

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgDxt.h"

std::vector<uint32_t> ImgTestLevelToArgb(const uint8_t* level, const uint32_t* palette, uint32_t format,
                                         Coord2u dims) {
    std::vector<uint32_t> out((size_t)dims.x * dims.y);
    uint32_t cls = ImgFmtClassify(format);
    if (cls & IMG_FMT_COMPRESSED) {
        uint32_t alphaEnc = format == GR_FORMAT_DXT1                                  ? IMG_DXT_ALPHA_1BIT
                            : format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3 ? IMG_DXT_ALPHA_EXPLICIT
                                                                                   : IMG_DXT_ALPHA_INTERP;
        uint32_t kind = format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT4 ? IMG_DXT_COLOR_PREMULTIPLIED
                        : format == GR_FORMAT_DXTL                          ? IMG_DXT_COLOR_LUMINANCE
                        : format == GR_FORMAT_DXTA                          ? IMG_DXT_COLOR_NONE
                                                                            : IMG_DXT_COLOR_STRAIGHT;
        // Sixteen texels of n bits take 16 * n / 8 = 2 * n bytes: 4 bits per texel give 8-byte
        // blocks, 8 bits give 16.
        uint32_t blockBytes = ImgFmtGetBitCount(format) * 2;
        uint32_t columns = (dims.x + 3) / 4;
        for (uint32_t by = 0; by < (dims.y + 3) / 4; ++by) {
            for (uint32_t bx = 0; bx < columns; ++bx) {
                uint32_t words[4], pixels[16];
                for (uint32_t w = 0; w < blockBytes / 4; ++w)
                    words[w] = ByteLoadLe32(level + (by * columns + bx) * blockBytes + 4 * w);
                ImgDxtDecodeBlock(pixels, words, alphaEnc, kind);
                for (uint32_t k = 0; k < 16; ++k) {
                    uint32_t x = 4 * bx + k % 4, y = 4 * by + k / 4;
                    // Blocks at the right and bottom may overhang the level. At width 6 the second
                    // block covers x 4 to 7; unclipped, x = 6 would land on the next row's first
                    // texel.
                    if (x < dims.x && y < dims.y) out[(size_t)y * dims.x + x] = pixels[k];
                }
            }
        }
        return out;
    }
    uint32_t bytes = ImgFmtGetBitCount(format) / 8;
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t v = 0;
        // Lowest byte first: 0x34, 0x12 becomes 0x1234.
        for (uint32_t b = 0; b < bytes; ++b) v |= (uint32_t)level[i * bytes + b] << (8 * b);
        // Only paletted formats touch the palette, so other callers may pass null.
        out[i] = cls & IMG_FMT_PALETTED ? palette[v] : ImgFmtConvertPixel(GR_FORMAT_ARGB8888, format, v);
    }
    return out;
}

std::unique_ptr<CTestImage> ImgTestReadFile(const std::vector<uint8_t>& file, ImgFileProbeProc probe,
                                            ImgFileReadProc reader, ImgTestRead* result) {
    *result = {};
    // An exact copy, so that any read past the end is caught.
    std::vector<uint8_t> exact(file);
    const void* data = exact.empty() ? nullptr : exact.data();
    result->probed = probe(data, (uint32_t)exact.size(), &result->format, &result->dims, &result->levels);
    // Leaves read false, so probed tells a refusal from a reader failure.
    if (!result->probed) return nullptr;
    auto image = std::make_unique<CTestImage>(result->format, result->dims);
    result->read = reader(data, (uint32_t)exact.size(), result->format, result->dims, result->levels, image->Bits(),
                          image->Palette());
    if (!result->read) return nullptr;
    return image;
}
