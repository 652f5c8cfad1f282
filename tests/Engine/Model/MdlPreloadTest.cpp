#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Model/Intern/MdlPreload.h"
#include "Engine/Model/MdlPreloadTestHooks.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"

// The preload list over a copy of the test archive: forty more model files (the prop's
// expanded stream under new ids) to fill the list past what it keeps.

using namespace MdlTest;

namespace {

constexpr uint32_t FIRST = 0x13A0, FILES = 40;

class MdlPreload : public testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        const std::vector<uint8_t> prop = m_archive.Read(TvContent::MODEL_PROP, 2);
        ASSERT_FALSE(prop.empty());
        for (uint32_t i = 0; i < FILES; ++i) m_archive.Write(FIRST + i, 2, prop);
    }
    void TearDown() override {
        ModelPreloadTestHoldReads(false);
        ModelReleaseUnused();  // ends the list too
        EXPECT_EQ(ModelPreloadTestCount(), 0u);
    }
    static bool Preload(uint32_t id) { return ModelPreloadFile(CContentArchive::Path(id).c_str()); }
    static bool Has(uint32_t id) {
        bool model = false;
        return ModelPreloadTestHas(id, &model);
    }
    CContentArchive m_archive;
};

TEST_F(MdlPreload, NamesWithNothingToReadAreReadyAtOnceWithoutARecord) {
    EXPECT_TRUE(ModelPreloadFile(u"loose/model.mdl"));
    EXPECT_TRUE(Preload(TvContent::MODEL_PROP_REDUCED));  // stored only: expanded when loaded
    EXPECT_EQ(ModelPreloadTestCount(), 0u);
}

TEST_F(MdlPreload, FortyFinishedRecordsTrimToTheThirtyTwoLatestAsked) {
    for (uint32_t i = 0; i < FILES; ++i) ASSERT_TRUE(Preload(FIRST + i)) << i;
    EXPECT_EQ(ModelPreloadTestCount(), FILES);
    EXPECT_TRUE(Preload(FIRST));  // asked again: now the newest
    ModelPreloadUpdate();
    EXPECT_EQ(ModelPreloadTestCount(), 32u);
    EXPECT_TRUE(Has(FIRST));
    for (uint32_t i = 1; i <= 8; ++i) EXPECT_FALSE(Has(FIRST + i)) << i;
    for (uint32_t i = 9; i < FILES; ++i) EXPECT_TRUE(Has(FIRST + i)) << i;
}

TEST_F(MdlPreload, PendingRecordsAreNeverTrimmedAndAskingAgainOpensNothingNew) {
    ModelPreloadTestHoldReads(true);
    for (uint32_t i = 0; i < FILES; ++i) ASSERT_FALSE(Preload(FIRST + i)) << i;
    EXPECT_FALSE(Preload(FIRST + 3));
    EXPECT_EQ(ModelPreloadTestCount(), FILES);
    ModelPreloadUpdate();
    EXPECT_EQ(ModelPreloadTestCount(), FILES);
    bool model = true;
    ASSERT_TRUE(ModelPreloadTestHas(FIRST, &model));
    EXPECT_FALSE(model);
    // The reads come in: every record gets its model, and the trim keeps the newest 32.
    ModelPreloadTestHoldReads(false);
    ModelPreloadUpdate();
    EXPECT_EQ(ModelPreloadTestCount(), 32u);
    ASSERT_TRUE(ModelPreloadTestHas(FIRST + FILES - 1, &model));
    EXPECT_TRUE(model);
    EXPECT_TRUE(Preload(FIRST + FILES - 1));
}

}  // namespace
