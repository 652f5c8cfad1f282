// The totals panel: five rows of label and price, stacked in the order of the sale cost's
// amounts.
#include "Game/Ui/Store/StoreCartTotals.h"

#include <algorithm>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

constexpr uint32_t PRICE_STYLE = 0x300, LABEL_STYLE = 0x8300;
// Indexed by row number, not by place on screen: text 34880 belongs to row 2, which ROW_ORDER puts
// at the top.
constexpr uint32_t ROW_TEXTS[STORE_CART_TOTALS_ROWS] = {34893, 34885, 34880, 34883, 34881};
// The sale cost's amounts name the rows in this order, top to bottom.
constexpr uint32_t ROW_ORDER[STORE_CART_TOTALS_ROWS] = {2, 1, 0, 3, 4};
// Also indexed by row number. Rows 2 and 4, fed by the first and last amounts, stay visible even
// at 0.
constexpr bool ROW_OPTIONAL[STORE_CART_TOTALS_ROWS] = {true, true, false, true, false};

// Set hands the amounts to the price children and asks for a layout. Measuring and placing then
// both go through LayOut, so the size reported and the positions used come from the same
// arithmetic.
class CTotalsPanel : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        for (uint32_t row = 0; row < STORE_CART_TOTALS_ROWS; ++row) {
            // The row number is the price's child code and row + 5 its label's, which is how Set
            // and LayOut find them again.
            FrameCreate(m_frameId, PRICE_STYLE, row, StorePriceLabelProc, nullptr, nullptr);
            FrameCreate(m_frameId, LABEL_STYLE, row + STORE_CART_TOTALS_ROWS, CtlTextProc,
                        (void*)TextCode(ROW_TEXTS[row]), nullptr);
        }
    }
    void Set(const StoreSaleCost& cost) {
        for (uint32_t i = 0; i < STORE_CART_TOTALS_ROWS; ++i) {
            const uint32_t row = ROW_ORDER[i];
            const float amount = cost.amounts[i];
            StorePriceRecord record = {{0, 0, 0, 0}, cost.currency, 0.0f};
            // An index at or past NET_SHOP_CURRENCIES falls back to slot 0, which keeps the write
            // inside the array. The other slots stay 0.
            record.prices[cost.currency < NET_SHOP_CURRENCIES ? cost.currency : 0] = amount;
            FrameSendMsg(FrameGetChild(m_frameId, row), STORE_PRICE_MSG_SET, &record, nullptr);
            if (!ROW_OPTIONAL[row]) continue;
            // Price and label switch together, so no label is left standing without its price. An
            // amount of exactly 0 hides the row.
            FrameShow(FrameGetChild(m_frameId, row), amount > 0.0f);
            FrameShow(FrameGetChild(m_frameId, row + STORE_CART_TOTALS_ROWS), amount > 0.0f);
        }
        // New prices can change the column width and row heights, so the old rects no longer hold.
        FrameRequestLayout(m_frameId);
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        LayOut(m->clientW, m->clientH, true);
    }
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // With place false no child is moved, and the offered width and height do not affect the
        // result.
        if (m && m->result) *m->result = LayOut(m->availW, m->availH, false);
    }

private:
    // Labels at the left, prices in a right-hand column as wide as the widest price, rows
    // top to bottom with half a font height between them; the size it takes.
    MathVec2 LayOut(float width, float height, bool place) {
        const float half = FrameGetFontHeight(m_frameId) * 0.5f;
        MathVec2 label[STORE_CART_TOTALS_ROWS] = {}, price[STORE_CART_TOTALS_ROWS] = {};
        float priceColumn = 0.0f, widest = 0.0f, taken = half;
        for (uint32_t row = 0; row < STORE_CART_TOTALS_ROWS; ++row) {
            const MathVec2 unbounded = {0.0f, 0.0f};
            FrameGetDesiredSize(&price[row], FrameGetChild(m_frameId, row), &unbounded);
            FrameGetDesiredSize(&label[row], FrameGetChild(m_frameId, row + STORE_CART_TOTALS_ROWS), &unbounded);
            // Labels 80 and 60 with prices 40 and 50 give a column of 50 and a widest row of 120.
            priceColumn = std::max(priceColumn, price[row].x);
            widest = std::max(widest, label[row].x + price[row].x);
        }
        float y = half;
        for (uint32_t row : ROW_ORDER) {
            const float rowHeight = std::max(label[row].y, price[row].y);
            if (place) {
                // Rects anchor at the bottom left: rows go down from the top edge.
                const float bottom = height - y - rowHeight;
                // With height 100, half 5 and rows 10 tall, the first row's bottom is 85 and the
                // second's 70.
                const MathVec2 labelAt = {0.0f, bottom}, priceAt = {width - priceColumn, bottom};
                const MathVec2 priceSize = {priceColumn, rowHeight};
                FrameSetRect(FrameGetChild(m_frameId, row + STORE_CART_TOTALS_ROWS), &labelAt, &label[row]);
                FrameSetRect(FrameGetChild(m_frameId, row), &priceAt, &priceSize);
            }
            y += rowHeight + half;
            taken += rowHeight + half;
        }
        // Continuing with five such rows and a widest row of 120, the size is 120 + 15 by 5 + 5 *
        // 15, or 135 by 80.
        return {widest + 3.0f * half, taken};
    }
};

}  // namespace

void StoreCartTotalsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case STORE_CART_TOTALS_MSG_SET:
            // Dropped unless there is a cost record and the frame's instance slot is filled.
            if (p1 && hdr->param && *hdr->param) static_cast<CTotalsPanel*>(UiCtlInstanceGet(hdr))->Set(*(const StoreSaleCost*)p1);
            return;
        case FRAME_MSG_MEASURE:
            // The default handler runs first so that the size written by OnMeasure is the one that
            // remains.
            FrameDefProc(hdr, p1, p2);
            if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
            return;
    }
    UiCtlInstance<CTotalsPanel>(hdr, p1, p2);
}
