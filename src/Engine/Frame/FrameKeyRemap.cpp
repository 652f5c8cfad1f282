// The key remap table: the user's rebinding of physical keys to other key codes. The
// table is not saved here; the owner of the key bindings writes it whole.

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKeyInternal.h"
#include "Engine/Frame/FrameTestHooks.h"

namespace {

// Indexed by physical key; the entry is the key code it is offered as. It starts as the identity,
// so no key is rebound until a table is set.
struct FrameKeyRemapTable {
    uint32_t entries[FRAME_KEY_REMAP_COUNT];
    FrameKeyRemapTable() {
        for (uint32_t i = 0; i < FRAME_KEY_REMAP_COUNT; ++i) entries[i] = i;
    }
};

FrameKeyRemapTable s_remapTable;

}  // namespace

uint32_t IFrame::FrameKeyRemapOf(uint32_t key) {
    return key < FRAME_KEY_REMAP_COUNT ? s_remapTable.entries[key] : key;
}

// Copies the whole table, so the caller's buffer must hold FRAME_KEY_REMAP_COUNT entries.
void FrameKeyGetRemapTable(uint32_t count, uint32_t* table) {
    ASSERT_TEXT(count == FRAME_KEY_REMAP_COUNT, "count == arrsize(s_remapTable)");
    MemCopy(table, s_remapTable.entries, sizeof(s_remapTable.entries));
}

void FrameKeySetRemapTable(uint32_t count, const uint32_t* table) {
    ASSERT_TEXT(count == FRAME_KEY_REMAP_COUNT, "count == arrsize(s_remapTable)");
    MemCopy(s_remapTable.entries, table, sizeof(s_remapTable.entries));
    // Sent after the copy, so handlers that look up a key already see the new table.
    IFrame::FrameBroadcast(FRAME_MSG_KEY_REMAP, nullptr, nullptr);
}

// Enumerates the physical keys mapped to key: start with *enumIndex at 0 and call until false. If
// entries 5 and 9 both hold 9, key 9 gives 5, then 9, leaving the index at 6, then 10.
bool FrameKeyFindRemap(uint32_t key, uint32_t* enumIndex, uint32_t* osKey) {
    ASSERT_TEXT(enumIndex, "enumIndex");
    ASSERT_TEXT(osKey, "osKey");
    for (uint32_t i = *enumIndex; i < FRAME_KEY_REMAP_COUNT; ++i)
        if (s_remapTable.entries[i] == key) {
            *enumIndex = i + 1;
            *osKey = i;
            return true;
        }
    return false;
}

const uint32_t* FrameTestGetKeyRemapTable() { return s_remapTable.entries; }
