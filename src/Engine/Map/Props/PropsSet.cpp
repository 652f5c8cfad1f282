// A props set's life, the filing of its props and the lookups the map and the path and sight
// builds make: keys, the outline arrays, the listing, colours, effects and the cylinder ray
// test.
#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Props/Props.h"

namespace {

// A cell is 16 * 96 = 1536 units a side, so the limit of 255 cells in PropsCreate is 391680 units.
constexpr uint32_t PARTITION_CHUNK_TILES = 16;
constexpr float PARTITION_CELL_UNITS = PARTITION_CHUNK_TILES * 96.0f;
// Shared by all sets but read only in PropsCreate, so a change reaches only the sets created after
// it.
uint32_t s_detail = 1;

}  // namespace

// The index must be in range, but the entry itself may be null, so callers test the result before
// using it.
IProps::Prop* PropsGetProp(const PropsSet* props, uint32_t index) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(index < props->propArray.size(), "index < props->propArray.Count()");
    return props->propArray[index];
}

// Model records are filed under this key, so names that differ only in case share one record.
std::u16string PropsLowerName(const char16_t* name) {
    std::u16string key(name);
    for (char16_t& c : key) c = CharToLower(c);
    return key;
}

PropsSet* PropsCreate(const MapParams* params) {
    PropsSet* props = new PropsSet;
    // Detail 1 gives 21504; 2 would give 43008 and is held to 36864, as is everything above.
    props->maxViewDistance = std::fmin((float)s_detail * 21504.0f, 36864.0f);
    // The partition links props through a field inside them, so this offset has to be set before
    // the first insert.
    props->partition.m_itemOffset = (int32_t)LINK_OFFSET(IProps::Prop, partitionItem);
    if (params) {
        props->rect = params->rect;
        const float w = props->rect.x1 - props->rect.x0, h = props->rect.y1 - props->rect.y0;
        // A rectangle the grid cannot hold leaves every prop unfiled rather than failing.
        if (w > 0 && h > 0 && w < 255 * PARTITION_CELL_UNITS && h < 255 * PARTITION_CELL_UNITS)
            PartitionCreate(&props->partition, &props->rect, PARTITION_CHUNK_TILES);
    }
    return props;
}

// The model records belong to the set through unique_ptr and go with it at the end, after the
// props that point to them.
void PropsDestroy(PropsSet* props) {
    ASSERT_TEXT(props, "props");
    for (IProps::Prop* prop : props->propArray) {
        if (!prop) continue;
        if (prop->model) HandleClose(HandleOf(prop->model));
        // Unlinked before the delete, or a cell would keep a tag inside freed memory.
        if (props->partition.m_created) PartitionRemove(&props->partition, prop);
        delete prop;
    }
    delete props;
}

// Zero counts as 1; kept as zero it would give new sets a view distance of 0.
void PropsSetDetail(uint32_t detail) { s_detail = detail ? detail : 1; }

void PropsSetFade(PropsSet* props, uint32_t enable) {
    ASSERT_TEXT(props, "props");
    props->fadeDisabled = enable ? 0 : 1;
}

void PropsSetCubeMapSource(PropsSet* props, PropsCubeMapProc source, void* user) {
    ASSERT_TEXT(props, "props");
    props->cubeMapSource = source;
    props->cubeMapUser = user;
}

// Files a prop whose position and scale are already set, since both are read here. The prop is not
// added to propArray, and nothing looks for an earlier filing, so this is for one call per prop.
void PropsPlace(PropsSet* props, const char16_t* modelName, float viewRadius, uint32_t flags, IProps::Prop* prop) {
    ASSERT_TEXT(props, "props");
    ASSERT(modelName && prop);
    // The lookup adds an empty slot for an unknown name, filled just below. The record keeps the
    // spelling of the first caller, while later props of that model share it.
    std::unique_ptr<IProps::ModelData>& data = props->modelData[PropsLowerName(modelName)];
    if (!data) {
        data = std::make_unique<IProps::ModelData>();
        data->name = modelName;
    }
    prop->modelData = data.get();
    prop->flags = flags;
    // The caller's radius wins, then the model's radius times the prop's scale (50 at scale 2
    // gives 100), then the fallback when that product is 0 too.
    float radius = viewRadius;
    if (radius == 0) radius = data->radius * prop->scale;
    if (radius == 0) radius = PROPS_FALLBACK_RADIUS;
    // Kept out of the partition, so neither masks nor distance can drop it: PropsUpdateView adds
    // this list to both passes.
    if (flags & PROPS_FLAG_ALWAYS_VISIBLE) {
        props->alwaysVisible.push_back(prop);
    } else if (props->partition.m_created) {
        const MathVec2 at = {prop->position[0], prop->position[1]};
        PartitionInsertPoint(&props->partition, prop, &at, radius);
    }
}

// Counts null entries too, so it bounds the indices rather than telling how many props exist.
uint32_t PropsGetCount(const PropsSet* props) {
    ASSERT_TEXT(props, "props");
    return (uint32_t)props->propArray.size();
}

int32_t PropsFindByKey(const PropsSet* props, uint32_t key) {
    ASSERT_TEXT(props, "props");
    auto it = props->keys.find(key);
    return it == props->keys.end() ? -1 : (int32_t)it->second;
}

// Equal colour sets share one entry of props->colours and the prop stores its index. The search
// starts at 1 because 0 doubles as "not found", so entry 0 is never matched.
void PropsSetColour(PropsSet* props, uint32_t index, const float values[5]) {
    IProps::Prop* prop = PropsGetProp(props, index);
    if (!prop) return;
    PropsColourAdjust entry = {0, {}};
    for (uint32_t i = 0; i < 5; ++i) {
        uint32_t word;
        std::memcpy(&word, &values[i], 4);
        // The XOR of the five bit patterns is a quick filter only: {1,1,0,0,0} and {2,2,0,0,0}
        // both give 0, so the memcmp over all 20 bytes decides. As bits are compared, 0.0 and -0.0
        // are different colours.
        entry.check ^= word;
        entry.values[i] = values[i];
    }
    uint32_t found = 0;
    for (uint32_t i = 1; i < props->colours.size() && !found; ++i)
        if (props->colours[i].check == entry.check && !std::memcmp(props->colours[i].values, entry.values, 20))
            found = i;
    if (!found) {
        found = (uint32_t)props->colours.size();
        props->colours.push_back(entry);
    }
    // An unchanged index needs no new look, which spares the call below.
    if (found == prop->colour) return;
    prop->colour = (uint16_t)found;
    PropsApplyLook(props, prop);
}

// A userData of 0 takes the prop back to index 0. A userData already listed keeps the callback it
// was first stored with, and the one passed now is not used.
void PropsSetEffect(PropsSet* props, uint32_t index, uint32_t userData, PropsEffectProc callback) {
    IProps::Prop* prop = PropsGetProp(props, index);
    if (!prop) return;
    uint32_t found = 0;
    if (userData) {
        for (uint32_t i = 1; i < props->effects.size() && !found; ++i)
            if (props->effects[i].userData == userData) found = i;
        if (!found) {
            found = (uint32_t)props->effects.size();
            props->effects.push_back({userData, callback});
        }
    }
    prop->effect = (uint16_t)found;
    PropsApplyLook(props, prop);
}

// The pointer leads into the set's own vector, so it holds only until that vector changes or the
// set is destroyed.
const uint16_t* PropsGetOutlineOwners(const PropsSet* props, uint32_t* count) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(count, "count");
    *count = (uint32_t)props->groupOwners.size();
    return props->groupOwners.data();
}

void PropsGetOutlines(const PropsSet* props, Array<PropsOutlineVertex>* vertices, Array<MathVec2>* portalPoints) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(vertices, "collisionPoints");
    ASSERT_TEXT(portalPoints, "portalPoints");
    vertices->AddN(props->collisionPoints.data(), (uint32_t)props->collisionPoints.size());
    portalPoints->AddN(props->portalPoints.data(), (uint32_t)props->portalPoints.size());
}

// Null entries are skipped, so a place in the output can differ from the prop's index, which each
// entry therefore carries. The model name is not copied: it points into the model record and lives
// as long as the set.
void PropsList(const PropsSet* props, Array<PropsListEntry>* out) {
    ASSERT_TEXT(props, "props");
    ASSERT(out);
    for (const IProps::Prop* prop : props->propArray) {
        if (!prop) continue;
        PropsListEntry* e = out->New();
        e->modelName = prop->modelData->name.c_str();
        std::memcpy(e->position, prop->position, sizeof(e->position));
        std::memcpy(e->forward, prop->forward, sizeof(e->forward));
        std::memcpy(e->up, prop->up, sizeof(e->up));
        e->scale = prop->scale;
        e->key = prop->hasKey ? prop->key : 0xFFFFFFFF;
        e->flags = prop->flags;
        e->index = prop->index;
    }
}

// On entry *distance is the ray's length, on a hit it becomes the horizontal distance to where the
// ray enters the circle, and on a miss it stays as it was. Lengths under 0.1 count as a miss.
int PropsTestCylinder(const PropsSet* props, uint32_t index, const float origin[3], const float direction[3],
                      float* distance) {
    ASSERT_TEXT(distance, "dist");
    const IProps::Prop* prop = PropsGetProp(props, index);
    if (!prop || *distance < 0.1f) return 0;
    const IProps::ModelData* data = prop->modelData;
    const MathCircle circle = {prop->position[0], prop->position[1], prop->scale * data->radius};
    const MathVec2 start = {origin[0], origin[1]};
    // Scaled to the full ray, so t0 and t1 are fractions of its length and serve for the heights
    // below as well.
    const MathVec2 delta = {direction[0] * *distance, direction[1] * *distance};
    float t0, t1;
    if (!MathIntersectRayCircle(&circle, &start, &delta, &t0, &t1)) return 0;
    // Heights grow downwards: the top of the cylinder is the smaller z.
    const float upper = prop->position[2] - prop->scale * data->top;
    const float lower = prop->position[2] - prop->scale * data->bottom;
    const float z0 = origin[2] + *distance * direction[2] * t0, z1 = origin[2] + *distance * direction[2] * t1;
    // A miss only when both crossings lie above the top or both below the bottom. With upper -100
    // and lower 0, heights -150 and -50 still hit, as the ray drops through the top inside the
    // circle.
    if ((z0 <= upper && z1 <= upper) || (z0 >= lower && z1 >= lower)) return 0;
    // Height is left out: direction (0.6, 0, 0.8), length 100 and t0 0.5 give 30, although the ray
    // has run 50.
    const float ex = delta.x * t0, ey = delta.y * t0;
    *distance = std::sqrt(ex * ex + ey * ey);
    return 1;
}
