// The store's entries with their categories (indexed at start-up), the store page of a
// mode and kind, the names of account features and the license agreement rows. Read only;
// any thread.
#pragma once

#include <cstdint>

constexpr uint32_t CONST_STORE_ENTRIES = 100;
constexpr uint32_t ACCOUNT_FEATURES = 132;
constexpr uint32_t CONST_EULA_TERRITORIES = 7;

struct ConstStoreEntry;
struct ConstStoreRange;
struct ConstEula;

// An entry ("index < arrsize(s_store)").
const ConstStoreEntry* ConstStoreGet(uint32_t entry);
// The entries of a category, sorted by category at the first call ("category <
// s_categories"), and how many categories there are.
const ConstStoreRange* ConstStoreGetCategory(uint32_t category);
uint32_t ConstStoreGetCategoryCount();
// 1 unless mode is 2; for mode 2 kinds 2, 3, 4, 5 give 3, 5, 4, 6, others 2.
uint32_t ConstStoreGetPageKind(uint32_t mode, uint32_t kind);
// TEXTSTRS for a feature without name; "accountFeature < ACCOUNT_FEATURES".
uint32_t ConstAccountGetFeatureName(uint32_t accountFeature);
// A territory's agreement ("index < arrsize(s_eula)", "s_eula[index].territory == index").
const ConstEula* ConstEulaGet(uint32_t territory);

struct ConstStoreEntry {
    uint32_t id;
    uint32_t category;  // the category in the low 8 bits, the most units of an order above
    uint32_t region;    // 0: every store region, else 1 to 6
    uint32_t nameText;
    uint32_t titleText;
    uint32_t layoutKind;
    uint32_t descriptionText;
    uint32_t files[4];
};

// Inclusive: first and last point into the category index.
struct ConstStoreRange {
    const ConstStoreEntry* const* first;
    const ConstStoreEntry* const* last;
};

struct ConstEula {
    uint32_t territory;
    uint32_t version;
    uint32_t files[11];  // by language id
};
