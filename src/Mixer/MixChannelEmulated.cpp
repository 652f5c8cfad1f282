// The emulated voice: keeps a silent channel's position moving with time.
#include <cstring>

#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

MIX_RESULT ChannelEmulated::Init(int32_t index, SystemI* system, Output* output, DSPI* target) {
    MIX_RESULT r = ChannelReal::Init(index, system, output, target);
    if (r != MIX_OK || (system->m_initFlags & MIX_INIT_SOFTWARE_DISABLE)) return r;
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "EmulatedChannel DSPHead Unit");
    desc.m_version = 0x10100;
    desc.m_typeId = 5;
    r = system->CreateDsp(&desc, &m_head);
    // The voice may run backwards.
    m_minFrequency = -m_maxFrequency;
    return r;
}

MIX_RESULT ChannelEmulated::MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to) {
    if (from == to || !m_head) return MIX_OK;
    if (from && from->m_head) from->m_head->QueueDisconnect(m_head);
    return to && to->m_head ? to->m_head->QueueConnect(m_head, false, nullptr, nullptr) : MIX_OK;
}

MIX_RESULT ChannelEmulated::SetupSound(SoundI* sound) {
    MIX_RESULT r = ChannelReal::SetupSound(sound);
    if (r != MIX_OK || !m_head) return r;
    m_head->QueueDrop(true, false);
    ChannelGroupI* group = m_parent && m_parent->m_group ? m_parent->m_group : m_system->m_masterGroup;
    return group && group->m_head ? group->m_head->QueueConnect(m_head, false, nullptr, nullptr) : MIX_OK;
}

MIX_RESULT ChannelEmulated::Update(uint32_t elapsedMs) {
    MIX_RESULT r = ChannelReal::Update(elapsedMs);
    if (r != MIX_OK) return r;
    if ((m_flags & CHANNELREAL_PAUSED) || !(m_flags & CHANNELREAL_PLAYING)) return MIX_OK;
    if (m_mode & MIX_MODE_KEEP_POSITION_VIRTUAL) return MIX_OK;
    if (m_parent && (m_parent->m_flags & CHANNEL_WAITING)) return MIX_OK;
    if (m_parent && m_system->m_sampleClock.load(std::memory_order_relaxed) < m_parent->m_dspClockStart) return MIX_OK;
    float frequency = m_parent ? m_parent->m_frequency : 0.0f;
    int64_t advance = (int64_t)(int32_t)frequency * (int64_t)elapsedMs / 1000;
    if (m_direction) advance = -advance;
    int64_t position = (int64_t)m_position + advance;
    m_position = position < 1 ? 0 : (uint32_t)position;
    if (!m_sound) return MIX_OK;
    // An empty loop range cannot be passed through: it plays as no loop at all.
    bool looping = m_loopLength && ((m_mode & MIX_MODE_LOOP_NORMAL) || ((m_mode & MIX_MODE_LOOP_BIDI) && m_loopCount != 0));
    if (!looping) {
        if (m_position >= m_length) {
            m_position = m_length;
            m_flags &= ~CHANNELREAL_PLAYING;
        }
        return MIX_OK;
    }
    auto passed = [&] {
        return (frequency > 0 && (uint64_t)m_position >= (uint64_t)m_loopStart + m_loopLength) ||
               (frequency < 0 && m_position <= m_loopStart);
    };
    // A bidirectional turn moves the voice back by this update's advance; with no advance
    // (an update within the same millisecond, or a frequency below 1 Hz) a turn would leave
    // it where it is and turn again for ever, so the voice waits for an update that moves it.
    const bool stalled = (m_mode & MIX_MODE_LOOP_BIDI) && !(m_mode & MIX_MODE_LOOP_NORMAL) && advance == 0;
    while (!stalled && passed()) {
        if (m_loopCount == 0) {
            m_position = (m_direction || frequency <= 0) ? m_loopStart : m_loopStart + m_loopLength;
            m_flags &= ~CHANNELREAL_PLAYING;
            break;
        }
        if (m_mode & MIX_MODE_LOOP_NORMAL) {
            m_position = frequency <= 0 ? m_position + m_loopLength : m_position - m_loopLength;
        } else {
            m_direction = !m_direction;
            m_position = (uint32_t)((int64_t)m_position - advance);
        }
        if (m_loopCount > 0) --m_loopCount;
    }
    return MIX_OK;
}

MIX_RESULT ChannelEmulated::Stop(bool reset, bool markStopped, bool immediate) {
    if (m_head) {
        m_head->m_flags &= ~DSPI_ACTIVE;
        m_head->QueueDrop(false, true);
        m_head->m_flags &= ~DSPI_DONE;
        m_head->m_flags |= DSPI_FINISHED;
    }
    return ChannelReal::Stop(reset, markStopped, immediate);
}

MIX_RESULT ChannelEmulated::IsVirtual(bool* isVirtual) {
    if (!isVirtual) return MIX_ERR_BAD_PARAM;
    *isVirtual = true;
    return MIX_OK;
}

MIX_RESULT ChannelEmulated::GetDspHead(DSPI** head) {
    if (!head) return MIX_ERR_BAD_PARAM;
    *head = m_head;
    return MIX_OK;
}

MIX_RESULT ChannelEmulated::Release() {
    if (m_head) m_head->Destroy(true);
    m_head = nullptr;
    return ChannelReal::Release();
}

}  // namespace IMixer
