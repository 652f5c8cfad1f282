// The colour picker's swatch: a button (click on press, no box, one of a radio group) that
// draws the frame art over its tinted picture, scaled by a spring that follows its state.
#include "Game/Ui/Game/GmCtlColorSwatch.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlAnimSelection.h"
#include "Game/Ui/Game/GmCtlColorPick.h"

namespace {

// The button's behaviour the swatch asks for: click on press, no box, radio.
constexpr uint32_t SWATCH_BUTTON_STYLE = CTL_BTN_STYLE_CLICK_ON_PRESS | CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_RADIO;
constexpr uint32_t ART_LAYER = 1, PICTURE_LAYER = 0;
constexpr int32_t DEPTH_LIT = 1, DEPTH_REST = 0, DEPTH_HIGHLIGHT = 2;
// Below this the spring has come to rest: no more redraws.
constexpr float SCALE_SETTLED = 1e-4f;

struct Swatch {
    uint32_t frameId;
    HFrameImageList art = nullptr;
    uint32_t image;
    HFrameImageList list = nullptr;
    uint32_t untinted = 0;
    float scale = 1.0f, target = GM_CTL_COLOR_SCALE_REST, velocity = 0.0f;
    float smoothing = GM_CTL_COLOR_SPRING_SECONDS;
    int32_t depth = DEPTH_REST;
};

Swatch* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Swatch*)*hdr->param : nullptr; }

void Keep(HFrameImageList* slot, HFrameImageList list) {
    if (*slot) HandleClose(HandleOf(*slot));
    *slot = list ? (HFrameImageList)HandleDup(HandleOf(list)) : nullptr;
}

bool Picked(uint32_t frameId) { return CtlGetMsg87(frameId) || CtlGetMsg88(frameId); }
bool Lit(uint32_t frameId) { return Picked(frameId) || FrameHasMouseFocus(frameId) || FrameHasKeyFocus(frameId); }

// The state decides the highlight, the spring's target and the depth (each frame, outside
// the content build); the drawing reads the art image from it too.
void Follow(Swatch& s) {
    const bool picked = Picked(s.frameId), lit = Lit(s.frameId);
    if (const uint32_t highlight = FrameGetChild(s.frameId, GM_CTL_COLOR_SWATCH_CHILD_HIGHLIGHT))
        FrameShow(highlight, picked);
    s.target = lit ? GM_CTL_COLOR_SCALE_LIT : GM_CTL_COLOR_SCALE_REST;
    const int32_t depth = lit ? DEPTH_LIT : DEPTH_REST;
    if (depth != s.depth) {
        s.depth = depth;
        FrameSetDepthLayer(s.frameId, depth);
    }
}

void Build(const Swatch& s, const FrameContentBuildMsg* m) {
    if (!m) return;
    const uint32_t artImage = Lit(s.frameId) ? GM_CTL_COLOR_ART_LIT : GM_CTL_COLOR_ART_REST;
    const float scale = s.scale * FrameGetScaleFactor();
    const float w = m->clientW * scale, h = m->clientH * scale;
    const float x = (m->clientW - w) / 2.0f, y = (m->clientH - h) / 2.0f;
    const MathRect rect = {x, y, x + w, y + h};
    if ((m->layers & (1u << ART_LAYER)) && s.art) FrameContentAddImage(s.frameId, &rect, s.art, artImage, ART_LAYER, nullptr);
    if ((m->layers & (1u << PICTURE_LAYER)) && s.list && !s.untinted)
        FrameContentAddImage(s.frameId, &rect, s.list, s.image, PICTURE_LAYER, nullptr);
}

void Tick(Swatch& s, const FrameTickMsg* t) {
    Follow(s);
    if (!t || t->smoothed <= 0.0f) return;
    const float before = s.scale;
    GmCtlColorSpringStep(&s.scale, &s.velocity, s.target, s.smoothing, t->smoothed);
    if (std::fabs(s.scale - before) > SCALE_SETTLED) FrameInvalidate(s.frameId);
}

void Create(const FrameMsgHdr* hdr, void* p1) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    Swatch* s = new Swatch{hdr->frameId, nullptr, (uint32_t)(uintptr_t)(p1 ? *(void**)p1 : nullptr)};
    *hdr->param = (uintptr_t)s;
    const uint32_t highlight = FrameCreate(hdr->frameId, FRAME_STYLE_HIDDEN | FRAME_STYLE_FILL,
                                           GM_CTL_COLOR_SWATCH_CHILD_HIGHLIGHT, UiCtlAnimSelectionProc, nullptr, nullptr);
    FrameSetDepthLayer(highlight, DEPTH_HIGHLIGHT);
    FrameSetMouseFlags(highlight, 0, 0xFFFFFFFF);
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
}

}  // namespace

void GmCtlColorSwatchProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Swatch* s = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = CtlBtnProc;
        *m->style |= SWATCH_BUTTON_STYLE;
        *m->baseCreateParam = nullptr;  // the create parameter is the image index, not a label
        return;
    }
    case FRAME_MSG_CREATE: Create(hdr, p1); break;
    case FRAME_MSG_DESTROY:
        if (s) {
            Keep(&s->art, nullptr);
            Keep(&s->list, nullptr);
            delete s;
            *hdr->param = 0;
        }
        break;
    case GM_CTL_COLOR_SWATCH_MSG_SET_PICTURES: {
        const GmCtlColorSwatchPictures* pictures = (const GmCtlColorSwatchPictures*)p1;
        if (!s || !pictures) return;
        Keep(&s->art, pictures->art);
        Keep(&s->list, pictures->list);
        s->untinted = pictures->untinted;
        FrameInvalidate(hdr->frameId);
        return;
    }
    case GM_CTL_COLOR_SWATCH_MSG_GET_SCALE:
        if (s && p2) *(float*)p2 = s->scale;
        return;
    case FRAME_MSG_CONTENT_BUILD:
        // The swatch is all picture: the button's own look stays out.
        if (s) Build(*s, (const FrameContentBuildMsg*)p1);
        return;
    case FRAME_MSG_TICK:
        if (s) Tick(*s, (const FrameTickMsg*)p1);
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
