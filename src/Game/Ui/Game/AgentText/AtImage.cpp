/*
 * Draws one image from an image list for an agent, as a frame of its own. Creation allocates the
 * marker, keeps its pointer in the frame's param slot and copies the create parameter into it;
 * measuring and content building then work from that copy, and destruction deletes it. Messages
 * not handled here go to AtBaseProc, which also finishes the content build.
 */
#include "Game/Ui/Game/AgentText/AtImage.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"

namespace {

constexpr uint32_t LAYER_IMAGE = 1;
constexpr uint32_t DRAW_IMAGE = 0x1;

class AtImage : public AtBaseEdge {
public:
    explicit AtImage(uint32_t frameId) : AtBaseEdge(frameId) {}
    // Closes the handle duplicated on creation; a marker created without a list has none to close.
    ~AtImage() override {
        if (m_param.list) HandleClose(HandleOf(m_param.list));
    }
    AtImageParam m_param = {};
};

AtImage* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (AtImage*)*hdr->param;
}

}  // namespace

void AtImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: {
        const AtImage* marker = Get(hdr);
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (!(m->layers & DRAW_IMAGE) || !marker->m_param.list) return AtBaseProc(hdr, p1, p2);
        const AtImageParam& p = marker->m_param;
        // Offset 4, 2 with a size of 32 x 32 gives the rectangle 4, 2 to 36, 34.
        const MathRect rect = {p.offsetX, p.offsetY, p.offsetX + p.width, p.offsetY + p.height};
        FrameContentAddImage(hdr->frameId, &rect, p.list, p.image, LAYER_IMAGE, nullptr);
        return AtBaseProc(hdr, p1, p2);
    }
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
        const AtImageParam* param = p1 ? *(const AtImageParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "msg.createParam");
        AtImage* marker = new AtImage(hdr->frameId);
        *hdr->param = (uintptr_t)marker;
        marker->m_agent = param->agent;
        // This copies the poster's list handle too, so the duplicate below must replace it, or the
        // destructor would close a handle the marker does not own.
        marker->m_param = *param;
        // Its own handle: the poster may close the list while the marker still shows.
        if (param->list) marker->m_param.list = (HFrameImageList)HandleDup(HandleOf(param->list));
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_AFTER_TICK);
        FrameEnable(hdr->frameId, false);
        marker->m_flags |= AT_FLAG_ANCHOR_ABOVE;
        return;
    }
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_MEASURE: {
        // The offset counts as part of the size, so the frame reaches the image's far corner:
        // width 32 at offset 4 measures 36.
        const AtImageParam& p = Get(hdr)->m_param;
        *((const FrameMeasureMsg*)p1)->result = {p.width + p.offsetX, p.height + p.offsetY};
        return;
    }
    default: AtBaseProc(hdr, p1, p2); return;
    }
}
