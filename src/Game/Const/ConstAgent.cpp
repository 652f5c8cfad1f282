// The tables about characters and agents, with the attribute index by profession.
#include "Game/Const/ConstAgent.h"

#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// The attributes sorted by profession, built on first use.
struct AttribIndex {
    const ConstAttrib* rows[CHAR_ATTRIBS];
    AttribIndex() {
        // Pointers are sorted, not rows, because the table is also indexed directly by attribute
        // id.
        for (uint32_t i = 0; i < CHAR_ATTRIBS; ++i) rows[i] = &s_attrib[i];
        // Only professions are compared, so the order of attributes within one profession is left
        // to QuickSort.
        QuickSort(rows, CHAR_ATTRIBS, [](const ConstAttrib* a, const ConstAttrib* b) { return a->profession < b->profession; });
    }
};

const AttribIndex& ConstAttribIndex() {
    // A function-local static is built once even when several threads make the first call
    // together.
    static const AttribIndex s_index;
    return s_index;
}

// The first position of a sorted run of `count` keys whose key is not below `key`.
template <typename KeyAt>
uint32_t ConstLowerBound(uint32_t count, uint32_t key, KeyAt keyAt) {
    uint32_t lo = 0;
    uint32_t hi = count;
    // Keys before lo are below the key, and those from hi on are not. For keys 2, 2, 3, 4 and key
    // 3, hi drops to 2, then lo rises to 2, and 2 is returned. If every key is below, the result
    // is count.
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (keyAt(mid) < key) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace

uint32_t ConstAttribGetProfession(uint32_t attribute) { return CONST_ROW(s_attrib, attribute)->profession; }
uint32_t ConstAttribGetName(uint32_t attribute) { return CONST_ROW(s_attrib, attribute)->nameText; }
uint32_t ConstAttribGetDescription(uint32_t attribute) { return CONST_ROW(s_attrib, attribute)->descriptionText; }
bool ConstAttribIsPrimary(uint32_t attribute) { return CONST_ROW(s_attrib, attribute)->primary != 0; }

uint32_t ConstAttribEnumByProfession(uint32_t profession, uint32_t* cursor) {
    const AttribIndex& index = ConstAttribIndex();
    // A cursor of 0 means the search has not begun. It cannot be mistaken for a position already
    // reached, because returning a row moves the cursor to at least 1.
    if (!*cursor)
        *cursor = ConstLowerBound(CHAR_ATTRIBS, profession, [&](uint32_t at) { return index.rows[at]->profession; });
    // The cursor stays put when the run ends, so further calls with the same profession keep
    // giving CHAR_ATTRIBS.
    if (*cursor >= CHAR_ATTRIBS || index.rows[*cursor]->profession != profession) return CHAR_ATTRIBS;
    return index.rows[(*cursor)++]->attribute;
}

const ConstTitleClientData* ConstTitleGetClientData(uint32_t title) { return CONST_ROW(s_titleClientData, title); }
const ConstHeroClientData* ConstHeroGetClientData(uint32_t hero) { return CONST_ROW(s_heroClientData, hero); }
const ConstGlow* ConstGlowGet(uint32_t glow) { return CONST_ROW(s_glow, glow); }
const ConstNpcBang* ConstNpcBangGet(uint32_t bang) { return CONST_ROW(s_npcBang, bang); }
const ConstEffect* ConstEffectGet(uint32_t effect) { return CONST_ROW(s_effect, effect); }
const ConstAura* ConstAuraGet(uint32_t aura) { return CONST_ROW(s_aura, aura); }
const ConstFeat* ConstFeatGet(uint32_t feat) { return CONST_ROW(s_featData, feat); }
const ConstStreak* ConstStreakGet(uint32_t streakClass) { return CONST_ROW(s_streakClass, streakClass); }

const ConstPair* ConstPairFind(uint32_t key, uint32_t* cursor) {
    // The table is generated sorted by key.
    if (!*cursor) *cursor = ConstLowerBound(CONST_PAIRS, key, [](uint32_t at) { return s_pair[at].key; });
    // The bound is tested first, since a key above all others puts the cursor at CONST_PAIRS, one
    // past the last row.
    if (*cursor >= CONST_PAIRS || s_pair[*cursor].key != key) return nullptr;
    return &s_pair[(*cursor)++];
}

void ConstPresentationGetPair(uint32_t index, uint32_t* a, uint32_t* b) {
    // The row is looked up before either output is written.
    const ConstPresentationPair* pair = CONST_ROW(s_presentationPair, index);
    *a = pair->a;
    *b = pair->b;
}
