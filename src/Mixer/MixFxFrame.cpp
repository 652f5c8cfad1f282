// The effects' shared frame: registration, descriptions, defaults, format and lock access,
// channel helpers, texts and the cosine table.
#include "Mixer/MixFxFrame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Mixer/MixOs.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Registers the built-in effects and holds the steps their callbacks have in common. An effect's
// getter builds its record with FxDescribe, and its create callback can run FxApplyDefaults, which
// goes through the unit's SetParam for every parameter. The format, block length and lock helpers
// find the system through FxSystem and have an answer for a unit without one. FxCosTable must be
// filled before its first lookup. Registration stops at the first error, and descriptions
// registered before it are not taken back.
MIX_RESULT MixFxRegister(PluginFactory* registry) {
    if (!registry) return MIX_ERR_BAD_PARAM;
    // Create-by-type takes the first match, and enumeration shows this order.
    const MIX_DSP_DESC* (*const getters[])() = {
        MixFxDescOscillator, MixFxDescLowpass,  MixFxDescItLowpass,    MixFxDescLowpassSimple,
        MixFxDescHighpass,   MixFxDescEcho,     MixFxDescFlange,       MixFxDescDistortion,
        MixFxDescNormalize,  MixFxDescParamEq,  MixFxDescPitchShifter, MixFxDescChorus,
        MixFxDescReverb,     MixFxDescItEcho,   MixFxDescCompressor,   MixFxDescSfxReverb,
    };
    for (auto getter : getters) {
        const MIX_DSP_DESC* desc = getter();
        if (!desc) continue;
        MIX_RESULT r = registry->RegisterDsp(desc, nullptr, nullptr);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

MIX_DSP_DESC FxDescribe(const char* name, int32_t type, uint32_t instanceSize, const MIX_DSP_PARAM* params,
                        int32_t paramCount) {
    MIX_DSP_DESC d = {};
    MixStrCopyN(d.m_name, name, sizeof d.m_name - 1);
    d.m_version = FX_VERSION;
    d.m_paramCount = paramCount;
    // Only the pointer is kept, so the parameter rows must live as long as the description.
    d.m_params = const_cast<MIX_DSP_PARAM*>(params);
    d.m_typeId = type;
    // An effect without fields of its own still gets room for the unit base.
    d.m_instanceSize = instanceSize < FX_BASE_BYTES ? (uint32_t)FX_BASE_BYTES : instanceSize;
    d.m_category = MIX_DSP_CAT_FILTER;
    return d;
}

MIX_RESULT FxApplyDefaults(MIX_DSP_CALL_STATE* state) {
    if (!state || !state->m_unit) return MIX_ERR_BAD_PARAM;
    DSPI* unit = state->m_unit;
    // While one parameter is set, the later ones still hold what the create step left, so a set
    // callback must cope with those values.
    for (int32_t i = 0; i < unit->m_desc.m_paramCount; ++i) {
        MIX_RESULT r = unit->SetParam(i, unit->m_desc.m_params[i].m_default);
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

MIX_RESULT FxNoOp(MIX_DSP_CALL_STATE*) { return MIX_OK; }

static SystemI* FxSystem(MIX_DSP_CALL_STATE* state) {
    return state && state->m_unit ? state->m_unit->m_system : nullptr;
}

MIX_RESULT FxOutputFormat(MIX_DSP_CALL_STATE* state, int32_t* rate, int32_t* outputChannels,
                          int32_t* largestInputChannels) {
    SystemI* sys = FxSystem(state);
    if (!sys) return MIX_ERR_NOT_INITIALISED;
    return sys->GetSoftwareFormat(rate, nullptr, outputChannels, largestInputChannels, nullptr, nullptr);
}

uint32_t FxBlockLength(MIX_DSP_CALL_STATE* state) {
    SystemI* sys = FxSystem(state);
    return sys ? sys->m_blockLength : 1024;
}

FxDspLock::FxDspLock(MIX_DSP_CALL_STATE* state) : m_system(FxSystem(state)) {
    // The pointer is kept only when the lock was entered, so the destructor leaves exactly what
    // was taken.
    if (m_system && m_system->m_dspLock) OsCritEnter(m_system->m_dspLock);
    else m_system = nullptr;
}
FxDspLock::~FxDspLock() {
    if (m_system) OsCritLeave(m_system->m_dspLock);
}

FxConnectionLock::FxConnectionLock(MIX_DSP_CALL_STATE* state) : m_system(FxSystem(state)) {
    if (m_system && m_system->m_connectionLock) OsCritEnter(m_system->m_connectionLock);
    else m_system = nullptr;
}
FxConnectionLock::~FxConnectionLock() {
    if (m_system) OsCritLeave(m_system->m_connectionLock);
}

bool FxAnyActive(uint16_t mask, int32_t channels) {
    for (int32_t c = 0; c < channels && c < FX_MAX_CHANNELS; ++c)
        if ((mask >> c) & 1) return true;
    return false;
}

bool FxAllActive(uint16_t mask, int32_t channels) {
    // The mask has no bit for channel 16 and up, so the answer is no before it is read. Zero
    // channels give true.
    if (channels > FX_MAX_CHANNELS) return false;
    for (int32_t c = 0; c < channels; ++c)
        if (!((mask >> c) & 1)) return false;
    return true;
}

void FxCopy(float* out, const float* in, uint32_t frames, int32_t channels) {
    if (out == in || !out || !in || channels <= 0) return;
    memmove(out, in, sizeof(float) * frames * (uint32_t)channels);
}

void FxCopyChannel(float* out, const float* in, uint32_t frames, int32_t channels, int32_t channel) {
    if (out == in) return;
    for (uint32_t f = 0; f < frames; ++f) {
        // Samples are interleaved: frame 3, channel 1 of 2 is sample 7.
        size_t i = (size_t)f * (uint32_t)channels + (uint32_t)channel;
        out[i] = in[i];
    }
}

void FxText(char* text, const char* format, double value) {
    // The format must hold one conversion for a double; a longer text is cut to fit.
    if (text) snprintf(text, FX_TEXT_BYTES, format, value);
}

void FxTextInt(char* text, int32_t value) {
    if (text) snprintf(text, FX_TEXT_BYTES, "%d", value);
}

void FxTextWord(char* text, const char* word) {
    if (text) snprintf(text, FX_TEXT_BYTES, "%s", word);
}

void FxCosTable::Fill() {
    for (int32_t i = 0; i < FX_COS_ENTRIES; ++i) m_table[i] = (float)cos(i * 2.0 * M_PI / 32768.0);
}

float FxCosTable::Cos(float turns) const {
    float scaled = turns * 32768.0f;
    // Beyond 2^62 the 64-bit conversion would overflow; such a phase has no meaning left.
    int64_t n = std::fabs(scaled) < 4.6e18f ? (int64_t)scaled : 0;
    // Cosine is even, so the sign is dropped, and the mask removes whole turns: 1.25 turns scale
    // to 40960, which becomes 8192. That falls in the second quadrant and reads -m_table[8191],
    // about -0.0002, because entries are not interpolated.
    int32_t b = (int32_t)((n < 0 ? -n : n) & 0x7FFF);
    // The mirrored quadrants index 16383 - b and 32767 - b, which stay inside the table.
    switch (b >> 13) {
    case 0: return m_table[b];
    case 1: return -m_table[16383 - b];
    case 2: return -m_table[b - 16384];
    default: return m_table[32767 - b];
    }
}

}  // namespace IMixer
