#include "Mixer/MixGroup.h"

#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

MIX_RESULT ChannelGroupI::Release() {
    if (m_head) {
        MIX_RESULT r = m_head->Destroy(true);
        if (r != MIX_OK) return r;
        m_head = nullptr;
    }
    while (!m_channels.IsEmpty()) m_channels.m_next->Unlink();
    m_link.Unlink();
    MIX_FREE(m_name);
    MIX_DELETE(this);
    return MIX_OK;
}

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
    OsCrit* lock = MixLibrary().m_libraryLock;
    if (lock) OsCritEnter(lock);
    m_link.Unlink();
    // Sounds still in the group keep no pointer to it.
    while (!m_sounds.IsEmpty()) {
        MixLink* node = m_sounds.m_next;
        node->Unlink();
        node->Owner<SoundI>()->m_soundGroup = nullptr;
    }
    if (lock) OsCritLeave(lock);
    MIX_FREE(m_name);
    MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT SoundGroupI::GetNumPlaying(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    int32_t n = 0;
    for (MixLink* l = m_sounds.m_next; l != &m_sounds; l = l->m_next) n += l->Owner<SoundI>()->m_playingCount;
    *count = n;
    return MIX_OK;
}

}  // namespace IMixer
