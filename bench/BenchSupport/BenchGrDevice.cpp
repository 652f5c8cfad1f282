/*
 * Builds the shared device in a function-local static, so the first call sets the property context
 * before creating the device.
 */
#include "BenchSupport/BenchGrDevice.h"

#include "Base/Rtl/Prop.h"

HGrDevice BenchGrDevice() {
    static HGrDevice s_device = [] {
        PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceValidate(device);
        return device;
    }();
    return s_device;
}
