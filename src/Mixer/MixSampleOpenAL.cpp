// The OpenAL output's samples: in memory, of the software mixer's kind, since its voices
// render them through their own units before OpenAL sees them.
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixCodec.h"

namespace IMixer {

MIX_RESULT OpenALCreateSample(MixOut out, uint32_t mode, void* formatRecord, void** sample) {
    if (!sample) return MIX_ERR_BAD_PARAM;
    if (const MixWaveFormat* f = (const MixWaveFormat*)formatRecord) {
        // Only PCM and the two compressed kinds kept whole (7 and 10) can be held.
        if (f->m_format > 10 || f->m_format == 6 || f->m_format == 8 || f->m_format == 9) return MIX_ERR_FORMAT;
    }
    bool made = !*sample;
    if (made && !(*sample = MIX_NEW(SampleOpenAL))) return MIX_ERR_NO_MEMORY;
    MIX_RESULT r = OutputSoftwareCreateSample(out, mode, formatRecord, sample);
    if (r != MIX_OK && made) {
        MIX_DELETE((SampleOpenAL*)*sample);
        *sample = nullptr;
    }
    return r;
}

}  // namespace IMixer
