/*
 * Gives the map tests their interactive property context and lets them read and rebuild chunk
 * files in memory. StrippedMap supplies the fixture map's bytes, Variant writes chunks into a copy
 * of such bytes, and Chunk takes one chunk's data out. The context is made on the first
 * BeInteractive call, shared by the tests that follow and destroyed by a global test environment
 * after the last one.
 */
#include "MapTestKit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Base/Services/Riff.h"
#include "TvContentIds.h"

namespace MapTest {

namespace {

PropContext* s_interactive;

// The interactive context ends with the tests: its event-loop slot gives back what it took
// from the executive, which checks at shutdown that nothing is left.
class CInteractiveEnd : public ::testing::Environment {
    void TearDown() override {
        if (!s_interactive) return;
        // Unset before it is destroyed, so that no destroyed context stays current.
        PropContextSet(nullptr);
        PropContextDestroy(s_interactive);
        s_interactive = nullptr;
    }
};
::testing::Environment* const s_interactiveEnd = ::testing::AddGlobalTestEnvironment(new CInteractiveEnd);

}  // namespace

void BeInteractive() {
    if (s_interactive) return;
    s_interactive = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(s_interactive);
}

// Reads the archive once and keeps the bytes for later calls; each caller gets its own copy to
// change.
Bytes StrippedMap() {
    static Bytes s_map;
    if (!s_map.empty()) return s_map;
    uint32_t error = 0;
    char16_t path[300];
    StrUtf8ToUnicode(path, TV_CONTENT_ARCHIVE, 300);
    HArchive archive = ArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_READ_ONLY, &error, nullptr);
    EXPECT_NE(archive, nullptr) << error;
    HFile file = FileOpenInArchive(archive, TvContent::MAP_TEST_MAP, 0, FILE_OPEN_READ, &error);
    EXPECT_NE(file, nullptr) << error;
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)FileLockData(file, &bytes);
    // Copied while the lock is held, since the data is given back right after.
    s_map.assign(data, data + bytes);
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    HandleClose(HandleOf(archive));
    return s_map;
}

Bytes Variant(const Bytes& file, const std::vector<ChunkEdit>& edits) {
    HRiff riff = RiffOpen(RIFF_CREATE_WRITE, (uint32_t)file.size(), file.data());
    for (const ChunkEdit& e : edits) {
        Array<uint8_t>* data = RiffChunkBeginWrite(riff, e.id);
        data->Append(e.data.data(), (uint32_t)e.data.size());
        RiffChunkEndWrite(riff, e.id);
    }
    Array<uint8_t> out;
    RiffWrite(riff, &out);
    HandleClose(HandleOf(riff));
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

Bytes Chunk(const Bytes& file, uint32_t id) {
    HRiff riff = RiffOpen(0, (uint32_t)file.size(), file.data());
    uint32_t bytes = 0;
    Bytes out;
    // A null lock means the chunk is missing: the result stays empty and there is nothing to
    // unlock.
    if (const uint8_t* data = (const uint8_t*)RiffChunkLock(riff, id, &bytes)) {
        out.assign(data, data + bytes);
        RiffChunkUnlock(riff, id);
    }
    HandleClose(HandleOf(riff));
    return out;
}

}  // namespace MapTest
