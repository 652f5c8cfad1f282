#include "Game/Ui/Game/GmDoll.h"

#include <iterator>
#include <unordered_map>

namespace {

// What each doll frame was told, by frame id; a doll's entry lives from its creation to its
// destruction.
std::unordered_map<uint32_t, GmDollState> s_dolls;

// False for a message that is not the doll's: a class below it (a window's own) takes it.
bool Take(GmDollState& state, uint32_t msgId, void* p1) {
    switch (msgId) {
    case DOLL_MSG_SET_ANIM_OFFSET: state.animOffset = p1 ? *(const float*)p1 : 0.0f; return true;
    case DOLL_MSG_SET_APPEARANCE:
        state.appearance = (uint32_t)(uintptr_t)p1;
        ++state.appearanceCount;
        return true;
    case DOLL_MSG_SET_TINT:
        if (p1) state.tint = *(const GmDollTintMsg*)p1;
        return true;
    case DOLL_MSG_SET_ITEM: {
        const GmDollItemMsg* m = (const GmDollItemMsg*)p1;
        if (m && m->slot < std::size(state.items)) state.items[m->slot] = *m;
        return true;
    }
    case DOLL_MSG_SET_PART_MASK: state.partMask = (int32_t)(intptr_t)p1; return true;
    case DOLL_MSG_SET_CAMERA_MODE:
        if (p1) state.camera = *(const GmDollCameraMsg*)p1;
        return true;
    case DOLL_MSG_SET_OPACITY: state.opacity = p1 ? *(const float*)p1 : 0.0f; return true;
    case DOLL_MSG_POSE:
        if (p1) state.pose = *(const GmDollPoseMsg*)p1;
        return true;
    default: return false;
    }
}

}  // namespace

void GmDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: s_dolls[hdr->frameId] = GmDollState{}; break;
    case FRAME_MSG_DESTROY: s_dolls.erase(hdr->frameId); break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX) {
            auto found = s_dolls.find(hdr->frameId);
            if (found != s_dolls.end() && Take(found->second, hdr->msgId, p1)) return;
        }
        break;
    }
    FrameDefProc(hdr, p1, p2);
}

bool GmDollGetState(uint32_t frameId, GmDollState* out) {
    auto found = s_dolls.find(frameId);
    if (found == s_dolls.end()) return false;
    *out = found->second;
    return true;
}
