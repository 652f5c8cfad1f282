// Text presets over the engine static text, and the titled section.
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameTitle.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlStat.h"

namespace {

constexpr uint32_t TITLED_ART = 134732;  // 128 x 32 nine-part
constexpr uint32_t TITLED_HOTKEY_STYLE = 20;
constexpr uint32_t TITLED_HOTKEY_FLAGS = 64;
constexpr uint32_t TITLED_HOTKEY_COLOR = 0xFFDCDCDC;
constexpr uint32_t TITLED_HOTKEY_LAYER = 3;
constexpr float TITLED_BAND = 20.0f;

// The common body of the text presets: it makes the engine static text the base and differs
// between them only in style. The style is set after the base has handled the create, so the
// base's own set-up cannot come later and replace it.
void Preset(const FrameMsgHdr* hdr, void* p1, void* p2, uint32_t style) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextProc; return;
        case FRAME_MSG_CREATE:
            FrameDefProc(hdr, p1, p2);
            FrameSetTextStyle(hdr->frameId, style);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void BuildTitled(uint32_t frameId, const FrameContentBuildMsg* m) {
    const MathRect& r = m->client;
    // With the client's top at 100 the band runs from 80 to 112, which is 32 high, the height of
    // its art.
    if (m->layers & 1) {
        // The band sits on the top edge (y upwards), reaching 12 above it.
        const MathRect band = {r.x0 + 5, r.y1 - TITLED_BAND, r.x1 - 5, r.y1 + 12};
        UiArtPath art(TITLED_ART);
        FrameContentAddArtGrid(frameId, &band, art.path, {128, 32}, 7, 0, 0, nullptr);
    }
    // The text has a layer of its own, bit 3 or 0x8, so it can be rebuilt without the band.
    if (m->layers & (1u << TITLED_HOTKEY_LAYER)) {
        const char16_t* hotkey = FrameGetHotkeyText(frameId);
        const MathRect text = {r.x0 + 32, r.y1 - TITLED_BAND, r.x1 - 32, r.y1};
        // No text is added for a null or empty hotkey, nor in a client 64 wide or less, where the
        // 32 taken off each side leaves nothing.
        if (hotkey && *hotkey && text.x1 > text.x0)
            FrameContentAddText(frameId, hotkey, -1, &text, FRAME_TEXT_VCENTER | FRAME_TEXT_SINGLE_LINE,
                                TITLED_HOTKEY_STYLE, TITLED_HOTKEY_FLAGS, TITLED_HOTKEY_COLOR, nullptr, nullptr,
                                TITLED_HOTKEY_LAYER);
    }
}

}  // namespace

void UiCtlTextStyle8Proc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_GET_INSETS) {
        // The base fills in all four insets first; left and right stay as it gave them.
        FrameDefProc(hdr, p1, p2);
        float* insets = (float*)p2;  // {left, bottom, right, top}
        const float pad = (hdr->style & UI_CTL_TEXT_STYLE8_PAD) ? FrameGetFontHeight(hdr->frameId) * 0.5f : 0.0f;
        // Written in either case, so without the pad style both become 0 whatever the base gave. A
        // font height of 14 with the style gives 7 each.
        insets[1] = insets[3] = pad;
        return;
    }
    Preset(hdr, p1, p2, 8);
}

void UiCtlTextStyle3Proc(const FrameMsgHdr* hdr, void* p1, void* p2) { Preset(hdr, p1, p2, 3); }

void UiCtlTitledPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: BuildTitled(hdr->frameId, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_GET_INSETS:
            ASSERT_TEXT(p2, "clientBorder");
            ((float*)p2)[1] = TITLED_BAND;
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
