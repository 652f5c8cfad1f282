// What the map tests share: the interactive context (map lights are graphics lights), the
// test archive copied and made the default archive, the fixture map's stored bytes, and
// variants of a chunk file with chunks replaced or left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "support/TestArchive.h"
#include "support/TempDir.h"

namespace MapTest {

using Bytes = std::vector<uint8_t>;

void BeInteractive();

// A chunk id of a kind: Stripped (1) or Bloated (2), data (0) or dependencies (1).
constexpr uint32_t Id(uint32_t kind, uint32_t stage, uint32_t chunkType = 0) {
    return kind | chunkType << 24 | stage << 28;
}

class CMapArchive : public CTestArchive {
public:
    CMapArchive() : CTestArchive(TV_CONTENT_ARCHIVE) {}
};

// The fixture map's stored file (stream 0 of the test archive).
Bytes StrippedMap();
// A copy of a chunk file with chunks set (empty data: left out).
struct ChunkEdit {
    uint32_t id;
    Bytes data;
};
Bytes Variant(const Bytes& file, const std::vector<ChunkEdit>& edits);
// The chunk's data in a chunk file (empty when missing).
Bytes Chunk(const Bytes& file, uint32_t id);

}  // namespace MapTest
