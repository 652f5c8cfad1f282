// The dye window, its four dye slots and its preview figure.
#include "Game/Ui/Game/GmDye.h"

#include <iterator>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Color.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstItemColor.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/Item/GmItem.h"
#include "Game/Ui/Ui.h"

namespace {

// The item data the window reads: the type byte of a dye and the two flags it tests.
constexpr uint8_t ITEM_TYPE_DYE = 10;
constexpr uint32_t ITEM_FLAG_UNDYEABLE = 0x200;

constexpr uint32_t TEXT_APPLY = 56283, TEXT_CANCEL = 24, TEXT_NAME_SEPARATOR = 9;
constexpr uint32_t APPLY_STYLE = 0x40000, PREVIEW_STYLE = 0x1040;
constexpr uint32_t WARNING_COLOR = 0xFFFC423B;
constexpr uint32_t SIZE_W = 400, SIZE_H = 600;
constexpr uint32_t DRAG_ACCEPT = 3;
constexpr uint32_t DRAG_KIND_ITEM = 5;
constexpr uint32_t TINT_NONE = 0xFF808080;
constexpr uint32_t SLOT_MOUSE_FLAGS = 0x19, PREVIEW_MOUSE_FLAGS = 9;
constexpr uint32_t EQUIP_SLOT_COSTUME_BODY = 7, EQUIP_SLOT_COSTUME_HEAD = 8;
constexpr uint32_t VISIBLE_COSTUME_BODY = 0x20, VISIBLE_COSTUME_HEAD = 0x80;

// Gives null both for id 0 and for an id that ItemCliValidate rejects, so callers can pass an id
// whose item has gone and need only test the result.
const ItemCliData* Data(uint32_t itemId) { return itemId && ItemCliValidate(itemId) ? ItemCliGetData(itemId) : nullptr; }

bool IsDye(uint32_t itemId) {
    const ItemCliData* data = Data(itemId);
    return data && data->type == ITEM_TYPE_DYE;
}

// A dye's colour ids, lowest first, up to the first 0.
uint32_t Components(uint32_t dyeId) {
    // The 0 makes the result an empty colour list if the call writes nothing.
    uint32_t value = 0;
    ItemCliGetComponents(dyeId, &value);
    return value;
}

// Counts from the low end and stops at the first 0 digit: 0x53 gives 2, while 0x305 gives 1
// because the 3 lies behind a 0.
uint32_t CountIds(uint32_t packed) {
    uint32_t n = 0;
    for (; packed & 0xF; packed >>= 4) ++n;
    return n;
}

// --- Dye slot -------------------------------------------------------------------------------

struct DyeSlot {
    uint32_t frameId;
    // The whole flag word is kept here because GM_CTL_ITEM_MSG_SET_FLAGS is sent the full set, not
    // single bits.
    uint32_t flags;
    uint32_t dyeId;
};

// The frame's parameter word owns the object. It is 0 until FRAME_MSG_CREATE has stored one and
// again after FRAME_MSG_DESTROY, hence the null tests in the message handlers.
DyeSlot* GetSlot(const FrameMsgHdr* hdr) { return hdr->param ? (DyeSlot*)*hdr->param : nullptr; }

// Builds the tip from the names of the dye's colours, lowest id first, with the separator text
// between two names but not before the first.
void SlotUpdateTip(DyeSlot& slot) {
    if (!slot.dyeId) {
        FrameClearTip(slot.frameId);
        return;
    }
    Array<char16_t> text;
    bool first = true;
    for (uint32_t ids = Components(slot.dyeId); ids & 0xF; ids >>= 4) {
        if (!first) TextAppend(&text, TEXT_NAME_SEPARATOR);
        TextAppend(&text, ConstItemGetColorName(ids & 0xF));
        first = false;
    }
    // A dye without colours yields no text; clearing here removes the tip of the dye shown before
    // it.
    if (!text.Count()) {
        FrameClearTip(slot.frameId);
        return;
    }
    FrameSetTip(slot.frameId, 0, UiTipProc, text.Ptr(), StrBytes(text.Ptr()));
    const MathVec2 offset = {-20.0f, -20.0f};
    FrameSetTipPlacement(slot.frameId, 12, 3, &offset);
}

// Every change of the slot's dye goes through here, so that the stored id, the image, the flags
// and the tip stay in step. It does not tell the window; callers that must do so follow it with
// SlotNotify. Since it resends the flags, a bit changed in slot.flags beforehand takes effect with
// this call.
void SlotShow(DyeSlot& slot, uint32_t dyeId) {
    slot.dyeId = dyeId;
    const GmCtlItemSetMsg set = {0, dyeId, GM_CTL_ITEM_TYPE_ITEM};
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_SET_ITEM, (void*)&set, nullptr);
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_SET_FLAGS, (void*)(uintptr_t)slot.flags, nullptr);
    SlotUpdateTip(slot);
}

void SlotSetHighlight(DyeSlot& slot, bool on) {
    slot.flags = on ? slot.flags | GM_CTL_ITEM_FLAG_HIGHLIGHT : slot.flags & ~GM_CTL_ITEM_FLAG_HIGHLIGHT;
    FrameSendMsg(slot.frameId, GM_CTL_ITEM_MSG_SET_FLAGS, (void*)(uintptr_t)slot.flags, nullptr);
}

// Sends the id the slot holds at this moment, so it has to come after SlotShow.
void SlotNotify(DyeSlot& slot) {
    FrameNotifyParent(slot.frameId, GM_DYE_NOTIFY_SLOT, (void*)(uintptr_t)slot.dyeId, nullptr);
}

bool SlotAccepts(const FrameDragMsg* m) {
    if (!m || !m->data || (m->value != DRAG_KIND_ITEM && m->value != GM_DYE_DRAG_KIND)) return false;
    // For both accepted kinds the drag data begins with the item id, so one read serves a dye from
    // the inventory and one pulled out of a slot.
    const uint32_t itemId = *(const uint32_t*)m->data;
    // A dye with an empty colour list is refused, since it would fill a slot and add nothing to
    // the mix.
    return IsDye(itemId) && Components(itemId);
}

void SlotDragStart(DyeSlot& slot, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT || !slot.dyeId) return;
    // The drag image needs the dye's id, so it is made before SlotShow empties the slot.
    GmCtlItemImageParams image = {0x0A, 0, slot.dyeId, GM_CTL_ITEM_TYPE_ITEM};
    const MathVec2 size = {52.0f, 64.0f}, grab = {26.0f, 32.0f};
    FrameCreateDragFrame(0, GmCtlItemImageProc, &image, &size, &grab);
    // SlotShow zeroes slot.dyeId below; the copy keeps the id for the drag data.
    const uint32_t dyeId = slot.dyeId;
    // The dye leaves the slot at once: the drop may put it back into the same slot.
    slot.flags &= ~GM_CTL_ITEM_FLAG_HIGHLIGHT;
    SlotShow(slot, 0);
    FrameBeginDrag(slot.frameId, m->button, 0, GM_DYE_DRAG_KIND, &dyeId, sizeof(dyeId));
    SlotNotify(slot);
}

// --- Preview --------------------------------------------------------------------------------

struct Preview {
    uint32_t frameId;
    // The last mix received, kept so that an item dropped later is worn in it at once.
    uint32_t mix;
    uint32_t itemId;
};

Preview* GetPreview(const FrameMsgHdr* hdr) { return hdr->param ? (Preview*)*hdr->param : nullptr; }

// The costume slots share parts with ordinary ones: 7 with slot 2 (part 9), 8 with slot 4 (part
// 11). Callers check HasBodyPart first, because any slot above 8 runs into the assertion.
uint32_t BodyPart(uint32_t slot) {
    switch (slot) {
    case 0: return 7;
    case 1: return 8;
    case 2:
    case 7: return 9;
    case 3: return 10;
    case 4:
    case 8: return 11;
    case 5: return 12;
    case 6: return 13;
    default: break;
    }
    ASSERT_TEXT(false, "No valid case for switch variable 'slot'");
    return 0;
}

// An unknown item or id 0 gives ITEM_CLI_EQUIP_SLOT_NONE, which lies outside the slots
// PreviewDressOthers walks, so nothing is skipped there.
uint32_t ItemEquipSlot(uint32_t itemId) {
    const ItemCliData* data = Data(itemId);
    return data ? ItemCliGetTypeEquipSlot(data->type) : ITEM_CLI_EQUIP_SLOT_NONE;
}

// The slots the figure can show worn (BodyPart's cases). An item's type is the server's: a
// dyeable item may be of a type no slot takes.
bool HasBodyPart(uint32_t slot) { return slot <= 8; }

void PreviewDressOthers(const Preview& preview) {
    // The server can end the own inventory, or not have sent it yet, while the window is up:
    // there is nothing else to wear then.
    if (!ItemCliHasOwnInventory()) return;
    const uint32_t skip = ItemEquipSlot(preview.itemId);
    const uint32_t visible = CharCliGetVisibilityFlags();
    const uint32_t inventory = ItemCliGetInventoryOwner();
    for (uint32_t slot = 0; slot < ITEM_CLI_EQUIP_SLOT_NONE; ++slot) {
        // The previewed item's slot is left to PreviewDressItem. Once the item is forgotten, skip
        // is NONE and the loop covers that slot too, so the character's own equipment replaces the
        // item on the figure.
        if (slot == skip) continue;
        if (slot == EQUIP_SLOT_COSTUME_BODY && !(visible & VISIBLE_COSTUME_BODY)) continue;
        if (slot == EQUIP_SLOT_COSTUME_HEAD && !(visible & VISIBLE_COSTUME_HEAD)) continue;
        uint32_t state = 0;
        // The last field is the mix. It is 0 here, so only the previewed item is worn in the mixed
        // colour. Without an inventory owner, item 0 is sent for the slot.
        const GmDollItemMsg wear = {inventory ? ItemCliInventoryGetEquipped(inventory, slot, &state) : 0, slot, 0};
        FrameSendMsg(preview.frameId, DOLL_MSG_SET_ITEM, (void*)&wear, nullptr);
    }
}

void PreviewDressItem(const Preview& preview) {
    if (!preview.itemId) return;
    const uint32_t slot = ItemEquipSlot(preview.itemId);
    // PreviewAccepts filters dropped items, but the item given when the window is created comes
    // here unchecked, and BodyPart would assert on its slot.
    if (!HasBodyPart(slot)) {
        LogMsgA(LOG_ERROR, "Dye preview: item %u has equip slot %u, which the figure cannot wear; not shown",
                preview.itemId, slot);
        return;
    }
    const GmDollItemMsg wear = {preview.itemId, slot, preview.mix};
    FrameSendMsg(preview.frameId, DOLL_MSG_SET_ITEM, (void*)&wear, nullptr);
    const uint32_t part = BodyPart(slot);
    // The camera and the pose are given the same body part, so the figure turns its view to the
    // item being dyed.
    const GmDollCameraMsg camera = {1, 1, part};
    FrameSendMsg(preview.frameId, DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
    const GmDollPoseMsg pose = {part, 0};
    FrameSendMsg(preview.frameId, DOLL_MSG_POSE, (void*)&pose, nullptr);
}

// Needed when the item changes, because the slot it used to cover must be filled again; a new mix
// alone needs only PreviewDressItem.
void PreviewDress(const Preview& preview) {
    PreviewDressOthers(preview);
    PreviewDressItem(preview);
}

void PreviewTint(Preview& preview, uint32_t mix) {
    // Stored first, because PreviewDressItem reads the mix from the preview. The tint below is
    // sent even when there is no item.
    preview.mix = mix;
    PreviewDressItem(preview);
    const GmDollTintMsg tint = {GmDyeTint(mix), 0};
    FrameSendMsg(preview.frameId, DOLL_MSG_SET_TINT, (void*)&tint, nullptr);
}

void PreviewSetItem(Preview& preview, uint32_t itemId, bool notify) {
    // Must be set before PreviewDress, which derives the slot to skip from it.
    preview.itemId = itemId;
    PreviewDress(preview);
    if (notify) FrameNotifyParent(preview.frameId, GM_DYE_NOTIFY_PREVIEW, (void*)(uintptr_t)itemId, nullptr);
}

// Only inventory items count here, so a dye dragged out of a slot is refused by its drag kind. The
// null tests come first and guard the two reads of the item id.
bool PreviewAccepts(const FrameDragMsg* m) {
    return m && m->data && m->value == DRAG_KIND_ITEM && GmDyeIsDyeable(*(const uint32_t*)m->data) &&
           HasBodyPart(ItemEquipSlot(*(const uint32_t*)m->data));
}

// --- Window ---------------------------------------------------------------------------------

struct Dye {
    uint32_t frameId;
    // Derived from dyeId by UpdateMix; it goes stale if a slot entry is changed without calling
    // that.
    uint32_t mix;
    // The window's own record of what the slots show, updated by their notifications; 0 is an
    // empty slot. UpdateMix and Apply read this and do not ask the slots.
    uint32_t dyeId[GM_DYE_SLOTS];
    uint32_t itemId;
};

Dye* GetDye(const FrameMsgHdr* hdr) { return hdr->param ? (Dye*)*hdr->param : nullptr; }

// One result drives both the line and the button, so Apply is enabled exactly when no warning is
// shown.
void UpdateWarning(Dye& dye) {
    const uint32_t text = GmDyeWarningText(dye.itemId, dye.dyeId, dye.mix);
    CtlTextSetCodedText(FrameGetChild(dye.frameId, GM_DYE_CHILD_WARNING), TextCode(text));
    FrameEnable(FrameGetChild(dye.frameId, GM_DYE_CHILD_APPLY), text == GM_DYE_TEXT_NO_WARNING);
}

// Call after any change of dyeId. The mix is stored before UpdateWarning, which judges dye.mix.
void UpdateMix(Dye& dye) {
    dye.mix = GmDyeMix(dye.dyeId);
    FrameSendMsg(FrameGetChild(dye.frameId, GM_DYE_CHILD_PREVIEW), GM_DYE_PREVIEW_MSG_SET_MIX,
                 (void*)(uintptr_t)dye.mix, nullptr);
    UpdateWarning(dye);
}

void SlotChanged(Dye& dye, uint32_t slot, uint32_t dyeId) {
    ASSERT_TEXT(slot < std::size(dye.dyeId), "slot < arrsize(m_dyeId)");
    // Besides saving work, this ensures that the loop below cannot meet the dye in the target slot
    // itself.
    if (dye.dyeId[slot] == dyeId) return;
    if (dyeId) {
        // One stack never fills more slots than it holds dyes: counted in slot order, the copies
        // from the stack's size on give way to the new one.
        const uint32_t n = ItemCliGetQuantity(dyeId);
        uint32_t k = 0;
        for (uint32_t i = 0; i < GM_DYE_SLOTS; ++i) {
            if (dye.dyeId[i] != dyeId) continue;
            // With a stack of 2 already in slots 0 and 1 and a drop on slot 2, slot 0 stays (k =
            // 1) and slot 1 is emptied (k = 2), leaving two copies. With a stack of 1 the dye
            // simply moves to the new slot.
            if (++k >= n) {
                dye.dyeId[i] = 0;
                // The slot empties itself without notifying, so SlotChanged is not entered again
                // and the mix is computed once, after all entries are right.
                FrameSendMsg(FrameGetChild(dye.frameId, GM_DYE_CHILD_DYE1 + i), GM_DYE_SLOT_MSG_CLEAR, nullptr, nullptr);
            }
        }
    }
    dye.dyeId[slot] = dyeId;
    UpdateMix(dye);
}

void Apply(Dye& dye) {
    // Holds because the button is enabled only without a warning, and a missing item is the first
    // warning checked.
    ASSERT_TEXT(dye.itemId, "m_itemId");
    // Empty slots are squeezed out while the slot order is kept: dyes A, 0, B, 0 are sent as A, B
    // with count 2.
    uint32_t ids[GM_DYE_SLOTS];
    uint32_t count = 0;
    for (uint32_t id : dye.dyeId)
        if (id) ids[count++] = id;
    ItemCliMixDyes(dye.itemId, count, ids);
    UiPlaySound(UiArtPath(GM_DYE_SOUND_APPLY).path, false);
    // Comes last: the window's FRAME_MSG_DESTROY handler deletes dye, so nothing may use it
    // afterwards.
    FrameDestroy(dye.frameId);
}

void CreateDye(Dye& dye) {
    const uint32_t f = dye.frameId;
    const uint32_t apply = FrameCreate(f, APPLY_STYLE, GM_DYE_CHILD_APPLY, UiCtlBtnProc, (void*)TextCode(TEXT_APPLY), u"Apply");
    FrameSubclass(apply, UiCtlBtnProc, 1, 0);
    const uint32_t cancel = FrameCreate(f, 0, GM_DYE_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), u"Cancel");
    FrameSubclass(cancel, UiCtlBtnProc, 1, 0);
    static const char16_t* const SLOT_NAMES[GM_DYE_SLOTS] = {u"Dye1", u"Dye2", u"Dye3", u"Dye4"};
    for (uint32_t i = 0; i < GM_DYE_SLOTS; ++i) {
        // Only the first slot can start filled. The window has that id in dyeId[0] already, so the
        // slot need not report it.
        const uintptr_t first = i == 0 ? dye.dyeId[0] : 0;
        FrameCreate(f, 0, GM_DYE_CHILD_DYE1 + i, GmDyeSlotProc, (void*)first, SLOT_NAMES[i]);
    }
    FrameCreate(f, PREVIEW_STYLE, GM_DYE_CHILD_PREVIEW, GmDyePreviewProc, (void*)(uintptr_t)dye.itemId, u"Preview");
    const uint32_t warning = FrameCreate(f, 0, GM_DYE_CHILD_WARNING, CtlTextProc, nullptr, u"MixWarning");
    CtlSendMsg89(warning, (uintptr_t)&WARNING_COLOR);
    FrameApplyForm(f, u"GmView-Dye");
    FrameSetMaxSize(f, SIZE_W, SIZE_H);
    // Comes after all children exist, since it sends to the preview, the warning line and the
    // Apply button.
    UpdateMix(dye);
}

// Notification ids have meaning only per child: the 7 tested for the buttons is also the value of
// GM_DYE_NOTIFY_SLOT. The child code therefore has to be decided first.
void DyeNotify(Dye& dye, const FrameNotifyMsg* n) {
    switch (n->childCode) {
    case GM_DYE_CHILD_APPLY:
        if (n->notifyId == 7) Apply(dye);
        return;
    case GM_DYE_CHILD_CANCEL:
        if (n->notifyId == 7) FrameDestroy(dye.frameId);
        return;
    case GM_DYE_CHILD_PREVIEW:
        if (n->notifyId == GM_DYE_NOTIFY_PREVIEW) {
            // The preview has dressed the figure before it notifies, and the mix does not depend
            // on the item, so only the warning is worked out again.
            dye.itemId = (uint32_t)(uintptr_t)n->p1;
            UpdateWarning(dye);
        }
        return;
    default:
        // Child codes 2 to 5 become slots 0 to 3. This relies on the preview's code following
        // directly after the last slot's.
        if (n->childCode >= GM_DYE_CHILD_DYE1 && n->childCode < GM_DYE_CHILD_PREVIEW && n->notifyId == GM_DYE_NOTIFY_SLOT)
            SlotChanged(dye, n->childCode - GM_DYE_CHILD_DYE1, (uint32_t)(uintptr_t)n->p1);
        return;
    }
}

}  // namespace

bool GmDyeIsDyeable(uint32_t itemId) {
    const ItemCliData* data = Data(itemId);
    if (!data || data->type == ITEM_TYPE_DYE || (data->flags & ITEM_FLAG_UNDYEABLE)) return false;
    const uint32_t inventory = ItemCliGetItemBagOwner(itemId);
    return inventory && GmItemInventoryAgent(inventory) == CharCliAgentGetControlled();
}

// Dyes with colour lists 0x21 and 0x43 give 0x12 after the first and 0x1234 after the second. One
// more id, 5, would make it 0x2345: the earliest id drops out.
uint32_t GmDyeMix(const uint32_t dyes[4]) {
    uint32_t mix = 0;
    for (uint32_t i = 0; i < GM_DYE_SLOTS; ++i) {
        if (!dyes[i]) continue;
        for (uint32_t ids = Components(dyes[i]); ids & 0xF; ids >>= 4) mix = (mix << 4) | (ids & 0xF);
    }
    return mix & 0xFFFF;
}

// Each id has its own two bits, at twice its value, so lists compare equal whatever their order:
// 0x12 and 0x21 both give 0x14. A 0 digit is skipped and does not end the list as it does in
// CountIds.
uint32_t GmDyeCountColors(uint32_t packedIds) {
    uint32_t counts = 0;
    for (; packedIds; packedIds >>= 4) {
        const uint32_t id = packedIds & 0xF;
        if (!id || id >= ITEM_COLORS) continue;
        // Adding a fourth would carry into the bits of the next id.
        if (((counts >> (2 * id)) & 3) < 3) counts += 1u << (2 * id);
    }
    return counts;
}

// The checks run in order of priority and the first that applies wins, so later ones can count on
// an item and a mix that is not 0.
uint32_t GmDyeWarningText(uint32_t itemId, const uint32_t dyes[4], uint32_t mix) {
    if (!itemId) return GM_DYE_TEXT_NO_ITEM;
    if (!mix) return GM_DYE_TEXT_NO_COLOR;
    bool single = false, multi = false;
    for (uint32_t i = 0; i < GM_DYE_SLOTS; ++i) {
        if (!dyes[i]) continue;
        (CountIds(Components(dyes[i])) > 1 ? multi : single) = true;
    }
    if (single && multi) return GM_DYE_TEXT_MIXED_KINDS;
    // A single id is fine by itself, so only longer mixes are tested, each id against the lowest:
    // 0x333 is refused, 0x353 passes.
    if (CountIds(mix) > 1) {
        bool same = true;
        for (uint32_t ids = mix >> 4; ids & 0xF; ids >>= 4) same = same && (ids & 0xF) == (mix & 0xF);
        if (same) return GM_DYE_TEXT_ONE_COLOR;
    }
    const ItemCliData* data = Data(itemId);
    // Only an item marked as dyed is compared. The counts ignore order, so an item coloured 0x21
    // matches a mix of 0x12.
    if (data && (data->flags & ITEM_COLOR_FLAG_DYED) && GmDyeCountColors(data->color) == GmDyeCountColors(mix))
        return GM_DYE_TEXT_SAME_COLORS;
    return GM_DYE_TEXT_NO_WARNING;
}

uint32_t GmDyeTint(uint32_t mix) {
    ColorRgb8 colors[GM_DYE_SLOTS];
    uint32_t rgbCount = 0;
    for (uint32_t ids = mix; ids & 0xF; ids >>= 4) {
        // A mix from GmDyeMix is cut to 16 bits and so has at most four ids; a longer list would
        // overrun the array.
        ASSERT_TEXT(rgbCount < std::size(colors), "rgbCount < arrsize(rgbColor)");
        uint8_t bgr[3];
        ConstColorTransformToRgb(*ConstItemGetColorMaterial(ids & 0xF, 0), bgr);
        // The bytes arrive with blue first, so they are turned round for the colour struct.
        colors[rgbCount++] = {bgr[2], bgr[1], bgr[0]};
    }
    if (!rgbCount) return TINT_NONE;
    ColorRgb8 mixed = {};
    ColorAverageInverse(rgbCount, colors, &mixed);
    return 0xFF000000u | ((uint32_t)mixed.r << 16) | ((uint32_t)mixed.g << 8) | mixed.b;
}

void GmDyeSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    DyeSlot* slot = GetSlot(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!slot, "!*hdr.param");
        // p1 points to the create parameter, and the parameter is the dye's id itself, cast to a
        // pointer.
        const uint32_t first = p1 ? (uint32_t)*(const uintptr_t*)p1 : 0;
        slot = new DyeSlot{hdr->frameId, GM_CTL_ITEM_FLAG_NO_TIP, 0};
        *hdr->param = (uintptr_t)slot;
        // The image class has to be in place before SlotShow, whose messages are meant for it.
        FramePushClass(hdr->frameId, GmCtlItemImageProc, 0);
        SlotShow(*slot, first);
        FrameSetMouseFlags(hdr->frameId, SLOT_MOUSE_FLAGS, 0);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ITEM_REMOVED);
        return;
    }
    // Breaks instead of returning, so that FrameDefProc sees the destruction as well.
    case FRAME_MSG_DESTROY:
        delete slot;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (slot) SlotDragStart(*slot, (const FrameMouseMsg*)p1);
        return;
    case FRAME_MSG_DRAG_END: FrameDestroyDragFrame(); return;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (slot && SlotAccepts(m)) {
            if (m->resultOut) *m->resultOut = DRAG_ACCEPT;
            SlotSetHighlight(*slot, true);
        }
        return;
    }
    case FRAME_MSG_DRAG_TARGET:
        if (slot && !p1) SlotSetHighlight(*slot, false);
        return;
    case FRAME_MSG_DROP: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        // The drop is judged afresh and does not rely on an earlier FRAME_MSG_DRAG_OVER.
        if (!slot || !SlotAccepts(m)) return;
        slot->flags &= ~GM_CTL_ITEM_FLAG_HIGHLIGHT;
        SlotShow(*slot, *(const uint32_t*)m->data);
        SlotNotify(*slot);
        return;
    }
    case GM_DYE_SLOT_MSG_CLEAR:
        if (slot) SlotShow(*slot, 0);
        return;
    case UI_MSG_ITEM_REMOVED:
        // The second word of the message is the removed item's id. Removals of other items reach
        // the slot too and are ignored.
        if (slot && slot->dyeId && p1 && ((const uint32_t*)p1)[1] == slot->dyeId) {
            SlotShow(*slot, 0);
            SlotNotify(*slot);
        }
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmDyePreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Preview* preview = GetPreview(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!preview, "!*hdr.param");
        preview = new Preview{hdr->frameId, 0, p1 ? (uint32_t)*(const uintptr_t*)p1 : 0};
        *hdr->param = (uintptr_t)preview;
        FramePushClass(hdr->frameId, GmDollProc, 0);
        CpsSummary summary = {};
        CpsPlayerGetSummary(nullptr, &summary);
        FrameSendMsg(hdr->frameId, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)summary.appearance, nullptr);
        // Needs the figure class pushed above, since dressing works by messages to it.
        PreviewDress(*preview);
        FrameSetMouseFlags(hdr->frameId, PREVIEW_MOUSE_FLAGS, 0);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ITEM_REMOVED);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete preview;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (PreviewAccepts(m) && m->resultOut) *m->resultOut = DRAG_ACCEPT;
        return;
    }
    case FRAME_MSG_DROP: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (preview && PreviewAccepts(m)) PreviewSetItem(*preview, *(const uint32_t*)m->data, true);
        return;
    }
    case GM_DYE_PREVIEW_MSG_SET_MIX:
        ASSERT_TEXT(preview, "ptr");
        PreviewTint(*preview, (uint32_t)(uintptr_t)p1);
        return;
    case GM_DYE_PREVIEW_MSG_FORGET:
        // No notification, unlike the removal below, where the window has to learn that its item
        // is gone.
        if (preview) PreviewSetItem(*preview, 0, false);
        return;
    case UI_MSG_ITEM_REMOVED:
        if (preview && preview->itemId && p1 && ((const uint32_t*)p1)[1] == preview->itemId)
            PreviewSetItem(*preview, 0, true);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmDyeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Dye* dye = GetDye(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!dye, "!*hdr.param");
        // Two steps: p1 points to the create parameter, which is itself a pointer to GmDyeParams
        // and may be null.
        const GmDyeParams* params = p1 ? *(const GmDyeParams* const*)p1 : nullptr;
        dye = new Dye{hdr->frameId, 0, {params ? params->firstDyeId : 0, 0, 0, 0}, params ? params->itemId : 0};
        *hdr->param = (uintptr_t)dye;
        // The object is stored before the children are made, so a notification from one of them
        // already finds it.
        CreateDye(*dye);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete dye;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY:
        if (dye && p1) {
            DyeNotify(*dye, (const FrameNotifyMsg*)p1);
            return;
        }
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
