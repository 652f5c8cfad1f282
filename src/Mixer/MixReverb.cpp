// Reverb records, instances, zones and the ambient blend.
#include "Mixer/MixReverb.h"

#include <cmath>
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixGeometry.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixPlugin.h"

namespace IMixer {

namespace {
// Limits v to lo..hi. The first test is written as !(v >= lo) so that a NaN, which fails every
// comparison, comes out as lo instead of passing through.
template <class T>
T ReverbClamp(T v, T lo, T hi) {
    return !(v >= lo) ? lo : v > hi ? hi : v;
}

// Works on a copy and leaves m_instance alone, so the caller must have checked that index already.
// The lower limit of -1 for m_environment has to stay, since Apply and ReverbBlendZones both read
// -1 as the off setting.
MixReverbProperties ReverbClampAll(const MixReverbProperties& in) {
    MixReverbProperties r = in;
    r.m_environment = ReverbClamp(r.m_environment, -1, 25);
    r.m_envSize = ReverbClamp(r.m_envSize, 1.0f, 100.0f);
    r.m_envDiffusion = ReverbClamp(r.m_envDiffusion, 0.0f, 1.0f);
    r.m_room = ReverbClamp(r.m_room, -10000, 0);
    r.m_roomHF = ReverbClamp(r.m_roomHF, -10000, 0);
    r.m_roomLF = ReverbClamp(r.m_roomLF, -10000, 0);
    r.m_decayTime = ReverbClamp(r.m_decayTime, 0.1f, 20.0f);
    r.m_decayHFRatio = ReverbClamp(r.m_decayHFRatio, 0.1f, 2.0f);
    r.m_decayLFRatio = ReverbClamp(r.m_decayLFRatio, 0.1f, 2.0f);
    r.m_reflections = ReverbClamp(r.m_reflections, -10000, 1000);
    r.m_reflectionsDelay = ReverbClamp(r.m_reflectionsDelay, 0.0f, 0.3f);
    r.m_reverb = ReverbClamp(r.m_reverb, -10000, 2000);
    r.m_reverbDelay = ReverbClamp(r.m_reverbDelay, 0.0f, 0.1f);
    r.m_echoTime = ReverbClamp(r.m_echoTime, 0.075f, 0.25f);
    r.m_echoDepth = ReverbClamp(r.m_echoDepth, 0.0f, 1.0f);
    r.m_modulationTime = ReverbClamp(r.m_modulationTime, 0.04f, 4.0f);
    r.m_modulationDepth = ReverbClamp(r.m_modulationDepth, 0.0f, 1.0f);
    r.m_airAbsorptionHF = ReverbClamp(r.m_airAbsorptionHF, -100.0f, 0.0f);
    r.m_hfReference = ReverbClamp(r.m_hfReference, 1000.0f, 20000.0f);
    r.m_lfReference = ReverbClamp(r.m_lfReference, 20.0f, 1000.0f);
    r.m_roomRolloff = ReverbClamp(r.m_roomRolloff, 0.0f, 10.0f);
    r.m_diffusion = ReverbClamp(r.m_diffusion, 0.0f, 100.0f);
    r.m_density = ReverbClamp(r.m_density, 0.0f, 100.0f);
    return r;
}

// Blend sums, in this order.
enum : int32_t {
    // These values index the sums array that ReverbBlendZones sizes with REVERB_BLEND_FIELDS.
    // There are 14 of them, so a new entry needs that constant raised too.
    BLEND_ROOM,
    BLEND_ROOM_HF,
    BLEND_ROOM_LF,
    BLEND_REFLECTIONS,
    BLEND_REVERB,  // millibels
    BLEND_DECAY,
    BLEND_DECAY_HF,
    BLEND_REFLECTIONS_DELAY,
    BLEND_REVERB_DELAY,
    BLEND_ROLLOFF,
    BLEND_DIFFUSION,
    BLEND_DENSITY,  // as they are
    BLEND_HF_REFERENCE,
    BLEND_LF_REFERENCE,  // logarithms
};

// Rounded to the nearest millibel: adding 0.5 and truncating would move every negative
// value up by one (-2000 blended alone would come back as -1999).
float ReverbMb(float sum, float scale) {
    // Undoes the e^(0.002 mB) of Accumulate, since 500 is 1 / 0.002. With scale 1, a lone -2000
    // was summed as e^-4 = 0.0183, whose logarithm times 500 is -2000 again. A sum of zero has no
    // logarithm and gives the floor of -10000.
    return sum > 0 ? std::floor(500.0f * scale * std::log(sum) + 0.5f) : -10000.0f;
}
}  // namespace

ReverbI::~ReverbI() {
    // Frees the channel tables only. The reverb units are destroyed by Release or
    // ReleaseInstanceUnit, which has to happen before the object goes.
    for (MixReverbInstance& i : m_instances) MIX_FREE(i.m_channels);
}

// Old units and tables go first, while m_system still names the system they were made for, because
// ReleaseInstanceUnit walks each table by that system's channel count. m_active, m_ambientSet,
// m_presenceGain and the list link keep their values.
MIX_RESULT ReverbI::Init(SystemI* system, bool is3D, int32_t kind, bool builtIn) {
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        ReleaseInstanceUnit(i);
        MIX_FREE(m_instances[i].m_channels);
        m_instances[i].m_channels = nullptr;
    }
    m_system = system;
    m_kind = kind;
    m_enabled = builtIn;
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        MixReverbProperties p = MIX_REVERB_OFF;
        p.m_instance = i;
        // No instance has a unit at this point, so this only stores the clamped record;
        // CreateInstanceUnit sends it to a unit later.
        MIX_RESULT r = SetProperties(&p);
        if (r != MIX_OK) return r;
    }
    // Instances 1 to 3 get their tables when CreateInstanceUnit is called for them; until then
    // CheckChannel refuses them.
    MIX_RESULT r = MakeTable(0);
    if (r != MIX_OK) return r;
    m_centre = {0, 0, 0};
    m_minimum = m_maximum = m_span = 0;
    m_is3D = is3D;
    return MIX_OK;
}

// Does nothing when the table exists, so channel settings survive repeated calls. The table is
// sized by the channel count at this moment while CheckChannel tests against the current count, so
// that count must not grow while a table is held.
MIX_RESULT ReverbI::MakeTable(int32_t instance) {
    MixReverbInstance& in = m_instances[instance];
    if (in.m_channels) return MIX_OK;
    int32_t count = m_system ? m_system->m_channelCount : 0;
    // Room for at least one entry is requested, so a null result means the allocation failed and
    // not that there were no channels.
    in.m_channels = (MixReverbChannelEntry*)MIX_ALLOC(sizeof(MixReverbChannelEntry) * (size_t)(count ? count : 1));
    if (!in.m_channels) return MIX_ERR_NO_MEMORY;
    for (int32_t c = 0; c < count; ++c) in.m_channels[c] = {MIX_CHANNEL_REVERB_DEFAULT, nullptr, 0.0f};
    return MIX_OK;
}

MIX_RESULT ReverbI::Release() {
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        // The unit goes before its table, because ReleaseInstanceUnit clears the connection
        // pointers stored there.
        ReleaseInstanceUnit(i);
        MIX_FREE(m_instances[i].m_channels);
        m_instances[i].m_channels = nullptr;
    }
    m_link.Unlink();
    return MIX_OK;
}

MIX_RESULT ReverbI::CreateInstanceUnit(int32_t instance) {
    if (instance < 0 || instance >= REVERB_INSTANCES) return MIX_ERR_REVERB_INSTANCE;
    if (!m_system) return MIX_ERR_NOT_SET_UP;
    // The table is made before the unit is looked for and stays when none is found, so send
    // properties and wet levels can be stored without the effect.
    MIX_RESULT r = MakeTable(instance);
    if (r != MIX_OK) return r;
    MixReverbInstance& in = m_instances[instance];
    if (in.m_unit) return MIX_OK;
    PluginFactory* registry = m_system->m_registry;
    int32_t count = 0;
    if (registry) registry->CountDsps(&count);
    for (int32_t i = 0; i < count; ++i) {
        MIX_DSP_DESC* desc = nullptr;
        if (registry->GetDsp(i, &desc) != MIX_OK || !desc || desc->m_typeId != REVERB_UNIT_TYPE) continue;
        // The channel count is changed in a copy, which leaves the registry's own description as
        // it was.
        MIX_DSP_DESC copy = *desc;
        copy.m_channels = m_system->m_speakerChannels;
        r = m_system->CreateDsp(&copy, &in.m_unit);
        if (r != MIX_OK) return r;
        // Parameter 0 is set only here; Apply numbers its parameters from 1.
        in.m_unit->SetParam(0, -10000.0f);
        // The new unit has received none of the record yet. Old and current properties are the
        // same record here, so without force no difference would be found and nothing sent.
        return Apply(instance, in.m_properties, true);
    }
    return MIX_ERR_PLUGIN_MISSING;
}

MIX_RESULT ReverbI::ReleaseInstanceUnit(int32_t instance) {
    if (instance < 0 || instance >= REVERB_INSTANCES) return MIX_ERR_REVERB_INSTANCE;
    MixReverbInstance& in = m_instances[instance];
    if (!in.m_unit) return MIX_OK;
    MIX_RESULT r = in.m_unit->Destroy(true);  // disconnects it first
    in.m_unit = nullptr;
    // Destroying the unit disconnects it, so the stored connection pointers must not be used
    // again. The properties and wet levels stay for a later unit.
    if (in.m_channels && m_system)
        for (int32_t c = 0; c < m_system->m_channelCount; ++c) in.m_channels[c].m_connection = nullptr;
    return r;
}

// Brings the unit in line with the stored record: first whether it runs, then its parameters. The
// record must already hold the new values, with old holding the previous ones. Without a unit
// there is nothing to do, and that counts as success.
MIX_RESULT ReverbI::Apply(int32_t instance, const MixReverbProperties& old, bool force) {
    MixReverbInstance& in = m_instances[instance];
    const MixReverbProperties& p = in.m_properties;
    DSPI* unit = in.m_unit;
    if (!unit) return MIX_OK;
    // The mixer reads the flags while it runs the graph.
    OsCrit* mixLock = m_system ? m_system->m_mixLock : nullptr;
    if (mixLock) OsCritEnter(mixLock);
    // The unit rests only when all three hold: the reverb is enabled, its environment is off and
    // no caller has set the ambient reverb.
    const bool rest = m_enabled && p.m_environment == -1 && !m_ambientSet;
    if (rest) unit->m_flags &= ~DSPI_ACTIVE;
    else unit->m_flags |= DSPI_ACTIVE;
    if (mixLock) OsCritLeave(mixLock);
    // Comes after the active flag has been cleared under the lock. It runs on each Apply that
    // finds the unit at rest, not just on the change to rest.
    if (rest) unit->ResetState();
    // Order matters: the row at index i is sent as parameter i + 1, so m_decayTime at index 3 is
    // parameter 4 and m_lfReference at index 13 is parameter 14. Record fields without a row, such
    // as m_echoTime, are stored but not sent.
    const struct {
        float now, before;
    } params[] = {
        {(float)p.m_room, (float)old.m_room},
        {(float)p.m_roomHF, (float)old.m_roomHF},
        {p.m_roomRolloff, old.m_roomRolloff},
        {p.m_decayTime, old.m_decayTime},
        {p.m_decayHFRatio, old.m_decayHFRatio},
        {(float)p.m_reflections, (float)old.m_reflections},
        {p.m_reflectionsDelay, old.m_reflectionsDelay},
        {(float)p.m_reverb, (float)old.m_reverb},
        {p.m_reverbDelay, old.m_reverbDelay},
        {p.m_diffusion, old.m_diffusion},
        {p.m_density, old.m_density},
        {p.m_hfReference, old.m_hfReference},
        {(float)p.m_roomLF, (float)old.m_roomLF},
        {p.m_lfReference, old.m_lfReference},
    };
    for (int32_t i = 0; i < (int32_t)(sizeof params / sizeof params[0]); ++i) {
        if (!force && params[i].now == params[i].before) continue;
        // The first failure ends the loop, leaving the later parameters unsent.
        MIX_RESULT r = unit->SetParam(i + 1, params[i].now);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

MIX_RESULT ReverbI::SetProperties(const MixReverbProperties* properties) {
    if (!properties) return MIX_ERR_BAD_PARAM;
    int32_t instance = properties->m_instance;
    if (instance < 0 || instance >= REVERB_INSTANCES) return MIX_ERR_REVERB_INSTANCE;
    // Copied before the record is overwritten, so Apply can tell what changed. Both sides are
    // clamped values: asking for an m_room of 500 when 0 is stored gives 0 again and sends
    // nothing.
    MixReverbProperties old = m_instances[instance].m_properties;
    m_instances[instance].m_properties = ReverbClampAll(*properties);
    return Apply(instance, old, false);
}

MIX_RESULT ReverbI::GetProperties(MixReverbProperties* properties) {
    if (!properties) return MIX_ERR_BAD_PARAM;
    int32_t instance = properties->m_instance;
    if (instance < 0 || instance >= REVERB_INSTANCES) return MIX_ERR_REVERB_INSTANCE;
    *properties = m_instances[instance].m_properties;
    // Written back because the copy replaced the caller's index, and before Init every stored
    // record holds 0 there.
    properties->m_instance = instance;
    return MIX_OK;
}

// Guards the four channel accessors: after MIX_OK the instance has a table and the channel lies
// inside it. An instance whose table was not made yet answers like one out of range.
MIX_RESULT ReverbI::CheckChannel(int32_t instance, int32_t channel) {
    if (instance < 0 || instance >= REVERB_INSTANCES || !m_instances[instance].m_channels)
        return MIX_ERR_REVERB_INSTANCE;
    if (!m_system || channel < 0 || channel >= m_system->m_channelCount) return MIX_ERR_BAD_PARAM;
    return MIX_OK;
}

MIX_RESULT ReverbI::SetChannelProperties(int32_t instance, int32_t channel, const MixChannelReverb* properties,
                                         DSPConnectionI* connection) {
    MIX_RESULT r = CheckChannel(instance, channel);
    if (r != MIX_OK) return r;
    if (!properties) return MIX_ERR_BAD_PARAM;
    m_instances[instance].m_channels[channel].m_properties = *properties;
    // Only the pointer is kept. ReleaseInstanceUnit sets it to null when the instance's unit goes.
    m_instances[instance].m_channels[channel].m_connection = connection;
    return MIX_OK;
}

// Either output may be null when the caller wants just the other.
MIX_RESULT ReverbI::GetChannelProperties(int32_t instance, int32_t channel, MixChannelReverb* properties,
                                         DSPConnectionI** connection) {
    MIX_RESULT r = CheckChannel(instance, channel);
    if (r != MIX_OK) return r;
    if (properties) *properties = m_instances[instance].m_channels[channel].m_properties;
    if (connection) *connection = m_instances[instance].m_channels[channel].m_connection;
    return MIX_OK;
}

MIX_RESULT ReverbI::SetChannelWetLevel(int32_t instance, int32_t channel, float wet) {
    MIX_RESULT r = CheckChannel(instance, channel);
    // Stored as given, with no limit applied; the connection is not touched.
    if (r == MIX_OK) m_instances[instance].m_channels[channel].m_wet = wet;
    return r;
}

MIX_RESULT ReverbI::GetChannelWetLevel(int32_t instance, int32_t channel, float* wet) {
    MIX_RESULT r = CheckChannel(instance, channel);
    if (r != MIX_OK) return r;
    if (!wet) return MIX_ERR_BAD_PARAM;
    *wet = m_instances[instance].m_channels[channel].m_wet;
    return MIX_OK;
}

MIX_RESULT ReverbI::Set3DAttributes(const MixVector* centre, float minimum, float maximum) {
    if (centre) m_centre = *centre;
    // Written as negated comparisons so that NaN distances are refused as well. Equal distances
    // are allowed and give a zone with a hard edge.
    if (!(minimum >= 0) || !(maximum >= minimum)) return MIX_ERR_BAD_PARAM;
    m_minimum = minimum;
    m_maximum = maximum;
    m_span = maximum - minimum;
    return MIX_OK;
}

MIX_RESULT ReverbI::Get3DAttributes(MixVector* centre, float* minimum, float* maximum) {
    if (centre) *centre = m_centre;
    if (minimum) *minimum = m_minimum;
    if (maximum) *maximum = m_maximum;
    return MIX_OK;
}

MIX_RESULT ReverbI::SetActive(bool active) {
    // Takes effect in the next ReverbBlendZones pass, which skips inactive zones.
    m_active = active;
    return MIX_OK;
}

MIX_RESULT ReverbI::GetActive(bool* active) {
    if (!active) return MIX_ERR_BAD_PARAM;
    *active = m_active;
    return MIX_OK;
}

MIX_RESULT ReverbI::SetEnabled(bool enabled) {
    m_enabled = enabled;
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        // Old and current properties are the same, so no parameter is sent; the call only decides
        // again whether each unit runs or rests.
        MIX_RESULT r = Apply(i, m_instances[i].m_properties, false);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

// A reverb that is not 3-D counts fully everywhere. With minimum 10 and maximum 30, a listener 20
// away has t = 0.5, so the weight is 0.5 and the gain 10^-1.5, about 0.032.
void ReverbI::GetZoneWeight(const MixVector& p, float* gain, float* weight) const {
    float g = 1, w = 1;
    if (m_is3D) {
        float dx = p.x - m_centre.x, dy = p.y - m_centre.y, dz = p.z - m_centre.z;
        float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The second test matters when both distances are equal: a listener exactly on the edge
        // still gets the full zone, and one just outside gets nothing.
        if (d >= m_maximum && d > m_minimum) {
            g = w = 0;
        } else if (d > m_minimum && m_span > 0) {
            float t = (d - m_minimum) / m_span;
            w = 1 - t;
            g = std::pow(10.0f, -3.0f * t);
        }
    }
    if (gain) *gain = g;
    if (weight) *weight = w;
}

// Kept apart from Accumulate because an ambient reverb that is off adds its room level and nothing
// else.
void ReverbI::AccumulateRoom(float* sums, const MixReverbProperties& p, float weight) {
    sums[BLEND_ROOM] += std::exp(0.002f * (float)p.m_room) * weight;
}

void ReverbI::Accumulate(float* sums, const MixReverbProperties& p, float weight) {
    AccumulateRoom(sums, p, weight);
    sums[BLEND_ROOM_HF] += std::exp(0.002f * (float)p.m_roomHF) * weight;
    sums[BLEND_ROOM_LF] += std::exp(0.002f * (float)p.m_roomLF) * weight;
    sums[BLEND_REFLECTIONS] += std::exp(0.002f * (float)p.m_reflections) * weight;
    sums[BLEND_REVERB] += std::exp(0.002f * (float)p.m_reverb) * weight;
    sums[BLEND_DECAY] += p.m_decayTime * weight;
    sums[BLEND_DECAY_HF] += p.m_decayHFRatio * weight;
    sums[BLEND_REFLECTIONS_DELAY] += p.m_reflectionsDelay * weight;
    sums[BLEND_REVERB_DELAY] += p.m_reverbDelay * weight;
    sums[BLEND_ROLLOFF] += p.m_roomRolloff * weight;
    sums[BLEND_DIFFUSION] += p.m_diffusion * weight;
    sums[BLEND_DENSITY] += p.m_density * weight;
    // A reference of zero or less has no usable logarithm and is left out of the sum.
    if (p.m_hfReference > 0) sums[BLEND_HF_REFERENCE] += std::log(p.m_hfReference) * weight;
    if (p.m_lfReference > 0) sums[BLEND_LF_REFERENCE] += std::log(p.m_lfReference) * weight;
}

void ReverbI::ResolveBlend(MixReverbProperties* out, const float* sums, float scale) {
    // Fields that are not blended, m_decayLFRatio among them, stay zero. m_environment therefore
    // becomes 0 and not -1, so the result does not read as off.
    memset(out, 0, sizeof *out);
    out->m_room = (int32_t)ReverbMb(sums[BLEND_ROOM], scale);
    out->m_roomHF = (int32_t)ReverbMb(sums[BLEND_ROOM_HF], scale);
    out->m_roomLF = (int32_t)ReverbMb(sums[BLEND_ROOM_LF], scale);
    out->m_reflections = (int32_t)ReverbMb(sums[BLEND_REFLECTIONS], scale);
    out->m_reverb = (int32_t)ReverbMb(sums[BLEND_REVERB], scale);
    out->m_decayTime = sums[BLEND_DECAY] * scale;
    out->m_decayHFRatio = sums[BLEND_DECAY_HF] * scale;
    out->m_reflectionsDelay = sums[BLEND_REFLECTIONS_DELAY] * scale;
    out->m_reverbDelay = sums[BLEND_REVERB_DELAY] * scale;
    out->m_roomRolloff = sums[BLEND_ROLLOFF] * scale;
    out->m_diffusion = sums[BLEND_DIFFUSION] * scale;
    out->m_density = sums[BLEND_DENSITY] * scale;
    // Averaging logarithms gives a geometric mean: 1000 Hz and 4000 Hz at weight 0.5 each, with
    // scale 1, give 2000 Hz.
    out->m_hfReference = std::exp(scale * sums[BLEND_HF_REFERENCE]);
    out->m_lfReference = std::exp(scale * sums[BLEND_LF_REFERENCE]);
}

bool ReverbBlendZones(ReverbI* const* zones, int32_t count, const MixReverbProperties& ambient,
                      const MixVector& listener, OcclusionManager* occlusion, bool ambientSet,
                      MixReverbProperties* blended) {
    float sums[REVERB_BLEND_FIELDS] = {};
    float total = 0;
    for (int32_t i = 0; i < count; ++i) {
        ReverbI* z = zones[i];
        if (!z->m_active) continue;
        float gain = 0, weight = 0;
        z->GetZoneWeight(listener, &gain, &weight);
        if (gain > 0 && occlusion) {
            float reverbOcclusion = 0;
            occlusion->Query(listener, z->m_centre, nullptr, &reverbOcclusion);
            // Gain and weight shrink by the same factor: a weight of 0.5 under an occlusion of 0.5
            // counts as 0.25.
            gain *= 1 - reverbOcclusion;
            weight *= 1 - reverbOcclusion;
        }
        if (z->m_kind == REVERB_KIND_SENDS) {
            z->m_presenceGain = gain;
        } else if (z->m_kind == REVERB_KIND_BLEND && weight >= 0.001f) {
            // Only instance 0 of a zone takes part in the blend.
            ReverbI::Accumulate(sums, z->m_instances[0].m_properties, weight);
            total += weight;
        }
    }
    // Tested after the loop, so the presence gains are updated even when no blend is wanted.
    // *blended is left untouched in that case.
    if (!ambientSet) return false;
    // Zones weighing 0.3 together leave 0.7 for the ambient reverb. Once they reach 1 it adds
    // nothing, and a total of 1.6 is handed to ResolveBlend as a scale of 0.625.
    if (total < 1) {
        if (ambient.m_environment == -1) {
            MixReverbProperties off = ambient;
            off.m_room = -10000;
            // At -10000 the room term is e^-20, about 2e-9, times the weight left over.
            ReverbI::AccumulateRoom(sums, off, 1 - total);
        } else {
            ReverbI::Accumulate(sums, ambient, 1 - total);
        }
        total = 1;
    }
    ReverbI::ResolveBlend(blended, sums, 1 / total);
    return true;
}

}  // namespace IMixer
