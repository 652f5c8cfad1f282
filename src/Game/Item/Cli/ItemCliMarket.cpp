// The six market lists the server fills through a pending list, and the book pages. The
// client only stores them; windows learn which list changed.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCliInt.h"

// The server sends how old an entry is, and the entry keeps the moment it began: with the clock at
// 1000 and an age of 30 it stores 970. Entries gather here in arrival order, with no check for
// duplicates, until ItemCliMarketCommit gives them to a list.
void ItemCliMarketAdd(ItemCliContext* context, uint32_t item, uint32_t a, uint32_t b, uint32_t age) {
    context->marketPending.push_back({item, a, b, TimeGetSeconds() - age});
}

void ItemCliMarketCommit(ItemCliContext* context, uint32_t list, uint32_t value) {
    ASSERT(list < ITEM_MARKET_LISTS);
    ItemCliMarketList& target = context->market[list];
    target.exists = true;
    target.entries = std::move(context->marketPending);
    // A moved-from vector is valid but its content is unspecified, so the explicit clear is what
    // makes the next batch start empty.
    context->marketPending.clear();
    target.value = value;
    ItemCliPost(0x100000f5, {list});
}

void ItemCliMarketRemoveItem(ItemCliContext* context, uint32_t item) {
    for (uint32_t list = 0; list < ITEM_MARKET_LISTS; ++list) {
        ItemCliMarketList& target = context->market[list];
        if (!target.exists) continue;
        for (size_t i = 0; i < target.entries.size(); ++i) {
            if (target.entries[i].item != item) continue;
            // The last entry fills the gap, so order is not kept: removing B from A B C D leaves A
            // D C. At most one entry per list goes.
            target.entries[i] = target.entries.back();
            target.entries.pop_back();
            ItemCliPost(0x100000f5, {list});
            break;
        }
    }
}

void ItemCliMarketClear(ItemCliContext* context) {
    for (uint32_t list = 0; list < ITEM_MARKET_LISTS; ++list) {
        if (!context->market[list].exists) continue;
        // Assigning a default value also resets exists, so a second clear posts nothing for this
        // list.
        context->market[list] = {};
        ItemCliPost(0x100000f5, {list});
    }
    context->marketPending.clear();
}

void ItemCliBookSetPage(ItemCliContext* context, uint32_t book, uint32_t page, const char16_t* const text[4]) {
    ASSERT(book < ITEM_BOOK_LIMIT);
    // Books and pages may arrive in any order; setting book 5 first creates books 0 to 5, the
    // others without pages.
    if (context->books.size() <= book) context->books.resize(book + 1);
    std::vector<ItemCliBookPage>& pages = context->books[book];
    if (pages.size() <= page) pages.resize(page + 1);
    for (uint32_t i = 0; i < 4; ++i) pages[page].text[i] = text[i];
}

uint32_t ItemCliGetBookPage(uint32_t itemId, uint32_t page, const char16_t* out[4]) {
    ItemCliContext* context = ItemCliGetContext();
    const uint32_t book = ItemCliModifier(ItemCliGetDetailed(itemId), 647, true, ITEM_BOOKS);
    // Cleared before the range check, so a page that has not arrived gives 0 and four null
    // pointers.
    for (uint32_t i = 0; i < 4; ++i) out[i] = nullptr;
    if (book >= context->books.size() || page >= context->books[book].size()) return 0;
    // These point into the stored page; do not keep them past the next ItemCliBookSetPage.
    for (uint32_t i = 0; i < 4; ++i) out[i] = context->books[book][page].text[i].c_str();
    return 1;
}
