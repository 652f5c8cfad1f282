// The step bar's content class: the banner strip.
#include "Game/Ui/Game/CharCreate/CrDownload.h"

#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Controls/UiPanel.h"

namespace {

constexpr uint32_t CONTENT_PART = 0x1;

// Writes four consecutive floats through p2 in the order left, bottom, right, top, so the sender's
// buffer must hold that many.
void SetInsets(void* p2, float left, float bottom, float right, float top) {
    float* insets = (float*)p2;
    insets[0] = left;
    insets[1] = bottom;
    insets[2] = right;
    insets[3] = top;
}

}  // namespace

// A content build adds the banner and still reaches FrameDefProc; the inset query returns at once,
// so the zeros it wrote stay as the answer.
void CrBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & CONTENT_PART) UiArtAddBanner(hdr->frameId, m->clientW, 0);
        break;
    }
    case FRAME_MSG_GET_INSETS: SetInsets(p2, 0.0f, 0.0f, 0.0f, 0.0f); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
