/*
 * Dresses the engine's scroll bar in the game's art and makes views use that bar. UiCtlScrollProc
 * sits on CtlScrollProc, answers the metrics and the requests for the bar's parts, and leaves the
 * rest to the base. For a part, Draw asks the bar what is pressed, UiCtlScrollGetArt picks the
 * art, and the layout decides how it is stretched. Button images come from two lists shared by all
 * bars, which live from class load to class unload.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTouch.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

namespace {

// Request kinds of the engine bar.
enum : uint32_t { UI_SCROLL_INC = 1, UI_SCROLL_DEC = 2, UI_SCROLL_TRACK = 3, UI_SCROLL_THUMB = 4 };

// Each pair: vertical, horizontal.
constexpr uint32_t UI_SCROLL_BUTTONS[2] = {134723, 134724};       // four 16 x 16 images of 64 x 16
constexpr uint32_t UI_SCROLL_THUMB_ART[2] = {134725, 134726};     // 16 x 16, stretched
constexpr uint32_t UI_SCROLL_TRACK_ART[2] = {134727, 134728};     // 16 x 16 nine-part
constexpr uint32_t UI_SCROLL_THUMB_MOBILE[2] = {386884, 386886};  // 8 x 8 nine-part
constexpr uint32_t UI_SCROLL_TRACK_MOBILE[2] = {386888, 386890};  // 8 x 8 nine-part
// Borders of the mobile grids {left, bottom, right, top}: the ends of the bar's length.
constexpr MathRect UI_SCROLL_THUMB_BORDERS[2] = {{0, 4, 0, 3}, {3, 0, 4, 0}};
constexpr MathRect UI_SCROLL_TRACK_BORDERS[2] = {{0, 3, 0, 3}, {3, 0, 3, 0}};
// Image order within a button list: 0 decrease, 1 increase, then 2 and 3 the same two pressed.
enum : uint32_t { UI_SCROLL_IMAGES = 4 };

// The mouse flags a mobile bar gives up, so that touches scroll the view under it instead.
constexpr uint32_t UI_SCROLL_MOBILE_MOUSE_CLEAR = 5;

// Slot 0 is for vertical bars and slot 1 for horizontal ones, so the direction flag serves as the
// index.
HFrameImageList s_buttonLists[2];

void Draw(const FrameMsgHdr* hdr, const FrameContentRequestMsg* request) {
    const uint32_t frameId = hdr->frameId;
    const bool horizontal = hdr->style & CTL_SCROLL_STYLE_HORIZONTAL;
    // Read at each draw, so a bar that already exists changes its art the next time its parts are
    // drawn.
    const bool mobile = UiCtlTestStyleFlags(UI_CTL_STYLE_MOBILE);
    // Part kinds start at 1, so 0 matches no part and stands for nothing pressed.
    uint32_t pressed = 0;
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_ELEMENT, nullptr, &pressed);
    // Sending the message runs other handlers, so the frame is checked again before content is
    // added to it.
    if (!FrameIsValid(frameId)) return;
    const UiCtlScrollArt art = UiCtlScrollGetArt(request->kind, horizontal, mobile, pressed == request->kind);
    if (request->kind == UI_SCROLL_INC || request->kind == UI_SCROLL_DEC) {
        // Without a list the button is left undrawn.
        if (s_buttonLists[horizontal])
            FrameContentAddImage(frameId, &request->rect, s_buttonLists[horizontal], art.image, request->layer,
                                 request->outModel);
        return;
    }
    char16_t path[3];
    MakeArchiveFilePath(art.fileId, path);
    // The desktop thumb is one stretched image, while the track and both mobile parts are
    // nine-part grids. The choice is made here from kind and layout, not from art.grid, so a
    // change to either must be made in both places.
    if (!mobile && request->kind == UI_SCROLL_THUMB) {
        FrameContentAddArt(frameId, &request->rect, path, {16, 16}, {0, 0}, {16, 16}, 0, 0, request->layer,
                           request->outModel);
    } else if (!mobile) {
        FrameContentAddArtGrid(frameId, &request->rect, path, {16, 16}, 0, 0, request->layer, request->outModel);
    } else {
        // Only the ends along the bar's length have borders: a vertical thumb keeps 4 at the
        // bottom and 3 at the top, with none at the sides.
        const MathRect& borders = request->kind == UI_SCROLL_THUMB ? UI_SCROLL_THUMB_BORDERS[horizontal]
                                                                   : UI_SCROLL_TRACK_BORDERS[horizontal];
        FrameContentAddArtGridRect(frameId, &request->rect, &borders, path, {8, 8}, 0, 0, request->layer,
                                   request->outModel);
    }
}

}  // namespace

UiCtlScrollArt UiCtlScrollGetArt(uint32_t kind, bool horizontal, bool mobile, bool pressed) {
    const uint32_t h = horizontal ? 1 : 0;
    switch (kind) {
        // The pressed image lies two places after the normal one: 1 becomes 3 here, and 0 becomes
        // 2 for the other button. Track and thumb look the same pressed or not.
        case UI_SCROLL_INC: return {UI_SCROLL_BUTTONS[h], pressed ? 3u : 1u, false};
        case UI_SCROLL_DEC: return {UI_SCROLL_BUTTONS[h], pressed ? 2u : 0u, false};
        case UI_SCROLL_TRACK: return {mobile ? UI_SCROLL_TRACK_MOBILE[h] : UI_SCROLL_TRACK_ART[h], 0, true};
        // Nine-part only in the mobile layout; the desktop thumb is stretched whole.
        case UI_SCROLL_THUMB: return {mobile ? UI_SCROLL_THUMB_MOBILE[h] : UI_SCROLL_THUMB_ART[h], 0, mobile};
        default: return {0, 0, false};
    }
}

void UiCtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlScrollProc; return;
        case FRAME_MSG_CLASS_LOAD:
            for (uint32_t i = 0; i < 2; ++i) {
                // Loading over a live list would lose its handle, so each load needs an unload
                // before the next.
                ASSERT_TEXT(!s_buttonLists[i], "!s_buttonLists[i]");
                s_buttonLists[i] =
                    UiArtCreateImageList(0, 0, UI_SCROLL_BUTTONS[i], {16, 16}, {64, 16}, UI_SCROLL_IMAGES);
            }
            // Goes on to FrameDefProc after the lists are made, so the base handles its own class
            // load too.
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            for (HFrameImageList& list : s_buttonLists) UiArtReleaseImageList(&list);
            break;
        case FRAME_MSG_CREATE:
            if (UiCtlTestStyleFlags(UI_CTL_STYLE_MOBILE)) {
                // Done once, at creation: switching the mobile bit later changes a bar's art and
                // metrics but not these input flags.
                FrameSetMouseFlags(hdr->frameId, 0, UI_SCROLL_MOBILE_MOUSE_CLEAR);
                FrameSetTouchFlags(hdr->frameId, 0, 0xFFFFFFFF);
            }
            break;
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Kinds outside 1..4 are not parts known to this skin and fall through to the base.
            if (request->kind >= UI_SCROLL_INC && request->kind <= UI_SCROLL_THUMB) {
                Draw(hdr, request);
                return;
            }
            break;
        }
        case CTL_SCROLL_MSG_METRICS: {
            CtlScrollMetrics* m = (CtlScrollMetrics*)p2;
            // Mobile: a thin bar without buttons.
            *m = UiCtlTestStyleFlags(UI_CTL_STYLE_MOBILE) ? CtlScrollMetrics{8.0f, -1.0f}
                                                          : CtlScrollMetrics{16.0f, 16.0f};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = CtlViewProc;
            // Read only when the class is created, so later changes of the mobile bit do not alter
            // this flag.
            if (UiCtlTestStyleFlags(UI_CTL_STYLE_MOBILE)) *msg->baseFlags = 1;
            return;
        }
        // Returns the skinned proc through p2, so the view's scroll bars get the game's art.
        case CTL_VIEW_MSG_SCROLL_BAR_PROC: *(FrameProc*)p2 = UiCtlScrollProc; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
