// The price label, the markup-safe input and the featured entries.
#include "Game/Ui/Store/StoreStart.h"

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameKey.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreReads.h"
#include "Game/Ui/Store/StoreShopCart.h"

namespace {

// Three small services for the store's pages: a price label built on the marked-up text control, a
// filter that swallows typed angle brackets, and the choice of featured products. That choice
// takes one row of the flag table, then drops the slots the region or the cart rules out. No state
// is kept between calls, and messages the two procedures don't handle go on to FrameDefProc.
struct FeaturedRow {
    uint32_t flag;  // 0: the row for no promotion
    uint32_t slots[STORE_STRIP_SLOTS];
};
// STORE_ENTRY_NONE fills a row with fewer products; the first row whose flag is set wins.
constexpr FeaturedRow FEATURED[] = {
    {0x800, {87, 49, 50, 51, 52, 53}},
    {0x1000, {70, 79, 98, STORE_ENTRY_NONE, STORE_ENTRY_NONE, STORE_ENTRY_NONE}},
    {0x2000, {19, 61, 87, 89, 58, 49}},
    {0x4000, {59, 58, 87, 89, 61, 19}},
    {0x10000, {19, 87, 88, 89, 61, 58}},
    {0, {61, 58, 49, 87, 89, 19}},
};

}  // namespace

void StorePriceLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            const StorePriceRecord* record = (const StorePriceRecord*)msg->createParam;
            *msg->baseProc = CtlTextMlProc;
            *msg->baseCreateParam = record ? (void*)StorePriceText(*record) : nullptr;
            return;
        }
        case STORE_PRICE_MSG_SET:
            // A null record leaves the present text standing.
            if (p1) CtlTextMlSetCodedText(hdr->frameId, StorePriceText(*(const StorePriceRecord*)p1));
            return;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreSafeTextClassProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHAR && p1) {
        const uint32_t character = ((const FrameCharMsg*)p1)->character;
        if (character == '<' || character == '>') return;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t StoreStripEntries(const CShopCart* cart, uint32_t out[STORE_STRIP_SLOTS]) {
    // The row with flag 0 ends the walk and must stay last. With flags 0x3000 the 0x1000 row wins.
    const FeaturedRow* row = &FEATURED[0];
    while (row->flag && !(cart->m_promotionFlags & row->flag)) ++row;
    const uint32_t region = StoreGetRegion();
    uint32_t count = 0;
    for (uint32_t entry : row->slots) {
        if (entry == STORE_ENTRY_NONE) continue;
        // Kept entries close up, so out has no gaps and its slots from count on stay unwritten.
        if (StoreEntryFitsRegion(ConstStoreGet(entry), region) && StoreIsOffered(cart, entry)) out[count++] = entry;
    }
    return count;
}
