// Effects whose descriptions are still to come; each moves to its family's file.
#include "Mixer/MixFxFrame.h"

namespace IMixer {

// Answers null for each effect getter defined here, which makes MixFxRegister pass over it and go
// on to the next one, so registration can still succeed. A null answer is therefore not an error,
// and these getters add nothing to the registry.
const MIX_DSP_DESC* MixFxDescOscillator() { return nullptr; }
const MIX_DSP_DESC* MixFxDescLowpass() { return nullptr; }
const MIX_DSP_DESC* MixFxDescItLowpass() { return nullptr; }
const MIX_DSP_DESC* MixFxDescLowpassSimple() { return nullptr; }
const MIX_DSP_DESC* MixFxDescHighpass() { return nullptr; }
const MIX_DSP_DESC* MixFxDescEcho() { return nullptr; }
const MIX_DSP_DESC* MixFxDescFlange() { return nullptr; }
const MIX_DSP_DESC* MixFxDescDistortion() { return nullptr; }
const MIX_DSP_DESC* MixFxDescNormalize() { return nullptr; }
const MIX_DSP_DESC* MixFxDescParamEq() { return nullptr; }
const MIX_DSP_DESC* MixFxDescChorus() { return nullptr; }
const MIX_DSP_DESC* MixFxDescItEcho() { return nullptr; }
const MIX_DSP_DESC* MixFxDescCompressor() { return nullptr; }

}  // namespace IMixer
