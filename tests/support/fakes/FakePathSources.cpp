/*
 * Hands the path bloat its source data from plain vectors owned by the test. Each function casts
 * the opaque pointer back to the record that the matching handle function in the header cast away,
 * so a pointer to a real terrain, props set or zones must not come here.
 */
#include "support/fakes/FakePathSources.h"

#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Terrain/TrnMap.h"

void TrnMapExportHeights(TrnTerrain* terrain, uint32_t dims[2], Array<float>* heights) {
    const FakePathTerrain* t = (const FakePathTerrain*)terrain;
    // The size and the samples are separate fields, so the test must keep width times height equal
    // to the number of heights.
    dims[0] = t->width;
    dims[1] = t->height;
    heights->AddN(t->heights.data(), (uint32_t)t->heights.size());
}

void PropsGetOutlines(const PropsSet* props, Array<PropsOutlineVertex>* vertices, Array<MathVec2>* portalPoints) {
    const FakePathProps* p = (const FakePathProps*)props;
    vertices->AddN(p->vertices.data(), (uint32_t)p->vertices.size());
    portalPoints->AddN(p->portalPoints.data(), (uint32_t)p->portalPoints.size());
}

const uint16_t* PropsGetOutlineOwners(const PropsSet* props, uint32_t* count) {
    const FakePathProps* p = (const FakePathProps*)props;
    *count = (uint32_t)p->owners.size();
    // Points into the record's vector, so it holds until the test changes or destroys that vector.
    return p->owners.data();
}

void ZnGetPlacements(ZnZones* zones, uint32_t, uint32_t, Array<ZnPlacement>* out) {
    const FakePathZones* z = (const FakePathZones*)zones;
    out->AddN(z->placements.data(), (uint32_t)z->placements.size());
}
