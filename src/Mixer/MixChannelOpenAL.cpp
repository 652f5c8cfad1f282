// Hardware voices of the OpenAL output: the chain of units a voice renders through, taking
// and giving back the output's sources, start, stop and pause, and the refill that streams
// each channel of the head's blocks into its own source. The units and the refill's state
// change under the mix lock, which the mixer holds while it refills.
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixResampler.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixVoiceUnits.h"
#include "Mixer/MixWaveTable.h"

namespace IMixer {

namespace {

// Speakers of a speaker mode, and the speaker mode a count of channels is mixed in.
int32_t OpenALSpeakerCount(int32_t mode) {
    switch (mode) {
    case 1: return 1;
    case 3: return 4;
    case 5: return 6;
    case 6: return 8;
    default: return 2;
    }
}

// The inverse of OpenALSpeakerCount for 1, 2, 4, 6 and 8 channels. Other counts have no matching
// speaker mode and give 0.
int32_t OpenALSpeakerModeOf(int32_t channels) {
    static const int32_t s_modes[9] = {0, 1, 2, 0, 3, 0, 5, 0, 6};
    return channels >= 0 && channels <= 8 ? s_modes[channels] : 0;
}

// Null is accepted so that callers can pass the optional units of a chain unchecked.
void SetActive(DSPI* unit, bool active) {
    if (!unit) return;
    if (active) unit->m_flags |= DSPI_ACTIVE;
    else unit->m_flags &= ~DSPI_ACTIVE;
}

}  // namespace

// Builds the voice in storage the caller provides. The assertion holds the EAX classes to one
// size, so the same slot fits whichever level is chosen; a field added to one of them alone would
// stop the build.
ChannelOpenAL* OpenALNewVoice(int32_t level, void* storage) {
    static_assert(sizeof(ChannelOpenALEax5) == OPENAL_VOICE_BYTES && sizeof(ChannelOpenALEax4) == OPENAL_VOICE_BYTES &&
                  sizeof(ChannelOpenALEax3) == OPENAL_VOICE_BYTES && sizeof(ChannelOpenALEax2) == OPENAL_VOICE_BYTES);
    switch (level) {
    case OPENAL_EAX_5: return new (storage) ChannelOpenALEax5();
    case OPENAL_EAX_4: return new (storage) ChannelOpenALEax4();
    case OPENAL_EAX_3: return new (storage) ChannelOpenALEax3();
    case OPENAL_EAX_2: return new (storage) ChannelOpenALEax2();
    default: return new (storage) ChannelOpenAL();
    }
}

MIX_RESULT ChannelOpenAL::Init(int32_t index, SystemI* system, Output* output, DSPI* target) {
    MIX_RESULT r = ChannelReal::Init(index, system, output, target);
    if (r != MIX_OK) return r;
    m_al = (OutputOpenAL*)output;
    m_sourceCount = 0;
    // One block of mono 16-bit samples, the unit in which Refill hands data to a source.
    m_pcm16 = (int16_t*)MIX_CALLOC((size_t)system->m_blockLength * 2);
    // The 16 spare bytes let Refill round the pointer up to a 16-byte boundary and still have the
    // whole block behind it.
    m_block = (float*)MIX_CALLOC((size_t)system->m_blockLength * CHANNEL_MAX_REAL * 4 + 16);
    m_queued = (QueuedBlock*)MIX_CALLOC(sizeof(QueuedBlock) * (size_t)(m_al->m_bufferCount > 0 ? m_al->m_bufferCount : 1));
    // Buffers already allocated stay in their fields, where Close frees them.
    if (!m_pcm16 || !m_block || !m_queued) return MIX_ERR_NO_MEMORY;
    // With software mixing off no unit may be made: such voices stay silent.
    if (system->m_initFlags & MIX_INIT_SOFTWARE_DISABLE) return MIX_OK;
    r = VoiceCreateHead(system, &m_head);
    // The head is the root of the voice's own graph, pulled after the mix: its units work in
    // the mix's level buffers as the mix's own units do.
    if (r == MIX_OK) r = m_head->SetTreeLevel(0);
    if (r != MIX_OK) return r;
    m_perVoice = VoiceCreateLowPass(system);
    return VoiceCreateWaveTable(system, this, 44100.0f, &m_waveTable);
}

// Copes with a voice that Init left half built, since units that were not made are skipped. The
// fields are cleared afterwards, so nothing keeps pointing at a destroyed unit.
MIX_RESULT ChannelOpenAL::Close() {
    MIX_RESULT r = ChannelReal::Close();
    for (DSPI** unit : {(DSPI**)&m_waveTable, (DSPI**)&m_resampler, &m_perVoice, (DSPI**)&m_head}) {
        if (*unit) (*unit)->Destroy(true);
        *unit = nullptr;
    }
    MIX_FREE(m_pcm16);
    MIX_FREE(m_block);
    MIX_FREE(m_queued);
    m_pcm16 = nullptr;
    m_block = nullptr;
    m_queued = nullptr;
    return r;
}

// Fills the leading m_sourceCount entries and returns that count; the entries after it are left
// unset.
int32_t ChannelOpenAL::SourceNames(uint32_t (&names)[CHANNEL_MAX_REAL]) const {
    for (int32_t i = 0; i < m_sourceCount; ++i) names[i] = m_sources[i]->m_name;
    return m_sourceCount;
}

float ChannelOpenAL::DefaultFrequency() const {
    if (m_sound) return m_sound->m_defFrequency;
    return m_dsp ? m_dsp->m_defFrequency : 44100.0f;
}

// Claims free sources up to the smaller of the sound's channels and the speakers: a six-channel
// sound on two speakers takes two. If the pool runs short the voice gets fewer, without an error.
// The caller holds the mix lock, which guards m_inUse.
void ChannelOpenAL::TakeSources(int32_t channels) {
    int32_t wanted = OpenALSpeakerCount(m_system->m_speakerMode);
    if (wanted > channels) wanted = channels;
    for (int32_t i = 0; i < m_al->m_sourceCount && m_sourceCount < wanted; ++i) {
        OpenALSource& s = m_al->m_sources[i];
        if (s.m_inUse) continue;
        s.m_inUse = true;
        m_sources[m_sourceCount++] = &s;
    }
}

// Drops the old links of both possible inputs, then joins head, low-pass and source in that order,
// so a voice reused for another kind of input does not keep the former one. Without a low-pass
// unit the source hangs directly on the head. It must be called before the mix lock is taken,
// because graph changes use the connection lock.
MIX_RESULT ChannelOpenAL::ConnectChain(DSPI* source) {
    for (DSPI* u : {(DSPI*)m_head, m_perVoice, (DSPI*)m_waveTable, (DSPI*)m_resampler}) {
        if (!u) continue;
        MIX_RESULT r = u->DropNow(true, false, true);
        if (r != MIX_OK) return r;
    }
    DSPI* above = m_head;
    if (m_perVoice) {
        MIX_RESULT r = m_head->ConnectNow(m_perVoice, false, nullptr, nullptr, true);
        if (r != MIX_OK) return r;
        above = m_perVoice;
    }
    return above->ConnectNow(source, false, nullptr, nullptr, true);
}

MIX_RESULT ChannelOpenAL::SetupSound(SoundI* sound) {
    MIX_RESULT r = ChannelReal::SetupSound(sound);
    if (r != MIX_OK) return r;
    // A voice made with software mixing off has no head or wavetable, and is refused here.
    if (!m_head || !m_waveTable || !sound) return MIX_ERR_INTERNAL;
    // No codec unit decodes a compressed sample while it plays.
    if (sound->m_mode & MIX_MODE_COMPRESSED_SAMPLE) return MIX_ERR_FORMAT;
    r = ConnectChain(m_waveTable);
    if (r != MIX_OK) return r;
    // The base version is called by name: the override takes the mix lock and copies the points to
    // a resampler, which a sound's voice does not play through.
    ChannelReal::SetLoopPoints(sound->m_loopStart, sound->m_loopLength);
    OsCritScope lock(m_system->m_mixLock);
    m_waveTable->Attach(this, sound);
    VoiceUnitsStandBy({m_head, m_perVoice, m_waveTable});
    TakeSources(sound->m_channels > 0 ? sound->m_channels : 1);
    r = ResetSources();
    if (r != MIX_OK) return r;
    return m_waveTable->SetFrequency(sound->m_defFrequency);
}

// Chains head, low-pass, resampler and then the played unit. The resampler is made on first need
// and destroyed by Stop, so a voice that only plays sounds goes without one.
MIX_RESULT ChannelOpenAL::SetupDsp(DSPI* unit) {
    MIX_RESULT r = ChannelReal::SetupDsp(unit);
    if (r != MIX_OK) return r;
    if (!m_head || !unit) return MIX_ERR_BAD_PARAM;
    if (!m_resampler) {
        r = VoiceCreateResampler(m_system, this, unit->m_defFrequency, &m_resampler);
        if (r != MIX_OK) return r;
    }
    r = ConnectChain(m_resampler);
    if (r == MIX_OK) r = m_resampler->ConnectInput(unit, nullptr);
    if (r != MIX_OK) return r;
    OsCritScope lock(m_system->m_mixLock);
    // The resampler works from its own copies of the loop fields, so it has to be given them
    // before it plays.
    VoiceResamplerTakeLoop(this, m_resampler);
    VoiceUnitsStandBy({m_head, m_perVoice, m_resampler, unit});
    TakeSources(unit->m_desc.m_channels > 0 ? unit->m_desc.m_channels : 1);
    r = ResetSources();
    if (r != MIX_OK) return r;
    return m_resampler->SetFrequency(unit->m_defFrequency);
}

MIX_RESULT ChannelOpenAL::Start() {
    if (!m_head || (!m_sound && !m_dsp)) return MIX_ERR_BAD_PARAM;
    OpenALApi& al = m_al->m_api;
    // Where the sources of a 2-D sound stand, by its channel count.
    static const float s_front[2][3] = {{-0.5f, 0, -0.866f}, {0.5f, 0, -0.866f}};
    static const float s_back[2][3] = {{-0.5f, 0, 0.866f}, {0.5f, 0, 0.866f}};
    static const float s_centre[3] = {0, 0, -1}, s_middle[3] = {0, 0, 0};
    static const float s_sides[2][3] = {{-1, 0, 0}, {1, 0, 0}};
    static const float* const s_places[9][8] = {
        {}, {}, {s_front[0], s_front[1]}, {},
        {s_front[0], s_front[1], s_back[0], s_back[1]}, {},
        {s_front[0], s_front[1], s_centre, s_middle, s_back[0], s_back[1]}, {},
        {s_front[0], s_front[1], s_centre, s_middle, s_back[0], s_back[1], s_sides[0], s_sides[1]}};
    const int32_t channels = m_sound ? m_sound->m_channels : m_dsp->m_desc.m_channels;
    OsCritScope lock(m_system->m_mixLock);
    // Tells the next Refill to fill the whole queue from the sources' own buffers instead of
    // waiting for processed ones.
    m_justStarted = true;
    m_ended = false;
    // A copy of the pause state that changes under the mix lock, so Refill need not read m_flags.
    m_mixPaused = (m_flags & CHANNELREAL_PAUSED) != 0;
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        uint32_t s = m_sources[i]->m_name;
        if (m_mode & MIX_MODE_3D) {
            // World-placed even when head-relative: the placement carries such a voice by the
            // listener's frame.
            al.alSourcei(s, AL_SOURCE_RELATIVE, 0);
        } else {
            al.alSourcei(s, AL_SOURCE_RELATIVE, 1);
            // Equal reference and maximum distances pin a clamped distance model to a gain of 1,
            // so the placement gives direction without attenuation.
            al.alSourcef(s, AL_REFERENCE_DISTANCE, 1.0f);
            al.alSourcef(s, AL_MAX_DISTANCE, 1.0f);
            const float* p = channels >= 0 && channels <= 8 && s_places[channels][i] ? s_places[channels][i] : s_middle;
            al.alSource3f(s, AL_POSITION, p[0], p[1], p[2]);
        }
        // Sources stream from a queue, and OpenAL does not report the buffers of a looping source
        // as processed, which would starve the refill. Loops are made by the units instead.
        al.alSourcei(s, AL_LOOPING, 0);
    }
    // The channel's pitch, and a single source's pan, set before the start stay in force.
    SetFrequency(m_parent ? m_parent->m_frequency : DefaultFrequency());
    if (!(m_mode & MIX_MODE_3D) && m_sourceCount == 1 && m_parent) SetPan(m_parent->m_pan, 0.0f);
    SetActive(m_head, !(m_flags & CHANNELREAL_PAUSED));
    SetActive(m_waveTable, m_sound != nullptr);
    SetActive(m_resampler, true);
    SetActive(m_perVoice, true);
    SetActive(m_dsp, true);
    return MIX_OK;
}

// Each round pulls one block through the chain and splits it over the sources, one mono channel
// apiece. A failed pull queues silence and the first error is returned at the end, so the queues
// stay equally long.
MIX_RESULT ChannelOpenAL::Refill() {
    // Runs under the DSP and mix locks: the fields read here change only under the mix lock.
    if (m_sourceCount < 1 || m_sourceCount > 15 || m_mixPaused || m_ended || !m_head) return MIX_OK;
    OpenALApi& al = m_al->m_api;
    SystemI* sys = m_system;
    const int32_t count = m_al->m_bufferCount;
    int32_t blocks = count;
    if (!m_justStarted) {
        for (int32_t i = 0; i < m_sourceCount; ++i) {
            int32_t processed = 0;
            al.alGetSourcei(m_sources[i]->m_name, AL_BUFFERS_PROCESSED, &processed);
            // The slowest source sets the number of blocks: with 2 and 1 buffers processed, one
            // block is refilled. This keeps the channels of a sound in step.
            if (processed < blocks) blocks = processed;
        }
    }
    MIX_RESULT first = MIX_OK;
    const uint32_t length = sys->m_blockLength;
    float* lent = (float*)(((uintptr_t)m_block + 15) & ~(uintptr_t)15);
    if (m_justStarted) m_queuedFirst = m_queuedCount = 0;
    for (int32_t b = 0; b < blocks && !m_ended; ++b) {
        // The oldest entry of the ring belongs to the buffer about to be unqueued, so it leaves
        // first.
        if (!m_justStarted && m_queuedCount > 0) {
            m_queuedFirst = (m_queuedFirst + 1) % count;
            --m_queuedCount;
        }
        // The wavetable's frame, the upper 32 bits of its position, must be noted before the pull
        // moves it. HeardPosition counts from this entry while the block plays.
        if (m_waveTable && m_queuedCount < count) {
            m_queued[(m_queuedFirst + m_queuedCount++) % count] = {(uint32_t)(m_waveTable->m_position >> 32),
                                                                 m_waveTable->m_direction != 0};
        }
        // Pull receives the address of out and may point it at another buffer, so the samples are
        // read through out and not through lent.
        float* out = lent;
        uint32_t n = length;
        int32_t outChannels = 0;
        sys->m_mixing = true;
        MIX_RESULT r = m_head->Pull(lent, &out, &n, m_sourceCount, &outChannels, OpenALSpeakerModeOf(m_sourceCount));
        sys->m_mixing = false;
        m_head->ClearDone();
        if (r != MIX_OK && first == MIX_OK) first = r;
        for (int32_t i = 0; i < m_sourceCount; ++i) {
            if (r == MIX_OK && out && i < outChannels) {
                // Takes channel i out of the interleaved block by starting at out + i and stepping
                // outChannels samples at a time.
                SampleConvert(m_pcm16, out + i, MIX_FORMAT_PCM16, MIX_FORMAT_PCMFLOAT, n, 1, (uint32_t)outChannels, 1.0f);
                // A short block is padded with silence, because a full block length is uploaded
                // regardless.
                if (n < length) memset(m_pcm16 + n, 0, (length - n) * 2);
            } else {
                memset(m_pcm16, 0, length * 2);
            }
            uint32_t buffer = 0;
            if (m_justStarted) buffer = m_sources[i]->m_buffers[b];
            else al.alSourceUnqueueBuffers(m_sources[i]->m_name, 1, &buffer);
            al.alBufferData(buffer, AL_FORMAT_MONO16, m_pcm16, (int32_t)(length * 2), 44100);
            al.alSourceQueueBuffers(m_sources[i]->m_name, 1, &buffer);
        }
        // The block that holds the sound's end is the last queued: the sources play it out,
        // and the channel ends when they have.
        if (!UnitsPlaying()) m_ended = true;
    }
    // A full refill means the voice has just started or its sources played everything and stopped
    // by themselves. Either way they need a play call, made for the whole set at once so that they
    // begin together.
    if (blocks == count) {
        uint32_t names[CHANNEL_MAX_REAL];
        al.alSourcePlayv(SourceNames(names), names);
    }
    m_justStarted = false;
    return first;
}

MIX_RESULT ChannelOpenAL::Stop(bool reset, bool markStopped, bool immediate) {
    OpenALApi& al = m_al->m_api;
    {
        // The DSP lock before the mix lock, as the mixer takes them.
        OsCritScope dsp(m_system->m_dspLock);
        OsCritScope mix(m_system->m_mixLock);
        SetActive(m_head, false);
        SetActive(m_waveTable, false);
        for (int32_t i = 0; i < m_sourceCount; ++i) {
            // OpenAL refuses to change the buffer of a playing source, so it is stopped first.
            // Setting buffer 0 then empties the queue, which leaves the buffers free for the next
            // voice. The source is marked unused last, and under the mix lock, where TakeSources
            // looks for it.
            al.alSourceStop(m_sources[i]->m_name);
            al.alSourcei(m_sources[i]->m_name, AL_BUFFER, 0);
            m_sources[i]->m_inUse = false;
            m_sources[i] = nullptr;
        }
        m_sourceCount = 0;
        m_queuedCount = 0;
        m_justStarted = m_ended = false;
    }
    // Graph changes take the connection lock, which comes before the mix lock.
    if (m_head) m_head->DropNow(true, false, true);
    if (m_perVoice) m_perVoice->DropNow(true, false, true);
    if (m_resampler) {
        // The wavetable, low-pass and head are kept for the next sound, but the resampler was made
        // for one played unit and goes with it.
        m_resampler->Destroy(true);
        m_resampler = nullptr;
    }
    return ChannelReal::Stop(reset, markStopped, immediate);
}

// m_flags still holds the old state while the sources are switched, because the base call that
// follows comes last. That is how a repeated pause or resume is told from a real change and sends
// nothing to OpenAL.
MIX_RESULT ChannelOpenAL::SetPaused(bool paused) {
    uint32_t names[CHANNEL_MAX_REAL];
    {
        OsCritScope lock(m_system->m_mixLock);
        SetActive(m_head, !paused);
        m_mixPaused = paused;
        int32_t count = SourceNames(names);
        if (paused && !(m_flags & CHANNELREAL_PAUSED)) m_al->m_api.alSourcePausev(count, names);
        else if (!paused && (m_flags & CHANNELREAL_PAUSED)) m_al->m_api.alSourcePlayv(count, names);
    }
    return ChannelReal::SetPaused(paused);
}

bool ChannelOpenAL::UnitsPlaying() const { return VoiceUnitsPlaying(this, m_waveTable, m_resampler, m_head); }

// A paused source counts as sounding, so a channel paused during its last queued blocks does not
// end.
bool ChannelOpenAL::SourcesSounding() const {
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        int32_t state = 0;
        m_al->m_api.alGetSourcei(m_sources[i]->m_name, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_PAUSED) return true;
    }
    return false;
}

// This query also changes the voice: once nothing plays, the playing and reserved flags are
// cleared. A reserved voice is reported as playing without a look at its units.
MIX_RESULT ChannelOpenAL::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    bool plays = true;
    if (!(m_flags & CHANNELREAL_RESERVED)) {
        OsCritScope lock(m_system->m_mixLock);
        // After the units have finished, the last blocks are still on the sources, so the voice
        // lives on until those fall silent.
        plays = (m_sound || m_dsp) && (UnitsPlaying() || (m_ended && SourcesSounding()));
    }
    if (!plays) m_flags &= ~(CHANNELREAL_PLAYING | CHANNELREAL_RESERVED);
    *playing = plays;
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::SetPosition(uint32_t position, uint32_t unit) {
    if (unit != MIX_UNIT_MS && unit != MIX_UNIT_PCM && unit != MIX_UNIT_PCM_BYTES) return MIX_ERR_BAD_PARAM;
    return VoiceSetPosition(this, m_waveTable, m_resampler, position, unit);
}

// Works out the frame at the loudspeaker from the block now playing. It returns false when there
// is nothing to measure, as for a played unit or an empty queue, and GetPosition then keeps the
// position read from the units.
bool ChannelOpenAL::HeardPosition(uint32_t* frames) const {
    if (!m_sound || !m_waveTable || m_sourceCount < 1 || m_queuedCount < 1) return false;
    OpenALApi& al = m_al->m_api;
    int32_t processed = 0, offset = 0;
    al.alGetSourcei(m_sources[0]->m_name, AL_BUFFERS_PROCESSED, &processed);
    al.alGetSourcei(m_sources[0]->m_name, AL_SAMPLE_OFFSET, &offset);
    // Every queued block played: the sources ran dry where the wavetable stands.
    if (processed >= m_queuedCount) return false;
    const uint32_t length = m_system->m_blockLength;
    // The sample offset counts from the start of the queue, processed buffers included. With
    // blocks of 1024, offset 2500 and 2 processed, 452 samples of the current block have played.
    // The two values come from separate calls and the source may move on between them, hence the
    // limits below.
    int64_t played = (int64_t)offset - (int64_t)processed * length;  // of the block now playing
    if (played < 0) played = 0;
    if (played > (int64_t)length) played = length;
    const QueuedBlock& at = m_queued[(m_queuedFirst + processed) % m_al->m_bufferCount];
    // Converts output samples at 44100 Hz to frames of the sound: at 22050 Hz, 452 samples are 226
    // frames.
    int64_t step = (int64_t)((double)played * m_waveTable->m_frequency / 44100.0);
    int64_t frame = at.m_backwards ? (int64_t)at.m_frame - step : (int64_t)at.m_frame + step;
    // A normal loop may have turned inside the block.
    const uint64_t loopEnd = (uint64_t)m_loopStart + m_loopLength;
    // With a loop from 1000 to 5000 and a block begun at 4900, 226 frames on is 5126, which wraps
    // to 1126. A block that began beyond the loop end is left alone, since it was not inside the
    // loop.
    if ((m_mode & MIX_MODE_LOOP_NORMAL) && m_loopLength && (uint64_t)frame >= loopEnd && at.m_frame < loopEnd)
        frame -= m_loopLength;
    if (frame < 0) frame = 0;
    if (frame > (int64_t)m_length) frame = m_length;
    *frames = (uint32_t)frame;
    return true;
}

MIX_RESULT ChannelOpenAL::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position) return MIX_ERR_BAD_PARAM;
    if (unit != MIX_UNIT_MS && unit != MIX_UNIT_PCM && unit != MIX_UNIT_PCM_BYTES) return MIX_ERR_BAD_PARAM;
    // Fills in the position from the units first; the heard position replaces it only where one
    // can be measured.
    VoiceReadPosition(this, m_waveTable, m_resampler);
    {
        // What is heard lags the wavetable by the blocks queued on the sources: a stream
        // that ended by the wavetable's position would lose them.
        OsCritScope lock(m_system->m_mixLock);
        uint32_t heard = 0;
        if (HeardPosition(&heard)) m_position = heard;
    }
    return ChannelReal::GetPosition(position, unit);
}

// The wavetable reads the voice's loop fields as it plays; a played unit's resampler has
// copies of them.
MIX_RESULT ChannelOpenAL::SetLoopPoints(uint32_t start, uint32_t length) {
    OsCritScope lock(m_system->m_mixLock);
    MIX_RESULT r = ChannelReal::SetLoopPoints(start, length);
    // Copied from the voice's fields after the base call succeeds, so refused points leave the
    // resampler as it was.
    if (r == MIX_OK && m_resampler) {
        m_resampler->m_loopStart = (int32_t)m_loopStart;
        m_resampler->m_loopLength = (int32_t)m_loopLength;
    }
    return r;
}

MIX_RESULT ChannelOpenAL::SetLoopCount(int32_t count) {
    OsCritScope lock(m_system->m_mixLock);
    MIX_RESULT r = ChannelReal::SetLoopCount(count);
    if (r == MIX_OK && m_resampler) m_resampler->m_loopCount = count;
    return r;
}

// The resampler gets m_mode as the base class stored it, not the argument, so the two cannot
// disagree.
MIX_RESULT ChannelOpenAL::SetMode(uint32_t mode) {
    OsCritScope lock(m_system->m_mixLock);
    MIX_RESULT r = ChannelReal::SetMode(mode);
    if (r != MIX_OK) return r;
    if (m_resampler) m_resampler->m_mode = m_mode;
    // A switch between head- and world-relative places the sources again.
    if ((m_mode & MIX_MODE_3D) && m_parent) Set3DAttributes();
    return MIX_OK;
}

// Both reverb calls fail on this voice whatever they are given; the mode merely selects the error,
// with a 2-D voice told that it needs 3-D.
MIX_RESULT ChannelOpenAL::SetReverbProperties(const MixChannelReverb*) {
    return (m_mode & MIX_MODE_2D) ? MIX_ERR_NEEDS_3D : MIX_ERR_UNSUPPORTED;
}

MIX_RESULT ChannelOpenAL::GetReverbProperties(MixChannelReverb*) {
    return (m_mode & MIX_MODE_2D) ? MIX_ERR_NEEDS_3D : MIX_ERR_UNSUPPORTED;
}

// Separates a voice without a head from one that has a head but nothing to play. A played unit has
// no sound to give a channel count, so the number of sources stands in for it.
MIX_RESULT ChannelOpenAL::GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window) {
    if (!m_head) return MIX_ERR_NOT_SET_UP;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    return VoiceSpectrum(m_head, m_sound ? m_sound->m_channels : m_sourceCount, spectrum, size, channel, window);
}

MIX_RESULT ChannelOpenAL::GetWaveData(float* data, int32_t count, int32_t channel) {
    if (!m_head) return MIX_ERR_NOT_SET_UP;
    if (!m_sound && !m_dsp) return MIX_ERR_BAD_HANDLE;
    return VoiceWaveData(m_head, m_sound ? m_sound->m_channels : m_sourceCount, data, count, channel);
}

// Succeeds with a null head when software mixing is off, so callers must check the pointer as well
// as the result.
MIX_RESULT ChannelOpenAL::GetDspHead(DSPI** head) {
    if (!head) return MIX_ERR_BAD_PARAM;
    *head = m_head;
    return MIX_OK;
}

}  // namespace IMixer
