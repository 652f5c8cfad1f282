// EAX on the OpenAL output: finding the device's generation from the extensions it names,
// the EAX 5 context, and the global reverb through the FX slots (EAX 5 and 4) or the
// listener sets (EAX 3 and 2), sent with the extension's set and get entries.
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"

namespace IMixer {

namespace {

// Slots that hold the reverb effect, for the process: once loaded, a slot keeps it.
bool s_eax5SlotLoaded[4] = {};
bool s_eax4SlotLoaded[2] = {};  // FX slots 2 and 3

EaxRecord EaxInt(int32_t value) {
    EaxRecord r;
    r.Int(value);
    return r;
}

bool EaxSetRecord(OutputOpenAL* o, const MixGuid& set, uint32_t property, uint32_t source, const EaxRecord& r) {
    return OpenALEaxSet(o, set, property, source, r.bytes, r.size);
}

// Puts the reverb effect into an FX slot unless the slot, locked by someone else, holds it
// already. `record` is the slot record to load with.
MIX_RESULT LoadSlot(OutputOpenAL* o, const MixGuid& slot, const EaxRecord& record) {
    uint8_t locked[4] = {};
    if (!OpenALEaxGet(o, slot, MIX_EAX_SLOT_LOCK, 0, locked, sizeof locked)) return MIX_ERR_REVERB_INSTANCE;
    if (ByteLoadLe32(locked)) {
        MixGuid effect = {};
        if (!OpenALEaxGet(o, slot, MIX_EAX_SLOT_EFFECT, 0, effect.bytes, sizeof effect.bytes) ||
            !MixGuidEqual(effect, MIX_EAX_REVERB_EFFECT))
            return MIX_ERR_REVERB_INSTANCE;
        return MIX_OK;
    }
    return EaxSetRecord(o, slot, MIX_EAX_SLOT_ALL, 0, record) ? MIX_OK : MIX_ERR_REVERB_INSTANCE;
}

// EAX 5 loads its slots with {effect, volume 0, lock 1, flags 3, occlusion 0, occlusion LF
// ratio 0.25}.
MIX_RESULT Eax5LoadSlot(OutputOpenAL* o, const MixGuid& slot) {
    EaxRecord r;
    r.Guid(MIX_EAX_REVERB_EFFECT);
    r.Int(0);
    r.Int(1);
    r.Put(3);
    r.Int(0);
    r.Float(0.25f);
    return LoadSlot(o, slot, r);
}

// Every source's room send muted once, so that what is mixed already takes no reverb:
// EAX 5 mutes the mix sources, the older generations every source.
MIX_RESULT PrepareSources(OutputOpenAL* o) {
    if (o->m_sourcesPrepared) return MIX_OK;
    const MixGuid* set = &MIX_EAX40_SOURCE;
    uint32_t property = MIX_EAX_SOURCE_ROOM;
    int32_t first = 0;
    switch (o->m_eaxLevel) {
    case OPENAL_EAX_5: set = &MIX_EAX50_SOURCE, first = o->m_mixSourceIndex; break;
    case OPENAL_EAX_3: set = &MIX_EAX30_BUFFER; break;
    case OPENAL_EAX_2: set = &MIX_EAX20_BUFFER, property = MIX_EAX2_BUFFER_ROOM; break;
    default: break;
    }
    for (int32_t i = first; i < o->m_sourceCount; ++i)
        if (!EaxSetRecord(o, *set, property, o->m_sources[i].m_name, EaxInt(MIX_EAX_MUTED))) return MIX_ERR_INTERNAL;
    o->m_sourcesPrepared = true;
    return MIX_OK;
}

MIX_RESULT Eax5Reverb(OutputOpenAL* o, const MixReverbProperties& p) {
    static const MixGuid* const s_slots[4] = {&MIX_EAX50_SLOT0, &MIX_EAX50_SLOT1, &MIX_EAX50_SLOT2, &MIX_EAX50_SLOT3};
    int32_t slot = p.m_instance >= 1 && p.m_instance <= 3 ? p.m_instance : 0;
    if (!s_eax5SlotLoaded[slot]) {
        MIX_RESULT r = Eax5LoadSlot(o, *s_slots[slot]);
        if (r != MIX_OK) return r;
        s_eax5SlotLoaded[slot] = true;
    }
    EaxRecord r;
    EaxListenerRecord(p, &r);
    return EaxSetRecord(o, *s_slots[slot], MIX_EAX_ALL_PARAMETERS, 0, r) ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

MIX_RESULT Eax4Reverb(OutputOpenAL* o, const MixReverbProperties& p) {
    const MixGuid* slot = p.m_instance == 1 ? &MIX_EAX40_SLOT2 : p.m_instance == 2 ? &MIX_EAX40_SLOT3 : &MIX_EAX40_SLOT0;
    if (slot != &MIX_EAX40_SLOT0 && !s_eax4SlotLoaded[p.m_instance - 1]) {
        EaxRecord load;
        load.Guid(MIX_EAX_REVERB_EFFECT);
        load.Int(0);  // volume
        load.Int(1);  // lock
        load.Put(1);  // flags
        MIX_RESULT r = LoadSlot(o, *slot, load);
        if (r != MIX_OK) return r;
        s_eax4SlotLoaded[p.m_instance - 1] = true;
    }
    EaxRecord r;
    EaxListenerRecord(p, &r);
    return EaxSetRecord(o, *slot, MIX_EAX_ALL_PARAMETERS, 0, r) ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

}  // namespace

bool OpenALEaxSet(OutputOpenAL* o, const MixGuid& set, uint32_t property, uint32_t source, const void* value,
                  uint32_t size) {
    if (!o->m_eaxSet) return false;
    int32_t r = o->m_eaxSet(&set, property, source, const_cast<void*>(value), size);
    return o->m_api.alGetError() == 0 && r == 0;
}

bool OpenALEaxGet(OutputOpenAL* o, const MixGuid& set, uint32_t property, uint32_t source, void* value,
                  uint32_t size) {
    if (!o->m_eaxGet) return false;
    int32_t r = o->m_eaxGet(&set, property, source, value, size);
    return o->m_api.alGetError() == 0 && r == 0;
}

MIX_RESULT OpenALDetectEax(OutputOpenAL* o) {
    OpenALApi& al = o->m_api;
    static const struct {
        const char* m_extension;
        int32_t m_level;
        int32_t m_sources;
    } s_generations[] = {{"EAX5.0", OPENAL_EAX_5, 128}, {"EAX4.0", OPENAL_EAX_4, 60}, {"EAX3.0", OPENAL_EAX_3, 60},
                         {"EAX2.0", OPENAL_EAX_2, 30}};
    o->m_eaxLevel = OPENAL_EAX_NONE;
    o->m_maxSources = 8;
    for (const auto& g : s_generations) {
        if (!al.alIsExtensionPresent(g.m_extension)) continue;
        o->m_eaxLevel = g.m_level;
        o->m_maxSources = g.m_sources;
        break;
    }
    o->m_eaxGet = (OpenALEaxCall)al.alGetProcAddress("EAXGet");
    o->m_eaxSet = (OpenALEaxCall)al.alGetProcAddress("EAXSet");
    if (!o->m_eaxGet || !o->m_eaxSet) o->m_eaxLevel = OPENAL_EAX_NONE;
    if (al.alIsExtensionPresent("EAX-RAM")) {
        o->m_eaxGetBufferMode = (OpenALEaxGetBufferMode)al.alGetProcAddress("EAXGetBufferMode");
        o->m_eaxSetBufferMode = (OpenALEaxSetBufferMode)al.alGetProcAddress("EAXSetBufferMode");
    }
    // A context that refuses the session still plays; only the reverb may be missing.
    if (o->m_eaxLevel == OPENAL_EAX_5) OpenALEax5InitContext(o);
    return MIX_OK;
}

// The EAX 5 session: EAX 5 itself with two sends per source.
static EaxRecord OpenALEax5Session() {
    EaxRecord r;
    r.Put(6);
    r.Put(2);
    return r;
}

MIX_RESULT OpenALEax5InitContext(OutputOpenAL* o) {
    return EaxSetRecord(o, MIX_EAX50_CONTEXT, MIX_EAX5_CONTEXT_SESSION, 0, OpenALEax5Session()) ? MIX_OK
                                                                                               : MIX_ERR_INTERNAL;
}

MIX_RESULT OpenALEax5GetSpeakerMode(OutputOpenAL* o, int32_t* speakerMode) {
    OpenALApi& al = o->m_api;
    // Asked while choosing a driver, before init: the entries are the query's own.
    OpenALEaxCall get = (OpenALEaxCall)al.alGetProcAddress("EAXGet");
    OpenALEaxCall set = (OpenALEaxCall)al.alGetProcAddress("EAXSet");
    if (!get || !set) return MIX_ERR_OUTPUT_DRIVER;
    EaxRecord session = OpenALEax5Session();
    int32_t r = set(&MIX_EAX50_CONTEXT, MIX_EAX5_CONTEXT_SESSION, 0, session.bytes, session.size);
    if (al.alGetError() != 0 || r != 0) return MIX_ERR_OUTPUT_DRIVER;
    uint8_t value[4] = {};
    r = get(&MIX_EAX50_CONTEXT, MIX_EAX5_CONTEXT_SPEAKER, 0, value, sizeof value);
    if (al.alGetError() != 0 || r != 0) return MIX_ERR_OUTPUT_DRIVER;
    // The device's speaker configuration as the core's speaker modes.
    static const int32_t s_modes[6] = {2, 2, 3, 5, 0, 6};
    int32_t config = (int32_t)ByteLoadLe32(value);
    if (config >= 0 && config < 6) *speakerMode = s_modes[config];
    return MIX_OK;
}

MIX_RESULT OpenALReverbSetProperties(MixOut out, int32_t, const void* properties) {
    OutputOpenAL* o = out ? (OutputOpenAL*)out->m_output : nullptr;
    if (!o || o->m_eaxLevel == OPENAL_EAX_NONE) return MIX_OK;
    const MixReverbProperties* p = (const MixReverbProperties*)properties;
    if (!p) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = PrepareSources(o);
    if (r != MIX_OK) return r;
    EaxRecord record;
    switch (o->m_eaxLevel) {
    case OPENAL_EAX_5: return Eax5Reverb(o, *p);
    case OPENAL_EAX_4: return Eax4Reverb(o, *p);
    case OPENAL_EAX_3:
        EaxListenerRecord(*p, &record);
        return EaxSetRecord(o, MIX_EAX30_LISTENER, MIX_EAX_ALL_PARAMETERS, 0, record) ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
    default:
        EaxListenerRecord2(*p, &record);
        return EaxSetRecord(o, MIX_EAX20_LISTENER, MIX_EAX_ALL_PARAMETERS, 0, record) ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
    }
}

}  // namespace IMixer

void MixTestResetOpenALEaxSlots() {
    for (bool& loaded : IMixer::s_eax5SlotLoaded) loaded = false;
    for (bool& loaded : IMixer::s_eax4SlotLoaded) loaded = false;
}
