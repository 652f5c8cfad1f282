// The one place that chooses the kernel family.
#include <cpuid.h>

#include <atomic>

#include "Mixer/MixKernels.h"

namespace IMixer {

// Picks the kernel table: the processor is asked once, but the switch is read at each MixKernels
// call, so callers holding an earlier table keep the old family.
static std::atomic<bool> s_forceScalar{false};

bool CpuHasSse() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    return (d >> 25) & 1;
}

const MixKernelTable& MixKernels() {
    static const bool s_sse = CpuHasSse();
    return s_sse && !s_forceScalar.load(std::memory_order_relaxed) ? MIX_KERNELS_SSE : MIX_KERNELS_SCALAR;
}

void MixKernelsForceScalar(bool force) { s_forceScalar.store(force, std::memory_order_relaxed); }

}  // namespace IMixer
