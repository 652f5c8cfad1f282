/*
 * Computes vertex sizes and field offsets from the format bits and uses them to walk raw vertex
 * bytes. ConvertFvf settles first whether a plain copy will do, then whether matrices apply, and
 * last whether a registered converter fits; ConvertGeneric takes the rest. The texture and depth
 * functions step through the same layout. No buffer length is checked, so the caller must size the
 * arrays for the count it passes.
 */
#include "Engine/Gr/GrFvf.h"

#include <bit>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrFvfInternal.h"

namespace {

// Three lookups instead of a loop over bits.
constexpr uint8_t SIZE_LOW[16] = {0, 12, 4, 16, 12, 24, 16, 28, 4, 16, 8, 20, 16, 28, 20, 32};
// Indexed by bits 4 to 6, one for each 12-byte field; bit 7 of a format adds no bytes.
constexpr uint8_t SIZE_MIDDLE[8] = {0, 12, 12, 24, 12, 24, 24, 36};
// One table serves both halves of the texture bits: an entry is 8 bytes for each set bit of its
// index, so 0xB gives 24.
constexpr uint8_t SIZE_TEXCOORDS[16] = {0, 8, 8, 16, 8, 16, 16, 24, 8, 16, 16, 24, 16, 24, 24, 32};

// The offset of texture set k: everything below it.
uint32_t TexCoordOffset(uint32_t fvf, uint32_t k) {
    // The mask keeps the bits under set k; for 0x705 and k = 1 it leaves 0x105, so the set starts
    // at 24 + 8 = 32.
    return GrFvfGetVertexSize(fvf & ((GR_FVF_TEXCOORD0 << k) - 1));
}

}  // namespace

// 0x705 reads 24 from the low table, 0 from the middle one and 24 for its three texture sets: 48
// bytes.
uint32_t GrFvfGetVertexSize(uint32_t fvf) {
    return SIZE_LOW[fvf & 0xF] + SIZE_MIDDLE[(fvf >> 4) & 7] + SIZE_TEXCOORDS[(fvf >> 12) & 0xF] +
           SIZE_TEXCOORDS[(fvf >> 8) & 0xF];
}

void GrFvfForTexCoords(bool hasNormal, uint32_t texCoordCount, uint32_t groupCount, uint32_t* outFvf,
                       uint32_t* outSize) {
    uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORDS(texCoordCount);
    if (hasNormal) fvf |= GR_FVF_NORMAL;
    if (groupCount > 1) fvf |= GR_FVF_GROUP;
    *outFvf = fvf;
    *outSize = GrFvfGetVertexSize(fvf);
}

uint32_t GrFvfPackVector(float x, float y, float z) {
    // 1.5 + (0.5 - 2^-21) v lies in [1, 2); its top eight mantissa bits are the byte.
    auto pack = [](float v) -> uint32_t {
        // The factor is a little under 0.5 so that 1 stays below 2, where the mantissa would start
        // again and the byte would be 0 instead of 255. Components must lie in -1 to 1 for the
        // same reason.
        float sum = (float)(1.5 + 0.4999995231628418 * (double)v);
        return (std::bit_cast<uint32_t>(sum) >> 15) & 0xFF;
    };
    return pack(x) << 16 | pack(y) << 8 | pack(z);
}

void IGrFvf::ConvertGeneric(uint8_t* dest, uint32_t destFvf, const uint8_t* source, uint32_t sourceFvf,
                            uint32_t count, const GrMatrix* transforms, bool transform) {
    uint32_t destStride = GrFvfGetVertexSize(destFvf);
    uint32_t sourceStride = GrFvfGetVertexSize(sourceFvf);
    // Zeroed once: the optimiser cannot see that unread fields stay unread.
    IGrFvf::Vertex v{};
    for (uint32_t i = 0; i < count; ++i, dest += destStride, source += sourceStride)
        ConvertVertex(dest, source, destFvf, sourceFvf, transform, transforms, v);
}

void ConvertFvf(void* destVoid, uint32_t destIndex, uint32_t destFvf, const void* sourceVoid, uint32_t sourceFvf,
                uint32_t count, const GrMatrix* transforms, bool forceTransform) {
    uint32_t destStride = GrFvfGetVertexSize(destFvf);
    uint8_t* dest = (uint8_t*)destVoid + (size_t)destIndex * destStride;
    const uint8_t* source = (const uint8_t*)sourceVoid;
    bool transform;
    if (!forceTransform) {
        if (destFvf == sourceFvf) {
            // Equal formats have equal strides, so one block copy does and group words survive.
            // The test keeps null pointers that may come with a count of 0 away from memcpy.
            if (count) memcpy(dest, source, (size_t)count * destStride);
            return;
        }
        // Once the group word is gone a vertex can no longer be matched to its matrix, so the
        // matrix has to be applied now.
        transform = (sourceFvf & GR_FVF_GROUP) && !(destFvf & GR_FVF_GROUP);
    } else {
        transform = true;
        ASSERT_TEXT(!transform || !(destFvf & GR_FVF_GROUP), "!transform || !(destFvf & GR_FVF_GROUP)");
    }
    if (const CGrFvfConverter* fast = IGrFvf::FindConverter(destFvf, sourceFvf, transform)) {
        // The end pointer comes from GrFvfGetVertexSize, which lets the converter check its own
        // stride against it.
        fast->Convert(dest, dest + (size_t)count * destStride, source, count, transforms);
        return;
    }
    // The trace "ConvertFvf(): No fast path for conversion from 0x%x to 0x%x transform %s"
    // is compiled out: it would fire on every such call.
    IGrFvf::ConvertGeneric(dest, destFvf, source, sourceFvf, count, transforms, transform);
}

void GrFvfTransformTexCoords(void* vertices, uint32_t startVertex, uint32_t fvf, uint32_t texCoord, uint32_t count,
                             const GrMatrix* matrix) {
    ASSERT_TEXT(texCoord < GR_FVF_TEXCOORD_COUNT(fvf), "texCoord < GR_FVF_TEXCOORD_COUNT(destFvf)");
    const float(*m)[4] = matrix->m;
    // With flags 0 only the translation column is used, so a zero u and v translation leaves
    // nothing to do.
    if (matrix->flags == 0 && m[0][3] == 0 && m[1][3] == 0) return;
    uint32_t stride = GrFvfGetVertexSize(fvf);
    uint8_t* at = (uint8_t*)vertices + (size_t)startVertex * stride + TexCoordOffset(fvf, texCoord);
    for (uint32_t i = 0; i < count; ++i, at += stride) {
        // Both are read before either is written, because the general case needs the old u for nv.
        float u = IGrFvf::LoadF(at), v = IGrFvf::LoadF(at + 4);
        float nu, nv;
        if (matrix->flags == 0) {
            nu = u + m[0][3];
            nv = v + m[1][3];
        } else if (matrix->flags == GR_MATRIX_SCALE) {
            // A scale of 2 with an offset of 0.5 turns u = 0.25 into 1.0.
            nu = m[0][0] * u + m[0][3];
            nv = m[1][1] * v + m[1][3];
        } else {
            nu = m[0][0] * u + m[0][1] * v + m[0][3];
            nv = m[1][0] * u + m[1][1] * v + m[1][3];
        }
        IGrFvf::StoreF(at, nu);
        IGrFvf::StoreF(at + 4, nv);
    }
}

void DdiFvfComputeDepths(float* outDepths, const void* vertices, uint32_t fvf, uint32_t count,
                         const MathPlane* planes) {
    uint32_t stride = GrFvfGetVertexSize(fvf);
    const uint8_t* at = (const uint8_t*)vertices;
    for (uint32_t i = 0; i < count; ++i, at += stride) {
        // The group word lies right after the 12 position bytes. All its 32 bits index planes,
        // unlike the low byte ConvertVertex uses, so planes must reach the highest group word
        // present.
        const MathPlane& p = planes[(fvf & GR_FVF_GROUP) ? IGrFvf::LoadU(at + 12) : 0];
        outDepths[i] = IGrFvf::LoadF(at) * p.nx + IGrFvf::LoadF(at + 4) * p.ny + IGrFvf::LoadF(at + 8) * p.nz + p.d;
    }
}

void DdiFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count,
                   const GrMatrix* transforms) {
    ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, transforms, false);
}
