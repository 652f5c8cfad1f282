// Building a voice's units and asking them where they are and whether they still play.
#include "Mixer/MixVoiceUnits.h"

#include <cstring>

#include "Mixer/MixChannelReal.h"
#include "Mixer/MixConnection.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixResampler.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSpectrum.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixWaveTable.h"

namespace IMixer {

namespace {

// Zeroing the record first keeps the copied name terminated, since strncpy fills at most all but
// the last byte, and leaves every field a caller doesn't set at zero.
MIX_DSP_DESC VoiceUnitDesc(const char* name, int32_t category) {
    MIX_DSP_DESC d = {};
    strncpy(d.m_name, name, sizeof d.m_name - 1);
    d.m_version = 0x00010100;
    d.m_category = category;
    return d;
}

// The finished flag alone is not enough: while a finish is still pending, the unit counts as
// playing.
bool UnitFinished(const DSPI* u) { return (u->m_flags & DSPI_FINISHED) && !u->m_pendingFinish; }

}  // namespace

// The new head is marked finished because VoiceUnitsPlaying falls back on it when there is neither
// a resampler nor a sound with a wavetable; a fresh head must not report a playing voice. On
// failure `*head` is left untouched.
MIX_RESULT VoiceCreateHead(SystemI* system, DSPFilter** head) {
    MIX_DSP_DESC d = VoiceUnitDesc("QMix Channel DSPHead Unit", MIX_DSP_CAT_FILTER);
    d.m_format = MIX_FORMAT_PCMFLOAT;
    DSPI* unit = nullptr;
    MIX_RESULT r = system->CreateDsp(&d, &unit);
    if (r != MIX_OK) return r;
    *head = static_cast<DSPFilter*>(unit);
    (*head)->m_flags |= DSPI_FINISHED;
    return MIX_OK;
}

DSPI* VoiceCreateLowPass(SystemI* system) {
    // The low-pass is an effect of its own kind; a build without it plays voices unfiltered.
    if (!(system->m_initFlags & (MIX_INIT_SOFTWARE_OCCLUSION | MIX_INIT_SOFTWARE_HRTF))) return nullptr;
    DSPI* unit = nullptr;
    // A failed creation also becomes null, so the caller handles one case, no low-pass, and
    // VoiceUnitsStandBy passes over it.
    return system->CreateDspByType(19, &unit) == MIX_OK ? unit : nullptr;
}

MIX_RESULT VoiceCreateWaveTable(SystemI* system, ChannelReal* owner, float frequency, DSPWaveTable** out) {
    MIX_DSP_DESC d = VoiceUnitDesc("QMix WaveTable Unit", MIX_DSP_CAT_WAVETABLE);
    d.m_channels = system->m_speakerChannels;
    d.m_format = MIX_FORMAT_PCMFLOAT;
    // Position calls reach DSPWaveTable::SetPosition through this callback; the two parameter
    // callbacks refuse every index.
    d.m_setPosition = DSPWaveTable::DescSetPosition;
    d.m_setParam = DSPWaveTable::DescSetParam;
    d.m_getParam = DSPWaveTable::DescGetParam;
    DSPI* unit = nullptr;
    MIX_RESULT r = system->CreateDsp(&d, &unit);
    if (r != MIX_OK) return r;
    DSPWaveTable* w = static_cast<DSPWaveTable*>(unit);
    w->m_flags |= DSPI_FINISHED;
    w->m_userValue = owner;
    *out = w;
    // SetFrequency keeps the speed as a magnitude and turns a negative frequency into backwards
    // play.
    return w->SetFrequency(frequency);
}

MIX_RESULT VoiceCreateResampler(SystemI* system, ChannelReal* owner, float frequency, DSPInputResampler** out) {
    MIX_DSP_DESC d = VoiceUnitDesc("QMix Resampler Unit", MIX_DSP_CAT_RESAMPLER);
    DSPI* unit = nullptr;
    MIX_RESULT r = system->CreateDsp(&d, &unit);
    if (r != MIX_OK) return r;
    DSPInputResampler* resampler = static_cast<DSPInputResampler*>(unit);
    resampler->m_userValue = owner;
    resampler->SetFrequency(frequency);
    *out = resampler;
    return MIX_OK;
}

void VoiceUnitsStandBy(std::initializer_list<DSPI*> units) {
    for (DSPI* u : units) {
        if (!u) continue;
        u->SetFinished(false, false);
        u->m_flags &= ~DSPI_ACTIVE;
    }
}

// These are copies, so changing the voice's fields alone does not reach the resampler. The
// wavetable differs: it reads mode and loop points from the voice at every pull.
void VoiceResamplerTakeLoop(const ChannelReal* voice, DSPInputResampler* resampler) {
    resampler->m_length = (int32_t)voice->m_length;
    resampler->m_loopStart = (int32_t)voice->m_loopStart;
    resampler->m_loopLength = (int32_t)voice->m_loopLength;
    resampler->m_loopCount = voice->m_loopCount;
    resampler->m_mode = voice->m_mode;
    resampler->ClearPlayState();
}

MIX_RESULT VoiceSetPosition(ChannelReal* voice, DSPWaveTable* waveTable, DSPInputResampler* resampler,
                            uint32_t position, uint32_t unit) {
    if (unit != MIX_UNIT_MS && unit != MIX_UNIT_PCM && unit != MIX_UNIT_PCM_BYTES) return MIX_ERR_FORMAT;
    uint32_t frames = position;
    if (SoundI* sound = voice->m_sound) {
        // Milliseconds count at the sound's default frequency, not at the voice's current one:
        // 1500 ms at 44100 Hz is frame 66150.
        if (unit == MIX_UNIT_MS) frames = (uint32_t)((double)position * sound->m_defFrequency * 0.001);
        else if (unit == MIX_UNIT_PCM_BYTES) {
            // The size of one frame turns bytes into frames, rounding down: with 4-byte frames,
            // byte 4003 lies in frame 1000. A zero size is refused before it can divide.
            uint32_t frameBytes = 0;
            if (MixFramesToBytes(1, &frameBytes, sound->m_channels, sound->m_format) != MIX_OK || !frameBytes)
                return MIX_ERR_FORMAT;
            frames = position / frameBytes;
        }
        const uint32_t mode = voice->m_mode;
        // The last frame that may be sought to. Without looping it is the sound's last frame; with
        // looping it is the loop's last, as play never passes it. A loop start of 1000 and length
        // of 500 accept 1499 and refuse 1500. The sum is 64-bit so that it cannot wrap.
        uint64_t end = (mode & MIX_MODE_LOOP_OFF) || !(mode & (MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI))
                           ? (uint64_t)voice->m_length - 1
                           : (uint64_t)voice->m_loopStart + voice->m_loopLength - 1;
        if (frames > end) return MIX_ERR_BAD_PARAM;
        OsCritScope lock(voice->m_system->m_mixLock);
        return waveTable ? waveTable->SetPosition(frames) : MIX_OK;
    }
    // With neither a sound nor a resampler there is nothing to move. Below, bytes count as 4-byte
    // samples across the ring's channels, taken as one while the count is 0: 800 bytes in a stereo
    // ring are 100 frames.
    if (!resampler) return MIX_ERR_BAD_HANDLE;
    // A played unit keeps its own position: the resampler's ring starts over there.
    if (unit == MIX_UNIT_MS) frames = (uint32_t)((double)position * resampler->m_frequency * 0.001);
    else if (unit == MIX_UNIT_PCM_BYTES)
        frames = position / (4u * (uint32_t)(resampler->m_ringChannels ? resampler->m_ringChannels : 1));
    OsCritScope lock(voice->m_system->m_mixLock);
    voice->m_position = frames;
    return resampler->SeekRing(frames);
}

void VoiceReadPosition(ChannelReal* voice, DSPWaveTable* waveTable, DSPInputResampler* resampler) {
    if (voice->m_sound && waveTable) {
        OsCritScope lock(voice->m_system->m_mixLock);
        // The position is 32.32 fixed point, so the shift drops the fraction: 1000.5 reads as
        // 1000. The lock keeps the mixer from advancing it meanwhile.
        voice->m_position = (uint32_t)(waveTable->m_position >> 32);
    } else if (resampler) {
        OsCritScope lock(voice->m_system->m_mixLock);
        voice->m_position = (uint32_t)(resampler->m_playPosition >> 32);
    }
}

bool VoiceUnitsPlaying(const ChannelReal* voice, const DSPWaveTable* waveTable, const DSPInputResampler* resampler,
                       const DSPI* head) {
    if (resampler) {
        // The inputs form a ring of links with `m_inputs` itself as the end mark, so an empty list
        // ends at once. One unfinished input is enough to keep the voice playing.
        for (const MixLink* l = resampler->m_inputs.m_next; l != &resampler->m_inputs; l = l->m_next) {
            const DSPI* u = l->Owner<DSPConnectionI>()->m_input;
            if (u && !UnitFinished(u)) return true;
        }
        // Still queued: the unit is not connected yet.
        return voice->m_dsp && resampler->m_inputCount == 0 && !UnitFinished(voice->m_dsp);
    }
    // The wavetable's Pull sets this flag at the sound's end or at a stop clock.
    if (voice->m_sound && waveTable) return !UnitFinished(waveTable);
    return head && !UnitFinished(head);
}

MIX_RESULT VoiceWaveData(DSPFilter* head, int32_t sourceChannels, float* data, int32_t count, int32_t channel) {
    if (!data || channel < 0 || channel >= sourceChannels || count < 0) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = head->StartHistory(16384);
    if (r != MIX_OK) return r;
    if ((uint32_t)count > head->m_historyLength) return MIX_ERR_BAD_PARAM;
    OsCritScope lock(head->m_system->m_mixLock);
    // Before the head has given any output its width may be 0, which would break the modulo below.
    int32_t width = head->m_lastChannels > 0 ? head->m_lastChannels : 1;
    if (channel >= width) channel = width - 1;
    uint32_t ring = head->m_historyLength * (uint32_t)width;
    // Rounds down to a frame boundary: at width 2, position 7 becomes 6.
    uint32_t at = head->m_historyPosition - head->m_historyPosition % (uint32_t)width;
    // Walks back from the write position, filling `data` from its end, so the newest frame lands
    // last and the result runs in time order. Stepping back from 0 wraps to the ring's last frame:
    // 16384 stereo frames make 32768 floats, so the next index is 32766.
    for (int32_t i = count - 1; i >= 0; --i) {
        at = at >= (uint32_t)width ? at - (uint32_t)width : ring - (uint32_t)width;
        data[i] = head->m_history[at + (uint32_t)channel];
    }
    return MIX_OK;
}

MIX_RESULT VoiceSpectrum(DSPFilter* head, int32_t sourceChannels, float* spectrum, int32_t size, int32_t channel,
                         int32_t window) {
    if (!spectrum || channel < 0 || channel >= sourceChannels) return MIX_ERR_BAD_PARAM;
    // Only powers of two pass the bit test: 1024 & 1023 is 0, while 1000 & 999 is 992. The upper
    // bound fits the history, as twice 8192 is exactly its 16384 frames.
    if (size < 64 || size > 8192 || (size & (size - 1))) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = head->StartHistory(16384);
    if (r != MIX_OK) return r;
    // The mixer thread writes the history: the newest 2 x size frames are read under the
    // mix lock. The head's output may be wider than the source (a mono sound mixed to
    // stereo); a channel beyond it reads the last one, as the wave data does.
    OsCritScope lock(head->m_system->m_mixLock);
    int32_t width = head->m_lastChannels > 0 ? head->m_lastChannels : 1;
    if (channel >= width) channel = width - 1;
    return SpectrumFromHistory(head, spectrum, size, channel, width, window);
}

}  // namespace IMixer
