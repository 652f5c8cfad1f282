// "QMix Pitch Shifter": the pitch shifter. Not built into this library yet; registration skips it until
// its description exists.
#include "Mixer/MixFxFrame.h"

namespace IMixer {

const MIX_DSP_DESC* MixFxDescPitchShifter() { return nullptr; }

}  // namespace IMixer
