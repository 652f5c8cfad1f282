// The category list and its tiles: a row of the shown category's offered entries that slides
// up out of view when the category changes and comes back down refilled.
#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Controls/UiCtlAnimSelection.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Store/StoreBrowse.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreFile.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

constexpr uint32_t ROOT_FRAME = 1;
constexpr uint32_t VIEW_STYLE = 0x20300, HEADING_TEXT_STYLE = 8;
constexpr uint32_t NAME_STYLE = 0x4300, NAME_TEXT_STYLE = 1, MARK_STYLE = 0x1380, CHILD_STYLE = 0x300;
constexpr uint32_t FRAME_ART = 200559, SMALL_ART = 16;
// A damped value closes in on its target gradually, so the slide counts as finished below
// SLIDE_DONE instead of at exactly 0.
constexpr float SLIDE_SECONDS = 0.125f, SLIDE_DONE = 0.01f, HEADING_FADE = 0.125f, VIEW_X = 10.0f;
constexpr float TILE_PICTURE_W = 128.0f;
// Upper limit on how many tiles Slide sends the mark message to after one refill.
constexpr uint32_t MARKED_TILES = 100;

// Both ends are inclusive; a single entry has first equal to last.
struct SortRange {
    uint32_t first, last, key;
    bool offset;  // key + (entry - first)
};
// The ranges run from 0 to 99 without gaps or overlaps, so each of those entries matches one row.
// Keys may repeat: entries 0, 31 and 64 all get key 2.
constexpr SortRange SORT_KEYS[] = {
    {0, 17, 2, true},   {18, 18, 0, false}, {19, 19, 10, false}, {20, 26, 99, false}, {27, 30, 38, true},
    {31, 36, 2, true},  {37, 42, 50, false}, {43, 55, 48, true}, {56, 56, 29, false}, {57, 57, 50, false},
    {58, 60, 20, true}, {61, 61, 11, false}, {62, 62, 61, false}, {63, 63, 1, false}, {64, 66, 2, true},
    {67, 67, 1, false}, {68, 69, 30, true},  {70, 70, 0, false}, {71, 72, 36, true}, {73, 73, 0, false},
    {74, 75, 45, true}, {76, 76, 0, false},  {77, 78, 32, true}, {79, 79, 0, false}, {80, 82, 40, true},
    {83, 83, 0, false}, {84, 85, 43, true},  {86, 86, 0, false}, {87, 89, 23, true}, {90, 91, 38, true},
    {92, 92, 0, false}, {93, 94, 47, true},  {95, 95, 0, false}, {96, 97, 34, true}, {98, 99, 0, false},
};

// Asks by broadcast; the result stays null when nobody answers, and callers have to test for that.
CShopCart* Cart() {
    CShopCart* cart = nullptr;
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    return cart;
}

// The list sorts frames, not entries, so the sort handler has to ask each tile which entry it
// holds.
uint32_t TileEntry(uint32_t tile) {
    uint32_t entry = STORE_ENTRY_NONE;
    FrameSendMsg(tile, STORE_TILE_MSG_GET_ENTRY, nullptr, &entry);
    return entry;
}

// Gives 1 only when a's key is strictly larger. Entry 19 (key 10) against entry 18 (key 0) gives
// 1, the reverse gives 0, and equal keys give 0 both ways.
uint32_t SortTiles(uint32_t a, uint32_t b) { return StoreSortKey(TileEntry(a)) > StoreSortKey(TileEntry(b)); }

// --- The heading ------------------------------------------------------------------------------

void HeadingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const uint32_t text = FrameCreate(hdr->frameId, CHILD_STYLE, STORE_HEADING_CHILD_TEXT, CtlTextProc,
                                              (void*)TextCode(STORE_CATEGORY_TEXT_CAMPAIGNS), nullptr);
            FrameSetTextStyle(text, HEADING_TEXT_STYLE);
            // The text starts invisible and appears with the first STORE_HEADING_MSG_SHOW that
            // names a category.
            FrameSetOpacity(text, 0.0f);
            StoreArtImageCreate(hdr->frameId, CHILD_STYLE, STORE_HEADING_CHILD_IMAGE,
                                {FRAME_ART, SMALL_ART, SMALL_ART, SMALL_ART, SMALL_ART});
            break;
        }
        case STORE_HEADING_MSG_SHOW: {
            const uint32_t text = FrameGetChild(hdr->frameId, STORE_HEADING_CHILD_TEXT);
            const uint32_t category = StoreMsgValue(p1);
            // STORE_CATEGORY_NONE or above means hide. The old text is left in place so that it
            // stays readable while it fades out.
            if (category >= STORE_CATEGORY_NONE) {
                FrameFadeOpacity(text, 1.0f, 0.0f, HEADING_FADE, 0);
                return;
            }
            // Category 0 takes the campaigns text; every other one below STORE_CATEGORY_NONE takes
            // the upgrades text. It is set before the fade starts from 0, so the new wording is
            // what fades in.
            CtlTextSetCodedText(text, TextCode(category ? STORE_CATEGORY_TEXT_UPGRADES : STORE_CATEGORY_TEXT_CAMPAIGNS));
            FrameFadeOpacity(text, 0.0f, 1.0f, HEADING_FADE, 0);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
            // The image goes first because its placement consumes width from the shared rect; the
            // text is then placed in what is left.
            FrameSetMargins(FrameGetChild(hdr->frameId, STORE_HEADING_CHILD_IMAGE),
                            FRAME_PLACE_LEFT | FRAME_PLACE_CENTER | FRAME_PLACE_CONSUME_WIDTH, &rect, nullptr);
            FrameSetMargins(FrameGetChild(hdr->frameId, STORE_HEADING_CHILD_TEXT), FRAME_PLACE_LEFT | FRAME_PLACE_CENTER, &rect,
                            nullptr);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result) break;
            MathVec2 size = {}, offered = {m->availW, m->availH};
            // Only the text is measured, and SMALL_ART stands in for the image: a text of 90 by 12
            // gives 106 by 16.
            FrameGetDesiredSize(&size, FrameGetChild(hdr->frameId, STORE_HEADING_CHILD_TEXT), &offered);
            *m->result = {size.x + SMALL_ART, std::max(size.y, (float)SMALL_ART)};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The category list ------------------------------------------------------------------------

struct CategoryPage {
    // One per page frame, allocated in CreatePage, kept in the frame's param slot and deleted on
    // destroy. The list and heading are looked up through the view each time instead of being
    // stored.
    uint32_t frameId;
    // The slide value is 1 with the view in place and 0 with it a full root height away. Value and
    // target both start at 0, so the first Slide call already counts as finished and does the
    // first fill.
    MathSmoothState slide = {SLIDE_SECONDS, 0.0f, 0.0f, 0.0f};
    uint32_t category = STORE_CATEGORY_NONE;
    // Remembered here because a refill destroys the marked tile; Slide passes it on to the new
    // ones.
    uint32_t selected = STORE_ENTRY_NONE;
    MathVec2 size = {};  // the view takes the list's size

    uint32_t View() const { return FrameGetChild(frameId, STORE_CATEGORY_CHILD_VIEW); }
    uint32_t List() const { return CtlViewGetPage(View()); }
    uint32_t Heading() const { return CtlViewGetHeader(View()); }
};

// Null both when the frame has no param slot and when the slot is still empty or already cleared.
CategoryPage* GetPage(const FrameMsgHdr* hdr) { return hdr->param ? (CategoryPage*)*hdr->param : nullptr; }

// Rebuilds the list from nothing: clears it, scrolls to the start, adds a tile for each offered
// entry and has the heading fade in again.
void Refresh(CategoryPage& p) {
    // Without a category there is no range to look up, so the list and heading are left as they
    // are.
    if (p.category >= STORE_CATEGORY_NONE) return;
    const uint32_t list = p.List();
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    CtlViewSetScroll2(p.View(), 0);
    const CShopCart* cart = Cart();
    const ConstStoreRange* range = ConstStoreGetCategory(p.category);
    // The range holds pointers to entries, and last is itself part of it, hence <=.
    for (const ConstStoreEntry* const* e = range->first; e <= range->last; ++e) {
        // Offers are judged against the cart, so without a cart the list stays empty.
        if (!cart || !StoreIsOffered(cart, (*e)->id)) continue;
        // The entry id serves both as the item's code in the list and as the parameter from which
        // the tile learns its entry.
        CtlFrameListAddItem(list, 0, (*e)->id, StoreProductTileProc, StoreMsgParam((*e)->id));
    }
    FrameSendMsg(p.Heading(), STORE_HEADING_MSG_SHOW, StoreMsgParam(p.category), nullptr);
}

// Refresh resets the scroll to 0, so the position has to be read before it and written back after.
void RefreshKeepingScroll(CategoryPage& p) {
    CtlViewScrollData scroll = {};
    CtlViewGetScrollData2(p.View(), &scroll);
    Refresh(p);
    // Clamped before the cast, since a negative position would wrap to a huge unsigned value.
    CtlViewSetScroll2(p.View(), (uint32_t)std::max(scroll.position, 0));
}

// Runs on each prepare message. A category change only sets the target to 0; once the view has
// moved away, this refills the list and turns the target back to 1.
void Slide(CategoryPage& p, float dt) {
    MathSmoothDamp(&p.slide, dt);
    // Testing the target as well keeps this to one refill per slide: with the target at 1, the
    // small values at the start of the return do not trigger it again.
    if (p.slide.target == 0.0f && p.slide.value < SLIDE_DONE) {
        p.slide.target = 1.0f;
        Refresh(p);
        uint32_t marked = 0;
        const uint32_t list = p.List();
        // The tiles were just created and missed any earlier selection broadcast, so they are told
        // directly which entry is selected.
        for (uint32_t tile = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); tile && marked < MARKED_TILES;
             tile = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, tile), ++marked)
            FrameSendMsg(tile, STORE_TILE_MSG_MARK, StoreMsgParam(p.selected), nullptr);
    }
    MathRect root = {};
    FrameGetRect(&root, ROOT_FRAME);
    // With a root 800 high, a value of 0 gives an offset of -800, 0.25 gives -600 and 1 gives 0.
    // The root is read on each call, so a changed window height takes effect at once.
    const MathVec2 pos = {VIEW_X, (root.y1 - root.y0) * (p.slide.value - 1.0f)};
    FrameSetRect(p.View(), &pos, &p.size);
}

void CreatePage(const FrameMsgHdr* hdr) {
    CategoryPage* p = new CategoryPage{hdr->frameId};
    *hdr->param = (uintptr_t)p;
    // Stays STORE_CATEGORY_NONE if nobody answers; Refresh then does nothing until a category
    // change arrives.
    uint32_t category = STORE_CATEGORY_NONE;
    FrameBroadcastMsg(STORE_MSG_GET_CATEGORY, nullptr, &category);
    p->category = category;
    const uint32_t view = FrameCreate(hdr->frameId, VIEW_STYLE, STORE_CATEGORY_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
    CtlViewSetHeader(view, 0, HeadingProc, nullptr);
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    // List() finds the list through the view, so the page must have been set before this.
    CtlFrameListSetSortHandler(p->List(), SortTiles);
    // These are the broadcasts StoreCategoryPageProc handles; a new case there for a broadcast
    // needs its message added here.
    for (uint32_t msg : {(uint32_t)FRAME_MSG_PREPARE, UI_MSG_MISSION_INFO_UPDATED, (uint32_t)STORE_MSG_ADD_TO_CART,
                         (uint32_t)STORE_MSG_CATEGORY_CHANGED, (uint32_t)STORE_MSG_ITEM_SHOW_DETAILS,
                         (uint32_t)STORE_MSG_REMOVE_TO_CART, (uint32_t)STORE_MSG_UPDATE_TO_CART,
                         (uint32_t)STORE_MSG_ITEMS_REPLACED})
        FrameSubscribeMsg(hdr->frameId, msg);
}

// --- The tile ---------------------------------------------------------------------------------

struct Tile {
    // Per-tile state, owned by the tile frame's param slot from CreateTile until destroy.
    uint32_t frameId;
    uint32_t entry;
    uint32_t file = 0;  // the picture's file while it is not in the archive
};

Tile* GetTile(const FrameMsgHdr* hdr) { return hdr->param ? (Tile*)*hdr->param : nullptr; }

// Needs the entry's first file to be available, so callers go through StoreFileRequest first. The
// area limits how much of the 256 by 256 picture is shown.
void ShowPicture(const Tile& t) {
    const StoreTileArea area = StoreTileGetArea(t.entry);
    const StoreArtImage image = {ConstStoreGet(t.entry)->files[0], 256, 256, area.w, area.h};
    FrameSendMsg(FrameGetChild(t.frameId, STORE_TILE_CHILD_PICTURE), STORE_ART_MSG_SET, (void*)&image, nullptr);
}

void CreateTile(const FrameMsgHdr* hdr, uint32_t entry) {
    Tile* t = new Tile{hdr->frameId, entry};
    *hdr->param = (uintptr_t)t;
    const uint32_t f = hdr->frameId;
    const uint32_t name = FrameCreate(f, NAME_STYLE, STORE_TILE_CHILD_NAME, CtlTextProc,
                                      (void*)TextCode(ConstStoreGet(entry)->nameText), nullptr);
    FrameSetTextStyle(name, NAME_TEXT_STYLE);
    // Plain tiles get no frame here, do not listen for the selection below, and are skipped by
    // Mark.
    if (!(hdr->style & STORE_TILE_STYLE_PLAIN))
        StoreArtImageCreate(f, CHILD_STYLE, STORE_TILE_CHILD_FRAME, {FRAME_ART, SMALL_ART, SMALL_ART, SMALL_ART, SMALL_ART});
    // Created with an empty image; ShowPicture supplies the real one once its file is there.
    const uint32_t picture = StoreArtImageCreate(f, CHILD_STYLE, STORE_TILE_CHILD_PICTURE, {}, u"ImgItem");
    FramePushClass(picture, StoreHoverClassProc, 0);
    // The picture reacts to hovering, while left clicks are taken by the tile frame itself.
    FrameSetMouseFlags(picture, FRAME_MOUSE_HOVER, FRAME_MOUSE_DEFAULT);
    FrameSetMouseFlags(f, FRAME_MOUSE_LEFT, FRAME_MOUSE_DEFAULT);
    const uint32_t file = ConstStoreGet(entry)->files[0];
    // Success means the picture can be shown at once. Otherwise the file id is kept and the tile
    // listens until STORE_MSG_FILE_READY names it.
    if (StoreFileRequest(file, 1)) {
        ShowPicture(*t);
    } else {
        t->file = file;
        FrameSubscribeMsg(f, STORE_MSG_FILE_READY);
    }
    if (!(hdr->style & STORE_TILE_STYLE_PLAIN)) FrameSubscribeMsg(f, STORE_MSG_ITEM_SHOW_DETAILS);
}

// Brings the mark in line with the selected entry. The mark child's existence is the only record
// of the state, so repeating a message neither adds a second mark nor destroys one twice.
void Mark(const Tile& t, uint32_t style, uint32_t entry) {
    if (style & STORE_TILE_STYLE_PLAIN) return;
    const uint32_t mark = FrameGetChild(t.frameId, STORE_TILE_CHILD_MARK);
    if (entry == t.entry && !mark) {
        const uint32_t made = FrameCreate(t.frameId, MARK_STYLE, STORE_TILE_CHILD_MARK, UiCtlAnimSelectionProc, nullptr, nullptr);
        FrameSetDepthLayer(made, 1);
        // A new mark has no rect yet; LayoutTile gives it one.
        FrameRequestLayout(t.frameId);
    } else if (entry != t.entry && mark) {
        FrameDestroy(mark);
    }
    FrameInvalidate(t.frameId);
}

// Scales the area to the fixed width of 128: 256 by 256 gives a height of 128, and 185 by 256
// about 177.
float PictureHeight(uint32_t entry) {
    const StoreTileArea area = StoreTileGetArea(entry);
    return TILE_PICTURE_W * area.h / area.w;
}

void LayoutTile(const Tile& t, const FrameSizedMsg& m) {
    const float h = FrameGetFontHeight(t.frameId) * 0.5f;
    const float pictureH = PictureHeight(t.entry);
    // Centred across the tile, half a font height below its top edge. With a client of 140 by 200,
    // h 6 and a square picture, the position is 6, 66.
    const MathVec2 picturePos = {(m.clientW - TILE_PICTURE_W) * 0.5f, m.clientH - h - pictureH};
    const MathVec2 pictureSize = {TILE_PICTURE_W, pictureH};
    FrameSetRect(FrameGetChild(t.frameId, STORE_TILE_CHILD_PICTURE), &picturePos, &pictureSize);
    // Frame and mark cover the same rect as the picture. Either can be absent, on a plain or an
    // unselected tile.
    for (uint32_t code : {STORE_TILE_CHILD_FRAME, STORE_TILE_CHILD_MARK})
        if (const uint32_t around = FrameGetChild(t.frameId, code)) FrameSetRect(around, &picturePos, &pictureSize);
    // The name fills the space under the picture, from 6 up to 66 in the same example. The clamps
    // keep its size from going negative in a tile that is too small.
    const MathVec2 namePos = {h, h}, nameSize = {std::max(m.clientW - 2.0f * h, 0.0f), std::max(picturePos.y - h, 0.0f)};
    FrameSetRect(FrameGetChild(t.frameId, STORE_TILE_CHILD_NAME), &namePos, &nameSize);
}

void MeasureTile(const Tile& t, const FrameMeasureMsg& m) {
    const float h = FrameGetFontHeight(t.frameId) * 0.5f;
    // The name is offered the picture's width, which is also what LayoutTile leaves it when the
    // tile gets its measured width.
    MathVec2 name = {}, offered = {TILE_PICTURE_W, m.availH};
    FrameGetDesiredSize(&name, FrameGetChild(t.frameId, STORE_TILE_CHILD_NAME), &offered);
    // With h 6, a square picture and a name 20 high, this is 140 by 166.
    if (m.result) *m.result = {TILE_PICTURE_W + 2.0f * h, PictureHeight(t.entry) + name.y + 3.0f * h};
}

}  // namespace

// Small keys and list order are independent of the entry ids: entry 29 gets 38 + 2 = 40, while
// entry 70 gets 0. Entries outside the table get 99.
uint32_t StoreSortKey(uint32_t entry) {
    for (const SortRange& r : SORT_KEYS)
        if (entry >= r.first && entry <= r.last) return r.key + (r.offset ? entry - r.first : 0);
    return 99;
}

StoreTileArea StoreTileGetArea(uint32_t entry) {
    // The entries named by themselves come before the rule of their layout kind.
    if (entry == 54) return {230, 230};
    // Equal to the fallback below, but decided before the layout kind, so entry 56 stays square
    // even with kind 1 or 3.
    if (entry == 56) return {256, 256};
    const uint32_t layout = ConstStoreGet(entry)->layoutKind;
    // Entries 37 to 42 are narrow whatever their layout kind.
    if ((entry >= 37 && entry <= 42) || layout == 1 || layout == 3) return {185, 256};
    return {256, 256};
}

// Creation fills the param slot and destruction empties it; every other case tests for the page
// because messages can arrive outside that span.
void StoreCategoryPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CategoryPage* p = GetPage(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // Only an empty slot is filled, so a repeated create cannot replace and leak the page.
            if (hdr->param && !p) CreatePage(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete p;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!p || !m) break;
            p->size = {m->clientW, m->clientH};
            // Only the size changes here; the position belongs to Slide, which sets both on the
            // next prepare message.
            FrameSetSize(p->View(), &p->size);
            break;
        }
        case FRAME_MSG_PREPARE:
            // A prepare message without a time counts as 0 seconds.
            if (p) Slide(*p, p1 ? *(const float*)p1 : 0.0f);
            return;
        case UI_MSG_MISSION_INFO_UPDATED:
        case STORE_MSG_ADD_TO_CART:
        case STORE_MSG_REMOVE_TO_CART:
        case STORE_MSG_UPDATE_TO_CART:
            // A cart change can alter which entries are offered, so the tiles are rebuilt, but the
            // user's place in the list is kept.
            if (p) RefreshKeepingScroll(*p);
            return;
        case STORE_MSG_ITEMS_REPLACED:
            // The list starts again from the top here, unlike after a cart change.
            if (p) Refresh(*p);
            return;
        case STORE_MSG_CATEGORY_CHANGED: {
            const uint32_t category = StoreMsgValue(p1);
            if (!p || category == p->category) return;
            // Stored at once, though the old tiles stay until the slide ends. Another change on
            // the way out just replaces the category, and the single refill uses the latest one.
            p->category = category;
            // If the view is already leaving, the heading has been told to fade out and is not
            // told again.
            if (p->slide.target != 0.0f) {
                p->slide.target = 0.0f;
                FrameSendMsg(p->Heading(), STORE_HEADING_MSG_SHOW, StoreMsgParam(STORE_CATEGORY_NONE), nullptr);
            }
            return;
        }
        case STORE_MSG_ITEM_SHOW_DETAILS:
            // Only remembered for the next refill; the existing tiles subscribe to the same
            // broadcast and mark themselves.
            if (p) p->selected = StoreMsgValue(p1);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreProductTileProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Tile* t = GetTile(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // On create, p1 points to the parameter given to the frame, not to the entry value
            // itself, hence the extra dereference.
            const uint32_t entry = p1 ? StoreMsgValue(*(void* const*)p1) : STORE_ENTRY_NONE;
            // A tile without a usable entry gets no state, and the cases below then skip their
            // work.
            if (hdr->param && !t && entry < STORE_ENTRY_NONE) CreateTile(hdr, entry);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete t;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // Clicks with a modifier held are left to the default handler.
            if (!t || !m || m->modifiers) break;
            FrameBroadcastMsg(STORE_MSG_SET_CATEGORY, StoreMsgParam(StoreEntryGetCategory(ConstStoreGet(t->entry))),
                              nullptr);
            // This also reaches the clicked tile, if it is not plain, and so puts the mark on it;
            // the click does not call Mark itself.
            FrameBroadcastMsg(STORE_MSG_ITEM_SHOW_DETAILS, StoreMsgParam(t->entry), nullptr);
            StorePlayClick();
            return;
        }
        case STORE_MSG_FILE_READY:
            // The broadcast can be about another tile's file, so the id is compared first. If the
            // request still fails, the tile keeps waiting.
            if (t && t->file && StoreMsgValue(p1) == t->file && StoreFileRequest(t->file, 1)) {
                // Clearing the id and unsubscribing end the wait, so the picture is set only once.
                t->file = 0;
                FrameUnsubscribeMsg(hdr->frameId, STORE_MSG_FILE_READY);
                ShowPicture(*t);
            }
            return;
        case STORE_MSG_ITEM_SHOW_DETAILS:
        case STORE_TILE_MSG_MARK:
            // Both messages carry the selected entry: one is broadcast on a click, the other sent
            // by Slide after a refill.
            if (t) Mark(*t, hdr->style, StoreMsgValue(p1));
            return;
        case STORE_TILE_MSG_GET_ENTRY:
            // Answers TileEntry for sorting; without state, the caller's preset value is left
            // untouched.
            if (t && p2) *(uint32_t*)p2 = t->entry;
            return;
        case FRAME_MSG_SIZED:
            if (t && p1) LayoutTile(*t, *(const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_MEASURE:
            if (t && p1) {
                MeasureTile(*t, *(const FrameMeasureMsg*)p1);
                // Returning here keeps the default handler from running after the size is written;
                // a tile without state falls through to it.
                return;
            }
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
