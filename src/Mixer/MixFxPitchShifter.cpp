// "QMix Pitch Shifter" (type 11) as an effect unit. Every parameter change holds the DSP
// lock: the window, the frame size and the channel memory change under a running read
// otherwise.
#include "Mixer/MixFxFrame.h"
#include "Mixer/MixFxPitch.h"

namespace IMixer {

static MIX_RESULT PitchCreate(MIX_DSP_CALL_STATE* state) {
    EffectPitchShifter* e = FxConstruct<EffectPitchShifter>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = e->Create();
    if (r == MIX_OK) r = FxApplyDefaults(state);
    if (r != MIX_OK) e->Release();  // a unit whose create failed is freed without its release
    return r;
}

static MIX_RESULT PitchRelease(MIX_DSP_CALL_STATE* state) {
    if (EffectPitchShifter* e = FxObject<EffectPitchShifter>(state)) e->Release();
    return MIX_OK;
}

static MIX_RESULT PitchReset(MIX_DSP_CALL_STATE* state) {
    EffectPitchShifter* e = FxObject<EffectPitchShifter>(state);
    if (!e) return MIX_OK;
    FxDspLock lock(state);  // a reset from the caller's thread must not meet a running read
    return e->Reset();
}

static MIX_RESULT PitchRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t length, int32_t inChannels,
                            int32_t) {
    EffectPitchShifter* e = FxObject<EffectPitchShifter>(state);
    return e ? e->Read(in, out, length, inChannels, state->m_speakerMask) : MIX_OK;
}

static MIX_RESULT PitchSetParam(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    EffectPitchShifter* e = FxObject<EffectPitchShifter>(state);
    if (!e) return MIX_OK;
    FxDspLock lock(state);
    int32_t rate = 0, channels = 0;
    const MIX_RESULT r = FxOutputFormat(state, &rate, &channels, nullptr);
    if (r != MIX_OK) return r;
    return e->SetParameter(index, value, rate, channels);
}

static MIX_RESULT PitchGetParam(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    EffectPitchShifter* e = FxObject<EffectPitchShifter>(state);
    return e ? e->GetParameter(index, value, text) : MIX_OK;
}

const MIX_DSP_DESC* MixFxDescPitchShifter() {
    static const MIX_DSP_DESC desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Pitch Shifter", FX_TYPE_PITCH_SHIFTER, FxInstanceSize<EffectPitchShifter>(),
                                    PITCH_SHIFTER_PARAMS, PITCH_PARAM_COUNT);
        d.m_create = PitchCreate;
        d.m_release = PitchRelease;
        d.m_reset = PitchReset;
        d.m_process = PitchRead;
        d.m_setParam = PitchSetParam;
        d.m_getParam = PitchGetParam;
        return d;
    }();
    return &desc;
}

}  // namespace IMixer
