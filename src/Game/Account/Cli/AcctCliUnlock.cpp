// PvP unlocks: the live list with the server's code lists, the batch being received that
// replaces it whole, and the display texts built from either.
#include <algorithm>

#include "Base/Rtl/Log.h"
#include "Game/Account/Cli/AcctCliInt.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCliPvp.h"

namespace {

// Flags of the texts an unlock notice shows.
constexpr uint32_t ACCT_UNLOCK_NOTICE_FLAGS = 1;

// The first row whose index is not below the given one, or end: for rows 3, 7, 9 and index 5 it is
// row 7, which is also where 5 must be inserted. Needs ascending rows.
std::vector<AcctCliUnlockRow>::iterator LowerBound(std::vector<AcctCliUnlockRow>* rows, uint32_t index) {
    return std::lower_bound(rows->begin(), rows->end(), index,
                            [](const AcctCliUnlockRow& row, uint32_t key) { return row.index < key; });
}

// The pointer holds only until a row is inserted or erased.
AcctCliUnlockRow* FindRow(AcctCliUnlockList* list, uint32_t index) {
    auto it = LowerBound(&list->rows, index);
    return it != list->rows.end() && it->index == index ? &*it : nullptr;
}

// Callers test this before touching bits or rows, so a refused index changes nothing.
bool CheckIndex(const char* operation, uint32_t index) {
    if (index < ITEM_PVP_UNLOCK_COUNT) return true;
    return AcctCliRefuse("%s of PvP unlock %u, past the unlock table", operation, index);
}

}  // namespace

// A locked index, or one with an empty list, is passed on with count 0 and null codes.
const char16_t* AcctCliUnlockGetText(uint32_t unlockIndex, uint32_t flags, const char16_t** outName,
                                     const char16_t** outDescription) {
    *outName = nullptr;
    *outDescription = nullptr;
    AcctCliUnlockList& live = AcctCliGetContext()->live;
    uint32_t count = 0;
    const uint32_t* codes = nullptr;
    if (AcctCliBitTest(live.bits, unlockIndex)) {
        // Every unlocked index has its row; a missing one reads as the table's list.
        if (const AcctCliUnlockRow* row = FindRow(&live, unlockIndex)) {
            count = row->count;
            // Points into the live pool, so it must be used before an add or commit changes the
            // pool.
            codes = count ? live.pool.data() + row->first : nullptr;
        } else {
            LogMsgA(LOG_ERROR, "AcctCli: PvP unlock %u is unlocked without its code list", unlockIndex);
        }
    }
    return ItemCliGetPvpUnlockName(unlockIndex, flags, count, codes, outName, outDescription);
}

// Sets the bit and writes the row together, since the readers expect both. The codes must not lie
// in the live pool, which may reallocate while they are appended.
bool AcctCliUnlockAdd(uint32_t index, bool silent, uint32_t count, const uint32_t* codes) {
    if (!CheckIndex("add", index)) return false;
    AcctCliUnlockList& live = AcctCliGetContext()->live;
    AcctCliBitSet(&live.bits, index);
    auto it = LowerBound(&live.rows, index);
    // With a row {first 40, count 3}, three new codes overwrite 40 to 42; five codes and a pool of
    // 100 give {100, 5} and a pool of 105.
    if (it != live.rows.end() && it->index == index && it->count == count) {
        std::copy(codes, codes + count, live.pool.begin() + it->first);
    } else {
        // A list of another length goes to the pool's end; the old slice stays unreferenced
        // until the next batch replaces the pool.
        if (it == live.rows.end() || it->index != index) it = live.rows.insert(it, {index, 0, 0});
        // Taken before the append, while the pool's size is still the offset of the new slice.
        it->first = (uint32_t)live.pool.size();
        it->count = count;
        live.pool.insert(live.pool.end(), codes, codes + count);
    }
    if (!silent) {
        const char16_t* name = nullptr;
        const char16_t* description = nullptr;
        // Reads the live list, so it must follow the row's update to show the new codes.
        AcctCliUnlockGetText(index, ACCT_UNLOCK_NOTICE_FLAGS, &name, &description);
        // The member called first carries the icon file here, not a pool offset.
        struct {
            uint32_t index;
            const char16_t* name;
            const char16_t* description;
            uint32_t first;
        } notice = {index, name, description, ConstItemPvpGetUnlock(index)->iconFile};
        AcctCliPost(UI_MSG_PVP_UNLOCKS_CHANGED, &notice);
    }
    return true;
}

// Removing an index that is not unlocked succeeds without a post. The row is checked before the
// bit is cleared, so a refusal leaves both as they were.
bool AcctCliUnlockRemove(uint32_t index) {
    if (!CheckIndex("removal", index)) return false;
    AcctCliUnlockList& live = AcctCliGetContext()->live;
    if (!AcctCliBitTest(live.bits, index)) return true;
    auto it = LowerBound(&live.rows, index);
    if (it == live.rows.end() || it->index != index) {
        return AcctCliRefuse("removal of PvP unlock %u, unlocked without its code list", index);
    }
    AcctCliBitClear(&live.bits, index);
    live.rows.erase(it);
    const uint32_t payload[] = {index};
    AcctCliPost(0x100000a8, payload);
    return true;
}

// Equal indices are refused too: after 7, neither 5 nor 7 is taken, but 8 is.
bool AcctCliUnlockStage(uint32_t index, uint32_t count, const uint32_t* codes) {
    if (!CheckIndex("staging", index)) return false;
    AcctCliUnlockList& staged = AcctCliGetContext()->staged;
    // The rows are looked up by binary search once live: the batch must ascend.
    if (!staged.rows.empty() && staged.rows.back().index >= index) {
        return AcctCliRefuse("staging of PvP unlock %u after %u", index, staged.rows.back().index);
    }
    AcctCliBitSet(&staged.bits, index);
    staged.rows.push_back({index, (uint32_t)staged.pool.size(), count});
    staged.pool.insert(staged.pool.end(), codes, codes + count);
    return true;
}

// Unlocks absent from the batch end up locked, and an empty batch empties the live list.
void AcctCliUnlockCommit() {
    AcctCliContext* context = AcctCliGetContext();
    context->live = std::move(context->staged);
    // A moved-from list has no guaranteed content; the next batch must start empty or its first
    // index could fail the ascending check.
    context->staged = {};
    context->ready |= 1;
    AcctCliPost(UI_MSG_PVP_UNLOCKS_READY, nullptr);
}
