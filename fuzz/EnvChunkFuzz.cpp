// The environment chunk from outside: imported and bound over a map rectangle, then blended
// at each zone's centre and rim and at the origin, and faded between the tags it names.
// Cloud layers load their textures by name: the interactive context's file layer serves
// (and misses) them; no device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvFrame.h"

namespace {

PropContext* s_context;

void EndContext() {
    PropContextSet(nullptr);
    PropContextDestroy(s_context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_interactive = [] {
        NtRegister();
        s_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(s_context);
        atexit(EndContext);
        return true;
    }();
    (void)s_interactive;
    if (size > (1u << 20)) return 0;
    MapParams params = {{-12288.0f, -12288.0f, 12288.0f, 12288.0f}, 0, {}};
    Environment* environment = EnvLoad(&params, (uint32_t)size, data, u"a\0B\0A\0", nullptr, nullptr);
    if (!environment) return 0;
    const MathVec3 view = {0.6f, 0.0f, 0.8f};
    EnvUpdate(environment, nullptr, 0.1f, {0, 0, 0}, view);
    for (uint32_t i = 0; i < environment->envArray.Count() && i < 64; ++i) {
        const EnvParams& zone = environment->envArray[i]->params;
        EnvUpdate(environment, nullptr, 0.1f, {zone.centre.x, zone.centre.y, 0}, view);
        EnvUpdate(environment, nullptr, 0.1f, {zone.centre.x + 96.0f, zone.centre.y, 0}, view);
    }
    uint32_t first = UINT32_MAX;
    for (EnvTag* tag = environment->tags.Head(); tag; tag = environment->tags.Next(tag)) {
        if (first != UINT32_MAX) EnvFade(environment, tag->GetValue(), first, 0.0f);
        first = tag->GetValue();
    }
    if (first != UINT32_MAX) EnvFade(environment, 0xFFFFFF, first, 0.0f);
    EnvUpdate(environment, nullptr, 0.1f, {0, 0, 0}, view);
    EnvDestroy(environment);
    return 0;
}
