#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// Draw batches on Direct3D 9. Not built yet: the device's calls find nothing to reset, and
// a batch is consumed without drawing.

using namespace IDx9;

void IDx9::IDxDrawResetState(DxContext*) {}
void IDx9::IDxDrawClearDeclCache(DxContext*) {}
uint32_t IDx9::IDxDrawBatch(DxContext*, const uint8_t*, uint32_t) {
    LogMsgA(LOG_DEBUG, "Direct3D 9 draw batches are not built; batch skipped");
    return DDI_RESULT_OK;
}

// The constant caches; the batches that fill them are not built yet.
void IDx9::IDxSetVsConst(DxContext* context, uint32_t reg, const float* value) {
    reg &= 0xFFFF;
    if (reg < 53) {
        if (memcmp(context->vsConstants[reg], value, 16) == 0)
            return;
        memcpy(context->vsConstants[reg], value, 16);
    }
    DX_CHECK(context->device->SetVertexShaderConstantF(reg, value, 1));
}
void IDx9::IDxSetVsConstRange(DxContext* context, uint32_t entry, const float* values) {
    for (uint32_t i = 0; i < entry >> 16; ++i)
        IDxSetVsConst(context, (entry & 0xFFFF) + i, values + 4 * i);
}
void IDx9::IDxSetPsConst(DxContext* context, uint32_t reg, const float* value) {
    if (reg < 8) {
        float* cached = context->psConstants[reg];
        if (cached[0] == value[0] && cached[1] == value[1] && cached[2] == value[2] && cached[3] == value[3])
            return;
        memcpy(cached, value, 16);
    }
    DX_CHECK(context->device->SetPixelShaderConstantF(reg, value, 1));
}
