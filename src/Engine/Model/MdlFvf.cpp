// Model vertex format codes and the graphics vertex formats they stand for.

#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "Engine/Model/Intern/MdlLoad.h"

// Code bits: 0x1 position, 0x2 group, 0x4 normal, 0x8 diffuse, bits 4-11 one per texture
// set, 0x1000 tangent, 0x2000 binormal. The graphics format keeps bits 0-3, moves the
// tangent pair to bits 4-5 and the texture sets to bits 8-15, and drops the rest.
uint32_t ModelFvfFromMdl(uint32_t code) {
    return (code & 0xF) | ((code >> 12) & 0x3) << 4 | ((code >> 4) & 0xFF) << 8;
}

void ModelFvfBuild(bool normals, bool tangents, bool binormals, bool alwaysGroup, uint32_t texSets,
                   uint32_t groupCount, uint32_t* code, uint32_t* vertexSize) {
    ASSERT(texSets <= GR_FVF_TEXCOORD_SETS);
    uint32_t c = 0x1 | ((1u << texSets) - 1) << 4;
    if (normals) c |= 0x4;
    if (tangents) c |= 0x1000;
    if (binormals) c |= 0x2000;
    if (alwaysGroup || groupCount > 1) c |= 0x2;
    *code = c;
    // Position, group word, normal, tangent, binormal, then one (u, v) pair per set.
    *vertexSize = 12 + ((c & 0x2) ? 4 : 0) + (normals ? 12 : 0) + (tangents ? 12 : 0) + (binormals ? 12 : 0) +
                  8 * texSets;
}

void ModelFvfFill(uint8_t* dest, uint32_t fvf, uint32_t stride, uint32_t vertexCount, const float* positions,
                  const float* normals, const float* tangents, const float* binormals, const float* const* texSets,
                  uint32_t groupCount, const uint16_t* groupVertexCounts) {
    // Each element lies at the size of the format bits below it.
    auto put = [&](uint32_t bit, const float* source, uint32_t floats) {
        if (!(fvf & bit) || !source) return;
        const uint32_t offset = GrFvfGetVertexSize(fvf & (bit - 1));
        ASSERT(offset + 4 * floats <= stride);  // "destOffset + sourceSize <= destStride"
        for (uint32_t i = 0; i < vertexCount; ++i)
            for (uint32_t f = 0; f < floats; ++f)
                ByteStoreLeF32(dest + (uint64_t)i * stride + offset + 4 * f, source[(uint64_t)i * floats + f]);
    };
    put(GR_FVF_POSITION, positions, 3);
    put(GR_FVF_NORMAL, normals, 3);
    put(GR_FVF_TANGENT, tangents, 3);
    put(GR_FVF_BITANGENT, binormals, 3);
    for (uint32_t s = 0; s < GR_FVF_TEXCOORD_SETS && (fvf & (GR_FVF_TEXCOORD0 << s)); ++s)
        put(GR_FVF_TEXCOORD0 << s, texSets[s], 2);
    if (fvf & GR_FVF_GROUP) {
        const uint32_t offset = GrFvfGetVertexSize(fvf & (GR_FVF_GROUP - 1));
        ASSERT(offset + 4 <= stride);
        uint32_t vertex = 0;
        for (uint32_t g = 0; g < groupCount && vertex < vertexCount; ++g)
            for (uint32_t k = 0; k < groupVertexCounts[g] && vertex < vertexCount; ++k, ++vertex)
                ByteStoreLe32(dest + (uint64_t)vertex * stride + offset, g);
    }
}

uint32_t ModelFvfTexCoordsMatch(uint32_t fvf, uint32_t compareBytes, const uint8_t* vertex, intptr_t offset) {
    ASSERT(GR_FVF_TEXCOORDS(8) & fvf);
    const uint32_t start = GrFvfGetVertexSize(fvf & 0xFF);
    for (uint32_t at = start; at + 4 <= compareBytes; at += 4) {
        const float a = ByteLoadLeF32(vertex + at), b = ByteLoadLeF32(vertex + offset + at);
        if (!(std::fabs(a - b) <= 0.00390625f)) return 0;
    }
    return 1;
}
