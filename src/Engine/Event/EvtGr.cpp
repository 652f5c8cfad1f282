/*
 * Holds one duplicated graphics device handle from attachment until the exit callback closes it.
 */
#include "Engine/Event/EvtGr.h"

#include "Base/Rtl/Err.h"
#include "Engine/Event/Event.h"

static HGrDevice s_grDevice;

void EvtGrSetDevice(HGrDevice device) {
    ASSERT(device);
    ASSERT(!s_grDevice);
    s_grDevice = (HGrDevice)HandleDup(HandleOf(device));
    EventSetExitCallback(EvtGrReleaseDevice);
    if (!GrDeviceValidate(device)) ErrAssertFailed("Failed to validate Gr device", __FILE__, __LINE__);
}

void EvtGrReleaseDevice() {
    ASSERT(s_grDevice);
    HandleClose(HandleOf(s_grDevice));
    // Null again, so a later EvtGrSetDevice passes its assert and a second release fails.
    s_grDevice = nullptr;
}
