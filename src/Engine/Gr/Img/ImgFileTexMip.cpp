// Texture files: completing the mip chain of a file that holds fewer levels than its dims
// allow, in steps a caller can spread over many frames.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgScale.h"

// One job: the file's image, the ARGB 8888 copy the levels are scaled in, and how far the
// scaling and the encoding back have come.
struct ImgAtexMipState {
    uint8_t** bits = nullptr;  // the file's image, full chain of dims
    uint32_t format = GR_FORMATS;
    Coord2u dims = {0, 0};
    uint32_t levelsProvided = 0;
    uint32_t levelsFull = 0;
    uint32_t nextScale = 0;    // the next level to scale in the copy
    uint32_t nextConvert = 0;  // the next scaled level to encode back
    uint8_t** argb = nullptr;  // the working copy; null until the step that makes it
};

namespace {

// Each level is scaled from the one above at full sharpness: downloaded textures should
// look as those made by the tools that wrote the full chains.
constexpr float ATEX_MIP_SHARPNESS = 1.0f;

Coord2u LevelDims(Coord2u dims, uint32_t level) {
    return {dims.x >> level ? dims.x >> level : 1, dims.y >> level ? dims.y >> level : 1};
}

void Free(ImgAtexMipState* job) {
    MemFree(job->bits);
    MemFree(job->argb);
    delete job;
}

// Reads the file; null when it is not a texture file the job can complete. Every level
// count is taken (the scaling starts below the last level present), and the format must
// have converters both ways, so no outside bytes can reach a missing-converter assertion.
ImgAtexMipState* Start(uint32_t bytes, const void* data) {
    uint32_t format, levels;
    Coord2u dims;
    if (!data || !ImgAtexProbe(data, bytes, &format, &dims, &levels)) return nullptr;
    if (!ImgBltFindConverter(GR_FORMAT_ARGB8888, format, 0) || !ImgBltFindConverter(format, GR_FORMAT_ARGB8888, 0))
        return nullptr;
    uint8_t** bits = ImgMemAlloc(format, dims, 0, nullptr);
    if (!ImgAtexRead(data, bytes, format, dims, levels, bits, nullptr)) {
        MemFree(bits);
        return nullptr;
    }
    ImgAtexMipState* job = new ImgAtexMipState;
    job->bits = bits;
    job->format = format;
    job->dims = dims;
    job->levelsProvided = levels;
    job->levelsFull = ImgCalcLevelCount(dims);
    job->nextScale = job->nextConvert = levels;
    return job;
}

// One step after the read; true when the job is finished, with *result the writer's.
bool Step(ImgAtexMipState* job, Array<uint8_t>* out, uint32_t* result) {
    if (job->levelsProvided < job->levelsFull) {
        if (!job->argb) {
            job->argb = ImgMemAlloc(GR_FORMAT_ARGB8888, job->dims, 0, nullptr);
            ImgBlt(job->argb, nullptr, GR_FORMAT_ARGB8888, nullptr, job->bits, nullptr, job->format, nullptr, job->dims,
                   job->levelsProvided, 0, nullptr);
            return false;
        }
        if (job->nextScale < job->levelsFull) {
            uint32_t n = job->nextScale++;
            ImgScaleResample(reinterpret_cast<uint32_t*>(job->argb[n]), LevelDims(job->dims, n),
                             reinterpret_cast<const uint32_t*>(job->argb[n - 1]), LevelDims(job->dims, n - 1),
                             ATEX_MIP_SHARPNESS);
            return false;
        }
        if (job->nextConvert < job->levelsFull) {
            uint32_t n = job->nextConvert++;
            ImgBlt(job->bits + n, nullptr, job->format, nullptr, job->argb + n, nullptr, GR_FORMAT_ARGB8888, nullptr,
                   LevelDims(job->dims, n), 1, 0, nullptr);
            return false;
        }
    }
    *result = ImgAtexWrite(job->bits, job->format, job->dims, job->levelsFull, IMG_ATEX_MAGIC, out) ? 1 : 0;
    return true;
}

}  // namespace

uint32_t ImgAtexMipComplete(uint32_t bytes, const void* data, Array<uint8_t>* out, ImgAtexMipState** state) {
    ASSERT_TEXT(out, "out");
    ImgAtexMipState* job = state ? *state : nullptr;
    if (!job) {
        job = Start(bytes, data);
        if (!job) return 0;
        if (state) {
            *state = job;
            return 1;
        }
    }
    uint32_t result = 0;
    if (state) {
        if (!Step(job, out, &result)) return 1;
        *state = nullptr;
    } else {
        while (!Step(job, out, &result)) {
        }
    }
    Free(job);
    return result;
}

void ImgAtexMipCancel(ImgAtexMipState** state) {
    if (!*state) return;
    Free(*state);
    *state = nullptr;
}
