#include "Mixer/MixGroup.h"

#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

MIX_RESULT ChannelGroupI::Release() {
    if (m_head) {
        MIX_RESULT r = m_head->Destroy(true);
        if (r != MIX_OK) return r;
        m_head = nullptr;
    }
    m_link.Unlink();
    MIX_FREE(m_name);
    MIX_DELETE(this);
    return MIX_OK;
}

MIX_RESULT SoundGroupI::Release() {
    OsCrit* lock = MixLibrary().m_libraryLock;
    if (lock) OsCritEnter(lock);
    m_link.Unlink();
    if (lock) OsCritLeave(lock);
    MIX_FREE(m_name);
    MIX_DELETE(this);
    return MIX_OK;
}

}  // namespace IMixer
