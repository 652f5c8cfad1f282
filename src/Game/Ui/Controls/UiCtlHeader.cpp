// The decorative header: its art by style, drawn across the frame.
#include "Game/Ui/Controls/UiCtlHeader.h"

#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr Coord2u ART_DIMS = {64, 32};
constexpr uint32_t ART_LAYER = 0;

// Draws only when the build covers layer 0 and the client rect has a positive width and height; x0
// = x1 = 10, for example, adds no art.
void Build(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m) {
    if (!(m->layers & 1u << ART_LAYER) || m->client.x1 <= m->client.x0 || m->client.y1 <= m->client.y0) return;
    const UiArtPath art(UiCtlHeaderGetArt(hdr->style));
    FrameContentAddArtGrid(hdr->frameId, &m->client, art.path, ART_DIMS, 0, 0, ART_LAYER, nullptr);
}

}  // namespace

// The tests run in order of priority: a style of 0x3000 has both B and C set and gets B's file.
uint32_t UiCtlHeaderGetArt(uint32_t style) {
    if (style & UI_CTL_HEADER_ART_B) return UI_CTL_HEADER_ART_FILE_B;
    if (style & UI_CTL_HEADER_ART_C) return UI_CTL_HEADER_ART_FILE_C;
    if (style & UI_CTL_HEADER_ART_D) return UI_CTL_HEADER_ART_FILE_D;
    return UI_CTL_HEADER_ART_PLAIN;
}

void UiCtlHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The art is added before the message goes on to the base, which still receives the build.
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && p1) Build(hdr, (const FrameContentBuildMsg*)p1);
    FrameDefProc(hdr, p1, p2);
}
