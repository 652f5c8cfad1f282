// TGA files: an 18-byte header, the image ID, an optional colour map, pixels plain or
// run-length coded in packets, and the optional 26-byte footer "TRUEVISION-XFILE.".
// Pixels are stored as the matching pixel format lays them out in memory (blue first).
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgPalette.h"
#include "Engine/Gr/Img/ImgPrec.h"

namespace {

// Byte layout sizes for the fixed parts at both ends of a file; the first pixel follows the
// header, the image ID and the map.
constexpr uint32_t TGA_HEADER_BYTES = 18;
constexpr uint32_t TGA_FOOTER_BYTES = 26;
constexpr char TGA_SIGNATURE[18] = "TRUEVISION-XFILE.";  // with its terminating zero byte
// The RLE value is a flag added to one of the three base types: 1 + 8 = 9 is a run-length coded
// colour-mapped image.
constexpr uint32_t TGA_COLOR_MAPPED = 1, TGA_TRUE_COLOR = 2, TGA_GREY = 3, TGA_RLE = 8;
constexpr uint32_t TGA_DESC_ALPHA_BITS = 0xF, TGA_DESC_RIGHT_TO_LEFT = 0x10, TGA_DESC_TOP_DOWN = 0x20;

// Header fields widened to 32 bits, so sums such as mapFirst + mapLength cannot wrap.
struct TgaHeader {
    uint32_t idLength, mapType, imageType, mapFirst, mapLength, mapEntryBits;
    uint32_t width, height, depth, descriptor;
};

// The caller must have checked that 18 bytes are present. Bytes 8 to 11 are skipped, as no code
// here uses them.
TgaHeader LoadHeader(const uint8_t* p) {
    return {p[0], p[1], p[2], ByteLoadLe16(p + 3), ByteLoadLe16(p + 5), p[7], ByteLoadLe16(p + 12),
            ByteLoadLe16(p + 14), p[16], p[17]};
}

bool HasMap(const TgaHeader& h) { return h.mapType & 1; }
// Entry sizes round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes. mapFirst
// adds nothing, because the file holds just the mapLength entries from that index on.
uint64_t MapBytes(const TgaHeader& h) { return HasMap(h) ? (uint64_t)h.mapLength * ((h.mapEntryBits + 7) / 8) : 0; }
uint64_t DataStart(const TgaHeader& h) { return TGA_HEADER_BYTES + (uint64_t)h.idLength + MapBytes(h); }
uint32_t PixelBytes(const TgaHeader& h) { return (h.depth + 7) / 8; }

// Compares the last 18 bytes, terminating zero included, with the signature; lower-case letters in
// the file match too.
bool HasFooter(const uint8_t* p, uint32_t bytes) {
    if (bytes <= TGA_FOOTER_BYTES) return false;
    const uint8_t* s = p + bytes - sizeof TGA_SIGNATURE;
    for (uint32_t i = 0; i < sizeof TGA_SIGNATURE; ++i) {
        uint8_t c = s[i];
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        if (c != (uint8_t)TGA_SIGNATURE[i]) return false;
    }
    return true;
}

// Where the pixel data ends: the footer, or the extension or developer area before it.
uint64_t PixelDataEnd(const uint8_t* p, uint32_t bytes) {
    if (!HasFooter(p, bytes)) return bytes;
    uint64_t end = bytes - TGA_FOOTER_BYTES;
    // The footer opens with two file offsets, 0 meaning that the area is absent.
    uint32_t extension = ByteLoadLe32(p + end), developer = ByteLoadLe32(p + end + 4);
    // An offset past the footer's start is ignored. The end can only move down, so the lower
    // offset wins whichever area has it: with end 974, extension 900 and developer 800 the result
    // is 800.
    if (extension && extension <= end) end = extension;
    if (developer && developer <= end) end = developer;
    return end;
}

uint32_t MapEntry(const uint8_t* e, uint32_t entryBits) {
    switch (entryBits) {
    case 15:
    case 16: {
        uint32_t v = ByteLoadLe16(e);
        // A 15-bit entry has no alpha and reads as opaque; in a 16-bit one the top bit selects
        // alpha 255 or 0.
        uint32_t alpha = entryBits == 15 || (v & 0x8000) ? 0xFF000000 : 0;
        return alpha | g_imgPrecTable[IMG_PREC_UP_8_5 + ((v >> 10) & 31)] << 16 |
               g_imgPrecTable[IMG_PREC_UP_8_5 + ((v >> 5) & 31)] << 8 | g_imgPrecTable[IMG_PREC_UP_8_5 + (v & 31)];
    }
    case 24: return 0xFF000000 | e[2] << 16 | e[1] << 8 | e[0];
    case 32: return ByteLoadLe32(e);
    default: FATAL_SWITCH(entryBits);
    }
}

// Run-length packets of `pixelBytes`-byte pixels in file order, into out (at most `limit`
// bytes); the bytes written, or `limit` + 1 when the coding does not fit.
uint64_t EncodeRle(const uint8_t* level, Coord2u dims, uint32_t pixelBytes, uint8_t* out, uint64_t limit) {
    uint64_t n = 0;
    // Bytes past the limit are counted but not stored, so an overflow shows in n without a write
    // outside the buffer.
    auto put = [&](const uint8_t* bytes, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            if (n < limit) out[n] = bytes[i];
            ++n;
        }
    };
    uint64_t rowBytes = (uint64_t)dims.x * pixelBytes;
    // File order: rows from the bottom up, each left to right.
    auto pixel = [&](uint64_t i) { return level + (dims.y - 1 - i / dims.x) * rowBytes + (i % dims.x) * pixelBytes; };
    auto same = [&](uint64_t a, uint64_t b) { return !MemCmp(pixel(a), pixel(b), pixelBytes); };
    uint64_t total = (uint64_t)dims.x * dims.y;
    // A raw packet's header comes before its pixels while its length is still unknown, so its
    // position is kept and the byte filled in as the packet grows.
    uint64_t rawHeader = 0;  // where the open raw packet's header is
    uint32_t rawCount = 0;
    for (uint64_t i = 0; i < total && n <= limit;) {
        if (i + 1 < total && same(i, i + 1)) {
            // Seven bits hold the count less one, which caps a packet at 128 pixels. Five equal
            // pixels give the header 0x80 | 4 = 0x84, followed by one pixel.
            uint32_t count = 2;
            while (count < 128 && i + count < total && same(i, i + count)) ++count;
            uint8_t header = (uint8_t)(0x80 | (count - 1));
            put(&header, 1);
            put(pixel(i), pixelBytes);
            // A run closes the open raw packet; the next single pixel must start a new one with
            // its own header.
            rawCount = 0;
            i += count;
        } else {
            if (!rawCount || rawCount == 128) {
                rawHeader = n;
                uint8_t header = 0;
                put(&header, 1);
                rawCount = 0;
            }
            // Written before rawCount goes up, so it is already the count less one: the third
            // pixel of a packet stores 2. The header is thus right whenever the packet ends.
            if (rawHeader < limit) out[rawHeader] = (uint8_t)rawCount;
            put(pixel(i), pixelBytes);
            ++rawCount;
            ++i;
        }
    }
    return n <= limit ? n : limit + 1;
}

}  // namespace

// Checks the header against the file's size and picks the pixel format. The outputs are written
// only once every check has passed.
bool ImgTgaProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < TGA_HEADER_BYTES) return false;
    TgaHeader h = LoadHeader(p);
    uint32_t type = h.imageType & 7;
    if (type == TGA_COLOR_MAPPED) {
        if (!HasMap(h) || h.depth != 8) return false;
    } else if (type == TGA_TRUE_COLOR) {
        if (h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) return false;
    } else if (type == TGA_GREY) {
        if (h.depth != 8) return false;
    } else {
        return false;
    }
    uint32_t alphaBits = h.descriptor & TGA_DESC_ALPHA_BITS;
    if (alphaBits > h.depth || alphaBits > 8) return false;
    if ((h.depth == 15 || h.depth == 16 || h.depth == 24) && alphaBits > 1) return false;
    // Checked for images of every type that carry a map, since the map moves the start of the
    // pixels even where no pixel uses it.
    if (HasMap(h)) {
        if (!h.mapLength || h.mapFirst + h.mapLength > 256) return false;
        if (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32)
            return false;
    }
    Coord2u d = {h.width, h.height};
    if (!ImgDimsValid(d)) return false;
    // The lowest offset at which the pixels can end. A 4 x 4 image of 24 bits without ID or map
    // gives 18 + 48 = 66; a run-length coded one adds nothing, as its length is not known before
    // decoding.
    uint64_t least = DataStart(h);
    if (!(h.imageType & TGA_RLE)) least += (uint64_t)d.x * d.y * PixelBytes(h);
    if (bytes < least) return false;
    if (HasFooter(p, bytes)) {
        if (bytes < least + TGA_FOOTER_BYTES) return false;
        const uint8_t* footer = p + bytes - TGA_FOOTER_BYTES;
        uint32_t extension = ByteLoadLe32(footer), developer = ByteLoadLe32(footer + 4);
        for (uint32_t area : {extension, developer}) {
            // A non-zero offset must point behind the least pixel data, else PixelDataEnd would
            // cut into the pixels.
            if (area > bytes || (area && area < least)) return false;
        }
    }
    // Apart from colour-mapped images the depth decides, not the type: an 8-bit true-colour file
    // is taken as L8 or A8, like a grey one.
    if (type == TGA_COLOR_MAPPED) *format = GR_FORMAT_P8;
    else if (h.depth == 8) *format = alphaBits == 8 ? GR_FORMAT_A8 : GR_FORMAT_L8;
    else if (h.depth == 16) *format = alphaBits ? GR_FORMAT_ARGB1555 : GR_FORMAT_RGB555;
    else if (h.depth == 15) *format = GR_FORMAT_RGB555;
    else if (h.depth == 24) *format = GR_FORMAT_RGB888;
    else *format = GR_FORMAT_ARGB8888;
    *dims = d;
    *levels = 1;
    return true;
}

// Takes format and dims from the caller, who must provide dims.x * dims.y pixels in bits[0]. A
// null palette means the map is skipped.
bool ImgTgaRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette) {
    ASSERT_TEXT(levels == 1, "levels == 1");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < TGA_HEADER_BYTES) return false;
    TgaHeader h = LoadHeader(p);
    uint32_t pixelBytes = ImgFmtGetBitCount(format) / 8;
    // The copies below use one pixel size for source and destination, so the two must agree.
    if (PixelBytes(h) != pixelBytes) return false;
    uint64_t start = DataStart(h);
    uint64_t end = PixelDataEnd(p, bytes);
    if (start > end) return false;
    if (palette) {
        // The map lies before `start`, inside the data.
        bool map = HasMap(h);
        bool entryOk = h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32;
        // Refuses entry sizes that would reach the fatal switch in MapEntry.
        if (map && (!entryOk || h.mapFirst + h.mapLength > 256)) return false;
        uint32_t entryBytes = (h.mapEntryBits + 7) / 8;
        const uint8_t* entries = p + TGA_HEADER_BYTES + h.idLength;
        for (uint32_t i = 0; i < 256; ++i) {
            bool inMap = map && i >= h.mapFirst && i < h.mapFirst + h.mapLength;
            // Indices outside the map become opaque black. With mapFirst 16 and mapLength 4,
            // indices 16 to 19 take stored entries 0 to 3.
            palette[i] = inMap ? MapEntry(entries + (i - h.mapFirst) * entryBytes, h.mapEntryBits) : 0xFF000000;
        }
    }

    // Destination of the i-th pixel in file order.
    bool topDown = h.descriptor & TGA_DESC_TOP_DOWN, rightToLeft = h.descriptor & TGA_DESC_RIGHT_TO_LEFT;
    uint64_t rowBytes = (uint64_t)dims.x * pixelBytes;
    // Without flags the file starts at the bottom left: in a 4 x 3 image pixel 1 goes to row 2,
    // column 1, and with right-to-left set to column 2.
    auto dest = [&](uint64_t i) {
        uint64_t row = i / dims.x, column = i % dims.x;
        if (!topDown) row = dims.y - 1 - row;
        if (rightToLeft) column = dims.x - 1 - column;
        return bits[0] + row * rowBytes + column * pixelBytes;
    };
    uint64_t total = (uint64_t)dims.x * dims.y;
    uint64_t source = start;
    if (!(h.imageType & TGA_RLE)) {
        if (start + total * pixelBytes > end) return false;
        for (uint64_t i = 0; i < total; ++i, source += pixelBytes) MemCopy(dest(i), p + source, pixelBytes);
        return true;
    }
    // Packets are cut at the image's last pixel and at the end of the data; texels the data
    // does not reach read as 0 (cleared at once: a few bytes may claim a 4096 x 4096 image).
    MemZero(bits[0], total * pixelBytes);
    uint64_t i = 0;
    while (i < total && source < end) {
        uint32_t header = p[source++];
        uint64_t count = (header & 0x7F) + 1;
        // Keeps dest() inside the image when the last packet claims more pixels than remain.
        if (count > total - i) count = total - i;
        if (header & 0x80) {
            if (source + pixelBytes > end) break;
            for (uint64_t k = 0; k < count; ++k) MemCopy(dest(i++), p + source, pixelBytes);
            source += pixelBytes;
        } else {
            for (uint64_t k = 0; k < count && source + pixelBytes <= end; ++k, source += pixelBytes)
                MemCopy(dest(i++), p + source, pixelBytes);
            // Fewer bytes than one pixel are left, so no further packet could yield anything.
            if (source + pixelBytes > end) break;
        }
    }
    // Coded data that ends early still counts as success, with the rest of the image left at 0.
    return true;
}

// Sizes the output for plain pixels, tries the run-length coding in that space, and cuts the array
// to what was used.
bool ImgTgaWrite(const uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                 uint32_t levels, Array<uint8_t>* out) {
    if (levels != 1) return false;
    uint32_t type;
    switch (format) {
    case GR_FORMAT_ARGB8888:
    case GR_FORMAT_ARGB1555:
    case GR_FORMAT_RGB888:
    case GR_FORMAT_RGB555: type = TGA_TRUE_COLOR; break;
    case GR_FORMAT_L8:
    case GR_FORMAT_A8: type = TGA_GREY; break;
    case GR_FORMAT_P8: type = TGA_COLOR_MAPPED; break;
    default: return false;
    }
    bool mapped = format == GR_FORMAT_P8;
    uint32_t entryBits = mapped && ImgPalHasAlpha(palette) ? 32 : 24;
    uint32_t mapBytes = mapped ? 256 * entryBits / 8 : 0;
    uint32_t pixelBytes = ImgFmtGetBitCount(format) / 8;
    uint64_t pixelData = (uint64_t)dims.x * dims.y * pixelBytes;
    uint64_t size = TGA_HEADER_BYTES + mapBytes + pixelData + TGA_FOOTER_BYTES;
    ASSERT_TEXT(size < MAX_ALLOC, "file bytes < MAX_ALLOC");
    out->SetCount((uint32_t)size);
    uint8_t* p = out->Ptr();
    // The zeros stand for no image ID, a map starting at index 0 and an origin of 0, 0.
    MemZero(p, TGA_HEADER_BYTES);
    p[1] = mapped ? 1 : 0;
    ByteStoreLe16(p + 5, mapped ? 256 : 0);
    p[7] = (uint8_t)entryBits;
    ByteStoreLe16(p + 12, (uint16_t)dims.x);
    ByteStoreLe16(p + 14, (uint16_t)dims.y);
    p[16] = (uint8_t)ImgFmtGetBitCount(format);
    // The low four bits give the alpha depth. Both direction bits stay clear, which declares the
    // bottom-up, left-to-right order that EncodeRle and the plain copy use.
    p[17] = (uint8_t)(mapped ? 8 : ImgFmtGetAlphaBits(format));
    uint8_t* q = p + TGA_HEADER_BYTES;
    if (mapped) {
        for (uint32_t i = 0; i < 256; ++i, q += entryBits / 8) {
            uint8_t e[4];
            ByteStoreLe32(e, palette[i]);
            // Stored little-endian, the entry's alpha is its last byte, so copying three bytes
            // drops just the alpha.
            MemCopy(q, e, entryBits / 8);
        }
    }
    uint64_t coded = EncodeRle(bits[0], dims, pixelBytes, q, pixelData);
    // A coding that saves nothing is discarded, and the plain rows overwrite whatever packets it
    // left at q.
    if (coded < pixelData) {
        type |= TGA_RLE;
    } else {
        uint64_t rowBytes = (uint64_t)dims.x * pixelBytes;
        for (uint32_t y = 0; y < dims.y; ++y) MemCopy(q + y * rowBytes, bits[0] + (dims.y - 1 - y) * rowBytes, rowBytes);
        coded = pixelData;
    }
    // Stored this late because the RLE flag depends on the outcome of the coding.
    p[2] = (uint8_t)type;
    q += coded;
    // Two zero offsets, for no extension and no developer area; with the 18 signature bytes they
    // make up the 26 of the footer.
    MemZero(q, 8);
    MemCopy(q + 8, TGA_SIGNATURE, sizeof TGA_SIGNATURE);
    out->SetCount((uint32_t)(q + TGA_FOOTER_BYTES - p));
    return true;
}
