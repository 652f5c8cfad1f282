// The book's own scroll bar skin and the scrolling view that asks for it (arrows and a track
// that sit on the page art rather than the interface's dialog art), and the cursors its drag
// sources show.
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/Book/BkControls.h"

namespace {

// Request kinds of the engine bar.
enum : uint32_t { PART_INC = 1, PART_DEC = 2, PART_STRETCHED = 3, PART_GRID = 4 };

constexpr uint32_t ARROW_ART = 329770;  // four 16 x 16 arrows on 64 x 16
constexpr uint32_t STRETCHED_ART = 329771;  // 16 x 16, stretched over part 3
constexpr uint32_t GRID_ART = 329772;       // 16 x 16, a nine-part grid over part 4
constexpr uint32_t ARROW_FORMAT = 0, ARROW_OP = 7, ARROW_IMAGES = 4;

// One arrow list serves every bar of the class. It is created on class load and released on class
// unload, and while it is null Draw leaves the arrows out.
HFrameImageList s_btnImage;

constexpr uint32_t CURSOR_ACCEPT = 9075, CURSOR_REFUSE = 8957, CURSOR_REFUSE_ART = 89820;

// Asks the bar which part is pressed, then draws the requested part. The arrows come from the
// image list and the two track parts from their own art files.
void Draw(uint32_t frame, const FrameContentRequestMsg* request) {
    uint32_t pressed = 0;
    FrameSendMsg(frame, CTL_SCROLL_MSG_GET_ELEMENT, nullptr, &pressed);
    // Sending the message runs the bar's handlers, so the frame is checked again before content is
    // added to it.
    if (!FrameIsValid(frame)) return;
    const int32_t image = BkScrollImage(request->kind, pressed == request->kind);
    if (image >= 0) {
        if (s_btnImage)
            FrameContentAddImage(frame, &request->rect, s_btnImage, (uint32_t)image, request->layer, request->outModel);
        return;
    }
    const UiArtPath path(request->kind == PART_STRETCHED ? STRETCHED_ART : GRID_ART);
    if (request->kind == PART_STRETCHED)
        FrameContentAddArt(frame, &request->rect, path.path, {16, 16}, {0, 0}, {16, 16}, 0, 0, request->layer,
                           request->outModel);
    else
        FrameContentAddArtGrid(frame, &request->rect, path.path, {16, 16}, 0, 0, request->layer, request->outModel);
}

}  // namespace

// A nonzero drag result shows the accept cursor, zero the refuse cursor with its extra art. A null
// message leaves the cursor as it is.
void BkDragFeedback(uint32_t frame, const FrameDragMsg* m) {
    if (!m) return;
    const FrameCursorHotspot hotspot = {0, 0};
    if (m->result) {
        FrameSetCursorFile(frame, UiArtPath(CURSOR_ACCEPT).path, &hotspot);
        return;
    }
    FrameSetCursorFile(frame, UiArtPath(CURSOR_REFUSE).path, &hotspot);
    FrameSetCursorArt(frame, UiArtPath(CURSOR_REFUSE_ART).path);
}

// Images 0 and 1 are the idle arrows and 2 and 3 the pressed ones, so pressing adds 2: PART_INC
// goes from 1 to 3. For other parts -1 sends Draw to the track art.
int32_t BkScrollImage(uint32_t part, bool pressed) {
    if (part == PART_INC) return pressed ? 3 : 1;
    if (part == PART_DEC) return pressed ? 2 : 0;
    return -1;
}

void BkScrollBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlScrollProc; return;
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_btnImage, "!s_btnImage");
            s_btnImage = UiArtCreateImageList(ARROW_FORMAT, ARROW_OP, ARROW_ART, {16, 16}, {64, 16}, ARROW_IMAGES);
            break;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_btnImage); break;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Kinds outside 1 to 4 go on to the engine bar, while these four are drawn here and do
            // not reach it.
            if (request->kind >= PART_INC && request->kind <= PART_GRID) {
                Draw(hdr->frameId, request);
                return;
            }
            break;
        }
        case CTL_SCROLL_MSG_METRICS: *(CtlScrollMetrics*)p2 = CtlScrollMetrics{16.0f, 16.0f}; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void BkViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlViewProc; return;
        // The answer must not reach the base view, so the handler returns once it has put this
        // skin's procedure in p2.
        case CTL_VIEW_MSG_SCROLL_BAR_PROC: *(FrameProc*)p2 = BkScrollBarProc; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
