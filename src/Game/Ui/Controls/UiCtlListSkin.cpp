/*
 * Gives the engine list the game's look while CtlListProc keeps the behaviour. The list asks for
 * its highlight, its texts and its measurements by message; each answer returns at once so that
 * the base does not add its own, and whatever is not answered falls through to it.
 */
#include "Engine/Controls/CtlList.h"
#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

constexpr uint32_t UI_LIST_REQUEST_HIGHLIGHT = 1;
constexpr uint32_t UI_LIST_TEXT_LAYER = 6;
constexpr uint32_t UI_LIST_TEXT_FLAG = 0x10;
constexpr uint32_t UI_LIST_TEXT = 0xFFF0F0F0;
constexpr uint32_t UI_LIST_TEXT_HEADER = 0xFFA0A0A0;
constexpr uint32_t UI_LIST_TEXT_SELECTED = 0xFFFFEAB8;

// Passes the list's finished layout on unchanged except for the added flag, the colour and the
// layer, so the three kinds of text differ in colour alone.
void DrawText(uint32_t frameId, const FrameTextLayoutRecord* r, uint32_t color) {
    FrameContentAddText(frameId, r->text, r->charCount, &r->rect, r->layoutFlags | UI_LIST_TEXT_FLAG, r->style,
                        r->drawFlags, color, r->params, r->models, UI_LIST_TEXT_LAYER);
}

}  // namespace

void UiCtlListSkinProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlListProc; return;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            if (request->kind != UI_LIST_REQUEST_HIGHLIGHT) break;
            // The art reaches a little past the row, more on the right where the bar is.
            const MathRect& r = request->rect;
            // A row from 0,0 to 100,20 gets art from -3,-1 to 105,21.
            const MathRect row = {r.x0 - 3, r.y0 - 1, r.x1 + 5, r.y1 + 1};
            UiArtAddHighlight(hdr->frameId, &row, request->layer, true, false, request->outModel);
            return;
        }
        case CTL_LIST_MSG_DRAW_TEXT: DrawText(hdr->frameId, (const FrameTextLayoutRecord*)p1, UI_LIST_TEXT); return;
        case CTL_LIST_MSG_DRAW_HEADER_TEXT:
            DrawText(hdr->frameId, (const FrameTextLayoutRecord*)p1, UI_LIST_TEXT_HEADER);
            return;
        case CTL_LIST_MSG_DRAW_SELECTED_TEXT:
            DrawText(hdr->frameId, (const FrameTextLayoutRecord*)p1, UI_LIST_TEXT_SELECTED);
            return;
        // The values fill CtlListMetrics by position, so their order must follow its fields.
        case CTL_LIST_MSG_METRICS: *(CtlListMetrics*)p2 = {UiCtlScrollProc, 4, 2, 4, 2, 2, 2}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
