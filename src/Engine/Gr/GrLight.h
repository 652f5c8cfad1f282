// Scene lights and light zones. A light is directional or omni (a point with a range), with
// a colour and a second colour for the shaders' dual-lighting term. Lights live in zones:
// the default zone made with the first light, and zones that models are attached to; a
// zone may keep its ranged omni lights in a spatial partition so that a draw finds them by
// area. For every lit draw the renderer gathers the lights touching its bound and maps each
// to one of 32 back-end light slots; a light's data crosses to the back end (command 29)
// only when its slot does not already hold it. Interactive thread only; reference counts
// are atomic.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HGrLight);      // access key 'grlt'
HANDLE_TYPE(HGrLightZone);  // access key GR_LIGHT_ZONE_KEY
constexpr uint32_t GR_LIGHT_ZONE_KEY = HandleKey('g', 'r', 'l', 'z');
struct GrBound;
struct MathRect;
struct MathVec3;

// --- Lights ----------------------------------------------------------------------------------
// Colours are ARGB words read as blue, green, red, each channel intensity x byte / 255.
// Every operation on a handle that does not resolve is fatal ("ptr"). The caller closes
// the handles it gets.

// In the default zone (made on first use, and made current when no zone is current).
// Fatal: a type of GR_LIGHTTYPES or more.
HGrLight GrLightCreate(uint32_t type, const uint32_t* color, float intensity);
// In a given zone (fatal "zonePtr" when the handle does not resolve).
HGrLight GrLightCreateInZone(HGrLightZone zone, uint32_t type, const uint32_t* color, float intensity);
void GrLightEnable(HGrLight light);
void GrLightDisable(HGrLight light);
void GrLightSetColor(HGrLight light, const uint32_t* color, float intensity);
void GrLightSetDualColor(HGrLight light, const uint32_t* color, float intensity);
// Directional lights only (fatal otherwise). With transform set the vector is rotated by
// the current world transform; the result is normalised.
void GrLightSetDirection(HGrLight light, const MathVec3* direction, bool transform);
// Omni lights only (fatal otherwise). With transform set the point goes through the
// current world transform. Unchanged values change nothing (the light keeps its slot).
void GrLightSetPosition(HGrLight light, const MathVec3* position, bool transform);
// Omni lights only. A far distance of +infinity means unattenuated: such a light touches
// every draw; a finite one in a partitioned zone is found through the partition.
void GrLightSetRange(HGrLight light, float nearDist, float farDist);

// --- Zones -----------------------------------------------------------------------------------

HGrLightZone GrLightZoneCreate(uint32_t flags);  // GR_LIGHT_ZONE_*
void GrLightZoneSetCurrent(HGrLightZone zone);
void GrLightZoneResetCurrent();  // back to the default zone
// Replaces a zone's partition (null: the default zone, fatal when there is none) with a
// grid over rect of cells chunkTiles x 96 units, and moves the zone's ranged omni lights
// into it. The partition's own limits on chunkTiles and the grid size are fatal.
void GrLightZoneSetPartition(HGrLightZone zone, const MathRect* rect, uint32_t chunkTiles);

// --- Engine side (models and the device's drawing) --------------------------------------------

class CIGrLightZone;
CIGrLightZone* IGrLightZoneFromHandle(HGrLightZone zone);  // fatal ("zonePtr") for none
void IGrLightZoneAddRef(CIGrLightZone* zone);
void IGrLightZoneRelease(CIGrLightZone* zone);
// The current zone, or null before any light or zone was made current. No reference added.
CIGrLightZone* IGrLightZoneGetCurrent();
// A new zone (one reference, no handle) with the same flags and partition and a copy of
// every light. The copies belong to the new zone and go with it.
CIGrLightZone* IGrLightZoneClone(CIGrLightZone* zone);

// Gathers the lights that touch a draw's bound: from the extra zone when given, from the
// model's zone (else the current zone), then from the default zone unless that zone is the
// default or exclusive. Each light gets a slot not yet used by the batch (its bit goes into
// *batchMask and *drawMask); a light whose slot did not hold it is sent to the device
// (command 29, frame queue). False when the batch runs out of slots: the caller then
// starts a new batch (batch mask 0) and gathers again.
bool IGrLightGather(uint32_t deviceId, CIGrLightZone* modelZone, CIGrLightZone* extraZone, const GrBound* bound,
                    bool includeOmni, uint32_t* drawMask, uint32_t* batchMask);
// The word every draw batch header carries (its ambient colour); the lights set none.
uint32_t IGrLightGetState();
// Forgets every slot assignment, so each light is sent again when next gathered. The
// device calls it whenever a pass's commands go to the back end.
void IGrLightResetSlots();
// Adds the most lights one draw took this frame to GR_COUNTER_LIGHTS and starts afresh.
void IGrLightEndFrame();

// --- Constants -------------------------------------------------------------------------------

enum : uint32_t {
    GR_LIGHT_DIRECTIONAL = 0,
    GR_LIGHT_OMNI = 1,
    GR_LIGHTTYPES
};
constexpr uint32_t GR_LIGHT_ZONE_EXCLUSIVE = 0x1;  // its draws skip the default zone's lights
constexpr uint32_t GR_LIGHT_SLOTS = 32;            // the back ends' light table
constexpr uint32_t GR_LIGHT_KEY = HandleKey('g', 'r', 'l', 't');
