// DDS files: the magic "DDS ", a surface description of 124 bytes (120 accepted), then
// the levels back to back, six faces of them in a cube map.
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

// Turns DDS file data into image levels and back. A caller first probes the data, which checks the
// header and yields the format, the size, the number of levels present and the kind of surface. It
// then passes those values to a reader, which takes only the start of the levels from the header
// and copies them into the caller's buffers. The writer goes the other way for a single 2D
// surface. Nothing is kept between calls, so a reader depends on being given what the probe
// returned for the same data.
constexpr uint32_t DDS_MAGIC = 0x20534444;  // "DDS "
// Also the least file size accepted, even with a 120-byte description whose levels start at 124:
// the header fields read here all end by byte 116, so one length check covers them.
constexpr uint32_t DDS_HEADER_BYTES = 128;  // the magic and the usual 124-byte description
constexpr uint32_t DDS_FACES = 6;

// Description flags.
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_REQUIRED = 0x1006;  // height, width, pixel format
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_LINEARSIZE = 0x80000;
// Pixel format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDPF_BUMPDUDV = 0x80000;  // two signed bytes
// Caps.
constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
constexpr uint32_t DDSCAPS_MIPMAP_COMPLEX = 0x400008;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
// Six bits, 0x400 to 0x8000, one for each face.
constexpr uint32_t DDSCAPS2_CUBE_FACES = 0xFC00;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;

// Field offsets from the start of the file.
constexpr uint32_t OFS_DESC_SIZE = 4, OFS_FLAGS = 8, OFS_HEIGHT = 12, OFS_WIDTH = 16, OFS_PITCH = 20,
                   OFS_MIP_COUNT = 28, OFS_PF_SIZE = 76, OFS_PF_FLAGS = 80, OFS_FOURCC = 84, OFS_BITS = 88,
                   OFS_MASKS = 92, OFS_CAPS = 108, OFS_CAPS2 = 112;

// "DXT1" to "DXT5", "DXTA", "DXTL", "DXTN" for formats DXT1 to DXTN.
constexpr uint32_t DDS_CODES[] = {0x31545844, 0x32545844, 0x33545844, 0x34545844,
                                  0x35545844, 0x41545844, 0x4C545844, 0x4E545844};

// Gives GR_FORMATS when nothing fits. A four-character code decides alone; the masks count only
// without one.
uint32_t FormatOf(const uint8_t* p) {
    uint32_t pfFlags = ByteLoadLe32(p + OFS_PF_FLAGS);
    uint32_t bitCount = ByteLoadLe32(p + OFS_BITS);
    if (pfFlags & DDPF_FOURCC) {
        uint32_t code = ByteLoadLe32(p + OFS_FOURCC);
        // The position in the table is the distance from GR_FORMAT_DXT1, so table and enum must
        // keep the same order: "DXT3" is entry 2 and gives GR_FORMAT_DXT1 + 2. ImgDdsWrite indexes
        // the table the other way round.
        for (uint32_t i = 0; i < sizeof DDS_CODES / sizeof DDS_CODES[0]; ++i) {
            if (DDS_CODES[i] == code) return GR_FORMAT_DXT1 + i;
        }
        return GR_FORMATS;
    }
    // The file stores red, green, blue, alpha; the struct is filled blue first, hence the offsets
    // 8, 4, 0, 12.
    ImgFmtMasks masks = {ByteLoadLe32(p + OFS_MASKS + 8), ByteLoadLe32(p + OFS_MASKS + 4), ByteLoadLe32(p + OFS_MASKS),
                         ByteLoadLe32(p + OFS_MASKS + 12)};
    if (pfFlags & DDPF_BUMPDUDV) {
        return bitCount == 16 && masks.red == 0xFF && masks.green == 0xFF00 ? GR_FORMAT_VU88 : GR_FORMATS;
    }
    // The lookup compares all four masks exactly, so whatever a file leaves in fields its flags do
    // not use must be cleared. Luminance keeps its mask in the red field.
    if (pfFlags & (DDPF_ALPHA | DDPF_LUMINANCE)) masks.blue = masks.green = 0;
    if (pfFlags & DDPF_ALPHA) masks.red = 0;
    // Without this, a file that fills in an alpha mask but does not flag alpha would miss its
    // format without alpha.
    if (!(pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))) masks.alpha = 0;
    // Matching the size too keeps 24-bit RGB files apart from 32-bit XRGB ones, whose
    // masks are the same.
    return ImgFileFindByMasks(masks, pfFlags & DDPF_LUMINANCE, bitCount);
}

// Summed in 64 bits so that callers can compare the result with a file size or limit without
// wrapping.
uint64_t ChainBytes(uint32_t format, Coord2u dims, uint32_t levels) {
    uint64_t total = 0;
    for (uint32_t l = 0; l < levels; ++l) total += ImgCalcFormatLevelSize(format, dims, l);
    return total;
}

// Copies `levels` levels from `offset` on; false when one would end past the data.
bool CopyLevels(const uint8_t* p, uint32_t bytes, uint64_t* offset, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits) {
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t size = ImgCalcFormatLevelSize(format, dims, l);
        // The offset moves on only after a copy, and it is the caller's, so the next face
        // continues where this one ended. On failure the levels before this one have already been
        // written.
        if (*offset + size > bytes) return false;
        MemCopy(bits[l], p + *offset, size);
        *offset += size;
    }
    return true;
}

}  // namespace

// The outputs are written only when every check has passed; `kind` may be null.
bool ImgDdsProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels,
                 uint32_t* kind) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < DDS_HEADER_BYTES || ByteLoadLe32(p) != DDS_MAGIC) return false;
    uint32_t descSize = ByteLoadLe32(p + OFS_DESC_SIZE);
    uint32_t flags = ByteLoadLe32(p + OFS_FLAGS);
    uint32_t mipCount = ByteLoadLe32(p + OFS_MIP_COUNT);
    uint32_t pfFlags = ByteLoadLe32(p + OFS_PF_FLAGS);
    if ((descSize != 120 && descSize < 124) || (flags & DDSD_REQUIRED) != DDSD_REQUIRED) return false;
    if (((flags & DDSD_MIPMAPCOUNT) && !mipCount) || ByteLoadLe32(p + OFS_PF_SIZE) != 32) return false;
    // The flag and the code must agree: a flag with code 0 is refused, and so is a code without
    // the flag.
    if (!(pfFlags & DDPF_FOURCC) != !ByteLoadLe32(p + OFS_FOURCC)) return false;

    uint32_t caps2 = ByteLoadLe32(p + OFS_CAPS2);
    uint32_t k = IMG_DDS_KIND_2D;
    if (caps2 & DDSCAPS2_CUBEMAP) {
        // The reader walks six faces in a row, so a cube map with some left out is refused.
        if ((caps2 & DDSCAPS2_CUBE_FACES) != DDSCAPS2_CUBE_FACES) return false;
        k = IMG_DDS_KIND_CUBE;
    } else if (caps2 & DDSCAPS2_VOLUME) {
        k = IMG_DDS_KIND_VOLUME;
    }
    uint32_t f = FormatOf(p);
    if (f == GR_FORMATS) return false;
    Coord2u d = {ByteLoadLe32(p + OFS_WIDTH), ByteLoadLe32(p + OFS_HEIGHT)};
    if (!ImgDimsValid(d)) return false;

    // As many levels as the data holds, at most the mip count and at most the full chain;
    // a cube map must hold all six faces of them.
    uint32_t count = flags & DDSD_MIPMAPCOUNT ? mipCount : 1;
    uint32_t full = ImgCalcLevelCount(d);
    // Clamped before the loop below, which would otherwise sum a chain as long as any 32-bit count
    // the file claims.
    if (count > full) count = full;
    // 64 bits, because descSize has no upper limit yet: 4 + 0xFFFFFFFC would wrap to 0. Such a
    // start now lies past the data and leaves no level.
    uint64_t start = 4 + (uint64_t)descSize;
    // For a 32-bit 4 x 4 image the levels take 64, 16 and 4 bytes. With the start at 128, a
    // 210-byte file cannot hold all three (212) but holds two (208), so count drops from 3 to 2.
    uint64_t faces = k == IMG_DDS_KIND_CUBE ? DDS_FACES : 1;
    while (count && start + faces * ChainBytes(f, d, count) > bytes) --count;
    if (!count) return false;
    *format = f;
    *dims = d;
    *levels = count;
    if (kind) *kind = k;
    return true;
}

// Drops the kind, so a caller cannot tell a cube map from a plain surface here.
bool ImgDdsProbe2d(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    return ImgDdsProbe(data, bytes, format, dims, levels, nullptr);
}

bool ImgDdsRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                uint8_t* const* bits, uint32_t* palette) {
    ASSERT_TEXT(!palette, "!palette");
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < DDS_HEADER_BYTES) return false;
    uint64_t offset = 4 + (uint64_t)ByteLoadLe32(p + OFS_DESC_SIZE);
    return CopyLevels(p, bytes, &offset, format, dims, levels, bits);
}

bool ImgDdsReadCube(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                    uint8_t* const* const* faces) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < DDS_HEADER_BYTES) return false;
    uint64_t offset = 4 + (uint64_t)ByteLoadLe32(p + OFS_DESC_SIZE);
    // The offset runs on through the faces: face 1 starts right after the last level of face 0. So
    // `levels` must be the number stored for each face, or later faces are read from the wrong
    // place.
    for (uint32_t face = 0; face < DDS_FACES; ++face) {
        if (!CopyLevels(p, bytes, &offset, format, dims, levels, faces[face])) return false;
    }
    return true;
}

// Paletted formats are refused before `out` is touched.
bool ImgDdsWrite(const uint8_t* const* bits, const uint32_t*, uint32_t format, Coord2u dims, uint32_t levels,
                 Array<uint8_t>* out) {
    uint32_t cls = ImgFmtClassify(format);
    if (cls & IMG_FMT_PALETTED) return false;
    uint64_t total = DDS_HEADER_BYTES + ChainBytes(format, dims, levels);
    ASSERT_TEXT(total < MAX_ALLOC, "file bytes < MAX_ALLOC");
    out->SetCount((uint32_t)total);
    uint8_t* p = out->Ptr();
    // Fields not set below must read 0. The probe refuses a stray four-character code in an
    // uncompressed file, and caps2 of 0 means a plain 2D surface.
    MemZero(p, DDS_HEADER_BYTES);
    bool compressed = cls & IMG_FMT_COMPRESSED;
    uint32_t bitCount = ImgFmtGetBitCount(format);
    ByteStoreLe32(p, DDS_MAGIC);
    ByteStoreLe32(p + OFS_DESC_SIZE, 124);
    ByteStoreLe32(p + OFS_FLAGS, DDSD_CAPS | DDSD_REQUIRED | (compressed ? DDSD_LINEARSIZE : DDSD_PITCH) |
                                     (levels > 1 ? DDSD_MIPMAPCOUNT : 0));
    ByteStoreLe32(p + OFS_HEIGHT, dims.y);
    ByteStoreLe32(p + OFS_WIDTH, dims.x);
    // One field with two meanings, told apart by the flag above: the bytes of level 0 when
    // compressed, else of one unpadded row. A 24-bit row of 5 pixels gives 15.
    ByteStoreLe32(p + OFS_PITCH,
                  compressed ? ImgCalcFormatLevelSize(format, dims, 0) : (uint32_t)((uint64_t)bitCount * dims.x / 8));
    if (levels > 1) ByteStoreLe32(p + OFS_MIP_COUNT, levels);
    ByteStoreLe32(p + OFS_PF_SIZE, 32);
    uint32_t pfFlags;
    if (compressed) {
        pfFlags = DDPF_FOURCC;
        ByteStoreLe32(p + OFS_FOURCC, DDS_CODES[format - GR_FORMAT_DXT1]);
    } else if (cls & IMG_FMT_SIGNED) {
        pfFlags = DDPF_BUMPDUDV;
    } else {
        pfFlags = (cls & IMG_FMT_COLOR ? DDPF_RGB : 0) | (cls & IMG_FMT_LUMINANCE ? DDPF_LUMINANCE : 0);
        // Alpha beside other channels and alpha alone have different flags: colour with alpha
        // gives 0x41, luminance with alpha 0x20001, alpha alone 0x2.
        if (cls & IMG_FMT_ALPHA) pfFlags |= cls & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE) ? DDPF_ALPHAPIXELS : DDPF_ALPHA;
    }
    ByteStoreLe32(p + OFS_PF_FLAGS, pfFlags);
    if (!compressed) {
        ImgFmtMasks masks = ImgFileMasksOf(format);
        ByteStoreLe32(p + OFS_BITS, bitCount);
        ByteStoreLe32(p + OFS_MASKS, masks.red);
        ByteStoreLe32(p + OFS_MASKS + 4, masks.green);
        ByteStoreLe32(p + OFS_MASKS + 8, masks.blue);
        ByteStoreLe32(p + OFS_MASKS + 12, masks.alpha);
    }
    ByteStoreLe32(p + OFS_CAPS, DDSCAPS_TEXTURE | (levels > 1 ? DDSCAPS_MIPMAP_COMPLEX : 0));
    uint64_t offset = DDS_HEADER_BYTES;
    for (uint32_t l = 0; l < levels; ++l) {
        // The same sizes that ChainBytes added up, so the last level ends exactly at `total`.
        uint32_t size = ImgCalcFormatLevelSize(format, dims, l);
        ASSERT_TEXT(offset + size <= total, "offset + size <= bytes");
        MemCopy(p + offset, bits[l], size);
        offset += size;
    }
    return true;
}
