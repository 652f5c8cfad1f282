/*
 * Reads and writes the small chunks that belong to the map file itself, and makes the parameters
 * of a new map. MapPathRead and MapPathWrite convert name lists from and to chunk bytes, and both
 * put each name through MapPathIsValid, so the reader accepts what the writer produces. The
 * readers answer malformed chunk bytes with a failure result, while bad arguments from the program
 * are asserted. The parameter functions also set the model texture quality as a side effect.
 */
#include "Engine/Map/MapFormat.h"

#include <cmath>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Model/Model.h"

const char* const s_stageText[MAP_STAGES] = {"Raw", "Stripped", "Bloated"};
const char* const s_typeText[MAP_CHUNK_TYPES] = {"Data", "Dependencies"};

namespace {

void MapPathLogInvalid(const char16_t* name) {
    uint32_t stream = 0;
    if (uint32_t id = ExtractArchiveFileId(name, &stream)) {
        LogMsgA(LOG_ERROR, "MapPath: Invalid filename '%#08x'", id);
        return;
    }
    LogMsg(LOG_ERROR, u"MapPath: Invalid filename '%s'", name);
}

bool MapPathIsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

}  // namespace

bool MapHeaderCheck(uint32_t bytes, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    // The null and length tests come first so that neither load runs past the chunk. A wrong
    // signature fails silently, unlike a wrong version.
    if (!p || bytes < 8 || ByteLoadLe32(p) != MAP_HEADER_SIGNATURE) return false;
    uint32_t version = ByteLoadLe32(p + 4);
    if (version != MAP_HEADER_VERSION) {
        LogMsgA(LOG_ERROR, "Map incorrect header version (found %u, expected %u)", version, MAP_HEADER_VERSION);
        return false;
    }
    return true;
}

// chars leaves out the terminator, but name must still have one, since ExtractArchiveFileId is
// given no length.
bool MapPathIsValid(const char16_t* name, uint32_t chars) {
    if (!chars || chars > MAP_PATH_MAX_CHARS) return false;
    uint32_t stream = 0;
    if (ExtractArchiveFileId(name, &stream)) return true;
    // Names come from the file: never one that leaves the data folder or names a drive.
    if (MapPathIsSeparator(name[0])) return false;
    for (uint32_t i = 0; i < chars; ++i)
        if (name[i] == u':') return false;
    // Walks the parts between separators and refuses one that is exactly two dots. In "a/../b" the
    // second part spans 2 to 4 and fails; "a..b" is one part of four characters and passes.
    for (uint32_t start = 0; start <= chars;) {
        uint32_t end = start;
        while (end < chars && !MapPathIsSeparator(name[end])) ++end;
        if (end - start == 2 && name[start] == u'.' && name[start + 1] == u'.') return false;
        start = end + 1;
    }
    return true;
}

bool MapPathRead(uint32_t bytes, const void* data, Array<char16_t>* names) {
    const uint8_t* p = (const uint8_t*)data;
    // Four signature bytes and one version byte are the minimum; a chunk of just these is a valid
    // empty list.
    if (!p || bytes < 5) {
        LogMsgA(LOG_ERROR, "MapPath: Invalid size");
        return false;
    }
    uint32_t signature = ByteLoadLe32(p);
    if (signature != MAP_PATH_SIGNATURE && signature != MAP_PATH_SIGNATURE_OLD) {
        LogMsgA(LOG_ERROR, "MapPath: Invalid signature (expected %x, found %x)", MAP_PATH_SIGNATURE, signature);
        return false;
    }
    if (p[4] != MAP_PATH_VERSION) {
        LogMsgA(LOG_ERROR, "MapPath: Invalid version (found %u, expected %u)", p[4], MAP_PATH_VERSION);
        return false;
    }
    const uint32_t before = names->Count();
    char16_t name[MAP_PATH_MAX_CHARS + 2];
    uint32_t chars = 0;
    // A name counts once its terminator is read whole; a trailing unterminated one is not.
    for (uint32_t at = 5; at + 2 <= bytes; at += 2) {
        // Units start at offset 5, so they are not aligned. A single odd byte at the end is not
        // read.
        char16_t c = ByteLoadLe16(p + at);
        if (c) {
            // Units that do not fit are counted but not stored, so an overlong name is still
            // measured in full and refused. Of the 261 places at most 260 take units, which leaves
            // index 260 for the terminator.
            if (chars <= MAP_PATH_MAX_CHARS) name[chars] = c;
            ++chars;
            continue;
        }
        name[std::min(chars, MAP_PATH_MAX_CHARS + 1)] = 0;
        // Two terminators in a row make a name of 0 characters, which is invalid and fails the
        // whole chunk.
        if (!MapPathIsValid(name, chars)) {
            name[std::min(chars, MAP_PATH_MAX_CHARS)] = 0;
            MapPathLogInvalid(name);
            names->SetCount(before);
            return false;
        }
        names->AddN(name, chars + 1);
        chars = 0;
    }
    return true;
}

void MapPathWrite(const char16_t* names, Array<uint8_t>* out) {
    ASSERT(names);
    ASSERT_TEXT(out, "buffer");
    uint8_t header[5];
    ByteStoreLe32(header, MAP_PATH_SIGNATURE);
    header[4] = MAP_PATH_VERSION;
    out->Append(header, sizeof(header));
    // The empty name that ends the list stops the loop and is not written, since MapPathRead would
    // refuse it.
    for (const char16_t* name = names; *name;) {
        uint32_t chars = StrLen(name);
        bool pathValid = MapPathIsValid(name, chars);
        if (!pathValid) MapPathLogInvalid(name);
        ASSERT(pathValid);
        for (uint32_t i = 0; i <= chars; ++i) {
            uint8_t unit[2];
            ByteStoreLe16(unit, name[i]);
            out->Append(unit, 2);
        }
        name += chars + 1;
    }
}

void MapParamsCreate(MapParams* params, const MathVec2* dims) {
    // Rounding and multiplying back exposes a size that is not whole chunks: 5000 / 3072 rounds to
    // 2, and 2 * 3072 is 6144, not 5000.
    MathVec2 chunkDims = {std::round(dims->x / MAP_CHUNK_DIMS), std::round(dims->y / MAP_CHUNK_DIMS)};
    ASSERT_TEXT(chunkDims.x * MAP_CHUNK_DIMS == dims->x, "chunkDims.x * CHUNK_DIMS == dims.x");
    ASSERT_TEXT(chunkDims.y * MAP_CHUNK_DIMS == dims->y, "chunkDims.y * CHUNK_DIMS == dims.y");
    int32_t cx = (int32_t)chunkDims.x, cy = (int32_t)chunkDims.y;
    std::memset(params, 0, sizeof(*params));
    // Integer halves keep the edges on chunk lines. 6144 is 2 chunks and spans -3072 to 3072; 9216
    // is 3 chunks and spans -3072 to 6144, the odd chunk going to the positive side.
    params->rect = {(float)(-(cx / 2)) * MAP_CHUNK_DIMS, (float)(-(cy / 2)) * MAP_CHUNK_DIMS,
                    (float)(cx - cx / 2) * MAP_CHUNK_DIMS, (float)(cy - cy / 2) * MAP_CHUNK_DIMS};
    params->flags = 3u << MAP_PARAMS_LEVEL_SHIFT | MAP_PARAMS_FLAG_LEVEL3;
    ModelSetTextureQuality(1);
}

int MapParamsRead(MapParams* params, const char16_t* filename, uint32_t bytes, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    if (bytes == 16 || bytes < 5 || !p) return 0;
    if (ByteLoadLe32(p) != MAP_PARAMS_SIGNATURE || p[4] != MAP_PARAMS_VERSION || bytes < MAP_PARAMS_BYTES) return 0;
    MathRect rect = {ByteLoadLeF32(p + 5), ByteLoadLeF32(p + 9), ByteLoadLeF32(p + 13), ByteLoadLeF32(p + 17)};
    // The terrain is imported over this rectangle (or made over it when the map has no
    // terrain data, which fails the load later for a rectangle only an import can cover).
    if (!TrnImportFits(&rect)) {
        LogMsgA(2, "Map parameters: no terrain covers the map rectangle %g x %g", (double)(rect.x1 - rect.x0),
                (double)(rect.y1 - rect.y0));
        return 0;
    }
    // params is first written here, after the checks, so a result of 0 leaves it as it was.
    params->rect = rect;
    params->flags = ByteLoadLe32(p + 21);
    for (uint32_t i = 0; i < 4; ++i) params->navWords[i] = ByteLoadLe32(p + 25 + 4 * i);
    // Level 0 is raised to 1; its bits are zero at this point, so the OR gives exactly 1.
    if (MapParamsGetLevel(*params) == 0) {
        params->flags |= 1u << MAP_PARAMS_LEVEL_SHIFT;
        ModelSetTextureQuality(0);
    }
    if (MapParamsGetLevel(*params) >= 3) params->flags |= MAP_PARAMS_FLAG_LEVEL3;
    ASSERT(filename[0]);
    // The key depends on the file name, so the same chunk read under another name gives different
    // words. The assertion above keeps filename + 1 inside the string.
    uint32_t k = (StrHashI(filename + 1) * 2) ^ StrHashI(filename);
    for (uint32_t i = 0; i < 4; ++i) params->navWords[i] ^= k;
    return 1;
}
