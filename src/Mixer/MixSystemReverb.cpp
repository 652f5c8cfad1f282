// The system's reverbs: the global reverb (four instances), the ambient reverb and callers'
// zones, their units in the graph, and the update's ambient pass. Caller's thread (the one
// that drives the system); unit and connection changes go through the graph's queue.
#include <vector>

#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelReal.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGeometry.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixReverb.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// The channel reverb record's instance bits: 0x8 instance 0, 0x10 instance 1, 0x20
// instance 2, 0x40 instance 3.
static uint32_t SystemReverbInstanceFlags(uint32_t flags, int32_t instance) {
    // The mask 0x78 clears all four instance bits before one is set, so the record names exactly
    // one instance and its other flags survive. Flags 0x3F with instance 2 give 0x07 | 0x20 =
    // 0x27. The instance must be 0..3, or the shift leaves the field.
    return (flags & ~0x78u) | (0x8u << instance);
}

MIX_RESULT SystemI::InitReverbs() {
    for (ReverbI** reverb : {&m_globalReverb, &m_ambientReverb}) {
        // A reverb object from an earlier init is reused, since CloseReverbs leaves both pointers
        // set.
        if (!*reverb) *reverb = MixNewSized<ReverbI>(sizeof(ReverbI), __FILE__, __LINE__);
        if (!*reverb) return MIX_ERR_NO_MEMORY;
    }
    m_ambientSet = false;
    m_ambientProperties = MIX_REVERB_OFF;
    for (ReverbI* reverb : {m_globalReverb, m_ambientReverb}) {
        reverb->m_ambientSet = false;
        MIX_RESULT r = reverb->Init(this, false, 0, true);
        if (r != MIX_OK) return r;
    }
    // Without a software mixer there is no graph for the units: the records are kept alone.
    const bool force = m_groupTarget != nullptr;
    // The global reverb goes first, and an error there skips the ambient one. This calls
    // SetAmbient rather than SetAmbientReverbProperties so that m_ambientSet stays false until a
    // caller asks for an ambient reverb.
    MIX_RESULT r = SetReverbProperties(&MIX_REVERB_OFF, force);
    if (r == MIX_OK) r = SetAmbient(&MIX_REVERB_OFF, force);
    return r;
}

// Callers' zones go before the system's own two reverbs. The loop takes the first zone until the
// list is empty, so it ends only because Release unlinks the zone.
void SystemI::CloseReverbs() {
    while (!m_userReverbs.IsEmpty()) m_userReverbs.m_next->Owner<ReverbI>()->Release();
    for (ReverbI* reverb : {m_globalReverb, m_ambientReverb})
        if (reverb) reverb->Release();
}

// Creates the unit of one instance, queues its connection into the group target, points the
// playing voices at it and activates it last. Both callers check first that the instance has no
// unit yet.
MIX_RESULT SystemI::AttachReverbUnit(ReverbI* reverb, int32_t instance) {
    if (!m_groupTarget) return MIX_ERR_NOT_INITIALISED;
    MIX_RESULT r = reverb->CreateInstanceUnit(instance);
    if (r != MIX_OK) return r;
    DSPI* unit = reverb->m_instances[instance].m_unit;
    r = m_groupTarget->QueueConnect(unit, false, nullptr, nullptr);
    if (r != MIX_OK) return r;
    reverb->m_presenceGain = 1.0f;
    // Voices already playing start feeding the new unit.
    for (MixLink* l = m_playingChannels.m_next; l != &m_playingChannels; l = l->m_next) {
        ChannelI* c = l->Owner<ChannelI>();
        // Works on a copy of the voice's own record, so its other settings are kept. Only the
        // instance bits are rewritten, to address the new unit's instance alone.
        MixChannelReverb record = c->m_reverb[instance];
        record.m_flags = SystemReverbInstanceFlags(record.m_flags, instance);
        c->SetReverbProperties(&record);
    }
    OsCritEnter(m_mixLock);  // the mixer reads the flags
    unit->m_flags |= DSPI_ACTIVE;
    OsCritLeave(m_mixLock);
    return MIX_OK;
}

MIX_RESULT SystemI::SetReverbProperties(const MixReverbProperties* properties, bool force) {
    if (!properties) return MIX_ERR_BAD_PARAM;
    const int32_t instance = properties->m_instance;
    if (instance < 0 || instance >= REVERB_INSTANCES) return MIX_ERR_REVERB_INSTANCE;
    if (!m_globalReverb) return MIX_ERR_NOT_INITIALISED;
    // The unit is made on first need. Environment -1 without force only stores the record, while
    // any other environment attaches a unit first. Later calls find the unit and go straight to
    // SetProperties.
    if (!m_globalReverb->m_instances[instance].m_unit && (force || properties->m_environment != -1)) {
        MIX_RESULT r = AttachReverbUnit(m_globalReverb, instance);
        if (r != MIX_OK) return r;
    }
    return m_globalReverb->SetProperties(properties);
}

MIX_RESULT SystemI::GetReverbProperties(MixReverbProperties* properties) {
    if (!properties) return MIX_ERR_BAD_PARAM;
    if (!m_globalReverb) return MIX_ERR_NOT_INITIALISED;
    return m_globalReverb->GetProperties(properties);
}

MIX_RESULT SystemI::SetAmbient(const MixReverbProperties* properties, bool force) {
    if (!properties) return MIX_ERR_BAD_PARAM;
    if (!m_ambientReverb) return MIX_ERR_NOT_INITIALISED;
    MixReverbProperties record = *properties;
    // The ambient reverb uses instance 0 alone, so whatever instance the caller's record names is
    // overridden in the copy.
    record.m_instance = 0;
    if (!m_ambientReverb->m_instances[0].m_unit && (force || record.m_environment != -1)) {
        MIX_RESULT r = AttachReverbUnit(m_ambientReverb, 0);
        if (r != MIX_OK) return r;
    }
    // Kept apart from the reverb's own record because AmbientReverbPass overwrites that one with
    // its blend and needs the unblended base each time. It is stored after the attach, so a failed
    // attach leaves the old base in place.
    m_ambientProperties = record;
    return m_ambientReverb->SetProperties(&record);
}

MIX_RESULT SystemI::SetAmbientReverbProperties(const MixReverbProperties* properties, bool force) {
    if (!properties) return MIX_ERR_BAD_PARAM;
    // From now on the ambient reverb sounds even without an environment, and 3-D voices
    // leave the global reverb for it.
    m_ambientSet = true;
    for (ReverbI* reverb : {m_globalReverb, m_ambientReverb})
        if (reverb) reverb->m_ambientSet = true;
    for (MixLink* l = m_userReverbs.m_next; l != &m_userReverbs; l = l->m_next) l->Owner<ReverbI>()->m_ambientSet = true;
    return SetAmbient(properties, force);
}

MIX_RESULT SystemI::GetAmbientReverbProperties(MixReverbProperties* properties) {
    if (!properties) return MIX_ERR_BAD_PARAM;
    if (!m_ambientReverb) return MIX_ERR_NOT_INITIALISED;
    properties->m_instance = 0;
    // This is the record in force, which may be the last zone blend rather than what the caller
    // set.
    return m_ambientReverb->GetProperties(properties);
}

MIX_RESULT SystemI::CreateReverb(int32_t kind, ReverbI** reverb) {
    if (!reverb) return MIX_ERR_BAD_PARAM;
    *reverb = nullptr;
    if (kind != REVERB_KIND_SENDS && kind != REVERB_KIND_BLEND) return MIX_ERR_BAD_PARAM;
    if (!m_initialised) return MIX_ERR_NOT_INITIALISED;
    ReverbI* made = MixNewSized<ReverbI>(sizeof(ReverbI), __FILE__, __LINE__);
    if (!made) return MIX_ERR_NO_MEMORY;
    // SetAmbientReverbProperties marks only the zones listed at that moment, so a later zone takes
    // the flag over here.
    made->m_ambientSet = m_ambientSet;
    MIX_RESULT r = made->Init(this, true, kind, false);
    if (r != MIX_OK) {
        made->Release();
        MixDelete(made, __FILE__, __LINE__);
        return r;
    }
    // Listed only once Init has succeeded, so the passes over m_userReverbs never meet a half-made
    // zone.
    m_userReverbs.PushBack(&made->m_link);
    *reverb = made;
    return MIX_OK;
}

MIX_RESULT SystemI::ReverbRelease(ReverbI* reverb) {
    // The system's own two reverbs are refused: they live until the system closes them, and other
    // methods use their pointers.
    if (!reverb || reverb == m_globalReverb || reverb == m_ambientReverb) return MIX_ERR_BAD_PARAM;
    // Release has to unlink the zone before its memory is freed, because the pass below walks the
    // list again.
    reverb->Release();
    MixDelete(reverb, __FILE__, __LINE__);
    // The zone's share of the ambient blend goes with it.
    return AmbientReverbPass();
}

MIX_RESULT SystemI::AmbientReverbPass() {
    // With no zones and no ambient settings from a caller there is nothing to blend, and the
    // ambient reverb keeps its record.
    if (m_userReverbs.IsEmpty() && !m_ambientSet) return MIX_OK;
    if (!m_ambientReverb) return MIX_OK;
    std::vector<ReverbI*> zones;
    for (MixLink* l = m_userReverbs.m_next; l != &m_userReverbs; l = l->m_next) zones.push_back(l->Owner<ReverbI>());
    MixReverbProperties blended = {};
    // A zone heard through walls counts for less in the blend.
    if (!ReverbBlendZones(zones.data(), (int32_t)zones.size(), m_ambientProperties, m_listeners[0].m_position,
                          m_geometry, m_ambientSet, &blended))
        return MIX_OK;
    blended.m_instance = 0;
    return m_ambientReverb->SetProperties(&blended);
}

MIX_RESULT SystemI::WeighReverbSends() {
    if (!m_ambientReverb) return MIX_OK;
    const MixVector& listener = m_listeners[0].m_position;
    for (MixLink* l = m_playingChannels.m_next; l != &m_playingChannels; l = l->m_next) {
        ChannelI* c = l->Owner<ChannelI>();
        if (!c->Is3D() || !c->m_realCount || !c->m_real[0]) continue;
        const uint32_t mode = c->m_real[0]->m_mode;
        if (mode & MIX_MODE_3D_IGNORE_GEOMETRY) continue;
        MixVector at = {c->m_position3d[0], c->m_position3d[1], c->m_position3d[2]};
        // A head-relative position is an offset from the listener, while zones lie in world space.
        // An offset of (1, 0, 0) with the listener at (10, 0, 5) becomes (11, 0, 5).
        if (mode & MIX_MODE_3D_HEAD_RELATIVE) at = {at.x + listener.x, at.y + listener.y, at.z + listener.z};
        // Writes a level only when it differs from the stored one, so a voice that stays put costs
        // one read per reverb. If the read fails, nothing is written.
        auto store = [c](ReverbI* reverb, float gain) {
            float wet = 0;
            if (reverb->GetChannelWetLevel(0, c->m_index, &wet) == MIX_OK && wet != gain)
                reverb->SetChannelWetLevel(0, c->m_index, gain);
        };
        store(m_ambientReverb, 1.0f);
        for (MixLink* z = m_userReverbs.m_next; z != &m_userReverbs; z = z->m_next) {
            ReverbI* zone = z->Owner<ReverbI>();
            // Blend zones have no send of their own here; they act through AmbientReverbPass.
            if (zone->m_kind != REVERB_KIND_SENDS) continue;
            float gain = 0, weight = 0;
            zone->GetZoneWeight(at, &gain, &weight);
            // Walls between the voice and the zone's centre lower its send by their reverb
            // occlusion.
            if (gain > 0 && m_geometry) {
                float reverbOcclusion = 0;
                m_geometry->Query(at, zone->m_centre, nullptr, &reverbOcclusion);
                // A gain of 0.8 behind a reverb occlusion of 0.25 becomes 0.8 * 0.75 = 0.6.
                gain *= 1 - reverbOcclusion;
            }
            // A gain of 0 is stored too, which silences the send of a voice that has left the
            // zone.
            store(zone, gain);
        }
    }
    return MIX_OK;
}

}  // namespace IMixer
