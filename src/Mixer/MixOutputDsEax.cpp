// EAX on the DirectSound output: finding the card's generation (4, 3 or 2) through a probe
// buffer's property set, and turning the core's reverb records (global and per voice) into
// the byte records of each generation's property sets.
#include "Base/Rtl/Byte.h"
#include "Mixer/MixOutputDs.h"
#include "Mixer/MixerTestHooks.h"

namespace IMixer {

namespace {

const DsGuid EAX20_LISTENER = DsGuidMake(0x0306A6A8, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const DsGuid EAX20_BUFFER = DsGuidMake(0x0306A6A7, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const DsGuid EAX30_LISTENER = DsGuidMake(0xA8FA6882, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const DsGuid EAX30_BUFFER = DsGuidMake(0xA8FA6881, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const DsGuid EAX40_CONTEXT = DsGuidMake(0x1D4870AD, 0x0DEF, 0x43C0, 0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42);
const DsGuid EAX40_SLOT0 = DsGuidMake(0xC4D79F1E, 0xF1AC, 0x436B, 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69);
const DsGuid EAX40_SLOT1 = DsGuidMake(0x08C00E96, 0x74BE, 0x4491, 0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17);
const DsGuid EAX40_SLOT2 = DsGuidMake(0x1D433B88, 0xF0F6, 0x4637, 0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD);
const DsGuid EAX40_SLOT3 = DsGuidMake(0xEFFF08EA, 0xC7D8, 0x44AB, 0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64);
const DsGuid EAX40_SOURCE = DsGuidMake(0x1B86B823, 0x22DF, 0x4EAE, 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27);
const DsGuid EAX_REVERB_EFFECT = DsGuidMake(0x0CF95C8F, 0xA3CC, 0x4849, 0xB0, 0xB6, 0x83, 0x2E, 0xCC, 0x18, 0x22, 0xDF);

// Property numbers of the sets.
constexpr uint32_t EAX_ALL_PARAMETERS = 1;
constexpr uint32_t EAX2_ROOM = 2, EAX3_ROOM = 5, EAX4_SLOT_ROOM = 5;
constexpr uint32_t EAX4_SLOT_ALL = 0x10001, EAX4_SLOT_EFFECT = 0x10002;
constexpr uint32_t EAX4_ACTIVE_SLOTS = 27;
constexpr uint32_t EAX_INSTANCE_BITS = 0x8 | 0x10 | 0x20;
constexpr int32_t EAX_ROOM_MUTED = -10000;

// Whether the reverb effect sits in FX slots 2 and 3: once loaded, for the process.
bool s_slotLoaded[2] = {};

// Builds a little-endian record field by field.
struct EaxRecord {
    uint8_t bytes[112] = {};
    uint32_t size = 0;
    void Int(int32_t v) { Put((uint32_t)v); }
    void Float(float v) { Put(std::bit_cast<uint32_t>(v)); }
    void Put(uint32_t v) {
        ByteStoreLe32(bytes + size, v);
        size += 4;
    }
    void Guid(const DsGuid& id) {
        memcpy(bytes + size, id.bytes, 16);
        size += 16;
    }
};

// Reads back a record written by EaxRecord.
struct EaxReader {
    const uint8_t* bytes;
    uint32_t at = 0;
    int32_t Int() { return (int32_t)Get(); }
    float Float() { return std::bit_cast<float>(Get()); }
    uint32_t Get() {
        uint32_t v = ByteLoadLe32(bytes + at);
        at += 4;
        return v;
    }
};

bool Supported(DsPropertySet* set, const DsGuid& id, uint32_t property) {
    uint32_t support = 0;
    if (set->QuerySupport(id, property, &support) != DS_OK) return false;
    return (support & (DS_PROPERTY_GET | DS_PROPERTY_SET)) == (DS_PROPERTY_GET | DS_PROPERTY_SET);
}

DS_RESULT SetInt(DsPropertySet* set, const DsGuid& id, uint32_t property, int32_t value) {
    EaxRecord r;
    r.Int(value);
    return set->Set(id, property, nullptr, 0, r.bytes, r.size);
}

void ReleaseProbe(OutputDSound* ds) {
    if (ds->m_eaxProperties) ds->m_eaxProperties->Release();
    ds->m_eaxProperties = nullptr;
    if (ds->m_eaxProbe) ds->m_eaxProbe->Release(true);
    ds->m_eaxProbe = nullptr;
}

// Step one of every probe: a fresh probe sample and its property set.
bool OpenProbe(MixOut out) {
    OutputDSound* ds = DsOf(out);
    ReleaseProbe(ds);
    MIX_RESULT r = MIX_OK;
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

bool ProbeMask(MixOut out, const DsGuid& listener, const uint32_t* order, uint32_t count, uint32_t room) {
    OutputDSound* ds = DsOf(out);
    ds->m_eaxMask = 0;
    if (!OpenProbe(out)) return false;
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

// The 112-byte listener record of EAX 3 and of EAX 4's slots.
void ListenerRecord3(const MixReverbProperties& p, EaxRecord* r) {
    r->Int(p.m_environment < 0 ? 0 : p.m_environment);
    r->Float(p.m_envSize);
    r->Float(p.m_envDiffusion);
    r->Int(p.m_room);
    r->Int(p.m_roomHF);
    r->Int(p.m_roomLF);
    r->Float(p.m_decayTime);
    r->Float(p.m_decayHFRatio);
    r->Float(p.m_decayLFRatio);
    r->Int(p.m_reflections);
    r->Float(p.m_reflectionsDelay);
    for (float v : p.m_reflectionsPan) r->Float(v);
    r->Int(p.m_reverb);
    r->Float(p.m_reverbDelay);
    for (float v : p.m_reverbPan) r->Float(v);
    r->Float(p.m_echoTime);
    r->Float(p.m_echoDepth);
    r->Float(p.m_modulationTime);
    r->Float(p.m_modulationDepth);
    r->Float(p.m_airAbsorptionHF);
    r->Float(p.m_hfReference);
    r->Float(p.m_lfReference);
    r->Float(p.m_roomRolloff);
    r->Put(p.m_flags & 0xFF);
}

// The 72-byte voice record of EAX 3 and 4: the core's 18 fields in order.
void VoiceRecord(const MixChannelReverb& v, uint32_t flags, EaxRecord* r) {
    r->Int(v.m_direct);
    r->Int(v.m_directHF);
    r->Int(v.m_room);
    r->Int(v.m_roomHF);
    r->Int(v.m_obstruction);
    r->Float(v.m_obstructionLFRatio);
    r->Int(v.m_occlusion);
    r->Float(v.m_occlusionLFRatio);
    r->Float(v.m_occlusionRoomRatio);
    r->Float(v.m_occlusionDirectRatio);
    r->Int(v.m_exclusion);
    r->Float(v.m_exclusionLFRatio);
    r->Int(v.m_outsideVolumeHF);
    r->Float(v.m_dopplerFactor);
    r->Float(v.m_rolloffFactor);
    r->Float(v.m_roomRolloffFactor);
    r->Float(v.m_airAbsorptionFactor);
    r->Put(flags);
}

void ReadVoiceRecord(const uint8_t* bytes, MixChannelReverb* v) {
    EaxReader r{bytes};
    v->m_direct = r.Int();
    v->m_directHF = r.Int();
    v->m_room = r.Int();
    v->m_roomHF = r.Int();
    v->m_obstruction = r.Int();
    v->m_obstructionLFRatio = r.Float();
    v->m_occlusion = r.Int();
    v->m_occlusionLFRatio = r.Float();
    v->m_occlusionRoomRatio = r.Float();
    v->m_occlusionDirectRatio = r.Float();
    v->m_exclusion = r.Int();
    v->m_exclusionLFRatio = r.Float();
    v->m_outsideVolumeHF = r.Int();
    v->m_dopplerFactor = r.Float();
    v->m_rolloffFactor = r.Float();
    v->m_roomRolloffFactor = r.Float();
    v->m_airAbsorptionFactor = r.Float();
    v->m_flags = r.Get();
}

// The common start of the per-voice operations.
MIX_RESULT VoiceOpen(ChannelDSound* voice, const void* record) {
    if (!voice->m_ds) return MIX_ERR_NOT_INITIALISED;
    if (!record) return MIX_ERR_BAD_PARAM;
    return voice->OpenProperties();
}

}  // namespace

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
    if (SetInt(set, EAX40_SLOT0, EAX4_SLOT_ROOM, EAX_ROOM_MUTED) != DS_OK) {
        ReleaseProbe(ds);
        return false;
    }
    return true;
}

bool DsEaxProbe3(MixOut out) {
    uint32_t order[26];
    for (uint32_t i = 0; i < 26; ++i) order[i] = i;
    return ProbeMask(out, EAX30_LISTENER, order, 26, EAX3_ROOM);
}

bool DsEaxProbe2(MixOut out) {
    static const uint32_t s_order[] = {0, 1, 11, 12, 13, 2, 3, 5, 6, 7, 8, 9, 10, 14, 4, 15};
    return ProbeMask(out, EAX20_LISTENER, s_order, 16, EAX2_ROOM);
}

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

MIX_RESULT DsReverbSetProperties(MixOut out, int32_t, const void* properties) {
    OutputDSound* ds = DsOf(out);
    const MixReverbProperties* p = (const MixReverbProperties*)properties;
    if (ds->m_eaxLevel == MIX_DS_EAX_NONE) return MIX_OK;
    if (!p) return MIX_ERR_BAD_PARAM;
    DsPropertySet* set = ds->m_eaxProperties;
    if (!set) return MIX_ERR_UNSUPPORTED;
    EaxRecord r;
    if (ds->m_eaxLevel == MIX_DS_EAX_2) {
        if (!(ds->m_eaxMask & (1u << EAX_ALL_PARAMETERS))) return MIX_ERR_UNSUPPORTED;
        r.Int(p->m_room);
        r.Int(p->m_roomHF);
        r.Float(p->m_roomRolloff);
        r.Float(p->m_decayTime);
        r.Float(p->m_decayHFRatio);
        r.Int(p->m_reflections);
        r.Float(p->m_reflectionsDelay);
        r.Int(p->m_reverb);
        r.Float(p->m_reverbDelay);
        r.Int(p->m_environment < 0 ? 0 : p->m_environment);
        r.Float(p->m_envSize);
        r.Float(p->m_envDiffusion);
        r.Float(p->m_airAbsorptionHF);
        r.Put(p->m_flags & 0xFF);
        return set->Set(EAX20_LISTENER, EAX_ALL_PARAMETERS, nullptr, 0, r.bytes, r.size) == DS_OK ? MIX_OK
                                                                                                : MIX_ERR_BAD_PARAM;
    }
    ListenerRecord3(*p, &r);
    if (ds->m_eaxLevel == MIX_DS_EAX_3) {
        if (!(ds->m_eaxMask & (1u << EAX_ALL_PARAMETERS))) return MIX_ERR_UNSUPPORTED;
        return set->Set(EAX30_LISTENER, EAX_ALL_PARAMETERS, nullptr, 0, r.bytes, r.size) == DS_OK ? MIX_OK
                                                                                                : MIX_ERR_BAD_PARAM;
    }
    const DsGuid* slot = p->m_instance == 1 ? &EAX40_SLOT2 : p->m_instance == 2 ? &EAX40_SLOT3 : &EAX40_SLOT0;
    if (slot != &EAX40_SLOT0 && !s_slotLoaded[slot == &EAX40_SLOT3]) {
        EaxRecord effect;
        effect.Guid(EAX_REVERB_EFFECT);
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
        s_slotLoaded[slot == &EAX40_SLOT3] = true;
    }
    return set->Set(*slot, EAX_ALL_PARAMETERS, nullptr, 0, r.bytes, r.size) == DS_OK ? MIX_OK : MIX_ERR_BAD_PARAM;
}

MIX_RESULT ChannelDSoundEax4::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    uint32_t bits = record->m_flags & EAX_INSTANCE_BITS;
    if (bits == EAX_INSTANCE_BITS) return MIX_ERR_UNSUPPORTED;
    static const DsGuid s_none = {};
    const DsGuid* first = &EAX40_SLOT0;
    const DsGuid* second = &s_none;
    if (bits & 0x8) second = (bits & 0x10) ? &EAX40_SLOT2 : (bits & 0x20) ? &EAX40_SLOT3 : &s_none;
    else if (bits & 0x10) first = &EAX40_SLOT2, second = (bits & 0x20) ? &EAX40_SLOT3 : &s_none;
    else if (bits & 0x20) first = &EAX40_SLOT3;
    EaxRecord slots;
    slots.Guid(*first);
    slots.Guid(*second);
    if (m_properties->Set(EAX40_SOURCE, EAX4_ACTIVE_SLOTS, nullptr, 0, slots.bytes, slots.size) != DS_OK)
        return MIX_ERR_REVERB_INSTANCE;
    EaxRecord voice;
    VoiceRecord(*record, record->m_flags & ~bits, &voice);
    return m_properties->Set(EAX40_SOURCE, EAX_ALL_PARAMETERS, nullptr, 0, voice.bytes, voice.size) == DS_OK
               ? MIX_OK
               : MIX_ERR_BAD_PARAM;
}

MIX_RESULT ChannelDSoundEax4::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    uint8_t voice[72] = {}, slots[32] = {};
    uint32_t read = 0;
    if (m_properties->Get(EAX40_SOURCE, EAX_ALL_PARAMETERS, nullptr, 0, voice, sizeof voice, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    if (m_properties->Get(EAX40_SOURCE, EAX4_ACTIVE_SLOTS, nullptr, 0, slots, sizeof slots, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    ReadVoiceRecord(voice, record);
    uint32_t bits = 0;
    for (int32_t i = 0; i < 2; ++i) {
        DsGuid id;
        memcpy(id.bytes, slots + 16 * i, 16);
        if (DsGuidEqual(id, EAX40_SLOT0)) bits |= 0x8;
        else if (DsGuidEqual(id, EAX40_SLOT2)) bits |= 0x10;
        else if (DsGuidEqual(id, EAX40_SLOT3)) bits |= 0x20;
    }
    record->m_flags |= bits ? bits : 0x8;
    return MIX_OK;
}

MIX_RESULT ChannelDSoundEax3::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    EaxRecord voice;
    VoiceRecord(*record, record->m_flags, &voice);
    return m_properties->Set(EAX30_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, voice.bytes, voice.size) == DS_OK
               ? MIX_OK
               : MIX_ERR_BAD_PARAM;
}

MIX_RESULT ChannelDSoundEax3::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    uint8_t voice[72] = {};
    uint32_t read = 0;
    if (m_properties->Get(EAX30_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, voice, sizeof voice, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    ReadVoiceRecord(voice, record);
    return MIX_OK;
}

MIX_RESULT ChannelDSoundEax2::SetReverbProperties(const MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    EaxRecord voice;
    voice.Int(record->m_direct);
    voice.Int(record->m_directHF);
    voice.Int(record->m_room);
    voice.Int(record->m_roomHF);
    voice.Float(record->m_roomRolloffFactor);
    voice.Int(record->m_obstruction);
    voice.Float(record->m_obstructionLFRatio);
    voice.Int(record->m_occlusion);
    voice.Float(record->m_occlusionLFRatio);
    voice.Float(record->m_occlusionRoomRatio);
    voice.Int(record->m_outsideVolumeHF);
    voice.Float(record->m_airAbsorptionFactor);
    voice.Put(record->m_flags);
    return m_properties->Set(EAX20_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, voice.bytes, voice.size) == DS_OK
               ? MIX_OK
               : MIX_ERR_BAD_PARAM;
}

MIX_RESULT ChannelDSoundEax2::GetReverbProperties(MixChannelReverb* record) {
    MIX_RESULT r = VoiceOpen(this, record);
    if (r != MIX_OK) return r;
    uint8_t bytes[52] = {};
    uint32_t read = 0;
    if (m_properties->Get(EAX20_BUFFER, EAX_ALL_PARAMETERS, nullptr, 0, bytes, sizeof bytes, &read) != DS_OK)
        return MIX_ERR_UNSUPPORTED;
    EaxReader v{bytes};
    record->m_direct = v.Int();
    record->m_directHF = v.Int();
    record->m_room = v.Int();
    record->m_roomHF = v.Int();
    record->m_roomRolloffFactor = v.Float();
    record->m_obstruction = v.Int();
    record->m_obstructionLFRatio = v.Float();
    record->m_occlusion = v.Int();
    record->m_occlusionLFRatio = v.Float();
    record->m_occlusionRoomRatio = v.Float();
    record->m_outsideVolumeHF = v.Int();
    record->m_airAbsorptionFactor = v.Float();
    record->m_flags = v.Get();
    record->m_occlusionDirectRatio = 0;
    record->m_exclusion = 0;
    record->m_exclusionLFRatio = 0;
    record->m_dopplerFactor = 0;
    record->m_rolloffFactor = 0;
    return MIX_OK;
}

}  // namespace IMixer

void MixTestResetDsEaxSlots() { IMixer::s_slotLoaded[0] = IMixer::s_slotLoaded[1] = false; }
