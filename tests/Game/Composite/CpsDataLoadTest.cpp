// The composite data file loaded from a copy of the test archive: its lists and records as
// the fixture's table has them, and what a damaged or missing file does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Composite/Composite.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"
#include "support/TestArchive.h"

namespace {

struct Stopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void ThrowStop(const char* message) { throw Stopped(message); }

std::vector<uint16_t> Ids(uint32_t type, uint32_t race, uint32_t profession) {
    uint32_t count = 0;
    const uint16_t* ids = CpsGetIds(type, race, profession, &count);
    return ids ? std::vector<uint16_t>(ids, ids + count) : std::vector<uint16_t>{};
}

class CpsDataFile : public testing::Test {
protected:
    void SetUp() override { CpsDataTestSetStop(ThrowStop); }
    void TearDown() override {
        CpsDataTestSetStop(nullptr);
        CpsDataTestFree();
    }
    // The message a load stops with, or "" when it loads.
    static std::string LoadStops() {
        try {
            CpsDataLoad(CPS_DATA_FILE_ID);
        } catch (const Stopped& stopped) {
            return stopped.what();
        }
        return "";
    }
    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
};

TEST_F(CpsDataFile, TheFixtureFileGivesItsTable) {
    CpsInit();
    struct Case {
        uint32_t type, race, profession;
        std::vector<uint16_t> ids;
    } cases[] = {
        {CPS_TYPE_SKELETON, 0, 1, {1}},
        {CPS_TYPE_FACE_SEX0, 0, 1, {7, 15}},
        {CPS_TYPE_HAIR_SEX1, 0, 1, {10}},
        {CPS_TYPE_FACE_SEX0, 0, 2, {}},  // a profession without faces
        {CPS_TYPE_EMBLEM, 0, 9, {13}},   // from race 2, the race of chapter 3
        {CPS_TYPE_SKELETON, 1, 7, {11}},
        {CPS_TYPE_SKELETON, 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " race " << c.race << " profession " << c.profession);
        EXPECT_EQ(Ids(c.type, c.race, c.profession), c.ids);
    }
    EXPECT_EQ(CpsDataGetRecordCount(), 3669u);
    for (uint32_t costume : {2784u, 2795u, 2801u, 2804u, 3548u, 3668u}) EXPECT_TRUE(CpsIsItem(costume)) << costume;
    EXPECT_EQ(CpsGetClass(2801), 15u);
    EXPECT_FALSE(CpsIsItem(3));
    EXPECT_TRUE(CpsMatchesClass(3, 1, 3));
    EXPECT_EQ(CpsDataGetRecord(20)->flags & CPS_RECORD_OVERLAY, CPS_RECORD_OVERLAY);
    EXPECT_EQ(CpsDataGetRecord(21)->flags & CPS_RECORD_SECONDARY_ALL, CPS_RECORD_SECONDARY_ALL);
    EXPECT_EQ(CpsDataGetRecord(23)->file[CPS_FILE_GEOMETRY_BOTH], 0x1654u);

    // The full manifest leaves the DEV record out and names half-resolution textures.
    Array<uint32_t> files;
    CpsAddAllManifestFiles(&files);
    const std::vector<uint32_t> all(files.Ptr(), files.Term());
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.begin() + 7),
              (std::vector<uint32_t>{0x1700, 0x1701, 0x1702, 0x1610, 0x1621, 0x1611, 0x1623}));
    EXPECT_THAT(all, testing::Not(testing::Contains(0x1653u)));
    EXPECT_THAT(all, testing::Contains(0x1654u));
}

TEST_F(CpsDataFile, ADamagedFileIsDeletedBeforeTheProgramStops) {
    std::vector<uint8_t> bytes = m_archive.Read(CPS_DATA_FILE_ID, 0);
    ASSERT_GT(bytes.size(), 100u);
    bytes.resize(100);  // inside the id lists
    m_archive.Write(CPS_DATA_FILE_ID, 0, bytes);
    EXPECT_EQ(LoadStops(), "Failed to parse composite data file (corrupt)");
    EXPECT_FALSE(m_archive.Has(CPS_DATA_FILE_ID, 0));
    EXPECT_EQ(CpsDataGetRecordCount(), 0u);
    // Now missing: the next load cannot open it.
    EXPECT_EQ(LoadStops(), "Failed to open composite data file");
}

TEST_F(CpsDataFile, ADamagedFileEndsTheProgramWithoutAnAssertion) {
    m_archive.Write(CPS_DATA_FILE_ID, 0, {3, 0});
    CpsDataTestSetStop(nullptr);
    EXPECT_EXIT(CpsDataLoad(CPS_DATA_FILE_ID), testing::ExitedWithCode(1),
                testing::AllOf(testing::HasSubstr("Failed to parse composite data file (corrupt)"),
                               testing::Not(testing::HasSubstr("Assertion"))));
}

}  // namespace
