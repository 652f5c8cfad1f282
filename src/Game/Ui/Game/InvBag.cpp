// The bag pane: its grid, the item client's bag notifications and the item requests.
#include "Game/Ui/Game/InvBag.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstItemColor.h"
#include "Game/Const/ConstKey.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlCaption.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Ui.h"

namespace {

// This is the floor of the column count. A fitted width can raise it but never lower it, so a
// narrow or zero width still gives five columns.
constexpr uint32_t COLUMNS = 5;
// Measuring and layout mask the pane's style with the same bits, so both work out the same grid
// for the same width.
constexpr uint32_t STYLES = INV_BAG_STYLE_NO_CAPTION | INV_BAG_STYLE_FIT_WIDTH | INV_BAG_STYLE_CONTINUOUS;
// A cell is the pitch from one slot to the next and a slot is what is drawn in it, which leaves a
// gap of 2 each way. Five columns take 4 + 5 * 39 + 4 * 2 + 4 = 211, the 41 * 5 + 6 that
// InvBagMeasureSize returns.
constexpr float CELL_W = 41.0f, CELL_H = 50.0f, SLOT_W = 39.0f, SLOT_H = 48.0f, MARGIN = 4.0f;
constexpr uint32_t POSITION_ANY = 255;
constexpr uint32_t ITEM_FLAG_TOOL = 0x1000000;
constexpr uint8_t ITEM_TYPE_BAG = 3;
constexpr uint32_t CARRIED_BAGS = 5;       // bag slots 0-4 carry a bag item with a name
constexpr uint32_t KEY_FIRST_BAG = 178;    // the key commands of bags 0-3
constexpr uint32_t NAME_FLAGS_TITLE = 2;
constexpr float MOBILE_CAPTION = 20.0f;    // the mobile HUD's taller caption, in unscaled units
constexpr uint32_t HIGHLIGHT_ART = 109067;  // authored: 32 x 32 nine-part
constexpr uint32_t HIGHLIGHT_LAYER = 5;
constexpr MathVec2 UNBOUNDED = {0.0f, 0.0f};

// The state of one pane, allocated on FRAME_MSG_CREATE, kept in the frame's param and deleted on
// FRAME_MSG_DESTROY. Index i of items belongs to the child frame with code INV_BAG_CHILD_FIRST +
// i, so the vector and the slot frames have to change together.
struct Bag {
    uint32_t bagSlot;
    uint32_t frameId;
    std::vector<uint32_t> items;  // by position; 0 empty
    // Stays 1 until Layout sets it under the mobile HUD. Measuring, column fitting and placing all
    // read it.
    float scale;
    MathVec2 desired;  // measured at creation, unscaled: the mobile HUD scales from it
};

// Null before creation has stored the bag and after destruction has cleared it, which is why the
// message cases test the result.
Bag* GetBag(const FrameMsgHdr* hdr) { return hdr->param ? (Bag*)*hdr->param : nullptr; }

// Replaces the model only. The slot frames keep showing the old items until the caller pushes the
// new ones with UpdateSlot, UpdateAll or CreateSlots.
void Fill(Bag& bag) {
    bag.items.clear();
    ItemCliInventoryGetBagContents(bag.bagSlot, &bag.items);
}

// Position 0 is child code 2, position 3 is child code 5. UpdateSlot takes a result of 0 to mean
// that the position has no frame.
uint32_t SlotOf(const Bag& bag, uint32_t position) { return FrameGetChild(bag.frameId, INV_BAG_CHILD_FIRST + position); }

// Pushes one position to its slot. Repeating it is cheap: the slot ignores an item it already
// shows and flags that have not changed, and its trade mark survives as long as the item stays the
// same.
void UpdateSlot(const Bag& bag, uint32_t position) {
    const uint32_t slot = SlotOf(bag, position);
    if (!slot) return;
    // The pointer argument carries the item id itself, not an address; 0 empties the slot.
    FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)bag.items[position], nullptr);
    // An item held in an equipment set is marked so it is not sold or salvaged by mistake.
    const uint32_t item = bag.items[position];
    const uint32_t flags = INV_BAG_SLOT_FLAGS | (item && ItemCliGetEquipSetMask(item) ? (uint32_t)INV_SLOT_MARK : 0u);
    FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)flags, nullptr);
}

void UpdateAll(const Bag& bag) {
    for (uint32_t i = 0; i < bag.items.size(); ++i) UpdateSlot(bag, i);
}

// The in-trade mark of every position holding the item.
void MarkTrade(const Bag& bag, uint32_t item, uint32_t mark) {
    // Empty positions hold 0, so an item of 0 would otherwise mark every empty slot.
    if (!item) return;
    // The mark lives in the slot and not in the bag. A slot drops it as soon as it is given a
    // different item.
    for (uint32_t i = 0; i < bag.items.size(); ++i)
        if (bag.items[i] == item) FrameSendMsg(SlotOf(bag, i), INV_SLOT_MSG_SET_TRADE, (void*)(uintptr_t)mark, nullptr);
}

// What the player has already put into the trade offer shows as such from the start.
void MarkOffer(const Bag& bag) {
    uint32_t amount = 0, count = 0;
    const TradeCliPair* pairs = nullptr;
    TradeCliGetOwnOffer(&amount, &count, &pairs);
    // The pointer is tested along with the count, so a null offer marks nothing. Items that lie in
    // other bags match no position here.
    for (uint32_t i = 0; pairs && i < count; ++i) MarkTrade(bag, pairs[i].itemId, 1);
}

// Needs items filled and no slot frames left from before, since it creates one child for each
// position. A new slot starts with no item and no flags, hence the update once all of them exist.
void CreateSlots(Bag& bag) {
    for (uint32_t i = 0; i < bag.items.size(); ++i) FrameCreate(bag.frameId, 0, INV_BAG_CHILD_FIRST + i, InvSlotProc, nullptr, nullptr);
    UpdateAll(bag);
}

// Used when the number of positions changes. The slots are made anew instead of being reused, so
// frames and positions match again before the parent hears of it.
void Rebuild(Bag& bag) {
    Fill(bag);
    // The old slots are found by walking the child codes up to the first gap, because Fill has
    // already replaced the old count. When a bag shrinks from 10 positions to 5, codes 2 to 11 are
    // still all destroyed.
    uint32_t code = INV_BAG_CHILD_FIRST;
    while (uint32_t slot = FrameGetChild(bag.frameId, code++)) FrameDestroy(slot);
    CreateSlots(bag);
    // The new slots have no rectangle until Layout places them.
    FrameRequestLayout(bag.frameId);
    FrameNotifyParent(bag.frameId, INV_BAG_NOTIFY_REBUILT, nullptr, nullptr);
}

// Only posts a request and leaves items as it is. The pane changes when the item client reports
// the item removed and added.
void RequestMove(const Bag& bag, uint32_t position, uint32_t item, uint32_t split) {
    // The quantity is asked for only when the drop wanted a split and the stack can be divided: a
    // stack of 1 gives 0, a stack of 2 gives 1.
    const uint32_t ask = split && ItemCliValidate(item) && ItemCliGetQuantity(item) >= 2 ? 1 : 0;
    uint32_t request[4] = {item, bag.bagSlot, position, ask};
    FrameBroadcastMsg(UI_MSG_INV_MOVE_ITEM, request, nullptr);
}

// The use texture of a use mode (the caller closes it): a dye's picture takes the dye's colour.
HGrTexture UseTexture(uint32_t fileId, const ItemCliData* dye) {
    if (!dye) return GrTextureCreateFromFile(UiArtPath(fileId).path, 0);
    // Only the dye's picture is opened for modification, because the colour adjustment below
    // changes the texture.
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(fileId).path, GR_TEXTURE_ENABLE_MODIFICATION);
    // A dye of the default colour keeps the picture as it is on file.
    if (!ConstItemColorIsDefault(dye->color, dye->flags)) {
        ConstColorTransform t;
        ConstItemColorUnpack(dye->color, dye->flags, dye->material, &t);
        GrTextureAdjustColor(texture, t.c[0], t.c[1], t.c[2], t.c[3], t.c[4]);
    }
    return texture;
}

// Either uses the item at once or puts its slot into a use mode, where the next press picks the
// target. The item's type decides which, and for type 29 the tool kind as well.
void UseTool(const Bag& bag, uint32_t item) {
    ASSERT_TEXT(ItemCliValidate(item), "ItemCliValidate(item)");
    // The item count stands for "not found", as no position can have that value.
    uint32_t position = (uint32_t)bag.items.size();
    for (uint32_t i = 0; i < bag.items.size(); ++i)
        if (bag.items[i] == item) position = i;
    if (position == bag.items.size()) return;
    const ItemCliData* data = ItemCliGetData(item);
    struct Use {
        uint32_t type, art, sound;  // art 0: no use texture; sound 0: silent
    } use = {DRAG_TYPE_USE_TOOL, 0, INV_SOUND_TOOL};
    switch (data->type) {
    case 8: use = {DRAG_TYPE_USE_APPLY, INV_USE_TEXTURE_APPLY, 0}; break;
    // These types need no target, so they are used here and no mode starts.
    case 9: case 31: case 33: case 34: case 43: ItemCliUseItem(item); return;
    case 10: use = {DRAG_TYPE_USE_DYE, INV_USE_TEXTURE_DYE, INV_SOUND_DYE}; break;
    // Shares the dye's picture but not its drag type, so the picture is not tinted below.
    case 21: use = {DRAG_TYPE_USE_TARGETED, INV_USE_TEXTURE_DYE, 0}; break;
    case 29: {
        const uint32_t kind = ItemCliGetModifier606(item);
        // The kind is the server's modifier 606; a tool without one (or past the kinds) has
        // no use.
        if (kind >= ITEM_TOOLS) {
            LogMsgA(LOG_ERROR, "InvBag: tool item %u has tool kind %u (modifier 606 missing or past %u); not used",
                    item, kind, ITEM_TOOLS - 1);
            return;
        }
        // This kind also works without a target and is used directly.
        if (kind == 7) {
            ItemCliUseItem(item);
            return;
        }
        // Salvage kinds carry no picture, since the slot chooses a salvage cursor from the
        // target's answer. The other kinds keep the tool drag type and get a picture, kind 1 its
        // own and the rest the apply one.
        if (kind == 2 || kind == 3 || kind == 6)
            use.type = DRAG_TYPE_USE_SALVAGE;
        else
            use.art = kind == 1 ? INV_USE_TEXTURE_TOOL : INV_USE_TEXTURE_APPLY;
        break;
    }
    default: return;
    }
    // Item data is handed on only for a dye, which makes UseTexture tint the picture.
    const ItemCliData* dye = use.type == DRAG_TYPE_USE_DYE ? data : nullptr;
    InvSlotUseMode mode = {use.type, use.art ? UseTexture(use.art, dye) : nullptr};
    if (use.sound) UiPlaySound(UiArtPath(use.sound).path, false);
    FrameSendMsg(SlotOf(bag, position), INV_SLOT_MSG_USE_MODE, &mode, nullptr);
    // The slot keeps an alias of its own for as long as the mode runs.
    if (mode.texture) HandleClose(HandleOf(mode.texture));
}

// The order of the tests matters: an item with the tool flag goes to UseTool even if it is also
// usable, and a bag item is equipped only when neither earlier branch took it.
void Activate(const Bag& bag, uint32_t position) {
    ASSERT_TEXT(position < bag.items.size(), "slot < m_slotItem.Count()");
    const uint32_t item = bag.items[position];
    // The id may be 0 for an empty position, or one the item client no longer knows.
    if (!item || !ItemCliValidate(item)) return;
    const ItemCliData* data = ItemCliGetData(item);
    if (data->flags & ITEM_FLAG_TOOL) {
        UseTool(bag, item);
    } else if (ItemCliIsUsable(item)) {
        // The controlled agent is the preset. A receiver of the first broadcast may put another
        // agent in its place before the use request is sent.
        uint32_t agent = CharCliAgentGetControlled();
        FrameBroadcastMsg(UI_MSG_INV_GET_AGENT, nullptr, &agent);
        uint32_t use[2] = {item, agent};
        FrameBroadcastMsg(UI_MSG_INV_USE_ITEM, use, nullptr);
    } else if (data->type == ITEM_TYPE_BAG) {
        ItemCliEquipBag(item, (uint32_t)-1);
    }
}

// Turns what a slot reports into a request, adding the position the slot itself does not know. The
// pane gives its slots no equip mask, so plain item drops arrive as STORE and not as EQUIP.
void SlotNotify(const Bag& bag, const FrameNotifyMsg* n) {
    // Lower codes are not slots, and the unsigned subtraction below would wrap for them. Code 5
    // gives position 3.
    if (n->childCode < INV_BAG_CHILD_FIRST) return;
    const uint32_t position = n->childCode - INV_BAG_CHILD_FIRST;
    switch (n->notifyId) {
    case INV_SLOT_NOTIFY_BOOK: {
        const uint32_t* book = (const uint32_t*)n->p1;
        // A book drop goes straight to the item client with its pair of values and this bag and
        // position as the destination, without a request to the game view.
        if (book) ItemCliMoveItem(book[0], book[1], (int32_t)bag.bagSlot, (int32_t)position);
        break;
    }
    case INV_SLOT_NOTIFY_DOUBLE_CLICK: Activate(bag, position); break;
    case INV_SLOT_NOTIFY_STORE: {
        const InvSlotStore* store = (const InvSlotStore*)n->p1;
        if (store) RequestMove(bag, position, store->itemId, store->split);
        break;
    }
    case INV_SLOT_NOTIFY_DRAG_ENDED: FrameNotifyParent(bag.frameId, INV_BAG_NOTIFY_DRAG_ENDED, nullptr, nullptr); break;
    default: break;
    }
}

// A position the item client names outside the pane: the pane and the client disagree about
// the bag's size. Logged and left alone, so a late or stray notification cannot take the
// game down; the next refresh or resize brings the pane back in line.
bool InBag(const Bag& bag, uint32_t position, uint32_t msgId) {
    if (position < bag.items.size()) return true;
    LogMsgA(LOG_ERROR, "Bag pane %u: notification %#x names position %u of %u", bag.bagSlot, msgId, position,
            (uint32_t)bag.items.size());
    return false;
}

// The bus notifications; true when the pane was destroyed.
bool OnItemMsg(Bag& bag, uint32_t msgId, const uint32_t* w) {
    if (!w) return false;
    switch (msgId) {
    case UI_MSG_BAG_REFRESHED:
        if (w[1] == bag.bagSlot) {
            // A refresh keeps the slot frames and only replaces what they show; new frames come
            // with the resize message.
            Fill(bag);
            UpdateAll(bag);
        }
        return false;
    case UI_MSG_BAGS_SWAPPED:
        if (w[1] != bag.bagSlot && w[2] != bag.bagSlot) return false;
        // Destroying the frame leads to FRAME_MSG_DESTROY, which deletes the bag. The reference
        // must not be touched after this, and true tells the caller so.
        FrameDestroy(bag.frameId);
        return true;
    case UI_MSG_BAG_REMOVED:
        if (w[1] != bag.bagSlot) return false;
        FrameDestroy(bag.frameId);
        return true;
    case UI_MSG_BAG_RESIZED:
        if (w[1] == bag.bagSlot) Rebuild(bag);
        return false;
    case UI_MSG_ITEM_ADDED:
    case UI_MSG_ITEM_REMOVED:
        // The bag slot is compared first, so that a position belonging to another pane's bag is
        // not logged as out of range here.
        if (w[2] != bag.bagSlot || !InBag(bag, w[3], msgId)) return false;
        bag.items[w[3]] = msgId == UI_MSG_ITEM_ADDED ? w[1] : 0;
        UpdateSlot(bag, w[3]);
        return false;
    case UI_MSG_ITEM_EQUIP_SET_CHANGED:
        // The equipment-set mark follows the item into and out of its sets.
        for (uint32_t i = 0; i < bag.items.size(); ++i)
            if (w[1] && bag.items[i] == w[1]) UpdateSlot(bag, i);
        return false;
    case UI_MSG_TRADE_ITEM_ADDED:
    case UI_MSG_TRADE_ITEM_REMOVED: MarkTrade(bag, w[0], msgId == UI_MSG_TRADE_ITEM_ADDED ? 1 : 0); return false;
    case UI_MSG_ITEM_CHANGED: {
        // The whole bag is read again, but only the positions holding the changed item are pushed
        // to their slots.
        Fill(bag);
        for (uint32_t i = 0; i < bag.items.size(); ++i)
            if (bag.items[i] == w[0]) UpdateSlot(bag, i);
        return false;
    }
    case UI_MSG_PREF_FLAG_CHANGED:
        // This flag changes how slots are drawn and not what they hold, so a redraw is enough.
        if (w[0] == 88)
            for (uint32_t i = 0; i < bag.items.size(); ++i) FrameInvalidate(SlotOf(bag, i));
        return false;
    default: return false;
    }
}

// The caption's texts: the bag item's name, and the key bound to the bag's key command. A pane
// without a caption shows neither, so it does not have them decoded.
void SetTexts(const Bag& bag) {
    if (bag.bagSlot >= CARRIED_BAGS || FrameTestStyles(bag.frameId, INV_BAG_STYLE_NO_CAPTION)) return;
    FrameSetTitle(bag.frameId, ItemCliGetName({ItemCliInventoryGetBagItemId(bag.bagSlot), NAME_FLAGS_TITLE, 0}));
    uint32_t enumIndex = 0, osKey = 0;
    // The bag's slot number is added to the first key command, so bag slot 2 looks up command 180.
    const bool bound = FrameKeyFindRemap(KEY_FIRST_BAG + bag.bagSlot, &enumIndex, &osKey);
    FrameSetHotkeyText(bag.frameId, bound ? ConstKeyGetName(osKey) : u"");
}

void Layout(Bag& bag, const float* size) {
    // The mobile HUD grows the pane to fill the room it is given, keeping the grid's shape.
    if (GmViewIsMobileHud() && bag.desired.x > 0.0f && bag.desired.y > 0.0f)
        bag.scale = std::max(size[0] / bag.desired.x, size[1] / bag.desired.y);
    const InvBagGrid grid = InvBagGetGrid(bag.bagSlot, FrameTestStyles(bag.frameId, STYLES), size[0], bag.scale);
    for (uint32_t i = 0; i < bag.items.size(); ++i) {
        float x = 0.0f, y = 0.0f;
        InvBagPlace(grid, FrameTestStyles(bag.frameId, STYLES), size[1], bag.scale, i, &x, &y);
        const MathVec2 at = {x, y}, extent = {SLOT_W * bag.scale, SLOT_H * bag.scale};
        FrameSetRect(SlotOf(bag, i), &at, &extent);
    }
}

}  // namespace

// With neither style bit the grid is five columns with no offset. Fitting a width of 300 at scale
// 1 gives 300 / 41, rounded down to 7 columns; a width of 100 gives 2 and is raised to 5.
InvBagGrid InvBagGetGrid(uint32_t bagSlot, uint32_t style, float width, float scale) {
    InvBagGrid grid = {COLUMNS, 0};
    if (style & INV_BAG_STYLE_FIT_WIDTH)
        grid.columns = std::max(COLUMNS, (uint32_t)std::floor(width / (CELL_W * scale)));
    if (style & INV_BAG_STYLE_CONTINUOUS) {
        // The positions of all lower bag slots are added up, and what is left over from whole rows
        // is the offset. With 25 positions below and 7 columns it is 4, so this bag starts in the
        // fifth column.
        uint32_t below = 0;
        for (uint32_t slot = 0; slot < bagSlot; ++slot) below += ItemCliInventoryGetBagSlotCount(slot);
        grid.offset = below % grid.columns;
    }
    return grid;
}

// Counts down from the pane's top edge, as y grows upwards. For 7 columns and offset 4, position 2
// is cell 6, the last of row 0, and position 3 is cell 7, the first of row 1.
void InvBagPlace(const InvBagGrid& grid, uint32_t style, float height, float s, uint32_t position, float* x, float* y) {
    const float top = style & INV_BAG_STYLE_CONTINUOUS ? (grid.offset ? 0.0f : 2.0f) : MARGIN;
    // A continued first row belongs beside the last row of the bag before it, so it is placed at
    // the pane's top edge and reaches above it. Row 1 is then the first one inside the pane.
    const float drop = grid.offset ? 0.0f : SLOT_H * s;
    const uint32_t cell = grid.offset + position;  // counted from the first row's first column
    const uint32_t row = cell / grid.columns, column = cell % grid.columns;
    *x = MARGIN + CELL_W * (float)column * s;
    *y = height - top * s - drop - CELL_H * (float)row * s;
}

void InvBagMeasureSize(const InvBagGrid& grid, uint32_t style, uint32_t count, float s, float* width, float* height) {
    const uint32_t n = grid.columns, c = grid.offset;
    // Positions that fit into the row already begun take no height here. With 7 columns, offset 4
    // and 10 positions, 3 go into that row and 7 remain, which makes one row.
    const uint32_t rest = c > 0 ? (count > n - c ? count - (n - c) : 0) : count;
    const uint32_t rows = rest ? (rest + n - 1) / n : 0;
    *width = s * (CELL_W * (float)n + 6.0f);
    // Every position fitted into the row begun by the bags below, or there are none; the pane
    // still keeps a height of 1.
    if (!rows)
        *height = 1.0f;
    else
        *height = style & INV_BAG_STYLE_CONTINUOUS ? s * CELL_H * (float)rows : s * (CELL_H * (float)rows + 6.0f);
}

// Cases that return have dealt with the message completely; those that break pass it on to
// FrameDefProc as well.
void InvBagProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Bag* bag = GetBag(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!bag, "!*hdr.param");
        const uint32_t bagSlot = p1 ? (uint32_t)*(const uintptr_t*)p1 : 0;
        // The bag is stored in the param before any slot is created, so messages that reach this
        // procedure meanwhile find it.
        bag = new Bag{bagSlot, hdr->frameId, {}, 1.0f, {}};
        *hdr->param = (uintptr_t)bag;
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        Fill(*bag);
        CreateSlots(*bag);
        SetTexts(*bag);
        for (uint32_t msg : {UI_MSG_BAG_RESIZED, UI_MSG_ITEM_ADDED, UI_MSG_ITEM_REMOVED, UI_MSG_ITEM_CHANGED,
                             UI_MSG_TRADE_ITEM_ADDED, UI_MSG_TRADE_ITEM_REMOVED, UI_MSG_PREF_FLAG_CHANGED,
                             UI_MSG_ITEM_EQUIP_SET_CHANGED})
            FrameSubscribeMsg(hdr->frameId, msg);
        // Has to follow CreateSlots, because a slot clears its trade mark when it receives an
        // item.
        MarkOffer(*bag);
        // Taken while the scale is still 1. It sends FRAME_MSG_MEASURE back to this procedure, so
        // the items must be filled by now.
        FrameGetDesiredSize(&bag->desired, hdr->frameId, &UNBOUNDED);
        if (!(hdr->style & INV_BAG_STYLE_NO_CAPTION)) FramePushClass(hdr->frameId, UiCtlCaptionProc, 0);
        for (uint32_t msg : {(uint32_t)FRAME_MSG_KEY_REMAP, UI_MSG_BAG_REFRESHED, UI_MSG_BAGS_SWAPPED, UI_MSG_BAG_REMOVED})
            FrameSubscribeMsg(hdr->frameId, msg);
        return;
    }
    case FRAME_MSG_KEY_REMAP:
        if (bag) SetTexts(*bag);
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m && (m->layers & 1u << HIGHLIGHT_LAYER) && !(hdr->style & INV_BAG_STYLE_CONTINUOUS) &&
            m->client.x1 > m->client.x0 && m->client.y1 > m->client.y0) {
            UiArtPath art(HIGHLIGHT_ART);
            FrameContentAddArtGrid(hdr->frameId, &m->client, art.path, {32, 32}, 0, 0, HIGHLIGHT_LAYER, nullptr);
        }
        break;
    }
    case FRAME_MSG_DESTROY:
        // Clearing the param makes GetBag return null for a message that arrives later.
        delete bag;
        if (hdr->param) *hdr->param = 0;
        break;
    // A bag without positions has no slot to focus and leaves the choice to the default handling.
    case FRAME_MSG_GAMEPAD_SNAP:
        // The gamepad's first focus: the first position.
        if (bag && p2 && SlotOf(*bag, 0)) {
            ((FrameGamepadSnapMsg*)p2)->delegate = SlotOf(*bag, 0);
            return;
        }
        break;
    case FRAME_MSG_NOTIFY:
        if (bag && p1) {
            SlotNotify(*bag, (const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (bag && m) {
            const float size[2] = {m->clientW, m->clientH};
            Layout(*bag, size);
        }
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (bag && m && m->result) {
            const uint32_t style = hdr->style & STYLES;
            const InvBagGrid grid = InvBagGetGrid(bag->bagSlot, style, m->availW, bag->scale);
            float w = 0.0f, h = 0.0f;
            InvBagMeasureSize(grid, style, (uint32_t)bag->items.size(), bag->scale, &w, &h);
            // The caption grows with the pane: at scale 1.5 it adds 30 to the height.
            if (GmViewIsMobileHud()) h += MOBILE_CAPTION * bag->scale;
            *m->result = MathVec2{w, h};
            return;
        }
        break;
    }
    case INV_BAG_MSG_MOVE_HERE: {
        const InvSlotStore* store = (const InvSlotStore*)p1;
        ASSERT_TEXT(bag, "ptr");
        if (store) RequestMove(*bag, POSITION_ANY, store->itemId, store->split);
        return;
    }
    default:
        // Only ids from this one upwards are looked at, so a notification handled in OnItemMsg
        // must not be numbered below it. A true result means the bag is deleted, hence the return
        // without the default handling.
        if (bag && hdr->msgId >= UI_MSG_BAG_REFRESHED && OnItemMsg(*bag, hdr->msgId, (const uint32_t*)p1)) return;
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
