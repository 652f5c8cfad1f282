/*
 * Builds the content from its manifest and programs in memory and compares it with the archive on
 * disk, stream by stream. ContentFixture holds that one build for whichever test asks first, and
 * ContentChunk finds a chunk inside a built file. The archive is read back through the engine's
 * own archive calls, so the comparison covers reading as well as writing. A second build checks
 * that the output does not vary.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Str.h"
#include "ContentFixture.h"
#include "ContentPrograms.h"
#include "Engine/Gr/Img/ImgRegistry.h"
#include "TvContentIds.h"

const CntContent& ContentFixture() {
    static CntContent content;
    static std::once_flag once;
    // Later calls reuse the finished build. Should the build throw, the flag stays unset and the
    // next call tries again.
    std::call_once(once, [] {
        ImgStartup();
        std::vector<CntProgram> programs;
        for (const auto& f : ContentPrograms::FIXTURES) programs.push_back({f.name, f.tokens, f.count});
        content = CntContentBuild(TV_CONTENT_MANIFEST, programs);
    });
    return content;
}

// Chunks follow a 5-byte header, each with a 4-byte id, a 4-byte length and its data: 12 bytes of
// data at offset 5 put the next chunk at 25. The result is storage itself, or null with storage
// unchanged.
const std::vector<uint8_t>* ContentChunk(const std::vector<uint8_t>& file, uint32_t id, std::vector<uint8_t>* storage) {
    auto u32 = [&](size_t at) {
        return (uint32_t)file[at] | (uint32_t)file[at + 1] << 8 | (uint32_t)file[at + 2] << 16 |
               (uint32_t)file[at + 3] << 24;
    };
    // The size test must come first, because u32 reads four bytes without checking.
    if (file.size() < 5 || u32(0) != 0x717A6666) return nullptr;
    for (size_t at = 5; at + 8 <= file.size();) {
        const uint32_t bytes = u32(at + 4);
        // A length that runs past the end gives null even when the id matches, so no partial chunk
        // is returned.
        if (at + 8 + bytes > file.size()) return nullptr;
        if (u32(at) == id) {
            storage->assign(file.begin() + (ptrdiff_t)at + 8, file.begin() + (ptrdiff_t)(at + 8 + bytes));
            return storage;
        }
        at += 8 + bytes;
    }
    return nullptr;
}

namespace {

std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> ArchiveStreams() {
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> streams;
    char16_t path[512];
    StrUtf8ToUnicode(path, TV_CONTENT_ARCHIVE, 512);
    uint32_t error = 0;
    ExeFileArchive* archive = ExeArchiveOpen(path, EXE_ARCHIVE_OPEN_READ_ONLY, &error, nullptr);
    // An archive that does not open gives an empty map, which the test reports with the archive's
    // path.
    if (!archive) return streams;
    Array<ArchiveFileRecord> records;
    ExeArchiveEnumFiles(archive, &records);
    for (uint32_t i = 0; i < records.Count(); ++i) {
        const uint32_t id = records[i].highestId, stream = records[i].stream;
        bool opened = false;
        // A stream that cannot be opened is skipped here and shows up later as a difference in the
        // stream count.
        if (!ExeFileOpen(archive, id, stream, EXE_FILE_OPEN_READ, &opened)) continue;
        uint32_t bytes = 0;
        const uint8_t* data = (const uint8_t*)ExeFileLockData(archive, id, stream, &bytes);
        // The bytes are copied while the lock is held, as the pointer is given back on the next
        // line.
        streams[{id, stream}].assign(data, data + bytes);
        ExeFileUnlockData(data);
        ExeFileClose(archive, id, stream, &opened);
    }
    ExeArchiveRelease(archive);
    return streams;
}

// The archive the build made holds exactly the streams the sources give, byte for byte, and
// the id header names the ids the manifest gives.
TEST(CntArchive, HoldsEveryStreamItsSourceNames) {
    const CntContent& content = ContentFixture();
    const auto archive = ArchiveStreams();
    ASSERT_FALSE(archive.empty()) << TV_CONTENT_ARCHIVE;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> want;
    for (const CntStream& s : content.streams) want[{s.fileId, s.stream}] = s.bytes;
    // Equal counts, together with finding every wanted key below, also rule out extra streams in
    // the archive.
    ASSERT_EQ(archive.size(), want.size());
    for (const auto& [key, bytes] : want) {
        SCOPED_TRACE(testing::Message() << std::hex << key.first << " stream " << key.second);
        auto found = archive.find(key);
        ASSERT_NE(found, archive.end());
        EXPECT_EQ(found->second, bytes);
    }
    // Models of reduction factors 0 carry streams 0, 2 and 11; every other file only stream 0.
    for (const CntCatalog::Entry& e : content.catalog.Entries()) {
        // Both reduction factors must be 0. The kind is tested first, so models.at is not asked
        // for a name that is no model.
        const bool expanded = e.kind == "model" && content.models.at(e.name).geometry.reduction[0] == 0 &&
                              content.models.at(e.name).geometry.reduction[1] == 0;
        for (uint32_t stream : {0u, 2u, 11u})
            EXPECT_EQ(archive.count({e.id, stream}), stream == 0 || expanded ? 1u : 0u) << e.name << stream;
    }
    EXPECT_EQ(archive.count({TvContent::MODEL_PROP_REDUCED, 2}), 0u);
    EXPECT_EQ(TvContent::MODEL_PROP, content.catalog.Id("prop", "test"));
    EXPECT_EQ(TvContent::MAP_TEST_MAP, content.catalog.Id("test_map", "test"));
}

TEST(CntArchive, SameSourcesGiveTheSameBytes) {
    std::vector<CntProgram> programs;
    for (const auto& f : ContentPrograms::FIXTURES) programs.push_back({f.name, f.tokens, f.count});
    const CntContent again = CntContentBuild(TV_CONTENT_MANIFEST, programs);
    const CntContent& first = ContentFixture();
    ASSERT_EQ(again.streams.size(), first.streams.size());
    // Compared by position, so a change in the order of the streams fails as well.
    for (size_t i = 0; i < first.streams.size(); ++i) EXPECT_EQ(again.streams[i].bytes, first.streams[i].bytes) << i;
}

}  // namespace
