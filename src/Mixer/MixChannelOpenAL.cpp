// Hardware voices of the OpenAL output: each renders its DSP head into floats, converts
// every channel to 16-bit mono and streams it into one OpenAL source, which then applies
// gain, pitch and position.
#include <cmath>
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

MIX_RESULT ChannelOpenAL::Init(int32_t index, SystemI* system, Output* output, DSPI* target) {
    MIX_RESULT r = ChannelReal::Init(index, system, output, target);
    if (r != MIX_OK) return r;
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "QMix Channel DSPHead Unit");
    desc.m_version = 0x10100;
    desc.m_typeId = 5;
    if (!(system->m_initFlags & MIX_INIT_SOFTWARE_DISABLE)) {
        r = system->CreateDsp(&desc, &m_head);
        if (r != MIX_OK) return r;
    }
    uint32_t length = system->m_blockLength;
    m_pcm16 = (int16_t*)MIX_CALLOC(length * 2);
    m_pcmFloat = (float*)MIX_CALLOC(length * 4);
    m_block = (float*)MIX_CALLOC((size_t)length * CHANNEL_MAX_REAL * 4 + 16);
    return m_pcm16 && m_pcmFloat && m_block ? MIX_OK : MIX_ERR_NO_MEMORY;
}

MIX_RESULT ChannelOpenAL::Release() {
    if (m_head) m_head->Destroy(true);
    m_head = nullptr;
    MIX_FREE(m_pcm16);
    MIX_FREE(m_pcmFloat);
    MIX_FREE(m_block);
    m_pcm16 = nullptr;
    m_pcmFloat = nullptr;
    m_block = nullptr;
    return MIX_OK;  // the voices' memory belongs to the output
}

static int32_t OpenALSpeakerCount(int32_t mode) {
    switch (mode) {
    case 1: return 1;
    case 3: return 4;
    case 5: return 6;
    case 6: return 8;
    default: return 2;
    }
}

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

// Plays a unit directly on the voice: the unit feeds the head, which the refill reads.
MIX_RESULT ChannelOpenAL::SetupDsp(DSPI* unit) {
    MIX_RESULT r = ChannelReal::SetupDsp(unit);
    if (r != MIX_OK || !m_head || !unit) return r;
    m_head->DropNow(true, false, true);
    r = m_head->ConnectNow(unit, true, nullptr, nullptr, true);
    if (r != MIX_OK) return r;
    m_channels = unit->m_desc.m_channels > 0 ? unit->m_desc.m_channels : 1;
    TakeSources(m_channels);
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::Start() {
    if (!m_head) return MIX_ERR_BAD_PARAM;
    OpenALApi& al = m_al->m_api;
    m_justStarted = true;
    static const float s_place[8][3] = {{-0.5f, 0, -0.866f}, {0.5f, 0, -0.866f}, {0, 0, -1}, {0, 0, 0},
                                        {-0.5f, 0, 0.866f},  {0.5f, 0, 0.866f},  {-1, 0, 0}, {1, 0, 0}};
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        uint32_t s = m_sources[i]->m_name;
        if (m_mode & MIX_MODE_3D) {
            al.alSourcei(s, AL_SOURCE_RELATIVE, 0);
        } else {
            al.alSourcei(s, AL_SOURCE_RELATIVE, 1);
            al.alSourcef(s, AL_REFERENCE_DISTANCE, 1.0f);
            al.alSourcef(s, AL_MAX_DISTANCE, 1.0f);
            int32_t k = i;
            if (m_channels == 4 && i >= 2) k = i + 2;  // the back pair
            const float* p = m_channels >= 2 && m_channels <= 8 && m_channels != 3 && m_channels != 5 && m_channels != 7
                                 ? s_place[k]
                                 : s_place[3];
            al.alSource3f(s, AL_POSITION, p[0], p[1], p[2]);
        }
        al.alSourcei(s, AL_LOOPING, 0);
        al.alSourcef(s, AL_PITCH, 1.0f);
    }
    if (!(m_flags & CHANNELREAL_PAUSED)) m_head->m_flags |= DSPI_ACTIVE;
    m_flags |= CHANNELREAL_PLAYING;
    m_flags &= ~CHANNELREAL_STOPPED;
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::Refill() {
    if (m_sourceCount < 1 || m_sourceCount > 15 || (m_flags & CHANNELREAL_PAUSED) || !m_head) return MIX_OK;
    if (!(m_flags & CHANNELREAL_PLAYING)) return MIX_OK;
    OpenALApi& al = m_al->m_api;
    SystemI* sys = m_system;
    int32_t blocks = m_al->m_bufferCount;
    if (!m_justStarted) {
        for (int32_t i = 0; i < m_sourceCount; ++i) {
            int32_t processed = 0;
            al.alGetSourcei(m_sources[i]->m_name, AL_BUFFERS_PROCESSED, &processed);
            if (processed < blocks) blocks = processed;
        }
    }
    MIX_RESULT first = MIX_OK;
    uint32_t length = sys->m_blockLength;
    float* block = (float*)(((uintptr_t)m_block + 15) & ~(uintptr_t)15);
    for (int32_t b = 0; b < blocks; ++b) {
        float* out = block;
        uint32_t n = length;
        int32_t outChannels = 0;
        static const int32_t s_modeOf[9] = {0, 1, 2, 0, 3, 0, 5, 0, 6};
        sys->m_mixing = true;
        MIX_RESULT r = m_head->Pull(block, &out, &n, m_sourceCount, &outChannels, s_modeOf[m_sourceCount]);
        sys->m_mixing = false;
        m_head->ClearDone();
        if (r != MIX_OK && first == MIX_OK) first = r;
        for (int32_t i = 0; i < m_sourceCount; ++i) {
            if (r == MIX_OK && out && i < outChannels) {
                for (uint32_t f = 0; f < n; ++f) m_pcmFloat[f] = out[f * (uint32_t)outChannels + (uint32_t)i];
                SampleConvert(m_pcm16, m_pcmFloat, MIX_FORMAT_PCM16, MIX_FORMAT_PCMFLOAT, n, 1, 1, 1.0f);
            } else {
                memset(m_pcm16, 0, length * 2);
            }
            uint32_t buffer = 0;
            if (m_justStarted) buffer = m_sources[i]->m_buffers[b];
            else al.alSourceUnqueueBuffers(m_sources[i]->m_name, 1, &buffer);
            al.alBufferData(buffer, AL_FORMAT_MONO16, m_pcm16, (int32_t)(length * 2), 44100);
            al.alSourceQueueBuffers(m_sources[i]->m_name, 1, &buffer);
        }
    }
    if (blocks == m_al->m_bufferCount) {
        uint32_t names[CHANNEL_MAX_REAL];
        for (int32_t i = 0; i < m_sourceCount; ++i) names[i] = m_sources[i]->m_name;
        al.alSourcePlayv(m_sourceCount, names);
    }
    m_justStarted = false;
    return first;
}

MIX_RESULT ChannelOpenAL::Stop(bool reset, bool markStopped, bool immediate) {
    if (m_head) {
        m_head->m_flags &= ~DSPI_ACTIVE;
        m_head->DropNow(true, false, true);
    }
    OpenALApi& al = m_al->m_api;
    m_system->LockDsp();
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        al.alSourceStop(m_sources[i]->m_name);
        al.alSourcei(m_sources[i]->m_name, AL_BUFFER, 0);
        m_sources[i]->m_inUse = false;
        m_sources[i] = nullptr;
    }
    m_sourceCount = 0;
    m_system->UnlockDsp();
    return ChannelReal::Stop(reset, markStopped, immediate);
}

MIX_RESULT ChannelOpenAL::SetPaused(bool paused) {
    OpenALApi& al = m_al->m_api;
    uint32_t names[CHANNEL_MAX_REAL];
    for (int32_t i = 0; i < m_sourceCount; ++i) names[i] = m_sources[i]->m_name;
    if (m_head) {
        if (paused) m_head->m_flags &= ~DSPI_ACTIVE;
        else m_head->m_flags |= DSPI_ACTIVE;
    }
    if (paused && !(m_flags & CHANNELREAL_PAUSED)) al.alSourcePausev(m_sourceCount, names);
    else if (!paused && (m_flags & CHANNELREAL_PAUSED)) al.alSourcePlayv(m_sourceCount, names);
    return ChannelReal::SetPaused(paused);
}

MIX_RESULT ChannelOpenAL::SetVolume(float volume) {
    for (int32_t i = 0; i < m_sourceCount; ++i) m_al->m_api.alSourcef(m_sources[i]->m_name, AL_GAIN, volume);
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::SetFrequency(float frequency) {
    float base = m_head ? m_head->m_defFrequency : 44100.0f;
    for (int32_t i = 0; i < m_sourceCount; ++i)
        m_al->m_api.alSourcef(m_sources[i]->m_name, AL_PITCH, base > 0 ? frequency / base : 1.0f);
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::SetPan(float pan, float) {
    if (m_mode & MIX_MODE_3D) return MIX_ERR_BAD_PARAM;
    float angle = pan * 0.5235988f;  // within 30 degrees of straight ahead
    for (int32_t i = 0; i < m_sourceCount; ++i)
        m_al->m_api.alSource3f(m_sources[i]->m_name, AL_POSITION, sinf(angle), 0.0f, -cosf(angle));
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    if (m_flags & CHANNELREAL_RESERVED) {
        *playing = true;
        return MIX_OK;
    }
    *playing = (m_flags & CHANNELREAL_PLAYING) && m_head && (m_head->m_flags & DSPI_ACTIVE) && m_head->m_inputCount > 0;
    if (!*playing) m_flags &= ~(CHANNELREAL_PLAYING | CHANNELREAL_RESERVED);
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::GetDspHead(DSPI** head) {
    if (!head) return MIX_ERR_BAD_PARAM;
    *head = m_head;
    return MIX_OK;
}

}  // namespace IMixer
