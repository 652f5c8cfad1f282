// Character summaries as the server returns them, in any version: decoding rejects or
// accepts, never crashes or reads outside the bytes; an accepted summary encodes within the
// 64-byte maximum and decodes to the same slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Game/Mission/CharSummary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    std::vector<uint8_t> bytes(data, data + size);  // exact size: reads past it are caught
    CharSummary summary;
    uint32_t upgraded = 7;
    bool ok = CharSummaryDecode((uint32_t)bytes.size(), bytes.data(), &summary, &upgraded);
    if (upgraded > 1) abort();
    if (!ok) return 0;
    Array<uint8_t> encoded;
    CharSummaryEncode(summary, &encoded);
    if (encoded.Count() > CHAR_SUMMARY_BYTES_MAX) abort();
    CharSummary back;
    if (!CharSummaryDecode(encoded.Count(), encoded.Ptr(), &back, &upgraded) || upgraded) abort();
    if (memcmp(&summary, &back, sizeof summary) != 0) abort();
    return 0;
}
