// The stylist's turning figure, its choice pickers and their small figures.
#include <algorithm>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Composite/Composite.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmHairStyle.h"

namespace {

constexpr uint32_t PREVIEW_TINT = 0xFF808080, PREVIEW_MOUSE_FLAGS = 9;
constexpr uint32_t VIEW_STYLE = 0xA000, ITEM_STYLE = 0x1040;
constexpr uint32_t POSE_KIND = 3, CAMERA_NONE = 14;
constexpr float TRANSITION_SECONDS = 1.0f, TRANSITION_STEP = 0.01f;
constexpr uint32_t TIMER_TRANSITION = 1;
constexpr uint32_t EQUIP_SLOTS = 9, EQUIP_SLOT_COSTUME_BODY = 7, EQUIP_SLOT_COSTUME_HEAD = 8;
constexpr uint32_t VISIBLE_COSTUME_BODY = 0x20, VISIBLE_COSTUME_HEAD = 0x80;
constexpr uint8_t ITEM_TYPE_HELM = 16, ITEM_TYPE_COSTUME_HELM = 45;
constexpr uint32_t ART_SELECTED = 257163, ART_ITEM = 144524, ART_TEX_OP = 7, ART_FLAGS = 26;
constexpr uint32_t LAYER_SELECTED = 8, LAYER_ITEM = 9;
constexpr float SELECTED_GROW = 4.0f;

uint32_t Value(const void* p) { return (uint32_t)(uintptr_t)p; }

void Put(uint32_t& appearance, uint32_t field, uint32_t value) {
    appearance = (appearance & ~CharCliAppearancePack(field, 0xFFFFFFFFu)) | CharCliAppearancePack(field, value);
}

// --- A fading figure: message 93 from 0 to 1 over a second in small timer steps. ---------

struct Fade {
    // Starts at the full time, meaning no fade is under way; FadeStart sets it back to 0.
    float elapsed = TRANSITION_SECONDS;
};

// Makes the figure fully transparent and starts the fade over, even when one is running. The old
// timer is killed first so that two chains of steps do not run side by side; FadeStep carries on
// from the first timer message.
void FadeStart(uint32_t frame, Fade& fade) {
    fade.elapsed = 0.0f;
    const float zero = 0.0f;
    FrameSendMsg(frame, DOLL_MSG_SET_OPACITY, (void*)&zero, nullptr);
    FrameKillTimer(frame, TIMER_TRANSITION);
    FrameSetTimer(frame, TIMER_TRANSITION, TRANSITION_STEP);
}

void FadeStep(uint32_t frame, Fade& fade, const FrameTimerMsg* m) {
    if (!m || m->timerId != TIMER_TRANSITION) return;
    fade.elapsed += m->elapsed;
    float progress = fade.elapsed / TRANSITION_SECONDS;
    if (progress > 1.0f) progress = 1.0f;
    FrameSendMsg(frame, DOLL_MSG_SET_OPACITY, (void*)&progress, nullptr);
    if (progress < 1.0f) FrameSetTimer(frame, TIMER_TRANSITION, TRANSITION_STEP);
}

// --- Preview -------------------------------------------------------------------------------

struct Preview {
    uint32_t frameId;
    // Entries still at -1 keep the player's own feature, because GmHairStyleComposeAppearance
    // skips them.
    GmHairStyleChoice choice;
    bool sexToggle;
    bool helm;
    Fade fade;
};

Preview* GetPreview(const FrameMsgHdr* hdr) { return hdr->param ? (Preview*)*hdr->param : nullptr; }

uint32_t PlayerAppearance() {
    CpsSummary summary = {};
    CpsPlayerGetSummary(nullptr, &summary);
    return summary.appearance;
}

// Puts the player's equipment and the composed look on the figure. The look is built from the
// player's appearance each time, so repeated calls with sexToggle set do not flip the sex back and
// forth. The first dressing, size changes and equipment changes pass false for restart and so
// leave the fade alone.
void Dress(Preview& p, bool restart) {
    const uint32_t f = p.frameId;
    const uint32_t visible = CharCliGetVisibilityFlags();
    const uint32_t inventory = ItemCliGetInventoryOwner();
    for (uint32_t slot = 0; slot < EQUIP_SLOTS; ++slot) {
        if (slot == EQUIP_SLOT_COSTUME_BODY && !(visible & VISIBLE_COSTUME_BODY)) continue;
        if (slot == EQUIP_SLOT_COSTUME_HEAD && !(visible & VISIBLE_COSTUME_HEAD)) continue;
        uint32_t state = 0;
        // An empty slot or a missing inventory is sent as item 0 and not skipped, so a slot
        // emptied since the last call is cleared on the figure too.
        const GmDollItemMsg wear = {inventory ? ItemCliInventoryGetEquipped(inventory, slot, &state) : 0, slot, 0};
        FrameSendMsg(f, DOLL_MSG_SET_ITEM, (void*)&wear, nullptr);
    }
    // This has to follow the loop above, which has just sent the worn headgear; done earlier, the
    // head would end up covered again. Both the costume helm's slot and the ordinary helm's slot
    // are emptied.
    if (!p.helm) {
        for (uint8_t type : {ITEM_TYPE_COSTUME_HELM, ITEM_TYPE_HELM}) {
            const uint32_t slot = ItemCliGetTypeEquipSlot(type);
            if (slot >= EQUIP_SLOTS) continue;
            const GmDollItemMsg bare = {0, slot, 0};
            FrameSendMsg(f, DOLL_MSG_SET_ITEM, (void*)&bare, nullptr);
        }
    }
    const uint32_t look = GmHairStyleComposeAppearance(PlayerAppearance(), p.choice, p.sexToggle);
    FrameSendMsg(f, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)look, nullptr);
    if (restart) FadeStart(f, p.fade);
}

// GmDollProc is pushed before the first DOLL_MSG goes out, since those messages are meant for it.
// With the choices at -1 the figure first shows the player's own features, and the two
// subscriptions at the end have it dressed again when equipment changes.
void PreviewCreate(const FrameMsgHdr* hdr) {
    const uint32_t f = hdr->frameId;
    Preview* p = new Preview{f, {-1, -1, -1, -1, -1}, false, false, {}};
    *hdr->param = (uintptr_t)p;
    FramePushClass(f, UiCtlFrameArtProc, 1);
    FramePushClass(f, GmDollProc, 0);
    FrameSendMsg(f, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)PlayerAppearance(), nullptr);
    Dress(*p, false);
    FrameSetMouseFlags(f, PREVIEW_MOUSE_FLAGS, 0);
    const GmDollTintMsg tint = {PREVIEW_TINT, 0};
    FrameSendMsg(f, DOLL_MSG_SET_TINT, (void*)&tint, nullptr);
    const GmDollCameraMsg camera = {1, 1, CAMERA_NONE};
    FrameSendMsg(f, DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
    const GmDollPoseMsg pose = {POSE_KIND, 1};
    FrameSendMsg(f, DOLL_MSG_POSE, (void*)&pose, nullptr);
    FrameSubscribeMsg(f, UI_MSG_ITEM_EQUIPPED);
    FrameSubscribeMsg(f, UI_MSG_ITEM_UNEQUIPPED);
}

// --- Picker item ---------------------------------------------------------------------------

struct Item {
    uint32_t frameId;
    bool selected;
    Fade fade;
};

Item* GetItem(const FrameMsgHdr* hdr) { return hdr->param ? (Item*)*hdr->param : nullptr; }

// Records the state that ItemContent reads, recolours the figure, and invalidates the frame so
// that its background is built again with the other art.
void ItemSelect(Item& item, bool selected) {
    item.selected = selected;
    const GmDollTintMsg tint = {selected ? GM_HAIR_TINT_SELECTED : GM_HAIR_TINT_ITEM, 0};
    FrameSendMsg(item.frameId, DOLL_MSG_SET_TINT, (void*)&tint, nullptr);
    FrameInvalidate(item.frameId);
}

// A selected item draws its art 4 units beyond the client area on each side, so a client of 60 by
// 60 gets 68 by 68, and it uses a different layer from the others.
void ItemContent(const Item& item, const FrameContentBuildMsg* m) {
    if (!m) return;
    MathRect rect = m->client;
    if (item.selected) {
        rect.x0 -= SELECTED_GROW;
        rect.y0 -= SELECTED_GROW;
        rect.x1 += SELECTED_GROW;
        rect.y1 += SELECTED_GROW;
    }
    FrameContentAddArtGrid(item.frameId, &rect, UiArtPath(item.selected ? ART_SELECTED : ART_ITEM).path, {32, 32},
                           ART_TEX_OP, ART_FLAGS, item.selected ? LAYER_SELECTED : LAYER_ITEM, nullptr);
}

// --- Picker --------------------------------------------------------------------------------

struct Picker {
    uint32_t frameId;
    uint32_t base;
    // -1 until the window selects something; the index outlives a rebuild so that the mark can be
    // put back.
    int32_t selected;
    // Loops over the items therefore run up to and including this value, and 0 still means one
    // item.
    uint32_t iconCount;  // the largest index
    uint32_t kind;
};

Picker* GetPicker(const FrameMsgHdr* hdr) { return hdr->param ? (Picker*)*hdr->param : nullptr; }

uint32_t List(const Picker& p) { return CtlViewGetPage(FrameGetChild(p.frameId, 0)); }
uint32_t ItemFrame(const Picker& p, uint32_t index) { return CtlFrameListGetItemFrameId(List(p), index); }

// Where the choice has room in the appearance: faces and colours below 32, styles below 64.
bool Fits(uint32_t kind, uint32_t index) { return index < (kind == GM_HAIR_FIELD_HAIR_STYLE ? 64u : 32u); }

// Gives each item the base appearance with its own index in the picker's field, so item 5 of the
// face picker shows the player with face 5. It must run again whenever the base, the kind or the
// items change, and it restarts the fade of each figure.
void PickerRefresh(Picker& p) {
    const uint32_t profession = CharCliAppearanceUnpack(GM_HAIR_FIELD_PROFESSION, p.base);
    const uint32_t sex = CharCliAppearanceUnpack(GM_HAIR_FIELD_SEX, p.base);
    for (uint32_t i = 0; i <= p.iconCount; ++i) {
        const uint32_t item = ItemFrame(p, i);
        if (!item) continue;
        uint32_t look = p.base;
        // An index too large for the field is not packed in, so such an item shows the base's own
        // value.
        if (Fits(p.kind, i)) Put(look, p.kind, i);
        if (p.kind == GM_HAIR_FIELD_HAIR_COLOR) {
            // Colours are shown on a style that does not hide them: for profession 3 and sex 0,
            // style 6 becomes 3 in these figures. The base and the style the player chose are not
            // changed.
            const uint32_t style = CharCliAppearanceUnpack(GM_HAIR_FIELD_HAIR_STYLE, look);
            Put(look, GM_HAIR_FIELD_HAIR_STYLE, GmHairStyleFixHairForColor(profession, sex, style));
        }
        FrameSendMsg(item, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)look, nullptr);
        const GmDollPoseMsg pose = {POSE_KIND, 1};
        FrameSendMsg(item, DOLL_MSG_POSE, (void*)&pose, nullptr);
        if (Item* record = (Item*)FrameGetUserData(item)) FadeStart(item, record->fade);
    }
}

// The small figures stand in one row, each a square as high as the row; the list's own
// layout stacks them as lines, and a figure asks for no height, so none would show.
void RowMeasure(const Array<uint32_t>* items, void* args) {
    FrameMeasureMsg* m = (FrameMeasureMsg*)args;
    // A negative height counts as 0; at a height of 50, six items ask for 300 by 50.
    const float side = std::max(m->availH, 0.0f);
    *m->result = {side * (float)items->Count(), side};
}

// Has to match RowMeasure: item i starts at i times the height without a gap, so at a height of 50
// the third item stands at 100. An invalid frame is skipped, but its place in the row stays empty.
void RowPlace(const Array<uint32_t>* items, void* args) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)args;
    const MathVec2 size = {m->clientH, m->clientH};
    for (uint32_t i = 0; i < items->Count(); ++i) {
        const MathVec2 at = {m->clientH * (float)i, 0.0f};
        if (FrameIsValid((*items)[i])) FrameSetRect((*items)[i], &at, &size);
    }
}

// The new items know nothing of the selection, so the mark is sent again to the remembered index,
// and PickerRefresh then gives every item its look. The index i passed when adding an item is what
// comes back as childCode when it is pressed.
void PickerRebuild(Picker& p) {
    const uint32_t list = List(p);
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    for (uint32_t i = 0; i <= p.iconCount; ++i) CtlFrameListAddItem(list, ITEM_STYLE, i, GmHairStylePickerItemProc, nullptr);
    if (p.selected >= 0)
        if (const uint32_t item = ItemFrame(p, (uint32_t)p.selected))
            FrameSendMsg(item, GM_HAIR_ITEM_MSG_SELECTED, (void*)1, nullptr);
    PickerRefresh(p);
}

// The old item is unmarked before the new one is marked, so selecting the same index twice leaves
// it marked. The index is stored even when no item exists for it yet, and PickerRebuild marks it
// later.
void PickerSelect(Picker& p, uint32_t index) {
    if (p.selected >= 0)
        if (const uint32_t old = ItemFrame(p, (uint32_t)p.selected)) FrameSendMsg(old, GM_HAIR_ITEM_MSG_SELECTED, nullptr, nullptr);
    p.selected = (int32_t)index;
    if (const uint32_t item = ItemFrame(p, index)) FrameSendMsg(item, GM_HAIR_ITEM_MSG_SELECTED, (void*)1, nullptr);
}

void PickerScrollToSelected(const Picker& p) {
    if (p.selected < 0) return;
    MathRect rect = {};
    if (!ItemFrame(p, (uint32_t)p.selected)) return;
    CtlFrameListGetItemRect(List(p), (uint32_t)p.selected, &rect);
    CtlViewScrollToRect(FrameGetChild(p.frameId, 0), &rect);
}

}  // namespace

void GmHairStylePreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Preview* p = GetPreview(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!p, "!*hdr.param");
        PreviewCreate(hdr);
        return;
    case FRAME_MSG_DESTROY:
        delete p;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_TIMER:
        if (p) FadeStep(p->frameId, p->fade, (const FrameTimerMsg*)p1);
        return;
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_UNEQUIPPED:
        // The choices made so far stay on the figure, and no fade is started.
        if (p) Dress(*p, false);
        return;
    case GM_HAIR_PREVIEW_MSG_FACE:
    case GM_HAIR_PREVIEW_MSG_SEX:
    case GM_HAIR_PREVIEW_MSG_HAIR_COLOR:
    case GM_HAIR_PREVIEW_MSG_HAIR_STYLE:
    case GM_HAIR_PREVIEW_MSG_SIZE:
    case GM_HAIR_PREVIEW_MSG_SKIN_COLOR:
    case GM_HAIR_PREVIEW_MSG_HELM: {
        if (!p) return;
        const int32_t v = (int32_t)(intptr_t)p1;
        // The outer cases admit only the seven preview messages, so the default here is the helm
        // message.
        switch (hdr->msgId) {
        case GM_HAIR_PREVIEW_MSG_FACE: p->choice.face = v; break;
        case GM_HAIR_PREVIEW_MSG_SEX: p->sexToggle = v != 0; break;
        case GM_HAIR_PREVIEW_MSG_HAIR_COLOR: p->choice.hairColor = v; break;
        case GM_HAIR_PREVIEW_MSG_HAIR_STYLE: p->choice.hairStyle = v; break;
        case GM_HAIR_PREVIEW_MSG_SIZE: p->choice.size = v; break;
        case GM_HAIR_PREVIEW_MSG_SKIN_COLOR: p->choice.skinColor = v; break;
        default: p->helm = v != 0; break;
        }
        // A new size keeps the figure where it is turning.
        Dress(*p, hdr->msgId != GM_HAIR_PREVIEW_MSG_SIZE);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmHairStylePickerItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Item* item = GetItem(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!item, "!*hdr.param");
        item = new Item{hdr->frameId, false, {}};
        *hdr->param = (uintptr_t)item;
        // PickerRefresh reaches the record through the user data to start the item's fade; destroy
        // clears it before the delete so that no stale pointer stays behind.
        FrameSetUserData(hdr->frameId, (uintptr_t)item);
        FramePushClass(hdr->frameId, GmDollProc, 0);
        const GmDollTintMsg tint = {GM_HAIR_TINT_ITEM, 0};
        FrameSendMsg(hdr->frameId, DOLL_MSG_SET_TINT, (void*)&tint, nullptr);
        const GmDollCameraMsg camera = {0, 0, CAMERA_NONE};
        FrameSendMsg(hdr->frameId, DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
        return;
    }
    case FRAME_MSG_DESTROY:
        FrameSetUserData(hdr->frameId, 0);
        delete item;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (item) ItemContent(*item, (const FrameContentBuildMsg*)p1);
        break;
    case FRAME_MSG_TIMER:
        if (item) FadeStep(item->frameId, item->fade, (const FrameTimerMsg*)p1);
        return;
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        // A press does not mark the item here. The notice climbs through the picker to the window,
        // whose Set stores the value and sends GM_HAIR_PICKER_MSG_SELECT back, so the mark, the
        // preview and the stored choice change together.
        if (m && m->button == FRAME_BUTTON_LEFT)
            FrameNotifyParent(hdr->frameId, GM_HAIR_PICKER_NOTIFY_CHOSEN, nullptr, nullptr);
        return;
    }
    case GM_HAIR_ITEM_MSG_SELECTED:
        if (item) ItemSelect(*item, p1 != nullptr);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmHairStylePickerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Picker* p = GetPicker(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!p, "!*hdr.param");
        p = new Picker{hdr->frameId, 0, -1, 0, GM_HAIR_FIELD_FACE};
        *hdr->param = (uintptr_t)p;
        const uint32_t view = FrameCreate(hdr->frameId, VIEW_STYLE, 0, UiCtlViewProc, nullptr, u"Icons");
        // The list page is set before the measure and place callbacks, because both are installed
        // on that page.
        CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
        CtlFrameListSetLayoutProc(CtlViewGetPage(view), RowMeasure);
        FrameSendMsg(CtlViewGetPage(view), CTL_FRAME_LIST_MSG_SET_PLACE_PROC, (void*)RowPlace, nullptr);
        FrameApplyForm(hdr->frameId, u"GmView-StylistOptions");
        break;
    }
    case FRAME_MSG_DESTROY:
        delete p;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY: {
        // An item's press comes up through the list and the view, the item's own record
        // (its child code the index) riding along.
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Notices of other kinds go on to FrameDefProc, while an item notice that is not a choice
        // is dropped by the return below.
        if (!p || !n || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !n->p1) break;
        const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
        if (item->notifyId != GM_HAIR_PICKER_NOTIFY_CHOSEN) return;
        const uint32_t index = item->childCode;
        ASSERT_TEXT(index <= p->iconCount, "index <= m_iconCount");
        FrameNotifyParent(p->frameId, GM_HAIR_PICKER_NOTIFY_CHOSEN, (void*)(uintptr_t)index, nullptr);
        return;
    }
    case GM_HAIR_PICKER_MSG_SET_BASE:
        if (!p) return;
        p->base = Value(p1);
        PickerRefresh(*p);
        return;
    case GM_HAIR_PICKER_MSG_SELECT:
        if (p) PickerSelect(*p, Value(p1));
        return;
    case GM_HAIR_PICKER_MSG_SET_MAX:
        if (!p) return;
        // Stored before the rebuild, which creates items 0 to iconCount.
        p->iconCount = Value(p1);
        PickerRebuild(*p);
        return;
    case GM_HAIR_PICKER_MSG_SET_KIND:
        if (!p) return;
        p->kind = Value(p1);
        PickerRefresh(*p);
        return;
    case GM_HAIR_PICKER_MSG_REFRESH:
        if (!p) return;
        PickerRefresh(*p);
        // Of the picker's messages this one alone scrolls. The window sends it last when opening,
        // so each picker starts with the player's current choice in view, and later changes leave
        // the scroll position alone.
        PickerScrollToSelected(*p);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
