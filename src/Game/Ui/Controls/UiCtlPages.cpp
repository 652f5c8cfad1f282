// The game's skin of the engine page control: panel art on the pages, tab art on the tabs.
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlStat.h"

namespace {

constexpr uint32_t PAGE_ART = 134720;                    // 32 x 32 nine-part
constexpr uint32_t TAB_ART_ON = 134721, TAB_ART_OFF = 134722;  // 32 x 32 nine-part
constexpr uint32_t TAB_LABEL_ON = 0xFFFFFFFF, TAB_LABEL_DISABLED = 0xFFA0A0A0;

// The order is left, bottom, right, top, with the bottom before the top as in the engine's inset
// array.
void SetInsets(void* p2, float left, float bottom, float right, float top) {
    ASSERT_TEXT(p2, "clientBorder");
    float* insets = (float*)p2;
    insets[0] = left;
    insets[1] = bottom;
    insets[2] = right;
    insets[3] = top;
}

// Asks the button for its state each time instead of keeping a copy. The preset 0 makes an
// unanswered query read as off.
bool TabOn(uint32_t frameId) {
    uint32_t checked = 0;
    FrameSendMsg(frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked != 0;
}

}  // namespace

void UiCtlPagesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case CTL_PAGE_MSG_METRICS: {
            // Handing over the two procedures is what puts the skin on the pages and tabs. Without
            // a result pointer, or for the second set, the engine's own answer stands.
            CtlPageMetrics* m = (CtlPageMetrics*)p2;
            if (!m) break;
            // The second set (single-page mode) keeps the engine's defaults.
            if (p1) break;
            *m = {UiCtlPageProc, UiCtlTabProc, 8.0f, 0.0f, -2.0f, 26.0f, 0.0f};
            return;
        }
        case FRAME_MSG_GET_INSETS: SetInsets(p2, 0, 0, 0, 0); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Bit 1 stands for layer 0, the layer the art is added to. The message then goes on to
            // the base for the rest of the content.
            if (m->layers & 1) {
                UiArtPath art(PAGE_ART);
                FrameContentAddArtGrid(hdr->frameId, &m->outer, art.path, {32, 32}, 7, 0, 0, nullptr);
            }
            break;
        }
        case FRAME_MSG_GET_INSETS: SetInsets(p2, 8, 12, 8, 8); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlTabProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (m->layers & 1) {
                // The art is picked while the content is built, so a change of the checked state
                // shows only once this layer is built again.
                UiArtPath art(TabOn(hdr->frameId) ? TAB_ART_ON : TAB_ART_OFF);
                FrameContentAddArtGrid(hdr->frameId, &m->outer, art.path, {32, 32}, 7, 0, 0, nullptr);
            }
            break;
        }
        case CTL_BTN_MSG_DRAW_TEXT: {
            const CtlBtnDrawTextMsg* m = (const CtlBtnDrawTextMsg*)p1;
            if (m->hidden) break;
            // The message is read-only, so the label is changed in a copy; position, text and
            // style stay as the button laid them out.
            FrameTextLayoutRecord label = m->layout;
            label.color = FrameIsEnabled(hdr->frameId) ? TAB_LABEL_ON : TAB_LABEL_DISABLED;
            label.drawFlags |= 0x40;
            FrameContentAddText(hdr->frameId, &label);
            return;
        }
        case FRAME_MSG_GET_INSETS:
            // Top and bottom add up to 16 in both states, so the client height stays the same and
            // only its place moves. In a tab 30 high it spans 12 to 26 when on and 14 to 28 when
            // off, so the chosen tab's label sits 2 lower.
            if (TabOn(hdr->frameId)) SetInsets(p2, 16, 12, 16, 4);
            else SetInsets(p2, 16, 14, 16, 2);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
