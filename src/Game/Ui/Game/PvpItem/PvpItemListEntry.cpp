// One entry of a PvP item or upgrade list: its image, name and description, the colours that
// say it is locked or out of the agent's reach, and the press that selects it.
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/PvpItem/PvpItemInt.h"
#include "Game/Ui/Game/PvpItem/PvpItemList.h"
#include "Game/Ui/Ui.h"

namespace {

constexpr uint32_t NAME_STYLE = 0x20300, DESCRIPTION_STYLE = 0x40300;
constexpr uint32_t IMAGE_FLAGS = GM_CTL_ITEM_FLAG_NO_BACKGROUND,
                   IMAGE_FLAGS_LOCKED = GM_CTL_ITEM_FLAG_NO_BACKGROUND | GM_CTL_ITEM_FLAG_HIDDEN_ICON;
constexpr uint32_t NAME_DETAIL = 256;
constexpr uint32_t SOUND_PRESS = 175330;
constexpr float INSET = 4.0f, TEXT_WIDTH = 220.0f;
constexpr uint32_t HIGHLIGHT_LAYER = 1;

// One entry's record, owned by its frame and freed on destroy. The frame holds the pointer twice:
// in the procedure's param, and as user data so that the list can read the state from a frame id.
// Refresh derives the flags and colours, and the sort and Select rely on those stored values.
struct Entry {
    uint32_t frameId;
    uint32_t agent;
    uint32_t slot;
    uint32_t code;
    uint32_t kind;
    // Stays 0 for every other entry, which Refresh relies on when it tests for "none".
    uint32_t equipped;  // the special item entry's item
    bool selected;
    bool locked;
    bool unmet;
    uint32_t nameColor, descriptionColor;
};

Entry* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Entry*)*hdr->param : nullptr; }
Entry* FromFrame(uint32_t frame) { return frame ? (Entry*)FrameGetUserData(frame) : nullptr; }

// Whether the agent meets the PvP item's attribute requirement; an item without one is met.
bool RequirementMet(uint32_t agent, uint32_t index, bool* hasRequirement) {
    uint32_t attribute = 0, rank = 0;
    *hasRequirement = ItemCliGetPvpItemAttribute(index, &attribute, &rank);
    if (!*hasRequirement) return true;
    const CharCliAttribEntry* entry = CharCliAttribGet(agent, attribute);
    // An attribute the agent lacks counts as unmet. The rank itself is enough: a requirement of 9
    // is met at 9 but not at 8.
    return entry && entry->value >= rank;
}

void SetText(uint32_t frame, const char16_t* text, uint32_t color) {
    // A null text becomes an empty one, so a label does not keep the words of an earlier refresh.
    CtlTextSetCodedText(frame, text ? text : u"");
    CtlSendMsg89(frame, (uintptr_t)&color);
}

// Rebuilds everything the entry shows from its kind and code. Code 0 means the worn item in an
// item list and no upgrade in an unlock list. It must run again whenever unlocks, attributes or
// equipment change, since nothing is recomputed on reading.
void Refresh(Entry& e) {
    const uint32_t f = e.frameId;
    GmCtlItemSetMsg image = {0, e.code, e.kind == PVP_ITEM_LIST_UNLOCKS ? GM_CTL_ITEM_TYPE_PVP_UNLOCK : GM_CTL_ITEM_TYPE_PVP_ITEM};
    const char16_t* name = nullptr;
    const char16_t* description = nullptr;
    e.locked = e.unmet = false;
    if (e.kind == PVP_ITEM_LIST_UNLOCKS) {
        if (e.code) {
            // Only unlocks with a real code can be locked, so the "no upgrade" entry is always
            // selectable.
            e.locked = PvpItemIsLocked(e.code);
            ItemCliGetPvpUnlockName(e.code, 0, 0, nullptr, &name, &description);
        }
    } else if (e.code) {
        bool has = false;
        e.unmet = !RequirementMet(e.agent, e.code, &has);
        ItemCliGetPvpItemName(e.code, 0, &name, &description);
    } else {
        const uint32_t inventory = PvpItemAgentInventory(e.agent);
        uint32_t state = 0;
        // Without an inventory or a valid slot no lookup is made, and the entry falls through to
        // the "none" text.
        e.equipped = inventory && e.slot < PVP_ITEM_SLOT_NONE ? ItemCliInventoryGetEquipped(inventory, e.slot, &state) : 0;
        // Replaces the PvP item image chosen above, because the worn item is identified by its
        // item id and not by a table index.
        image = {0, e.equipped, GM_CTL_ITEM_TYPE_ITEM};
        if (e.equipped) ItemCliGetNameNoExtra(e.equipped, NAME_DETAIL, 0, &name, &description);
    }
    // True for an empty slot and also for the "no upgrade" entry, whose equipped is never set.
    if (!e.code && !e.equipped) {
        name = TextCode(PVP_ITEM_TEXT_NONE);
        description = nullptr;
    }
    const uint32_t picture = FrameGetChild(f, PVP_ITEM_ENTRY_CHILD_IMAGE);
    FrameSendMsg(picture, GM_CTL_ITEM_MSG_SET_ITEM, &image, nullptr);
    FrameSendMsg(picture, GM_CTL_ITEM_MSG_SET_FLAGS, (void*)(uintptr_t)(e.locked ? IMAGE_FLAGS_LOCKED : IMAGE_FLAGS), nullptr);
    // An unmet requirement dims only the name and leaves the entry selectable; a lock greys the
    // description too and disables the frame.
    e.nameColor = e.locked ? PVP_ITEM_COLOR_NAME_LOCKED : e.unmet ? PVP_ITEM_COLOR_NAME_UNMET : PVP_ITEM_COLOR_NAME;
    e.descriptionColor = e.locked ? PVP_ITEM_COLOR_DESCRIPTION_LOCKED : PVP_ITEM_COLOR_DESCRIPTION;
    SetText(FrameGetChild(f, PVP_ITEM_ENTRY_CHILD_NAME), name, e.nameColor);
    SetText(FrameGetChild(f, PVP_ITEM_ENTRY_CHILD_DESCRIPTION), description, e.descriptionColor);
    FrameEnable(f, !e.locked);
    // An entry that turns out locked drops its mark, as SET_SELECTED is ignored while it is
    // locked.
    if (e.locked) e.selected = false;
    FrameInvalidate(f);
}

void Create(Entry& e) {
    const uint32_t f = e.frameId;
    // Set before the entry can be sorted or selected, since PvpItemEntryGetState finds the record
    // through it.
    FrameSetUserData(f, (uintptr_t)&e);
    const bool upgrade = e.kind == PVP_ITEM_LIST_UNLOCKS;
    const float w = upgrade ? 26.0f : 52.0f, h = upgrade ? 32.0f : 64.0f;
    // An item entry is 64 + 8 = 72 high and 52 + 220 + 12 = 284 wide; an unlock entry is 40 by
    // 258.
    const float height = h + 2 * INSET;
    FrameSetHeight(f, height);
    FrameSetDefSize(f, (uint32_t)(w + TEXT_WIDTH + 3 * INSET), (uint32_t)height);
    GmCtlItemImageParams params = {IMAGE_FLAGS, 0, 0, GM_CTL_ITEM_TYPES};
    const uint32_t picture = FrameCreate(f, 0, PVP_ITEM_ENTRY_CHILD_IMAGE, GmCtlItemImageProc, &params, nullptr);
    FrameSetMouseFlags(picture, 0, 0);
    const MathVec2 imageAt = {INSET, INSET}, imageSize = {w, h};
    FrameSetRect(picture, &imageAt, &imageSize);
    const uint32_t name = FrameCreate(f, NAME_STYLE, PVP_ITEM_ENTRY_CHILD_NAME, CtlTextProc, nullptr, nullptr);
    const uint32_t description =
        FrameCreate(f, DESCRIPTION_STYLE, PVP_ITEM_ENTRY_CHILD_DESCRIPTION, CtlTextProc, nullptr, nullptr);
    // The two text rows split the image's height: 32 each for an item, 16 for an unlock. An item's
    // name sits at (60, 36) and its description at (60, 4).
    const float half = (height - 2 * INSET) / 2;
    const MathVec2 nameAt = {w + 2 * INSET, INSET + half}, descriptionAt = {w + 2 * INSET, INSET},
                   textSize = {TEXT_WIDTH, half};
    FrameSetRect(name, &nameAt, &textSize);
    FrameSetRect(description, &descriptionAt, &textSize);
    Refresh(e);
    // Every entry subscribes, whatever its kind; OnEquipment drops the messages that do not
    // concern it.
    FrameSubscribeMsg(f, UI_MSG_ITEM_EQUIPPED);
    FrameSubscribeMsg(f, UI_MSG_ITEM_REMOVED);
    FrameSubscribeMsg(f, UI_MSG_ITEM_UNEQUIPPED);
}

// The special item entry follows what the agent wears in its slot.
void OnEquipment(Entry& e, uint32_t msg, const uint32_t* record) {
    if (e.kind != PVP_ITEM_LIST_ITEMS || e.code || !record) return;
    // Any equip may fill this slot, so it always refreshes. A removal matters only when the
    // record's second value is the item now shown.
    if (msg == UI_MSG_ITEM_EQUIPPED || record[1] == e.equipped) Refresh(e);
}

void Press(Entry& e, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT || e.locked) return;
    UiPlaySound(UiArtPath(SOUND_PRESS).path, false);
    // The entry does not mark itself. The list decides in Select and answers with SET_SELECTED,
    // which keeps a single entry marked.
    FrameNotifyParent(e.frameId, PVP_ITEM_ENTRY_NOTIFY_PRESSED, (void*)(uintptr_t)e.code, nullptr);
}

}  // namespace

// The frame must belong to an entry, because its user data is cast without a type check. On false,
// out is left untouched, so callers zero it first.
bool PvpItemEntryGetState(uint32_t entryFrame, PvpItemEntryState* out) {
    const Entry* e = FrameIsValid(entryFrame) ? FromFrame(entryFrame) : nullptr;
    if (!e) return false;
    *out = {e->code, e->locked, e->unmet, e->selected, e->nameColor};
    return true;
}

void PvpItemEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Entry* e = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!e, "!*hdr.param");
        const PvpItemEntryParams* params = p1 ? *(const PvpItemEntryParams* const*)p1 : nullptr;
        ASSERT(params);
        // The flags and colours are placeholders until Create calls Refresh.
        e = new Entry{hdr->frameId, params->agent, params->slot, params->index, params->kind, 0, false, false, false, 0, 0};
        *hdr->param = (uintptr_t)e;
        Create(*e);
        break;
    }
    case FRAME_MSG_DESTROY:
        // Cleared before the delete, so a state query by frame id finds null and not a freed
        // record.
        FrameSetUserData(hdr->frameId, 0);
        delete e;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The highlight is drawn from selected at build time, which is why each change of it is
        // followed by FrameInvalidate.
        if (e && m) UiArtAddHighlight(e->frameId, &m->client, HIGHLIGHT_LAYER, e->selected, false, nullptr);
        break;
    }
    case FRAME_MSG_MOUSE_DOWN:
        if (e) Press(*e, (const FrameMouseMsg*)p1);
        return;
    case PVP_ITEM_ENTRY_MSG_GET_CODE:
        if (e && p2) *(uint32_t*)p2 = e->code;
        return;
    case PVP_ITEM_ENTRY_MSG_SET_SELECTED:
        if (!e || e->locked) return;
        e->selected = p1 != nullptr;
        FrameInvalidate(e->frameId);
        return;
    case PVP_ITEM_ENTRY_MSG_REFRESH:
        if (e) Refresh(*e);
        return;
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_REMOVED:
    case UI_MSG_ITEM_UNEQUIPPED:
        if (e) OnEquipment(*e, hdr->msgId, (const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
