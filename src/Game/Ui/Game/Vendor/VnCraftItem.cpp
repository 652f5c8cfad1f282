// The crafter's entries, their formula display and material slots.
#include "Game/Ui/Game/Vendor/VnCraftItem.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Vendor/VnCraftRules.h"
#include "Game/Ui/Game/Vendor/VnElementCache.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnQuantity.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

// Draws what a craft costs through three nested frames: the entry, its formula display and that
// display's material slots. The entry reads the item's formula, works out how many crafts the
// player can afford, and sends the costs down; the formula display multiplies them out per
// material and adds the owned totals from the element cache, and each slot shows an icon, a count
// and a tip. One entry class serves both the list and the detail box, where it also has a quantity
// control and tells the page whether the item can be made. The slots share one icon list, counted
// by s_iconUsers.
constexpr uint32_t FORMULA_STYLE = 0x3300, GOLD_STYLE = 0x20300, QUANTITY_STYLE = 0x301, SKILL_STYLE = 0x301;
constexpr uint32_t SLOT_STYLE_BASE = 0x301, SLOT_STYLE_TIP = 0x2000, SLOT_STYLE_COUNT = 0x1000;
constexpr uint32_t COUNT_STYLE = 0x20300;
constexpr uint32_t TEXT_NUMBER = 4, TEXT_NO_NAME = 3, TEXT_AMOUNT_OF = 2506, TEXT_ENOUGH_OF = 973, TEXT_SHORT_OF = 974;
constexpr uint32_t ELEMENT_ANY = 41, ELEMENT_LAST_ICON = 40;
constexpr float ICON_SIDE = 16;
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ANCHOR = 3;

void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// The element icons every slot draws from: made with the first slot, freed with the last.
HFrameImageList s_icons = nullptr;
uint32_t s_iconUsers = 0;

// Each call adds one user and needs one ReleaseIcons, even when the result is null. A failed
// creation is not tried again until the count has gone back to zero.
HFrameImageList AcquireIcons() {
    if (!s_iconUsers++) s_icons = IVnReads::CreateElementIcons();
    return s_icons;
}

void ReleaseIcons() {
    ASSERT(s_iconUsers);
    // With two slots alive the first release takes the count from 2 to 1 and keeps the list; the
    // second reaches 0 and closes it. A list that was never made has nothing to close.
    if (--s_iconUsers || !s_icons) return;
    HandleClose(HandleOf(s_icons));
    s_icons = nullptr;
}

// Precondition: formula is below ITEM_FORMULAS. That value itself serves as the mark for no
// formula, so callers test for it first.
const ConstItemFormula& Formula(uint32_t formula) { return *ConstItemGetFormula(formula); }

// --- Material slot ------------------------------------------------------------------------------

// "needed x element" and, when short, how many are missing.
void SetSlotTip(uint32_t frameId, const VnCraftMaterial& material) {
    // The texts nest: the element's name goes into the amount phrase, and that goes into the final
    // tip. Each step is copied into its own array before it is used in the next.
    Array<char16_t> element, what;
    const char16_t* name = IVnReads::ReadElementName(material.element);
    VnCopyCodedText(&element, name ? name : TextCode(TEXT_NO_NAME));
    VnCopyCodedText(&what, TextCodeFormat(TEXT_AMOUNT_OF, TEXT_PARAM_NUM1, material.needed, TEXT_PARAM_CODED1,
                                          element.Ptr(), TEXT_PARAM_END));
    // Needing 50 with 30 owned gives the short text with 20 missing, while 50 owned gives the
    // other. The unsigned subtraction is reached only when needed is the larger, so it cannot
    // wrap.
    const char16_t* tip = material.owned < material.needed
                              ? TextCodeFormat(TEXT_SHORT_OF, TEXT_PARAM_CODED1, what.Ptr(), TEXT_PARAM_NUM1,
                                               material.needed - material.owned, TEXT_PARAM_END)
                              : TextCodeFormat(TEXT_ENOUGH_OF, TEXT_PARAM_CODED1, what.Ptr(), TEXT_PARAM_END);
    Array<char16_t> text;
    VnCopyCodedText(&text, tip);
    FrameSetTip(frameId, UI_TIP_STYLE_NARROW, UiTipProc, text.Ptr(), text.Count() * sizeof(char16_t));
}

// Fills one slot according to what its style gave it: the tip depends on a style bit, and the
// count is skipped when the slot was created without that child.
void SetSlot(uint32_t frameId, uint32_t style, const VnCraftMaterial& material) {
    if (style & SLOT_STYLE_TIP) SetSlotTip(frameId, material);
    const uint32_t image = FrameGetChild(frameId, VN_CRAFT_SLOT_CHILD_IMAGE);
    // Elements above 40 have no icon, so the image is hidden while tip and count are still set.
    if (material.element > ELEMENT_LAST_ICON) {
        FrameShow(image, false);
    } else {
        FrameShow(image, true);
        if (s_icons) {
            const CtlImageListImage set = {s_icons, VnElementImage(material.element)};
            FrameSendMsg(image, CTL_IMAGE_LIST_MSG_SET_IMAGE, (void*)&set, nullptr);
        }
    }
    if (const uint32_t count = FrameGetChild(frameId, VN_CRAFT_SLOT_CHILD_COUNT)) {
        CtlTextSetCodedText(count, TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, material.needed, TEXT_PARAM_END));
        // Owning exactly the needed amount counts as enough.
        const uint32_t color = material.needed > material.owned ? VN_CRAFT_COLOR_SHORT : VN_CRAFT_COLOR_ENOUGH;
        FrameSendMsg(count, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    }
}

// --- The entry ----------------------------------------------------------------------------------

class CVnCraftItem : public CVnItem {
public:
    using CVnItem::CVnItem;

    void Create(const uint32_t* itemId) {
        CVnItem::Create(nullptr, nullptr);
        // ITEM_FORMULAS as the formula makes the display keep all its slots hidden until an item
        // is set.
        const VnCraftCosts none = {ITEM_FORMULAS, 0, 0};
        FrameCreate(m_frameId, FORMULA_STYLE, VN_CRAFT_ITEM_CHILD_FORMULA, VnCraftFormulaProc, (void*)&none,
                    u"Formula");
        const FrameProc gold = VnGetItemControls().gold;
        FrameCreate(m_frameId, GOLD_STYLE, VN_CRAFT_ITEM_CHILD_GOLD, gold ? gold : EmptyProc, nullptr, u"Gold");
        // Only the detail variant gets this control, so code that calls Quantity has to check
        // IsDetail first.
        if (IsDetail()) {
            const uint32_t quantity = FrameCreate(m_frameId, QUANTITY_STYLE, VN_CRAFT_ITEM_CHILD_QUANTITY,
                                                  VnQuantityProc, nullptr, u"QuantityEdit");
            FrameShow(quantity, false);
        }
        const uint32_t points = FrameCreate(m_frameId, SKILL_STYLE, VN_CRAFT_ITEM_CHILD_SKILL_POINTS,
                                            VnCraftSkillPointsProc, nullptr, u"SkillPoint");
        FrameShow(points, false);
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_GOLD_CHANGED);
        FrameSubscribeMsg(m_frameId, UI_MSG_CHAR_STAT_CHANGED);
        FrameApplyForm(m_frameId, IsDetail() ? u"VnCraft-Item-Detail" : u"VnCraft-Item");
        // Comes last so that the children exist when the item's costs are sent to them. A null or
        // zero id leaves the entry empty, as the detail box starts out.
        if (itemId && *itemId) SetItem(*itemId);
    }

    void Refresh(bool reset) override {
        CVnItem::Refresh(reset);
        Recompute(reset);
    }

    // Returns true when the message is dealt with; on false VnCraftItemProc passes it to
    // VnItemProc.
    bool Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case VN_CRAFT_ITEM_MSG_ELEMENT: {
                const uint32_t element = (uint32_t)(uintptr_t)p1;
                // ELEMENT_ANY makes every entry that has an item recompute; any other element
                // matters only to formulas that use it.
                if (m_itemId && (element == ELEMENT_ANY || Uses(element))) Recompute(false);
                return true;
            }
            case FRAME_MSG_NOTIFY:
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
                    n && n->childCode == VN_CRAFT_ITEM_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_VALUE) {
                    // A new quantity changes only the displayed costs. The maximum and the
                    // craftable state do not depend on it, so there is no full recompute.
                    ShowCosts(Crafts());
                    return true;
                }
                return false;
            // A list entry answers 1. The detail box gives the control's raw value, which unlike
            // Crafts is not raised from 0 to 1, so the asker has to handle zero.
            case VN_ITEM_MSG_GET_QUANTITY:
                ASSERT_TEXT(m_itemId, "m_itemId");
                ASSERT_TEXT(p2, "quantity");
                *(uint32_t*)p2 = IsDetail() ? VnQuantityGetValue(Quantity()) : 1;
                return true;
            case VN_ITEM_MSG_CLEAR:
                CVnItem::Msg(hdr, p1, p2);
                // No notification is sent for this, so the parent has to reset its own flag when
                // it clears the box.
                m_craftable = false;
                return true;
            case UI_MSG_VENDOR_GOLD_CHANGED:
                if (IsDetail() && m_itemId) Recompute(false);
                return true;
            case UI_MSG_CHAR_STAT_CHANGED:
                // p1 names the stat that changed; only skill points enter into the cost.
                if (m_itemId && (uint32_t)(uintptr_t)p1 == IVnReads::VN_STAT_SKILL_POINTS) Recompute(false);
                return true;
            default: return CVnItem::Msg(hdr, p1, p2);
        }
    }

private:
    uint32_t Quantity() const {
        const uint32_t control = FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_QUANTITY);
        ASSERT_TEXT(control, "quantityFrame");
        return control;
    }

    // The crafts the costs show: the chosen number in the detail variant (1 for none).
    uint32_t Crafts() const {
        const uint32_t q = IsDetail() ? VnQuantityGetValue(Quantity()) : 1;
        // An empty or zero quantity still shows the price of a single craft instead of a row of
        // zeros.
        return q ? q : 1;
    }

    // Checks the formula stored by the last Recompute; with none stored, no element matches.
    bool Uses(uint32_t element) const {
        if (m_formula >= ITEM_FORMULAS) return false;
        const ConstItemFormula& f = Formula(m_formula);
        for (uint32_t i = 0; i < f.materialCount; ++i)
            if (f.materials[i].element == element) return true;
        return false;
    }

    // Works out the largest number of crafts the player can afford and updates the quantity
    // control, the costs and the craftable state from it. With reset the quantity goes back to 1
    // and the state is reported even if it is unchanged.
    void Recompute(bool reset) {
        if (!m_itemId) return;
        uint32_t max = 0;
        // On failure max stays 0, so the item counts as not craftable. m_formula and m_m are
        // overwritten even then, which is why ShowCosts tests both again.
        if (VnCraftReadFormula(m_itemId, &m_formula, &m_m))
            max = VnCraftMaximum(Formula(m_formula), m_m, IVnReads::ReadGold(),
                                 IVnReads::ReadStat(IVnReads::VN_STAT_SKILL_POINTS),
                                 IVnReads::ReadItemDataFlags(m_itemId));
        if (IsDetail()) {
            const uint32_t control = Quantity();
            // The limit, and on reset the value, are set before Crafts reads the control back, so
            // the costs below match what it then holds.
            VnQuantitySetMax(control, max);
            // With a maximum of 0 or 1 there is nothing to choose, so the control is hidden.
            FrameShow(control, max > 1);
            if (reset) FrameSendMsg(control, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);
        }
        ShowCosts(Crafts());
        const bool craftable = max != 0;
        // Without reset only a change is passed on: a maximum going from 3 to 2 stays silent,
        // while 1 to 0 redraws the image and lets the detail box tell the page.
        if (reset || craftable != m_craftable) {
            m_craftable = craftable;
            FrameInvalidate(FrameGetChild(m_frameId, VN_ITEM_CHILD_IMAGE));
            if (IsDetail())
                FrameNotifyParent(m_frameId, VN_CRAFT_ITEM_NOTIFY_CRAFTABLE, (void*)(uintptr_t)craftable, nullptr);
        }
    }

    // Gold and skill points grow with the number of crafts alone; m_m scales only the materials,
    // in SetFormula. Products are taken in 64 bits and capped at 0xFFFFFFFF, so a huge cost shows
    // as the maximum instead of wrapping to a small one.
    void ShowCosts(uint32_t crafts) {
        const bool known = m_formula < ITEM_FORMULAS && m_m;
        const uint64_t gold = known ? (uint64_t)crafts * Formula(m_formula).gold : 0;
        const uint64_t points = known ? (uint64_t)crafts * Formula(m_formula).skillPoints : 0;
        FrameSendMsg(FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_GOLD), VN_GOLD_MSG_SET_AMOUNT,
                     (void*)(uintptr_t)std::min<uint64_t>(gold, 0xFFFFFFFFu), nullptr);
        const uint32_t skill = FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_SKILL_POINTS);
        FrameShow(skill, points != 0);
        if (points)
            FrameSendMsg(skill, VN_CRAFT_SKILL_POINTS_MSG_SET,
                         (void*)(uintptr_t)std::min<uint64_t>(points, 0xFFFFFFFFu), nullptr);
        // An unknown formula is sent as ITEM_FORMULAS, which hides the slots of the previous item.
        const VnCraftCosts costs = {known ? m_formula : ITEM_FORMULAS, m_m, crafts};
        FrameSendMsg(FrameGetChild(m_frameId, VN_CRAFT_ITEM_CHILD_FORMULA), VN_CRAFT_MSG_SET, (void*)&costs, nullptr);
    }

    // ITEM_FORMULAS means no formula has been read yet.
    uint32_t m_formula = ITEM_FORMULAS;
    uint32_t m_m = 0;
    // The state found by the last Recompute, kept so that only changes are reported.
    bool m_craftable = false;
};

// --- The formula display ------------------------------------------------------------------------

void SetFormula(uint32_t frameId, const VnCraftCosts& costs) {
    const bool known = costs.formula < ITEM_FORMULAS && costs.m;
    const ConstItemFormula* f = known ? &Formula(costs.formula) : nullptr;
    for (uint32_t i = 0; i < VN_CRAFT_SLOTS; ++i) {
        const uint32_t slot = FrameGetChild(frameId, i);
        // Slots past the formula's last material are hidden, and without a valid formula that is
        // all of them.
        if (!f || i >= f->materialCount) {
            FrameShow(slot, false);
            continue;
        }
        const ConstItemMaterial& material = f->materials[i];
        // A material count of 10 with costs.m 5 and 3 crafts needs 150. The first factor is
        // widened so that the whole product is taken in 64 bits before the cap.
        const uint64_t needed = (uint64_t)material.count * costs.m * costs.crafts;
        const VnCraftMaterial set = {material.element, (uint32_t)std::min<uint64_t>(needed, 0xFFFFFFFFu),
                                     VnElementCacheExists() ? VnElementCacheGetTotal(material.element) : 0};
        FrameSendMsg(slot, VN_CRAFT_MSG_SET, (void*)&set, nullptr);
        FrameShow(slot, true);
    }
    // The number of visible slots and the width of their counts may have changed, so their places
    // have to be worked out again.
    FrameRequestLayout(frameId);
}

// Right to left, each slot as wide as it asks, all as high as the display.
void ArrangeFormula(uint32_t frameId, const FrameSizedMsg& m) {
    // The right edge moves left by each slot's width: in a display 200 wide, slots asking for 50
    // and 60 start at 150 and 90. Hidden slots take no room.
    float right = m.clientW;
    for (uint32_t i = 0; i < VN_CRAFT_SLOTS; ++i) {
        const uint32_t slot = FrameGetChild(frameId, i);
        if (!slot || !FrameIsShown(slot)) continue;
        MathVec2 wanted = {};
        const MathVec2 room = {right, m.clientH};
        FrameGetDesiredSize(&wanted, slot, &room);
        // A slot gets no more than the room left, so right never falls below zero for a display of
        // normal size; slots after that get zero width.
        const float w = std::min(wanted.x, right);
        right -= w;
        const MathVec2 offset = {right, 0}, size = {w, m.clientH};
        FrameSetRect(slot, &offset, &size);
    }
}

}  // namespace

// Both outputs are written even on failure. True promises a formula index below ITEM_FORMULAS and
// a nonzero m, and callers look up the formula only after that. Each failing call logs an error.
bool VnCraftReadFormula(uint32_t itemId, uint32_t* formula, uint32_t* m) {
    *formula = IVnReads::ReadFormula(itemId, m);
    if (*formula < ITEM_FORMULAS && *m) return true;
    // The server's offer: an item that names no formula cannot be made here.
    LogMsg(LOG_ERROR, u"VnCraft: item %u offered without a formula (%u, quantity %u)", itemId, *formula, *m);
    return false;
}

void VnCraftSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            if (hdr->style & SLOT_STYLE_COUNT)
                FrameCreate(hdr->frameId, COUNT_STYLE, VN_CRAFT_SLOT_CHILD_COUNT, CtlTextProc, nullptr, nullptr);
            if (hdr->style & SLOT_STYLE_TIP) {
                FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_HOVER, 0);
                FrameSetTipPlacement(hdr->frameId, TIP_PLACEMENT, TIP_ANCHOR, nullptr);
            }
            // Taken for every slot whatever its style, because FRAME_MSG_DESTROY releases without
            // checking.
            const HFrameImageList icons = AcquireIcons();
            const CtlImageListImage image = {icons, CTL_IMAGE_LIST_NONE};
            FrameCreate(hdr->frameId, 0, VN_CRAFT_SLOT_CHILD_IMAGE, CtlImageListProc, icons ? (void*)&image : nullptr,
                        nullptr);
            // The create parameter arrives behind one more pointer than the parameter of
            // VN_CRAFT_MSG_SET. It is applied last, once the image and count children exist.
            if (p1 && *(const VnCraftMaterial* const*)p1)
                SetSlot(hdr->frameId, hdr->style, **(const VnCraftMaterial* const*)p1);
            break;
        }
        case FRAME_MSG_DESTROY: ReleaseIcons(); break;
        case VN_CRAFT_MSG_SET:
            if (p1) SetSlot(hdr->frameId, hdr->style, *(const VnCraftMaterial*)p1);
            return;
        case FRAME_MSG_SIZED:
            if (const FrameSizedMsg* m = (const FrameSizedMsg*)p1) {
                // The icon at the right edge, vertically centred; the count fills the rest.
                const float side = std::min(ICON_SIDE, m->clientH);
                // In a slot 60 wide and 20 high the side is 16, so the icon sits at (44, 2) and
                // the count gets 44 by 20. A slot only 12 high shrinks the icon to 12.
                const MathVec2 iconAt = {m->clientW - side, (m->clientH - side) / 2}, iconSize = {side, side};
                FrameSetRect(FrameGetChild(hdr->frameId, VN_CRAFT_SLOT_CHILD_IMAGE), &iconAt, &iconSize);
                if (const uint32_t count = FrameGetChild(hdr->frameId, VN_CRAFT_SLOT_CHILD_COUNT)) {
                    // Keeps the width from going negative when the slot is narrower than its icon.
                    const MathVec2 at = {0, 0}, size = {std::max(m->clientW - side, 0.0f), m->clientH};
                    FrameSetRect(count, &at, &size);
                }
            }
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void VnCraftFormulaProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // The display hands its tip and count bits down to the slots: FORMULA_STYLE 0x3300 has
            // both, so the slots get 0x3301.
            const uint32_t slotStyle = SLOT_STYLE_BASE | (hdr->style & (SLOT_STYLE_TIP | SLOT_STYLE_COUNT));
            // All slots are made up front, hidden, with their index as child code. SetFormula and
            // ArrangeFormula find them by that index and never create or destroy any.
            for (uint32_t i = 0; i < VN_CRAFT_SLOTS; ++i)
                FrameShow(FrameCreate(hdr->frameId, slotStyle, i, VnCraftSlotProc, nullptr, nullptr), false);
            if (p1 && *(const VnCraftCosts* const*)p1) SetFormula(hdr->frameId, **(const VnCraftCosts* const*)p1);
            break;
        }
        case VN_CRAFT_MSG_SET:
            if (p1) SetFormula(hdr->frameId, *(const VnCraftCosts*)p1);
            return;
        case FRAME_MSG_SIZED:
            if (p1) ArrangeFormula(hdr->frameId, *(const FrameSizedMsg*)p1);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void VnCraftItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnCraftItem* item = (CVnCraftItem*)VnItemGet(hdr);
    if (hdr->msgId == FRAME_MSG_CREATE && !item) {
        item = new CVnCraftItem(hdr->frameId, hdr->style);
        // Attached before Create runs, so that messages sent to the frame while the children are
        // being built find the object.
        VnItemAttach(hdr, item);
        item->Create(p1 ? *(const uint32_t* const*)p1 : nullptr);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    // Destroy bypasses Msg and goes to VnItemProc, as do messages that Msg leaves unhandled and
    // those that come while no object is attached.
    if (item && hdr->msgId != FRAME_MSG_DESTROY && item->Msg(hdr, p1, p2)) return;
    VnItemProc(hdr, p1, p2);
}
