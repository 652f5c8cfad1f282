// The system's own lossless codec: a dictionary coder with Huffman-coded blocks that can
// also code data as a delta against an older version of itself. The archive stores stream
// data compressed with it and the download store expands what the file servers send, so
// the coded form is data format. Both calls are re-entrant and may run on any thread; all
// state lives on the caller's stack or in allocations made for the call.
#pragma once

#include <cstdint>

// Compresses `sourceBytes` bytes into `outputData`, which holds sourceBytes bytes and
// overlaps neither the source nor the old source. Given an old copy no more than twice as
// large or less than half as large as the source, the data is coded as a delta against it,
// and only that old copy expands it again. Never fails: on return
// *outputBytes <= sourceBytes, and equality means the output is the source stored raw,
// because coding did not save at least 4 bytes (always so below 8 bytes). flags must be 0.
void CmpCompress(void* outputData, uint32_t* outputBytes, const void* sourceData, uint32_t sourceBytes,
                 const void* oldSourceData, uint32_t oldSourceBytes, uint32_t flags);

// Expands compressed data into exactly `outputBytes` bytes, the size stored beside it.
// compressedBytes == outputBytes means raw data, which is copied. A delta needs the old copy
// it was made against. Returns false and logs "CmpDecompress(): corrupt data" when the data
// cannot be what it claims: compressedBytes above outputBytes, an unknown method, or a
// stream the decoder finds corrupt; the output's contents are then undefined. Sizes and
// bytes may come from outside (the archive, a server): none of them reaches an assertion.
// The caller's invariants are asserted: the output overlaps neither the compressed data nor
// the old copy, and an old size comes with an old pointer.
bool CmpDecompress(void* outputData, uint32_t outputBytes, const void* compressedData, uint32_t compressedBytes,
                   const void* oldSourceData, uint32_t oldSourceBytes);
