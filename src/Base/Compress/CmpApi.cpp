#include "Base/Compress/CmpApi.h"

#include "Base/Compress/CmpBits.h"
#include "Base/Compress/CmpDict.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

using ICmp::CBitReader;
using ICmp::CBitWriter;

namespace {

// The top 4 bits of a coded stream's first word.
enum CmpMethod : uint32_t { CMP_METHOD_DICT, CMP_METHOD_DELTA, CMP_METHODS };
constexpr uint32_t CMP_METHOD_BITS = 4;

// A coded stream is at least one word and must save 4 bytes to be kept.
constexpr uint32_t CMP_MIN_CODED_SOURCE = 8;

bool CmpApart(const void* a, uint32_t aBytes, const void* b, uint32_t bBytes) {
    uintptr_t x = (uintptr_t)a;
    uintptr_t y = (uintptr_t)b;
    return !aBytes || !bBytes || x + aBytes <= y || y + bBytes <= x;
}

}  // namespace

void CmpCompress(void* outputData, uint32_t* outputBytes, const void* sourceData, uint32_t sourceBytes,
                 const void* oldSourceData, uint32_t oldSourceBytes, uint32_t flags) {
    ASSERT(!flags);
    ASSERT(CmpApart(outputData, sourceBytes, sourceData, sourceBytes));
    ASSERT(CmpApart(outputData, sourceBytes, oldSourceData, oldSourceBytes));

    // Short sources go out raw without being coded: no coded form of them could pay, and an
    // empty source with an empty old copy never reaches the delta coder, which needs old bytes.
    uint32_t written = sourceBytes;
    if (sourceBytes >= CMP_MIN_CODED_SOURCE) {
        bool delta =
            oldSourceData && 2 * (uint64_t)oldSourceBytes >= sourceBytes && 2 * (uint64_t)sourceBytes >= oldSourceBytes;
        CBitWriter bitStream(outputData, sourceBytes);
        bitStream.Write(delta ? CMP_METHOD_DELTA : CMP_METHOD_DICT, CMP_METHOD_BITS);
        if (delta) {
            ASSERT(oldSourceBytes);
            CmpDeltaCompress(&bitStream, (const uint8_t*)sourceData, sourceBytes, (const uint8_t*)oldSourceData,
                             oldSourceBytes);
        } else {
            CmpDictCompress(&bitStream, (const uint8_t*)sourceData, sourceBytes);
        }
        written = bitStream.Finish();
    }
    // This includes every stream that ran out of room: the writer then stopped at the
    // buffer's last whole word.
    if (sourceBytes < written + 4) {
        MemCopy(outputData, sourceData, sourceBytes);
        written = sourceBytes;
    }
    *outputBytes = written;
    ASSERT(*outputBytes <= sourceBytes);
}

bool CmpDecompress(void* outputData, uint32_t outputBytes, const void* compressedData, uint32_t compressedBytes,
                   const void* oldSourceData, uint32_t oldSourceBytes) {
    ASSERT(oldSourceData || !oldSourceBytes);
    ASSERT(CmpApart(outputData, outputBytes, compressedData, compressedBytes));
    ASSERT(CmpApart(outputData, outputBytes, oldSourceData, oldSourceBytes));

    if (compressedBytes == outputBytes) {
        MemCopy(outputData, compressedData, outputBytes);
        return true;
    }

    // Coded data is always shorter than what it expands to; a larger count is a corrupt size
    // from outside, not a misuse.
    bool ok = false;
    if (compressedBytes < outputBytes) {
        CBitReader bitReader(compressedData, compressedBytes);
        uint8_t* output = (uint8_t*)outputData;
        switch (bitReader.Read(CMP_METHOD_BITS)) {
            case CMP_METHOD_DICT: ok = CmpDictDecompress(output, outputBytes, &bitReader); break;
            case CMP_METHOD_DELTA:
                ok = CmpDeltaDecompress(output, outputBytes, &bitReader, (const uint8_t*)oldSourceData, oldSourceBytes);
                break;
            default: break;  // methods 2 to 15 do not exist
        }
    }
    if (!ok) LogMsgA(LOG_ERROR, "CmpDecompress(): corrupt data");
    return ok;
}
