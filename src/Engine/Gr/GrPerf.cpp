#include "Engine/Gr/GrPerf.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gr.h"

namespace {

uint32_t s_counters[GR_COUNTERS];

}  // namespace

void IGrPerfAddCounter(uint32_t counter, uint32_t amount) {
    ASSERT(counter < GR_COUNTERS);
    s_counters[counter] += amount;
}

// Nothing renders yet, so nothing has been measured.
float GrPerfGetCounter(uint32_t counter, uint32_t period) {
    ASSERT(counter < GR_COUNTERS);
    ASSERT(period < GR_PERIODS);
    return 0.0f;
}
