// The light and zone objects and what the light files share. Interactive thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Services/Partition/Partition.h"

// A far distance of +infinity: the light is not attenuated and touches every draw.
constexpr float GR_LIGHT_UNATTENUATED = std::numeric_limits<float>::infinity();

class CIGrLight : public CRefObj {
public:
    ~CIGrLight() override;  // leaves its zone, the partition and the slot table

    bool IsOmni() const { return m_type != GR_LIGHT_DIRECTIONAL; }

    CIGrLightZone* m_zone = nullptr;
    bool m_ownedByZone = false;  // a zone copy's light: the zone holds it, not the reverse
    uint32_t m_type = GR_LIGHT_DIRECTIONAL;
    float m_color[3] = {};      // blue, green, red
    float m_dualColor[3] = {};  // blue, green, red
    MathVec3 m_position = {};   // omni: world position; directional: unit direction
    float m_nearDist = GR_LIGHT_UNATTENUATED;
    float m_farDist = GR_LIGHT_UNATTENUATED;
    uint32_t m_enabled = 1;
    uint32_t m_slot = 0;  // the slot last assigned; its entry may name another light by now
    CLink m_zoneLink;
    PartitionItem m_partItem;
    bool m_inPartition = false;
    uint32_t m_queryStamp = 0;  // the partition query that last found it
};

class CIGrLightZone : public CRefObj {
public:
    CIGrLightZone();
    ~CIGrLightZone() override;

    // Enabled lights not in the partition: directional ones first, omni ones after.
    List<CIGrLight> m_lights;
    uint32_t m_flags = 0;
    uint32_t m_cellSize = 0;  // chunk tiles of the partition's cells
    Partition* m_partition = nullptr;
    MathRect m_partitionBounds = {};
    Array<CIGrLight*> m_owned;  // a copy's lights, one reference each
};

namespace IGrLight {

CIGrLightZone* DefaultZone();
// Gives up the light's slot entry when it still names the light: its data is sent again
// the next time it is gathered.
void ReleaseSlot(CIGrLight* light);
// Puts an enabled light into its zone's list or partition; takes a disabled one out.
void Place(CIGrLight* light);

}  // namespace IGrLight
