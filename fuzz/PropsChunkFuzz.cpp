// The Props chunk from outside: the bytes as a stripped chunk, bloated (outlines computed
// with every model lacking collision data) and imported back, and as a bloated chunk
// imported directly; each set then answers its lookups. No model file opens here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Engine/Map/Props/Props.h"
#include "Engine/Model/Model.h"

HFile ModelLoadCollision(const char16_t*, uint32_t*) { return nullptr; }
void ModelReadCollision(HFile, uint32_t*, uint32_t*, Array<uint8_t>*, Array<uint8_t>*) { std::abort(); }

namespace {

void Use(PropsSet* props) {
    if (!props) return;
    Array<PropsListEntry> list;
    PropsList(props, &list);
    Array<PropsOutlineVertex> vertices;
    Array<MathVec2> portals;
    PropsGetOutlines(props, &vertices, &portals);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        PropsFindByKey(props, list[i].key);
        const float origin[3] = {list[i].position[0] - 100, list[i].position[1], list[i].position[2]};
        const float dir[3] = {1, 0, 0};
        float distance = 200;
        PropsTestCylinder(props, list[i].index, origin, dir, &distance);
    }
    PropsDestroy(props);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static const char16_t s_names[] = u"wall\0plank\0gate\0lamp\0";
    MapParams params{};
    params.rect = {-6144.0f, -6144.0f, 6144.0f, 6144.0f};
    Array<uint8_t> bloated;
    if (PropsBloat((uint32_t)size, size ? data : nullptr, s_names, nullptr, &bloated))
        Use(PropsImport(&params, bloated.Count(), bloated.Ptr(), s_names, 1));
    Use(PropsImport(&params, (uint32_t)size, size ? data : nullptr, s_names, 0));
    return 0;
}
