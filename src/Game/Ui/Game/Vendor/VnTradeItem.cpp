// The quote pages' entries.
#include "Game/Ui/Game/Vendor/VnTradeItem.h"

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

// Builds the entries of both quote pages on top of CVnItem: TradeItemProc creates the object,
// offers it each later message except destroy, and leaves what it declines to VnItemProc.
// CVnTradeItem adds the price, and in rows a text that takes its place while the price is 0. The
// derived classes choose the layout, and the sell entry also recomputes its number of batches
// whenever it is refreshed. Creation runs in a fixed order: base children, price children,
// CreateMore, and the item last.
void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
FrameProc GoldProc() {
    const FrameProc gold = VnGetItemControls().gold;
    return gold ? gold : EmptyProc;
}

constexpr uint32_t ROW_TEXT_STYLE = 0x8000, QUANTITY_STYLE = 0x20000, DETAIL_GOLD_STYLE = 0x20000;
constexpr uint32_t LABEL_COLOR = 0xFFA0A0A0;
constexpr uint32_t TEXT_BUY_LABEL = 1053, TEXT_BUY_UNKNOWN = 1054, TEXT_SELL_LABEL = 1062, TEXT_SELL_UNKNOWN = 1063;
constexpr uint32_t TEXT_BATCHES = 1044;
constexpr uint32_t ITEM_FLAG_STACKING = 0x80000;
constexpr uint32_t TIP_DETAIL_FULL = 255;

// What differs between buying and selling in the shared part. Rows use the two texts, the detail
// variant uses the style.
struct TradeTexts {
    uint32_t label, unknown;
    uint32_t detailGoldStyle;
};
constexpr TradeTexts BUY_TEXTS = {TEXT_BUY_LABEL, TEXT_BUY_UNKNOWN, DETAIL_GOLD_STYLE};
constexpr TradeTexts SELL_TEXTS = {TEXT_SELL_LABEL, TEXT_SELL_UNKNOWN, 0};

class CVnTradeItem : public CVnItem {
public:
    CVnTradeItem(uint32_t frameId, uint32_t style, const TradeTexts& texts) : CVnItem(frameId, style), m_texts(texts) {}

    // The item is set after CreateMore, so that whatever follows from it finds the children in
    // place. A null or zero id leaves the entry empty, as with the detail entry before a quote.
    void CreateTrade(const uint32_t* itemId) {
        CVnItem::Create(nullptr, nullptr);
        const uint32_t gold = FrameCreate(m_frameId, IsDetail() ? m_texts.detailGoldStyle : 0, VN_TRADE_ITEM_CHILD_GOLD,
                                          GoldProc(), nullptr, u"Gold");
        // A row starts unpriced, with the gold hidden and the unknown text visible. The detail
        // variant has neither text, as it is filled from a quote that has a price.
        if (!IsDetail()) {
            FrameShow(gold, false);
            const uint32_t label = FrameCreate(m_frameId, ROW_TEXT_STYLE, VN_TRADE_ITEM_CHILD_GOLD_LABEL, CtlTextProc,
                                               (void*)TextCode(m_texts.label), u"TxtGoldLabel");
            const uint32_t color = LABEL_COLOR;
            FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
            FrameCreate(m_frameId, ROW_TEXT_STYLE, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN, CtlTextProc,
                        (void*)TextCode(m_texts.unknown), u"TxtGoldUnknown");
        }
        CreateMore();
        if (itemId && *itemId) SetItem(*itemId);
    }

    bool Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        if (hdr->msgId != VN_TRADE_ITEM_MSG_SET_PRICE) return CVnItem::Msg(hdr, p1, p2);
        const uint32_t price = (uint32_t)(uintptr_t)p1;
        const uint32_t gold = FrameGetChild(m_frameId, VN_TRADE_ITEM_CHILD_GOLD);
        FrameSendMsg(gold, VN_GOLD_MSG_SET_AMOUNT, p1, nullptr);
        if (!IsDetail()) {
            // A row shows one of the two: a price of 120 shows the gold, 0 shows the unknown text.
            FrameShow(gold, price != 0);
            FrameShow(FrameGetChild(m_frameId, VN_TRADE_ITEM_CHILD_GOLD_UNKNOWN), price == 0);
        }
        return true;
    }

protected:
    // Called from CreateTrade and not from the constructor, where a virtual call would not reach
    // the derived class.
    virtual void CreateMore() {}

    // A reference is enough, as both text tables are constants that outlive the entries.
    const TradeTexts& m_texts;
};

class CVnTradeBuyItem : public CVnTradeItem {
public:
    CVnTradeBuyItem(uint32_t frameId, uint32_t style) : CVnTradeItem(frameId, style, BUY_TEXTS) {}

protected:
    // The buy layout depends on the variant alone, so it is applied once here. The sell entry has
    // to wait until its item is known.
    void CreateMore() override {
        FrameApplyForm(m_frameId, IsDetail() ? u"VnTradeBuy-Item-Detail" : u"VnTradeBuy-Item");
    }
};

class CVnTradeSellItem : public CVnTradeItem {
public:
    CVnTradeSellItem(uint32_t frameId, uint32_t style) : CVnTradeItem(frameId, style, SELL_TEXTS) {}

    void Refresh(bool reset) override {
        CVnItem::Refresh(reset);
        if (!m_itemId) return;
        // The layout depends on whether the item stacks, so it is chosen again on a reset. A new
        // batch size refreshes without one and keeps the layout.
        if (reset) {
            const bool stacking = IVnReads::ReadItemDataFlags(m_itemId) & ITEM_FLAG_STACKING;
            FrameApplyForm(m_frameId, IsDetail() ? u"VnTradeSell-Item-Detail"
                                      : stacking ? u"VnTradeSell-Item"
                                                 : u"VnTradeSell-Item-NonStackable");
        }
        const uint32_t text = FrameGetChild(m_frameId, VN_TRADE_ITEM_CHILD_QUANTITY);
        // The detail variant has no quantity text and is finished here.
        if (!text) return;
        const uint32_t stack = IVnReads::ReadQuantity(m_itemId);
        // Whole batches only: a stack of 25 with a batch of 10 makes 2, and the 5 left over are
        // not counted.
        const uint32_t batches = stack / m_batch;
        // Hidden only when batches are single pieces and there is at most one: a single item at
        // batch 1 shows nothing, while 4 pieces at batch 10 show 0 in the warning colour.
        FrameShow(text, m_batch >= 2 || batches >= 2);
        CtlTextSetCodedText(text, TextCodeFormat(TEXT_BATCHES, TEXT_PARAM_NUM1, batches, TEXT_PARAM_END));
        const uint32_t color = stack < m_batch ? VN_TRADE_COLOR_SHORT : VN_TRADE_COLOR_BATCHES;
        FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    }

    bool Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        if (hdr->msgId != VN_TRADE_ITEM_MSG_SET_BATCH) return CVnTradeItem::Msg(hdr, p1, p2);
        // The size divides the stack: none is taken as 1.
        m_batch = p1 ? (uint32_t)(uintptr_t)p1 : 1;
        // The tooltip's parameters contain the batch size, so it is installed anew whenever that
        // changes.
        if (!IsDetail()) InstallTooltip();
        Refresh(false);
        return true;
    }

protected:
    // A batch of two or more: the tooltip tells how many batches the stack makes.
    void InstallTooltip() override {
        const FrameProc stackTip = VnGetItemControls().stackTip;
        // Single pieces, or a missing stack tooltip, get the ordinary item tooltip.
        if (m_batch < 2 || !stackTip) return CVnTradeItem::InstallTooltip();
        const VnItemStackTipParams tip = {m_itemId, m_batch, TIP_DETAIL_FULL};
        FrameSetTip(m_frameId, 0, stackTip, &tip, sizeof(tip));
    }

    void CreateMore() override {
        if (IsDetail()) return;
        const uint32_t text =
            FrameCreate(m_frameId, QUANTITY_STYLE, VN_TRADE_ITEM_CHILD_QUANTITY, CtlTextProc, nullptr, u"TxtQuantity");
        // Stays hidden until Refresh has an item to count.
        FrameShow(text, false);
    }

private:
    // Must stay above 0, because Refresh divides by it.
    uint32_t m_batch = 1;
};

template <typename T>
void TradeItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    T* item = (T*)VnItemGet(hdr);
    if (hdr->msgId == FRAME_MSG_CREATE && !item) {
        item = new T(hdr->frameId, hdr->style);
        // Attached before the children are built, so messages to the entry during creation find
        // the object.
        VnItemAttach(hdr, item);
        item->CreateTrade(p1 ? *(const uint32_t* const*)p1 : nullptr);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    // Destroy skips the object's own handler and goes straight to VnItemProc, as does anything Msg
    // answers with false.
    if (item && hdr->msgId != FRAME_MSG_DESTROY && item->Msg(hdr, p1, p2)) return;
    VnItemProc(hdr, p1, p2);
}

}  // namespace

void VnTradeBuyItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TradeItemProc<CVnTradeBuyItem>(hdr, p1, p2); }

void VnTradeSellItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TradeItemProc<CVnTradeSellItem>(hdr, p1, p2); }
