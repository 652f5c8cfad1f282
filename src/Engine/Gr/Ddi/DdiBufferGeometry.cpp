#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiBuffer.h"
#include "Engine/Gr/Ddi/DdiFvf.h"

// What both back ends do to a geoset before its ranges are filled: the format it is
// uploaded in, the CPU-skinning test, and the depth sort of translucent triangles.

namespace {

struct SortTriangle {
    uint32_t key;  // the depth key in an order that sorts like the float, NaN included
    uint16_t index[3];
};

// Floats as unsigned words that compare in the same order; -0 is folded onto +0 first so
// the two stay equal, and NaN gets a fixed place instead of breaking the sort's order.
uint32_t SortableKey(float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value + 0.0f);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

float TriangleKey(uint32_t sortMode, float a, float b, float c) {
    if (sortMode & DDI_SORT_MIN) return std::min(std::min(a, b), c);
    if (sortMode & DDI_SORT_SUM) return a + b + c;
    return std::max(std::max(a, b), c);
}

}  // namespace

uint32_t DdiBufferGeosetFvf(uint32_t sourceFvf, uint32_t shaderFlags) {
    uint32_t fvf = sourceFvf;
    const uint32_t separate = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
    if ((shaderFlags & DDI_SHADER_NEEDS_NORMAL_UNLIT) && !(sourceFvf & GR_FVF_DIFFUSE)) fvf |= GR_FVF_NORMAL;
    if (shaderFlags & DDI_SHADER_NEEDS_NORMAL) fvf |= GR_FVF_NORMAL;
    if ((shaderFlags & DDI_SHADER_NEEDS_TANGENT_FRAME) &&
        (!(sourceFvf & GR_FVF_TANGENT_FRAME) || (sourceFvf & separate) == separate))
        fvf = (fvf & ~separate) | GR_FVF_TANGENT_FRAME;
    // A packed frame already carries the normal: a separate one beside it would make a
    // format no conversion accepts.
    if (fvf & GR_FVF_TANGENT_FRAME) fvf &= ~separate;
    return fvf;
}

uint32_t DdiBufferLastGroup(const uint8_t* vertices, uint32_t fvf, uint32_t vertexCount) {
    if (!(fvf & GR_FVF_GROUP) || !vertexCount) return 0;
    const uint8_t* last = vertices + (size_t)(vertexCount - 1) * DdiFvfStride(fvf);
    uint32_t group;
    memcpy(&group, last + DdiFvfFieldOffset(fvf, GR_FVF_GROUP), sizeof(group));
    return group;
}

bool DdiBufferSortTriangles(uint16_t* indices, uint32_t indexCount, const float* depths, uint32_t depthCount,
                            uint32_t sortMode) {
    ASSERT_TEXT(sortMode & DDI_SORT_MASK, "func");
    if (indexCount < 6) return true;
    for (uint32_t i = 0; i < indexCount / 3 * 3; ++i)
        if (indices[i] >= depthCount) return false;
    // One thread draws: the scratch array lives on between calls.
    static std::vector<SortTriangle> s_triangles;
    s_triangles.resize(indexCount / 3);
    for (size_t t = 0; t < s_triangles.size(); ++t) {
        const uint16_t* tri = indices + 3 * t;
        SortTriangle& s = s_triangles[t];
        s.key = SortableKey(TriangleKey(sortMode, depths[tri[0]], depths[tri[1]], depths[tri[2]]));
        memcpy(s.index, tri, sizeof(s.index));
    }
    // Far triangles first; ties by their indices, so the order never depends on the input's.
    std::sort(s_triangles.begin(), s_triangles.end(), [](const SortTriangle& a, const SortTriangle& b) {
        if (a.key != b.key) return a.key > b.key;
        return std::lexicographical_compare(a.index, a.index + 3, b.index, b.index + 3);
    });
    for (size_t t = 0; t < s_triangles.size(); ++t) memcpy(indices + 3 * t, s_triangles[t].index, 6);
    return true;
}
