// "QMix Reverb": the comb/all-pass reverb. Not built into this library yet; registration skips it until
// its description exists.
#include "Mixer/MixFxFrame.h"

namespace IMixer {

const MIX_DSP_DESC* MixFxDescReverb() { return nullptr; }

}  // namespace IMixer
