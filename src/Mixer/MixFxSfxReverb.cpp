// "SFX Reverb": the I3DL2 reverb. Not built into this library yet; registration skips it until
// its description exists.
#include "Mixer/MixFxFrame.h"

namespace IMixer {

const MIX_DSP_DESC* MixFxDescSfxReverb() { return nullptr; }

}  // namespace IMixer
