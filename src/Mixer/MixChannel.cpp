// Channel slots with their handle generations, the real-voice base and the channel pools.
#include "Mixer/MixChannel.h"

#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

static uint32_t ChannelHandle(int32_t systemIndex, int32_t index, uint32_t generation) {
    return (uint32_t)systemIndex << 28 | (uint32_t)index << 16 | (generation & 0xFFFF);
}

ChannelI::ChannelI(int32_t index, SystemI* system) : m_index(index), m_system(system) {
    m_link.m_owner = this;
    m_sortLink.m_owner = this;
    m_handle = m_playHandle = ChannelHandle(system->m_index, index, 1);
}

uint32_t ChannelI::NewGeneration() {
    uint32_t generation = (m_handle & 0xFFFF) + 1;
    if (generation > 0xFFFF) generation = 1;
    m_handle = m_playHandle = ChannelHandle(m_system->m_index, m_index, generation);
    return m_handle;
}

void ChannelI::InvalidateHandle() {
    uint32_t generation = (m_playHandle & 0xFFFF) + 1;
    if (generation > 0xFFFF) generation = 1;
    m_handle = ChannelHandle(m_system->m_index, m_index, generation);
}

MIX_RESULT ChannelI::Stop() {
    if (m_realCount == 0) return MIX_ERR_BAD_HANDLE;
    if (m_real[0]->m_flags & CHANNELREAL_STOPPED) return MIX_OK;
    InvalidateHandle();
    for (int32_t i = 0; i < m_realCount; ++i) m_real[i]->Stop(true, true, false);
    m_link.Unlink();
    m_system->m_freeChannels.PushBack(&m_link);
    return MIX_OK;
}

MIX_RESULT ChannelI::IsPlaying(bool* playing) {
    *playing = false;
    if (m_realCount == 0) return MIX_ERR_BAD_HANDLE;
    if (m_real[0]->m_flags & CHANNELREAL_STOPPED) return MIX_OK;
    for (int32_t i = 0; i < m_realCount; ++i) {
        bool p = false;
        m_real[i]->IsPlaying(&p);
        if (p) {
            *playing = true;
            break;
        }
    }
    return MIX_OK;
}

ChannelReal::ChannelReal() = default;

MIX_RESULT ChannelReal::Init(int32_t index, SystemI* system, Output* output, DSPI*) {
    m_loopCount = -1;
    m_sound = nullptr;
    m_flags = 0;
    m_mode = 0;
    m_position = 0;
    m_poolIndex = index;
    m_system = system;
    m_output = output;
    return MIX_OK;
}

MIX_RESULT ChannelReal::MoveChannelGroup(ChannelGroupI*, ChannelGroupI*) { return MIX_OK; }
MIX_RESULT ChannelReal::Close() { return StopChannel(true, true); }

MIX_RESULT ChannelReal::SetupDsp(DSPI* unit) {
    m_dsp = unit;
    m_position = 0;
    if (m_pool) ++m_pool->m_inUse;
    return MIX_OK;
}

MIX_RESULT ChannelReal::SetupSound(SoundI* sound) {
    m_sound = sound;
    m_position = 0;
    if (m_pool) ++m_pool->m_inUse;
    return MIX_OK;
}

MIX_RESULT ChannelReal::Start() { return MIX_OK; }
MIX_RESULT ChannelReal::Update(uint32_t) { return MIX_OK; }
MIX_RESULT ChannelReal::Stop(bool reset, bool markStopped, bool) { return StopChannel(reset, markStopped); }

MIX_RESULT ChannelReal::StopChannel(bool, bool markStopped) {
    if (m_pool && m_pool->m_inUse > 0) --m_pool->m_inUse;
    if (markStopped) {
        m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PAUSED | CHANNELREAL_PLAYING);
        m_flags |= CHANNELREAL_STOPPED;
    }
    return MIX_OK;
}

MIX_RESULT ChannelReal::SetPaused(bool paused) {
    if (paused) m_flags |= CHANNELREAL_PAUSED;
    else m_flags &= ~CHANNELREAL_PAUSED;
    return MIX_OK;
}

MIX_RESULT ChannelReal::GetPaused(bool* paused) {
    if (!paused) return MIX_ERR_BAD_PARAM;
    *paused = (m_flags & CHANNELREAL_PAUSED) != 0;
    return MIX_OK;
}

MIX_RESULT ChannelReal::SetVolume(float) { return MIX_OK; }
MIX_RESULT ChannelReal::SetFrequency(float) { return MIX_OK; }
MIX_RESULT ChannelReal::SetPan(float, float) { return MIX_OK; }

MIX_RESULT ChannelReal::SetLoopPoints(uint32_t start, uint32_t length) {
    if (!m_sound || start >= m_length || (uint64_t)start + length > m_length) return MIX_ERR_BAD_PARAM;
    m_loopStart = start;
    m_loopLength = length;
    return MIX_OK;
}

MIX_RESULT ChannelReal::SetLoopCount(int32_t count) {
    m_loopCount = count;
    return MIX_OK;
}

MIX_RESULT ChannelReal::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    *playing = (m_flags & (CHANNELREAL_RESERVED | CHANNELREAL_PLAYING)) != 0;
    return MIX_OK;
}

MIX_RESULT ChannelReal::IsVirtual(bool* isVirtual) {
    if (!isVirtual) return MIX_ERR_BAD_PARAM;
    *isVirtual = false;
    return MIX_OK;
}

MIX_RESULT ChannelReal::GetDspHead(DSPI** head) {
    if (!head) return MIX_ERR_BAD_PARAM;
    *head = nullptr;
    return MIX_ERR_NEEDS_SOFTWARE;
}

MIX_RESULT ChannelReal::Release() {
    MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT ChannelPool::Init(Output* output, SystemI* system, int32_t count) {
    if (count < 0) return MIX_ERR_BAD_PARAM;
    m_output = output;
    m_system = system;
    m_count = count;
    if (count == 0) return MIX_OK;
    m_channels = (ChannelReal**)MIX_CALLOC(sizeof(ChannelReal*) * (size_t)count);
    return m_channels ? MIX_OK : MIX_ERR_BAD_PARAM;
}

MIX_RESULT ChannelPool::Release() {
    for (int32_t i = 0; i < m_count && m_channels; ++i) {
        if (!m_channels[i]) continue;
        m_channels[i]->Close();
        m_channels[i]->Release();
    }
    MIX_FREE(m_channels);
    MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT ChannelPool::SetChannel(int32_t index, ChannelReal* channel, DSPI* target) {
    if (index < 0 || index >= m_count || !channel) return MIX_ERR_BAD_PARAM;
    m_channels[index] = channel;
    channel->m_pool = this;
    return channel->Init(index, m_system, m_output, target);
}

MIX_RESULT ChannelPool::GetChannel(int32_t index, ChannelReal** channel) {
    if (index < 0 || index >= m_count || !channel) return MIX_ERR_BAD_PARAM;
    *channel = m_channels[index];
    return MIX_OK;
}

MIX_RESULT ChannelPool::Allocate(ChannelReal** list, int32_t index, int32_t count, int32_t* found, bool allowKeptBack) {
    if (found) *found = 0;
    if (!list) return MIX_ERR_BAD_PARAM;
    int32_t got = 0;
    if (index == -1) {
        for (int32_t i = 0; i < m_count && got < count; ++i) {
            ChannelReal* c = m_channels[i];
            if (!c || (c->m_flags & (CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED))) continue;
            if ((c->m_flags & CHANNELREAL_KEPT_BACK) && !allowKeptBack) continue;
            bool playing = false;
            c->IsPlaying(&playing);
            if (playing) continue;
            c->m_flags |= CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED;
            c->m_flags &= ~(CHANNELREAL_STOPPED | CHANNELREAL_KEPT_BACK);
            list[got++] = c;
        }
    } else if (index >= 0 && index < m_count && count <= 1 && m_channels[index]) {
        ChannelReal* c = m_channels[index];
        c->m_flags |= CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED;
        c->m_flags &= ~CHANNELREAL_STOPPED;
        list[got++] = c;
    } else if (index >= 0 && index < m_count && count > 1) {
        return MIX_ERR_NO_FREE_CHANNEL;
    }
    if (found) *found = got;
    if (got >= count && got > 0) return MIX_OK;
    for (int32_t i = 0; i < got; ++i) {
        list[i]->m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_CLAIMED);
        list[i]->m_flags |= CHANNELREAL_STOPPED;
    }
    return MIX_ERR_NO_FREE_CHANNEL;
}

}  // namespace IMixer
