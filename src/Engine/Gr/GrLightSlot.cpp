#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrPerf.h"

// The 32 light slots of the back ends and gathering a draw's lights into them. The slots
// sit in one list by use: empty entries (released, reset or never set) at the head, the
// most recently assigned at the tail, so a light that needs a slot takes the one whose
// light has gone longest without being drawn.

namespace {

struct SlotTable {
    SlotTable() {
        for (uint32_t i = 0; i < GR_LIGHT_SLOTS; ++i) order[i] = i;
    }

    CIGrLight* light[GR_LIGHT_SLOTS] = {};  // by slot
    uint32_t order[GR_LIGHT_SLOTS];         // slots by use, head first
    uint32_t frameMax = 0;                  // the most lights one draw took this frame
    uint32_t queryStamp = 0;
};

SlotTable s_slots;

uint32_t OrderIndex(uint32_t slot) {
    uint32_t i = 0;
    while (s_slots.order[i] != slot) ++i;
    return i;
}

void MoveToHead(uint32_t slot) {
    for (uint32_t i = OrderIndex(slot); i > 0; --i) s_slots.order[i] = s_slots.order[i - 1];
    s_slots.order[0] = slot;
}

void MoveToTail(uint32_t slot) {
    for (uint32_t i = OrderIndex(slot); i + 1 < GR_LIGHT_SLOTS; ++i) s_slots.order[i] = s_slots.order[i + 1];
    s_slots.order[GR_LIGHT_SLOTS - 1] = slot;
}

void SendLight(uint32_t deviceId, const CIGrLight* light, uint32_t slot) {
    DdiCmdSetLight record = {};
    record.header = {sizeof(DdiCmdSetLight), DDI_CMD_SET_LIGHT};
    record.slot = slot;
    record.lightWord = light->m_type;
    MemCopy(record.first, light->m_color, sizeof(record.first));
    MemCopy(record.second, light->m_dualColor, sizeof(record.second));
    MemCopy(record.words, &light->m_position, sizeof(record.words));
    MemCopy(&record.reserved, &light->m_nearDist, sizeof(record.reserved));
    record.range = light->m_farDist;
    DdiRecordStore(GrDeviceQueueWriteById(deviceId, 2, sizeof(record)), record);
}

// A slot for the light that the batch does not use yet, or GR_LIGHT_SLOTS when none is
// left. Sends the light's data unless its slot still holds it.
uint32_t AssignSlot(CIGrLight* light, uint32_t deviceId, uint32_t batchMask) {
    uint32_t slot = light->m_slot;
    if (s_slots.light[slot] == light) {
        MoveToTail(slot);
        return slot;
    }
    if (s_slots.light[slot]) {
        uint32_t i = 0;
        while (i < GR_LIGHT_SLOTS && (batchMask & 1u << s_slots.order[i])) ++i;
        if (i == GR_LIGHT_SLOTS) return GR_LIGHT_SLOTS;
        slot = s_slots.order[i];
    }
    s_slots.light[slot] = light;
    MoveToTail(slot);
    light->m_slot = slot;
    SendLight(deviceId, light, slot);
    return slot;
}

bool Touches(const CIGrLight* light, const GrBound* bound) {
    if (light->m_nearDist == GR_LIGHT_UNATTENUATED) return true;
    float far = light->m_farDist;
    MathVec3 min = {light->m_position.x - far, light->m_position.y - far, light->m_position.z - far};
    MathVec3 max = {light->m_position.x + far, light->m_position.y + far, light->m_position.z + far};
    return GrBoundOverlapsBox(bound, &min, &max) != 0;
}

struct Gathering {
    uint32_t deviceId;
    const GrBound* bound;
    bool includeOmni;
    uint32_t* drawMask;
    uint32_t* batchMask;
    uint32_t count;
};

bool Take(Gathering* g, CIGrLight* light) {
    if (!Touches(light, g->bound)) return true;
    if (light->IsOmni() && !g->includeOmni) return true;
    uint32_t slot = AssignSlot(light, g->deviceId, *g->batchMask);
    if (slot == GR_LIGHT_SLOTS) return false;
    *g->drawMask |= 1u << slot;
    *g->batchMask |= 1u << slot;
    ++g->count;
    return true;
}

bool GatherZone(Gathering* g, CIGrLightZone* zone) {
    for (CIGrLight* light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light)) {
        if (zone->m_partition)
            ASSERT_TEXT(!light->IsOmni() || light->m_farDist == GR_LIGHT_UNATTENUATED,
                        "!light->IsOmni() || light->GetFarDist() == UNATTENUATING_NEAR_DIST");
        if (!Take(g, light)) return false;
    }
    if (zone->m_partition && g->includeOmni) {
        const GrBound* b = g->bound;
        MathRect rect = {b->m_center.x - b->m_sphereRadius, b->m_center.y - b->m_sphereRadius,
                         b->m_center.x + b->m_sphereRadius, b->m_center.y + b->m_sphereRadius};
        PartitionRange range;
        PartitionRectToCells(zone->m_partition, &range, &rect);
        PartitionQueryRect(zone->m_partition, &range);
        uint32_t stamp = ++s_slots.queryStamp;
        // Collected first: assigning a slot writes to the queue, never to the partition,
        // but the query array is the partition's and a stamp marks each light once.
        static Array<CIGrLight*> s_found;  // reused: a draw allocates only when it grows
        Array<CIGrLight*>& found = s_found;
        found.SetCount(0);
        const Array<PartitionCell*>& cells = zone->m_partition->m_query;
        for (uint32_t c = 0; c < cells.Count(); ++c)
            for (IPartition::Tag* tag = cells[c]->m_tags.Head(); tag; tag = cells[c]->m_tags.Next(tag)) {
                CIGrLight* light = static_cast<CIGrLight*>(tag->m_item);
                if (light->m_queryStamp == stamp) continue;
                light->m_queryStamp = stamp;
                found.Add(light);
            }
        for (uint32_t i = 0; i < found.Count(); ++i)
            if (!Take(g, found[i])) return false;
    }
    return true;
}

}  // namespace

void IGrLight::ReleaseSlot(CIGrLight* light) {
    ASSERT_TEXT(light->m_slot < GR_LIGHT_SLOTS, "bit < BIT_COUNT");
    if (s_slots.light[light->m_slot] != light) return;
    s_slots.light[light->m_slot] = nullptr;
    MoveToHead(light->m_slot);
}

bool IGrLightGather(uint32_t deviceId, CIGrLightZone* modelZone, CIGrLightZone* extraZone, const GrBound* bound,
                    bool includeOmni, uint32_t* drawMask, uint32_t* batchMask) {
    *drawMask = 0;
    Gathering g = {deviceId, bound, includeOmni, drawMask, batchMask, 0};
    if (extraZone && !GatherZone(&g, extraZone)) return false;
    CIGrLightZone* zone = modelZone ? modelZone : IGrLightZoneGetCurrent();
    if (zone && !GatherZone(&g, zone)) return false;
    CIGrLightZone* defaultZone = IGrLight::DefaultZone();
    if (defaultZone && zone != defaultZone && !(zone && (zone->m_flags & GR_LIGHT_ZONE_EXCLUSIVE)) &&
        !GatherZone(&g, defaultZone))
        return false;
    if (g.count > s_slots.frameMax) s_slots.frameMax = g.count;
    return true;
}

uint32_t IGrLightGetState() { return 0; }

void IGrLightResetSlots() {
    for (uint32_t i = GR_LIGHT_SLOTS; i-- > 0;) {
        uint32_t slot = s_slots.order[i];
        if (!s_slots.light[slot]) break;
        s_slots.light[slot] = nullptr;
    }
}

void IGrLightEndFrame() {
    IGrPerfAddCounter(GR_COUNTER_LIGHTS, s_slots.frameMax);
    s_slots.frameMax = 0;
}
