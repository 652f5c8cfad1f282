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
