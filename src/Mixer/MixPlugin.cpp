/*
 * Keeps three linked lists of description copies, one for each kind of plug-in, and builds live
 * outputs, units and codecs from descriptions. Registering copies the caller's description into a
 * new Entry and appends it, so an index is a position in its list, and unregistering one entry
 * moves the later ones down by one. The Create methods take a description rather than an index, so
 * a caller fetches one with a Get method or brings its own. Each object made receives the
 * factory's system pointer, so SetSystem has to come before the first Create call.
 */
#include "Mixer/MixPlugin.h"

#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixResampler.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixWaveTable.h"

namespace IMixer {

PluginFactory::PluginFactory() {}

PluginFactory::~PluginFactory() {
    // Position 0 is unregistered until the list is empty, so codec entries take the same path that
    // frees their library.
    for (MixLink* list : {&m_codecs, &m_dsps, &m_outputs}) {
        int32_t kind = list == &m_outputs ? PLUGIN_OUTPUT : list == &m_codecs ? PLUGIN_CODEC : PLUGIN_DSP;
        while (!list->IsEmpty()) Unregister(kind, 0);
    }
}

MIX_RESULT PluginFactory::SetPath(const char* path) {
    // The longest path that fits is 255 characters plus the terminator. A refused path leaves the
    // previous one in place.
    if (!path || MixStrLen(path) >= sizeof m_path) return MIX_ERR_BAD_PARAM;
    MixStrCopy(m_path, path);
    return MIX_OK;
}

MIX_RESULT PluginFactory::Add(MixLink* list, Entry* entry, int32_t* index) {
    // Counted before the entry is linked, so it is the new entry's position: with two entries
    // already there, the third gets index 2.
    int32_t n = 0;
    for (MixLink* l = list->m_next; l != list; l = l->m_next) ++n;
    // At finds the entry through this owner pointer, so it is set before the link goes on the
    // list.
    entry->m_link.m_owner = entry;
    list->PushBack(&entry->m_link);
    if (index) *index = n;
    return MIX_OK;
}

PluginFactory::Entry* PluginFactory::At(MixLink* list, int32_t index) {
    if (index < 0) return nullptr;
    MixLink* l = list->m_next;
    // The walk stops at the list head, which stands for the end. With three entries, index 3 steps
    // from the first node onto the head and gives null; an empty list starts there.
    for (int32_t i = 0; i < index && l != list; ++i) l = l->m_next;
    return l == list ? nullptr : l->Owner<Entry>();
}

MIX_RESULT PluginFactory::RegisterOutput(const MixOutputDescription* desc, int32_t* kind, int32_t* index) {
    if (!desc) return MIX_ERR_BAD_PARAM;
    Entry* e = MIX_NEW(Entry);
    if (!e) return MIX_ERR_NO_MEMORY;
    e->m_output = *desc;
    // Whatever the caller had in these three pointers is not carried into the registry's copy.
    e->m_output.m_reserved13[0] = e->m_output.m_reserved13[1] = e->m_output.m_reserved13[2] = nullptr;
    if (kind) *kind = PLUGIN_OUTPUT;
    return Add(&m_outputs, e, index);
}

MIX_RESULT PluginFactory::RegisterDsp(const MIX_DSP_DESC* desc, int32_t* kind, int32_t* index) {
    if (!desc) return MIX_ERR_BAD_PARAM;
    Entry* e = MIX_NEW(Entry);
    if (!e) return MIX_ERR_NO_MEMORY;
    // An Entry is constructed with its output member, and this assignment puts the DSP description
    // in the shared storage instead. Nothing in the entry records which member is in use; only the
    // list it is on tells.
    e->m_dsp = *desc;
    e->m_dsp.m_link[0] = e->m_dsp.m_link[1] = e->m_dsp.m_link[2] = nullptr;
    if (kind) *kind = PLUGIN_DSP;
    return Add(&m_dsps, e, index);
}

MIX_RESULT PluginFactory::RegisterCodec(const MixCodecDescription* desc, int32_t* kind, int32_t* index) {
    if (!desc) return MIX_ERR_BAD_PARAM;
    Entry* e = MIX_NEW(Entry);
    if (!e) return MIX_ERR_NO_MEMORY;
    e->m_codec = *desc;
    e->m_codec.m_registry[0] = e->m_codec.m_registry[1] = e->m_codec.m_registry[2] = nullptr;
    if (kind) *kind = PLUGIN_CODEC;
    return Add(&m_codecs, e, index);
}

static int32_t PluginCount(const MixLink* list) {
    int32_t n = 0;
    for (const MixLink* l = list->m_next; l != list; l = l->m_next) ++n;
    return n;
}

MIX_RESULT PluginFactory::CountOutputs(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = PluginCount(&m_outputs);
    return MIX_OK;
}

MIX_RESULT PluginFactory::CountDsps(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = PluginCount(&m_dsps);
    return MIX_OK;
}

MIX_RESULT PluginFactory::CountCodecs(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = PluginCount(&m_codecs);
    return MIX_OK;
}

// Hands out a pointer into the registry's own entry, not a copy. It is valid until that entry is
// unregistered, and writing through it changes what is registered.
MIX_RESULT PluginFactory::GetCodec(int32_t index, MixCodecDescription** entry) {
    if (!entry) return MIX_ERR_BAD_PARAM;
    Entry* e = At(&m_codecs, index);
    if (!e) return MIX_ERR_PLUGIN_MISSING;
    *entry = &e->m_codec;
    return MIX_OK;
}

MIX_RESULT PluginFactory::GetOutput(int32_t index, MixOutputDescription** entry) {
    if (!entry) return MIX_ERR_BAD_PARAM;
    Entry* e = At(&m_outputs, index);
    if (!e) return MIX_ERR_PLUGIN_MISSING;
    *entry = &e->m_output;
    return MIX_OK;
}

MIX_RESULT PluginFactory::GetDsp(int32_t index, MIX_DSP_DESC** entry) {
    if (!entry) return MIX_ERR_BAD_PARAM;
    Entry* e = At(&m_dsps, index);
    if (!e) return MIX_ERR_PLUGIN_MISSING;
    *entry = &e->m_dsp;
    return MIX_OK;
}

MIX_RESULT PluginFactory::Unregister(int32_t kind, int32_t index) {
    MixLink* list = kind == PLUGIN_OUTPUT ? &m_outputs : kind == PLUGIN_CODEC ? &m_codecs : kind == PLUGIN_DSP ? &m_dsps
                                                                                                             : nullptr;
    if (!list) return MIX_ERR_BAD_PARAM;
    Entry* e = At(list, index);
    if (!e) return MIX_ERR_PLUGIN_MISSING;
    // The kind is tested first because in other entries these bytes belong to another union
    // member. The library goes before the entry, which holds its handle.
    if (kind == PLUGIN_CODEC && e->m_codec.m_library) OsLibraryFree(e->m_codec.m_library);
    e->m_link.Unlink();
    MIX_DELETE(e);
    return MIX_OK;
}

template <class T>
static DSPI* PluginNewUnit(const MIX_DSP_DESC* desc) {
    return MixNewSized<T>(desc->m_instanceSize, __FILE__, __LINE__);
}

MIX_RESULT PluginFactory::CreateDsp(const MIX_DSP_DESC* desc, DSPI** out) {
    if (!desc || !out) return MIX_ERR_BAD_PARAM;
    DSPI* unit = nullptr;
    switch (desc->m_category) {
    case MIX_DSP_CAT_FILTER: unit = PluginNewUnit<DSPFilter>(desc); break;
    case 1: case 2: case 3: return MIX_ERR_FORMAT;
    case MIX_DSP_CAT_SOUNDCARD: unit = PluginNewUnit<DSPSoundCard>(desc); break;
    case MIX_DSP_CAT_WAVETABLE: unit = PluginNewUnit<DSPWaveTable>(desc); break;
    case MIX_DSP_CAT_RESAMPLER: unit = PluginNewUnit<DSPInputResampler>(desc); break;
    // No description of this build makes codec units (nothing fills their pool).
    case MIX_DSP_CAT_CODEC: return MIX_ERR_UNSUPPORTED;
    default: return MIX_ERR_BAD_PARAM;
    }
    if (!unit) return MIX_ERR_NO_MEMORY;
    unit->m_system = m_system;
    MIX_RESULT r = unit->Setup(desc);
    if (r == MIX_OK && unit->m_desc.m_create) {
        // The callback gets only the state, so the state must lead back to the unit before the
        // call.
        unit->m_state.m_unit = unit;
        r = unit->m_desc.m_create(&unit->m_state);
    }
    if (r != MIX_OK) {
        // Setup or the callback may fail after a sound card has obtained its conversion memory, so
        // that is freed before the unit itself.
        if (DSPSoundCard* card = dynamic_cast<DSPSoundCard*>(unit)) {
            MIX_FREE(card->m_convertMem);
            card->m_convertMem = nullptr;
        }
        MIX_DELETE(unit);
        return r;
    }
    *out = unit;
    return MIX_OK;
}

MIX_RESULT PluginFactory::CreateOutput(const MixOutputDescription* desc, Output** out) {
    if (!desc || !out) return MIX_ERR_BAD_PARAM;
    // The two named types are tested before m_polling, so that flag decides the class only for
    // other types.
    Output* output = desc->m_type == MIX_OUTPUT_OPENAL ? MixOutputOpenALCreate()
                     : desc->m_type == MIX_OUTPUT_DSOUND ? MixOutputDSoundCreate()
                     : desc->m_polling                 ? MIX_NEW(OutputPolling)
                                                       : MIX_NEW(Output);
    if (!output) return MIX_ERR_NO_MEMORY;
    output->m_desc = *desc;
    output->m_system = m_system;
    output->m_state.m_output = output;
    output->m_state.m_readFromMixer = OutputReadFromMixer;
    if (desc->m_instanceSize) {
        output->m_state.m_pluginData = MIX_CALLOC(desc->m_instanceSize);
        if (!output->m_state.m_pluginData) {
            // On this failure the caller's pointer is left unwritten; it is set only once the
            // output is complete.
            output->Release();
            return MIX_ERR_NO_MEMORY;
        }
    }
    *out = output;
    return MIX_OK;
}

MIX_RESULT PluginFactory::CreateCodec(const MixCodecDescription* desc, Codec** out) {
    if (!desc || !out) return MIX_ERR_BAD_PARAM;
    *out = nullptr;
    Codec* codec = MixNewSized<Codec>(desc->m_instanceSize, __FILE__, __LINE__);
    if (!codec) return MIX_ERR_NO_MEMORY;
    // Unlike CreateDsp, this runs no callback of the description: it only fills in the
    // description, its kind and the system.
    codec->m_desc = *desc;
    codec->m_kind = desc->m_kind;
    codec->m_system = m_system;
    *out = codec;
    return MIX_OK;
}

}  // namespace IMixer
