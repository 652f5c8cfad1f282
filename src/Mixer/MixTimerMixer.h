// The timer mixer that device outputs without the core's polling share: a periodic timer
// thread that, each tick, asks the output's position and for every finished block locks
// it, mixes into it and unlocks it. Start and stop on the thread that drives the system;
// ticks run on the timer thread under the mixer's lock.
#pragma once

#include <cstdint>

#include "Mixer/MixOs.h"
#include "Mixer/MixThread.h"

namespace IMixer {

class Output;

struct TimerMixer {
    uint32_t m_periodMs = 0;
    bool m_running = false;
    bool m_manual = false;  // ticks come from the caller, not a thread
    uint32_t m_nextBlock = 0;
    OsCrit* m_lock = nullptr;
    Thread m_thread;
    Output* m_output = nullptr;
};

// Period: a third of a block (1 ms at least), 10 ms for blocks of 20 ms or more. With
// `manual` no thread runs and TimerMixerTick is the caller's.
MIX_RESULT TimerMixerStart(TimerMixer* mixer, Output* output, bool manual);
MIX_RESULT TimerMixerStop(TimerMixer* mixer);
MIX_RESULT TimerMixerTick(TimerMixer* mixer);

}  // namespace IMixer
