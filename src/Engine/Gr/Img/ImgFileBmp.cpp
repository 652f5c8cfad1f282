// BMP files: a 14-byte file header, an information header of 16 bytes or more, an
// optional palette or bit-field masks, and the rows of one level, bottom row first unless
// the height is negative; 8-bit files may be RLE8-coded.
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

constexpr uint32_t FILE_HEADER_BYTES = 14;
constexpr uint32_t INFO_HEADER_BYTES = 40;  // the header this writer writes, and the least with a compression
constexpr uint32_t MASK_BYTES = 12;         // red, green and blue masks after a 40-byte header
constexpr uint32_t PALETTE_BYTES = 1024;
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_BITFIELDS = 3;
// Texels an RLE8 stream leaves out read as this index.
constexpr uint8_t RLE_FILL = 255;

struct BmpHeader {
    uint32_t fileSize, reserved, dataOffset, infoSize;
    int32_t width, height;
    uint32_t planes, bitCount, compression, imageSize, colorsUsed;
};

// A field of the information header; 0 when the header is too short to hold it.
uint32_t InfoField(const uint8_t* p, uint32_t bytes, uint32_t infoSize, uint32_t offset, uint32_t size) {
    if (offset + size > FILE_HEADER_BYTES + (uint64_t)infoSize || offset + size > bytes) return 0;
    return size == 2 ? ByteLoadLe16(p + offset) : ByteLoadLe32(p + offset);
}

BmpHeader LoadHeader(const uint8_t* p, uint32_t bytes) {
    BmpHeader h;
    h.fileSize = ByteLoadLe32(p + 2);
    h.reserved = ByteLoadLe32(p + 6);
    h.dataOffset = ByteLoadLe32(p + 10);
    h.infoSize = ByteLoadLe32(p + 14);
    h.width = (int32_t)ByteLoadLe32(p + 18);
    h.height = (int32_t)ByteLoadLe32(p + 22);
    h.planes = ByteLoadLe16(p + 26);
    h.bitCount = ByteLoadLe16(p + 28);
    h.compression = InfoField(p, bytes, h.infoSize, 30, 4);
    h.imageSize = InfoField(p, bytes, h.infoSize, 34, 4);
    h.colorsUsed = InfoField(p, bytes, h.infoSize, 46, 4);
    return h;
}

// Bytes of one stored row, padded to a multiple of 4.
uint64_t RowBytes(uint32_t bitCount, uint32_t width) { return ((uint64_t)bitCount * width + 31) / 32 * 4; }

// Where the palette or masks start: after the information header.
uint64_t ExtrasStart(const BmpHeader& h) { return FILE_HEADER_BYTES + (uint64_t)h.infoSize; }
bool HasSeparateMasks(const BmpHeader& h) { return h.compression == BI_BITFIELDS && h.infoSize == INFO_HEADER_BYTES; }

// The RLE8 decoder. Rows count from the first stored (bottom) row; a row is "open" once an
// end-of-line code or the start allows pixels into it, which is how a row that a run
// filled exactly and the end-of-line after it give one row, not two.
class CRle8Decoder {
public:
    CRle8Decoder(const uint8_t* data, uint64_t bytes, uint8_t* level, Coord2u dims)
        : m_data(data), m_bytes(bytes), m_level(level), m_dims(dims) {}

    void Decode() {
        while (m_y < m_dims.y) {
            uint32_t count = Next(), value = Next();
            if (count) {
                for (uint32_t i = 0; i < count && m_y < m_dims.y; ++i) {
                    bool open = m_open;
                    Put(value);
                    if (!open) break;  // the rest land on the same texel
                }
                continue;
            }
            switch (value) {
            case 0:  // end of line
                if (m_x > 0 || m_open) FillRow();
                m_open = true;
                break;
            case 1:  // end of bitmap
                while (m_y < m_dims.y) FillRow();
                return;
            case 2: {  // delta: index 0 over the skipped texels, at most to the level's end
                uint64_t skip = Next();
                skip += (uint64_t)Next() * m_dims.x;
                for (uint64_t i = 0; i < skip && m_y < m_dims.y; ++i) {
                    bool open = m_open;
                    Put(0);
                    if (!open) break;
                }
                break;
            }
            default:  // absolute run of `value` pixels, padded to a whole 16-bit word
                for (uint32_t i = 0; i < value; ++i) {
                    uint32_t pixel = Next();
                    if (m_open && m_y < m_dims.y) Put(pixel);
                }
                if (value & 1) Next();
                break;
            }
        }
    }

private:
    uint32_t Next() { return m_pos < m_bytes ? m_data[m_pos++] : 0; }
    uint8_t* Texel() { return m_level + (uint64_t)(m_dims.y - 1 - m_y) * m_dims.x + m_x; }
    void Put(uint32_t value) {
        *Texel() = (uint8_t)value;
        if (!m_open) return;
        if (++m_x == m_dims.x) {
            m_x = 0;
            ++m_y;
            m_open = false;
        }
    }
    void FillRow() {
        while (m_x < m_dims.x) {
            *Texel() = RLE_FILL;
            ++m_x;
        }
        m_x = 0;
        ++m_y;
    }

    const uint8_t* m_data;
    uint64_t m_bytes;
    uint64_t m_pos = 0;
    uint8_t* m_level;
    Coord2u m_dims;
    uint32_t m_x = 0, m_y = 0;
    bool m_open = true;
};

// RLE8 of the rows, bottom row first, into out (at most `limit` bytes); false when the
// coding would not fit.
bool EncodeRle8(const uint8_t* level, Coord2u dims, uint8_t* out, uint64_t limit, uint64_t* written) {
    uint64_t n = 0;
    auto put = [&](uint32_t byte) {
        if (n < limit) out[n] = (uint8_t)byte;
        ++n;
    };
    uint8_t pending[254];
    uint32_t pendingCount = 0;
    auto flush = [&]() {
        if (pendingCount < 3) {
            for (uint32_t i = 0; i < pendingCount; ++i) {
                put(1);
                put(pending[i]);
            }
        } else {
            put(0);
            put(pendingCount);
            for (uint32_t i = 0; i < pendingCount; ++i) put(pending[i]);
            if (pendingCount & 1) put(0);
        }
        pendingCount = 0;
    };
    for (uint32_t row = dims.y; row-- > 0;) {
        const uint8_t* r = level + (uint64_t)row * dims.x;
        for (uint32_t x = 0; x < dims.x;) {
            uint32_t j = 1;
            if (x + 1 < dims.x) {
                while (x + j < dims.x && j < 255 && r[x + j] == r[x]) ++j;
            }
            if (j < 4) {
                pending[pendingCount++] = r[x];
                if (pendingCount == sizeof pending || x + 1 == dims.x) flush();
                ++x;
            } else {
                if (pendingCount) flush();
                put(j);
                put(r[x]);
                x += j;
            }
        }
        put(0);
        put(row ? 0 : 1);
        if (n > limit) return false;
    }
    *written = n;
    return n <= limit;
}

bool WriteBmp(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims, uint32_t levels,
              Array<uint8_t>* out, bool rle) {
    uint32_t cls = ImgFmtClassify(format);
    bool packed = cls & IMG_FMT_PACKED_COLOR;
    if (levels != 1 || !(packed || (cls & IMG_FMT_PALETTED)) || (packed && (cls & IMG_FMT_ALPHA))) return false;
    bool paletted = cls & IMG_FMT_PALETTED;
    bool bitFields = packed && format != GR_FORMAT_RGB888 && format != GR_FORMAT_RGB555;
    uint32_t bitCount = ImgFmtGetBitCount(format), bpp = bitCount / 8;
    uint32_t headerBytes = FILE_HEADER_BYTES + INFO_HEADER_BYTES + (bitFields ? MASK_BYTES : 0) +
                           (paletted ? PALETTE_BYTES : 0);
    uint32_t dataOffset = (headerBytes + 3) & ~3u;
    uint64_t rowBytes = RowBytes(bitCount, dims.x);
    uint64_t fileSize = dataOffset + rowBytes * dims.y;
    ASSERT_TEXT(fileSize < MAX_ALLOC, "file bytes < MAX_ALLOC");
    out->SetCount((uint32_t)fileSize);
    uint8_t* p = out->Ptr();
    MemZero(p, dataOffset);
    p[0] = 'B';
    p[1] = 'M';
    ByteStoreLe32(p + 14, INFO_HEADER_BYTES);
    ByteStoreLe32(p + 18, dims.x);
    ByteStoreLe32(p + 22, dims.y);
    ByteStoreLe16(p + 26, 1);
    ByteStoreLe16(p + 28, (uint16_t)bitCount);
    ByteStoreLe32(p + 46, paletted ? 256 : 0);
    ByteStoreLe32(p + 50, paletted ? 256 : 0);
    uint32_t extras = FILE_HEADER_BYTES + INFO_HEADER_BYTES;
    if (bitFields) {
        ImgFmtMasks masks = ImgFileMasksOf(format);
        ByteStoreLe32(p + extras, masks.red);
        ByteStoreLe32(p + extras + 4, masks.green);
        ByteStoreLe32(p + extras + 8, masks.blue);
        extras += MASK_BYTES;
    }
    if (paletted) {
        for (uint32_t i = 0; i < 256; ++i) ByteStoreLe32(p + extras + 4 * i, palette[i] & 0xFFFFFF);
    }
    uint32_t compression = bitFields ? BI_BITFIELDS : BI_RGB;
    uint64_t coded = 0;
    if (rle && format == GR_FORMAT_P8) {
        ASSERT_TEXT(headerBytes == FILE_HEADER_BYTES + INFO_HEADER_BYTES + PALETTE_BYTES,
                    "offset == imageOffsetCompressed");
        if (EncodeRle8(bits[0], dims, p + headerBytes, fileSize - headerBytes, &coded) &&
            headerBytes + coded < fileSize) {
            compression = BI_RLE8;
            dataOffset = headerBytes;
            fileSize = headerBytes + coded;
            out->SetCount((uint32_t)fileSize);
            p = out->Ptr();
        } else {
            MemZero(p + headerBytes, dataOffset - headerBytes);  // the gap the coder wrote into
        }
    }
    if (compression != BI_RLE8) {
        for (uint32_t y = 0; y < dims.y; ++y) {
            uint8_t* row = p + dataOffset + (uint64_t)(dims.y - 1 - y) * rowBytes;
            uint64_t used = (uint64_t)dims.x * bpp;
            MemCopy(row, bits[0] + (uint64_t)y * used, used);
            MemZero(row + used, rowBytes - used);
        }
    }
    ByteStoreLe32(p + 2, (uint32_t)fileSize);
    ByteStoreLe32(p + 10, dataOffset);
    ByteStoreLe32(p + 30, compression);
    ByteStoreLe32(p + 34, (uint32_t)fileSize - dataOffset);
    return true;
}

}  // namespace

bool ImgBmpProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < 30 || p[0] != 'B' || p[1] != 'M') return false;
    BmpHeader h = LoadHeader(p, bytes);
    if (h.infoSize <= 15 || h.infoSize > bytes || h.fileSize != bytes || h.reserved) return false;
    if (h.dataOffset < FILE_HEADER_BYTES + (uint64_t)h.infoSize || h.planes != 1) return false;
    if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) return false;
    // Sides 1 to IMG_MAX_SIDE; a negative height stores the rows top row first.
    int64_t height = h.height;
    if (h.width <= 0 || h.width > (int32_t)IMG_MAX_SIDE || !height || height < -(int64_t)IMG_MAX_SIDE ||
        height > IMG_MAX_SIDE)
        return false;
    Coord2u d = {(uint32_t)h.width, (uint32_t)(height < 0 ? -height : height)};

    uint32_t f;
    if (h.infoSize >= INFO_HEADER_BYTES && h.compression == BI_BITFIELDS && bytes >= 66) {
        ImgFmtMasks masks = {ByteLoadLe32(p + 62), ByteLoadLe32(p + 58), ByteLoadLe32(p + 54),
                             h.infoSize >= 56 && bytes >= 70 ? ByteLoadLe32(p + 66) : 0};
        if (h.bitCount == 8 && h.colorsUsed && !masks.blue && !masks.green && !masks.red && !masks.alpha) {
            f = GR_FORMAT_P8;
        } else {
            f = ImgFmtFindByMasks(masks, 0);
            if (f == GR_FORMATS || ImgFmtGetBitCount(f) > h.bitCount) return false;
        }
    } else if (h.compression == BI_RGB || (h.compression == BI_RLE8 && h.bitCount == 8) ||
               h.infoSize < INFO_HEADER_BYTES) {
        f = h.bitCount == 8 ? GR_FORMAT_P8 : h.bitCount == 16 ? GR_FORMAT_RGB555 : GR_FORMAT_RGB888;
    } else {
        return false;
    }
    // Run-length coding runs from the bottom row; there is no top-down form of it.
    if (h.height < 0 && h.compression == BI_RLE8 && h.infoSize >= INFO_HEADER_BYTES) return false;
    if (f == GR_FORMAT_P8) {
        if (h.infoSize < INFO_HEADER_BYTES) return false;
        uint64_t least = ExtrasStart(h) + (HasSeparateMasks(h) ? MASK_BYTES : 0) + 4 * (uint64_t)h.colorsUsed;
        if (h.dataOffset < least) return false;
    }
    if (h.fileSize < (uint64_t)h.dataOffset + h.imageSize) return false;
    bool plain = h.compression == BI_RGB || h.compression == BI_BITFIELDS || h.infoSize < INFO_HEADER_BYTES;
    if (plain) {
        // The rows must be there, whatever the image size field says.
        uint64_t rows = RowBytes(h.bitCount, d.x) * d.y;
        if (h.imageSize && h.imageSize < rows) return false;
        if (bytes - h.dataOffset < rows) return false;
    }
    *format = f;
    *dims = d;
    *levels = 1;
    return true;
}

bool ImgBmpRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette) {
    ASSERT_TEXT(levels == 1, "levels == 1");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < 30) return false;
    BmpHeader h = LoadHeader(p, bytes);
    if (h.dataOffset > bytes) return false;
    if (palette) {
        uint64_t start = ExtrasStart(h) + (HasSeparateMasks(h) ? MASK_BYTES : 0);
        uint64_t count = h.dataOffset > start ? (h.dataOffset - start) / 4 : 0;
        if (count > 256) count = 256;
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* e = p + start + 4 * i;
            palette[i] = i < count ? 0xFF000000 | e[2] << 16 | e[1] << 8 | e[0] : 0xFF000000;
        }
    }
    uint32_t destBpp = ImgFmtGetBitCount(format) / 8;
    if (h.infoSize >= INFO_HEADER_BYTES && h.compression == BI_RLE8) {
        ASSERT_TEXT(destBpp == 1, "destBpp == 1");
        if (h.bitCount != 8) return false;
        CRle8Decoder(p + h.dataOffset, bytes - h.dataOffset, bits[0], dims).Decode();
        return true;
    }
    uint32_t sourceBpp = h.bitCount / 8;
    uint64_t rowBytes = RowBytes(h.bitCount, dims.x);
    if (sourceBpp < destBpp || bytes - h.dataOffset < rowBytes * dims.y) return false;
    bool topDown = h.height < 0;
    for (uint32_t r = 0; r < dims.y; ++r) {
        const uint8_t* source = p + h.dataOffset + r * rowBytes;
        uint8_t* dest = bits[0] + (uint64_t)(topDown ? r : dims.y - 1 - r) * dims.x * destBpp;
        if (sourceBpp == destBpp) {
            MemCopy(dest, source, (uint64_t)dims.x * destBpp);
        } else {
            // Wider source pixels (32-bit files read as RGB 888) keep their first bytes.
            for (uint32_t x = 0; x < dims.x; ++x) MemCopy(dest + x * destBpp, source + x * sourceBpp, destBpp);
        }
    }
    return true;
}

bool ImgBmpWriteBmp(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                    uint32_t levels, Array<uint8_t>* out) {
    return WriteBmp(bits, palette, format, dims, levels, out, false);
}

bool ImgBmpWriteRle(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                    uint32_t levels, Array<uint8_t>* out) {
    return WriteBmp(bits, palette, format, dims, levels, out, true);
}
