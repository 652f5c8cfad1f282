// Components over the test archive's composite data file and textures: the flags a record
// gives, the textures fetched at each resolution, and a stand-in upgraded once the full
// file arrives.
#include <gtest/gtest.h>

#include "Base/Rtl/Exe/File.h"
#include "CpsTestKit.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/CpsComponent.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t FACE_ID = 7;  // a base part: geometry 0x1630, textures 0x1640 (32 x 32), 0x1680 (128 x 64)
constexpr uint32_t FACE_TEXTURE = 0x1640;

class CpsComponent : public testing::Test {
protected:
    static void SetUpTestSuite() { CpsBeInteractive(); }
    void SetUp() override { CpsInit(); }
    // The component is emptied first, while the cache and the records it was filled from still
    // exist.
    void TearDown() override {
        m_component.Clear();
        CpsCacheDestroy();
        CpsDataTestFree();
    }
    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    CICompositeComponent m_component;
};

TEST_F(CpsComponent, RecordsGiveTheirGeometryAndFlags) {
    struct Case {
        uint32_t id, sex, resolution, flags, geometry;
        bool overlay;
    } cases[] = {
        {FACE_ID, 0, 0, CPS_COMPONENT_PRIMARY | CPS_COMPONENT_SECONDARY, 0x1630, false},  // base parts: both
        {FACE_ID, 0, 1, CPS_COMPONENT_PRIMARY | CPS_COMPONENT_SECONDARY | CPS_COMPONENT_HALF, 0x1630, false},
        {20, 1, 0, CPS_COMPONENT_OVERLAY, 0x1651, true},  // an item without masks
        {21, 0, 0, CPS_COMPONENT_PRIMARY | CPS_COMPONENT_SECONDARY, 0x1652, false},  // texture 1 and flag 0x800
        {24, 0, 0, 0, 0, false},  // sex-1 files only
    };
    CLogCapture log;  // items' textures are not in the archive: white, logged
    // One component serves all the rows without a Clear between them, so each SetComposite must
    // replace the flags and geometry left by the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " sex " << c.sex << " resolution " << c.resolution);
        ASSERT_TRUE(m_component.SetComposite(c.id, c.sex, c.resolution, nullptr));
        // The scaled bits tell how the textures were found, not what the record says, so they are
        // masked out.
        EXPECT_EQ(m_component.m_flags & ~CPS_COMPONENT_SCALED, c.flags);
        // Seeded with the opposite of the expected value, so the check fails if Geometry leaves it
        // unwritten.
        bool overlay = !c.overlay;
        EXPECT_EQ(m_component.Geometry(&overlay), c.geometry);
        EXPECT_EQ(overlay, c.overlay);
        EXPECT_EQ(m_component.m_fileBase, c.sex ? 5u : 0u);
    }
}

TEST_F(CpsComponent, TexturesComeAtTheComponentsResolution) {
    bool pending = true;
    ASSERT_TRUE(m_component.SetComposite(FACE_ID, 0, 1, &pending));
    EXPECT_FALSE(pending);
    ASSERT_NE(m_component.m_texture[0], nullptr);
    // 32 x 32 halved is 16 x 16, with 5 levels: 16, 8, 4, 2, 1.
    EXPECT_EQ(CpsShapeOf(m_component.m_texture[0]), (CpsShape{16, 16, 5}));
    // The face's skin texture (its record's third file), without masks.
    ASSERT_NE(m_component.m_texture[2], nullptr);
    // The level count follows the longer side: 64 down to 1 is 7 levels.
    EXPECT_EQ(CpsShapeOf(m_component.m_texture[2]), (CpsShape{64, 32, 7}));
    for (uint32_t i : {1u, 3u}) EXPECT_EQ(m_component.m_texture[i], nullptr) << i;

    // The same component goes from half to full resolution, so both textures must be fetched anew.
    ASSERT_TRUE(m_component.SetComposite(FACE_ID, 0, 0, &pending));
    EXPECT_FALSE(pending);
    EXPECT_EQ(CpsShapeOf(m_component.m_texture[0]), (CpsShape{32, 32, 6}));
    EXPECT_EQ(CpsShapeOf(m_component.m_texture[2]), (CpsShape{128, 64, 8}));
}

TEST_F(CpsComponent, AStandInIsUpgradedWhenTheFullFileArrives) {
    const std::vector<uint8_t> face = m_archive.Read(FACE_TEXTURE, 0);
    ASSERT_TRUE(FileDelete(nullptr, FACE_TEXTURE));
    bool pending = false;
    ASSERT_TRUE(m_component.SetComposite(FACE_ID, 0, 0, &pending));
    EXPECT_TRUE(pending);
    EXPECT_EQ(m_component.m_flags & CPS_COMPONENT_SCALED, 1u << CPS_COMPONENT_SCALED_SHIFT);
    const HGrTexture standIn = m_component.m_texture[0];

    bool scaled = false;
    m_component.UpgradeTextures(&scaled);
    EXPECT_TRUE(scaled);
    EXPECT_EQ(m_component.m_texture[0], standIn);

    m_archive.Write(FACE_TEXTURE, 0, face);
    m_component.UpgradeTextures(&scaled);
    EXPECT_FALSE(scaled);
    EXPECT_EQ(m_component.m_flags & CPS_COMPONENT_SCALED, 0u);
    EXPECT_EQ(CpsShapeOf(m_component.m_texture[0]), (CpsShape{32, 32, 6}));
    m_component.UpgradeTextures(&scaled);
    EXPECT_FALSE(scaled);
}

TEST_F(CpsComponent, UnknownIdsAreRefusedAndChangeNothing) {
    ASSERT_TRUE(m_component.SetComposite(FACE_ID, 0, 0, nullptr));
    CLogCapture log;
    // The fixture has 3669 records, so 3669 is the first id past the end. Sex and resolution
    // differ from the loaded ones, so a partly applied request would show, for example as the half
    // flag.
    EXPECT_FALSE(m_component.SetComposite(3669, 1, 1, nullptr));
    EXPECT_TRUE(log.Contains("unknown composite id 3669 refused"));
    EXPECT_EQ(m_component.m_id, FACE_ID);
    EXPECT_EQ(m_component.m_flags, CPS_COMPONENT_PRIMARY | CPS_COMPONENT_SECONDARY);
}

}  // namespace
