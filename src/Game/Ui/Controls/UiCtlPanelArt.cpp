// The panel art class: background and border beneath the frame's own content.
#include "Game/Ui/Controls/UiCtlPanelArt.h"

#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr Coord2u ART_DIMS = {32, 32};
constexpr uint32_t ART_LAYER = 0;

void Build(uint32_t frameId, const FrameContentBuildMsg* m) {
    if (!(m->layers & 1u << ART_LAYER) || m->client.x1 <= m->client.x0 || m->client.y1 <= m->client.y0) return;
    // Added before the frame's own procedure adds its content, so drawn beneath it.
    const UiArtPath background(UI_CTL_PANEL_ART_BACKGROUND), border(UI_CTL_PANEL_ART_BORDER);
    FrameContentAddArt(frameId, &m->client, background.path, ART_DIMS, {0, 0}, ART_DIMS, 0, 0, ART_LAYER, nullptr);
    FrameContentAddArtGrid(frameId, &m->client, border.path, ART_DIMS, 0, 0, ART_LAYER, nullptr);
}

}  // namespace

void UiCtlPanelArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && p1) Build(hdr->frameId, (const FrameContentBuildMsg*)p1);
    FrameDefProc(hdr, p1, p2);
}
