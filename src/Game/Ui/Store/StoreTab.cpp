// The store's tab button: strip art by style, a caption, selection and a glow that pulses.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

constexpr uint32_t STRIPS = 5;
// Indexed by what StoreTabStrip returns, 0 to 4, so the order here and the numbers there must
// change together: strip 4 is art 200547.
constexpr uint32_t STRIP_ART[STRIPS] = {200541, 200542, 200543, 200544, 200547};
// A 128 by 128 sheet holds two rows of two 64 by 64 cells, which gives the 4 images: 0 to 2 are
// chosen by StoreTabImage and 3 is the glow.
constexpr uint32_t CELL_SIDE = 64, ART_SIDE = 128, CELLS = 4, IMAGE_GLOW = 3;
constexpr uint32_t LIST_FORMAT = 0, LIST_TEX_OP = 7, LIST_LAYERS = 26;
constexpr uint32_t BIG_TEXT_STYLE = 7, CAPTION_STYLE = 0x300;
constexpr uint32_t DISABLED_TINT = 0x8F8F8F8F;
constexpr uint32_t GLOW_LAYER = 1;
constexpr float GLOW_SMOOTH_SECONDS = 0.5f, GLOW_HIGH = 0.9f, GLOW_LOW = 0.1f;
constexpr uint32_t FILL = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;

// Shared by all tabs from class load to class unload; a null entry makes AddImage draw nothing.
HFrameImageList s_strips[STRIPS] = {};

bool IsBig(uint32_t style) { return style & (STORE_TAB_STYLE_BIG | STORE_TAB_STYLE_BIG_ALT); }

struct Tab {
    // Owned, and null unless the last build added a glow. It is kept so that Pulse can change the
    // alpha without a rebuild.
    HGrModel glowModel = nullptr;
    MathSmoothState glow = {GLOW_SMOOTH_SECONDS, 0.0f, 0.0f, 0.0f};
    bool glowOn = false;
    bool selected = false;
};

// Null before creation and after destruction, when the slot is zero, so the message cases test the
// result.
Tab* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Tab*)*hdr->param : nullptr; }

void ReleaseGlowModel(Tab& t) {
    if (t.glowModel) HandleClose(HandleOf(t.glowModel));
    t.glowModel = nullptr;
}

void SetCaptionColor(uint32_t frameId) {
    // Disabled wins over the mouse: hover is looked at only for an enabled tab.
    uint32_t color = STORE_TAB_COLOR_DISABLED;
    if (FrameIsEnabled(frameId)) color = FrameHasMouseFocus(frameId) ? STORE_TAB_COLOR_HOT : STORE_TAB_COLOR;
    if (const uint32_t caption = FrameGetChild(frameId, 0)) CtlSendMsg89(caption, (uintptr_t)&color);
}

// A returned model handle belongs to the caller, who must close it; null means there is nothing to
// close.
HGrModel AddImage(uint32_t frameId, const MathRect& rect, uint32_t strip, uint32_t image, uint32_t layer) {
    if (!s_strips[strip]) return nullptr;
    MathVec2 texDims = {}, texPos = {};
    HGrMaterial material = FrameImageListGetImage(s_strips[strip], image, &texDims, &texPos);
    if (!material) return nullptr;
    HGrModel model = nullptr;
    FrameContentAddMaterial(frameId, &rect, material, {texDims.x, texDims.y}, {texPos.x, texPos.y}, layer, &model);
    HandleClose(HandleOf(material));
    return model;
}

void Build(const FrameMsgHdr* hdr, Tab& t, const FrameContentBuildMsg* m) {
    if (!(m->layers & 1)) return;
    const bool enabled = FrameIsEnabled(hdr->frameId);
    const uint32_t strip = StoreTabStrip(hdr->style);
    const uint32_t image = StoreTabImage(hdr->style, enabled, FrameHasMouseFocus(hdr->frameId), t.selected);
    if (HGrModel model = AddImage(hdr->frameId, m->outer, strip, image, 0)) {
        if (!enabled) GrModelSetColor(model, &DISABLED_TINT);
        // Nothing changes this image between builds, so its handle is closed at once, unlike the
        // glow's.
        HandleClose(HandleOf(model));
    }
    // The previous build's glow handle must be closed before a new one overwrites it, and also
    // when the glow is now off.
    ReleaseGlowModel(t);
    if (t.glowOn) {
        t.glowModel = AddImage(hdr->frameId, m->outer, strip, IMAGE_GLOW, GLOW_LAYER);
        // Taking the current value keeps a rebuild in mid-pulse from jumping. The clamp comes
        // before the cast because a negative float has no defined unsigned value; 0.5 gives 127.
        if (t.glowModel) GrModelSetAlpha(t.glowModel, (uint32_t)(MathMin(MathMax(t.glow.value, 0.0f), 1.0f) * 255.0f));
    }
}

// The value chases the target, and the target flips at 0.9 and 0.1, before the value arrives,
// since a damped approach slows near its end. At 0.91 with target 1 the target becomes 0, and the
// value then sinks until it is below 0.1. The exact comparisons work because the target is only
// assigned 0 or 1 here and in SetGlow.
void Pulse(Tab& t, float dt) {
    MathSmoothDamp(&t.glow, dt);
    if (t.glow.value > GLOW_HIGH && t.glow.target == 1.0f) t.glow.target = 0.0f;
    else if (t.glow.value < GLOW_LOW && t.glow.target == 0.0f) t.glow.target = 1.0f;
    if (t.glowModel) GrModelSetAlpha(t.glowModel, (uint32_t)(MathMin(MathMax(t.glow.value, 0.0f), 1.0f) * 255.0f));
}

void SetGlow(uint32_t frameId, Tab& t, bool on) {
    // A repeated request neither restarts the pulse nor subscribes twice, so subscribing and
    // unsubscribing stay paired.
    if (on == t.glowOn) return;
    t.glowOn = on;
    if (on) {
        t.glow.value = 0.0f;
        t.glow.target = 1.0f;
        t.glow.velocity = 0.0f;
        FrameSubscribeMsg(frameId, FRAME_MSG_PREPARE);
    } else {
        FrameUnsubscribeMsg(frameId, FRAME_MSG_PREPARE);
        ReleaseGlowModel(t);
    }
    FrameInvalidate(frameId);
}

void Click(uint32_t frameId, Tab& t) {
    // Set before the parent is told, so a STORE_TAB_MSG_SELECT sent from its handler has the last
    // word. Other tabs keep their own flag; nothing here clears theirs.
    t.selected = true;
    FrameNotifyParent(frameId, STORE_TAB_NOTIFY_CLICK, nullptr, nullptr);
    FrameInvalidate(frameId);
    StorePlayClick();
}

}  // namespace

// The order of the tests decides when several style bits are set, the big ones first. A style with
// none of the bits shares strip 0 with the big tab.
uint32_t StoreTabStrip(uint32_t style) {
    if (style & STORE_TAB_STYLE_BIG) return 0;
    if (style & STORE_TAB_STYLE_BIG_ALT) return 4;
    if (style & STORE_TAB_STYLE_RIGHT) return 2;
    if (style & STORE_TAB_STYLE_LEFT) return 1;
    if (style & STORE_TAB_STYLE_MIDDLE) return 3;
    return 0;
}

// Hover beats selection, and only big tabs have a selected look: selected and not hot gives 2 for
// a big tab and 0 for a small one. A disabled tab uses the plain image, which Build tints.
uint32_t StoreTabImage(uint32_t style, bool enabled, bool hot, bool selected) {
    if (!enabled) return 0;
    if (hot) return 1;
    return selected && IsBig(style) ? 2 : 0;
}

void StoreTabButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Tab* t = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            for (uint32_t i = 0; i < STRIPS; ++i)
                s_strips[i] = FrameImageListCreate(LIST_FORMAT, LIST_TEX_OP, LIST_LAYERS, {CELL_SIDE, CELL_SIDE},
                                                   {ART_SIDE, ART_SIDE}, UiArtPath(STRIP_ART[i]).path, CELLS);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            for (HFrameImageList& list : s_strips) {
                if (list) HandleClose(HandleOf(list));
                // Cleared so that a later build finds no strip instead of a closed handle.
                list = nullptr;
            }
            return;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !t, "!*hdr.param");
            *hdr->param = (uintptr_t) new Tab;
            // The caption has to be child 0, which is how SetCaptionColor and the sizing case find
            // it again.
            const uint32_t caption =
                FrameCreate(hdr->frameId, CAPTION_STYLE, 0, CtlTextProc, p1 ? *(void**)p1 : nullptr, nullptr);
            if (IsBig(hdr->style)) FrameSetTextStyle(caption, BIG_TEXT_STYLE);
            SetCaptionColor(hdr->frameId);
            break;
        }
        case FRAME_MSG_DESTROY:
            // The model handle is reachable only through the tab, so it is closed before the
            // delete.
            if (t) ReleaseGlowModel(*t);
            delete t;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_BUILD:
            if (t && p1) Build(hdr, *t, (const FrameContentBuildMsg*)p1);
            break;
        case FRAME_MSG_ENABLE:
        case FRAME_MSG_MOUSE_FOCUS:
            // The default handling runs before the colour is read from the frame's state;
            // returning afterwards keeps it from running a second time below.
            FrameDefProc(hdr, p1, p2);
            SetCaptionColor(hdr->frameId);
            FrameInvalidate(hdr->frameId);
            return;
        case FRAME_MSG_MOUSE_DOWN:
            // A press with a modifier held is no click and goes on to the default handling.
            if (t && p1 && !((const FrameMouseMsg*)p1)->modifiers) {
                Click(hdr->frameId, *t);
                return;
            }
            break;
        case FRAME_MSG_PREPARE:
            // p1 points at the elapsed seconds; without it the pulse advances by 0.
            if (t && t->glowOn) Pulse(*t, p1 ? *(const float*)p1 : 0.0f);
            return;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            const uint32_t caption = FrameGetChild(hdr->frameId, 0);
            if (!m || !caption) break;
            // The art's rounded end takes a square of the button's height on one side.
            MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
            // For a tab 200 wide and 40 high the inset is 40, on the left for the big styles and
            // on the right for the others.
            FrameInsetMargins(m->clientH, IsBig(hdr->style) ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT, &rect);
            FrameSetMargins(caption, FILL, &rect, nullptr);
            break;
        }
        case STORE_TAB_MSG_CLICK:
            // A click sent by message takes the same path as the mouse, with the parent's
            // notification and the sound.
            if (t) Click(hdr->frameId, *t);
            return;
        case STORE_TAB_MSG_GLOW:
            if (t) SetGlow(hdr->frameId, *t, p1 != nullptr);
            return;
        case STORE_TAB_MSG_SELECT:
            if (!t) return;
            // p1 serves as a plain flag and is not dereferenced. The parent is not notified, so it
            // can select tabs without getting a click back.
            t->selected = p1 != nullptr;
            FrameInvalidate(hdr->frameId);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
