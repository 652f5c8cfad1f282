// The inventory's item slot: flags, drags, drop rules and the use modes.
#include "Game/Ui/Game/InvSlot.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Composite/Composite.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmDye.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiIcon.h"

namespace {

constexpr uint8_t ITEM_TYPE_BAG = 3;
constexpr uint32_t BAG_KIND_NEEDS_USABLE = 4;  // a bag slot that holds only usable items
constexpr uint32_t TIMER_HOVER = 0;
// The two bits are tested together: equal to PRESS_DOWN alone means the button is down and no drag
// has begun.
constexpr uint32_t PRESS_DOWN = 0x1, PRESS_DRAGGING = 0x2;
// These two art kinds are drawn beneath an item; the others show only in an empty slot.
constexpr uint32_t ART_FULL_A = 13, ART_FULL_B = 16;

// Data flags of the items the rules read.
constexpr uint32_t FLAG_APPLY_NEEDS_TARGET = 0x4000000, FLAG_TAKES_RESTRICTED = 0x8000000;
constexpr uint32_t FLAG_NO_SALVAGE = 0x10000000, FLAG_SALVAGE_NEEDS_FORMULA = 0x800000;
// Each of these is a set of bits and a test passes if one of them is present. The first set
// includes the apply flag 0x4000000 and the two bits from which ApplyItem reads levels 0 and 1.
constexpr uint32_t FLAG_SALVAGE_KINDS = 0x4110000, FLAG_SALVAGE_ALT = 0x420000, FLAG_NOT_SALVAGEABLE = 0x1100;
constexpr uint32_t MODIFIER_603_NONE = 46;
constexpr uint32_t TOOL_KIND_NO_FORMULA = 6, TOOL_KIND_PLAIN = 3;

constexpr uint32_t GAMEPAD_FLAGS = 56;
constexpr uint32_t APPEARANCE_BACKGROUND = 6;  // the appearance field that picks the second art
constexpr uint32_t BACKGROUND_FORMAT = 0, BACKGROUND_TEX_OP = 7, BACKGROUND_LAYERS = 18;
// The art holds 260 / 52 = 5 images across and 256 / 64 = 4 down, the 20 images given below.
constexpr Coord2u BACKGROUND_IMAGE = {52, 64}, BACKGROUND_ART_DIMS = {260, 256};
constexpr uint32_t BACKGROUND_IMAGES = 20;
constexpr uint32_t CONTENT_LAYER_BACKGROUND = 0;

constexpr FrameCursorHotspot HOTSPOT_SLOT = {7, 14}, HOTSPOT_DRAG = {0, 0};

// An upgrade applied to an item sounds by the item type it upgrades (its modifier 603) and its
// level (0 and 1 only); a pair missing here takes the plain apply sound.
struct ApplySound {
    uint32_t upgrades;
    uint32_t level;
    uint32_t sound;
};
constexpr ApplySound APPLY_SOUNDS[] = {
    {2, 0, 91640},  {2, 1, 91641},  {5, 0, 91642},  {5, 1, 91643},  {15, 0, 91644},
    {15, 1, 91645}, {27, 0, 91646}, {27, 1, 91647}, {32, 0, 91648}, {32, 1, 91649},
    {26, 0, 91650}, {35, 0, 91651}, {35, 1, 91651}, {36, 0, 91652}, {36, 1, 91652},
};

// An upgrade for type 15 with level 1 gives 91645. Levels 2 and 3 have no entry and fall through
// to the plain sound.
uint32_t ApplySoundOf(uint32_t applied, uint32_t level) {
    const uint32_t upgrades = ItemCliGetModifier603(applied);
    for (const ApplySound& entry : APPLY_SOUNDS)
        if (entry.upgrades == upgrades && entry.level == level) return entry.sound;
    return INV_SOUND_APPLY;
}

// The state of one slot. The parent decides the item, art, mask and flags by message, while the
// slot itself looks after the press, the running drag and the drop highlight. InvSlotImageFlags
// folds these into the flags of the item image, so a change to one of its inputs must be followed
// by Rederive or ApplyFlags.
struct Slot {
    // Index of the shared background image, or INV_SLOT_ART_NONE for no background.
    uint32_t artKind;
    // Where the left button went down, in the slot's own coordinates; MouseMove measures the drag
    // distance from it.
    MathVec2 press;
    HGrTexture overlay;  // m_dragOverlayTexture: the slot's own alias, held while a use mode runs
    // Matched against the bits of ItemCliIsEquippable. It starts at 0, with which no item can be
    // equipped here.
    uint32_t equipMask;
    uint32_t frameId;
    uint32_t itemId;
    uint32_t flags;
    uint32_t pressState;
    uint32_t dropHighlight;
    // Belongs to the item shown and is cleared when another one takes its place.
    uint32_t tradeMark;
    // The item last dragged over this slot. The hover timer reads it, and it returns to 0 when the
    // drag leaves.
    uint32_t hoveredItem;
};

// The backgrounds all slots share: made by the first slot, released with the last one.
HFrameImageList s_backgroundImageList;
// Counts the living slots; the image list exists exactly while this is above 0.
uint32_t s_slotCount;

void BackgroundsAddSlot() {
    // The old value is tested, so only the step from 0 to 1 goes on to build the list.
    if (s_slotCount++) return;
    CpsSummary summary = {};
    CpsPlayerGetSummary(nullptr, &summary);
    // The player's appearance is read only when the list is built. The chosen art stays until the
    // last slot is gone and a new first slot is made.
    const uint32_t art = CharCliAppearanceUnpack(APPEARANCE_BACKGROUND, summary.appearance)
                             ? INV_SLOT_BACKGROUND_ART_SECOND
                             : INV_SLOT_BACKGROUND_ART;
    s_backgroundImageList = FrameImageListCreate(BACKGROUND_FORMAT, BACKGROUND_TEX_OP, BACKGROUND_LAYERS,
                                                 BACKGROUND_IMAGE, BACKGROUND_ART_DIMS, UiArtPath(art).path,
                                                 BACKGROUND_IMAGES);
}

void BackgroundsRemoveSlot() {
    ASSERT_TEXT(s_slotCount, "s_slotCount");
    if (--s_slotCount) return;
    HandleClose(HandleOf(s_backgroundImageList));
    // With the handle cleared, the assertion in DrawBackground catches a slot that was never
    // counted.
    s_backgroundImageList = nullptr;
}

Slot* GetSlot(const FrameMsgHdr* hdr) { return hdr->param ? (Slot*)*hdr->param : nullptr; }

// Gives null both for no item and for an id the item client does not accept, so callers have a
// single case to test.
const ItemCliData* Data(uint32_t itemId) { return itemId && ItemCliValidate(itemId) ? ItemCliGetData(itemId) : nullptr; }
uint32_t Flags(uint32_t itemId) {
    const ItemCliData* data = Data(itemId);
    return data ? data->flags : 0;
}

// The bag slot a bag item is in use as (ITEM_CLI_BAG_SLOT_NONE: not a bag in use) and its count.
uint32_t BagKind(uint32_t itemId, uint32_t* count = nullptr) {
    uint32_t kind = ITEM_CLI_BAG_SLOT_NONE, items = 0;
    const ItemCliData* data = Data(itemId);
    // Anything that is not a known bag item keeps the presets: no bag slot and a count of 0.
    if (data && data->type == ITEM_TYPE_BAG) ItemCliGetBagItems(itemId, &kind, &items);
    if (count) *count = items;
    return kind;
}

// The item must be usable and share at least one bit with the slot's mask, and the slot must not
// be locked. Drag answer and drop both ask this, so what the cursor promises is what the drop
// does.
bool FitsMask(const InvSlotState& slot, uint32_t item) {
    return !(slot.flags & INV_SLOT_LOCKED) && ItemCliIsUsable(item) && (ItemCliIsEquippable(item) & slot.equipMask);
}

// Gives 0 when the tool cannot be used on the target, else one of two answers that differ in the
// cursor shown. Exclusions come first, then the item's flags are weighed against the kind of tool.
uint32_t SalvageAnswer(uint32_t target, uint32_t tool) {
    const ItemCliData* data = Data(target);
    if (!data || (data->flags & FLAG_NO_SALVAGE)) return 0;
    switch (data->type) {
    // These types are refused whatever their flags say; among them are bags (3) and the tools
    // themselves (29).
    case 3: case 9: case 18: case 29: case 31: return 0;
    default: break;
    }
    // Only a target whose modifier 603 has this value goes on; an upgrade for some item type is
    // refused.
    if (ItemCliGetModifier603(target) != MODIFIER_603_NONE) return 0;
    const uint32_t toolKind = ItemCliGetModifier606(tool);
    const uint32_t f = data->flags;
    // Needs a formula, a tool that works with formulas and neither of the blocking flags. For tool
    // kind 6 it is therefore always false.
    const bool salvageable = ItemCliGetFormula(target) != ITEM_FORMULAS_NONE && toolKind != TOOL_KIND_NO_FORMULA &&
                             !(f & FLAG_NOT_SALVAGEABLE);
    if ((f & FLAG_SALVAGE_NEEDS_FORMULA) && !salvageable) return 0;
    // An item without one of the salvage kind flags has only its formula to go by.
    if (!(f & FLAG_SALVAGE_KINDS) && !salvageable) return 0;
    // Tool kind 3 always gets the alternative answer. Tool kind 6 never has a usable formula, so
    // whatever it may still work on gets the first answer. Tool kind 2 gets the first answer on an
    // item with a salvage kind flag and the alternative on one that has just a formula.
    if (toolKind != TOOL_KIND_PLAIN && (!salvageable || (f & FLAG_SALVAGE_KINDS) || (f & FLAG_SALVAGE_ALT)))
        return INV_SLOT_ANSWER_SALVAGE;
    return INV_SLOT_ANSWER_SALVAGE_ALT;
}

// The one place that writes the slot's flags and passes them to the image. Force is for callers
// that changed another input of the image, such as the item or the trade mark, while the flags
// stayed the same.
void ApplyFlags(Slot& slot, uint32_t flags, bool force) {
    if (flags == slot.flags && !force) return;
    slot.flags = flags;
    const uint32_t image = InvSlotImageFlags(flags, slot.artKind, slot.itemId, slot.dropHighlight != 0, slot.tradeMark);
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_SET_FLAGS, (void*)(uintptr_t)image, nullptr);
    FrameInvalidate(slot.frameId);
}

// Recomputes the image after a change to something other than the flags.
void Rederive(Slot& slot) { ApplyFlags(slot, slot.flags, true); }

void SetHighlight(Slot& slot, bool on) {
    // Drag-over messages keep repeating, so an unchanged state must not cause another redraw.
    if ((slot.dropHighlight != 0) == on) return;
    slot.dropHighlight = on;
    Rederive(slot);
}

void SetCursorFile(uint32_t frameId, uint32_t fileId, const FrameCursorHotspot& hotspot) {
    FrameSetCursorFile(frameId, UiArtPath(fileId).path, &hotspot);
}

// The resting cursor: the slot's hand over an item, else the default arrow. Clearing the
// slot's own image (rather than copying the arrow into it) also lets go of a use mode's
// picture the cursor may still hold.
void RestCursor(const Slot& slot) {
    if (slot.itemId)
        SetCursorFile(slot.frameId, INV_CURSOR_SLOT, HOTSPOT_SLOT);
    else
        FrameClearCursor(slot.frameId);
}

void ShowItem(Slot& slot, uint32_t itemId) {
    // Sending the same item again changes nothing, which also preserves its trade mark.
    if (itemId == slot.itemId) return;
    slot.itemId = itemId;
    const GmCtlItemSetMsg set = {0, itemId, GM_CTL_ITEM_TYPE_ITEM};
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_SET_ITEM, (void*)&set, nullptr);
    // The mark was for the previous item. It goes before Rederive, so that the new item is not
    // drawn as a drag source.
    slot.tradeMark = 0;
    Rederive(slot);
    RestCursor(slot);
}

// Click points are reported in the parent's coordinates, since the parent is the one to act on
// them.
MathVec2 InParent(const Slot& slot, const MathVec2& point) {
    MathVec2 out = {};
    FrameMapPoint(&out, slot.frameId, &point, FrameGetParent(slot.frameId));
    return out;
}

// May be called repeatedly; the handle is cleared after closing, which UseMode requires before it
// starts the next mode.
void CloseOverlay(Slot& slot) {
    if (slot.overlay) HandleClose(HandleOf(slot.overlay));
    slot.overlay = nullptr;
}

// Undoes what MouseMove or UseMode set up. Cancel is true only when the slot stops a running drag
// itself; on FRAME_MSG_DRAG_END the drag is already over.
void EndDrag(Slot& slot, bool cancel) {
    ApplyFlags(slot, slot.flags & ~INV_SLOT_DRAGGING, true);
    CloseOverlay(slot);
    FrameDestroyDragFrame();
    // Comes after the overlay is closed, as the cursor may still show that picture.
    RestCursor(slot);
    if (cancel) FrameCancelDrag();
}

// The slot's art kind under an empty slot, and under a filled one only for the kinds drawn
// beneath an item (13 and 16); none while the item is away (dragged, in a use mode, in
// trade) or cannot be used here.
void DrawBackground(const Slot& slot, const FrameContentBuildMsg* m) {
    if (!m || !(m->layers & (1u << CONTENT_LAYER_BACKGROUND))) return;
    if ((slot.flags & (INV_SLOT_DRAGGING | INV_SLOT_UNUSABLE)) || slot.tradeMark || slot.artKind == INV_SLOT_ART_NONE)
        return;
    if (slot.itemId && slot.artKind != ART_FULL_A && slot.artKind != ART_FULL_B) return;
    ASSERT_TEXT(s_backgroundImageList, "s_backgroundImageList");
    // The art kind is used directly as the index into the image list.
    FrameContentAddImage(slot.frameId, &m->client, s_backgroundImageList, slot.artKind, CONTENT_LAYER_BACKGROUND,
                         nullptr);
}

void MouseDown(Slot& slot, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    const MathVec2 point = {m->x, m->y};
    // A double click does not count as a press, so its release reports no further click and moving
    // afterwards starts no drag.
    if (!(m->source & FRAME_POINTER_DOUBLE_CLICK)) {
        slot.press = point;
        slot.pressState |= PRESS_DOWN;
    } else if (slot.itemId) {
        MathVec2 at = InParent(slot, point);
        FrameNotifyParent(slot.frameId, INV_SLOT_NOTIFY_DOUBLE_CLICK, &at, nullptr);
    }
}

void MouseMove(Slot& slot, const FrameMouseMsg* m) {
    // Goes on only between the press and the start of a drag, so one press begins at most one
    // drag.
    if (!m || (slot.pressState & (PRESS_DOWN | PRESS_DRAGGING)) != PRESS_DOWN) return;
    const float dx = m->x - slot.press.x, dy = m->y - slot.press.y;
    // Squared lengths are compared, which needs no square root. Smaller movements still count as a
    // click.
    if (dx * dx + dy * dy < INV_SLOT_DRAG_DISTANCE * INV_SLOT_DRAG_DISTANCE) return;
    if (!slot.itemId || (slot.flags & INV_SLOT_LOCKED)) return;
    GmCtlItemImageParams image = {42, 0, slot.itemId, GM_CTL_ITEM_TYPE_ITEM};
    // The picture is held at its centre, half of 39 x 48.
    const MathVec2 size = {39.0f, 48.0f}, grab = {19.5f, 24.0f};
    FrameCreateDragFrame(0, GmCtlItemImageProc, &image, &size, &grab);
    const ItemCliData* data = Data(slot.itemId);
    // Bags travel under a type of their own because a target accepts them by whether they are
    // empty or full.
    const uint32_t type = data && data->type == ITEM_TYPE_BAG ? DRAG_TYPE_BAG : DRAG_TYPE_ITEM;
    // Press state and dragging flag are set before the drag begins, so a message it causes already
    // sees the slot as dragging.
    slot.pressState |= PRESS_DRAGGING;
    ApplyFlags(slot, slot.flags | INV_SLOT_DRAGGING, true);
    const uint32_t item = slot.itemId;
    // The payload is the item id. DragOver and Drop read it back as a uint32_t for every type
    // except a book.
    FrameBeginDrag(slot.frameId, FRAME_BUTTON_LEFT, 0, type, &item, sizeof(item));
}

void MouseUp(Slot& slot, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    // A click needs the release to be over the slot and no drag to have begun since the press.
    if (m->over && (slot.pressState & (PRESS_DOWN | PRESS_DRAGGING)) == PRESS_DOWN) {
        MathVec2 at = InParent(slot, {m->x, m->y});
        FrameNotifyParent(slot.frameId, INV_SLOT_NOTIFY_CLICK, &at, nullptr);
        if (slot.itemId) {
            uint32_t shown[2] = {slot.frameId, slot.itemId};
            FrameBroadcastMsg(UI_MSG_ITEM_TIP_SHOWN, shown, nullptr);
        }
    }
    // Reset even if the release was elsewhere, or the next movement would be taken for a drag.
    slot.pressState = 0;
}

// Starts a drag without a held button: it ends on the next press, which chooses the target. The
// item stays in place and is drawn as a drag source meanwhile.
void UseMode(Slot& slot, const InvSlotUseMode* mode) {
    ASSERT_TEXT(mode, "data");
    // Only one mode may run at a time; a second texture would overwrite the handle of the first
    // and leave it open.
    ASSERT_TEXT(!slot.overlay, "!m_dragOverlayTexture");
    // The sender closes its own handle after the message, so the slot needs one that lasts until
    // EndDrag. A mode without a texture leaves this null.
    slot.overlay = mode->texture ? GrTextureCreateAlias(mode->texture) : nullptr;
    ApplyFlags(slot, slot.flags | INV_SLOT_DRAGGING, true);
    const uint32_t item = slot.itemId;
    FrameBeginDrag(slot.frameId, FRAME_BUTTON_LEFT, FRAME_DRAG_END_ON_PRESS, mode->dragType, &item, sizeof(item));
}

// The cursor while the slot's drag is over a frame, by the drag type and that frame's answer.
void DragCursor(const Slot& slot, const FrameDragMsg* m) {
    if (!m) return;
    const uint32_t frameId = slot.frameId;
    bool refused = false;
    switch (m->value) {
    case DRAG_TYPE_ITEM:
    case DRAG_TYPE_BAG:
        refused = !m->result;
        SetCursorFile(frameId, refused ? INV_CURSOR_REFUSE : INV_CURSOR_ACCEPT, HOTSPOT_DRAG);
        break;
    case DRAG_TYPE_USE_APPLY:
    case DRAG_TYPE_USE_DYE:
    case DRAG_TYPE_USE_TOOL:
    case DRAG_TYPE_USE_TARGETED:
        refused = !m->result;
        SetCursorFile(frameId, INV_CURSOR_USE, HOTSPOT_DRAG);
        // The mode's picture replaces the general use cursor set just before.
        if (slot.overlay) FrameSetCursorTexture(frameId, slot.overlay);
        break;
    case DRAG_TYPE_USE_SALVAGE: {
        const uint32_t answer = (uint32_t)m->result;
        // Opening a bag counts as acceptable too, so that a salvage tool can be taken into a bag
        // to find its target.
        refused = answer != INV_SLOT_ANSWER_SALVAGE && answer != INV_SLOT_ANSWER_SALVAGE_ALT &&
                  answer != INV_SLOT_ANSWER_OPEN_BAG;
        const bool second = answer == INV_SLOT_ANSWER_SALVAGE;
        SetCursorFile(frameId, second ? INV_CURSOR_SALVAGE_SECOND : INV_CURSOR_SALVAGE_FIRST, HOTSPOT_DRAG);
        break;
    }
    default: FATAL_SWITCH(msg.code);
    }
    if (refused) FrameSetCursorArt(frameId, UiArtPath(INV_CURSOR_REFUSE_ART).path);
}

// Runs in the slot under the pointer: it computes the answer, returns it to the source for the
// cursor and lights up if there is one.
void DragOver(Slot& slot, const FrameDragMsg* m) {
    if (!m) return;
    // A book's payload is not an item id and must not be read as one.
    const uint32_t item = m->data && m->value != DRAG_TYPE_BOOK ? *(const uint32_t*)m->data : 0;
    const InvSlotState state = {slot.itemId, slot.flags, slot.equipMask};
    const uint32_t answer = InvSlotDragAnswer(state, m->value, item);
    if (m->resultOut) *m->resultOut = (int32_t)answer;
    // Remembered even when refused: the hover timer must know a bag for usable items is being
    // offered something it cannot take, so that hovering does not open it.
    if (m->value == DRAG_TYPE_ITEM || m->value == DRAG_TYPE_BAG) slot.hoveredItem = item;
    // Any answer lights the slot, including that of a bag which only opens.
    SetHighlight(slot, answer != 0);
}

// Plays the sound and leaves the applying to whoever receives the request.
void ApplyItem(uint32_t applied, uint32_t target) {
    const uint32_t f = Flags(applied);
    // The first matching bit decides: 0x10000 gives level 0, 0x100000 level 1, the needs-target
    // flag level 2, and an item with none of them level 3.
    const uint32_t level = f & 0x10000 ? 0 : f & 0x100000 ? 1 : f & FLAG_APPLY_NEEDS_TARGET ? 2 : 3;
    UiPlaySound(UiArtPath(ApplySoundOf(applied, level)).path, false);
    uint32_t request[4] = {0, level, target, applied};
    FrameBroadcastMsg(UI_MSG_INV_APPLY_ITEM, request, nullptr);
}

void Drop(Slot& slot, const FrameDragMsg* m) {
    // That answer means the bag under the pointer opens on hovering; nothing is put into it by
    // letting go.
    if (!m || (m->resultOut && *m->resultOut == (int32_t)INV_SLOT_ANSWER_OPEN_BAG)) return;
    const uint32_t item = m->data && m->value != DRAG_TYPE_BOOK ? *(const uint32_t*)m->data : 0;
    // Use modes need another valid item here; letting go over the item in use does nothing.
    const bool target = slot.itemId && slot.itemId != item && ItemCliValidate(slot.itemId);
    // Bit 0x4 of the modifiers asks for a split, which the bag pane turns into a question for the
    // quantity if the stack is large enough.
    InvSlotStore store = {item, (m->modifiers & 0x4) ? 1u : 0u};
    const InvSlotState state = {slot.itemId, slot.flags, slot.equipMask};
    switch (m->value) {
    case DRAG_TYPE_BOOK: FrameNotifyParent(slot.frameId, INV_SLOT_NOTIFY_BOOK, (void*)m->data, nullptr); break;
    case DRAG_TYPE_ITEM:
        // Equipping takes precedence over storing, in the same order as in InvSlotDragAnswer.
        if (FitsMask(state, item))
            FrameNotifyParent(slot.frameId, INV_SLOT_NOTIFY_EQUIP, (void*)(uintptr_t)item, nullptr);
        else if (slot.flags & INV_SLOT_ACCEPT_ITEM)
            FrameNotifyParent(slot.frameId, INV_SLOT_NOTIFY_STORE, &store, nullptr);
        break;
    case DRAG_TYPE_BAG: FrameNotifyParent(slot.frameId, INV_SLOT_NOTIFY_STORE, &store, nullptr); break;
    case DRAG_TYPE_USE_APPLY:
        if (target) ApplyItem(item, slot.itemId);
        break;
    case DRAG_TYPE_USE_DYE:
        if (!target) break;
        // An item of a type without an equipment slot is taken as another dye and mixed at once.
        // Equipment is only requested to be dyed, through a broadcast. The target test above
        // guarantees that the data exists.
        if (ItemCliGetTypeEquipSlot(Data(slot.itemId)->type) == ITEM_CLI_EQUIP_SLOT_NONE) {
            ItemCliMixDyes(slot.itemId, 1, &item);
            UiPlaySound(UiArtPath(INV_SOUND_DYE).path, false);
        } else {
            uint32_t request[2] = {item, slot.itemId};
            FrameBroadcastMsg(UI_MSG_INV_DYE_ITEM, request, nullptr);
        }
        break;
    case DRAG_TYPE_USE_TOOL:
        if (!target) break;
        ItemCliApplyItem(item, slot.itemId);
        UiPlaySound(UiArtPath(INV_SOUND_APPLY).path, false);
        break;
    case DRAG_TYPE_USE_SALVAGE: {
        if (!target) break;
        // The target comes first and the tool second, the reverse of the dye request. Receivers
        // hear of it before the item client is called.
        uint32_t request[2] = {slot.itemId, item};
        FrameBroadcastMsg(UI_MSG_INV_SALVAGE, request, nullptr);
        ItemCliApplyItemToInventory(item, ItemCliGetItemBagOwner(slot.itemId), slot.itemId);
        UiPlaySound(UiArtPath(INV_SOUND_APPLY).path, false);
        break;
    }
    default: break;
    }
    // The drop clears the highlight itself instead of relying on the drag to leave the slot.
    if (slot.dropHighlight) {
        slot.dropHighlight = 0;
        Rederive(slot);
    }
}

// Fires after a drag has rested on the slot for INV_SLOT_HOVER_SECONDS and tells the parent which
// item lies under it.
void Timer(Slot& slot, const FrameTimerMsg* m) {
    if (!m || m->timerId != TIMER_HOVER) return;
    if (BagKind(slot.itemId) == BAG_KIND_NEEDS_USABLE && slot.hoveredItem && !ItemCliIsUsable(slot.hoveredItem)) return;
    FrameNotifyParent(slot.frameId, INV_SLOT_NOTIFY_HOVER, (void*)(uintptr_t)slot.itemId, nullptr);
}

}  // namespace

// Works from its arguments alone. The marks and the highlight add up, while the frame and
// background bits are a choice in which the first matching case wins.
uint32_t InvSlotImageFlags(uint32_t slotFlags, uint32_t artKind, uint32_t itemId, bool dropHighlight, uint32_t tradeMark) {
    uint32_t image = 0;
    if (slotFlags & INV_SLOT_SHOW_COUNT) image |= GM_CTL_ITEM_FLAG_SHOW_COUNT;
    if (slotFlags & INV_SLOT_MARK) image |= GM_CTL_ITEM_FLAG_MARK_A;
    if (slotFlags & INV_SLOT_MARK_B) image |= GM_CTL_ITEM_FLAG_MARK_B;
    if (dropHighlight || (slotFlags & INV_SLOT_HIGHLIGHT)) image |= GM_CTL_ITEM_FLAG_HIGHLIGHT;
    if ((slotFlags & INV_SLOT_DRAGGING) || tradeMark) image |= GM_CTL_ITEM_FLAG_DRAG_SOURCE;
    if (slotFlags & INV_SLOT_TIP_BESIDE) image |= GM_CTL_ITEM_FLAG_TIP_BESIDE;
    // An item that is away keeps the flags gathered so far and gets none of the frame or
    // background ones.
    if (image & GM_CTL_ITEM_FLAG_DRAG_SOURCE) return image;
    if (slotFlags & INV_SLOT_UNUSABLE)
        image |= GM_CTL_ITEM_FLAG_SELECTED | GM_CTL_ITEM_FLAG_NO_BACKGROUND;
    else if (artKind == ART_FULL_A || artKind == ART_FULL_B)
        image |= GM_CTL_ITEM_FLAG_NO_FRAME | GM_CTL_ITEM_FLAG_NO_BACKGROUND;
    else if (!itemId && artKind != INV_SLOT_ART_NONE)
        image |= GM_CTL_ITEM_FLAG_NO_FRAME;
    return image;
}

// Decides without changing anything what a drop would do; 0 is a refusal. Opening a bag in use is
// the fallback, and a rule that applies to the drag type overrides it.
uint32_t InvSlotDragAnswer(const InvSlotState& slot, uint32_t dragType, uint32_t item) {
    uint32_t answer = 0;
    // The range test depends on the use types being numbered in a row from USE_APPLY to
    // USE_SALVAGE.
    const bool itemDrag = dragType == DRAG_TYPE_ITEM || dragType == DRAG_TYPE_BAG ||
                          (dragType >= DRAG_TYPE_USE_APPLY && dragType <= DRAG_TYPE_USE_SALVAGE);
    if (itemDrag && BagKind(slot.itemId) != ITEM_CLI_BAG_SLOT_NONE) answer = INV_SLOT_ANSWER_OPEN_BAG;
    const bool other = slot.itemId && slot.itemId != item && ItemCliValidate(slot.itemId);
    uint32_t rule = 0;
    switch (dragType) {
    // A book can only go into an empty slot.
    case DRAG_TYPE_BOOK: rule = slot.itemId ? 0u : (uint32_t)INV_SLOT_ANSWER_STORE; break;
    case DRAG_TYPE_ITEM:
        if (!item || !ItemCliValidate(item)) break;
        if (FitsMask(slot, item)) {
            rule = INV_SLOT_ANSWER_EQUIP;
        } else if (slot.flags & INV_SLOT_ACCEPT_ITEM) {
            const bool equipped = ItemCliGetEquipSlot(item) != ITEM_CLI_EQUIP_SLOT_NONE;
            // Dropping an item onto itself is no move. An equipped item is also refused by a
            // filled slot that carries the reject flag, while an empty slot with that flag still
            // takes it.
            if (item != slot.itemId && !(equipped && slot.itemId && (slot.flags & INV_SLOT_REJECT_EQUIPPED)))
                rule = INV_SLOT_ANSWER_STORE;
        }
        break;
    case DRAG_TYPE_BAG: {
        if (!item || item == slot.itemId || !ItemCliValidate(item)) break;
        uint32_t count = 0;
        BagKind(item, &count);
        // Empty and filled bags are allowed by separate flags: a bag with 3 items needs
        // INV_SLOT_ACCEPT_FULL_BAG, one with none INV_SLOT_ACCEPT_EMPTY_BAG.
        if (((slot.flags & INV_SLOT_ACCEPT_EMPTY_BAG) && !count) || ((slot.flags & INV_SLOT_ACCEPT_FULL_BAG) && count))
            rule = INV_SLOT_ANSWER_STORE;
        break;
    }
    case DRAG_TYPE_USE_APPLY:
        // The client has to allow the upgrade, and an item with the needs-target flag also
        // requires a target that takes restricted ones.
        if (other && ItemCliValidate(item) && ItemCliCanUpgrade(slot.itemId, item) &&
            (!(Flags(item) & FLAG_APPLY_NEEDS_TARGET) || (Flags(slot.itemId) & FLAG_TAKES_RESTRICTED)))
            rule = INV_SLOT_ANSWER_APPLY;
        break;
    case DRAG_TYPE_USE_DYE:
        if (GmDyeIsDyeable(slot.itemId)) rule = INV_SLOT_ANSWER_DYE;
        break;
    case DRAG_TYPE_USE_TOOL:
        if (other) rule = INV_SLOT_ANSWER_TOOL;
        break;
    case DRAG_TYPE_USE_SALVAGE:
        if (other) rule = SalvageAnswer(slot.itemId, item);
        break;
    default: break;
    }
    // Without a rule the fallback stands, so an item held over a bag in use that cannot take it
    // directly still gets the open-bag answer.
    if (rule) answer = rule;
    // A bag slot for usable items refuses what cannot be used there.
    if ((dragType == DRAG_TYPE_ITEM || dragType == DRAG_TYPE_BAG) && answer == INV_SLOT_ANSWER_STORE &&
        BagKind(slot.itemId) == BAG_KIND_NEEDS_USABLE && !ItemCliIsUsable(item))
        answer = 0;
    return answer;
}

// Messages to a null slot are ignored or passed on, except for the parent's requests, which assert
// that the slot exists.
void InvSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Slot* slot = GetSlot(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!slot, "!*hdr.param");
        slot = new Slot{INV_SLOT_ART_NONE, {}, nullptr, 0, hdr->frameId, 0, 0, 0, 0, 0, 0};
        *hdr->param = (uintptr_t)slot;
        // Paired with BackgroundsRemoveSlot on destruction; a missing call on either side would
        // release the shared list too early or never.
        BackgroundsAddSlot();
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ICON_DROPPED);
        FrameSetMouseFlags(hdr->frameId, 8, 0);
        FrameSetGamepadFlags(hdr->frameId, GAMEPAD_FLAGS, 0);
        // The item image runs as a class on this same frame, which is why the slot sends the image
        // messages to its own frame id.
        FramePushClass(hdr->frameId, GmCtlItemImageProc, 0);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ITEM_REMOVED);
        // Forced, since the flags are still 0 and would count as unchanged. The image class must
        // already be in place to receive them.
        Rederive(*slot);
        return;
    case FRAME_MSG_DESTROY:
        // A use mode still running when the slot goes (its pane closed mid-drag) lets go of
        // its picture.
        if (slot) {
            CloseOverlay(*slot);
            BackgroundsRemoveSlot();
        }
        delete slot;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (slot) DrawBackground(*slot, (const FrameContentBuildMsg*)p1);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (slot) MouseDown(*slot, (const FrameMouseMsg*)p1);
        return;
    case FRAME_MSG_MOUSE_MOVE:
        if (slot) MouseMove(*slot, (const FrameMouseMsg*)p1);
        break;
    case FRAME_MSG_MOUSE_UP:
        if (slot) MouseUp(*slot, (const FrameMouseMsg*)p1);
        return;
    case FRAME_MSG_DRAG_END:
        if (!slot) break;
        // The slot is back at rest before the parent is told, so the parent may change it or send
        // a new item in response.
        slot->pressState = 0;
        EndDrag(*slot, false);
        FrameNotifyParent(hdr->frameId, INV_SLOT_NOTIFY_DRAG_ENDED, nullptr, nullptr);
        return;
    case FRAME_MSG_DRAG_MOVE:
        if (slot) DragCursor(*slot, (const FrameDragMsg*)p1);
        return;
    case FRAME_MSG_DRAG_TARGET:
        if (!slot) break;
        // With data the drag has come onto the slot and the hover time starts. Without it the drag
        // has left, and timer, remembered item and highlight are all cleared.
        if (p1) {
            FrameSetTimer(hdr->frameId, TIMER_HOVER, INV_SLOT_HOVER_SECONDS);
        } else {
            FrameKillTimer(hdr->frameId, TIMER_HOVER);
            slot->hoveredItem = 0;
            SetHighlight(*slot, false);
        }
        return;
    case FRAME_MSG_DRAG_OVER:
        if (slot) DragOver(*slot, (const FrameDragMsg*)p1);
        return;
    case FRAME_MSG_DROP:
        if (slot) Drop(*slot, (const FrameDragMsg*)p1);
        return;
    case FRAME_MSG_TIMER:
        if (slot) Timer(*slot, (const FrameTimerMsg*)p1);
        return;
    case INV_SLOT_MSG_USE_MODE:
        ASSERT_TEXT(slot, "ptr");
        UseMode(*slot, (const InvSlotUseMode*)p1);
        return;
    case INV_SLOT_MSG_SET_ART:
        ASSERT_TEXT(slot, "ptr");
        slot->artKind = (uint32_t)(uintptr_t)p1;
        Rederive(*slot);
        return;
    case INV_SLOT_MSG_SET_MASK:
        ASSERT_TEXT(slot, "ptr");
        // No redraw follows, because the mask only affects drop rules and not the picture.
        slot->equipMask = (uint32_t)(uintptr_t)p1;
        return;
    case INV_SLOT_MSG_SET_FLAGS:
        ASSERT_TEXT(slot, "ptr");
        // The dragging flag is the slot's own; a parent's word never sets or clears it.
        ApplyFlags(*slot, ((uint32_t)(uintptr_t)p1 & ~INV_SLOT_DRAGGING) | (slot->flags & INV_SLOT_DRAGGING), false);
        return;
    case INV_SLOT_MSG_SET_KEY: FrameSendMsg(hdr->frameId, GM_CTL_ITEM_MSG_SET_HOTKEY, p1, nullptr); return;
    case INV_SLOT_MSG_SET_ITEM:
        ASSERT_TEXT(slot, "ptr");
        ShowItem(*slot, (uint32_t)(uintptr_t)p1);
        return;
    case INV_SLOT_MSG_SET_TRADE:
        ASSERT_TEXT(slot, "ptr");
        // Any value other than 0 draws the item as a drag source, as if it were away.
        slot->tradeMark = (uint32_t)(uintptr_t)p1;
        Rederive(*slot);
        return;
    case UI_MSG_ICON_DROPPED:
        // Every slot hears this message, but only the one showing that item redraws.
        if (slot && p1 && *(const uint32_t*)p1 == slot->itemId) FrameInvalidate(hdr->frameId);
        return;
    case UI_MSG_ITEM_REMOVED:
        // The item vanished while it was being dragged or used, so the slot ends the drag itself.
        // Slots that are not dragging leave the update to their parent.
        if (slot && slot->itemId && p1 && ((const uint32_t*)p1)[1] == slot->itemId && (slot->flags & INV_SLOT_DRAGGING))
            EndDrag(*slot, true);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
