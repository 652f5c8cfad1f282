// The vendor frame: its page table, the tabs and the pages' closing.
#include "Game/Ui/Game/Vendor/VnFrame.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/Vendor/VnAcctNameSet.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnCollect.h"
#include "Game/Ui/Game/Vendor/VnCraft.h"
#include "Game/Ui/Game/Vendor/VnCustomize.h"
#include "Game/Ui/Game/Vendor/VnGuildAddService.h"
#include "Game/Ui/Game/Vendor/VnGuildAdjustFaction.h"
#include "Game/Ui/Game/Vendor/VnGuildRegister.h"
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnLearnSkill.h"
#include "Game/Ui/Game/Vendor/VnSell.h"
#include "Game/Ui/Game/Vendor/VnTradeBuy.h"
#include "Game/Ui/Game/Vendor/VnTradeSell.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/Game/Vendor/VnUnlockHero.h"
#include "Game/Ui/Game/Vendor/VnUnlockItem.h"
#include "Game/Ui/Game/Vendor/VnUnlockSkill.h"

namespace {

constexpr uint32_t PAGES_STYLE = 0x2280;
// The title in the row of the one kind whose page is null. VnFrameGetPage refuses that kind, so
// this text never reaches a tab.
constexpr uint32_t TEXT_NONE = 100298;

// Stands in when the program supplied no gold control, so that a price child still gets a callable
// proc and the default handling.
void NoGoldDisplayProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// A null proc marks a kind without a page. Such a row keeps its place because the kind itself is
// the index into PAGE_TABLE.
struct PageRow {
    FrameProc proc;
    uint32_t titleText;
};

// By service kind.
const PageRow PAGE_TABLE[CHAR_TRANSACTIONS] = {
    {VnAcctNameSetProc, 58765},  // account name
    {VnBuyProc, 964},            // merchant buy
    {VnCollectProc, 968},        // collector
    {VnCraftProc, 972},          // crafter
    {VnCustomizeProc, 977},      // customisation
    {VnGuildAddServiceProc, 980},  // guild service purchase
    {VnGuildAdjustFactionProc, 1008},  // guild faction adjustment
    {nullptr, TEXT_NONE},        // no page
    {VnGuildRegisterProc, 1023},  // guild registration
    {VnGuildTabardProc, 1036},   // guild tabard
    {VnLearnSkillProc, 1038},    // skill trainer
    {VnSellProc, 1045},          // merchant sell
    {VnTradeBuyProc, 1049},      // trader buy quotes
    {VnTradeSellProc, 1056},     // trader sell quotes
    {VnUnlockHeroProc, 36206},  // hero unlock
    {VnUnlockItemProc, 1071},    // PvP item unlock
    {VnUnlockSkillProc, 1077},   // skill unlock
};

// The frame's state, allocated on create and deleted on destroy; the frame's param slot holds the
// pointer between messages.
struct Vendor {
    uint32_t frameId;
    uint32_t pageCount;  // page codes 0 .. pageCount - 1, never reused
};

// Null before create has filled the slot and after destroy has cleared it, hence the tests in
// VnFrameProc.
Vendor* GetVendor(const FrameMsgHdr* hdr) { return hdr->param ? (Vendor*)*hdr->param : nullptr; }

// Turns an offer into a tab: the kind picks proc and title, the record goes on as the page's
// create parameter, and the running count becomes the page code. A refused offer uses up no code.
void AddPage(Vendor& v, const VnServiceRecord* record) {
    FrameProc proc = nullptr;
    uint32_t title = 0;
    if (!record || !VnFrameGetPage(record->kind, &proc, &title)) {
        // The server's kind indexes the table: one without a page opens nothing.
        LogMsg(LOG_ERROR, u"VnFrame: service kind %u has no page; offer ignored", record ? record->kind : 0xFFFFFFFFu);
        return;
    }
    // Checked before the page exists, since the faction page's constructor asserts the same
    // condition, while a bad offer should merely be dropped.
    if (record->kind == CHAR_TRANSACTION_GUILD_ADJUST_FACTION && !VnGuildFactionOfferValid(record)) return;
    if (record->kind == CHAR_TRANSACTION_LEARN_SKILL && !VnLearnSkillOfferValid(record)) return;
    const uint32_t pages = FrameGetChild(v.frameId, VN_FRAME_CHILD_PAGES);
    CtlPageItem item = {TextCode(title), 0, (int32_t)v.pageCount, proc, (void*)record};
    ++v.pageCount;
    CtlPageAddPage(pages, &item);
    FrameRequestLayout(v.frameId);
}

void OnNotify(Vendor& v, const FrameNotifyMsg* n) {
    ASSERT_TEXT(n->childCode == VN_FRAME_CHILD_PAGES, "msg.controlId == CTL_PAGE");
    const uint32_t pages = FrameGetChild(v.frameId, VN_FRAME_CHILD_PAGES);
    if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) {
        // Every page is told, shown or not. With three pages the codes 0, 1 and 2 are asked for,
        // and a code with no frame behind it is skipped.
        for (uint32_t code = 0; code < v.pageCount; ++code)
            if (const uint32_t page = CtlPageGetPageFrame(pages, (int32_t)code))
                FrameSendMsg(page, VN_PAGE_MSG_TAB_CHANGED, nullptr, nullptr);
    } else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->p1) {
        // A page's own notice arrives wrapped in the tab control's, so the code to test sits
        // inside p1. Destroying the frame leads to the destroy message that deletes v, so nothing
        // may use v after this.
        if (((const CtlPageNotifyMsg*)n->p1)->notifyId == VN_PAGE_NOTIFY_CLOSE) FrameDestroy(v.frameId);
    }
}

}  // namespace

FrameProc VnGetGoldDisplayProc() {
    const FrameProc gold = VnGetItemControls().gold;
    return gold ? gold : NoGoldDisplayProc;
}

// Both outputs stay untouched on false, so callers must test the result first. The range test has
// to come before the lookup.
bool VnFrameGetPage(uint32_t kind, FrameProc* page, uint32_t* titleText) {
    if (kind >= CHAR_TRANSACTIONS || !PAGE_TABLE[kind].proc) return false;
    *page = PAGE_TABLE[kind].proc;
    *titleText = PAGE_TABLE[kind].titleText;
    return true;
}

void VnFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Vendor* v = GetVendor(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!v, "!*hdr.param");
        v = new Vendor{hdr->frameId, 0};
        *hdr->param = (uintptr_t)v;
        const uint32_t pages = FrameCreate(hdr->frameId, PAGES_STYLE, VN_FRAME_CHILD_PAGES, CtlPageProc, nullptr, nullptr);
        FramePushClass(pages, UiCtlPagesProc, 0);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete v;
        if (hdr->param) *hdr->param = 0;
        break;
    case VN_FRAME_MSG_ADD:
        ASSERT_TEXT(v, "ptr");
        AddPage(*v, (const VnServiceRecord*)p1);
        return;
    case FRAME_MSG_NOTIFY:
        if (v && p1) {
            OnNotify(*v, (const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_MEASURE:
        if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; v && m && m->result) {
            // The vendor frame adds no size of its own: it reports what the tab control wants
            // within the available space.
            const MathVec2 max = {m->availW, m->availH};
            FrameGetDesiredSize(m->result, FrameGetChild(hdr->frameId, VN_FRAME_CHILD_PAGES), &max);
            return;
        }
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
