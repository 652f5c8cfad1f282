/*
 * Keeps an output's ring buffer filled by polling its play position. TimerMixerStart sets up the
 * lock and, unless ticks are manual, a periodic thread; each tick mixes blocks until it reaches
 * the one being played. m_lock also marks the mixer as started: with it null, a tick is refused
 * and a stop does nothing.
 */
#include "Mixer/MixTimerMixer.h"

#include "Mixer/MixOutput.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

static void TimerMixerThreadTick(void* mixer) { TimerMixerTick((TimerMixer*)mixer); }

MIX_RESULT TimerMixerStart(TimerMixer* mixer, Output* output, bool manual) {
    SystemI* sys = output->m_system;
    mixer->m_output = output;
    mixer->m_periodMs = OutputMixerPeriodMs(sys->m_blockLength, sys->m_outputRate);
    mixer->m_nextBlock = 0;
    mixer->m_manual = manual;
    MIX_RESULT r = OsCritCreate(&mixer->m_lock);
    if (r != MIX_OK) return r;
    mixer->m_running = true;
    if (manual) return MIX_OK;
    r = mixer->m_thread.Start("QMix timer mixer", TimerMixerThreadTick, mixer, 3, 16384, false, mixer->m_periodMs);
    // Clearing the lock here makes later stop and tick calls see a mixer that never started.
    if (r != MIX_OK) {
        mixer->m_running = false;
        OsCritDelete(mixer->m_lock);
        mixer->m_lock = nullptr;
        return MIX_ERR_OUTPUT_INIT;
    }
    return MIX_OK;
}

MIX_RESULT TimerMixerStop(TimerMixer* mixer) {
    if (!mixer->m_lock) return MIX_OK;
    // The thread is joined before the lock is taken, because its last tick may still need that
    // lock. In manual mode no thread exists and this returns at once.
    mixer->m_thread.Stop();
    OsCritEnter(mixer->m_lock);
    mixer->m_running = false;
    OsCritLeave(mixer->m_lock);
    OsCritDelete(mixer->m_lock);
    mixer->m_lock = nullptr;
    return MIX_OK;
}

MIX_RESULT TimerMixerTick(TimerMixer* mixer) {
    if (!mixer->m_lock) return MIX_ERR_NOT_INITIALISED;
    OsCritEnter(mixer->m_lock);
    MIX_RESULT r = MIX_OK;
    Output* output = mixer->m_output;
    SystemI* sys = output->m_system;
    if (mixer->m_running) {
        uint32_t blocks = sys->m_bufferLength / sys->m_blockLength;
        int32_t bits = 0;
        sys->GetSoftwareFormat(nullptr, nullptr, nullptr, nullptr, nullptr, &bits);
        uint32_t blockBytes = sys->m_blockLength * (uint32_t)(bits / 8 * sys->m_speakerChannels);
        uint32_t position = 0;
        r = output->m_desc.m_getPosition(&output->m_state, &position);
        // With four blocks of 1024 frames, position 2100 is in block 2, so a mixer at block 0
        // fills blocks 0 and 1 and stops there.
        uint32_t current = (position / sys->m_blockLength) % blocks;
        while (r == MIX_OK && mixer->m_nextBlock != current) {
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t l1 = 0, l2 = 0;
            r = output->m_desc.m_lock(&output->m_state, mixer->m_nextBlock * blockBytes, blockBytes, &p1, &p2, &l1, &l2);
            if (r != MIX_OK || !p1 || !l1) break;
            // The divisor is the bytes in one frame, turning l1 into frames. A lock starts on a
            // block boundary and spans one block, so it does not cross the ring's end and only the
            // first part is mixed.
            r = OutputReadFromMixer(&output->m_state, p1, l1 / (blockBytes / sys->m_blockLength));
            if (r != MIX_OK) break;
            r = output->m_desc.m_unlock(&output->m_state, p1, p2, l1, l2);
            mixer->m_nextBlock = (mixer->m_nextBlock + 1) % blocks;
        }
    }
    OsCritLeave(mixer->m_lock);
    return r;
}

}  // namespace IMixer
