#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"

// Nothing renders yet, so nothing has been measured.
float GrPerfGetCounter(uint32_t counter, uint32_t period) {
    ASSERT(counter < GR_COUNTERS);
    ASSERT(period < GR_PERIODS);
    return 0.0f;
}
