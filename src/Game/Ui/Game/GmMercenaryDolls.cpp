// The mercenary roster's figures: the slot picker with one small figure per owned slot, and
// the large preview of the chosen slot. Both fade their figures in after every change.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstChar.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmHairStyleList.h"
#include "Game/Ui/Game/GmMercenaryReads.h"
#include "Game/Ui/Game/GmMercenaryRoster.h"

namespace {

// Draws mercenary figures on doll frames and fades them in by timer. The picker holds a view whose
// page is a list of icons; it loads each slot's look into its icon and passes a clicked icon's
// index to its parent, while the highlight moves only on the select message. The preview is a doll
// of its own that wears the chosen slot's look or, for an empty slot, the player's. Each frame
// keeps its state in an object made on create and deleted on destroy.
constexpr uint32_t ICONS_STYLE = 0xA000, ICON_STYLE = 0x1040;
constexpr uint32_t FADE_TIMER = 1;
constexpr float ICON_SIDE = 84.0f;
constexpr uint32_t ART_SELECTED = 257163, ART_NORMAL = 144524, ART_OP = 7, ART_FLAGS = 26;
constexpr uint32_t LAYER_SELECTED = 8, LAYER_NORMAL = 9;
constexpr float SELECTED_GROWTH = 4.0f;
constexpr uint32_t PREVIEW_MOUSE_FLAGS = 9;
constexpr uint32_t POSE_ICON = 0, POSE_PREVIEW = 6;
// A look word without a flag in its high half is worn with this one in the preview.
constexpr uint32_t LOOK_DEFAULT_FLAG = 43;
constexpr uint32_t EQUIP_SLOTS = 9, LOOK_FIRST_SLOT = 2;
constexpr uint32_t SLOT_COSTUME_BODY = 7, SLOT_COSTUME_HEAD = 8;
constexpr uint32_t SHOW_COSTUME_BODY = 0x10, SHOW_COSTUME_HEAD = 0x40;

uint32_t Hero(uint32_t slot) { return ConstCharGetMercenaryHeroId(slot); }

// A 1-second fade from 0 to 1, stepped by the frame's timer.
struct Fade {
    float time = 0.0f;
    // Rises evenly with time: 0.25 after a quarter of a second. A length of 0 counts as finished
    // instead of dividing by 0.
    float Value() const { return GM_MERCENARY_FADE_SECONDS > 0.0f ? time / GM_MERCENARY_FADE_SECONDS : 1.0f; }
    void Start(uint32_t frame) {
        time = 0.0f;
        FrameSetTimer(frame, FADE_TIMER, GM_MERCENARY_FADE_STEP);
    }
    // False once the fade is over; the timer is re-armed until then.
    bool Step(uint32_t frame, const FrameTimerMsg* m) {
        // A false return means the message was not a usable step: none at all, another timer's, or
        // a time that isn't finite. The step that reaches the end still returns true, so the
        // caller gets to set the final opacity of 1.
        if (!m || m->timerId != FADE_TIMER || !std::isfinite(m->elapsed)) return false;
        time = std::min(time + std::max(m->elapsed, 0.0f), GM_MERCENARY_FADE_SECONDS);
        if (time < GM_MERCENARY_FADE_SECONDS) FrameSetTimer(frame, FADE_TIMER, GM_MERCENARY_FADE_STEP);
        return true;
    }
};

void Opacity(uint32_t doll, float value) { FrameSendMsg(doll, DOLL_MSG_SET_OPACITY, &value, nullptr); }

// Puts on the look's pieces. The low half of a word is the item, the high half its flag: 0x50012
// is item 0x12 with flag 5. A plain 0x12 gets flag 43 with defaultFlag and 0 without. A word with
// an empty low half is skipped, and nothing is taken off here.
void WearLook(uint32_t doll, const IGmMercenary::Look& look, bool defaultFlag) {
    for (uint32_t i = 0; i < IGmMercenary::LOOK_WORDS; ++i) {
        const uint32_t word = look.words[i];
        if (!(word & 0xFFFF)) continue;
        const uint32_t flag = word < 0x10000 && defaultFlag ? LOOK_DEFAULT_FLAG : word >> 16;
        GmDollCompositeItemMsg item = {word & 0xFFFF, flag, look.dyes[i]};
        FrameSendMsg(doll, DOLL_MSG_EQUIP_COMPOSITE_ITEM, &item, nullptr);
    }
}

// --- Slot icon ------------------------------------------------------------------------------

struct Icon {
    uint32_t frame;
    uint32_t index;
    bool selected;
};

// hdr->param is the frame's own storage for a pointer; it holds null until Make fills it and again
// after Free, so the procs test the result.
Icon* GetIcon(const FrameMsgHdr* hdr) { return hdr->param ? (Icon*)*hdr->param : nullptr; }

// Adds the border for the icon's state, and only when the layer it lives on is being built: bit 8
// when selected, bit 9 otherwise.
void IconBuild(const Icon& icon, const FrameContentBuildMsg* m) {
    if (icon.selected) {
        if (!(m->layers & (1u << LAYER_SELECTED))) return;
        // The selected art reaches 4 past the client area on each side, so a client area 84 wide
        // gives 92.
        const MathRect r = {m->client.x0 - SELECTED_GROWTH, m->client.y0 - SELECTED_GROWTH,
                            m->client.x1 + SELECTED_GROWTH, m->client.y1 + SELECTED_GROWTH};
        UiArtPath art(ART_SELECTED);
        FrameContentAddArtGrid(icon.frame, &r, art.path, {32, 32}, ART_OP, ART_FLAGS, LAYER_SELECTED, nullptr);
    } else if (m->layers & (1u << LAYER_NORMAL)) {
        UiArtPath art(ART_NORMAL);
        FrameContentAddArtGrid(icon.frame, &m->client, art.path, {32, 32}, ART_OP, ART_FLAGS, LAYER_NORMAL, nullptr);
    }
}

void IconSelect(Icon& icon, bool selected) {
    if (icon.selected == selected) return;
    icon.selected = selected;
    GmDollTintMsg tint = {selected ? GM_MERCENARY_COLOR_ICON_SELECTED : GM_MERCENARY_COLOR_ICON, 0};
    FrameSendMsg(icon.frame, DOLL_MSG_SET_BACKGROUND_COLOR, &tint, nullptr);
    // Has the content built again, so that IconBuild picks the other art and layer.
    FrameInvalidate(icon.frame);
}

// --- Picker ---------------------------------------------------------------------------------

struct Picker {
    explicit Picker(uint32_t f) : frame(f) {}
    uint32_t frame;
    uint32_t selected = 0;
    uint32_t value = 0;
    uint32_t iconCount = 0;
    Fade fade;
};

Picker* GetPicker(const FrameMsgHdr* hdr) { return hdr->param ? (Picker*)*hdr->param : nullptr; }

uint32_t PickerList(const Picker& p) {
    const uint32_t view = FrameGetChild(p.frame, GM_MERCENARY_PICKER_CHILD_ICONS);
    return view ? CtlViewGetPage(view) : 0;
}

uint32_t PickerIcon(const Picker& p, uint32_t index) {
    const uint32_t list = PickerList(p);
    return list ? CtlFrameListGetItemFrameId(list, index) : 0;
}

// Loads the heroes' looks into the icons and starts one fade for them together. The icons go to
// opacity 0 at once; the steps then raise the occupied ones, and an empty hero slot stays hidden.
void PickerRefresh(Picker& p) {
    for (uint32_t slot = 0; slot < p.iconCount && slot < CHAR_MERCENARY_HEROES; ++slot) {
        const uint32_t icon = PickerIcon(p, slot);
        if (!icon) continue;
        IGmMercenary::Look look;
        IGmMercenary::ReadLook(Hero(slot), &look);
        FrameSendMsg(icon, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)look.appearance, nullptr);
        Opacity(icon, 0.0f);
        if (!look.appearance) continue;
        WearLook(icon, look, false);
        GmDollPoseMsg pose = {POSE_ICON, 1};
        FrameSendMsg(icon, DOLL_MSG_POSE, &pose, nullptr);
    }
    p.fade.Start(p.frame);
}

void PickerStep(Picker& p, const FrameTimerMsg* m) {
    if (!p.fade.Step(p.frame, m)) return;
    const float value = p.fade.Value();
    for (uint32_t slot = 0; slot < p.iconCount; ++slot) {
        const uint32_t icon = PickerIcon(p, slot);
        if (!icon) continue;
        IGmMercenary::Look look;
        // Icons past the hero slots count as occupied without a read, since Hero has no slot for
        // them. For the rest the comma runs ReadLook first and then tests the appearance it filled
        // in.
        const bool occupied =
            slot >= CHAR_MERCENARY_HEROES || (IGmMercenary::ReadLook(Hero(slot), &look), look.appearance);
        Opacity(icon, occupied ? value : 0.0f);
    }
}

// The old icon is cleared before the new one is set, so choosing the same index again leaves it
// selected. An index without an icon just clears the old highlight.
void PickerSelect(Picker& p, uint32_t index) {
    if (const uint32_t old = PickerIcon(p, p.selected))
        FrameSendMsg(old, GM_MERCENARY_ICON_MSG_SELECT, nullptr, nullptr);
    p.selected = index;
    if (const uint32_t now = PickerIcon(p, index))
        FrameSendMsg(now, GM_MERCENARY_ICON_MSG_SELECT, (void*)(uintptr_t)1, nullptr);
}

// Builds the icons anew when the count changes. They start unselected and without a look, so a
// select and a refresh have to follow.
void PickerSetCount(Picker& p, uint32_t count) {
    if (count == p.iconCount) return;
    const uint32_t list = PickerList(p);
    if (!list) return;
    CtlSendMsg85(list);
    p.iconCount = count;
    for (uint32_t i = 0; i < count; ++i)
        CtlFrameListAddItem(list, ICON_STYLE, i, GmMercenaryIconProc, (void*)(uintptr_t)i);
}

void PickerCreate(Picker& p) {
    const uint32_t view =
        FrameCreate(p.frame, ICONS_STYLE, GM_MERCENARY_PICKER_CHILD_ICONS, UiCtlViewProc, nullptr, u"Icons");
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    // The page has to exist before it takes the two layout functions, which are those of the hair
    // style list.
    if (const uint32_t list = CtlViewGetPage(view)) {
        CtlSendMsg97(list, reinterpret_cast<uintptr_t>(&GmHairStyleListPlace));
        CtlFrameListSetLayoutProc(list, &GmHairStyleListMeasure);
    }
    FrameApplyForm(p.frame, u"GmView-StylistOptions");
}

// An icon's click reaches the picker wrapped by the list, then relayed by the view.
void PickerNotify(Picker& p, const FrameNotifyMsg* n) {
    // A click on icon 3 comes in as a list notification whose p1 is the icon's own, whose p1 in
    // turn is 3. The parent gets that 3; the highlight stays put until
    // GM_MERCENARY_PICKER_MSG_SELECT arrives.
    if (n->childCode != GM_MERCENARY_PICKER_CHILD_ICONS || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !n->p1) return;
    const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
    if (item->notifyId != GM_MERCENARY_NOTIFY_CLICK) return;
    const uint32_t index = (uint32_t)(uintptr_t)item->p1;
    ASSERT_TEXT(index <= p.iconCount, "index <= m_iconCount");
    FrameNotifyParent(p.frame, GM_MERCENARY_NOTIFY_CLICK, (void*)(uintptr_t)index, nullptr);
}

// --- Preview --------------------------------------------------------------------------------

struct Preview {
    explicit Preview(uint32_t f) : frame(f) {}
    uint32_t frame;
    uint32_t slot = 0;
    Fade fade;
};

Preview* GetPreview(const FrameMsgHdr* hdr) { return hdr->param ? (Preview*)*hdr->param : nullptr; }

// Item 0 empties the slot.
void Wear(uint32_t doll, uint32_t slot, uint32_t item) {
    GmDollItemMsg m = {item, slot, 0};
    FrameSendMsg(doll, DOLL_MSG_SET_EQUIP_SLOT, &m, nullptr);
}

// The current character as it would be given: its armour and the costumes it shows, never
// its weapons.
void PreviewOwnLook(uint32_t doll) {
    CpsSummary summary = {};
    CpsPlayerGetSummary(nullptr, &summary);
    FrameSendMsg(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)summary.appearance, nullptr);
    const uint32_t inventory = ItemCliGetInventoryOwner();
    const uint32_t shown = CharCliGetVisibilityFlags();
    // Goes through all nine slots, as those not worn have to be emptied of what the doll wore
    // before.
    for (uint32_t slot = 0; slot < EQUIP_SLOTS; ++slot) {
        // Slots 0 and 1 are left out here. With only 0x10 among the visibility flags, slot 7 keeps
        // its costume and slot 8 is emptied.
        bool worn = inventory && slot >= LOOK_FIRST_SLOT;
        if (slot == SLOT_COSTUME_BODY) worn = worn && (shown & SHOW_COSTUME_BODY);
        if (slot == SLOT_COSTUME_HEAD) worn = worn && (shown & SHOW_COSTUME_HEAD);
        uint32_t state = 0;
        const uint32_t item = worn ? ItemCliInventoryGetEquipped(inventory, slot, &state) : 0;
        Wear(doll, slot, state ? item : 0);
    }
}

// Dresses the doll from scratch. A slot with an appearance has the nine equipment slots emptied
// before its look goes on, so nothing of the player's own stays from an empty slot shown earlier.
// Either way the figure fades in again from 0.
void PreviewRefresh(Preview& p) {
    FrameSendMsg(p.frame, DOLL_MSG_SET_COMPOSITE, nullptr, nullptr);
    IGmMercenary::Look look;
    IGmMercenary::ReadLook(Hero(p.slot), &look);
    if (look.appearance) {
        FrameSendMsg(p.frame, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)look.appearance, nullptr);
        for (uint32_t slot = 0; slot < EQUIP_SLOTS; ++slot) Wear(p.frame, slot, 0);
        WearLook(p.frame, look, true);
    } else {
        PreviewOwnLook(p.frame);
    }
    Opacity(p.frame, 0.0f);
    p.fade.Start(p.frame);
}

void PreviewCreate(Preview& p) {
    const uint32_t f = p.frame;
    FramePushClass(f, UiCtlTipBorderProc, UI_CTL_TIP_BORDER_OVER);
    // The doll class has to be on the frame before the messages below, which it handles.
    FramePushClass(f, GmDollProc, 0);
    Opacity(f, 0.0f);
    p.fade.Start(f);
    FrameSetMouseFlags(f, PREVIEW_MOUSE_FLAGS, 0);
    GmDollTintMsg tint = {GM_MERCENARY_COLOR_PREVIEW, 0};
    FrameSendMsg(f, DOLL_MSG_SET_BACKGROUND_COLOR, &tint, nullptr);
    GmDollCameraMsg camera = {1, 1, 0};
    FrameSendMsg(f, DOLL_MSG_SET_CAMERA_MODE, &camera, nullptr);
    GmDollPoseMsg pose = {POSE_PREVIEW, 1};
    FrameSendMsg(f, DOLL_MSG_POSE, &pose, nullptr);
    // An empty slot shows the player's own equipment, so a change to it has to redraw the preview.
    FrameSubscribeMsg(f, UI_MSG_ITEM_EQUIPPED);
    FrameSubscribeMsg(f, UI_MSG_ITEM_UNEQUIPPED);
}

// Stores the new object in the frame's pointer, which owns it until Free. The pointer must be
// null: a second create would leak the first object.
template <class T>
T* Make(const FrameMsgHdr* hdr, T* made) {
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    *hdr->param = (uintptr_t)made;
    return made;
}

// Nulls the pointer too, so that messages after the destroy find no object.
template <class T>
void Free(const FrameMsgHdr* hdr, T* made) {
    delete made;
    if (hdr->param) *hdr->param = 0;
}

}  // namespace

void GmMercenaryIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Icon* icon = GetIcon(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // The index itself travels in the parameter's pointer value, so one step reads it.
            const uint32_t index = p1 ? (uint32_t) * (const uintptr_t*)p1 : 0;
            icon = Make(hdr, new Icon{hdr->frameId, index, false});
            FramePushClass(hdr->frameId, GmDollProc, 0);
            GmDollTintMsg tint = {GM_MERCENARY_COLOR_ICON, 1};
            FrameSendMsg(hdr->frameId, DOLL_MSG_SET_BACKGROUND_COLOR, &tint, nullptr);
            GmDollCameraMsg camera = {0, 0, 0};
            FrameSendMsg(hdr->frameId, DOLL_MSG_SET_CAMERA_MODE, &camera, nullptr);
            return;
        }
        case FRAME_MSG_DESTROY: Free(hdr, icon); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m && m->result) *m->result = {ICON_SIDE, ICON_SIDE};
            return;
        }
        case FRAME_MSG_CONTENT_BUILD:
            if (icon && p1) IconBuild(*icon, (const FrameContentBuildMsg*)p1);
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            // Reacts to the press of the left button, not its release; other buttons are
            // swallowed.
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (icon && m && m->button == FRAME_BUTTON_LEFT)
                FrameNotifyParent(icon->frame, GM_MERCENARY_NOTIFY_CLICK, (void*)(uintptr_t)icon->index, nullptr);
            return;
        }
        case GM_MERCENARY_ICON_MSG_SELECT:
            if (icon) IconSelect(*icon, p1 != nullptr);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmMercenaryPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Picker* p = GetPicker(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            p = Make(hdr, new Picker(hdr->frameId));
            PickerCreate(*p);
            return;
        case FRAME_MSG_DESTROY: Free(hdr, p); break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            const MathVec2 at = {0.0f, 0.0f}, size = {m->clientW, m->clientH};
            FrameSetRect(FrameGetChild(hdr->frameId, GM_MERCENARY_PICKER_CHILD_ICONS), &at, &size);
            return;
        }
        case FRAME_MSG_NOTIFY:
            if (p && p1) PickerNotify(*p, (const FrameNotifyMsg*)p1);
            return;
        case FRAME_MSG_TIMER:
            if (p) PickerStep(*p, (const FrameTimerMsg*)p1);
            return;
        case GM_MERCENARY_PICKER_MSG_SET_VALUE:
            if (!p) return;
            p->value = (uint32_t)(uintptr_t)p1;
            PickerRefresh(*p);
            return;
        case GM_MERCENARY_PICKER_MSG_SELECT:
            if (p) PickerSelect(*p, (uint32_t)(uintptr_t)p1);
            return;
        case GM_MERCENARY_PICKER_MSG_SET_COUNT:
            if (p) PickerSetCount(*p, (uint32_t)(uintptr_t)p1);
            return;
        case GM_MERCENARY_PICKER_MSG_REFRESH:
            if (p) PickerRefresh(*p);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmMercenaryPreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Preview* p = GetPreview(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            p = Make(hdr, new Preview(hdr->frameId));
            PreviewCreate(*p);
            return;
        case FRAME_MSG_DESTROY: Free(hdr, p); break;
        case FRAME_MSG_TIMER:
            if (p && p->fade.Step(p->frame, (const FrameTimerMsg*)p1)) Opacity(p->frame, p->fade.Value());
            return;
        case GM_MERCENARY_PREVIEW_MSG_SLOT: {
            const uint32_t slot = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(slot < CHAR_MERCENARY_HEROES, "slot < 8");
            if (!p) return;
            // Sending the same slot again reloads it and restarts the fade.
            p->slot = slot;
            PreviewRefresh(*p);
            return;
        }
        case UI_MSG_ITEM_EQUIPPED:
        case UI_MSG_ITEM_UNEQUIPPED:
            if (p) PreviewRefresh(*p);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
