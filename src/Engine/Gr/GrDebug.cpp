#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrDevInternal.h"

// The debug views of the device. Only the performance display exists so far: it is the back
// end's to draw, and no debug object is needed for it.
CRefObj* GrDebugCreate(uint32_t debugMode) {
    ASSERT(debugMode < GR_DEBUGS);
    uint32_t deviceId = GrDeviceGetCurrentId();
    if (deviceId != DDI_INVALID_ID) {
        DdiCmdWord record = {{sizeof(DdiCmdWord), DDI_CMD_PERF_HUD_ENABLE}, debugMode == 1};
        DdiRecordStore(GrDeviceQueueWriteById(deviceId, 1, sizeof(record)), record);
    }
    return nullptr;
}
