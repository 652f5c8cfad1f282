// The collector's page.
#include "Game/Ui/Game/Vendor/VnCollect.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnCraftRules.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/UiError.h"

namespace {

// Runs the collector's page, where a number of trophies is exchanged for one chosen reward. Create
// shows the trophy and its needed number, gathers the carried stacks of the same kind, and fills
// the reward list; the selected reward is held by the detail box, which Exchange() reads.
// Inventory messages keep the stack list current, and Recount derives from it whether there is
// enough, the missing line and the button's state. An exchange sends the stacks and amounts picked
// by VnCollectGive and then waits for a result message. An offer without a trophy takes the same
// path with nothing to give.
constexpr uint32_t NEEDED_STYLE = 0x28100, MISSING_STYLE = 0x18100, DESC_STYLE = 0x100, TROPHY_STYLE = 0x100;
constexpr uint32_t LIST_VIEW_STYLE = 0x20100, LIST_STYLE = 0x18100, ENTRY_STYLE = 0x2000, DETAIL_STYLE = 0x3100;
constexpr uint32_t BUTTON_STYLE = 0x40100;
constexpr uint32_t NEEDED_TEXT_STYLE = 9, MISSING_TEXT_STYLE = 2;
constexpr uint32_t TEXT_NUMBER = 4, TEXT_MISSING = 969, TEXT_EXCHANGE = 970, TEXT_EXCHANGE_FREE = 971;
constexpr uint32_t TEXT_EXIT = 967, TEXT_TOO_MANY = 976;
constexpr uint32_t ITEM_FLAG_LOOT_DEF = 0x40;
constexpr uint32_t CARRIED_MAX = 89;
// The arrangement's sizes.
constexpr float BAND_H = 48, TROPHY_W = 39, GAP = 8, BUTTON_W = 100, MISSING_GAP = 5, DETAIL_H = 104;
// The room that must be left between description and buttons, after the detail box and one gap,
// for the box to be shown.
constexpr float DETAIL_ROOM_MIN = 90;

// Stands in for the image control when none is registered, so the trophy's child still exists and
// gets its place.
void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// m_stacks is kept sorted and without duplicates, which Find and Insert need. m_enough is the
// outcome of the last Recount, so a change that can alter the count has to lead there.
class CVnCollect {
public:
    CVnCollect(uint32_t frameId, const CharCliNoteCombat* offer) : m_frameId(frameId) {
        ASSERT_TEXT(offer && offer->kind == CHAR_TRANSACTION_COLLECT, "collect.service == CHAR_TRANSACTION_COLLECT");
        // Zero means that nothing is asked for: there is no trophy band, no stack is gathered, and
        // Recount finds enough.
        m_trophy = offer->last;
    }

    void Create(const CharCliNoteCombat* offer) {
        const uint32_t f = m_frameId;
        if (m_trophy) {
            // The flag says which kind of definition key the trophy has. Matches passes the same
            // flag for each carried item, so that only keys of one kind are compared.
            m_lootDef = (IVnReads::ReadItemDataFlags(m_trophy) & ITEM_FLAG_LOOT_DEF) != 0;
            m_hasKey = IVnReads::ReadDefinitionKey(m_trophy, m_lootDef, &m_key);
            // The server's trophy: one without a key (or unknown here) matches no stack and is
            // never collected enough.
            if (!m_hasKey) LogMsg(LOG_ERROR, u"VnCollect: trophy %u has no definition key", m_trophy);
            // The quantity of the offered trophy is the number wanted. Without a key it is 0,
            // which alone would look like "enough"; Recount tests m_hasKey to prevent that.
            m_needed = m_hasKey ? IVnReads::ReadQuantity(m_trophy) : 0;
            const uint32_t needed =
                FrameCreate(f, NEEDED_STYLE, VN_COLLECT_CHILD_NEEDED, CtlTextProc, nullptr, nullptr);
            FrameSetTextStyle(needed, NEEDED_TEXT_STYLE);
            CtlTextSetCodedText(needed, TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, m_needed, TEXT_PARAM_END));
            const uint32_t missing =
                FrameCreate(f, MISSING_STYLE, VN_COLLECT_CHILD_MISSING, CtlTextProc, nullptr, nullptr);
            FrameSetTextStyle(missing, MISSING_TEXT_STYLE);
            // Hidden at first; Recount shows it when something is missing.
            FrameShow(missing, false);
        }
        Array<char16_t> description;
        VnCopyCodedText(&description, offer->text);
        FrameCreate(f, DESC_STYLE, VN_COLLECT_CHILD_DESC, CtlTextMlProc, (void*)description.Ptr(), nullptr);
        if (m_trophy) {
            const FrameProc image = VnGetItemControls().image;
            const VnItemImageParams params = {VN_ITEM_IMAGE_FLAG_NO_BACKGROUND, 0, m_trophy, 0};
            FrameCreate(f, TROPHY_STYLE, VN_COLLECT_CHILD_TROPHY, image ? image : EmptyProc, (void*)&params, nullptr);
        }
        CtlViewFrameDesc page = {LIST_STYLE, CtlFrameListSelectProc, nullptr};
        const uint32_t view = FrameCreate(f, LIST_VIEW_STYLE, VN_COLLECT_CHILD_LIST, UiCtlViewProc, &page, nullptr);
        // Must exist before the rewards are added, since selecting one writes its item here.
        FrameCreate(f, DETAIL_STYLE, VN_COLLECT_CHILD_DETAIL, VnItemProc, nullptr, nullptr);
        FrameCreate(f, BUTTON_STYLE, VN_COLLECT_CHILD_EXCHANGE, UiCtlBtnProc,
                    (void*)TextCode(m_trophy ? TEXT_EXCHANGE : TEXT_EXCHANGE_FREE), nullptr);
        FrameCreate(f, BUTTON_STYLE, VN_COLLECT_CHILD_EXIT, UiCtlBtnProc, (void*)TextCode(TEXT_EXIT), nullptr);
        // Comes after the missing line and the Exchange button, both of which Recount updates, and
        // before the rewards, so that m_enough is right when the first selection updates the
        // button.
        CollectStacks();
        // The first reward is selected as it is added: the detail box and buttons exist by then.
        const uint32_t list = CtlViewGetPage(view);
        const uint32_t* rewards = (const uint32_t*)offer->list;
        // The item id is the entry's code in the list, so zero ids and repeats are passed over: 5,
        // 0, 5, 7 gives two entries, 5 and 7.
        for (uint32_t i = 0; rewards && i < offer->words[1]; ++i)
            if (rewards[i] && !CtlFrameListGetItemFrameId(list, rewards[i]))
                CtlFrameListAddItem(list, ENTRY_STYLE, rewards[i], VnItemProc, (void*)&rewards[i]);
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_FAILED);
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_DONE);
        // Without a trophy there are no stacks to follow and no picture to redraw.
        if (m_trophy)
            for (uint32_t msg : {UI_MSG_VENDOR_BAG_ITEM_ADDED, UI_MSG_VENDOR_BAG_ITEM_REMOVED,
                                 UI_MSG_VENDOR_ITEM_CHANGED, UI_MSG_VENDOR_ITEM_ICON})
                FrameSubscribeMsg(f, msg);
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        const uint32_t* words = (const uint32_t*)p1;
        switch (hdr->msgId) {
            case FRAME_MSG_SIZED:
                if (p1) Arrange(*(const FrameSizedMsg*)p1);
                // Leaves the switch so that FrameDefProc sees the new size too.
                break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_BAG_ITEM_ADDED:
                // Word 1 is the item and word 2 its bag. Only bag slots count; a bag number past
                // them, such as that of the equipped items, is ignored.
                if (words && words[2] < IVnReads::VN_BAG_SLOTS && Matches(words[1])) Insert(words[1]);
                return;
            case UI_MSG_VENDOR_BAG_ITEM_REMOVED:
                if (words && words[2] < IVnReads::VN_BAG_SLOTS && Matches(words[1])) {
                    // The stack may not be in the list, and erasing the end position would be
                    // undefined, hence the test.
                    if (const auto at = Find(words[1]); at != m_stacks.end()) m_stacks.erase(at);
                    Recount();
                }
                return;
            case UI_MSG_VENDOR_ITEM_CHANGED:
                // The item may have changed its quantity. Only stacks already in the list matter
                // to the count.
                if (words && Find(words[0]) != m_stacks.end()) Recount();
                return;
            case UI_MSG_VENDOR_ITEM_ICON:
                // This message carries the item id in the pointer argument itself, so it must not
                // be read through words.
                if ((uint32_t)(uintptr_t)p1 == m_trophy) FrameInvalidate(Child(VN_COLLECT_CHILD_TROPHY));
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // A result that is not accepted belongs to another transaction and leaves the page
                // as it is. After an accepted one the button is set again from m_pending.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_COLLECT, &m_pending)) return;
                VnShowTransactionError(m_frameId, VN_COLLECT_CHILD_ERROR, p1);
                UpdateExchange();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_COLLECT, &m_pending)) return;
                IVnReads::PlaySound(IVnReads::VN_SOUND_MADE);
                UpdateExchange();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t Detail() const { return Child(VN_COLLECT_CHILD_DETAIL); }

    // A binary search, right only while m_stacks is sorted. An absent id gives the end position.
    std::vector<uint32_t>::iterator Find(uint32_t itemId) {
        const auto at = std::lower_bound(m_stacks.begin(), m_stacks.end(), itemId);
        return at != m_stacks.end() && *at == itemId ? at : m_stacks.end();
    }

    // Two items are the same kind when their definition keys agree. A trophy without a key matches
    // nothing, and item id 0 is refused before any read.
    bool Matches(uint32_t itemId) const {
        uint32_t key = 0;
        return m_hasKey && itemId && IVnReads::ReadDefinitionKey(itemId, m_lootDef, &key) && key == m_key;
    }

    void Insert(uint32_t itemId) {
        const auto at = std::lower_bound(m_stacks.begin(), m_stacks.end(), itemId);
        if (at != m_stacks.end() && *at == itemId) return;  // already counted
        m_stacks.insert(at, itemId);
        // One more stack cannot make enough into too few, so the count is repeated only while some
        // are missing.
        if (!m_enough) Recount();
    }

    void CollectStacks() {
        m_stacks.clear();
        if (m_trophy) {
            // Room for the ids asked for below; ReadCarriedItems is given the same limit, so the
            // two must change together.
            uint32_t ids[CARRIED_MAX];
            const uint32_t count = IVnReads::ReadCarriedItems(CARRIED_MAX, ids);
            for (uint32_t i = 0; i < count; ++i)
                if (Matches(ids[i])) m_stacks.push_back(ids[i]);
            // Sorted first because unique drops only neighbouring repeats. A stack listed twice
            // would be counted twice.
            std::sort(m_stacks.begin(), m_stacks.end());
            m_stacks.erase(std::unique(m_stacks.begin(), m_stacks.end()), m_stacks.end());
        }
        Recount();
    }

    // Subtracts each stack from what is still needed, stopping at zero. For 10 needed and stacks
    // of 4, 3 and 8, the remainder goes 6, 3, 0.
    void Recount() {
        uint32_t remaining = m_needed;
        for (uint32_t id : m_stacks) {
            if (!remaining) break;
            // The smaller of the two is taken off, since the unsigned remainder would wrap round
            // if a stack held more than is needed.
            remaining -= std::min(remaining, IVnReads::ReadQuantity(id));
        }
        // A trophy without a key needs 0 and so has no remainder; the second condition keeps that
        // from counting as enough.
        m_enough = remaining == 0 && (!m_trophy || m_hasKey);
        // The line exists only for an offer with a trophy.
        if (const uint32_t missing = Child(VN_COLLECT_CHILD_MISSING)) {
            if (remaining) {
                const char16_t* description = nullptr;
                Array<char16_t> name;
                VnCopyCodedText(&name, IVnReads::ReadItemName(m_trophy, 0, 1, &description));
                CtlTextSetCodedText(missing, TextCodeFormat(TEXT_MISSING, TEXT_PARAM_NUM1, remaining, TEXT_PARAM_CODED1,
                                                            name.Ptr(), TEXT_PARAM_END));
            }
            // Arrange reserves room for the line only while it is shown, so a new layout is needed
            // when it appears or goes, but not when just its number changes.
            if (FrameIsShown(missing) != (remaining != 0)) {
                FrameShow(missing, remaining != 0);
                FrameRequestLayout(m_frameId);
            }
        }
        UpdateExchange();
    }

    void UpdateExchange() {
        // Needs a reward in the detail box, enough trophies, and no exchange under way. Code that
        // changes one of the three calls this afterwards.
        FrameEnable(Child(VN_COLLECT_CHILD_EXCHANGE), VnItemGetItemId(Detail()) && m_enough && !m_pending);
    }

    void Exchange() {
        const uint32_t reward = VnItemGetItemId(Detail());
        // The button's conditions are tested again here, so that nothing is sent if the call comes
        // while they do not hold.
        if (!reward || !m_enough || m_pending) return;
        // One place per stack for the ids and amounts that VnCollectGive fills in; count tells how
        // many it used.
        std::vector<uint32_t> ids(m_stacks.size()), amounts(m_stacks.size());
        uint32_t count = 0;
        // Skipped without a trophy: count stays 0 and the transaction gives nothing.
        if (m_trophy &&
            !VnCollectGive(m_stacks.data(), (uint32_t)m_stacks.size(), m_needed, ids.data(), amounts.data(), &count)) {
            Recount();  // the stacks no longer cover it
            return;
        }
        if (count > VN_CRAFT_STACKS_MAX) {
            // One transaction carries at most 16 stacks.
            if (const uint32_t old = Child(VN_COLLECT_CHILD_ERROR)) FrameDestroy(old);
            // The box takes the error child's code, which is why an older box is destroyed first.
            UiErrorBoxCreate(m_frameId, VN_COLLECT_CHILD_ERROR, TextCode(TEXT_TOO_MANY), false, false);
            return;
        }
        // The reward goes as a list of one. With no stacks to give, the amounts are passed as
        // null.
        IVnReads::SendTransaction(CHAR_TRANSACTION_COLLECT, 0, count, ids.data(), 0, 1, &reward,
                                  count ? amounts.data() : nullptr, nullptr);
        // Set before UpdateExchange, which then disables the button until the result arrives.
        m_pending = true;
        UpdateExchange();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        switch (n.childCode) {
            case VN_COLLECT_CHILD_LIST:
                if (n.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                    const FrameNotifyMsg* item = (const FrameNotifyMsg*)n.p1;
                    // An entry's notification comes wrapped in the list's own. A double click on a
                    // reward presses the Exchange button and so takes the same path as a click.
                    if (item && item->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICK)
                        FrameSendMsg(Child(VN_COLLECT_CHILD_EXCHANGE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
                } else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
                    FrameSendMsg(Detail(), VN_ITEM_MSG_CLEAR, nullptr, nullptr);
                    // Follows the clearing of the detail box, because the button's state is read
                    // from the item held there.
                    UpdateExchange();
                } else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                    const uint32_t list = CtlViewGetPage(Child(VN_COLLECT_CHILD_LIST));
                    uint32_t itemId = 0;
                    // The id is asked from the entry and stays 0 if nothing answers.
                    FrameSendMsg(CtlFrameListGetItemFrameId(list, (uint32_t)(uintptr_t)n.p1), VN_ITEM_MSG_GET_INFO,
                                 nullptr, &itemId);
                    FrameSendMsg(Detail(), VN_ITEM_MSG_SET_ITEM, &itemId, nullptr);
                    UpdateExchange();
                }
                return;
            case VN_COLLECT_CHILD_EXCHANGE:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Exchange();
                return;
            case VN_COLLECT_CHILD_EXIT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            default: return;
        }
    }

    // Top down: the trophy band, the description, the list, the detail box, the missing
    // count and the buttons. Rects are placed from the bottom left corner.
    void Place(uint32_t code, float x, float yTop, float w, float h, float pageH) {
        if (const uint32_t child = Child(code)) {
            // Turns a distance from the top into an offset from the bottom: on a page 300 high, a
            // child 100 high at 48 from the top gets 300 - 48 - 100 = 152. Sizes that come out
            // negative on a small page are raised to 0.
            const MathVec2 offset = {x, pageH - yTop - h}, size = {std::max(w, 0.0f), std::max(h, 0.0f)};
            FrameSetRect(child, &offset, &size);
        }
    }

    // Works from both ends: top moves down past the trophy band and description, bottom moves up
    // past the buttons, missing line and detail box, and the list gets what lies between.
    void Arrange(const FrameSizedMsg& m) {
        const float w = m.clientW, h = m.clientH;
        float top = 0;
        if (m_trophy) {
            Place(VN_COLLECT_CHILD_TROPHY, w - TROPHY_W, 0, TROPHY_W, BAND_H, h);
            Place(VN_COLLECT_CHILD_NEEDED, 0, 0, w - TROPHY_W, BAND_H, h);
            top = BAND_H;
        }
        const uint32_t desc = Child(VN_COLLECT_CHILD_DESC);
        MathVec2 wanted = {};
        const MathVec2 room = {w, h};
        // Asks how high the description wants to be at the page's width; only the height is used.
        FrameGetDesiredSize(&wanted, desc, &room);
        Place(VN_COLLECT_CHILD_DESC, 0, top, w, wanted.y, h);
        top += wanted.y + GAP;
        float bottom = h;
        const float buttonH = BAND_H / 2;
        // Both buttons stand in this one strip of 24 at the bottom, Exit at the left and Exchange
        // at the right.
        bottom -= buttonH;
        Place(VN_COLLECT_CHILD_EXIT, 0, bottom, BUTTON_W, buttonH, h);
        Place(VN_COLLECT_CHILD_EXCHANGE, w - BUTTON_W, bottom, BUTTON_W, buttonH, h);
        if (const uint32_t missing = Child(VN_COLLECT_CHILD_MISSING); missing && FrameIsShown(missing)) {
            // The missing line takes 5 + 24 = 29 more, and only while it is shown.
            bottom -= MISSING_GAP + buttonH;
            Place(VN_COLLECT_CHILD_MISSING, 0, bottom, w, buttonH, h);
        }
        // The detail box only where the list keeps some room.
        const bool detail = bottom - top - DETAIL_H - GAP >= DETAIL_ROOM_MIN;
        // With top at 108 and no missing line, a page 400 high has bottom at 376 and leaves 376 -
        // 108 - 104 - 8 = 156, so the box is shown; at 300 it leaves 56 and the box is hidden.
        // Only its visibility changes: the reward it holds can still be exchanged.
        FrameShow(Detail(), detail);
        if (detail) {
            bottom -= GAP + DETAIL_H;
            Place(VN_COLLECT_CHILD_DETAIL, 0, bottom, w, DETAIL_H, h);
        }
        // One more gap comes off here, so with the detail box shown the list is 8 lower than the
        // figure tested above: 148 in the 400 example, and never less than 82.
        Place(VN_COLLECT_CHILD_LIST, 0, top, w, bottom - GAP - top, h);
    }

    uint32_t m_frameId;
    uint32_t m_trophy = 0;
    // The number of trophies asked for; 0 without a trophy or without a key.
    uint32_t m_needed = 0;
    uint32_t m_key = 0;
    bool m_lootDef = false;
    bool m_hasKey = false;
    bool m_enough = false;
    bool m_pending = false;          // an exchange was sent and its result is awaited
    std::vector<uint32_t> m_stacks;  // the trophy stacks by item id
};

}  // namespace

void VnCollectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnCollect* page = hdr->param ? (CVnCollect*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!page, "!*hdr.param");
            const CharCliNoteCombat* offer = p1 ? *(const CharCliNoteCombat* const*)p1 : nullptr;
            // The offer is used only during creation: the page keeps the trophy id and what it
            // reads from it, not the pointer.
            page = new CVnCollect(hdr->frameId, offer);
            *hdr->param = (uintptr_t)page;
            // Runs with the page already in the frame's slot, so the selection notice sent while
            // rewards are added reaches OnNotify and fills the detail box.
            page->Create(offer);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete page;
            // Emptied after the delete, so that a message still to come goes to FrameDefProc.
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (page) {
                page->Msg(hdr, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
