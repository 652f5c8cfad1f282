#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FileCli.h"

namespace {

std::string Riff(uint8_t type) { return std::string("ffzq") + (char)type + std::string(8, '\0'); }

}  // namespace

TEST(DnBloat, FlagsAndConversionByType) {
    struct Case {
        std::string data;
        uint32_t flags;
    };
    const Case cases[] = {
        {Riff(3), FILECLI_BLOAT_CLIENT_THREAD | FILECLI_BLOAT_DEFERRED},  // a map: game thread
        {Riff(2), 0},                                                     // a model
        {Riff(1), 0},                                                     // a server map: stored as it is
        {Riff(4), 0},                                                     // no conversion
        {"ATEX" + std::string(12, 'x'), 0},
        {"ATTX" + std::string(12, 'x'), 0},
        {"abc", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(DnBloatGetFlags((uint32_t)c.data.size(), c.data.data()), c.flags);
        uint32_t failed = 7, state = 0;
        Array<uint8_t> newData;
        DnBloatFile(0x1234, (uint32_t)c.data.size(), c.data.data(), &failed, &newData, &state);
        EXPECT_EQ(failed, 0u);
    }
}
