// The bloated Sight chunk from outside: imported, then crossed by rays and swept spheres in
// every gate state. The build's neighbours stand in here; the import never calls them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Zones/Zn.h"
#include "Engine/Model/Model.h"

// These definitions satisfy the linker; aborting turns an unexpected call into a reported crash
// instead of a quietly faked answer.
HFile ModelLoadCollision(const char16_t*, uint32_t*) { std::abort(); }
void ModelReadCollisionPlanes(HFile, Array<uint32_t>*, Array<uint32_t>*, Array<float>*) { std::abort(); }
void PropsList(const PropsSet*, Array<PropsListEntry>*) { std::abort(); }
std::u16string PropsLowerName(const char16_t*) { std::abort(); }
void ZnGetPlacements(ZnZones*, uint32_t, uint32_t, Array<ZnPlacement>*) { std::abort(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const uint32_t nav[4] = {};
    MapParams params{};
    params.rect = {-4096.0f, -4096.0f, 4096.0f, 4096.0f};
    SightSet* sight = SightImport(nav, &params, (uint32_t)size, size ? data : nullptr);
    if (!sight) return 0;
    // Each row is a start point followed by an end point, all inside the 4096 rect. The fourth
    // starts and ends at the same point, so a zero-length trace is covered as well.
    const float segments[][6] = {{-4000, 0, -50, 4000, 0, -50},     {0, -4000, -50, 0, 4000, -50},
                                 {-3000, -3000, 0, 3000, 3000, -100}, {0, 0, -50, 0, 0, -50},
                                 {100, 100, -50, 100, 2000, -50},    {2000, 100, -50, 100, 100, -50}};
    for (uint32_t state = 0; state < 3; ++state) {
        // Every key is set before any trace, so all the placements share one state and nothing
        // carries over from the previous round.
        for (const auto& [key, index] : sight->data->keys) SightSetPlacementState(sight, key, state);
        for (const float* s : segments)
            for (float radius : {0.0f, 30.0f}) {
                float fraction;
                // Radius 0 is the plain ray and 30 the swept sphere. State 1 traces with mask 0,
                // the other two with 0xC.
                SightTest(sight, s, s + 3, state == 1 ? 0 : 0xC, &fraction, radius);
            }
    }
    SightDestroy(sight);
    return 0;
}
