// The item image's least body: the item it was told, an empty icon frame.
#include "Game/Ui/Game/GmCtlItemImage.h"

#include "Engine/Frame/FrameContent.h"

namespace {

constexpr uint32_t MSG_GET_ITEM = 0x7F00;  // p1 -> u32; the tests' getter, the least body's own
constexpr uint32_t FRAME_LAYER = 1;
constexpr uint32_t EMPTY_FRAME = 0xFF606060;

struct Image {
    uint32_t item;
};

}  // namespace

void GmCtlItemImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Image* image = hdr->param ? (Image*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        image = new Image{0};
        *hdr->param = (uintptr_t)image;
        break;
    case FRAME_MSG_DESTROY:
        delete image;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if ((m->layers & (1u << FRAME_LAYER)) && m->clientW > 0.0f && m->clientH > 0.0f)
            FrameContentAddPattern(hdr->frameId, &m->client, EMPTY_FRAME, 0xFFFFFFFF, FRAME_LAYER, nullptr);
        break;
    }
    case GMCTL_ITEM_IMAGE_MSG_SET:
        if (image && p1) image->item = ((const GmCtlItemImageSetMsg*)p1)->itemId;
        FrameInvalidate(hdr->frameId);
        return;
    case MSG_GET_ITEM:
        if (image && p1) *(uint32_t*)p1 = image->item;
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t GmCtlItemImageGetItem(uint32_t frameId) {
    uint32_t item = 0;
    if (frameId && FrameHasClass(frameId, GmCtlItemImageProc)) FrameSendMsg(frameId, MSG_GET_ITEM, &item, nullptr);
    return item;
}
