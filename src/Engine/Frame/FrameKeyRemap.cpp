// The key remap table in its least form until key registration comes: the table is only
// stored, and its replacement is announced on the bus.

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTestHooks.h"

namespace {

uint32_t s_keyRemap[FRAME_KEY_REMAP_COUNT];

}  // namespace

void FrameKeySetRemapTable(uint32_t count, const uint32_t* table) {
    ASSERT(count == FRAME_KEY_REMAP_COUNT);
    MemCopy(s_keyRemap, table, sizeof(s_keyRemap));
    IFrame::FrameBroadcast(FRAME_MSG_KEY_REMAP, nullptr, nullptr);
}

const uint32_t* FrameTestGetKeyRemapTable() { return s_keyRemap; }
