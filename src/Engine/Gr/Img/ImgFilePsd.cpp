// PSD files: the flattened image of a document of 8-bit channels, stored plane after plane,
// raw or PackBits-coded row by row. All fields are big-endian. Layers are not read.
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

constexpr uint32_t PSD_SIGNATURE = 0x38425053;  // "8BPS"
constexpr uint32_t PSD_HEADER_BYTES = 26;
constexpr uint32_t PSD_MODE_GREY = 1, PSD_MODE_INDEXED = 2, PSD_MODE_RGB = 3;
constexpr uint32_t PSD_COMP_RAW = 0, PSD_COMP_RLE = 1;
constexpr uint32_t PSD_PALETTE_BYTES = 768;  // 256 red values, then green, then blue
constexpr uint32_t PSD_MAX_CHANNELS = 4;

// Byte of a pixel that channel c fills: red, green and blue into the blue-first layout,
// then alpha; a one-byte pixel takes its one channel.
uint32_t ChannelByte(uint32_t channel, uint32_t pixelBytes) {
    if (pixelBytes == 1) return 0;
    return channel < 3 ? 2 - channel : 3;
}

// One PackBits row into `out` (exactly `width` bytes); false when the row's bytes do not
// make exactly that.
bool UnpackRow(const uint8_t* source, uint32_t sourceBytes, uint8_t* out, uint32_t width, uint32_t stride) {
    uint32_t s = 0, x = 0;
    while (s < sourceBytes) {
        uint32_t n = source[s++];
        if (n < 128) {
            uint32_t count = n + 1;
            if (count > width - x || count > sourceBytes - s) return false;
            for (uint32_t k = 0; k < count; ++k) out[(uint64_t)(x++) * stride] = source[s++];
        } else if (n > 128) {
            uint32_t count = 257 - n;
            if (count > width - x || s >= sourceBytes) return false;
            uint8_t value = source[s++];
            for (uint32_t k = 0; k < count; ++k) out[(uint64_t)(x++) * stride] = value;
        }
    }
    return x == width;
}

}  // namespace

bool ImgPsdProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < PSD_HEADER_BYTES || ByteLoadBe32(p) != PSD_SIGNATURE) return false;
    if (ByteLoadBe16(p + 4) != 1 || ByteLoadBe16(p + 22) != 8) return false;
    uint32_t channels = ByteLoadBe16(p + 12);
    uint32_t f;
    switch (ByteLoadBe16(p + 24)) {
    case PSD_MODE_GREY: f = GR_FORMAT_L8; break;
    case PSD_MODE_INDEXED:
        if (channels != 1) return false;
        f = GR_FORMAT_P8;
        break;
    case PSD_MODE_RGB:
        if (channels < 3) return false;
        f = channels == 3 ? GR_FORMAT_RGB888 : GR_FORMAT_ARGB8888;
        break;
    default: return false;
    }
    Coord2u d = {ByteLoadBe32(p + 18), ByteLoadBe32(p + 14)};
    if (!ImgDimsValid(d)) return false;
    *format = f;
    *dims = d;
    *levels = 1;
    return true;
}

bool ImgPsdRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette) {
    ASSERT_TEXT(levels == 1, "levels == 1");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < PSD_HEADER_BYTES + 4) return false;
    uint32_t fileChannels = ByteLoadBe16(p + 12);
    uint32_t colorModeLength = ByteLoadBe32(p + 26);
    if (palette) {
        if (colorModeLength != PSD_PALETTE_BYTES || PSD_HEADER_BYTES + 4 + PSD_PALETTE_BYTES > bytes) return false;
        const uint8_t* map = p + PSD_HEADER_BYTES + 4;
        for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000 | map[i] << 16 | map[256 + i] << 8 | map[512 + i];
    }
    // Three sections, each a length and that many bytes, then the compression.
    uint64_t offset = PSD_HEADER_BYTES;
    for (int section = 0; section < 3; ++section) {
        if (offset + 4 > bytes) return false;
        offset += 4 + (uint64_t)ByteLoadBe32(p + offset);
    }
    if (offset + 2 > bytes) return false;
    uint32_t compression = ByteLoadBe16(p + offset);
    offset += 2;
    if (compression != PSD_COMP_RAW && compression != PSD_COMP_RLE) return false;

    uint32_t pixelBytes = ImgFmtGetBitCount(format) / 8;
    // Greyscale and indexed pixels take only the first channel of the file.
    uint32_t used = pixelBytes;
    if (used > fileChannels) return false;
    uint64_t plane = (uint64_t)dims.x * dims.y;
    uint8_t* level = bits[0];
    if (compression == PSD_COMP_RAW) {
        if (offset + used * plane > bytes) return false;
        for (uint32_t c = 0; c < used; ++c) {
            const uint8_t* source = p + offset + c * plane;
            uint32_t b = ChannelByte(c, pixelBytes);
            for (uint64_t i = 0; i < plane; ++i) level[i * pixelBytes + b] = source[i];
        }
        return true;
    }
    // The row byte counts cover every channel of the file; the rows of the channels used
    // come first after them.
    uint64_t tableBytes = 2 * (uint64_t)fileChannels * dims.y;
    if (offset + tableBytes > bytes) return false;
    const uint8_t* table = p + offset;
    uint64_t source = offset + tableBytes;
    for (uint32_t c = 0; c < used; ++c) {
        uint32_t b = ChannelByte(c, pixelBytes);
        for (uint32_t y = 0; y < dims.y; ++y) {
            uint32_t rowBytes = ByteLoadBe16(table + 2 * ((uint64_t)c * dims.y + y));
            if (source + rowBytes > bytes) return false;
            uint8_t* row = level + (uint64_t)y * dims.x * pixelBytes + b;
            if (!UnpackRow(p + source, rowBytes, row, dims.x, pixelBytes)) return false;
            source += rowBytes;
        }
    }
    return true;
}

bool ImgPsdWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out) {
    uint32_t mode;
    switch (format) {
    case GR_FORMAT_ARGB8888:
    case GR_FORMAT_RGB888: mode = PSD_MODE_RGB; break;
    case GR_FORMAT_L8: mode = PSD_MODE_GREY; break;
    case GR_FORMAT_P8: mode = PSD_MODE_INDEXED; break;
    default: return false;
    }
    if (levels != 1) return false;
    uint32_t pixelBytes = ImgFmtGetBitCount(format) / 8;
    uint32_t mapBytes = format == GR_FORMAT_P8 ? PSD_PALETTE_BYTES : 0;
    uint64_t plane = (uint64_t)dims.x * dims.y;
    uint64_t size = 40 + mapBytes + plane * pixelBytes;
    ASSERT_TEXT(size < MAX_ALLOC, "file bytes < MAX_ALLOC");
    out->SetCount((uint32_t)size);
    uint8_t* p = out->Ptr();
    MemZero(p, PSD_HEADER_BYTES);
    ByteStoreBe32(p, PSD_SIGNATURE);
    ByteStoreBe16(p + 4, 1);
    ByteStoreBe16(p + 12, (uint16_t)pixelBytes);
    ByteStoreBe32(p + 14, dims.y);
    ByteStoreBe32(p + 18, dims.x);
    ByteStoreBe16(p + 22, 8);
    ByteStoreBe16(p + 24, (uint16_t)mode);
    ByteStoreBe32(p + 26, mapBytes);
    uint8_t* q = p + 30;
    if (mapBytes) {
        for (uint32_t i = 0; i < 256; ++i) {
            q[i] = (uint8_t)(palette[i] >> 16);
            q[256 + i] = (uint8_t)(palette[i] >> 8);
            q[512 + i] = (uint8_t)palette[i];
        }
        q += mapBytes;
    }
    ByteStoreBe32(q, 0);      // image resources
    ByteStoreBe32(q + 4, 0);  // layer and mask information
    ByteStoreBe16(q + 8, PSD_COMP_RAW);
    q += 10;
    for (uint32_t c = 0; c < pixelBytes; ++c, q += plane) {
        uint32_t b = ChannelByte(c, pixelBytes);
        for (uint64_t i = 0; i < plane; ++i) q[i] = bits[0][i * pixelBytes + b];
    }
    return true;
}
