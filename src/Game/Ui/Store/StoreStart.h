// Small pieces every store page uses: the store click sound, the price label, the input class
// that keeps markup out of typed text, and the start strip's choice of featured entries.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrMat.h"

class CShopCart;

// Every store click plays it (archive file 175330, not loud).
void StorePlayClick();

// The price label: a marked-up text showing StorePriceText of a StorePriceRecord. The create
// parameter is a record or null; STORE_PRICE_MSG_SET with a record replaces the text.
void StorePriceLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t { STORE_PRICE_MSG_SET = 93 };

// Pushed onto the text inputs of the account forms: '<' and '>' typed there are dropped, so
// what the player types never becomes markup when the store shows it again.
void StoreSafeTextClassProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The start strip's entries, in tile order: the featured slots of the first promotion flag
// the cart has (none: the default row), keeping those that fit the player's region and are
// offered at the cart's currency. Returns how many went to out.
constexpr uint32_t STORE_STRIP_SLOTS = 6;
uint32_t StoreStripEntries(const CShopCart* cart, uint32_t out[STORE_STRIP_SLOTS]);

constexpr uint32_t STORE_CLICK_SOUND = 175330;

// --- The start strip (StoreStrip.cpp) -----------------------------------------------------------

// One strip of the start page: a header (heading and link) over a row of product tiles of the
// featured entries (StoreStripEntries). The create parameter is the strip type, which is also
// the category a click on the header opens (1: upgrades).
void StoreStripProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t { STORE_STRIP_CHILD_HEADER = 0, STORE_STRIP_CHILD_LIST = 1 };
enum : uint32_t { STORE_STRIP_HEADER_LINK = 0, STORE_STRIP_HEADER_HEADING = 1 };
constexpr uint32_t STORE_STRIP_TYPE_FEATURED = 1;
constexpr uint32_t STORE_STRIP_TEXT_HEADING = 73495, STORE_STRIP_TEXT_LINK = 73492, STORE_STRIP_HEADER_ART = 296979;
constexpr uint32_t STORE_STRIP_TILE_STYLE = 0x2300;

// --- Decoration (StoreDecor.cpp) ---------------------------------------------------------------

// Pushed onto a page: a nine-part art frame around it (art 200552, 200554 for class
// parameter bit 0) and margins of 5 on every side.
void StorePanelClassProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t STORE_PANEL_ART = 200552, STORE_PANEL_ART_ALT = 200554;
// Pushed onto a frame that lights up under the mouse: a nine-part highlight (art 296963) on
// the content part 0x20 while the frame has the mouse.
void StoreHoverClassProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t STORE_HOVER_ART = 296963, STORE_HOVER_PART = 0x20;
// The badge: its art (128 x 128) and one text child, "new" (create parameter 0) or "sale"
// (non-zero).
void StoreBadgeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t STORE_BADGE_ART = 366331, STORE_BADGE_SIDE = 128, STORE_BADGE_TEXT_NEW = 88096,
                   STORE_BADGE_TEXT_SALE = 80522;
// --- The tab button (StoreTab.cpp) ------------------------------------------------------------

// The navigation bar's and category tabs' button: one of five art strips by style, its
// caption (the coded text of the create parameter) as child 0, a pulsing glow on request.
// A plain click or STORE_TAB_MSG_CLICK selects it, notifies the parent 7 and clicks.
void StoreTabButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    STORE_TAB_MSG_CLICK = 85,
    STORE_TAB_MSG_GLOW = 86,    // p1 non-zero: on
    STORE_TAB_MSG_SELECT = 87,  // p1 selected
};
constexpr uint32_t STORE_TAB_NOTIFY_CLICK = 7;
// Styles choosing the strip (0x1000 and 0x10000 are the big tabs, which show selection).
constexpr uint32_t STORE_TAB_STYLE_BIG = 0x1000, STORE_TAB_STYLE_BIG_ALT = 0x10000, STORE_TAB_STYLE_RIGHT = 0x4000,
                   STORE_TAB_STYLE_LEFT = 0x2000, STORE_TAB_STYLE_MIDDLE = 0x8000;
// The caption's colours: under the mouse, enabled, disabled.
constexpr uint32_t STORE_TAB_COLOR_HOT = 0xFFFFFFFF, STORE_TAB_COLOR = 0xFFDCDCDC, STORE_TAB_COLOR_DISABLED = 0xFF808080;
// The strip (0..4) a style draws and the image a state shows (0 normal, 1 hot, 2 selected).
uint32_t StoreTabStrip(uint32_t style);
uint32_t StoreTabImage(uint32_t style, bool enabled, bool hot, bool selected);

// --- The flying picture (StoreFlying.cpp) -------------------------------------------------------

// A product's picture that swings on a loop while it shrinks from the details page into the
// cart, then fades out and destroys itself. The create parameter is the record (positions
// and sizes in the parent's client space). It ignores the mouse.
struct StoreFlyingRecord {
    uint32_t artFile;
    float startX, startY, startW, startH;
    float endX, endY;
    uint32_t unused;
    float endSize;
};
void StoreFlyingPictureProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Where the picture stands at flight fraction t (0 start, 1 in the cart): {x, y, w, h}.
struct StoreFlyingPlace {
    float x, y, w, h;
};
StoreFlyingPlace StoreFlyingAt(const StoreFlyingRecord& record, float t);

// A one-layer material on an art file for the pages' image controls; greyed: dimmed and
// washed out. The caller closes it.
HGrMaterial StoreArtMaterial(const char16_t* artPath, bool greyed);
