#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FileCli.h"

namespace {

std::string Riff(uint8_t type) { return std::string("ffzq") + (char)type + std::string(8, '\0'); }

}  // namespace

TEST(DnBloat, FlagsAndConversionByType) {
    struct Case {
        std::string data;
        uint32_t flags;
        uint32_t failed = 0;
    };
    const Case cases[] = {
        // A map: game thread; this one has no header chunk, so it cannot be bloated.
        {Riff(3), FILECLI_BLOAT_CLIENT_THREAD | FILECLI_BLOAT_DEFERRED, 1},
        {Riff(2), 0},                                                     // a model
        {Riff(1), 0},                                                     // a server map: stored as it is
        {Riff(4), 0},                                                     // no conversion
        {"ATEX" + std::string(12, 'x'), 0, 1},                            // not a texture the engine can complete
        {"ATTX" + std::string(12, 'x'), 0, 1},                            // a terrain texture that does not read
        {"abc", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(DnBloatGetFlags((uint32_t)c.data.size(), c.data.data()), c.flags);
        uint32_t failed = 7, state = 0;
        Array<uint8_t> newData;
        DnBloatFile(0x1234, (uint32_t)c.data.size(), c.data.data(), &failed, &newData, &state);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(state, 0u);
    }
}

TEST(DnBloat, TexturesGetTheirMipLevelsInSlices) {
    // A one-level 16 x 16 DXT1 texture: the converted file begins with it and holds the
    // whole chain; each call does one slice until the state word is back at 0.
    std::vector<uint8_t> blocks(ImgCalcFormatLevelSize(GR_FORMAT_DXT1, {16, 16}, 0));
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = (uint8_t)(i * 37 + 5);
    uint8_t* level[1] = {blocks.data()};
    Array<uint8_t> file;
    ASSERT_TRUE(ImgAtexWrite(level, GR_FORMAT_DXT1, {16, 16}, 1, IMG_ATEX_MAGIC, &file));
    uint32_t failed = 7, state = 0, calls = 0;
    Array<uint8_t> newData;
    do {
        newData.SetCount(0);
        DnBloatFile(0x1234, file.Count(), file.Ptr(), &failed, &newData, &state);
        ++calls;
    } while (state && calls < 100);
    EXPECT_EQ(failed, 0u);
    EXPECT_GT(calls, 1u);
    ASSERT_GT(newData.Count(), file.Count());
    EXPECT_EQ(0, memcmp(newData.Ptr(), file.Ptr(), file.Count()));
    uint32_t format, levels;
    Coord2u dims;
    ASSERT_TRUE(ImgAtexProbe(newData.Ptr(), newData.Count(), &format, &dims, &levels));
    EXPECT_EQ(levels, 5u);
}
