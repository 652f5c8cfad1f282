// Draw batches of the Direct3D 9 back end.
#include "Engine/Gr/Dx9/Dx9Draw.h"

#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

using namespace IDx9;

void IDx9::IDxDrawResetState(DxContext* context) {
    DxDrawState& sel = context->drawSelected;
    sel = DxDrawState{};
    sel.cameraPosition[3] = 1.0f;
    sel.colorWrite = 0xFFFFFFFFu;
    sel.textureFactor = 0xFFFFFFFFu;
    sel.depthFunction = DDI_CMP_LESSEQUAL;
    sel.depthWrite = 1;
    sel.depthEnable = 1;
    sel.frustumId = DDI_INVALID_ID;
    DdiBatchClearLights(&sel.lights);
    memset(sel.constantMap, 0xFF, sizeof(sel.constantMap));
}

void IDx9::IDxDrawClearDeclCache(DxContext*) {}

uint32_t IDx9::IDxDrawBatch(DxContext*, const uint8_t*, uint32_t) {
    LogMsgA(LOG_DEBUG, "Direct3D 9 draw batches are not built; batch skipped");
    return DDI_RESULT_OK;
}
