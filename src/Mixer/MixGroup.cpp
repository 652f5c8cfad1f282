/*
 * Keeps channel groups as a tree and carries their settings down to the channels, and looks after
 * the lists of sounds in sound groups. Volume and pitch are multiplied along the way: a group
 * stores its effective value before its subgroups read it, then its channels re-apply their own
 * settings. Pause and mute are kept per group and found by looking up the parents. Membership runs
 * through links embedded in the members, so releasing a group has to move or unlink them before it
 * is deleted.
 */
#include "Mixer/MixGroup.h"

#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
// Every channel slot in the group; slots without real voices answer MIX_ERR_BAD_HANDLE to
// the re-applied settings, which is no failure of the group.
template <class F>
MIX_RESULT GroupForChannels(ChannelGroupI* group, F apply) {
    MIX_RESULT result = MIX_OK;
    // The next link is read before the call, so apply may take the channel out of the group. The
    // first failure is kept while the remaining channels are still served.
    for (MixLink* l = group->m_channels.m_next; l != &group->m_channels;) {
        ChannelI* c = l->Owner<ChannelI>();
        l = l->m_next;
        MIX_RESULT r = apply(c);
        if (r != MIX_OK && r != MIX_ERR_BAD_HANDLE && result == MIX_OK) result = r;
    }
    return result;
}

template <class F>
MIX_RESULT GroupForSubgroups(ChannelGroupI* group, F apply) {
    MIX_RESULT result = MIX_OK;
    // The next link is read after the call here, so apply must leave the subgroup where it is.
    for (MixLink* l = group->m_subgroups.m_next; l != &group->m_subgroups; l = l->m_next) {
        MIX_RESULT r = apply(l->Owner<ChannelGroupI>());
        if (r != MIX_OK && result == MIX_OK) result = r;
    }
    return result;
}
}  // namespace

// Callers cannot release the master group; Release itself accepts it.
MIX_RESULT ChannelGroupI::ReleaseByCaller() {
    if (m_system && m_system->m_masterGroup == this) return MIX_ERR_BAD_HANDLE;
    return Release();
}

MIX_RESULT ChannelGroupI::Release() {
    ChannelGroupI* master = m_system ? m_system->m_masterGroup : nullptr;
    if (master == this) master = nullptr;
    if (master) {
        while (!m_channels.IsEmpty()) m_channels.m_next->Owner<ChannelI>()->SetChannelGroup(master, true);
    }
    while (!m_channels.IsEmpty()) m_channels.m_next->Unlink();
    if (m_head) {
        // A failure here returns with the name and subgroups untouched and the group still linked,
        // though its channels have already left.
        MIX_RESULT r = m_head->Destroy(true);
        if (r != MIX_OK) return r;
        m_head = nullptr;
    }
    MIX_FREE(m_name);
    m_name = nullptr;
    while (!m_subgroups.IsEmpty()) {
        ChannelGroupI* child = m_subgroups.m_next->Owner<ChannelGroupI>();
        if (master) {
            master->AddGroup(child);
        } else {
            // No master to take it (the system is closing): back on the system's list, so
            // that the close releases it too.
            child->m_link.Unlink();
            child->m_parent = nullptr;
            if (m_system) m_system->m_channelGroups.PushBack(&child->m_link);
        }
    }
    // The output must not keep a pointer to a deleted group.
    if (m_system && m_system->m_output && m_system->m_output->m_musicGroup == this)
        m_system->m_output->m_musicGroup = nullptr;
    m_link.Unlink();
    MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT ChannelGroupI::AddGroup(ChannelGroupI* child) {
    if (!child) return MIX_ERR_BAD_PARAM;
    // A group under itself would make the tree a loop.
    for (const ChannelGroupI* g = this; g; g = g->m_parent)
        if (g == child) return MIX_ERR_BAD_PARAM;
    child->m_link.Unlink();
    // The old connection is queued to go before the new one is queued, so the child's head moves
    // along with its link.
    if (child->m_head) child->m_head->QueueDrop(false, true);
    m_subgroups.PushBack(&child->m_link);
    if (m_head && child->m_head) {
        MIX_RESULT r = m_head->QueueConnect(child->m_head, false, nullptr, nullptr);
        if (r != MIX_OK) return r;
    }
    child->m_parent = this;
    // Passing false leaves the child's own pause and mute flags alone. All four settings are
    // applied even if one fails, and the first failure is returned.
    MIX_RESULT result = child->ApplyPaused(m_paused, false);
    MIX_RESULT r = child->ApplyMute(m_mute, false);
    if (result == MIX_OK) result = r;
    r = child->ApplyVolume();
    if (result == MIX_OK) result = r;
    r = child->ApplyPitch();
    return result == MIX_OK ? r : result;
}

MIX_RESULT ChannelGroupI::ApplyVolume() {
    float effective = (m_parent ? m_parent->m_effectiveVolume : 1.0f) * m_volume;
    bool changed = effective != m_effectiveVolume;
    // Stored before the subgroups run, because each multiplies its own volume by this value: 0.5
    // here and 0.5 in a subgroup give 0.25 there. Channels are handed their own volume back, not
    // the product.
    m_effectiveVolume = effective;
    MIX_RESULT result = GroupForSubgroups(this, [](ChannelGroupI* g) { return g->ApplyVolume(); });
    MIX_RESULT r = GroupForChannels(this, [changed](ChannelI* c) { return c->SetVolume(c->m_volume, changed); });
    return result == MIX_OK ? r : result;
}

MIX_RESULT ChannelGroupI::ApplyPitch() {
    m_effectivePitch = (m_parent ? m_parent->m_effectivePitch : 1.0f) * m_pitch;
    MIX_RESULT result = GroupForSubgroups(this, [](ChannelGroupI* g) { return g->ApplyPitch(); });
    MIX_RESULT r = GroupForChannels(this, [](ChannelI* c) { return c->SetFrequency(c->m_frequency); });
    return result == MIX_OK ? r : result;
}

// Only the group called with own set stores the value. Below it the call just makes each channel
// re-apply its own flag, so a channel paused by itself keeps that when the group resumes.
MIX_RESULT ChannelGroupI::ApplyPaused(bool paused, bool own) {
    if (own) m_paused = paused;
    MIX_RESULT result = GroupForSubgroups(this, [paused](ChannelGroupI* g) { return g->ApplyPaused(paused, false); });
    MIX_RESULT r = GroupForChannels(this, [](ChannelI* c) { return c->SetPaused((c->m_flags & CHANNEL_PAUSED) != 0); });
    return result == MIX_OK ? r : result;
}

MIX_RESULT ChannelGroupI::ApplyMute(bool mute, bool own) {
    if (own) m_mute = mute;
    MIX_RESULT result = GroupForSubgroups(this, [mute](ChannelGroupI* g) { return g->ApplyMute(mute, false); });
    MIX_RESULT r = GroupForChannels(this, [](ChannelI* c) { return c->SetMute((c->m_flags & CHANNEL_MUTED) != 0); });
    return result == MIX_OK ? r : result;
}

MIX_RESULT ChannelGroupI::SetVolume(float volume) {
    m_volume = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    return ApplyVolume();
}

MIX_RESULT ChannelGroupI::SetPitch(float pitch) {
    m_pitch = pitch;
    return ApplyPitch();
}

// The group itself counts too, so resuming a subgroup does not lift a pause set above it.
bool ChannelGroupI::PausedInChain() const {
    for (const ChannelGroupI* g = this; g; g = g->m_parent)
        if (g->m_paused) return true;
    return false;
}

bool ChannelGroupI::MutedInChain() const {
    for (const ChannelGroupI* g = this; g; g = g->m_parent)
        if (g->m_mute) return true;
    return false;
}

MIX_RESULT SoundGroupI::Release() {
    // Without a library lock the release goes ahead unlocked.
    OsCrit* lock = MixLibrary().m_libraryLock;
    if (lock) OsCritEnter(lock);
    m_link.Unlink();
    // Sounds still in the group keep no pointer to it.
    while (!m_sounds.IsEmpty()) {
        MixLink* node = m_sounds.m_next;
        node->Unlink();
        node->Owner<SoundI>()->m_soundGroup = nullptr;
    }
    // By now the group is off its list and its sounds no longer point to it, so the rest can be
    // freed outside the lock.
    if (lock) OsCritLeave(lock);
    MIX_FREE(m_name);
    MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT SoundGroupI::GetNumPlaying(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    int32_t n = 0;
    // Adds up playing counts, not sounds: one sound playing three times counts as 3, and an empty
    // group gives 0.
    for (MixLink* l = m_sounds.m_next; l != &m_sounds; l = l->m_next) n += l->Owner<SoundI>()->m_playingCount;
    *count = n;
    return MIX_OK;
}

}  // namespace IMixer
