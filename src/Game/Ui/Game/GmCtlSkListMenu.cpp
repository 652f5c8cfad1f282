// The skill list's menu buttons (deck, sort method, view mode, and the rarity and on/off
// modes of the windows built on the list) and the icons their drop menus show.
#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Base/Rtl/Str.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmCtlSkList.h"

namespace {

// The icon frames in this unit are square, and ICON_SIDE is the size they report for both width
// and height when measured.
constexpr uint32_t MENU_DROP_STYLE = 0x280;
constexpr uint32_t TEXT_DISABLED_CHOICE = 58762, TEXT_DISABLED = 3;
constexpr uint32_t ICON_FORMAT = 19, ICON_TEX_OP = 7;
constexpr uint32_t ART_BACKGROUND = 293022, ART_ICONS = 277156, ART_HIGHLIGHT = 152636;
constexpr float ICON_SIDE = 23.0f;

// MODE_NONE holds from creation until the owner's first mode message; in that state the menu sets
// no tip and leaves the drop menu's notifications to the default handler.
enum : uint32_t { MODE_NONE = 0, MODE_RARITY = 1, MODE_ON_OFF = 2, MODE_SORT = 3, MODE_VIEW = 4, MODE_DECK = 5 };

// The icon field indexes both ICON_PARAMS and ICON_IMAGE_BASE; label and tip are text codes
// resolved through TextCode, the label in the open menu and the tip on the button.
struct Item {
    uint32_t icon, label, tip;
};
struct Choice {
    uint32_t value;
    Item item;
};
// What each mode shows for a value, in the order its menu offers them.
constexpr Choice RARITY_CHOICES[] = {{2, {2, 57742, 57743}}, {1, {1, 57740, 57741}}, {0, {0, 57738, 57739}}};
constexpr Choice ON_OFF_CHOICES[] = {{0, {4, 57749, 57750}}, {1, {3, 57747, 57748}}};
// The order here is the order on screen, not that of the values, which cover 0 to 7 once each.
// Value 3 shares icon 2 with rarity value 2.
constexpr Choice SORT_CHOICES[] = {{0, {5, 901, 57811}},   {4, {8, 57816, 57817}},   {6, {10, 57825, 57826}},
                                   {2, {7, 57814, 57815}}, {7, {11, 57827, 57828}}, {5, {9, 57823, 57824}},
                                   {3, {2, 59867, 59868}}, {1, {6, 57812, 57813}}};
constexpr Choice VIEW_CHOICES[] = {{2, {14, 57751, 57752}}, {1, {13, 57755, 57756}}, {0, {12, 57753, 57754}}};
constexpr Choice DECK_CHOICES[] = {{1, {15, 89070, 89071}}, {0, {16, 89072, 89073}}};
// Icon 17 has a slot in ICON_PARAMS but none in ICON_IMAGE_BASE, so IconImage refuses it and its
// icon parts fall through to the button's base handler.
constexpr Item START_ITEM = {17, 100298, 100298};
constexpr uint32_t MENU_ICONS = 18;
// The create parameters of the icon frames: the icon's index.
constexpr uint32_t ICON_PARAMS[MENU_ICONS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
// The first of an icon's two images (the second is its pressed look).
constexpr uint32_t ICON_IMAGE_BASE[17] = {16, 14, 12, 9, 7, 18, 20, 22, 24, 26, 28, 30, 4, 2, 0, 34, 32};

struct Choices {
    const Choice* choices;
    uint32_t count;
    uint32_t notifyId;
};
// The counts are written by hand, so a choice added to a table stays out of the menu until its
// count here is raised too.
Choices ChoicesOf(uint32_t mode) {
    switch (mode) {
    case MODE_RARITY: return {RARITY_CHOICES, 3, GM_CTL_SKILL_LIST_MENU_NOTIFY_RARITY};
    case MODE_ON_OFF: return {ON_OFF_CHOICES, 2, GM_CTL_SKILL_LIST_MENU_NOTIFY_ON_OFF};
    case MODE_SORT: return {SORT_CHOICES, 8, GM_CTL_SKILL_LIST_MENU_NOTIFY_SORT};
    case MODE_VIEW: return {VIEW_CHOICES, 3, GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW};
    // Deck and view choices reach the parent under the same notification id, so the parent has to
    // know which mode it set to interpret the value.
    case MODE_DECK: return {DECK_CHOICES, 2, GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW};
    default: ASSERT_TEXT(false, "m_menuMode"); return {nullptr, 0, 0};
    }
}

// Allocated on the create message, stored as an address in the frame's param slot and deleted on
// destroy.
struct Menu {
    uint32_t frameId;
    uint32_t mode = MODE_NONE;
    Item shown = START_ITEM;
};

uint32_t Drop(const Menu& m) { return FrameGetChild(m.frameId, GM_CTL_SKILL_LIST_MENU_CHILD_DROP); }

// The tip depends on the enabled state, the mode and the shown item, so it has to be refreshed
// after a change to any of them. A disabled rarity or on/off menu has a text of its own; the other
// modes share one.
void UpdateTip(const Menu& m) {
    const uint32_t text = FrameIsEnabled(m.frameId)                        ? m.shown.tip
                          : (m.mode == MODE_RARITY || m.mode == MODE_ON_OFF) ? TEXT_DISABLED_CHOICE
                                                                             : TEXT_DISABLED;
    const char16_t* tip = TextCode(text);
    FrameSetTip(m.frameId, 0, UiTipProc, tip, StrBytes(tip));
}

// Looks the value up in the mode's table and shows that entry's icon and tip. For sort value 4 the
// second entry matches, so the button gets icon 8 and tip 57817. A value the table lacks leaves
// the previous item showing, even one from another mode.
void SetMode(Menu* m, uint32_t mode, uint32_t value) {
    const Choices c = ChoicesOf(mode);
    // The comparison needs the old mode, so it must come before the assignment below. A new value
    // within the same mode does not ask for a refill.
    if (mode != m->mode) FrameSendMsg(Drop(*m), UI_CTL_DROP_MENU_MSG_REFILL, nullptr, nullptr);
    m->mode = mode;
    for (uint32_t i = 0; i < c.count; ++i)
        if (c.choices[i].value == value) m->shown = c.choices[i].item;
    // The parameter is an address inside a constant array, not the index itself, so it stays valid
    // for as long as the drop menu keeps it.
    FrameSendMsg(Drop(*m), UI_CTL_DROP_MENU_MSG_SET_ICON, (void*)&ICON_PARAMS[m->shown.icon], nullptr);
    UpdateTip(*m);
}

// Runs when the drop menu asks for its entries, and uses the mode current at that moment. Entries
// are added in table order.
void Fill(const Menu& m) {
    const Choices c = ChoicesOf(m.mode);
    for (uint32_t i = 0; i < c.count; ++i) {
        const Choice& choice = c.choices[i];
        UiCtlDropMenuEntryRecord record = {
            choice.value,
            {nullptr, GmCtlSkListMenuIconProc, (void*)&ICON_PARAMS[choice.item.icon], TextCode(choice.item.label)}};
        FrameSendMsg(Drop(m), UI_CTL_DROP_MENU_MSG_ADD, &record, nullptr);
    }
}

// One set shared by the icon frames, created when their class loads and released when it unloads.
HFrameImageList s_backgroundImageList, s_iconImageList, s_highlightImageList;

// The image an icon part shows; false for a part the icon does not draw.
bool IconImage(uint32_t part, uint32_t icon, bool enabled, HFrameImageList* list, uint32_t* image) {
    switch (part) {
    case UI_CTL_DROP_MENU_ART_BACK_ACTIVE:
    // Disabled wins over active: image 0 when disabled, otherwise 2 for the active part and 1 for
    // the plain one.
    case UI_CTL_DROP_MENU_ART_BACK:
        *list = s_backgroundImageList;
        *image = !enabled ? 0 : part == UI_CTL_DROP_MENU_ART_BACK_ACTIVE ? 2 : 1;
        return true;
    case UI_CTL_DROP_MENU_ART_GLOW:
        *list = s_highlightImageList;
        *image = 0;
        return true;
    case UI_CTL_DROP_MENU_ART_ICON_ACTIVE:
    case UI_CTL_DROP_MENU_ART_ICON:
        if (icon >= 17) return false;  // the starting item shows no icon
        *list = s_iconImageList;
        // Icon 8 has base 24, so it shows image 24 normally and 25 when active. The highest base,
        // 34, reaches 35, the last of the 36 images in the list.
        if (enabled) {
            *image = ICON_IMAGE_BASE[icon] + (part == UI_CTL_DROP_MENU_ART_ICON_ACTIVE ? 1 : 0);
        } else {
            // Only icons 0 to 4 have a disabled look: 0 to 2 share image 11, 3 and 4 share image
            // 6. A disabled frame with an icon from 5 to 16 fails this assertion.
            ASSERT_TEXT(icon <= 4, "skillMenuIconIndex");
            *image = icon <= 2 ? 11 : 6;
        }
        return true;
    default: return false;
    }
}

}  // namespace

void GmCtlSkListMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD:
        // The image counts 3, 36 and 1 must cover the highest index IconImage can return for each
        // list.
        s_backgroundImageList = UiArtCreateImageList(ICON_FORMAT, ICON_TEX_OP, ART_BACKGROUND, {24, 24}, {64, 64}, 3);
        s_iconImageList = UiArtCreateImageList(ICON_FORMAT, ICON_TEX_OP, ART_ICONS, {24, 24}, {256, 128}, 36);
        s_highlightImageList = UiArtCreateImageList(ICON_FORMAT, ICON_TEX_OP, ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
        return;
    case FRAME_MSG_CLASS_UNLOAD:
        UiArtReleaseImageList(&s_backgroundImageList);
        UiArtReleaseImageList(&s_iconImageList);
        UiArtReleaseImageList(&s_highlightImageList);
        return;
    case FRAME_MSG_MEASURE:
        if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; m && m->result) *m->result = {ICON_SIDE, ICON_SIDE};
        return;
    // The images chosen depend on the enabled state, so the frame has to be redrawn; the base
    // handler still gets the message.
    case FRAME_MSG_ENABLE: FrameInvalidate(hdr->frameId); break;
    case FRAME_MSG_CONTENT_REQUEST: {
        const FrameContentRequestMsg* r = (const FrameContentRequestMsg*)p1;
        HFrameImageList list = nullptr;
        uint32_t image = 0;
        // A part that IconImage knows is finished here, even when its list is null and nothing is
        // drawn. Other parts go on to the base handler.
        if (r && IconImage(r->kind, r->param, FrameIsEnabled(hdr->frameId), &list, &image)) {
            if (list) FrameContentAddImage(hdr->frameId, &r->rect, list, image, r->layer, r->outModel);
            return;
        }
        break;
    }
    default: break;
    }
    UiCtlDropMenuBtnProc(hdr, p1, p2);
}

// The first switch creates and frees the state, the second uses it. Messages that break out of
// both end in FrameDefProc.
void GmCtlSkListMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Menu* m = hdr->param ? (Menu*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        m = new Menu{hdr->frameId};
        *hdr->param = (uintptr_t)m;
        UiCtlDropMenuCreate create = {GmCtlSkListMenuIconProc, (void*)&ICON_PARAMS[START_ITEM.icon]};
        FrameCreate(hdr->frameId, MENU_DROP_STYLE, GM_CTL_SKILL_LIST_MENU_CHILD_DROP, UiCtlDropMenuProc, &create,
                    nullptr);
        break;
    }
    case FRAME_MSG_DESTROY:
        // The local pointer keeps its old value after this, so the second switch must have no case
        // for destroy that reads it.
        delete m;
        *hdr->param = 0;
        break;
    default: break;
    }
    // Covers messages that arrive before creation or after destruction.
    if (!m) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    const uint32_t value = (uint32_t)(uintptr_t)p1;
    switch (hdr->msgId) {
    case GM_CTL_SKILL_LIST_MENU_MSG_RARITY: SetMode(m, MODE_RARITY, value); return;
    case GM_CTL_SKILL_LIST_MENU_MSG_ON_OFF: SetMode(m, MODE_ON_OFF, value); return;
    case GM_CTL_SKILL_LIST_MENU_MSG_SORT: SetMode(m, MODE_SORT, value); return;
    case GM_CTL_SKILL_LIST_MENU_MSG_VIEW: SetMode(m, MODE_VIEW, value); return;
    // The payload is ignored: a deck menu starts from value 0, which is icon 16.
    case GM_CTL_SKILL_LIST_MENU_MSG_DECK: SetMode(m, MODE_DECK, 0); return;
    case FRAME_MSG_ENABLE:
        if (const uint32_t drop = Drop(*m)) FrameEnable(drop, p1 != nullptr);
        // Without a mode there is no item tip to show yet, so the tip waits for SetMode.
        if (m->mode != MODE_NONE) UpdateTip(*m);
        break;
    case FRAME_MSG_MEASURE:
        // The menu has no size of its own; it passes the available space on and reports what the
        // drop menu wants.
        if (const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1; msg && msg->result) {
            const MathVec2 max = {msg->availW, msg->availH};
            FrameGetDesiredSize(msg->result, Drop(*m), &max);
        }
        return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
        const MathVec2 at = {0.0f, 0.0f}, size = {sized->clientW, sized->clientH};
        FrameSetRect(Drop(*m), &at, &size);
        break;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // ChoicesOf asserts on MODE_NONE, so the mode is tested before either branch below can
        // call it.
        if (!n || n->childCode != GM_CTL_SKILL_LIST_MENU_CHILD_DROP || m->mode == MODE_NONE) break;
        // A choice is only reported upwards. The button's icon and tip change when the owner
        // answers with a mode message carrying the new value. Other notifications from the drop
        // menu stop here.
        if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) Fill(*m);
        else if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN)
            FrameNotifyParent(hdr->frameId, ChoicesOf(m->mode).notifyId, n->p1, nullptr);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
