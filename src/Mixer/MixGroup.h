// Channel groups and sound groups. A channel group gathers channels and subgroups under
// one DSP unit (subgroups' units feed it) and carries volume, pitch, mute and pause down
// its tree; the system makes the master group every channel starts in. A sound group
// gathers sounds so the channels playing them can be limited. Made and released on the
// thread that drives the system; sound-group lists change under the library lock.
#pragma once

#include <cstdint>

#include "Mixer/MixList.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class DSPI;
class SystemI;

class ChannelGroupI {
public:
    ChannelGroupI() {
        m_link.m_owner = this;
        m_subgroups.m_owner = this;
    }
    // The caller's release: the master group answers MIX_ERR_BAD_HANDLE. Another group's
    // channels go on playing in the master group, and its subgroups move under it.
    MIX_RESULT ReleaseByCaller();
    // The system's release (also of the master group at close): frees the unit, hands the
    // channels and subgroups on as above (to the system's list when no master is left),
    // leaves its list and frees the group.
    MIX_RESULT Release();
    // Makes `child` a subgroup: it leaves its list and its unit's outputs, its unit feeds
    // this group's unit, and it takes this group's pause, mute, volume and pitch down its
    // tree. MIX_ERR_BAD_PARAM for null, this group or a group above it (a loop).
    MIX_RESULT AddGroup(ChannelGroupI* child);
    // Effective value = the parent's x its own; pushed to subgroups and channels.
    MIX_RESULT ApplyVolume();
    MIX_RESULT ApplyPitch();
    // With `own` the value becomes the group's flag; channels below then re-evaluate.
    MIX_RESULT ApplyPaused(bool paused, bool own);
    MIX_RESULT ApplyMute(bool mute, bool own);
    MIX_RESULT SetVolume(float volume);
    MIX_RESULT SetPitch(float pitch);
    // Whether it or a group up its chain is paused or muted.
    bool PausedInChain() const;
    bool MutedInChain() const;

    MixLink m_link;  // in the system's channel-group list, or its parent's subgroups
    MixLink m_subgroups;
    SystemI* m_system = nullptr;
    char* m_name = nullptr;
    DSPI* m_head = nullptr;  // both the head and the target unit of the group
    ChannelGroupI* m_parent = nullptr;
    MixLink m_channels;  // ChannelI::m_groupLink nodes
    int32_t m_channelCount = 0;
    float m_volume = 1.0f, m_effectiveVolume = 1.0f;
    float m_directFactor = 1.0f, m_reverbFactor = 1.0f;  // read by the channels' audibility
    float m_pitch = 1.0f, m_effectivePitch = 1.0f;
    bool m_mute = false, m_paused = false;
};

class SoundGroupI {
public:
    SoundGroupI() {
        m_link.m_owner = this;
        m_sounds.m_owner = this;
    }
    MIX_RESULT Release();
    // The channels playing its sounds, summed over the sounds.
    MIX_RESULT GetNumPlaying(int32_t* count);

    MixLink m_link;    // in the system's active or idle list
    MixLink m_sounds;  // SoundI::m_groupLink nodes
    SystemI* m_system = nullptr;
    char* m_name = nullptr;
    int32_t m_maxAudible = -1;  // -1: no limit
    int32_t m_behaviour = 0;    // at the limit: SOUNDGROUP_*
    int32_t m_reserved = 0;
    float m_volume = 1.0f;
};

// What a sound group does with a play beyond its audible limit.
enum : int32_t {
    SOUNDGROUP_FAIL = 0,          // MIX_ERR_MAX_AUDIBLE
    SOUNDGROUP_MUTE = 1,          // the new channel starts muted
    SOUNDGROUP_STEAL_LOWEST = 2,  // the group's least important channel is taken over
    SOUNDGROUP_BEHAVIOUR_COUNT = 3,
};

}  // namespace IMixer
