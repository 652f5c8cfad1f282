#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Byte.h"
#include "CntRiff.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/LogCapture.h"

using namespace MdlTest;

namespace {

TEST(MdlCollision, AMissingStreamIsExpandedOnceAndRead) {
    CContentArchive archive;
    ASSERT_FALSE(archive.Has(TvContent::MODEL_PROP_REDUCED, MDL_STREAM_COLLISION));
    uint32_t error = 0;
    HFile file = ModelLoadCollision(CContentArchive::Path(TvContent::MODEL_PROP_REDUCED).c_str(), &error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(archive.Has(TvContent::MODEL_PROP_REDUCED, MDL_STREAM_COLLISION));
    Array<uint8_t> records, cylinders;
    uint32_t skel = 7, geom = 7;
    ModelReadCollision(file, &skel, &geom, &records, &cylinders);
    // The prop: two collision records, two cylinders; plane sets of kinds 3 and 0.
    EXPECT_EQ(records.Count(), 2u * 16);
    EXPECT_EQ(cylinders.Count(), 2u * 16);
    Array<uint32_t> flags, counts;
    Array<float> planes;
    ModelReadCollisionPlanes(file, &flags, &counts, &planes);
    ASSERT_EQ(flags.Count(), 2u);
    EXPECT_EQ(flags[0], 4u);
    EXPECT_EQ(flags[1], 12u);
    EXPECT_EQ(planes.Count(), 4 * (counts[0] + counts[1]));
    HandleClose(HandleOf(file));

    CLogCapture log;
    EXPECT_FALSE(ModelLoadCollision(CContentArchive::Path(0x13FF).c_str(), &error));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("could not be opened"), std::string::npos);
}

TEST(MdlCollision, PlaneSetsOfUnknownKindAndTruncatedChunksAreSkipped) {
    // Kinds 5, 4 and 1 with one plane each, then a set cut short.
    CntBytes b;
    b.U32(1);
    b.U32(4);
    for (uint32_t kind : {5u, 4u, 1u}) {
        b.U32(kind);
        b.U32(1);
        for (float f : {0.0f, 0.0f, 1.0f, (float)kind}) b.F32(f);
    }
    b.U32(0);
    b.U32(2);
    b.F32(1);
    CntRiff riff(2);
    riff.Add(4011, b);
    CntBytes records;
    records.U32(2);
    records.U32(3);  // claims three records and holds none
    riff.Add(4004, records);
    const Bytes file = riff.Write();
    Array<uint32_t> flags, counts;
    Array<float> planes;
    IMdlReadCollisionPlaneData((uint32_t)file.size(), file.data(), &flags, &counts, &planes);
    ASSERT_EQ(flags.Count(), 2u);
    EXPECT_EQ(flags[0], 8u);
    EXPECT_EQ(flags[1], 13u);
    ASSERT_EQ(planes.Count(), 8u);
    EXPECT_EQ(planes[3], 4.0f);
    Array<uint8_t> got;
    uint32_t skel = 1, geom = 1;
    IMdlReadCollisionData((uint32_t)file.size(), file.data(), &skel, &geom, &got, nullptr);
    EXPECT_EQ(got.Count(), 0u);
    EXPECT_EQ(skel, 0u);
}

}  // namespace

namespace {

class MdlQuery : public testing::Test {
protected:
    void SetUp() override { BeInteractive(); }
    void TearDown() override {
        ModelReleaseUnused();
        ModelSetKeepUnused(0);
    }
    CTempDir m_dir;
};

TEST_F(MdlQuery, FileDataOfTheCharacter) {
    CContentArchive archive;
    const std::u16string path = CContentArchive::Path(TvContent::MODEL_CHARACTER);
    HModel model = ModelCreateFromFileSimple(path.c_str(), nullptr);
    float radius = 0, height = 0, third = 1;
    ModelGetCylinder(model, 0, &radius, &height, &third);
    EXPECT_EQ(radius, 30.0f);
    EXPECT_EQ(height, 180.0f);
    EXPECT_EQ(third, 0.0f);
    Array<uint32_t> ids;
    ModelGetActionPointIds(model, &ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], 0x64B0B3FAu);
    EXPECT_EQ(ids[1], 0x11u);
    EXPECT_EQ(ModelGetLinkScale(model), 1.0f);
    char16_t name[3] = {};
    ModelGetFileName(model, 3, name);
    EXPECT_EQ(std::u16string(name), path.substr(0, 2));
    HandleClose(HandleOf(model));
}

TEST_F(MdlQuery, SoundFilesOfAGroupSkipPathsTheFileDoesNotList) {
    CntModel m = Quad();
    m.soundPaths = {u"a.mp3", u"b.mp3"};
    m.skeleton.soundGroups = {{1, 0, 9}, {0, 0, 9}, {5, 0, 9}, {0, 0, 3}};
    const std::u16string path = WriteFile(m_dir, "q.mdl", Expanded(m).Write());
    HModel model = ModelCreateFromFileSimple(path.c_str(), nullptr);
    Array<const char16_t*> files;
    ModelGetSoundFiles(model, 9, &files);
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_EQ(std::u16string(files[0]), u"b.mp3");
    EXPECT_EQ(std::u16string(files[1]), u"a.mp3");
    HandleClose(HandleOf(model));
}

}  // namespace
