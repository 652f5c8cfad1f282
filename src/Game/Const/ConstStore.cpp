// The store's entries with their category index, the store page of a mode and kind, the
// names of account features and the license agreements.
#include "Game/Const/ConstStore.h"

#include "Game/Const/Const.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

uint32_t ConstStoreCategoryOf(const ConstStoreEntry* entry) { return entry->category & 0xFF; }

// The entries sorted by category, and one inclusive range per category in ascending order,
// closed by a zero pair. Built on first use.
struct StoreIndex {
    const ConstStoreEntry* rows[CONST_STORE_ENTRIES];
    ConstStoreRange ranges[CONST_STORE_ENTRIES + 1];
    uint32_t categories = 0;
    StoreIndex() {
        for (uint32_t i = 0; i < CONST_STORE_ENTRIES; ++i) rows[i] = &s_store[i];
        QuickSort(rows, CONST_STORE_ENTRIES, [](const ConstStoreEntry* a, const ConstStoreEntry* b) {
            return ConstStoreCategoryOf(a) < ConstStoreCategoryOf(b);
        });
        for (uint32_t i = 0; i < CONST_STORE_ENTRIES; ++i) {
            if (!i || ConstStoreCategoryOf(rows[i]) != ConstStoreCategoryOf(rows[i - 1])) ranges[categories++].first = &rows[i];
            ranges[categories - 1].last = &rows[i];
        }
        ranges[categories] = {nullptr, nullptr};
    }
};

const StoreIndex& ConstStoreIndex() {
    static const StoreIndex s_index;
    return s_index;
}

// Store mode 2's page of each kind 2 to 5; every other kind of it is page 2, every other
// mode page 1.
constexpr uint32_t STORE_MODE_PAGES = 2;
constexpr uint32_t STORE_PAGE_OF_KIND[] = {2, 2, 3, 5, 4, 6};

}  // namespace

const ConstStoreEntry* ConstStoreGet(uint32_t entry) { return CONST_ROW(s_store, entry); }

const ConstStoreRange* ConstStoreGetCategory(uint32_t category) {
    const StoreIndex& index = ConstStoreIndex();
    ASSERT_TEXT(category < index.categories, "category < s_categories");
    return &index.ranges[category];
}

uint32_t ConstStoreGetCategoryCount() { return ConstStoreIndex().categories; }

uint32_t ConstStoreGetPageKind(uint32_t mode, uint32_t kind) {
    if (mode != STORE_MODE_PAGES) return 1;
    return kind < arrsize(STORE_PAGE_OF_KIND) ? STORE_PAGE_OF_KIND[kind] : 2;
}

uint32_t ConstAccountGetFeatureName(uint32_t accountFeature) {
    ASSERT(accountFeature < ACCOUNT_FEATURES);
    switch (accountFeature) {
        case 1: return 2073;
        case 2:
        case 44: return 2074;
        case 3:
        case 45: return 2075;
        case 4: return 2077;
        case 5: return 2076;
        case 36: return 78987;
        default: return TEXTSTRS;
    }
}

const ConstEula* ConstEulaGet(uint32_t territory) {
    uint32_t index = territory;
    ASSERT(index < arrsize(s_eula));
    ASSERT(s_eula[index].territory == index);
    return &s_eula[index];
}
