/*
 * Keeps one duplicated device handle from bind to unbind, so the caller's handle stays the
 * caller's to close and a second bind needs an unbind first.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrEvent.h"

namespace {

HGrDevice s_grDevice;

}  // namespace

void EventBindGrDevice(HGrDevice device) {
    ASSERT_TEXT(device, "device");
    ASSERT_TEXT(!s_grDevice, "!s_grDevice");
    s_grDevice = (HGrDevice)HandleDup(HandleOf(device));
    ASSERT_TEXT(GrDeviceValidate(s_grDevice), "Failed to validate Gr device");
}

HGrDevice EventGetGrDevice() { return s_grDevice; }

void EventUnbindGrDevice() {
    if (!s_grDevice) return;
    HandleClose(HandleOf(s_grDevice));
    s_grDevice = nullptr;
}
