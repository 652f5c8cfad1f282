// The channel-group entry points: handle checks and forwarding to the groups.
#include "Mixer/Mixer.h"
#include "Mixer/MixChannel.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixSystem.h"

using namespace IMixer;

// Checks handles and passes each call on to the system, group or channel that does the work,
// returning its result unchanged. A group handle is used directly as the object's pointer, so only
// null is caught here, while system and channel handles go through MixValidateSystem and
// MixValidateChannel. The two calls that hand out a group null the caller's pointer before those
// checks, so a refused call leaves null there.
MIX_RESULT MixSystemCreateChannelGroup(HMixSystem system, const char* name, HMixChannelGroup* group) {
    if (!group) return MIX_ERR_BAD_PARAM;
    *group = nullptr;
    MIX_RESULT r = MixValidateSystem(system);
    if (r != MIX_OK) return r;
    if (!system->m_initialised) return MIX_ERR_NOT_INITIALISED;
    return system->CreateChannelGroup(name, group);
}

MIX_RESULT MixSystemGetMasterChannelGroup(HMixSystem system, HMixChannelGroup* group) {
    if (!group) return MIX_ERR_BAD_PARAM;
    *group = nullptr;
    MIX_RESULT r = MixValidateSystem(system);
    if (r != MIX_OK) return r;
    // Tests the group itself rather than m_initialised, so MIX_OK comes with a non-null group.
    if (!system->m_masterGroup) return MIX_ERR_NOT_INITIALISED;
    *group = system->m_masterGroup;
    return MIX_OK;
}

MIX_RESULT MixChannelGroupRelease(HMixChannelGroup group) {
    if (!group) return MIX_ERR_BAD_HANDLE;
    return group->ReleaseByCaller();
}

MIX_RESULT MixChannelGroupAddGroup(HMixChannelGroup group, HMixChannelGroup child) {
    if (!group) return MIX_ERR_BAD_HANDLE;
    // A null child is left for AddGroup to refuse.
    return group->AddGroup(child);
}

MIX_RESULT MixChannelGroupSetVolume(HMixChannelGroup group, float volume) {
    if (!group) return MIX_ERR_BAD_HANDLE;
    return group->SetVolume(volume);
}

MIX_RESULT MixChannelGroupSetPitch(HMixChannelGroup group, float pitch) {
    if (!group) return MIX_ERR_BAD_HANDLE;
    return group->SetPitch(pitch);
}

MIX_RESULT MixChannelGroupSetPaused(HMixChannelGroup group, bool paused) {
    if (!group) return MIX_ERR_BAD_HANDLE;
    // True stores this as the group's own flag, unlike a pause handed down from a parent.
    return group->ApplyPaused(paused, true);
}

MIX_RESULT MixChannelGroupSetMute(HMixChannelGroup group, bool mute) {
    if (!group) return MIX_ERR_BAD_HANDLE;
    return group->ApplyMute(mute, true);
}

MIX_RESULT MixChannelSetChannelGroup(HMixChannel handle, HMixChannelGroup group) {
    ChannelI* channel = nullptr;
    MIX_RESULT r = MixValidateChannel(handle, &channel);
    if (r != MIX_OK) return r;
    return channel->SetChannelGroup(group, true);
}
