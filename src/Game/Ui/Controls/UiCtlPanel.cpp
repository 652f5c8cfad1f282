/*
 * Draws two kinds of frame decoration without keeping any state of their own. The title builds on
 * the engine's static text: it sets its look once at creation, then adds an underline to the
 * content and lets the base do the rest. The framed panel reads its class flags on each message,
 * and they decide the art, the layer it goes to, the translucency and the insets.
 */
#include "Game/Ui/Controls/UiCtlPanel.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Gr/GrModel.h"

namespace {

constexpr uint32_t UI_TITLE_UNDERLINE = 164469;  // 512 x 32
constexpr uint32_t UI_TITLE_COLOR = 0xFFFFFFFF;
constexpr uint32_t UI_TITLE_TEXT_FLAGS = 16, UI_TITLE_TEXT_STYLE = 8;
constexpr uint32_t UI_TITLE_PART_UNDERLINE = 0x4, UI_TITLE_LAYER_UNDERLINE = 2;

constexpr uint32_t UI_PANEL_ART_OVERLAY = 144524;
constexpr uint32_t UI_PANEL_ART_INSET = 156340;
constexpr uint32_t UI_PANEL_ART_B = 134696, UI_PANEL_ART_C = 134697, UI_PANEL_ART_D = 191395;
constexpr uint32_t UI_PANEL_ART = 134698;
constexpr uint32_t UI_PANEL_PART_OVERLAY = 0x200, UI_PANEL_PART = 0x1;
constexpr uint32_t UI_PANEL_LAYER_OVERLAY = 9, UI_PANEL_LAYER = 0;
constexpr uint32_t UI_PANEL_TRANSLUCENT = 0x80ffffff;

void SetInsets(float* insets, float left, float bottom, float right, float top) {
    insets[0] = left;
    insets[1] = bottom;
    insets[2] = right;
    insets[3] = top;
}

void BuildPanel(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m) {
    const uint32_t flags = hdr->classFlags;
    const bool overlay = flags & UI_CTL_FRAME_ART_OVERLAY;
    // Each kind of panel answers one layer only, the overlay bit 0x200 for layer 9 and the others
    // bit 0x1 for layer 0. Without this check the art would be added again whenever some other
    // layer is built.
    if (overlay ? !(m->layers & UI_PANEL_PART_OVERLAY) : !(m->layers & UI_PANEL_PART)) return;
    char16_t path[3];
    MakeArchiveFilePath(UiCtlFrameArtGetArt(flags), path);
    // The inset art takes the content call's drawing parameter 4.
    const uint32_t op = (!overlay && (flags & UI_CTL_FRAME_ART_INSET)) ? 4 : 7;
    HGrModel model = nullptr;
    // The model is asked for only when it has to be tinted. Otherwise the pointer stays null and
    // the colour step is skipped.
    FrameContentAddArtGrid(hdr->frameId, &m->outer, path, {32, 32}, op, 0,
                           overlay ? UI_PANEL_LAYER_OVERLAY : UI_PANEL_LAYER,
                           (flags & UI_CTL_FRAME_ART_TRANSLUCENT) ? &model : nullptr);
    if (model) {
        const uint32_t color = UI_PANEL_TRANSLUCENT;
        GrModelSetColor(model, &color);
        // The call above handed out this handle, so it is closed here once the colour is set.
        HandleClose(HandleOf(model));
    }
}

}  // namespace

// The first matching flag wins, so the order of the tests is the rule for combined flags: 0xA,
// inset and B together, gives the inset art.
uint32_t UiCtlFrameArtGetArt(uint32_t classFlags) {
    if (classFlags & UI_CTL_FRAME_ART_OVERLAY) return UI_PANEL_ART_OVERLAY;
    if (classFlags & UI_CTL_FRAME_ART_INSET) return UI_PANEL_ART_INSET;
    if (classFlags & UI_CTL_FRAME_ART_B) return UI_PANEL_ART_B;
    if (classFlags & UI_CTL_FRAME_ART_C) return UI_PANEL_ART_C;
    if (classFlags & UI_CTL_FRAME_ART_D) return UI_PANEL_ART_D;
    return UI_PANEL_ART;
}

void UiCtlTitleTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextProc; return;
        case FRAME_MSG_CREATE: {
            const uint32_t color = UI_TITLE_COLOR;
            // The colour goes by address and the flags by value inside the pointer argument. The
            // address is that of a local, good only until this case returns.
            FrameSendMsg(hdr->frameId, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
            FrameSendMsg(hdr->frameId, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)UI_TITLE_TEXT_FLAGS, nullptr);
            FrameSetTextStyle(hdr->frameId, UI_TITLE_TEXT_STYLE);
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // The underline art spans the whole outer rect, not the client area, so the insets
            // below do not shorten it.
            if (m->layers & UI_TITLE_PART_UNDERLINE) {
                char16_t path[3];
                MakeArchiveFilePath(UI_TITLE_UNDERLINE, path);
                FrameContentAddArtGrid(hdr->frameId, &m->outer, path, {512, 32}, 7, 0, UI_TITLE_LAYER_UNDERLINE,
                                       nullptr);
            }
            break;
        }
        case FRAME_MSG_GET_INSETS: SetInsets((float*)p2, 12, 8, 12, 8); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlFrameArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: BuildPanel(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_GET_INSETS:
            // The overlay panel answers no insets of its own.
            if (hdr->classFlags & UI_CTL_FRAME_ART_OVERLAY) break;
            // The inset look leaves 92 x 31 of a 100 x 50 panel for the client area, the other
            // looks 88 x 42.
            if (hdr->classFlags & UI_CTL_FRAME_ART_INSET) SetInsets((float*)p2, 4, 9, 4, 10);
            else SetInsets((float*)p2, 6, 4, 6, 4);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
