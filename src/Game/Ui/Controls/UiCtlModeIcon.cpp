/*
 * Shows one picture out of a shared image list, with an optional tip. The whole state of a frame
 * is its class word, which packs the icon and the tip switch, so the helpers read and write that
 * word instead of an object. A set message stores the icon, asks for a redraw and then renews the
 * tip; the content build later reads the icon back from the word.
 */
#include "Game/Ui/Controls/UiCtlModeIcon.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

constexpr uint32_t UI_MODE_ART = 386816;  // four 64 x 64 images of 256 x 64
constexpr float UI_MODE_SIDE = 64.0f;
constexpr uint32_t UI_MODE_PART = 0x10;
constexpr uint32_t UI_MODE_LAYER = 4;

// The art holds the pictures in another order than the icons count them.
constexpr uint32_t UI_MODE_IMAGE[UI_MODE_ICONS] = {2, 3, 0, 1};
// The 0 marks an icon without a tip; RefreshTip then clears the tip even while the switch is on.
constexpr uint32_t UI_MODE_TIP_TEXT[UI_MODE_ICONS] = {79790, 79878, 0, 79792};

// The class word: the icon in the low byte, and whether its tip is shown.
constexpr uintptr_t UI_MODE_ICON_MASK = 0xFF;
constexpr uintptr_t UI_MODE_TIP_ON = 0x100;

HFrameImageList s_imageList;

// A frame without a class word counts as having no icon, so it draws nothing and gets no tip.
uint32_t Icon(const FrameMsgHdr* hdr) {
    return hdr->param ? (uint32_t)(*hdr->param & UI_MODE_ICON_MASK) : UI_MODE_ICON_NONE;
}

bool TipOn(const FrameMsgHdr* hdr) { return hdr->param && (*hdr->param & UI_MODE_TIP_ON); }

// The tip follows the icon while it is on: an icon without a tip text (or none) has none.
void RefreshTip(const FrameMsgHdr* hdr) {
    const uint32_t text = UiCtlModeIconGetTipText(Icon(hdr));
    if (!TipOn(hdr) || !text) {
        FrameClearTip(hdr->frameId);
        return;
    }
    const char16_t* coded = TextCode(text);
    FrameSetTip(hdr->frameId, 0, UiTipProc, coded, StrBytes(coded));
}

void SetIcon(const FrameMsgHdr* hdr, uint32_t icon) {
    ASSERT_TEXT(icon <= UI_MODE_ICONS, "icon <= UI_MODE_ICONS");
    // Keeps the tip switch and replaces the icon: 0x102 set to icon 3 becomes 0x103. The assert
    // above keeps the icon from spilling into the switch bit.
    if (hdr->param) *hdr->param = (*hdr->param & UI_MODE_TIP_ON) | icon;
}

void SetTipOn(const FrameMsgHdr* hdr, bool on) {
    if (!hdr->param) return;
    *hdr->param = on ? *hdr->param | UI_MODE_TIP_ON : *hdr->param & ~UI_MODE_TIP_ON;
}

void Build(const FrameMsgHdr* hdr, const FrameContentBuildMsg* m) {
    const uint32_t icon = Icon(hdr);
    // UI_MODE_ICON_NONE equals the number of icons, so this one comparison covers it and also
    // guards the table index below.
    if (!(m->layers & UI_MODE_PART) || icon >= UI_MODE_ICONS || !s_imageList) return;
    // A client area of 100 x 64 gives side 64 and offsets 18 and 0, so the square runs from 18,0
    // to 82,64.
    const float side = std::min(m->clientW, m->clientH);
    const float x0 = (m->clientW - side) / 2, y0 = (m->clientH - side) / 2;
    const MathRect square = {x0, y0, x0 + side, y0 + side};
    FrameContentAddImage(hdr->frameId, &square, s_imageList, UI_MODE_IMAGE[icon], UI_MODE_LAYER, nullptr);
}

}  // namespace

// An icon out of range gives 0, which is also the real image of icon 2, so the result alone does
// not tell the two apart.
uint32_t UiCtlModeIconGetImage(uint32_t icon) { return icon < UI_MODE_ICONS ? UI_MODE_IMAGE[icon] : 0; }

uint32_t UiCtlModeIconGetTipText(uint32_t icon) { return icon < UI_MODE_ICONS ? UI_MODE_TIP_TEXT[icon] : 0; }

void UiCtlModeIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD: {
            ASSERT_TEXT(!s_imageList, "s_imageList");
            s_imageList = UiArtCreateImageList(0, 0, UI_MODE_ART, {64, 64}, {256, 64}, UI_MODE_ICONS);
            break;
        }
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_imageList); break;
        case FRAME_MSG_CREATE:
            // p1 -> the create parameter, which holds the icon itself; the tip starts off.
            if (hdr->param) *hdr->param = 0;
            // SetIcon keeps the tip bit it finds, which is why the word is cleared before this
            // call.
            SetIcon(hdr, p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : UI_MODE_ICON_NONE);
            break;
        case UI_CTL_MODE_ICON_MSG_SET:
            SetIcon(hdr, (uint32_t)(uintptr_t)p1);
            FrameInvalidate(hdr->frameId);
            // Has to follow SetIcon, because it reads the icon from the class word and would
            // otherwise show the old icon's tip.
            RefreshTip(hdr);
            return;
        case UI_CTL_MODE_ICON_MSG_TIP:
            SetTipOn(hdr, p1 != nullptr);
            RefreshTip(hdr);
            return;
        case FRAME_MSG_CONTENT_BUILD: Build(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m->result) return;
            // availW or availH of 0 leaves that side unbounded.
            m->result->x = m->availW > 0 ? std::min(UI_MODE_SIDE, m->availW) : UI_MODE_SIDE;
            // An available size of 40 x 0 measures as 40 x 64; Build then centres a 40 x 40
            // picture in it.
            m->result->y = m->availH > 0 ? std::min(UI_MODE_SIDE, m->availH) : UI_MODE_SIDE;
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
