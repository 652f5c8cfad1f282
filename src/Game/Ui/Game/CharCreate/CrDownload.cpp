// The creation panels' content classes: the bordered panel and the banner strip.
#include "Game/Ui/Game/CharCreate/CrDownload.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameContent.h"

namespace {

constexpr uint32_t PANEL_ART = 164437;  // nine-part, 128 x 128
constexpr uint32_t BANNER_ART = 164439;  // 256 x 64
constexpr uint32_t CONTENT_PART = 0x1;

void AddArt(uint32_t frameId, const MathRect& rect, uint32_t art, Coord2u dims, bool grid, uint32_t layerArg) {
    char16_t path[3];
    MakeArchiveFilePath(art, path);
    if (grid)
        FrameContentAddArtGrid(frameId, &rect, path, dims, 7, 0, layerArg, nullptr);
    else
        FrameContentAddArt(frameId, &rect, path, dims, {0, 0}, dims, 7, 0, layerArg, nullptr);
}

void SetInsets(void* p2, float left, float bottom, float right, float top) {
    float* insets = (float*)p2;
    insets[0] = left;
    insets[1] = bottom;
    insets[2] = right;
    insets[3] = top;
}

}  // namespace

void CrPanelBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & CONTENT_PART) AddArt(hdr->frameId, m->client, PANEL_ART, {128, 128}, true, 0);
        break;
    }
    case FRAME_MSG_GET_INSETS: SetInsets(p2, 13.0f, 10.0f, 11.0f, 13.0f); return;
    case FRAME_MSG_HIT_TEST: return;  // answered 0: the border is not a part of its own
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CrBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & CONTENT_PART) {
            const MathRect& r = m->client;
            const MathRect art = {r.x0 - 5.0f, r.y0 + 8.0f, r.x1, r.y1 + 8.0f};
            AddArt(hdr->frameId, art, BANNER_ART, {256, 64}, false, 0);
        }
        break;
    }
    case FRAME_MSG_GET_INSETS: SetInsets(p2, 0.0f, 0.0f, 0.0f, 0.0f); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
