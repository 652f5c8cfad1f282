// The reverb object: the settings of one reverb (the system's global and ambient reverbs,
// or a caller's 3-D zone) in four instances, each with its property record, an optional
// reverb unit and a per-channel table of send properties and wet levels that software
// channels read for their sends. Zones weigh by distance from their centre; the system's
// ambient pass blends the properties of kind-2 zones at the listener into its ambient
// reverb. Used on the thread that drives the system.
// The reverb unit is the registered effect of type 18 ("SFX Reverb"); a registry without it
// makes CreateInstanceUnit answer MIX_ERR_PLUGIN_MISSING, and the records, tables, zones
// and blends work without it.
#pragma once

#include <cstdint>

#include "Mixer/MixChannelReal.h"
#include "Mixer/MixList.h"
#include "Mixer/MixSystem.h"
#include "Mixer/Mixer.h"

namespace IMixer {

class DSPConnectionI;
class DSPI;
class OcclusionManager;

constexpr int32_t REVERB_INSTANCES = 4;
constexpr int32_t REVERB_UNIT_TYPE = 18;  // the "SFX Reverb" effect
constexpr int32_t REVERB_BLEND_FIELDS = 14;

enum : int32_t {
    REVERB_KIND_SENDS = 1,  // a zone with units of its own that channels send to by weight
    REVERB_KIND_BLEND = 2,  // a zone blended into the system's ambient reverb
};

struct MixReverbChannelEntry {
    MixChannelReverb m_properties;
    DSPConnectionI* m_connection;
    float m_wet;
};

struct MixReverbInstance {
    DSPI* m_unit = nullptr;
    MixReverbChannelEntry* m_channels = nullptr;  // one per system channel
    MixReverbProperties m_properties = {};
};

class ReverbI {
public:
    ReverbI() { m_link.m_owner = this; }
    ~ReverbI();

    // Releases what exists and starts over with the default properties in all four
    // instances and instance 0's table. `builtIn` marks the system's own two reverbs.
    MIX_RESULT Init(SystemI* system, bool is3D, int32_t kind, bool builtIn);
    // Frees the tables and units and leaves the system's list.
    MIX_RESULT Release();
    MIX_RESULT CreateInstanceUnit(int32_t instance);
    MIX_RESULT ReleaseInstanceUnit(int32_t instance);
    // Stores the record clamped (its m_instance picks the instance) and sends the unit
    // the parameters that changed. MIX_ERR_REVERB_INSTANCE outside 0..3.
    MIX_RESULT SetProperties(const MixReverbProperties* properties);
    // The instance named by properties->m_instance.
    MIX_RESULT GetProperties(MixReverbProperties* properties);
    MIX_RESULT SetChannelProperties(int32_t instance, int32_t channel, const MixChannelReverb* properties,
                                    DSPConnectionI* connection);
    MIX_RESULT GetChannelProperties(int32_t instance, int32_t channel, MixChannelReverb* properties,
                                    DSPConnectionI** connection);
    MIX_RESULT SetChannelWetLevel(int32_t instance, int32_t channel, float wet);
    MIX_RESULT GetChannelWetLevel(int32_t instance, int32_t channel, float* wet);
    // A zone's sphere: full inside `minimum`, none beyond `maximum`.
    MIX_RESULT Set3DAttributes(const MixVector* centre, float minimum, float maximum);
    MIX_RESULT Get3DAttributes(MixVector* centre, float* minimum, float* maximum);
    MIX_RESULT SetActive(bool active);
    MIX_RESULT GetActive(bool* active);
    MIX_RESULT SetEnabled(bool enabled);
    // Gain 10^(-3t) and weight 1 - t between minimum and maximum (t = 0..1 across them).
    void GetZoneWeight(const MixVector& position, float* gain, float* weight) const;

    // The ambient blend: millibel fields add as e^(0.002 mB), times and factors as
    // themselves, reference frequencies as logarithms, each times the weight.
    static void Accumulate(float* sums, const MixReverbProperties& properties, float weight);
    static void AccumulateRoom(float* sums, const MixReverbProperties& properties, float weight);
    static void ResolveBlend(MixReverbProperties* out, const float* sums, float scale);

    MixLink m_link;  // in the system's list of reverbs
    MixReverbInstance m_instances[REVERB_INSTANCES];
    SystemI* m_system = nullptr;
    float m_presenceGain = 0;  // kind 1: the zone's gain at the listener
    bool m_enabled = false, m_is3D = false, m_active = true;
    bool m_ambientSet = false;  // the system's flag: a caller set the ambient reverb
    int32_t m_kind = 0;
    MixVector m_centre = {};
    float m_minimum = 0, m_maximum = 0, m_span = 0;

private:
    MIX_RESULT CheckChannel(int32_t instance, int32_t channel);
    MIX_RESULT MakeTable(int32_t instance);
    MIX_RESULT Apply(int32_t instance, const MixReverbProperties& old, bool force);
};

// The system's ambient pass over its user zones, at the listener: kind-1 zones get their
// presence gain; kind-2 zones (weight at least 0.001) are blended, filled up to weight 1
// with `ambient`'s own properties, into *blended. `occlusion` (may be null) lowers what a
// zone gives by the geometry between the listener and its centre. Returns whether a blend
// was made (only when ambientSet).
bool ReverbBlendZones(ReverbI* const* zones, int32_t count, const MixReverbProperties& ambient,
                      const MixVector& listener, OcclusionManager* occlusion, bool ambientSet,
                      MixReverbProperties* blended);

}  // namespace IMixer
