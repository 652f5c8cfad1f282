#include "Engine/Gr/GrBatch.h"

#include <limits>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrMat.h"

namespace {

constexpr uint32_t SORT_TYPE[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};
// Shader flag: the shader takes scene lights. Material flag: the colour is written halved.
constexpr uint32_t SHADER_LIT = 0x80000;
constexpr uint32_t MATERIAL_HALF_COLOR = 0x2000;
// A dynamic geometry format with this bit (normals) can be lit.
constexpr uint32_t GEOMETRY_LIGHTABLE = 0x4;

// A table by id, every entry infinite but those listed as written: a call resets what
// the last one wrote instead of the whole table (a material table runs to a thousand
// entries while a call touches a handful).
struct DistanceTable {
    Array<float> values;
    Array<uint32_t> written;
};

struct Scratch {
    DistanceTable shaderDistance;    // nearest distance of the call by shader id
    DistanceTable materialDistance;  // nearest distance of the call by material key
    Array<GrBatchItem> items;
    Array<GrSubmodel*> sorted;
    Array<GrSubmodel*> order;  // every queued submodel of the call, in drawing order
};

Scratch& Scr() {
    static Scratch s_scratch;
    return s_scratch;
}

// Unsigned keys in float order; -0 and +0 alike.
uint32_t FloatKey(float value) {
    value += 0.0f;
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

constexpr float INF = std::numeric_limits<float>::infinity();

void ResetTable(DistanceTable* table) {
    for (uint32_t i = 0; i < table->written.Count(); ++i) table->values[table->written[i]] = INF;
    table->written.SetCount(0);
}

// Grows the table to hold key, the new entries at fill.
void GrowTable(DistanceTable* table, uint32_t key, float fill) {
    uint32_t count = table->values.Count();
    if (key < count) return;
    table->values.SetCount(key + 1);
    for (uint32_t i = count; i <= key; ++i) {
        table->values[i] = fill;
        if (fill != INF) table->written.Add(i);
    }
}

void TakeNearer(DistanceTable* table, uint32_t key, float distance) {
    float& value = table->values[key];
    if (!(distance < value)) return;
    if (value == INF) table->written.Add(key);
    value = distance;
}

// The groups from 1 up that hold submodels, one bit each: a call of a few models fills one
// or two of the seventeen, and the walks below visit only those.
uint32_t UsedGroups(const Array<GrSubmodel*>* groups) {
    static_assert(GR_SORTS <= 32);
    uint32_t mask = 0;
    for (uint32_t group = 1; group < GR_SORTS; ++group) mask |= (groups[group].Count() != 0) << group;
    return mask;
}

void FillDistances(Array<GrSubmodel*>* groups, uint32_t used, uint32_t drawFlags) {
    Scratch& s = Scr();
    bool keep = drawFlags & GR_DRAW_KEEP_DISTANCES;
    if (!keep) {
        ResetTable(&s.shaderDistance);
        ResetTable(&s.materialDistance);
    }
    // Highest group first, as the tables were always filled.
    for (uint32_t rest = used; rest;) {
        const uint32_t group = 31 - (uint32_t)__builtin_clz(rest);
        rest &= ~(1u << group);
        for (uint32_t i = 0; i < groups[group].Count(); ++i) {
            const GrSubmodel* sub = groups[group][i];
            GrowTable(&s.shaderDistance, sub->shaderId, keep ? 0.0f : INF);
            GrowTable(&s.materialDistance, sub->collageId, keep ? 0.0f : INF);
            if (keep) continue;
            TakeNearer(&s.shaderDistance, sub->shaderId, sub->distance);
            TakeNearer(&s.materialDistance, sub->collageId, sub->distance);
        }
    }
}

void SortGroup(Array<GrSubmodel*>* group, uint32_t sortType) {
    Scratch& s = Scr();
    uint32_t count = group->Count();
    s.items.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        GrBatchMakeItem(&s.items[i], (*group)[i], sortType, s.shaderDistance.values.Ptr(),
                        s.materialDistance.values.Ptr());
        s.items[i].index = i;
    }
    GrBatchSortItems(s.items.Ptr(), count);
    s.sorted.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) s.sorted[i] = (*group)[s.items[i].index];
    MemCopy(group->Ptr(), s.sorted.Ptr(), count * sizeof(GrSubmodel*));
}

bool IsLit(const GrDevice* device, const GrSubmodel* sub) {
    if (!device->m_debug && !(sub->shaderFlags & SHADER_LIT)) return false;
    return sub->dynamicGeometryId == DDI_INVALID_ID || (DdiGeometryGetFvf(sub->dynamicGeometryId) & GEOMETRY_LIGHTABLE);
}

template <typename T>
uint8_t* Put(uint8_t* at, const T& record) {
    DdiRecordStore(at, record);
    return at + sizeof(T);
}

// Writes order[begin, end) as one batch, straight into the frame queue: its size is counted
// first, so no copy of it is made on the way.
void WriteBatch(GrDevice* device, uint32_t begin, uint32_t end) {
    Scratch& s = Scr();
    uint32_t bytes = sizeof(DdiCmdDrawBatch);
    uint32_t prevShader = 0xFFFFFFFF, prevMaterial = 0xFFFFFFFF;
    for (uint32_t i = begin; i < end; ++i) {
        const GrSubmodel* sub = s.order[i];
        if (sub->shaderId != prevShader) bytes += sizeof(DdiCmdSetShader);
        if (sub->collageId != prevMaterial) bytes += sizeof(DdiCmdSetMaterial);
        prevShader = sub->shaderId;
        prevMaterial = sub->collageId;
        bytes += sizeof(DdiCmdDraw);
    }
    const uint32_t lights = IGrLightGetState();
    uint8_t* at = GrDeviceQueueWrite(device, 2, bytes);
    const uint8_t* const recordEnd = at + bytes;
    at = Put(at, DdiCmdDrawBatch{{sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH}, lights, bytes});
    uint32_t prevGroup = 0, group = 0;
    prevShader = prevMaterial = 0xFFFFFFFF;
    for (uint32_t i = begin; i < end; ++i) {
        const GrSubmodel* sub = s.order[i];
        if (sub->shaderId != prevShader) {
            prevShader = sub->shaderId;
            at = Put(at, DdiCmdSetShader{{sizeof(DdiCmdSetShader), DDI_CMD_SET_SHADER}, sub->shaderId, sub->shaderFlags});
        }
        if (sub->collageId != prevMaterial) {
            prevMaterial = sub->collageId;
            at = Put(at, DdiCmdSetMaterial{{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, sub->collageId,
                                           s.materialDistance.values[sub->collageId]});
        }
        // Back-to-front entries each get a group of their own; others share their sort group's.
        if (sub->sortOrder != prevGroup || SORT_TYPE[sub->sortOrder] == GR_BATCH_SORT_BACK_TO_FRONT) ++group;
        prevGroup = sub->sortOrder;
        bool dynamic = sub->dynamicGeometryId != DDI_INVALID_ID;
        uint32_t color = sub->materialFlags & MATERIAL_HALF_COLOR ? (sub->color >> 1) & 0x7F7F7F7F : sub->color;
        DdiCmdDraw draw;
        memset(&draw, 0, sizeof(draw));  // the record's padding goes to the back end too
        draw.header = {sizeof(DdiCmdDraw), dynamic ? DDI_CMD_DRAW_DYNASET : DDI_CMD_DRAW_GEOSET};
        draw.modelId = sub->modelId;
        draw.submodel = sub->index;
        draw.geometryId = dynamic ? sub->dynamicGeometryId : sub->geosetId;
        draw.frustumId = sub->frustumId;
        draw.drawFlags = sub->materialFlags;
        draw.color = color;
        draw.group = group;
        draw.lightMask = sub->lightMask;
        draw.constants = sub->constants.Count() ? sub->constants.Ptr() : nullptr;
        draw.constantCount = sub->constants.Count();
        at = Put(at, draw);
    }
    ASSERT(at == recordEnd);
}

}  // namespace

uint32_t GrBatchSortType(uint32_t group) {
    ASSERT(group < GR_SORTS);
    return SORT_TYPE[group];
}

void GrBatchMakeItem(GrBatchItem* item, const GrSubmodel* sub, uint32_t sortType, const float* shaderDistance,
                     const float* materialDistance) {
    switch (sortType) {
        case GR_BATCH_SORT_BY_CLASS:
            item->key[0] = (uint64_t)FloatKey(shaderDistance[sub->shaderId]) << 32 | sub->shaderId;
            item->key[1] = (uint64_t)FloatKey(materialDistance[sub->collageId]) << 32 | sub->collageId;
            item->key2 = sub->frustumId;
            break;
        case GR_BATCH_SORT_BACK_TO_FRONT:
            item->key[0] = (uint64_t)~FloatKey(sub->distance) << 32 | sub->shaderId;
            item->key[1] = (uint64_t)sub->collageId << 32 | sub->frustumId;
            item->key2 = 0;
            break;
        case GR_BATCH_SORT_BY_STATE:
            item->key[0] = (uint64_t)sub->shaderId << 32 | sub->collageId;
            item->key[1] = sub->frustumId;
            item->key2 = 0;
            break;
        default: ASSERT_TEXT(false, "No valid case for switch variable 's_sortType[sortGroup]'");
    }
}

void GrBatchWrite(GrDevice* device, Array<GrSubmodel*>* groups, uint32_t drawFlags) {
    Scratch& s = Scr();
    const uint32_t used = UsedGroups(groups);
    FillDistances(groups, used, drawFlags);
    ASSERT_TEXT(!groups[GR_SORT_DEFAULT].Count(), "!array[GR_SORT_DEFAULT].Count()");
    s.order.SetCount(0);
    for (uint32_t rest = used; rest; rest &= rest - 1) {
        const uint32_t group = (uint32_t)__builtin_ctz(rest);
        if (groups[group].Count() >= 2) SortGroup(&groups[group], SORT_TYPE[group]);
        s.order.AddN(groups[group].Ptr(), groups[group].Count());
    }
    uint32_t count = s.order.Count();
    for (uint32_t begin = 0; begin < count;) {
        uint32_t batchMask = 0;
        uint32_t end = begin;
        for (; end < count; ++end) {
            GrSubmodel* sub = s.order[end];
            if (!IsLit(device, sub)) {
                sub->lightMask = 0;
                continue;
            }
            bool fits = IGrLightGather(device->m_id, static_cast<CIGrLightZone*>(sub->lightZone[0]),
                                       static_cast<CIGrLightZone*>(sub->lightZone[1]), &sub->worldBound, true,
                                       &sub->lightMask, &batchMask);
            // The first entry always stays, or a draw touched by too many lights would
            // never be drawn at all.
            if (!fits && end > begin) break;
        }
        WriteBatch(device, begin, end);
        begin = end;
    }
}

void GrBatchSortItems(GrBatchItem* items, uint32_t count) {
    auto less = [](const GrBatchItem& a, const GrBatchItem& b) {
        if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
        if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
        return a.key2 < b.key2;
    };
    struct Range {
        uint32_t lo, hi;  // inclusive
    };
    Range stack[32];
    uint32_t depth = 0;
    if (count < 2) return;
    uint32_t lo = 0, hi = count - 1;
    for (;;) {
        // Short ranges by insertion: cheaper than partitioning them further, and entries
        // equal in every key have no order to keep.
        while (hi - lo >= 16) {
            GrBatchItem pivot = items[lo + (hi - lo) / 2];
            uint32_t i = lo, j = hi;
            for (;;) {
                while (less(items[i], pivot)) ++i;
                while (less(pivot, items[j])) --j;
                if (i >= j) break;
                GrBatchItem t = items[i];
                items[i] = items[j];
                items[j] = t;
                ++i;
                --j;
            }
            // [lo, j] and [j + 1, hi]; the larger waits, the smaller goes next, so the
            // stack never holds more than log2(count) ranges.
            Range left = {lo, j}, right = {j + 1, hi};
            bool leftLarger = j - lo > hi - (j + 1);
            Range larger = leftLarger ? left : right;
            Range smaller = leftLarger ? right : left;
            ASSERT(depth < 32);
            stack[depth++] = larger;
            lo = smaller.lo;
            hi = smaller.hi;
        }
        for (uint32_t i = lo + 1; lo < hi && i <= hi; ++i) {
            GrBatchItem item = items[i];
            uint32_t j = i;
            for (; j > lo && less(item, items[j - 1]); --j) items[j] = items[j - 1];
            items[j] = item;
        }
        if (!depth) return;
        --depth;
        lo = stack[depth].lo;
        hi = stack[depth].hi;
    }
}
