#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"

// No back end answers and no device exists until the graphics engine is in place: every
// metric reads 0 and adapters report nothing.

uint32_t GrDeviceGetMetric(HGrDevice, uint32_t metric) {
    ASSERT(metric < GR_METRICS);
    return 0;
}

bool GrEnumAdapter(uint32_t, uint32_t, uint32_t nameChars, char16_t* name, uint32_t* flags,
                   const GrAdapterData** data) {
    if (nameChars && name) name[0] = 0;
    if (flags) *flags = 0;
    if (data) *data = nullptr;
    return false;
}
