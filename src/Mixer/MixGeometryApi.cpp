// The geometry entry points: handle checks and forwarding to the system's world.
#include "Mixer/Mixer.h"
#include "Mixer/MixGeometry.h"
#include "Mixer/MixSystem.h"

using namespace IMixer;

// The handle is cleared before the system is checked, so a refused system leaves null in it.
MIX_RESULT MixSystemCreateGeometry(HMixSystem system, HMixGeometry* geometry) {
    if (!geometry) return MIX_ERR_BAD_PARAM;
    *geometry = nullptr;
    MIX_RESULT r = MixValidateSystem(system);
    if (r != MIX_OK) return r;
    return system->CreateGeometry(geometry);
}

// The handle is used directly as the object's pointer and only null is refused, so it must not be
// used again after MixGeometryRelease.
MIX_RESULT MixGeometryAddPolygon(HMixGeometry geometry, float directOcclusion, float reverbOcclusion, bool doubleSided,
                                 int32_t count, const MixVector* vertices, int32_t* index) {
    if (!geometry) return MIX_ERR_BAD_HANDLE;
    return geometry->AddPolygon(directOcclusion, reverbOcclusion, doubleSided, count, vertices, index);
}

// The position arrives by pointer but is passed on by reference, so null has to be caught before
// it is dereferenced.
MIX_RESULT MixGeometrySetPosition(HMixGeometry geometry, const MixVector* position) {
    if (!geometry) return MIX_ERR_BAD_HANDLE;
    if (!position) return MIX_ERR_BAD_PARAM;
    return geometry->SetPosition(*position);
}

MIX_RESULT MixGeometrySetActive(HMixGeometry geometry, bool active) {
    if (!geometry) return MIX_ERR_BAD_HANDLE;
    return geometry->SetActive(active);
}

MIX_RESULT MixGeometryRelease(HMixGeometry geometry) {
    if (!geometry) return MIX_ERR_BAD_HANDLE;
    return geometry->Release();
}
