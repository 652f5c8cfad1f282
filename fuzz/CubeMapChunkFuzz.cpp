// The map's CubeMap chunk from outside: imported (each sample's DDS bytes decoded into a
// cube texture, or white), then asked for the sample nearest a few points, which makes the
// grey stand-in when there is none, and for the first sample's texture. No device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Base/Rtl/Prop.h"
#include "Engine/Map/CubeMap/CubeMap.h"

namespace {

PropContext* s_context;

void EndContext() {
    PropContextSet(nullptr);
    PropContextDestroy(s_context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_interactive = [] {
        s_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(s_context);
        atexit(EndContext);
        return true;
    }();
    (void)s_interactive;
    if (size > (1u << 20)) return 0;
    CubeMapSet* set = CubeMapImport((uint32_t)size, size ? data : nullptr, nullptr);
    if (!set) return 0;
    const float points[3][3] = {{0, 0, 0}, {-1e30f, 5, 5}, {3000, -3000, 200}};
    for (const float* p : points) (void)CubeMapFindNearest(set, p);
    for (uint32_t selector = 0; selector < 3; ++selector)
        if (HHandle texture = CubeMapGetTexture(set, selector)) HandleClose(texture);
    CubeMapDestroy(set);
    return 0;
}
