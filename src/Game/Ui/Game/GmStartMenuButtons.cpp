// The shortcut buttons' places, the menu's opening and closing for whichever button owns it,
// and the bar's faces the mobile menu button shares.
#include <cmath>
#include <utility>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmStartMenu.h"

namespace {

constexpr uint32_t MENU_STYLE = 0x300;
constexpr float MENU_OVERLAP = 15.0f;  // the menu reaches this far over its button
constexpr uint32_t GAMEPAD_FLAGS_TARGET = FRAME_GAMEPAD_CONTAINER;
constexpr float BUTTON_SIDE = 24.0f;
constexpr uint32_t BAR_ART = 143780;
constexpr uint32_t BAR_IMAGES = 4;

// The list exists while the count is above zero. Acquire and Release are the places that change
// either one.
HFrameImageList s_barImages;
uint32_t s_barImagesRefs;

// The nearest of three choices (first, second, the middle), the first smallest winning.
uint32_t NearestAnchor(float low, float high, float middle, uint32_t lowAnchor, uint32_t highAnchor) {
    const float a = std::fabs(low), b = std::fabs(high), c = std::fabs(middle);
    // Ties go to the low edge first, then to the high one. Zero stands for the middle and adds no
    // bit when the two axes are combined.
    if (a <= b && a <= c) return lowAnchor;
    if (b <= c) return highAnchor;
    return 0;
}

// A parent holds one button per code, so the old one is destroyed before the new one takes its
// place. The item travels as the create parameter's value, not as a pointer to it.
uint32_t MakeButton(uint32_t item, uint32_t parent, uint32_t code) {
    if (uint32_t old = FrameGetChild(parent, code)) FrameDestroy(old);
    return FrameCreate(parent, GM_START_MENU_ICON_SHORTCUT, code, GmStartMenuIconProc, (void*)(uintptr_t)item, nullptr);
}

void CloseMenu(const GmStartMenuAnchor* anchor) {
    if (uint32_t menu = FrameGetChild(anchor->button, anchor->menuCode)) FrameDestroy(menu);
}

}  // namespace

// Only reads the preference: the stored window is turned into a frame position and applied.
// GmStartMenuMoveButton goes the other way and writes it.
uint32_t GmStartMenuCreateButton(uint32_t item, uint32_t parent, uint32_t code) {
    const uint32_t pref = GmStartMenuItemGetWindowPref(item);
    const uint32_t button = MakeButton(item, parent, code);
    PrWindow window;
    PrGetWindow(pref, &window);
    FramePosition position;
    PrWindowToFrame(&window, &position);
    FrameSetPosition(button, &position);
    return button;
}

uint32_t GmStartMenuMoveButton(uint32_t item, uint32_t parent, uint32_t code, const MathVec2* point) {
    ASSERT_TEXT(point, "point");
    const uint32_t pref = GmStartMenuItemGetWindowPref(item);
    const uint32_t button = MakeButton(item, parent, code);
    MathVec2 area = {0.0f, 0.0f};
    FrameGetPlacement(parent, nullptr, &area, nullptr, nullptr);
    MathRect insets;
    FrameGetInsets(&insets, parent);
    // Takes the parent's size down to its client area. A parent 800 wide with insets of 10 on each
    // side leaves 780, and the far edge and the middle are measured from that.
    area = {area.x - insets.x0 - insets.x1, area.y - insets.y0 - insets.y1};
    const MathVec2 size = {BUTTON_SIDE, BUTTON_SIDE};
    const float x = point->x, y = point->y;
    // In an area 800 wide, a button at x = 700 is 700 from the left, 700 + 24 - 800 = -76 from the
    // right and 700 + 12 - 400 = 312 from the middle, so it anchors right. At x = 390 the
    // distances are 390, -386 and 2, so it takes the centre.
    const uint32_t anchors =
        NearestAnchor(x, x + size.x - area.x, x + size.x / 2 - area.x / 2, FRAME_ANCHOR_LEFT, FRAME_ANCHOR_RIGHT) |
        NearestAnchor(y, y + size.y - area.y, y + size.y / 2 - area.y / 2, FRAME_ANCHOR_BOTTOM, FRAME_ANCHOR_TOP);
    FrameSetRectAnchored(button, point, &size, anchors);
    // Read back from the frame after anchoring, so the preference gets the position as the frame
    // holds it and GmStartMenuCreateButton can restore it.
    FramePosition position;
    FrameGetPosition(button, &position);
    PrWindow window;
    PrWindowFromFrame(pref, &position, &window);
    constexpr uint32_t ANCHORS = PREF_WINDOW_ANCHOR_A | PREF_WINDOW_ANCHOR_B | PREF_WINDOW_ANCHOR_C | PREF_WINDOW_ANCHOR_D;
    // Of the converted flags only the anchor bits are kept. The rest are set afresh, which also
    // drops the default bit that GmStartMenuRemoveButton stores.
    window.flags = PREF_WINDOW_VISIBLE | (window.flags & ANCHORS);
    PrSetWindow(pref, &window);
    return button;
}

void GmStartMenuRemoveButton(uint32_t item, uint32_t parent, uint32_t code) {
    const uint32_t pref = GmStartMenuItemGetWindowPref(item);
    // The button may already be gone; the preference is written all the same.
    if (uint32_t button = FrameGetChild(parent, code)) FrameDestroy(button);
    const PrWindow hidden = {PREF_WINDOW_VISIBLE | PREF_WINDOW_DEFAULT, 0.0f, 0.0f, 0.0f, 0.0f};
    PrSetWindow(pref, &hidden);
}

void GmStartMenuAnchorInit(GmStartMenuAnchor* anchor, uint32_t button, uint32_t menuCode) {
    anchor->button = button;
    anchor->menuCode = menuCode;
}

uint32_t GmStartMenuOpen(uint32_t button, uint32_t menuCode) {
    // Made before it is placed, because its wanted size can only be asked of an existing frame.
    const uint32_t menu = FrameCreate(button, MENU_STYLE, menuCode, GmStartMenuProc, nullptr, nullptr);
    MathVec2 offset = {0.0f, 0.0f}, size = {0.0f, 0.0f}, area = {0.0f, 0.0f};
    FrameGetPlacement(button, &offset, &size, &area, nullptr);
    MathVec2 wanted = {0.0f, 0.0f};
    FrameGetDesiredSize(&wanted, menu, &area);
    // Towards the middle of the screen: right of a button on the left, above one below.
    const MathVec2 at = {offset.x + size.x / 2 <= area.x / 2 ? 0.0f : size.x - wanted.x,
                         offset.y + size.y / 2 <= area.y / 2 ? size.y - MENU_OVERLAP : MENU_OVERLAP - wanted.y};
    // The position is relative to the button, the menu's parent. For a button 84 x 21 and a menu
    // 200 x 300, the lower left gives (0, 6) and the upper right (-116, -285): the outer edges
    // line up and the menu grows inwards.
    FrameSetRect(menu, &at, &wanted);
    FrameSetGamepadFlags(menu, GAMEPAD_FLAGS_TARGET, 0);
    FrameGamepadBringToFront(menu);
    return menu;
}

void GmStartMenuPress(const FrameMouseMsg* mouse, const GmStartMenuAnchor* anchor, bool* opened, bool* closed) {
    if (!mouse || mouse->button != FRAME_BUTTON_LEFT) return;
    GmStartMenuToggle(anchor, opened, closed);
}

// Writes true to the flag that applies and leaves the other untouched, so callers must start both
// at false. Either pointer may be null.
void GmStartMenuToggle(const GmStartMenuAnchor* anchor, bool* opened, bool* closed) {
    if (uint32_t menu = FrameGetChild(anchor->button, anchor->menuCode)) {
        FrameDestroy(menu);
        if (closed) *closed = true;
        return;
    }
    GmStartMenuOpen(anchor->button, anchor->menuCode);
    if (opened) *opened = true;
}

// Doesn't look at the child code, so the caller must first make sure that the notification comes
// from its menu.
void GmStartMenuHandleNotify(const FrameNotifyMsg* notify, const GmStartMenuAnchor* anchor) {
    switch (notify->notifyId) {
        case FRAME_NOTIFY_DESTROYING:
            // Sent whichever way the menu went, so the paths that close it need not clear the
            // check themselves.
            FrameSendMsg(anchor->button, CTL_BTN_MSG_SET_CHECKED, nullptr, nullptr);
            return;
        case GM_START_MENU_NOTIFY_CHOOSE: {
            const uint32_t item = (uint32_t)(uintptr_t)notify->p1;
            // The rules may have changed since the menu was drawn: a stale row does nothing.
            if (item >= GM_START_MENU_ITEMS || !GmStartMenuItemIsAvailable(item)) return;
            // Running the item may destroy the button, and the anchor can live in the button's own
            // state, as it does for the bar. The id is copied so that its validity can be tested
            // before the anchor is read again.
            const uint32_t button = anchor->button;
            FrameNotifyParent(button, GM_START_MENU_NOTIFY_RUN, (void*)(uintptr_t)item, nullptr);
            if (FrameIsValid(button)) CloseMenu(anchor);
            return;
        }
        case GM_START_MENU_NOTIFY_CLOSE: CloseMenu(anchor); return;
        default: return;
    }
}

void GmStartMenuFlipByScreen(uint32_t frame, MathRect* rect) {
    MathVec2 offset = {0.0f, 0.0f}, size = {0.0f, 0.0f}, area = {0.0f, 0.0f};
    FrameGetPlacement(frame, &offset, &size, &area, nullptr);
    // A button 84 wide at 700 in an area 800 wide has its centre at 742, past 400, so a rect from
    // 0 to 128 becomes 128 to 0. A centre exactly in the middle is left alone, matching the side
    // GmStartMenuOpen picks.
    if (offset.x + size.x / 2 > area.x / 2) std::swap(rect->x0, rect->x1);
    if (offset.y + size.y / 2 > area.y / 2) std::swap(rect->y0, rect->y1);
}

void GmStartMenuImagesAcquire() {
    if (s_barImagesRefs++ == 0) {
        ASSERT_TEXT(!s_barImages, "!sm_imageList");
        s_barImages = UiArtCreateImageList(0, 0, BAR_ART, {128, 27}, {128, 128}, BAR_IMAGES);
    }
}

void GmStartMenuImagesRelease() {
    // Each release must pair with an earlier acquire; the last one frees the list.
    ASSERT_TEXT(s_barImagesRefs > 0, "sm_classRefCount > 0");
    ASSERT_TEXT(s_barImages, "sm_imageList");
    if (--s_barImagesRefs == 0) UiArtReleaseImageList(&s_barImages);
}

// Null while nobody holds the images, so callers test it before drawing.
HFrameImageList GmStartMenuImages() { return s_barImages; }
