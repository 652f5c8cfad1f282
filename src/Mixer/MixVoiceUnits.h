// The units a voice renders its sound through, as the software voices and the OpenAL
// output's voices both build them: the head, the optional low-pass, the wavetable that
// reads a sample in place and the input resampler that brings a played DSP unit in; and
// what both ask of them (positions, whether they still play, the head's history). Called
// on the thread that drives the system; what the mixer reads is changed under the mix lock.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "Mixer/MixerTypes.h"

namespace IMixer {

class ChannelReal;
class DSPFilter;
class DSPI;
class DSPInputResampler;
class DSPWaveTable;
class SystemI;

// The head "QMix Channel DSPHead Unit" (a float filter, finished until something plays).
MIX_RESULT VoiceCreateHead(SystemI* system, DSPFilter** head);
// The low-pass of kind 19 when the system's init flags ask for software occlusion or HRTF;
// null otherwise, or when the kind is not registered.
DSPI* VoiceCreateLowPass(SystemI* system);
// "QMix WaveTable Unit" reading `owner`'s sound, at `frequency`, finished until attached.
MIX_RESULT VoiceCreateWaveTable(SystemI* system, ChannelReal* owner, float frequency, DSPWaveTable** unit);
// "QMix Resampler Unit" for `owner`, at `frequency`.
MIX_RESULT VoiceCreateResampler(SystemI* system, ChannelReal* owner, float frequency, DSPInputResampler** unit);

// Readies units of a voice just set up: not finished, not active until the voice starts
// (null entries are passed over). Under the mix lock.
void VoiceUnitsStandBy(std::initializer_list<DSPI*> units);
// Gives a played unit's resampler the voice's length, loop and mode, and empties its ring.
// Under the mix lock.
void VoiceResamplerTakeLoop(const ChannelReal* voice, DSPInputResampler* resampler);

// Moves the voice to `position` in `unit` (ms, PCM or PCM bytes; MIX_ERR_FORMAT for other
// units): a sound through its wavetable (MIX_ERR_BAD_PARAM past the playable end), a played
// unit by starting the resampler's ring over there.
MIX_RESULT VoiceSetPosition(ChannelReal* voice, DSPWaveTable* waveTable, DSPInputResampler* resampler,
                            uint32_t position, uint32_t unit);
// Takes the play position from the unit that plays into the voice's position field.
void VoiceReadPosition(ChannelReal* voice, DSPWaveTable* waveTable, DSPInputResampler* resampler);
// Whether the units still produce sound: a played unit's resampler while any input (or the
// unit not yet connected) has not finished, a sound's wavetable until it finishes, else the
// head. Under the mix lock.
bool VoiceUnitsPlaying(const ChannelReal* voice, const DSPWaveTable* waveTable, const DSPInputResampler* resampler,
                       const DSPI* head);
// Wave data and spectrum from the head's history (started on first use, 16384 frames) for a
// source of `sourceChannels` channels; a channel beyond what the head gives reads its last.
MIX_RESULT VoiceWaveData(DSPFilter* head, int32_t sourceChannels, float* data, int32_t count, int32_t channel);
MIX_RESULT VoiceSpectrum(DSPFilter* head, int32_t sourceChannels, float* spectrum, int32_t size, int32_t channel,
                         int32_t window);

}  // namespace IMixer
