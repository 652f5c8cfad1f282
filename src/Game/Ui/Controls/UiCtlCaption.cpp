// The caption class: the title strip's art, its text and the inset that makes room for it.
#include "Game/Ui/Controls/UiCtlCaption.h"

#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTitle.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr uint32_t CAPTION_ART = 134731;  // the toolkit's title band, 128 x 32 nine-part
constexpr uint32_t ART_LAYER = 1;
// The layer the frame system rebuilds when a decoded title or hotkey text arrives.
constexpr uint32_t TEXT_LAYER = 2;
constexpr uint32_t TEXT_STYLE = 20;
// The drawing flags of every strip text, the dialogs' titles' too.
constexpr uint32_t TEXT_DRAW_FLAGS = 64;
constexpr float TEXT_MARGIN = 16.0f;

void Build(uint32_t frameId, const FrameContentBuildMsg* m) {
    // The insets put the strip between the client area's top and the outer edge.
    const MathRect strip = {m->outer.x0, m->outer.y1 - UI_CTL_CAPTION_HEIGHT, m->outer.x1, m->outer.y1};
    if (strip.x1 <= strip.x0) return;
    if (m->layers & 1u << ART_LAYER) {
        UiArtPath art(CAPTION_ART);
        FrameContentAddArtGrid(frameId, &strip, art.path, {128, 32}, 0, 0, ART_LAYER, nullptr);
    }
    if (m->layers & 1u << TEXT_LAYER)
        UiCtlCaptionAddText(frameId, {strip.x0 + TEXT_MARGIN, strip.y0, strip.x1 - TEXT_MARGIN, strip.y1}, TEXT_STYLE,
                            TEXT_LAYER);
}

}  // namespace

std::u16string UiCtlCaptionText(const char16_t* title, const char16_t* hotkey, bool gamepad) {
    std::u16string text = title ? title : u"";
    if (hotkey && *hotkey && !gamepad) text += u"  [" + std::u16string(hotkey) + u"]";
    if (text.size() > UI_CTL_CAPTION_MAX_CHARS) text.resize(UI_CTL_CAPTION_MAX_CHARS);
    return text;
}

void UiCtlCaptionAddText(uint32_t frameId, const MathRect& box, uint32_t style, uint32_t layer) {
    if (box.x1 <= box.x0) return;
    const std::u16string text =
        UiCtlCaptionText(FrameGetTitle(frameId), FrameGetHotkeyText(frameId), FrameIsGamepadActive() != 0);
    if (text.empty()) return;
    FrameContentAddText(frameId, text.c_str(), (int32_t)text.size(), &box, FRAME_TEXT_VCENTER | FRAME_TEXT_SINGLE_LINE,
                        style, TEXT_DRAW_FLAGS, UI_CTL_CAPTION_TEXT_COLOR, nullptr, nullptr, layer);
}

void UiCtlCaptionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_GET_INSETS:
            FrameDefProc(hdr, p1, p2);
            ASSERT_TEXT(p2, "clientBorder");
            ((float*)p2)[3] += UI_CTL_CAPTION_HEIGHT;  // {left, bottom, right, top}
            return;
        case FRAME_MSG_CONTENT_BUILD:
            if (p1) Build(hdr->frameId, (const FrameContentBuildMsg*)p1);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
