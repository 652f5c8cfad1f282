// The start menu: one place to open the game's main windows. Seventeen items, each with its
// label, key command, window preference (which keeps the item's shortcut button) and rules
// for when it shows and may be used; the bar on the HUD (the game view's child 121) that
// opens the popup menu, one row per shown item; and the shortcut buttons the player drags out
// of the menu onto the view (its children 126 to 142). What an item does when chosen is the
// game view's (GmViewStartMenuCommand). Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/Gr.h"

struct FrameMouseMsg;
struct FrameNotifyMsg;

// The items of the start menu (17); GM_START_MENU_ITEMS also answers "none".
constexpr uint32_t GM_START_MENU_ITEMS = 17;
constexpr uint32_t GM_START_MENU_ITEM_PARTY_SEARCH = 14;

// --- Items (fatal for an item from GM_START_MENU_ITEMS on) ----------------------------------

// The coded label (item 2 has its own in a chapter-five game map).
const char16_t* GmStartMenuItemGetText(uint32_t item);
bool GmStartMenuItemIsShown(uint32_t item);
bool GmStartMenuItemIsEnabled(uint32_t item);
// Shown and enabled; the party search also needs a party of one's own.
bool GmStartMenuItemIsAvailable(uint32_t item);
uint32_t GmStartMenuItemGetWindowPref(uint32_t item);
// The item's key command, and the first physical key the remap table delivers as it
// (FRAME_KEY_REMAP_COUNT when none).
void GmStartMenuItemGetKey(uint32_t item, uint32_t* key, uint32_t* systemKey);
// The next item from *n on whose key command is `key` (advancing *n past it), or
// GM_START_MENU_ITEMS when none is left. Call from *n = 0 until it answers none.
uint32_t GmStartMenuFindItemForKey(uint32_t key, uint32_t* n);
// Whether the item's shortcut button is on the screen (its preference not hidden).
bool GmStartMenuItemHasButton(uint32_t item);

// --- Shortcut buttons ---------------------------------------------------------------------

// The item's button as child `code` of `parent` (one standing there goes first), placed where
// its window preference keeps it. Its frame id.
uint32_t GmStartMenuCreateButton(uint32_t item, uint32_t parent, uint32_t code);
// The button made again at `point` (its lower-left corner in the parent), anchored to the
// nearest edges or the centre of the parent, and the place kept in the preference.
uint32_t GmStartMenuMoveButton(uint32_t item, uint32_t parent, uint32_t code, const MathVec2* point);
// The button goes and its preference is hidden.
void GmStartMenuRemoveButton(uint32_t item, uint32_t parent, uint32_t code);

// --- The icon (menu rows and shortcut buttons) -----------------------------------------------

// The icon button; its create parameter is the item. Frame style bits it reads:
constexpr uint32_t GM_START_MENU_ICON_NO_TIP = 0x1000000;
constexpr uint32_t GM_START_MENU_ICON_SHORTCUT = 0x2000000;  // the hand cursor on hover
void GmStartMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Messages of the icon.
enum : uint32_t {
    GM_START_MENU_ICON_MSG_DRAG_MODEL = 96,  // GmStartMenuDragModelMsg*, -
    GM_START_MENU_ICON_MSG_HIGHLIGHT = 97,   // on, -
};
struct GmStartMenuDragModelMsg {
    MathVec2 size;
    MathVec2 grabOffset;
    HGrModel model;  // out: a new model the caller closes, or null
};
// The icon's drag model of `size`, moved by minus the grab offset; null without the icons.
HGrModel GmStartMenuIconBuildModel(uint32_t firstImage, const MathVec2* size, const MathVec2* grabOffset);
HGrModel GmStartMenuIconGetDragModel(uint32_t iconFrame, const MathVec2* size, const MathVec2* grabOffset);

// Notifications of the icon, the bar and the menu to their parents.
enum : uint32_t {
    GM_START_MENU_NOTIFY_DROP = 7,    // menu and row: {item, point}; button: its click (run the item)
    GM_START_MENU_NOTIFY_CHOOSE = 8,  // menu and row: the item
    GM_START_MENU_NOTIFY_CLOSE = 9,
    GM_START_MENU_NOTIFY_CREATE_BUTTON = 10,  // bar: {item, point}; button: remove it
    GM_START_MENU_NOTIFY_RUN = 11,     // bar: the item; icon: hovered (entered flag)
    GM_START_MENU_NOTIFY_MOVE = 12,    // button: the point
};
// The payload of the drop notifications.
struct GmStartMenuDrop {
    uint32_t item;
    MathVec2 point;
};
// The drag kinds: an item dragged out of the menu, a shortcut button being moved; and the
// drop results: 9 the bar (remove), 10 a shortcut button or the view (move there).
constexpr uint32_t GM_START_MENU_DRAG_ITEM = 9;
constexpr uint32_t GM_START_MENU_DRAG_BUTTON = 10;
// The flag preference that lets items be dragged out as shortcut buttons.
constexpr uint32_t GM_START_MENU_PREF_SHORTCUTS = 105;

// --- The bar and the menu -----------------------------------------------------------------

// The bar (base: the game button, label 842). Message 96 toggles its menu.
void GmStartMenuBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t GM_START_MENU_BAR_MSG_TOGGLE = 96;
// The popup menu and one of its rows (create parameter: the item).
void GmStartMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmStartMenuRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    GM_START_MENU_MSG_CHOOSE_AT = 85,  // const MathVec2* point in the menu
    GM_START_MENU_MSG_HOVER_AT = 86,   // const MathVec2* point in the menu
};
// The row under a point of the menu (its item), GM_START_MENU_ITEMS when none.
uint32_t GmStartMenuRowAt(uint32_t menu, const MathVec2* point);

// Who opens the menu: a button and the child code the menu takes under it.
struct GmStartMenuAnchor {
    uint32_t button;
    uint32_t menuCode;
};
void GmStartMenuAnchorInit(GmStartMenuAnchor* anchor, uint32_t button, uint32_t menuCode);
// The popup under the button, beside it towards the screen's middle. Its frame id.
uint32_t GmStartMenuOpen(uint32_t button, uint32_t menuCode);
// A press of the left button closes the open menu or opens it.
void GmStartMenuPress(const FrameMouseMsg* mouse, const GmStartMenuAnchor* anchor, bool* opened, bool* closed);
void GmStartMenuToggle(const GmStartMenuAnchor* anchor, bool* opened, bool* closed);
// What the button does with its menu's notifications: the check goes when the menu does, a
// chosen item that is still available goes to the button's parent (GM_START_MENU_NOTIFY_RUN)
// and the menu closes.
void GmStartMenuHandleNotify(const FrameNotifyMsg* notify, const GmStartMenuAnchor* anchor);
// Mirrors rect (x0 with x1, y0 with y1) on the axes where the frame's centre lies past the
// middle of its parent's area, so art drawn for the lower left faces the screen's middle.
void GmStartMenuFlipByScreen(uint32_t frame, MathRect* rect);

// The mobile HUD's menu button (a class pushed over the game button): message 97 toggles
// its menu, message 96 answers {its value, 0.65}.
void GmStartMenuMobileButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    GM_START_MENU_MOBILE_MSG_VALUE = 96,   // -, GmStartMenuMobileValue*
    GM_START_MENU_MOBILE_MSG_TOGGLE = 97,  // -, -
};
struct GmStartMenuMobileValue {
    uint32_t value;
    float scale;
};

// The bar's four faces (128 x 27), shared with the mobile menu button: counted.
void GmStartMenuImagesAcquire();
void GmStartMenuImagesRelease();
HFrameImageList GmStartMenuImages();
