// "QMix Reverb" (type 13): the comb/all-pass reverb as an effect unit. Its delay memory is
// part of the unit, so release and reset have nothing to do (reset keeps the tail).
#include "Mixer/MixFxReverb.h"

#include "Mixer/MixFxFrame.h"

namespace IMixer {

static MIX_RESULT CombCreate(MIX_DSP_CALL_STATE* state) {
    EffectReverb* e = FxConstruct<EffectReverb>(state);
    if (!e) return MIX_ERR_BAD_PARAM;
    e->m_core.Construct();
    return FxApplyDefaults(state);
}

static MIX_RESULT CombRead(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t length, int32_t inChannels,
                           int32_t) {
    EffectReverb* e = FxObject<EffectReverb>(state);
    return e ? e->Read(in, out, length, inChannels, state->m_speakerMask) : MIX_OK;
}

static MIX_RESULT CombSetParam(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    EffectReverb* e = FxObject<EffectReverb>(state);
    if (!e) return MIX_OK;
    FxDspLock lock(state);  // the mixer reads the coefficients in the middle of a block
    return e->SetParameter(index, value);
}

static MIX_RESULT CombGetParam(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text) {
    EffectReverb* e = FxObject<EffectReverb>(state);
    return e ? e->GetParameter(index, value, text) : MIX_OK;
}

const MIX_DSP_DESC* MixFxDescReverb() {
    static const MIX_DSP_DESC desc = [] {
        MIX_DSP_DESC d = FxDescribe("QMix Reverb", FX_TYPE_REVERB, FxInstanceSize<EffectReverb>(),
                                    COMB_REVERB_PARAMS, COMB_PARAM_COUNT);
        d.m_create = CombCreate;
        d.m_release = FxNoOp;
        d.m_reset = FxNoOp;
        d.m_process = CombRead;
        d.m_setParam = CombSetParam;
        d.m_getParam = CombGetParam;
        return d;
    }();
    return &desc;
}

}  // namespace IMixer
