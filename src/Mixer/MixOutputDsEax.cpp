// EAX on the DirectSound output: finding the card's generation (4, 3 or 2) through a probe
// buffer's property set, and turning the core's reverb records (global and per voice) into
// the byte records of each generation's property sets.
#include <cstring>

#include "Mixer/MixEax.h"
#include "Mixer/MixOutputDs.h"
#include "Mixer/MixerTestHooks.h"

namespace IMixer {

namespace {

// Talks to EAX through property sets: one belonging to a small 3-D probe buffer for the global
// reverb, and one belonging to each voice. A successful probe leaves m_eaxProbe and
// m_eaxProperties open, and for generations 3 and 2 also fills m_eaxMask with the properties that
// can be used. DsReverbSetProperties and DsEaxRelease then pick their path by m_eaxLevel, so a
// probe has to succeed before global reverb can be set. The voice methods open the voice's own
// property set and exchange one block of parameters with it. In generation 4 a voice is also
// routed to effect slots, and the reverb effect is loaded into slots 2 and 3 on first use.
constexpr DsGuid DsGuidFrom(const MixGuid& g) {
    DsGuid d{};
    for (int i = 0; i < 16; ++i) d.bytes[i] = g.bytes[i];
    return d;
}

// The property calls take DsGuid, so the MixGuid constants are converted once here, byte for byte.
const DsGuid EAX20_LISTENER = DsGuidFrom(MIX_EAX20_LISTENER);
const DsGuid EAX20_BUFFER = DsGuidFrom(MIX_EAX20_BUFFER);
const DsGuid EAX30_LISTENER = DsGuidFrom(MIX_EAX30_LISTENER);
const DsGuid EAX30_BUFFER = DsGuidFrom(MIX_EAX30_BUFFER);
const DsGuid EAX40_CONTEXT = DsGuidFrom(MIX_EAX40_CONTEXT);
const DsGuid EAX40_SLOT0 = DsGuidFrom(MIX_EAX40_SLOT0);
const DsGuid EAX40_SLOT1 = DsGuidFrom(MIX_EAX40_SLOT1);
const DsGuid EAX40_SLOT2 = DsGuidFrom(MIX_EAX40_SLOT2);
const DsGuid EAX40_SLOT3 = DsGuidFrom(MIX_EAX40_SLOT3);
const DsGuid EAX40_SOURCE = DsGuidFrom(MIX_EAX40_SOURCE);
const DsGuid EAX_REVERB_EFFECT = DsGuidFrom(MIX_EAX_REVERB_EFFECT);

constexpr uint32_t EAX_ALL_PARAMETERS = MIX_EAX_ALL_PARAMETERS;
constexpr uint32_t EAX2_ROOM = MIX_EAX2_LISTENER_ROOM, EAX3_ROOM = MIX_EAX3_LISTENER_ROOM, EAX4_SLOT_ROOM = MIX_EAX4_SLOT_ROOM;
constexpr uint32_t EAX4_SLOT_ALL = MIX_EAX_SLOT_ALL, EAX4_SLOT_EFFECT = MIX_EAX_SLOT_EFFECT;
constexpr uint32_t EAX4_ACTIVE_SLOTS = MIX_EAX_SOURCE_ACTIVE_SLOTS;
// The bits of a voice's flags that choose its reverb slots: 0x8 for slot 0, 0x10 for slot 2 and
// 0x20 for slot 3.
constexpr uint32_t EAX_INSTANCE_BITS = 0x8 | 0x10 | 0x20;
constexpr int32_t EAX_ROOM_MUTED = MIX_EAX_MUTED;

// Whether the reverb effect sits in FX slots 2 and 3: once loaded, for the process.
bool s_slotLoaded[2] = {};

// Appends the 16 id bytes at the current end of the record, which must have that much room left.
void PutGuid(EaxRecord* r, const DsGuid& id) {
    memcpy(r->bytes + r->size, id.bytes, 16);
    r->size += 16;
}

bool Supported(DsPropertySet* set, const DsGuid& id, uint32_t property) {
    uint32_t support = 0;
    if (set->QuerySupport(id, property, &support) != DS_OK) return false;
    // Both bits must be present; a property that can only be read or only be written counts as
    // unsupported.
    return (support & (DS_PROPERTY_GET | DS_PROPERTY_SET)) == (DS_PROPERTY_GET | DS_PROPERTY_SET);
}

DS_RESULT SetInt(DsPropertySet* set, const DsGuid& id, uint32_t property, int32_t value) {
    EaxRecord r;
    r.Int(value);
    return set->Set(id, property, nullptr, 0, r.bytes, r.size);
}

// The property set is released before the buffer it came from. Cleared pointers make a second call
// do nothing.
void ReleaseProbe(OutputDSound* ds) {
    if (ds->m_eaxProperties) ds->m_eaxProperties->Release();
    ds->m_eaxProperties = nullptr;
    if (ds->m_eaxProbe) ds->m_eaxProbe->Release(true);
    ds->m_eaxProbe = nullptr;
}

// Step one of every probe: a fresh probe sample and its property set.
bool OpenProbe(MixOut out) {
    OutputDSound* ds = DsOf(out);
    // Closes the probe of an earlier attempt, so trying one generation after another leaves at
    // most one open.
    ReleaseProbe(ds);
    MIX_RESULT r = MIX_OK;
    // Both mode bits are needed: DsCreateSample fetches m_buffer3d only for a sample that is 3-D
    // and direct, and the property set is queried from it. The buffer is small, 1024 mono 16-bit
    // frames or 2048 bytes.
    ds->m_eaxProbe = DsMakeSample(out, MIX_DS_MODE_DIRECT | MIX_MODE_3D, MIX_FORMAT_PCM16, 1, 44100, 1024, &r);
    if (!ds->m_eaxProbe) return false;
    void* set = nullptr;
    if (!ds->m_eaxProbe->m_buffer3d || ds->m_eaxProbe->m_buffer3d->QueryInterface(DS_IID_PROPERTY_SET, &set) != DS_OK) {
        ReleaseProbe(ds);
        return false;
    }
    ds->m_eaxProperties = (DsPropertySet*)set;
    return true;
}

// Asks for the properties in the given order, stops at the first one refused and sets one mask bit
// for each accepted. A single accepted property is enough to succeed.
bool ProbeMask(MixOut out, const DsGuid& listener, const uint32_t* order, uint32_t count, uint32_t room) {
    OutputDSound* ds = DsOf(out);
    // Cleared before the probe opens, so a failed attempt does not leave the mask of an earlier
    // one.
    ds->m_eaxMask = 0;
    if (!OpenProbe(out)) return false;
    // Property numbers are used as bit positions, so each must be below 32.
    for (uint32_t i = 0; i < count && Supported(ds->m_eaxProperties, listener, order[i]); ++i)
        ds->m_eaxMask |= 1u << order[i];
    if (!ds->m_eaxMask) {
        ReleaseProbe(ds);
        return false;
    }
    // The probe stays open with its room muted, so it adds nothing to what is heard.
    if (ds->m_eaxMask & (1u << room)) SetInt(ds->m_eaxProperties, listener, room, EAX_ROOM_MUTED);
    return true;
}

// The common start of the per-voice operations.
MIX_RESULT VoiceOpen(ChannelDSound* voice, const void* record) {
    if (!voice->m_ds) return MIX_ERR_NOT_INITIALISED;
    if (!record) return MIX_ERR_BAD_PARAM;
    // On success m_properties is set, and the callers use it without testing it again. An already
    // open set is kept.
    return voice->OpenProperties();
}

}  // namespace

// All or nothing: the context, the four slots and the source must each accept their property.
// Unlike the other two probes it leaves m_eaxMask alone.
bool DsEaxProbe4(MixOut out) {
    OutputDSound* ds = DsOf(out);
    if (!OpenProbe(out)) return false;
    DsPropertySet* set = ds->m_eaxProperties;
    const struct {
        const DsGuid* id;
        uint32_t property;
    } checks[] = {{&EAX40_CONTEXT, 1},           {&EAX40_SLOT0, EAX4_SLOT_ALL}, {&EAX40_SLOT1, EAX4_SLOT_ALL},
                  {&EAX40_SLOT2, EAX4_SLOT_ALL}, {&EAX40_SLOT3, EAX4_SLOT_ALL}, {&EAX40_SOURCE, 1}};
    for (const auto& check : checks) {
        if (!Supported(set, *check.id, check.property)) {
            ReleaseProbe(ds);
            return false;
        }
    }
    // Mutes the probe's reverb and is also the last test, since a card that refuses this write
    // fails the probe.
    if (SetInt(set, EAX40_SLOT0, EAX4_SLOT_ROOM, EAX_ROOM_MUTED) != DS_OK) {
        ReleaseProbe(ds);
        return false;
    }
    return true;
}

// Asks for properties 0 to 25 in rising order, so the mask ends up as an unbroken run of low bits.
bool DsEaxProbe3(MixOut out) {
    uint32_t order[26];
    for (uint32_t i = 0; i < 26; ++i) order[i] = i;
    return ProbeMask(out, EAX30_LISTENER, order, 26, EAX3_ROOM);
}

// Covers 0 to 15 out of numeric order, and the order decides what a partial card gets. If 12 is
// refused, 0, 1 and 11 are already in and the mask is 0x803; property 2 is not asked for.
bool DsEaxProbe2(MixOut out) {
    static const uint32_t s_order[] = {0, 1, 11, 12, 13, 2, 3, 5, 6, 7, 8, 9, 10, 14, 4, 15};
    return ProbeMask(out, EAX20_LISTENER, s_order, 16, EAX2_ROOM);
}

// Quiets the reverb through the probe's property set, which must happen before ReleaseProbe closes
// it. The loaded-slot flags are kept.
void DsEaxRelease(MixOut out) {
    OutputDSound* ds = DsOf(out);
    if (DsPropertySet* set = ds->m_eaxProperties) {
        EaxRecord zero;
        zero.Int(0);
        switch (ds->m_eaxLevel) {
        case MIX_DS_EAX_4:
            set->Set(EAX40_SLOT2, EAX_ALL_PARAMETERS, nullptr, 0, zero.bytes, zero.size);
            set->Set(EAX40_SLOT3, EAX_ALL_PARAMETERS, nullptr, 0, zero.bytes, zero.size);
            break;
        case MIX_DS_EAX_3:
            // The room is written only if the probe found it usable; otherwise the card is left as
            // it is.
            if (ds->m_eaxMask & (1u << EAX3_ROOM)) SetInt(set, EAX30_LISTENER, EAX3_ROOM, EAX_ROOM_MUTED);
            break;
        case MIX_DS_EAX_2:
            if (ds->m_eaxMask & (1u << EAX2_ROOM)) SetInt(set, EAX20_LISTENER, EAX2_ROOM, EAX_ROOM_MUTED);
            break;
        default: break;
        }
    }
    ReleaseProbe(ds);
}

// Without EAX the call succeeds and does nothing, even for null properties. Generations 2 and 3
// have one listener to write to, while generation 4 chooses a slot by m_instance.
MIX_RESULT DsReverbSetProperties(MixOut out, int32_t, const void* properties) {
    OutputDSound* ds = DsOf(out);
    const MixReverbProperties* p = (const MixReverbProperties*)properties;
    if (ds->m_eaxLevel == MIX_DS_EAX_NONE) return MIX_OK;
    if (!p) return MIX_ERR_BAD_PARAM;
    DsPropertySet* set = ds->m_eaxProperties;
    if (!set) return MIX_ERR_UNSUPPORTED;
    EaxRecord r;
    if (ds->m_eaxLevel == MIX_DS_EAX_2) {
        // The record is sent as one property, so the probe must have found that property usable.
        if (!(ds->m_eaxMask & (1u << EAX_ALL_PARAMETERS))) return MIX_ERR_UNSUPPORTED;
        EaxListenerRecord2(*p, &r);
        return set->Set(EAX20_LISTENER, EAX_ALL_PARAMETERS, nullptr, 0, r.bytes, r.size) == DS_OK ? MIX_OK
                                                                                                : MIX_ERR_BAD_PARAM;
    }
    EaxListenerRecord(*p, &r);
    if (ds->m_eaxLevel == MIX_DS_EAX_3) {
        if (!(ds->m_eaxMask & (1u << EAX_ALL_PARAMETERS))) return MIX_ERR_UNSUPPORTED;
        return set->Set(EAX30_LISTENER, EAX_ALL_PARAMETERS, nullptr, 0, r.bytes, r.size) == DS_OK ? MIX_OK
                                                                                                : MIX_ERR_BAD_PARAM;
    }
    // Instance 1 goes to slot 2, instance 2 to slot 3, and any other value to slot 0.
    const DsGuid* slot = p->m_instance == 1 ? &EAX40_SLOT2 : p->m_instance == 2 ? &EAX40_SLOT3 : &EAX40_SLOT0;
    // The comparison serves as the index: false, or 0, for slot 2 and true, or 1, for slot 3. Slot
    // 0 skips the loading step.
    if (slot != &EAX40_SLOT0 && !s_slotLoaded[slot == &EAX40_SLOT3]) {
        EaxRecord effect;
        PutGuid(&effect, EAX_REVERB_EFFECT);
        effect.Int(0);  // volume
        effect.Int(1);  // lock
        effect.Put(1);  // flags
        if (set->Set(*slot, EAX4_SLOT_ALL, nullptr, 0, effect.bytes, effect.size) != DS_OK) {
            // Another user may have loaded it already: that is as good.
            DsGuid loaded = {};
            uint32_t read = 0;
            if (set->Get(*slot, EAX4_SLOT_EFFECT, nullptr, 0, loaded.bytes, 16, &read) != DS_OK ||
                !DsGuidEqual(loaded, EAX_REVERB_EFFECT))
                return MIX_ERR_REVERB_INSTANCE;
        }
        // Set only after the effect is known to be in the slot, so a failed load is tried again on
        // the next call.
        s_slotLoaded[slot == &EAX40_SLOT3] = true;
    }
    return set->Set(*slot, EAX_ALL_PARAMETERS, nullptr, 0, r.bytes, r.size) == DS_OK ? MIX_OK : MIX_ERR_BAD_PARAM;
}

// Routes the voice to its slots, then sends its values. No bits or 0x8 mean slot 0 alone; 0x18
// gives slots 0 and 2, 0x28 slots 0 and 3, 0x30 slots 2 and 3; 0x10 or 0x20 alone give slot 2 or
// slot 3.
MIX_RESULT ChannelDSoundEax4::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    uint32_t bits = record->m_flags & EAX_INSTANCE_BITS;
    // The routing record has room for two slots, so asking for all three is refused before
    // anything is sent.
    if (bits == EAX_INSTANCE_BITS) return MIX_ERR_UNSUPPORTED;
    // Fills the second place when the voice uses one slot.
    static const DsGuid s_none = {};
    const DsGuid* first = &EAX40_SLOT0;
    const DsGuid* second = &s_none;
    if (bits & 0x8) second = (bits & 0x10) ? &EAX40_SLOT2 : (bits & 0x20) ? &EAX40_SLOT3 : &s_none;
    else if (bits & 0x10) first = &EAX40_SLOT2, second = (bits & 0x20) ? &EAX40_SLOT3 : &s_none;
    else if (bits & 0x20) first = &EAX40_SLOT3;
    EaxRecord slots;
    PutGuid(&slots, *first);
    PutGuid(&slots, *second);
    if (m_properties->Set(EAX40_SOURCE, EAX4_ACTIVE_SLOTS, nullptr, 0, slots.bytes, slots.size) != DS_OK)
        return MIX_ERR_REVERB_INSTANCE;
    EaxRecord voice;
    // The instance bits were consumed by the routing above, so they are taken out of the flags
    // that go into the voice record.
    EaxVoiceRecord(*record, record->m_flags & ~bits, &voice);
    return m_properties->Set(EAX40_SOURCE, EAX_ALL_PARAMETERS, nullptr, 0, voice.bytes, voice.size) == DS_OK
               ? MIX_OK
               : MIX_ERR_BAD_PARAM;
}

// Reads the voice values and the active slots separately, then turns the slot ids back into
// instance bits. The record is written only after both reads succeed.
MIX_RESULT ChannelDSoundEax4::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    uint8_t voice[72] = {}, slots[32] = {};
    uint32_t read = 0;
    if (m_properties->Get(EAX40_SOURCE, EAX_ALL_PARAMETERS, nullptr, 0, voice, sizeof voice, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    if (m_properties->Get(EAX40_SOURCE, EAX4_ACTIVE_SLOTS, nullptr, 0, slots, sizeof slots, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    EaxReadVoiceRecord(voice, record);
    uint32_t bits = 0;
    // The block holds two ids of 16 bytes. An id other than slots 0, 2 and 3, such as an unused
    // second place, adds no bit.
    for (int32_t i = 0; i < 2; ++i) {
        DsGuid id;
        memcpy(id.bytes, slots + 16 * i, 16);
        if (DsGuidEqual(id, EAX40_SLOT0)) bits |= 0x8;
        else if (DsGuidEqual(id, EAX40_SLOT2)) bits |= 0x10;
        else if (DsGuidEqual(id, EAX40_SLOT3)) bits |= 0x20;
    }
    // With no known slot the voice is reported on slot 0, the same default SetReverbProperties
    // uses. A voice set without instance bits therefore reads back with 0x8.
    record->m_flags |= bits ? bits : 0x8;
    return MIX_OK;
}

// There are no slots to choose here, so the flags go into the record unchanged and one write to
// the voice's buffer does it all.
MIX_RESULT ChannelDSoundEax3::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    EaxRecord voice;
    EaxVoiceRecord(*record, record->m_flags, &voice);
    return m_properties->Set(EAX30_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, voice.bytes, voice.size) == DS_OK
               ? MIX_OK
               : MIX_ERR_BAD_PARAM;
}

// Shares the 72-byte block and its reader with generation 4. A refused read leaves the caller's
// record untouched.
MIX_RESULT ChannelDSoundEax3::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    uint8_t voice[72] = {};
    uint32_t read = 0;
    if (m_properties->Get(EAX30_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, voice, sizeof voice, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    EaxReadVoiceRecord(voice, record);
    return MIX_OK;
}

// This generation has its own record layout, so it needs EaxVoiceRecord2 and, for reading,
// EaxReadVoiceRecord2.
MIX_RESULT ChannelDSoundEax2::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    EaxRecord voice;
    EaxVoiceRecord2(*record, &voice);
    return m_properties->Set(EAX20_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, voice.bytes, voice.size) == DS_OK
               ? MIX_OK
               : MIX_ERR_BAD_PARAM;
}

MIX_RESULT ChannelDSoundEax2::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    // The block is 52 bytes here, against 72 in the later generations.
    uint8_t bytes[52] = {};
    uint32_t read = 0;
    if (m_properties->Get(EAX20_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, bytes, sizeof bytes, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    EaxReadVoiceRecord2(bytes, record);
    return MIX_OK;
}

}  // namespace IMixer

// Makes the next global reverb for instance 1 or 2 load its slot's effect again, as in a fresh
// process.
void MixTestResetDsEaxSlots() { IMixer::s_slotLoaded[0] = IMixer::s_slotLoaded[1] = false; }
