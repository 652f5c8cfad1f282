// Lightning: bolts between source points and target points, drawn as camera-facing textured
// ribbons. Each source fires at its own period at one enabled target chosen at random; both
// ends scatter around their anchors, the path is a jagged line of random midpoint offsets,
// and every bolt takes a new shape at the restrike rate. Models create one object per
// lightning record and move its sources and targets to their bones every frame. The object
// is dynamic geometry that writes its vertices in its own space. Interactive thread only;
// all randomness is the thread's RandCrt.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HGrLightning);  // access key 'grgm' (shared by all geometry handles)

// Creation flags.
constexpr uint32_t GR_LIGHTNING_PHASE_OFFSET = 0x1;  // each bolt's own phase shifts its texture
// Targets per object: target masks have 32 bits.
constexpr uint32_t GR_LIGHTNING_MAX_TARGETS = 32;

// Where an end point lands around its anchor.
enum GrLightningShape : uint32_t {
    GR_LIGHTNING_SHAPE_RING,        // in the object's XY plane, at a radius in the range
    GR_LIGHTNING_SHAPE_HEMISPHERE,  // a random vector in the range, turned towards the other end
    GR_LIGHTNING_SHAPE_BALL,        // a random vector in the range
    GR_LIGHTNING_SHAPES
};

// --- Building ------------------------------------------------------------------------------

// lifetime {min, max} seconds (min <= max); restrikeRate reshapes every bolt that often per
// second (0 never); numSegments (at least 1) is the pieces per bolt; the texture scrolls at
// scrollRate and repeats every textureLength units along the bolt; halfWidth is the ribbon's;
// jitter scales the sideways offsets (fractions of the bolt's length). Null, logged, for 0
// segments: a bolt needs at least one. The caller closes the handle.
HGrLightning GrLightningCreate(int32_t transformIndex, const float lifetime[2], float restrikeRate,
                               uint32_t numSegments, float scrollRate, float textureLength, float halfWidth,
                               float jitter, uint32_t flags);
// Returns the source's index. period in seconds (0.01 at least); range {min, max} for the
// shape; targetMask bit i lets the source strike target i. The first firing comes after a
// random part of the period, so sources added together do not fire in step.
uint32_t GrLightningAddSource(HGrLightning lightning, uint32_t shape, float period, const float range[2],
                              const float position[3], uint32_t targetMask);
// At most GR_LIGHTNING_MAX_TARGETS (fatal "m_targets.Count() < 32").
void GrLightningAddTarget(HGrLightning lightning, uint32_t shape, const float range[2], const float position[3]);
// Colour keys over a bolt's age (seconds, non-decreasing); fewer than 2 keys: one colour.
void GrLightningSetColorRamp(HGrLightning lightning, uint32_t keyCount, const float* keyTimes,
                             const uint32_t* keyColors);

// --- Every frame -----------------------------------------------------------------------------

// Replace a source's or target's settings; the live bolts' ends move with the position, their
// shapes stay. The source's firing timer is kept.
void GrLightningSetSource(HGrLightning lightning, uint32_t index, uint32_t shape, float period, const float range[2],
                          const float position[3], uint32_t targetMask);
void GrLightningSetTarget(HGrLightning lightning, uint32_t index, uint32_t shape, const float range[2],
                          const float position[3]);
// Ages, restrikes and fires (dt seconds, at most 1 counted). Bit i of the masks enables source
// or target i for this update. 1 when bolts exist afterwards.
uint32_t GrLightningUpdate(HGrLightning lightning, float dt, uint32_t sourceMask, uint32_t targetMask);
