// The image file entry: reading by probe order, depalettising, writing by extension, the
// checked blits and image memory.
#include "Engine/Gr/GrImage.h"

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgPalette.h"
#include "Engine/Gr/Img/ImgProcess.h"
#include "Engine/Gr/Img/ImgScale.h"

namespace {

// The chunk size, 65536 bytes, that GrImageWriteMemory sets on the output array before a writer
// fills it.
constexpr uint32_t GR_IMAGE_WRITE_CHUNK = 0x10000;

// The probe recognises a kind of file and reports its format, size and level count; the reader
// then gets those values back together with memory allocated from them, so the two must belong to
// the same kind.
struct GrImageReader {
    ImgFileProbeProc probe;
    ImgFileReadProc read;
};
// The order decides between kinds that could both take some bytes: TGA, which has no
// magic, comes last.
constexpr GrImageReader s_readers[] = {
    {ImgAtexProbe, ImgAtexRead}, {ImgDdsProbe2d, ImgDdsRead}, {ImgBmpProbe, ImgBmpRead}, {ImgDcxProbe, ImgDcxRead},
    {ImgPcxProbe, ImgPcxRead},   {ImgPsdProbe, ImgPsdRead},   {ImgTgaProbe, ImgTgaRead},
};

// The extension must be in lower case, because SameExtension folds just the path's side.
struct GrImageWriter {
    const char* extension;
    ImgFileWriteProc write;
};
constexpr GrImageWriter s_writers[] = {
    {"atex", ImgAtexWriteAtex}, {"attx", ImgAtexWriteAttx}, {"bmp", ImgBmpWriteBmp}, {"dcx", ImgDcxWrite},
    {"dds", ImgDdsWrite},       {"jpg", ImgJpegWrite},      {"pcx", ImgPcxWrite},    {"psd", ImgPsdWrite},
    {"raw", ImgRawWrite},       {"rle", ImgBmpWriteRle},    {"tga", ImgTgaWrite},
};

// Gives every requested output a defined value before anything can fail; GR_FORMATS stands for no
// format. Outputs the caller did not ask for are null and skipped.
void ClearOutputs(uint32_t** palette, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    if (palette) *palette = nullptr;
    if (format) *format = GR_FORMATS;
    if (dims) *dims = {0, 0};
    if (levels) *levels = 0;
}

// The extension of the file-name part of a path: after its last '.', the whole name when
// it has none.
const char16_t* Extension(const char16_t* name) {
    // The directory part is cut off first, so a dot in a folder name does not count: "a.b/pic"
    // gives "pic", and "a.b/pic.TGA" gives "TGA". A bare "tga" works as a name too, while "pic."
    // gives an empty text that matches no writer.
    const char16_t* part = name;
    for (const char16_t* c = name; *c; ++c) {
        if (*c == u'/' || *c == u'\\') part = c + 1;
    }
    const char16_t* dot = nullptr;
    for (const char16_t* c = part; *c; ++c) {
        if (*c == u'.') dot = c;
    }
    return dot ? dot + 1 : part;
}

// Ignores case for the letters A to Z in the path. Both texts must end together, so "tgax" does
// not match "tga".
bool SameExtension(const char16_t* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char16_t c = *a >= u'A' && *a <= u'Z' ? (char16_t)(*a - u'A' + u'a') : *a;
        if (c != (char16_t)*b) return false;
    }
    return !*a && !*b;
}

// Each level halves the size, and neither side drops below 1: 64 x 16 at level 5 is 2 x 1. The
// level must be below 32 for the shift.
Coord2u LevelDims(Coord2u dims, uint32_t level) {
    return {dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
}

// A count of 0 or one beyond the full chain means the full chain: with 7 levels possible, 0 and 9
// both give 7, and 3 stays 3.
uint32_t FullOrFewer(Coord2u dims, uint32_t levels) {
    uint32_t full = ImgCalcLevelCount(dims);
    return levels && levels < full ? levels : full;
}

}  // namespace

// Probes first and decodes just when needed, so a call without bits is mostly a cheap query. The
// outputs are filled at the end, after all that can fail, and stay cleared on failure. The caller
// owns the returned bits and frees them with GrImageFree.
bool GrImageReadMemory(uint32_t bytes, const void* data, uint8_t*** bits, uint32_t** palette, uint32_t* format,
                       Coord2u* dims, uint32_t* levels) {
    ASSERT_TEXT(bits || !palette, "bits || !palette");
    if (bits) *bits = nullptr;
    ClearOutputs(palette, format, dims, levels);
    if (!bytes || !data) return false;

    const GrImageReader* reader = nullptr;
    uint32_t fileFormat = GR_FORMATS, fileLevels = 0;
    Coord2u fileDims = {0, 0};
    // The first probe to accept the data decides; a failure of its reader later does not lead to
    // another one being tried.
    for (const GrImageReader& r : s_readers) {
        if (r.probe(data, bytes, &fileFormat, &fileDims, &fileLevels)) {
            reader = &r;
            break;
        }
    }
    if (!reader) return false;

    bool paletted = ImgFmtClassify(fileFormat) & IMG_FMT_PALETTED;
    uint32_t resultFormat = fileFormat;
    // A query without bits still has to decode a paletted file when the format is wanted, because
    // the reported format depends on the alpha in the palette.
    if (bits || (format && paletted)) {
        uint32_t* filePalette = nullptr;
        uint8_t** decoded = ImgMemAlloc(fileFormat, fileDims, 0, &filePalette);
        if (!reader->read(data, bytes, fileFormat, fileDims, fileLevels, decoded, filePalette)) {
            MemFree(decoded);
            return false;
        }
        // A caller that passes no palette cannot use indexed pixels, so they are converted to
        // plain colour. With a palette output the file's own format is kept.
        if (paletted && !palette) {
            // The final format depends on the palette: colour with the alpha it carries.
            resultFormat = ImgPalHasAlpha(filePalette) ? GR_FORMAT_ARGB8888 : GR_FORMAT_RGB888;
            if (bits) {
                // A missing direct converter (two passes) is not reported: nothing listens.
                uint8_t** converted = ImgMemAlloc(resultFormat, fileDims, 0, nullptr);
                ImgBlt(converted, nullptr, resultFormat, nullptr, decoded, filePalette, fileFormat, nullptr, fileDims,
                       fileLevels, 0, nullptr);
                // Freed after the blit, which still reads the indexed pixels and their palette.
                // The palette pointer is dropped along with this block.
                MemFree(decoded);
                decoded = converted;
                filePalette = nullptr;
            }
        }
        if (bits) {
            *bits = decoded;
            if (palette) *palette = filePalette;
        } else {
            // The pixels were decoded just to look at the palette.
            MemFree(decoded);
        }
    }
    // This is the converted format, if there was a conversion, so a query without bits names the
    // same format as a later read with bits and no palette.
    if (format) *format = resultFormat;
    if (dims) *dims = fileDims;
    if (levels) *levels = fileLevels;
    return true;
}

// Clears the outputs itself because the open can fail before GrImageReadMemory is reached.
bool GrImageReadFile(const char16_t* path, uint8_t*** bits, uint32_t** palette, uint32_t* format, Coord2u* dims,
                     uint32_t* levels) {
    ASSERT_TEXT(bits || !palette, "bits || !palette");
    if (bits) *bits = nullptr;
    ClearOutputs(palette, format, dims, levels);
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_READ, &error);
    if (!file) return false;
    uint32_t bytes = 0;
    const void* data = FileLockData(file, &bytes);
    // Decoding reads straight from the locked data, so the unlock and the close have to come after
    // it. Empty or unavailable data counts as a failed read.
    bool result = data && bytes && GrImageReadMemory(bytes, data, bits, palette, format, dims, levels);
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    return result;
}

// Accepts DDS cube maps and nothing else, and returns them in the file's own format without any
// palette handling. Without bits it answers from the probe alone.
bool GrImageReadCubeMemory(uint32_t bytes, const void* data, uint8_t**** bits, uint32_t* format, Coord2u* dims,
                           uint32_t* levels) {
    if (bits) *bits = nullptr;
    ClearOutputs(nullptr, format, dims, levels);
    if (!bytes || !data) return false;
    uint32_t fileFormat, fileLevels, kind;
    Coord2u fileDims;
    // The probe's results start uninitialised; kind is compared only after the probe has
    // succeeded.
    if (!ImgDdsProbe(data, bytes, &fileFormat, &fileDims, &fileLevels, &kind) || kind != IMG_DDS_KIND_CUBE)
        return false;
    if (bits) {
        uint8_t*** cube = ImgMemAllocCube(fileFormat, fileDims, 0);
        if (!ImgDdsReadCube(data, bytes, fileFormat, fileDims, fileLevels, cube)) {
            // The outputs are still cleared here, so the caller is left with nothing to free.
            MemFree(cube);
            return false;
        }
        *bits = cube;
    }
    if (format) *format = fileFormat;
    if (dims) *dims = fileDims;
    if (levels) *levels = fileLevels;
    return true;
}

// The file name serves just to choose the writer; no file is touched. With an unknown extension
// the result is false and fileData keeps its old contents.
bool GrImageWriteMemory(Array<uint8_t>* fileData, const char16_t* fileName, const uint8_t* const* bits,
                        const uint32_t* palette, uint32_t format, Coord2u dims, uint32_t levels) {
    ASSERT_TEXT(fileData, "fileData");
    ASSERT_TEXT(palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED),
                "palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    // Writers receive a real level count, never the 0 that stands for a full chain.
    levels = FullOrFewer(dims, levels);
    const char16_t* extension = Extension(fileName);
    for (const GrImageWriter& w : s_writers) {
        if (!SameExtension(extension, w.extension)) continue;
        fileData->SetChunk(GR_IMAGE_WRITE_CHUNK);
        // Drops what the array held before, so that it ends up with this file alone.
        fileData->SetCount(0);
        return w.write(bits, palette, format, dims, levels, fileData);
    }
    return false;
}

bool GrImageWriteFile(const char16_t* path, const uint8_t* const* bits, const uint32_t* palette, uint32_t format,
                      Coord2u dims, uint32_t levels) {
    ASSERT_TEXT(palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED),
                "palette || !(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    Array<uint8_t> fileData;
    // The whole file is encoded in memory before the path is opened for writing, so an unknown
    // extension or a failed writer leaves an existing file as it was.
    if (!GrImageWriteMemory(&fileData, path, bits, palette, format, dims, levels)) return false;
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) return false;
    FileWrite(file, fileData.Ptr(), fileData.Count());
    HandleClose(HandleOf(file));
    return true;
}

// Converts whole images of equal size. Paletted formats on either side need their palette, which
// is checked before ImgBlt runs.
void GrImageBlt(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat,
                const uint8_t* const* sourceBits, const uint32_t* sourcePalette, uint32_t sourceFormat, Coord2u dims,
                uint32_t levels, uint32_t bltFlags) {
    ASSERT_TEXT(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED),
                "destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)");
    ASSERT_TEXT(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED),
                "sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)");
    ImgBlt(destBits, destPalette, destFormat, nullptr, sourceBits, sourcePalette, sourceFormat, nullptr, dims,
           FullOrFewer(dims, levels), bltFlags, nullptr);
}

// Copies a rectangle between images that may differ in size. Positions and sizes are checked
// against the destination format's blocks, since a block can't be written in part.
void GrImageBlt(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, Coord2u destPos,
                Coord2u destDims, const uint8_t* const* sourceBits, const uint32_t* sourcePalette,
                uint32_t sourceFormat, ImgRect sourceRect, Coord2u sourceDims, uint32_t levels, uint32_t bltFlags) {
    ASSERT_TEXT(destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED),
                "destPalette || !(ImgFmtClassify(destFormat) & IMG_FMT_PALETTED)");
    ASSERT_TEXT(sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED),
                "sourcePalette || !(ImgFmtClassify(sourceFormat) & IMG_FMT_PALETTED)");
    Coord2u destBlock;
    ImgFmtGetBlockDims(&destBlock, destFormat);
    // ORing the values tests them in one go; the mask works for block sizes that are powers of
    // two. With blocks of 4, position 8 and size 16 give 24 & 3 = 0 and pass, while position 6
    // gives 22 & 3 = 2 and fails.
    ASSERT_TEXT(!((destPos.x | destDims.x) & (destBlock.x - 1)), "!((destPos.x | destDims.x) & (destBlock.x - 1))");
    ASSERT_TEXT(!((destPos.y | destDims.y) & (destBlock.y - 1)), "!((destPos.y | destDims.y) & (destBlock.y - 1))");
    ASSERT_TEXT(!((sourceRect.x0 | sourceRect.x1 | sourceDims.x) & (destBlock.x - 1)),
                "!((sourceRect.x0 | sourceRect.x1 | sourceDims.x) & (destBlock.x - 1))");
    ASSERT_TEXT(!((sourceRect.y0 | sourceRect.y1 | sourceDims.y) & (destBlock.y - 1)),
                "!((sourceRect.y0 | sourceRect.y1 | sourceDims.y) & (destBlock.y - 1))");
    // A power of two halves without remainder all the way down to 1.
    ASSERT_TEXT(MathIsPow2(destDims.x), "MathIsPow2(destDims.x)");
    ASSERT_TEXT(MathIsPow2(destDims.y), "MathIsPow2(destDims.y)");
    ASSERT_TEXT(MathIsPow2(sourceDims.x), "MathIsPow2(sourceDims.x)");
    ASSERT_TEXT(MathIsPow2(sourceDims.y), "MathIsPow2(sourceDims.y)");
    uint32_t destFull = ImgCalcLevelCount(destDims), sourceFull = ImgCalcLevelCount(sourceDims);
    // The shorter chain sets the limit, so neither image is asked for a level it does not have.
    // Chains of 7 and 5 levels give 5, or 3 when the caller asks for 3.
    uint32_t count = destFull < sourceFull ? destFull : sourceFull;
    if (levels && levels < count) count = levels;
    ImgBltRect(destBits, destPalette, destFormat, destPos, destDims, nullptr, sourceBits, sourcePalette, sourceFormat,
               sourceRect, sourceDims, nullptr, count, bltFlags, nullptr);
}

uint8_t** GrImageAlloc(uint32_t format, Coord2u dims, uint32_t levels, uint32_t** palette) {
    return ImgMemAlloc(format, dims, levels, palette);
}

// One call frees a whole image, its levels included; blocks from GrImageAlloc and from the read
// functions all end here.
void GrImageFree(void* bits) { MemFree(bits); }

uint32_t GrImageCalcLevels(Coord2u dims) { return ImgCalcLevelCount(dims); }

// Works in place on the given levels. The flags are reduced to 1 or 0 for the two directions.
void GrImageFlip(uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags) {
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    ImgFlipApply(bits, format, dims.x, dims.y, FullOrFewer(dims, levels), flags & GR_IMAGE_FLIP_X ? 1 : 0,
                 flags & GR_IMAGE_FLIP_Y ? 1 : 0);
}

// Fills in the missing smaller levels, each from the one before it. The first levelsProvided
// levels must hold pixels, and bits must have room for all requested ones.
void GrImageBuildMips(uint8_t* const* bits, const uint32_t* palette, uint32_t format, Coord2u dims,
                      uint32_t levelsProvided, uint32_t levelsRequested, float sharpness) {
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    ASSERT_TEXT(levelsProvided, "levelsProvided");
    uint32_t requested = FullOrFewer(dims, levelsRequested);
    if (levelsProvided >= requested) return;
    // Scaling works in ARGB 8888: other formats go through a copy of the levels needed.
    bool direct = format == GR_FORMAT_ARGB8888;
    uint8_t* const* work = bits;
    uint8_t** copy = nullptr;
    if (!direct) {
        copy = ImgMemAlloc(GR_FORMAT_ARGB8888, dims, requested, nullptr);
        // Just the provided levels are converted; the rest of the copy is filled by the loop
        // below.
        ImgBlt(copy, nullptr, GR_FORMAT_ARGB8888, nullptr, bits, palette, format, nullptr, dims, levelsProvided, 0,
               nullptr);
        work = copy;
    }
    // The order must ascend, because level n reads level n - 1, which may have been made a step
    // earlier. With 1 level provided out of 7, n runs from 1 to 6.
    for (uint32_t n = levelsProvided; n < requested; ++n) {
        ImgScaleResample(reinterpret_cast<uint32_t*>(work[n]), LevelDims(dims, n),
                         reinterpret_cast<const uint32_t*>(work[n - 1]), LevelDims(dims, n - 1), sharpness);
    }
    if (!direct) {
        // Both pointers are moved on by levelsProvided, so the first new level acts as level 0 of
        // this blit and the size has to match it. The provided levels are not written back, which
        // spares them a lossy round trip through the format.
        ImgBlt(bits + levelsProvided, palette, format, nullptr, copy + levelsProvided, nullptr, GR_FORMAT_ARGB8888,
               nullptr, LevelDims(dims, levelsProvided), requested - levelsProvided, 0, nullptr);
        MemFree(copy);
    }
}

// Resamples the top level alone from one size to another. ImgScaleResample works on ARGB 8888, so
// any other format goes through a temporary copy on its side; when both sides already match, no
// copy is made.
void GrImageStretch(uint8_t* const* destBits, const uint32_t* destPalette, uint32_t destFormat, Coord2u destDims,
                    const uint8_t* const* sourceBits, const uint32_t* sourcePalette, uint32_t sourceFormat,
                    Coord2u sourceDims, float sharpness) {
    ASSERT_TEXT(destFormat < GR_FORMATS, "destFormat < GR_FORMATS");
    ASSERT_TEXT(destDims.x, "destDims.x");
    ASSERT_TEXT(destDims.y, "destDims.y");
    ASSERT_TEXT(sourceFormat < GR_FORMATS, "sourceFormat < GR_FORMATS");
    ASSERT_TEXT(sourceDims.x, "sourceDims.x");
    ASSERT_TEXT(sourceDims.y, "sourceDims.y");
    uint8_t** sourceCopy = nullptr;
    const uint8_t* source = sourceBits[0];
    if (sourceFormat != GR_FORMAT_ARGB8888) {
        sourceCopy = ImgMemAlloc(GR_FORMAT_ARGB8888, sourceDims, 1, nullptr);
        ImgBlt(sourceCopy, nullptr, GR_FORMAT_ARGB8888, nullptr, sourceBits, sourcePalette, sourceFormat, nullptr,
               sourceDims, 1, 0, nullptr);
        source = sourceCopy[0];
    }
    uint8_t** destCopy = nullptr;
    uint8_t* dest = destBits[0];
    if (destFormat != GR_FORMAT_ARGB8888) {
        destCopy = ImgMemAlloc(GR_FORMAT_ARGB8888, destDims, 1, nullptr);
        // The scaler writes into this copy, and destBits is filled by the blit at the end.
        dest = destCopy[0];
    }
    ImgScaleResample(reinterpret_cast<uint32_t*>(dest), destDims, reinterpret_cast<const uint32_t*>(source), sourceDims,
                     sharpness);
    MemFree(sourceCopy);
    // A null copy means the scaler has already written straight into destBits.
    if (destCopy) {
        ImgBlt(destBits, destPalette, destFormat, nullptr, destCopy, nullptr, GR_FORMAT_ARGB8888, nullptr, destDims, 1,
               0, nullptr);
        MemFree(destCopy);
    }
}

// Returns 0 for data that is not ATEX and leaves *state untouched then. The state is a job pointer
// kept as an integer, so callers need not know its type; 0 means no job.
uint32_t GrImageBloatAtex(uint32_t bytes, const void* data, Array<uint8_t>* fileData, uintptr_t* state) {
    // The length test comes first because the magic is a 4-byte load.
    if (bytes <= 3 || !data || ByteLoadLe32(data) != IMG_ATEX_MAGIC) return 0;
    ImgAtexMipState* job = state ? reinterpret_cast<ImgAtexMipState*>(*state) : nullptr;
    uint32_t result = ImgAtexMipComplete(bytes, data, fileData, state ? &job : nullptr);
    // ImgAtexMipComplete receives the address of job and can change it, so the value is stored
    // back for the next call or for GrImageBloatCancel.
    if (state) *state = reinterpret_cast<uintptr_t>(job);
    return result;
}

// state itself must not be null here, unlike in GrImageBloatAtex. It is set to 0 afterwards, so
// the cancelled job can't be picked up again through it.
void GrImageBloatCancel(uintptr_t* state) {
    ImgAtexMipState* job = reinterpret_cast<ImgAtexMipState*>(*state);
    ImgAtexMipCancel(&job);
    *state = 0;
}
