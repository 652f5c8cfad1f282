// The shader-constant caches of the Direct3D 9 draw state.
#include <cstring>

#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"

using namespace IDx9;

namespace {

// As floats: +0 equals -0, and a NaN never equals anything, so it is always sent.
bool SameFloats(const float* a, const float* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

}  // namespace

void IDx9::IDxSetVsConst(DxContext* context, uint32_t reg, const float* value) {
    ASSERT_TEXT(reg < DX_VS_CONST_CACHE, "reg < SHADER_MAX_VS_CONST");
    // The cache row is written before the call, so row and device agree only while register writes
    // pass through these functions. The comparison is by bytes: a change from +0 to -0 is sent,
    // and a NaN with the same bits is not sent again.
    float* cached = context->vsConstants[reg];
    if (!memcmp(cached, value, 4 * sizeof(float))) return;
    memcpy(cached, value, 4 * sizeof(float));
    DX_CHECK(context->device->SetVertexShaderConstantF(reg, value, 1));
}

// entry packs the first register in its low half and the count in its high half: 0x00040008 sets
// c8 to c11. One differing float resends the whole range. A range that starts beyond the cache is
// sent on each call.
void IDx9::IDxSetVsConstRange(DxContext* context, uint32_t entry, const float* values) {
    const uint32_t reg = entry & 0xFFFF;
    const uint32_t count = entry >> 16;
    if (reg < DX_VS_CONST_CACHE) {
        ASSERT_TEXT(reg + count <= DX_VS_CONST_CACHE, "reg + count <= SHADER_MAX_VS_CONST");
        float* cached = context->vsConstants[reg];
        if (!memcmp(cached, values, 4 * sizeof(float) * count)) return;
        memcpy(cached, values, 4 * sizeof(float) * count);
    }
    DX_CHECK(context->device->SetVertexShaderConstantF(reg, values, count));
}

void IDx9::IDxSetPsConst(DxContext* context, uint32_t reg, const float* value) {
    ASSERT_TEXT(reg < DX_PS_CONST_CACHE, "reg < 8");
    float* cached = context->psConstants[reg];
    // Comparing by value leaves +0 on the device when -0 is asked for, which the byte comparison
    // of the vertex constants would send.
    if (SameFloats(cached, value)) return;
    memcpy(cached, value, 4 * sizeof(float));
    DX_CHECK(context->device->SetPixelShaderConstantF(reg, value, 1));
}
