/*
 * Keeps scene lights filed where a draw can find them: in their zone's list, or in its spatial
 * grid when they are enabled omni lights with a finite range. Setters store the new value and
 * release the light's back-end slot, so that its data is sent again when it is next gathered;
 * those that change enabling, position or range also file the light again through Place. Ordinary
 * lights hold a reference on their zone, while a cloned zone holds references on its lights
 * instead. The default and current zones are state shared by all calls.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModel.h"  // the zones' access key, which models resolve too
#include "Engine/Gr/GrTransform.h"

// Lights and zones: creation, the setters, placing a light in its zone's list or
// partition, partitions and zone copies. The default and current zone pointers hold no
// reference: a zone clears them when it goes.

namespace {

// Made by GrLightCreate and null again once that zone is destroyed, so it can be null at any time
// between lights.
CIGrLightZone* s_defaultZone = nullptr;
CIGrLightZone* s_currentZone = nullptr;

// The top byte is ignored. With intensity 2 and the word 0xFF204080, out becomes 2 x 128 / 255 =
// 1.004, 2 x 64 / 255 = 0.502 and 2 x 32 / 255 = 0.251; values above 1 are not clamped.
void ReadColor(float out[3], const uint32_t* color, float intensity) {
    // Blue, green, red: the word's bytes in memory order.
    for (uint32_t channel = 0; channel < 3; ++channel)
        out[channel] = intensity * (float)((*color >> (8 * channel)) & 0xFF) / 255.0f;
}

CIGrLight* LightFromHandle(HGrLight light) {
    CIGrLight* ptr = static_cast<CIGrLight*>(HandleGet(HandleOf(light), GR_LIGHT_KEY));
    ASSERT(ptr);
    return ptr;
}

CIGrLightZone* ZoneOrDefault(HGrLightZone zone) {
    if (!zone) {
        ASSERT_TEXT(s_defaultZone, "zonePtr");
        return s_defaultZone;
    }
    return IGrLightZoneFromHandle(zone);
}

// The grid is flat: height is left out, and the far distance serves as the radius around x and y.
// Callers must keep unattenuated lights out, since their radius is infinite.
void PartitionAdd(CIGrLightZone* zone, CIGrLight* light) {
    MathVec2 point = {light->m_position.x, light->m_position.y};
    PartitionInsertPoint(zone->m_partition, light, &point, light->m_farDist);
    light->m_inPartition = true;
}

// Does nothing for a light that is not in the grid, so callers need not check first. The flag, not
// a search, decides this, and must change together with the grid.
void PartitionLeave(CIGrLightZone* zone, CIGrLight* light) {
    if (!light->m_inPartition) return;
    PartitionRemove(zone->m_partition, light);
    light->m_inPartition = false;
}

// A light with no reference yet, in zone; the caller places it.
CIGrLight* NewLight(CIGrLightZone* zone, uint32_t type, bool ownedByZone) {
    ASSERT(type < GR_LIGHTTYPES);
    CIGrLight* light = new CIGrLight;
    light->m_zone = zone;
    light->m_ownedByZone = ownedByZone;
    light->m_type = type;
    // A light owned by its zone takes no reference, because the zone already holds one on it;
    // references both ways would keep the pair alive for good.
    if (!ownedByZone) zone->AddRef();
    return light;
}

// The light is filed with its default position and range here; later setter calls move it as
// needed.
HGrLight NewHandle(CIGrLight* light) {
    IGrLight::ReleaseSlot(light);
    IGrLight::Place(light);
    return (HGrLight)HandleCreate(light, "HGrLight", GR_LIGHT_KEY, nullptr, nullptr);
}

// The lights in a zone's partition, each once.
void PartitionLights(CIGrLightZone* zone, Array<CIGrLight*>* found) {
    PartitionRange range;
    PartitionRectToCells(zone->m_partition, &range, &zone->m_partitionBounds);
    PartitionQueryRect(zone->m_partition, &range);
    // This array belongs to the partition and holds the last query's cells, so the lights are
    // gathered into the caller's own array, which stays valid while they are removed from the
    // grid.
    const Array<PartitionCell*>& cells = zone->m_partition->m_query;
    for (uint32_t c = 0; c < cells.Count(); ++c)
        for (IPartition::Tag* tag = cells[c]->m_tags.Head(); tag; tag = cells[c]->m_tags.Next(tag)) {
            CIGrLight* light = static_cast<CIGrLight*>(tag->m_item);
            bool seen = false;
            // A light whose range spans several cells has a tag in each, hence the search for
            // duplicates. Its cost grows with the square of the number of lights.
            for (uint32_t i = 0; i < found->Count(); ++i) seen |= (*found)[i] == light;
            if (!seen) found->Add(light);
        }
}

void SetPartition(CIGrLightZone* zone, const MathRect* rect, uint32_t chunkTiles) {
    if (zone->m_partition) {
        // The old grid's lights go back to the list first, or replacing a grid would lose
        // them; the loop below moves them into the new one.
        Array<CIGrLight*> held;
        PartitionLights(zone, &held);
        for (uint32_t i = 0; i < held.Count(); ++i) {
            PartitionLeave(zone, held[i]);
            zone->m_lights.Link(held[i], LIST_LINK_BEFORE, nullptr);
        }
        delete zone->m_partition;
    }
    zone->m_partition = new Partition;
    // Tells the partition where in a light its own link data lies; set before any light is
    // inserted.
    zone->m_partition->m_itemOffset = LINK_OFFSET(CIGrLight, m_partItem);
    PartitionCreate(zone->m_partition, rect, chunkTiles);
    // Kept because PartitionLights queries this rectangle to find the grid's lights again, and a
    // clone builds its grid from it.
    zone->m_partitionBounds = *rect;
    zone->m_cellSize = chunkTiles;
    for (CIGrLight* light = zone->m_lights.Head(); light;) {
        // Read before the light can be unlinked, as unlinking loses its place in the list.
        // Directional and unattenuated lights stay where they are.
        CIGrLight* next = zone->m_lights.Next(light);
        if (light->IsOmni() && light->m_farDist != GR_LIGHT_UNATTENUATED) {
            zone->m_lights.Unlink(light);
            PartitionAdd(zone, light);
        }
        light = next;
    }
}

// Every light a zone knows of, in list order then partition order, each once.
template <typename F>
void ForEachLight(CIGrLightZone* zone, F visit) {
    // Disabled lights are in neither the list nor the grid, so they are not visited. The visitor
    // must not refile lights of this zone during the list walk.
    for (CIGrLight* light = zone->m_lights.Head(); light; light = zone->m_lights.Next(light)) visit(light);
    if (!zone->m_partition) return;
    Array<CIGrLight*> found;
    PartitionLights(zone, &found);
    for (uint32_t i = 0; i < found.Count(); ++i) visit(found[i]);
}

}  // namespace

// --- Objects -----------------------------------------------------------------------------

CIGrLight::~CIGrLight() {
    // Its slot entry must not outlive it: a new light at the same address would otherwise
    // be taken for this one and never be sent.
    IGrLight::ReleaseSlot(this);
    m_zoneLink.Unlink();
    // The zone is released last: that may destroy it, and leaving the grid still needs it.
    if (m_inPartition) PartitionLeave(m_zone, this);
    if (!m_ownedByZone) m_zone->Release();
}

CIGrLightZone::CIGrLightZone() : m_lights(LINK_OFFSET(CIGrLight, m_zoneLink)) {}

CIGrLightZone::~CIGrLightZone() {
    // Tested before the default pointer is cleared, so that a dying current zone falls back to the
    // default one, or to null when it is the default itself.
    if (s_currentZone == this) s_currentZone = s_defaultZone == this ? nullptr : s_defaultZone;
    if (s_defaultZone == this) s_defaultZone = nullptr;
    // The lights of a copy go with it; they hold no reference on the zone.
    for (uint32_t i = 0; i < m_owned.Count(); ++i) m_owned[i]->Release();
    // By now the owned lights have left the grid in their destructors, which is why the partition
    // is deleted last.
    m_owned.SetCount(0);
    m_lights.UnlinkAll();
    delete m_partition;
}

CIGrLightZone* IGrLight::DefaultZone() { return s_defaultZone; }

// Files a light by its present state, so it must run after enabling, position or range changes. In
// a partitioned zone, an omni light with far distance 500 goes to the grid; raising that to
// infinity brings it back to the list.
void IGrLight::Place(CIGrLight* light) {
    CIGrLightZone* zone = light->m_zone;
    if (!light->m_enabled) {
        light->m_zoneLink.Unlink();
        if (zone->m_partition && light->IsOmni()) PartitionLeave(zone, light);
        return;
    }
    if (zone->m_partition && light->IsOmni()) {
        if (light->m_farDist == GR_LIGHT_UNATTENUATED) {
            PartitionLeave(zone, light);
        } else {
            light->m_zoneLink.Unlink();
            PartitionAdd(zone, light);
            return;
        }
    }
    // The two kinds are linked at opposite ends, which keeps them grouped within the one list.
    if (light->IsOmni())
        zone->m_lights.Link(light, LIST_LINK_BEFORE, nullptr);
    else
        zone->m_lights.Link(light, LIST_LINK_AFTER, nullptr);
}

// --- Lights ------------------------------------------------------------------------------

HGrLight GrLightCreate(uint32_t type, const uint32_t* color, float intensity) {
    ASSERT(PropIsInteractive());
    ASSERT(type < GR_LIGHTTYPES);
    // No handle or reference is taken for this zone here; the light's own reference keeps it
    // alive. The light joins the default zone even when another zone is current.
    if (!s_defaultZone) s_defaultZone = new CIGrLightZone;
    if (!s_currentZone) s_currentZone = s_defaultZone;
    CIGrLight* light = NewLight(s_defaultZone, type, false);
    ReadColor(light->m_color, color, intensity);
    return NewHandle(light);
}

HGrLight GrLightCreateInZone(HGrLightZone zone, uint32_t type, const uint32_t* color, float intensity) {
    ASSERT(PropIsInteractive());
    ASSERT(type < GR_LIGHTTYPES);
    CIGrLight* light = NewLight(IGrLightZoneFromHandle(zone), type, false);
    ReadColor(light->m_color, color, intensity);
    return NewHandle(light);
}

void GrLightEnable(HGrLight light) {
    CIGrLight* ptr = LightFromHandle(light);
    // An unchanged state returns early, so the light keeps its slot and is not sent again.
    if (ptr->m_enabled) return;
    ptr->m_enabled = 1;
    IGrLight::Place(ptr);
    IGrLight::ReleaseSlot(ptr);
}

void GrLightDisable(HGrLight light) {
    CIGrLight* ptr = LightFromHandle(light);
    if (!ptr->m_enabled) return;
    ptr->m_enabled = 0;
    IGrLight::Place(ptr);
    IGrLight::ReleaseSlot(ptr);
}

void GrLightSetColor(HGrLight light, const uint32_t* color, float intensity) {
    CIGrLight* ptr = LightFromHandle(light);
    ReadColor(ptr->m_color, color, intensity);
    IGrLight::ReleaseSlot(ptr);
}

void GrLightSetDualColor(HGrLight light, const uint32_t* color, float intensity) {
    CIGrLight* ptr = LightFromHandle(light);
    ReadColor(ptr->m_dualColor, color, intensity);
    IGrLight::ReleaseSlot(ptr);
}

void GrLightSetDirection(HGrLight light, const MathVec3* direction, bool transform) {
    CIGrLight* ptr = LightFromHandle(light);
    ASSERT(ptr->m_type == GR_LIGHT_DIRECTIONAL);
    MathVec3 v = *direction;
    if (transform) GrMatrixTransformVector(GrTransformGetCurrent(GR_TRANSFORM_WORLD), &v, direction);
    MathNormalize3(&v);
    // Directional lights keep their direction in the position field. No refiling follows, since
    // they are never put in the grid.
    ptr->m_position = v;
    IGrLight::ReleaseSlot(ptr);
}

void GrLightSetPosition(HGrLight light, const MathVec3* position, bool transform) {
    CIGrLight* ptr = LightFromHandle(light);
    ASSERT(ptr->m_type != GR_LIGHT_DIRECTIONAL);
    MathVec3 p = *position;
    if (transform) GrMatrixTransformPoint(GrTransformGetCurrent(GR_TRANSFORM_WORLD), &p, position);
    // Compared after the transform, so the same local point under a moved world transform still
    // counts as a change.
    if (p.x == ptr->m_position.x && p.y == ptr->m_position.y && p.z == ptr->m_position.z) return;
    ptr->m_position = p;
    IGrLight::ReleaseSlot(ptr);
    IGrLight::Place(ptr);
}

void GrLightSetRange(HGrLight light, float nearDist, float farDist) {
    CIGrLight* ptr = LightFromHandle(light);
    ASSERT(ptr->m_type != GR_LIGHT_DIRECTIONAL);
    if (nearDist == ptr->m_nearDist && farDist == ptr->m_farDist) return;
    ptr->m_nearDist = nearDist;
    ptr->m_farDist = farDist;
    IGrLight::ReleaseSlot(ptr);
    // A new far distance can move the light between list and grid as well as change the cells it
    // covers. A disabled light only stores the values and is filed with them when enabled.
    IGrLight::Place(ptr);
}

// --- Zones -------------------------------------------------------------------------------

CIGrLightZone* IGrLightZoneFromHandle(HGrLightZone zone) {
    CIGrLightZone* ptr = static_cast<CIGrLightZone*>(HandleGet(HandleOf(zone), GR_LIGHT_ZONE_KEY));
    ASSERT_TEXT(ptr, "zonePtr");
    return ptr;
}

void IGrLightZoneAddRef(CIGrLightZone* zone) { zone->AddRef(); }
void IGrLightZoneRelease(CIGrLightZone* zone) { zone->Release(); }
CIGrLightZone* IGrLightZoneGetCurrent() { return s_currentZone; }

HGrLightZone GrLightZoneCreate(uint32_t flags) {
    ASSERT(PropIsInteractive());
    CIGrLightZone* zone = new CIGrLightZone;
    zone->m_flags = flags;
    return (HGrLightZone)HandleCreate(zone, "HGrLightZone", GR_LIGHT_ZONE_KEY, nullptr, nullptr);
}

void GrLightZoneSetCurrent(HGrLightZone zone) { s_currentZone = IGrLightZoneFromHandle(zone); }
// Leaves no current zone when there is no default; the next GrLightCreate then sets both.
void GrLightZoneResetCurrent() { s_currentZone = s_defaultZone; }

void GrLightZoneSetPartition(HGrLightZone zone, const MathRect* rect, uint32_t chunkTiles) {
    SetPartition(ZoneOrDefault(zone), rect, chunkTiles);
}

CIGrLightZone* IGrLightZoneClone(CIGrLightZone* zone) {
    CIGrLightZone* copy = new CIGrLightZone;
    copy->m_flags = zone->m_flags;
    copy->m_cellSize = zone->m_cellSize;
    copy->m_partitionBounds = zone->m_partitionBounds;
    // The grid is made while the copy is still empty, so that Place below can put each light
    // straight into it.
    if (zone->m_partition) SetPartition(copy, &zone->m_partitionBounds, zone->m_cellSize);
    ForEachLight(zone, [copy](CIGrLight* source) {
        CIGrLight* light = NewLight(copy, source->m_type, true);
        MemCopy(light->m_color, source->m_color, sizeof(light->m_color));
        MemCopy(light->m_dualColor, source->m_dualColor, sizeof(light->m_dualColor));
        light->m_position = source->m_position;
        light->m_nearDist = source->m_nearDist;
        light->m_farDist = source->m_farDist;
        light->m_enabled = source->m_enabled;
        light->m_slot = source->m_slot;
        // This is the reference that the zone's destructor releases through m_owned.
        light->AddRef();
        copy->m_owned.Add(light);
        // Comes after the fields are copied, because Place reads the enabled state, position and
        // range.
        IGrLight::Place(light);
    });
    copy->AddRef();
    return copy;
}
