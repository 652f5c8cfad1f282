// PCX files (version 5, 8 bits per plane, run-length coded scan lines, a 256-colour
// palette at the end of 8-bit colour files) and DCX files, whose pages are PCX files: here
// page k is mip level k of one image.
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

// Decodes and encodes PCX images and the DCX container around them. A PCX line is stored as whole
// planes, red first, each run-length coded, while pixels in memory lie blue first, so both
// directions reverse the plane order. Probing gives the format and size that the reader must then
// be passed. The DCX functions handle only the offset table and the halving of sizes, and hand
// each page to the PCX functions as a file of its own.
constexpr uint32_t PCX_HEADER_BYTES = 128;
constexpr uint32_t PCX_MANUFACTURER = 10;
constexpr uint32_t PCX_PALETTE_BYTES = 769;  // the byte 12, then 256 x red, green, blue
constexpr uint8_t PCX_PALETTE_SIGNATURE = 12;
constexpr uint32_t PCX_PAL_COLOR = 1, PCX_PAL_GREY = 2;
constexpr uint32_t PCX_RUN = 0xC0;  // a code byte at or above this is a run of (code & 0x3F)
constexpr uint32_t PCX_RUN_MAX = 63;
constexpr uint32_t DCX_MAGIC = 0x3ADE68B1;

struct PcxHeader {
    uint32_t manufacturer, version, encoding, bitsPerPlane, xMin, yMin, xMax, yMax, reserved, planes, bytesPerLine,
        paletteInfo;
};

// Reads up to byte 69, so the caller checks for a full header first.
PcxHeader LoadHeader(const uint8_t* p) {
    return {p[0],
            p[1],
            p[2],
            p[3],
            ByteLoadLe16(p + 4),
            ByteLoadLe16(p + 6),
            ByteLoadLe16(p + 8),
            ByteLoadLe16(p + 10),
            p[64],
            p[65],
            ByteLoadLe16(p + 66),
            ByteLoadLe16(p + 68)};
}

// Appends the run-length coding of `count` bytes taken every `stride` bytes.
void EncodeLine(const uint8_t* source, uint32_t count, uint32_t stride, Array<uint8_t>* out) {
    // The bytes 5 5 5 200 7 become C3 05, C1 C8, 07. A run stops at 63, the most that six bits
    // hold, so 100 equal bytes become runs of 63 and 37.
    for (uint32_t x = 0; x < count;) {
        uint8_t value = source[(uint64_t)x * stride];
        uint32_t run = 1;
        while (run < PCX_RUN_MAX && x + run < count && source[(uint64_t)(x + run) * stride] == value) ++run;
        // A single byte of 0xC0 or more would be read as a run code, so it is written as a run of
        // 1. That makes two bytes for one the worst case, which ImgPcxWrite reserves.
        if (run > 1 || value >= PCX_RUN) {
            uint8_t code[2] = {(uint8_t)(PCX_RUN | run), value};
            out->Append(code, 2);
        } else {
            out->Append(&value, 1);
        }
        x += run;
    }
}

}  // namespace

bool ImgPcxProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < PCX_HEADER_BYTES) return false;
    PcxHeader h = LoadHeader(p);
    if (h.manufacturer != PCX_MANUFACTURER || h.version < 5 || h.encoding != 1 || h.bitsPerPlane != 8) return false;
    // The order of the corners is checked before the unsigned subtractions below, which would
    // wrap.
    if (h.xMax < h.xMin || h.yMax < h.yMin || h.reserved || (h.planes != 1 && h.planes != 3)) return false;
    // A line must be exactly as long as the width, since the reader steps by width alone. A file 5
    // pixels wide with lines padded to 6 bytes is refused.
    if (h.bytesPerLine != h.xMax - h.xMin + 1 || (h.paletteInfo != PCX_PAL_COLOR && h.paletteInfo != PCX_PAL_GREY))
        return false;
    uint32_t f;
    uint64_t least = PCX_HEADER_BYTES;
    if (h.planes == 3) {
        f = GR_FORMAT_RGB888;
    } else if (h.paletteInfo == PCX_PAL_COLOR) {
        // 896 is the header and 768 bytes, so passing means at least 897, room for the header and
        // all 769 palette bytes; the index cannot wrap.
        if (bytes <= 896 || p[bytes - PCX_PALETTE_BYTES] != PCX_PALETTE_SIGNATURE) return false;
        f = GR_FORMAT_P8;
        least += PCX_PALETTE_BYTES;
    } else {
        f = GR_FORMAT_L8;
    }
    Coord2u d = {h.xMax - h.xMin + 1, h.yMax - h.yMin + 1};
    if (!ImgDimsValid(d)) return false;
    // Each line of each plane takes at least one byte of code. Three planes of 100 lines need 428
    // bytes with the header, so a tiny file cannot claim a huge image.
    if (bytes < least + (uint64_t)h.planes * d.y) return false;
    *format = f;
    *dims = d;
    *levels = 1;
    return true;
}

bool ImgPcxRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette) {
    ASSERT_TEXT(levels == 1, "levels == 1");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < PCX_HEADER_BYTES) return false;
    uint32_t planes = p[65];
    uint32_t pixelBytes = ImgFmtGetBitCount(format) / 8;
    // The planes are spread over the bytes of a pixel, so a mismatch would write outside the
    // pixel.
    if (planes != pixelBytes) return false;
    // For P 8 the end moves back before the palette, so that short coded data reads as 0 and not
    // as palette bytes.
    uint64_t end = bytes;
    if (format == GR_FORMAT_P8) {
        if (bytes < PCX_HEADER_BYTES + PCX_PALETTE_BYTES) return false;
        end -= PCX_PALETTE_BYTES;
        const uint8_t* map = p + end;
        if (map[0] != PCX_PALETTE_SIGNATURE) return false;
        if (palette) {
            for (uint32_t i = 0; i < 256; ++i) {
                const uint8_t* e = map + 1 + 3 * i;
                // Stored as red, green, blue; made opaque, so 12 34 56 becomes 0xFF123456.
                palette[i] = 0xFF000000 | e[0] << 16 | e[1] << 8 | e[2];
            }
        }
    }
    // Past the coded data every byte reads 0; a run still open at the end of a plane's
    // line is dropped.
    uint64_t s = PCX_HEADER_BYTES;
    auto next = [&]() -> uint32_t { return s < end ? p[s++] : 0; };
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* row = bits[0] + (uint64_t)y * dims.x * pixelBytes;
        for (uint32_t plane = 0; plane < planes; ++plane) {
            // With three planes, plane 0 (red) goes to byte 2 of each pixel and plane 2 (blue) to
            // byte 0. A single plane goes to byte 0.
            uint8_t* out = row + (planes - 1 - plane);
            for (uint32_t x = 0; x < dims.x;) {
                uint32_t code = next();
                uint32_t count = 1;
                if (code >= PCX_RUN) {
                    // C5 20 writes five bytes of 0x20. The code C0 is a run of 0: it uses up two
                    // bytes and writes nothing. The loop still ends, because past the data every
                    // code is 0 and writes one pixel.
                    count = code & 0x3F;
                    code = next();
                }
                for (uint32_t k = 0; k < count && x < dims.x; ++k) out[(uint64_t)(x++) * pixelBytes] = (uint8_t)code;
            }
        }
    }
    return true;
}

bool ImgPcxWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out) {
    if (levels != 1 || (format != GR_FORMAT_RGB888 && format != GR_FORMAT_L8 && format != GR_FORMAT_P8)) return false;
    uint32_t planes = format == GR_FORMAT_RGB888 ? 3 : 1;
    bool eightBit = planes == 1;
    // Every pixel byte coded as two, computed in 64 bits so that the check against MAX_ALLOC comes
    // before the narrowing.
    uint64_t worst =
        PCX_HEADER_BYTES + 2 * (uint64_t)dims.x * dims.y * planes + (eightBit ? PCX_PALETTE_BYTES : 0);
    ASSERT_TEXT(worst < MAX_ALLOC, "file bytes < MAX_ALLOC");
    out->SetCount(0);
    out->Reserve((uint32_t)worst);
    // This pointer is used only until the lines are appended; the header palette at the end is
    // written through a fresh out->Ptr().
    uint8_t* h = out->AddRaw(PCX_HEADER_BYTES);
    MemZero(h, PCX_HEADER_BYTES);
    h[0] = PCX_MANUFACTURER;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    // xMin and yMin stay 0, so the maxima are the size less one; the probe adds the one back.
    ByteStoreLe16(h + 8, (uint16_t)(dims.x - 1));
    ByteStoreLe16(h + 10, (uint16_t)(dims.y - 1));
    ByteStoreLe16(h + 12, 72);
    ByteStoreLe16(h + 14, 72);
    h[65] = (uint8_t)planes;
    ByteStoreLe16(h + 66, (uint16_t)dims.x);
    // This field alone tells the probe L 8 from P 8, as both have one plane and a palette at the
    // end.
    ByteStoreLe16(h + 68, format == GR_FORMAT_L8 ? PCX_PAL_GREY : PCX_PAL_COLOR);
    for (uint32_t y = 0; y < dims.y; ++y) {
        const uint8_t* row = bits[0] + (uint64_t)y * dims.x * planes;
        for (uint32_t plane = 0; plane < planes; ++plane) EncodeLine(row + (planes - 1 - plane), dims.x, planes, out);
    }
    if (eightBit) {
        uint8_t map[PCX_PALETTE_BYTES];
        map[0] = PCX_PALETTE_SIGNATURE;
        for (uint32_t i = 0; i < 256; ++i) {
            // An L 8 file gets a grey ramp: entry 0x80 is 0x808080.
            uint32_t c = format == GR_FORMAT_P8 ? palette[i] : i * 0x010101u;
            map[1 + 3 * i] = (uint8_t)(c >> 16);
            map[2 + 3 * i] = (uint8_t)(c >> 8);
            map[3 + 3 * i] = (uint8_t)c;
        }
        // Must come last, since the probe and the reader find the palette by counting 769 bytes
        // back from the end.
        out->Append(map, PCX_PALETTE_BYTES);
        // The header's 16-colour palette repeats entries 240 to 255.
        MemCopy(out->Ptr() + 16, map + 1 + 3 * 240, 48);
    }
    return true;
}

bool ImgDcxProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // 12 bytes hold the magic, one page offset and the 0 that ends the table.
    if (bytes < 12 || ByteLoadLe32(p) != DCX_MAGIC || !ByteLoadLe32(p + 4)) return false;
    uint32_t pages = 1;
    // Counts the pages up to the 0 entry; a table of IMG_DCX_MAX_PAGES entries needs none. Offsets
    // must rise, because each page ends where the next one starts.
    for (uint32_t prev = ByteLoadLe32(p + 4); pages < IMG_DCX_MAX_PAGES; ++pages) {
        if (4 + 4 * (uint64_t)pages + 4 > bytes) return false;
        uint32_t offset = ByteLoadLe32(p + 4 + 4 * pages);
        if (!offset) break;
        if (offset <= prev) return false;
        prev = offset;
    }
    uint32_t pageFormat = GR_FORMATS;
    Coord2u pageDims = {0, 0}, topDims = {0, 0};
    for (uint32_t k = 0; k < pages; ++k) {
        uint32_t start = ByteLoadLe32(p + 4 + 4 * k);
        uint32_t end = k + 1 < pages ? ByteLoadLe32(p + 8 + 4 * k) : bytes;
        // The last page runs to the end of the data, so its start must lie before that.
        if (start < 4 + 4 * (uint64_t)pages || start >= end || end > bytes) return false;
        uint32_t f, n;
        Coord2u d;
        if (!ImgPcxProbe(p + start, end - start, &f, &d, &n) || n != 1) return false;
        if (k) {
            // Each page must be half the one before, rounded down but not below 1: 16 x 4, 8 x 2,
            // 4 x 1, 2 x 1, 1 x 1.
            Coord2u half = {pageDims.x > 1 ? pageDims.x >> 1 : 1, pageDims.y > 1 ? pageDims.y >> 1 : 1};
            if (f != pageFormat || d.x != half.x || d.y != half.y) return false;
        } else {
            topDims = d;
        }
        pageFormat = f;
        pageDims = d;
    }
    // Image memory holds the full chain; further pages (more 1 x 1 levels) are not read.
    uint32_t full = ImgCalcLevelCount(topDims);
    *format = pageFormat;
    *dims = topDims;
    *levels = pages < full ? pages : full;
    return true;
}

bool ImgDcxRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Coord2u levelDims = dims;
    for (uint32_t k = 0; k < levels; ++k) {
        // Covers entry k and the one after it, which gives the end of the page.
        if (4 + 4 * (uint64_t)k + 8 > bytes) return false;
        uint32_t start = ByteLoadLe32(p + 4 + 4 * k);
        // A 0 here, or a full table, marks the last page, which runs to the end of the data. When
        // fewer levels than pages are read, the next offset still bounds the page.
        uint32_t next = k + 1 < IMG_DCX_MAX_PAGES ? ByteLoadLe32(p + 8 + 4 * k) : 0;
        uint32_t end = next ? next : bytes;
        if (start >= end || end > bytes) return false;
        // Each page is checked as a file of its own: its header says how it is coded.
        uint32_t f, n;
        Coord2u d;
        if (!ImgPcxProbe(p + start, end - start, &f, &d, &n) || f != format || d.x != levelDims.x ||
            d.y != levelDims.y)
            return false;
        uint8_t* level[1] = {bits[k]};
        // Every page of a P 8 file carries a palette: the last page's stays.
        if (!ImgPcxRead(p + start, end - start, format, levelDims, 1, level, palette)) return false;
        levelDims = {levelDims.x > 1 ? levelDims.x >> 1 : 1, levelDims.y > 1 ? levelDims.y >> 1 : 1};
    }
    return true;
}

bool ImgDcxWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out) {
    if (levels < 1 || levels > IMG_DCX_MAX_PAGES) return false;
    // Room for the closing 0, unless the table is full. Three levels take 16 bytes of table, so
    // the first page starts at 20. MemZero below supplies the 0.
    uint32_t tableBytes = 4 * levels + (levels < IMG_DCX_MAX_PAGES ? 4 : 0);
    out->SetCount(4 + tableBytes);
    MemZero(out->Ptr(), 4 + tableBytes);
    ByteStoreLe32(out->Ptr(), DCX_MAGIC);
    Coord2u levelDims = dims;
    Array<uint8_t> page;
    for (uint32_t k = 0; k < levels; ++k) {
        // The count before the append is where this page will start.
        ByteStoreLe32(out->Ptr() + 4 + 4 * k, out->Count());
        const uint8_t* level[1] = {bits[k]};
        // ImgPcxWrite empties `page` first, so the array can be reused. It refuses only by format
        // here, hence at the first page, when `out` holds nothing but the magic and the table.
        if (!ImgPcxWrite(level, palette, format, levelDims, 1, &page)) return false;
        out->Append(page.Ptr(), page.Count());
        levelDims = {levelDims.x > 1 ? levelDims.x >> 1 : 1, levelDims.y > 1 ? levelDims.y >> 1 : 1};
    }
    return true;
}
