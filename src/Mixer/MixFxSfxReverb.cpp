// "SFX Reverb" (type 18): the environmental reverb as an effect unit. Parameters are
// stored by set-parameter and applied by the next read on the mixer thread.
#include "Mixer/MixFxFrame.h"
#include "Mixer/MixFxReverb.h"

namespace IMixer {

static MIX_RESULT SfxCreate(MIX_DSP_CALL_STATE* state) {
    EffectSfxReverb* e = FxConstruct<EffectSfxReverb>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    int32_t rate = 0;
    MIX_RESULT r = FxOutputFormat(state, &rate, nullptr, nullptr);
    if (r == MIX_OK) r = e->Init(rate, int32_t(FxBlockLength(state)));
    if (r == MIX_OK) r = FxApplyDefaults(state);
    if (r != MIX_OK) {
        e->Release();  // a unit whose create failed is freed without its release
        return r;
    }
    e->Start();
    return MIX_OK;
}

static MIX_RESULT SfxRelease(MIX_DSP_CALL_STATE* state) {
    if (EffectSfxReverb* e = FxObject<EffectSfxReverb>(state)) e->Release();
    return MIX_OK;
}

static MIX_RESULT SfxReset(MIX_DSP_CALL_STATE* state) {
    EffectSfxReverb* e = FxObject<EffectSfxReverb>(state);
    if (!e) return MIX_OK;
    FxDspLock lock(state);  // a reset from the caller's thread must not meet a running read
    return e->Reset();
}

static MIX_RESULT SfxRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t length, int32_t inChannels,
                          int32_t) {
    EffectSfxReverb* e = FxObject<EffectSfxReverb>(state);
    return e ? e->Read(in, out, length, inChannels, state->m_speakerMask) : MIX_OK;
}

static MIX_RESULT SfxSetParam(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    EffectSfxReverb* e = FxObject<EffectSfxReverb>(state);
    return e ? e->SetParameter(index, value) : MIX_OK;
}

static MIX_RESULT SfxGetParam(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    EffectSfxReverb* e = FxObject<EffectSfxReverb>(state);
    return e ? e->GetParameter(index, value, text) : MIX_OK;
}

const MIX_DSP_DESC* MixFxDescSfxReverb() {
    static const MIX_DSP_DESC desc = [] {
        MIX_DSP_DESC d = FxDescribe("SFX Reverb", FX_TYPE_SFX_REVERB, FxInstanceSize<EffectSfxReverb>(),
                                    SFX_REVERB_PARAMS, SFX_PARAM_COUNT);
        d.m_create = SfxCreate;
        d.m_release = SfxRelease;
        d.m_reset = SfxReset;
        d.m_process = SfxRead;
        d.m_setParam = SfxSetParam;
        d.m_getParam = SfxGetParam;
        return d;
    }();
    return &desc;
}

}  // namespace IMixer
