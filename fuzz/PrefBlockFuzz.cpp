// The preference record blocks over arbitrary bytes from the servers: any block applies,
// is ignored or breaks off, never a crash, a read outside the block or an assertion; old
// versions run through the converters. Byte 0 picks the location (bit 0: character); the
// rest is the block. After each block the store's own block must read back to itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Game/Pref/PrInternal.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool initialized = (PrSetMappingProc(UiPrefGetValueTable), PrInitialize(), true);
    (void)initialized;
    if (size < 1) return 0;
    uint32_t location = data[0] & 1 ? PREF_LOCATION_CHAR : PREF_LOCATION_ACCT;
    std::vector<uint8_t> block(data + 1, data + size);  // exact size: reads past it are caught
    if (location == PREF_LOCATION_CHAR)
        PrLoadCharacterData((uint32_t)block.size(), block.empty() ? nullptr : block.data());
    else PrLoadAccountData((uint32_t)block.size(), block.empty() ? nullptr : block.data());

    Array<uint8_t> first, second;
    PrDataBuildBlock(location, &first);
    std::vector<uint8_t> copy(first.Ptr(), first.Ptr() + first.Count());
    PrDataReadBlock(location, (uint32_t)copy.size(), copy.data());
    PrDataBuildBlock(location, &second);
    if (first.Count() != second.Count() || MemCmp(first.Ptr(), second.Ptr(), first.Count())) abort();
    return 0;
}
