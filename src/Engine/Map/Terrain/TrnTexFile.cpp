/*
 * Reads terrain tile textures into a TrnTexFile: a high-resolution image, a low-resolution image
 * of sixteen sub-tiles and an average colour. A file in the extended layout holds the image, then
 * a RIFF block with the other two, then a footer giving the offset of that block. TrnTexFileLoad
 * converts a file without the footer through TrnTexFileBloat, tries to write the result back to
 * its archive, and then reads the converted bytes by the same path as a ready file. If reading or
 * converting the data fails, solid white images take its place.
 */
#include "Engine/Map/Terrain/TrnTexFile.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Riff.h"
#include "Engine/Gr/GrImage.h"

// Which quadrants of the 64 x 64 tile make up each sub-tile, up to two per row. The low two bits
// give the quadrant, 0x8000 takes it from the turned copy and -1 means no entry: 0x8003 is
// quadrant 3 turned. Rows 12, 2, 5 and 8 hold quadrants 0 to 3 alone and unturned, and
// s_baseSubTile of the blend relies on those positions.
const int32_t TrnTexQuadrants[16][2] = {
    {0x8000, 0x0}, {0x8003, -1},     {0x1, -1},      {0x8000, -1},   {0x8001, -1},   {0x2, -1},
    {0x8001, 0x1}, {0x2, 0x1},       {0x3, -1},      {0x8003, 0x3},  {0x8002, -1},   {0x8000, 0x3},
    {0x0, -1},     {0x0, 0x8003},    {0x0, 0x1},     {0x8002, 0x2},
};

namespace {

constexpr uint32_t BLOCK_BYTES = 16;
constexpr uint32_t NAME_CHARS = 64;

// A name that encodes an archive file id is not readable text, so the id is printed in hex. A null
// name gives an empty string.
void PrintableName(const char16_t* name, char16_t out[NAME_CHARS]) {
    uint32_t stream = 0;
    if (uint32_t id = name ? ExtractArchiveFileId(name, &stream) : 0) StrPrintf(out, NAME_CHARS, u"%#08x", id);
    else StrPrintf(out, NAME_CHARS, u"%s", name ? name : u"");
}

// Levels under 4 texels still take a whole block: 8 texels give 2 blocks, 2 texels give 1.
uint32_t LevelBlocks(uint32_t texels) { return texels >= 4 ? texels / 4 : 1; }

// Texel i of a DXT3 block goes to 15 - i: the alpha nibbles and colour indices reversed,
// the endpoints kept.
void TurnBlock(const uint8_t* in, uint8_t* out) {
    // Each byte holds two 4-bit alphas, so the bytes are taken from the far end and their nibbles
    // swapped.
    for (uint32_t i = 0; i < 8; ++i) out[i] = (uint8_t)(in[7 - i] >> 4 | in[7 - i] << 4);
    std::memcpy(out + 8, in + 8, 4);
    for (uint32_t i = 0; i < 4; ++i) {
        // Reverses the four 2-bit indices of a row: 0xE4 (3, 2, 1, 0 from the top) becomes 0x1B.
        uint8_t b = in[15 - i], r = 0;
        for (uint32_t k = 0; k < 4; ++k) r |= (uint8_t)(((b >> (2 * k)) & 3) << (2 * (3 - k)));
        out[12 + i] = r;
    }
}

// Level 0 of a 64 x 64 image with each 32 x 32 quadrant turned by 180 degrees.
void TurnQuadrants(const uint8_t* in, uint8_t* out) {
    const uint32_t side = 16;  // blocks
    for (uint32_t qy = 0; qy < 2; ++qy)
        for (uint32_t qx = 0; qx < 2; ++qx)
            for (uint32_t r = 0; r < 8; ++r)
                for (uint32_t c = 0; c < 8; ++c) {
                    // Turning the picture needs both steps: the block moves to the opposite place
                    // in its quadrant and TurnBlock turns its texels. The first block of the upper
                    // right quadrant, 8, goes to 7 * 16 + 8 + 7 = 127.
                    uint32_t from = (qy * 8 + r) * side + qx * 8 + c;
                    uint32_t to = (qy * 8 + 7 - r) * side + qx * 8 + 7 - c;
                    TurnBlock(in + from * BLOCK_BYTES, out + to * BLOCK_BYTES);
                }
}

// Reorders a level of the 128 x 128 tile between row order and sub-tile order.
void SubTileOrder(const uint8_t* in, uint8_t* out, uint32_t level, bool toSubTiles) {
    // A level is 4 x 4 sub-tiles of sub x sub blocks, and k counts blocks sub-tile by sub-tile. At
    // level 0 side is 32 and sub is 8, so the first block of sub-tile 5 is k = 320 and row order
    // 264. At level 4 sub would be 0 and nothing would be copied, so level 3 is the last usable
    // one. The two buffers must not overlap.
    const uint32_t side = LevelBlocks(LTILE_TEXEL_CX >> level), sub = side / 4;
    uint32_t k = 0;
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t r = 0; r < sub; ++r)
            for (uint32_t c = 0; c < sub; ++c, ++k) {
                uint32_t rowOrder = ((i / 4) * sub + r) * side + (i % 4) * sub + c;
                const uint8_t* from = in + (toSubTiles ? rowOrder : k) * BLOCK_BYTES;
                uint8_t* to = out + (toSubTiles ? k : rowOrder) * BLOCK_BYTES;
                std::memcpy(to, from, BLOCK_BYTES);
            }
}

// Repeats the top bits below the value so that full scale stays full scale: 31 of 5 bits gives
// 255, 16 gives 128 + 4 = 132.
uint32_t Expand(uint32_t v, uint32_t bits) { return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4); }

}  // namespace

// Decodes texel 0 of a DXT3 block and packs it as 5:6:5. The caller passes the first block of the
// smallest stored level, where one texel covers a large part of the tile. With endpoints 0xFFFF
// and 0 and index 2, each channel becomes 170, packed as 21, 42, 21, or 0xAD55.
uint16_t TrnTexAverageColour(const uint8_t block[16]) {
    uint32_t c0 = ByteLoadLe16(block + 8), c1 = ByteLoadLe16(block + 10);
    const uint32_t shift[3] = {11, 5, 0}, bits[3] = {5, 6, 5};
    uint32_t index = block[12] & 3, out = 0;
    for (uint32_t ch = 0; ch < 3; ++ch) {
        uint32_t mask = (1u << bits[ch]) - 1;
        uint32_t a = Expand((c0 >> shift[ch]) & mask, bits[ch]), b = Expand((c1 >> shift[ch]) & mask, bits[ch]);
        // DXT3 colour blocks have four colours whatever the order of the endpoints, so c0 and c1
        // are not compared as DXT1 would need.
        const uint32_t palette[4] = {a, b, (2 * a + b + 1) / 3, (a + 2 * b + 1) / 3};
        uint32_t v = palette[index], q;
        // Rounds to the nearest step without overflow: 255 gives (255 - 7 + 4) / 8 = 31. Plain
        // rounding would give 32 and carry into the next channel.
        if (bits[ch] == 5) q = (v - v / 32 + 4) / 8;
        else q = (v - v / 64 + 2) / 4;
        out |= q << shift[ch];
    }
    return (uint16_t)out;
}

namespace {

void FillSolid(uint8_t* const* bits, uint32_t side, uint32_t levels) {
    // Full alpha, first endpoint white and all indices 0, so each texel takes that endpoint.
    static const uint8_t s_white[BLOCK_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t blocks = LevelBlocks(side >> l);
        for (uint32_t b = 0; b < blocks * blocks; ++b) std::memcpy(bits[l] + b * BLOCK_BYTES, s_white, BLOCK_BYTES);
    }
}

void FreeImages(TrnTexFile* tf) {
    GrImageFree(tf->loRes);
    GrImageFree(tf->hiRes);
    // The callers fill these fields again or may fail before doing so; nulls keep a later call
    // from freeing the images twice.
    tf->loRes = tf->hiRes = nullptr;
}

// The converted bytes go back only to the archive entry the file was read from; a name
// that is not an archive entry, or an entry another archive would take, is left alone.
void WriteBack(const TrnTexFile* tf, HFile file, const Array<uint8_t>& bytes) {
    char16_t printable[NAME_CHARS];
    PrintableName(tf->name, printable);
    uint32_t stream = 0;
    uint32_t id = tf->name ? ExtractArchiveFileId(tf->name, &stream) : 0;
    FileStorage from = ArchiveGetStorage(file);
    // Opened by id, not through the handle already held, so the entry found may belong to a
    // different archive; the storage comparison below decides. A refusal does not fail the load,
    // because the caller goes on with the converted bytes in memory.
    HFile out = id && from.archive ? FileOpenInArchive(nullptr, id, stream, FILE_OPEN_WRITE, nullptr) : nullptr;
    if (out && ArchiveGetStorage(out).archive == from.archive) {
        FileWrite(out, bytes.Ptr(), bytes.Count());
    } else {
        LogMsg(LOG_ERROR, u"Terrain texture '%s' could not be written back.", printable);
    }
    if (out) HandleClose(HandleOf(out));
}

// Reads both images and the colour from an extended file. On failure it may leave an image in tf;
// TrnTexFileLoad clears that through TrnTexFileMakeSolid.
bool LoadBloated(TrnTexFile* tf, uint32_t bytes, const uint8_t* data) {
    // The first word of the footer is the size of the leading image, which is also where the RIFF
    // block starts.
    uint32_t offset = ByteLoadLe32(data + bytes - TRN_TEX_FOOTER_BYTES);
    uint32_t riffBytes = bytes - TRN_TEX_FOOTER_BYTES;
    // Keeps the subtraction below from wrapping and leaves at least one byte for the block.
    if (offset >= riffBytes) return false;
    riffBytes -= offset;
    if (RiffGetType(riffBytes, data + offset) != TRN_TEX_RIFF_TYPE) return false;
    HRiff riff = RiffOpen(0, riffBytes, data + offset);
    bool ok = false;
    uint32_t loBytes = 0, colourBytes = 0;
    const void* lo = RiffChunkLock(riff, TRN_TEX_CHUNK_LO_RES, &loBytes);
    const void* colour = RiffChunkLock(riff, TRN_TEX_CHUNK_COLOUR, &colourBytes);
    uint32_t format = 0, levels = 0;
    Coord2u dims = {0, 0};
    if (lo && GrImageReadMemory(loBytes, lo, &tf->loRes, nullptr, &format, &dims, &levels)) {
        // Files that carry the footer but were written with other dimensions are refused
        // here: the tile's users rely on these sizes.
        ok = format == GR_FORMAT_DXT3 && dims.x == LTILE_TEXEL_CX && dims.y == LTILE_TEXEL_CY &&
             levels >= LTILE_LEVELS;
    }
    // Read while the chunk is still locked; the pointer must not be used after the unlock below.
    if (ok && colour && colourBytes == 2) tf->avgColour = ByteLoadLe16(colour);
    else ok = false;
    if (lo) RiffChunkUnlock(riff, TRN_TEX_CHUNK_LO_RES);
    if (colour) RiffChunkUnlock(riff, TRN_TEX_CHUNK_COLOUR);
    HandleClose(HandleOf(riff));
    if (!ok) return false;
    // The leading image starts at offset 0, so the reader gets the whole buffer from its start.
    if (!GrImageReadMemory(bytes, data, &tf->hiRes, nullptr, &format, &dims, &levels)) return false;
    return format == GR_FORMAT_DXT3 && dims.x == HTILE_TEXEL_CX && dims.y == HTILE_TEXEL_CY &&
           levels >= HTILE_LEVELS;
}

}  // namespace

bool TrnTexFileIsBloated(uint32_t bytes, const void* data) {
    // Must come first: the reads below go back from the end of the data.
    if (bytes < TRN_TEX_FOOTER_BYTES) return false;
    const uint8_t* end = (const uint8_t*)data + bytes;
    return ByteLoadLe32(end - 4) == TRN_TEX_MAGIC && ByteLoadLe32(end - 8) == 0;
}

bool TrnTexBloatWriteImage(uint8_t** bits, Array<uint8_t>* out) {
    const Coord2u dims = {HTILE_TEXEL_CX, HTILE_TEXEL_CY};
    // The mips are built in the caller's own levels, so TrnTexBloatWriteInfo must run after this
    // to take its quarter-size tile and average colour from them.
    GrImageBuildMips(bits, nullptr, GR_FORMAT_DXT3, dims, 1, 0, 0.0f);
    return GrImageWriteMemory(out, u"attx", bits, nullptr, GR_FORMAT_DXT3, dims, HTILE_LEVELS);
}

// Appends the RIFF block and the footer to out. The imageBytes value must be the size of the image
// written just before, since the loader uses it as the offset of the block.
bool TrnTexBloatWriteInfo(uint8_t* const* bits, uint32_t imageBytes, Array<uint8_t>* out) {
    // Level 2 of the tile and its chain, and a copy with its quadrants turned.
    const Coord2u quarterDims = {64, 64}, loDims = {LTILE_TEXEL_CX, LTILE_TEXEL_CY};
    uint8_t* const* quarter = bits + 2;
    uint8_t** turned = GrImageAlloc(GR_FORMAT_DXT3, quarterDims, 0, nullptr);
    TurnQuadrants(quarter[0], turned[0]);
    GrImageBuildMips(turned, nullptr, GR_FORMAT_DXT3, quarterDims, 1, 0, 0.0f);
    uint8_t** lo = GrImageAlloc(GR_FORMAT_DXT3, loDims, 0, nullptr);
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t k = 0; k < 2; ++k) {
            int32_t entry = TrnTexQuadrants[i][k];
            // Tested before the masks: -1 has all bits set and would otherwise read as quadrant 3
            // turned.
            if (entry < 0) continue;
            uint32_t q = (uint32_t)entry & 3;
            const ImgRect rect = {32 * (q & 1), 32 * (q >> 1), 32 * (q & 1) + 32, 32 * (q >> 1) + 32};
            // Sub-tile i lands at column i % 4, row i / 4. For i = 13 that is (32, 96): first
            // quadrant 0 from the plain copy, then with k = 1 quadrant 3 from the turned one,
            // taken from 32..64 both ways. At level 3 a sub-tile is 4 x 4 texels, still one whole
            // block.
            GrImageBlt(lo, nullptr, GR_FORMAT_DXT3, Coord2u{32 * (i % 4), 32 * (i / 4)}, loDims,
                       entry & 0x8000 ? turned : quarter, nullptr, GR_FORMAT_DXT3, rect, quarterDims, LTILE_LEVELS, k);
        }
    uint8_t** stored = GrImageAlloc(GR_FORMAT_DXT3, loDims, LTILE_LEVELS, nullptr);
    // Stored sub-tile by sub-tile so that the blend finds sub-tile m at level l by a plain offset
    // of m * n * n blocks, with n = 8 >> l.
    for (uint32_t l = 0; l < LTILE_LEVELS; ++l) SubTileOrder(lo[l], stored[l], l, true);
    HRiff riff = RiffCreate(TRN_TEX_RIFF_TYPE);
    bool ok = GrImageWriteMemory(RiffChunkBeginWrite(riff, TRN_TEX_CHUNK_LO_RES), u"dds", stored, nullptr,
                                 GR_FORMAT_DXT3, loDims, LTILE_LEVELS);
    RiffChunkEndWrite(riff, TRN_TEX_CHUNK_LO_RES);
    uint8_t colour[2];
    ByteStoreLe16(colour, TrnTexAverageColour(bits[HTILE_LEVELS - 1]));
    RiffChunkBeginWrite(riff, TRN_TEX_CHUNK_COLOUR)->Append(colour, 2);
    RiffChunkEndWrite(riff, TRN_TEX_CHUNK_COLOUR);
    // If the low-resolution image could not be written, neither block nor footer is added, and
    // TrnTexFileBloat cuts off the image as well.
    if (ok) {
        RiffWrite(riff, out);
        uint8_t footer[TRN_TEX_FOOTER_BYTES];
        ByteStoreLe32(footer, imageBytes);
        ByteStoreLe32(footer + 4, 0);
        ByteStoreLe32(footer + 8, TRN_TEX_MAGIC);
        out->Append(footer, TRN_TEX_FOOTER_BYTES);
    }
    HandleClose(HandleOf(riff));
    GrImageFree(stored);
    GrImageFree(lo);
    GrImageFree(turned);
    return ok;
}

bool TrnTexFileBloat(uint32_t bytes, const void* data, Array<uint8_t>* out) {
    uint8_t** bits = nullptr;
    uint32_t format = 0, levels = 0;
    Coord2u dims = {0, 0};
    if (!GrImageReadMemory(bytes, data, &bits, nullptr, &format, &dims, &levels)) return false;
    bool ok = format == GR_FORMAT_DXT3 && dims.x == HTILE_TEXEL_CX && dims.y == HTILE_TEXEL_CY;
    // The array may already hold data. The image size is counted from here, and a failure cuts the
    // array back to this length.
    const uint32_t start = out->Count();
    ok = ok && TrnTexBloatWriteImage(bits, out);
    ok = ok && TrnTexBloatWriteInfo(bits, out->Count() - start, out);
    if (!ok) out->SetCount(start);
    GrImageFree(bits);
    return ok;
}

bool TrnTexFileLoadBloated(TrnTexFile* tf, uint32_t bytes, const void* data) {
    FreeImages(tf);
    if (!TrnTexFileIsBloated(bytes, data) || !LoadBloated(tf, bytes, (const uint8_t*)data)) return false;
    // Kept in the sub-tile layout the far terrain's blend reads.
    uint8_t** stored = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{LTILE_TEXEL_CX, LTILE_TEXEL_CY}, LTILE_LEVELS, nullptr);
    // The file may carry more levels than LTILE_LEVELS; only those needed are copied into an image
    // of exact size. The blocks are already in sub-tile order, so whole levels are copied
    // unchanged.
    for (uint32_t l = 0; l < LTILE_LEVELS; ++l) {
        uint32_t side = LevelBlocks(LTILE_TEXEL_CX >> l);
        std::memcpy(stored[l], tf->loRes[l], side * side * BLOCK_BYTES);
    }
    GrImageFree(tf->loRes);
    tf->loRes = stored;
    return true;
}

void TrnTexFileMakeSolid(TrnTexFile* tf) {
    // Also drops whatever a failed load left behind.
    FreeImages(tf);
    tf->loRes = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{LTILE_TEXEL_CX, LTILE_TEXEL_CY}, LTILE_LEVELS, nullptr);
    FillSolid(tf->loRes, LTILE_TEXEL_CX, LTILE_LEVELS);
    tf->hiRes = GrImageAlloc(GR_FORMAT_DXT3, Coord2u{HTILE_TEXEL_CX, HTILE_TEXEL_CY}, HTILE_LEVELS, nullptr);
    FillSolid(tf->hiRes, HTILE_TEXEL_CX, HTILE_LEVELS);
    tf->avgColour = 0xFFFF;
}

bool TrnTexFileLoad(TrnTexFile* tf, HFile file) {
    if (!file) return false;
    uint32_t bytes = 0;
    const void* locked = FileLockData(file, &bytes);
    const uint8_t* data = (const uint8_t*)locked;
    Array<uint8_t> converted;
    bool ok = data != nullptr;
    if (ok && !TrnTexFileIsBloated(bytes, data)) {
        char16_t printable[NAME_CHARS];
        PrintableName(tf->name, printable);
        LogMsg(LOG_PERF, u"Bloating terrain texture: '%s'", printable);
        ok = TrnTexFileBloat(bytes, data, &converted);
        if (ok) {
            WriteBack(tf, file, converted);
            // From here data points into converted, which must therefore live until
            // TrnTexFileLoadBloated has copied what it needs.
            data = converted.Ptr();
            bytes = converted.Count();
        }
    }
    ok = ok && TrnTexFileLoadBloated(tf, bytes, data);
    // Unlocks the pointer first returned, since data may have moved to the converted bytes.
    if (locked) FileUnlockData(file, locked);
    converted.Free();
    if (!ok) TrnTexFileMakeSolid(tf);
    return ok;
}

TrnTexFile* TrnTexFileCreate(const char16_t* name, HFile file) {
    TrnTexFile* tf = new TrnTexFile{};
    tf->name = StrDup(name ? name : u"");
    // Shares the buffer of name, so it is freed once, through name, in TrnTexFileDestroy.
    tf->m_str = tf->name;
    if (!TrnTexFileLoad(tf, file)) {
        char16_t printable[NAME_CHARS];
        PrintableName(tf->name, printable);
        LogMsg(LOG_ERROR, u"Terrain texture '%s' failed to load.Solid texture substituted.", printable);
    }
    return tf;
}

TrnTexFile* TrnTexFileCreateSolid() {
    TrnTexFile* tf = new TrnTexFile{};
    tf->name = StrDup(u"SolidWhite");
    tf->m_str = tf->name;
    TrnTexFileMakeSolid(tf);
    return tf;
}

void TrnTexFileDestroy(TrnTexFile* tf) {
    if (!tf) return;
    FreeImages(tf);
    // Taken out of its hash table before the name and the object are freed, so no link is left to
    // freed memory. A null tf is accepted above.
    tf->hashLink.Unlink();
    MemFree(tf->name);
    delete tf;
}
