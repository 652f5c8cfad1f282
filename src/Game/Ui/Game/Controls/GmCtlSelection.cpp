/*
 * Keeps a highlight's two state bits in the frame's parameter word and paints from them. A state
 * message changes one bit and invalidates the frame; the next content build turns both bits into
 * art.
 */
#include "Game/Ui/Game/Controls/GmCtlSelection.h"

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr uintptr_t SELECTION_HOVERED = 0x1, SELECTION_SELECTED = 0x2;
constexpr uint32_t SELECTION_LAYER = 0;

// The state bits live in the class's parameter word: the control has nothing else to keep.
void SetBit(const FrameMsgHdr* hdr, uintptr_t bit, bool on) {
    const uintptr_t state = on ? (*hdr->param | bit) : (*hdr->param & ~bit);
    // An unchanged bit returns before the invalidate, so a repeated message costs no rebuild.
    if (state == *hdr->param) return;
    *hdr->param = state;
    FrameInvalidate(hdr->frameId);
}

}  // namespace

void GmCtlSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        *hdr->param = 0;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        break;
    case FRAME_MSG_DESTROY: *hdr->param = 0; break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* build = (const FrameContentBuildMsg*)p1;
        if (build && (build->layers & 1u << SELECTION_LAYER))
            UiArtAddHighlight(hdr->frameId, &build->client, SELECTION_LAYER, (*hdr->param & SELECTION_SELECTED) != 0,
                              (*hdr->param & SELECTION_HOVERED) != 0, nullptr);
        break;
    }
    // Both state messages return here and skip the default procedure, which the frame messages
    // above still reach after their own handling.
    case GM_CTL_SELECTION_MSG_SET_HOVER: SetBit(hdr, SELECTION_HOVERED, p1 != nullptr); return;
    case GM_CTL_SELECTION_MSG_SET_SELECTED: SetBit(hdr, SELECTION_SELECTED, p1 != nullptr); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
