// Channel groups and sound groups as far as the system needs them now: the master channel
// group whose DSP unit every channel hangs under, and the master sound group. Made and
// released on the thread that drives the system.
#pragma once

#include <cstdint>

#include "Mixer/MixList.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class DSPI;
class SystemI;

class ChannelGroupI {
public:
    // Disconnects and frees its unit, leaves the system's list and frees the group.
    MIX_RESULT Release();

    MixLink m_link;  // in the system's channel-group list
    SystemI* m_system = nullptr;
    char* m_name = nullptr;
    DSPI* m_head = nullptr;  // both the head and the target unit of the group
    MixLink m_channels;
    int32_t m_channelCount = 0;
    float m_volume = 1.0f;
};

class SoundGroupI {
public:
    MIX_RESULT Release();

    MixLink m_link;  // in the system's active or idle list
    MixLink m_sounds;
    SystemI* m_system = nullptr;
    char* m_name = nullptr;
    int32_t m_maxAudible = -1;
    int32_t m_behaviour = 0;
    float m_volume = 1.0f;
};

}  // namespace IMixer
