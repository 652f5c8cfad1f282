#include "Engine/Map/CubeMap/CubeMap.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsMap.h"

namespace {

// The chunk's sub-chunks carry only their tag: the stored layout fixes every length.
constexpr uint32_t CUBE_MAP_TAG_SAMPLES = 0;

bool SideBad(uint32_t side) { return side < 4 || (side & (side - 1)); }

// A cube texture from DDS bytes, or white when they are no cube the device can hold: the
// sample keeps its place, so the nearest-sample choice is the same whatever the file holds.
HGrTextureCube DecodeCube(uint32_t bytes, const uint8_t* data) {
    uint8_t*** bits = nullptr;
    uint32_t format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    if (GrImageReadCubeMemory(bytes, data, &bits, &format, &dims, &levels)) {
        // The reader accepts what a file can say; the texture only square power-of-two
        // faces, which a chunk from outside may not give.
        if (dims.x == dims.y && !SideBad(dims.x) && levels && !(ImgFmtClassify(format) & IMG_FMT_PALETTED))
            return GrTextureCubeCreate(bits, format, dims, levels, GR_TEXTURE_TRANSFER_OWNERSHIP);
        GrImageFree(bits);
    }
    LogMsgA(LOG_ERROR, "Failed to load cubeMap sample cube texture data.");
    const uint32_t white = CUBE_MAP_UNREADABLE_COLOUR;
    return GrTextureCubeCreateColor(&white, 0);
}

bool ReadSamples(CubeMapSet* set, const uint8_t*& at, const uint8_t* end) {
    if (!MsChunkReadTag(MAP_STAGE_STRIP, at, end, CUBE_MAP_TAG_SAMPLES, nullptr)) return false;
    if (end - at < 2) return false;
    const uint32_t count = ByteLoadLe16(at);
    at += 2;
    // Reserving by the count is safe: it is 16-bit and the records are small.
    set->samples.Reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if ((size_t)(end - at) < CUBE_MAP_SAMPLE_HEADER) return false;
        const uint32_t n = ByteLoadLe32(at);
        CubeMapSample* sample = set->samples.New();
        *sample = {ByteLoadLeF32(at + 4), ByteLoadLeF32(at + 8), ByteLoadLeF32(at + 12), nullptr,
                   ByteLoadLe32(at + 16)};
        at += CUBE_MAP_SAMPLE_HEADER;
        if ((size_t)(end - at) < n) return false;
        sample->texture = DecodeCube(n, at);
        at += n;
    }
    return true;
}

}  // namespace

CubeMapSet* CubeMapCreate() { return new CubeMapSet{}; }

CubeMapSet* CubeMapImport(uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    CubeMapSet* set = CubeMapCreate();
    const uint8_t* at = (const uint8_t*)data;
    const uint8_t* end = at + bytes;
    bool ok = bytes >= 8 && ByteLoadLe32(at) == CUBE_MAP_SIGNATURE && ByteLoadLe32(at + 4) == CUBE_MAP_VERSION;
    if (ok) at += 8;
    ok = ok && ReadSamples(set, at, end) && MsChunkReadTag(MAP_STAGE_STRIP, at, end, MS_CHUNK_TAG_END, nullptr);
    if (ok) return set;
    CubeMapDestroy(set);
    return nullptr;
}

void CubeMapDestroy(CubeMapSet* cubeMaps) {
    if (!cubeMaps) return;
    for (uint32_t i = 0; i < cubeMaps->samples.Count(); ++i) HandleRelease(HandleOf(cubeMaps->samples[i].texture));
    HandleRelease(HandleOf(cubeMaps->fallback));
    delete cubeMaps;
}

HHandle CubeMapFindNearest(CubeMapSet* cubeMaps, const float point[3]) {
    ASSERT(cubeMaps && point);
    const CubeMapSample* nearest = nullptr;
    float best = 0.0f;
    for (uint32_t i = 0; i < cubeMaps->samples.Count(); ++i) {
        const CubeMapSample& sample = cubeMaps->samples[i];
        const float dx = sample.x - point[0], dy = sample.y - point[1], dz = sample.z - point[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (!nearest || d2 < best) nearest = &sample, best = d2;
    }
    if (nearest) return HandleOf(nearest->texture);
    if (!cubeMaps->fallback) {
        const uint32_t grey = CUBE_MAP_FALLBACK_COLOUR;
        cubeMaps->fallback = GrTextureCubeCreateColor(&grey, 0);
    }
    return HandleOf(cubeMaps->fallback);
}

HHandle CubeMapGetTexture(const CubeMapSet* cubeMaps, uint32_t selector) {
    if (!cubeMaps || selector != 1 || !cubeMaps->samples.Count()) return nullptr;
    const CubeMapSample& first = cubeMaps->samples[0];
    return (first.flags & CUBE_MAP_FLAG_ENVIRONMENT) ? HandleDup(HandleOf(first.texture)) : nullptr;
}
