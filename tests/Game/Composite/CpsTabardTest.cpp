// The tabard painted from the test archive's cape art (an opaque base, a style layer of
// opaque and clear cells, a design and an emblem that cover nothing); creature composites of
// agents; interface icons.
#include <gtest/gtest.h>

#include <vector>

#include "CpsTestKit.h"
#include "Base/Rtl/Exe/File.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsBase.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"
#include "Game/Const/ConstColor.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

namespace {

// Covers tabards, creatures of agents and interface icons. Tabard tests run at full and half
// resolution and compare pixels read back once queued painting is resolved, which relies on the
// interactive context, the modification budget being off and the cape art being read into the
// cache beforehand. Creature tests open no archive and work from the global fake alone. Icon tests
// load the archive's composite data and check which texture results. The tabard and icon fixtures
// destroy the texture cache in teardown, and tests close the handles they receive.
constexpr uint32_t TABARD_BASE_FILE = 0xA1000;
constexpr uint32_t STYLE_CELL = 16;
const float s_origin[3] = {};

// Resolving first runs the painting still queued on the texture, which the read-back could
// otherwise miss. The pitch is in bytes, four for each ARGB pixel, and dims must match the texture
// because they size the buffer.
std::vector<uint32_t> Pixels(HGrTexture texture, Coord2u dims) {
    CIGrTexture* object = IGrTextureFromHandle(texture);
    IGrTextureResolve(object);
    std::vector<uint32_t> pixels(dims.x * dims.y);
    DdiTextureBlt(IGrTextureGetId(object), pixels.data(), GR_FORMAT_ARGB8888, dims.x * 4, 0);
    return pixels;
}

// The style art is a checkerboard whose even cells are opaque. Cells are 16 pixels wide at full
// resolution and 8 at half: at full size (16, 0) falls in cell 1 + 0 and is clear, while (16, 16)
// falls in 1 + 1 and is opaque.
bool StyleCellOpaque(uint32_t x, uint32_t y, uint32_t resolution) {
    const uint32_t cell = STYLE_CELL >> resolution;
    return (x / cell + y / cell) % 2 == 0;
}

class CpsTabardTest : public testing::TestWithParam<uint32_t> {
protected:
    // Every modification at once: what is painted, not how it spreads over frames.
    static void SetUpTestSuite() {
        CpsBeInteractive();
        GrTextureSetModificationBudget(false);
    }
    // The budget is global to the process, so it is turned back on for later suites.
    static void TearDownTestSuite() { GrTextureSetModificationBudget(true); }
    void SetUp() override {
        g_fakeCpsNeighbours = {};
        // The cape art read before painting, as the game has it by the time a cape shows:
        // no frames pass here to bring the files in.
        for (uint32_t file : {0xA1000u, 0xA1001u, 0xA2000u, 0xA0000u}) {
            // The flags follow the resolution under test, so half-size runs preload the half-size
            // variant. The preload relies on the cache keeping the texture after this handle is
            // closed.
            HGrTexture texture = CpsCacheGetTexture(file, GetParam() ? CPS_CACHE_HALF | CPS_CACHE_UPSCALE : 0, nullptr);
            IGrTextureResolve(IGrTextureFromHandle(texture));
            HandleClose(HandleOf(texture));
        }
    }
    void TearDown() override { CpsCacheDestroy(); }
    // The tabard painted into a fresh tabard texture at the resolution.
    std::vector<uint32_t> Paint(uint32_t teamColor, const CpsTabard* tabard) {
        HGrTexture texture = CpsCreateTabardTexture(GetParam());
        CpsBlitTabard(texture, GetParam(), teamColor, tabard);
        const std::vector<uint32_t> pixels = Pixels(texture, Dims());
        HandleClose(HandleOf(texture));
        return pixels;
    }
    Coord2u Dims() const { return {256u >> GetParam(), 128u >> GetParam()}; }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
};

TEST_P(CpsTabardTest, StyleNineTurnsTheStyleLayerBlack) {
    const CpsTabard tabard = {0x13, 0x20, 0x30, 0, 0, 0, 9};
    const std::vector<uint32_t> pixels = Paint(0, &tabard);
    const Coord2u dims = Dims();
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            // The alpha byte is masked off, so only colour is tested. Assertions rather than
            // expectations stop at the first wrong pixel of up to 32768.
            const uint32_t rgb = pixels[y * dims.x + x] & 0xFFFFFF;
            if (StyleCellOpaque(x, y, GetParam()))
                ASSERT_EQ(rgb, 0u) << x << ", " << y;
            else
                ASSERT_NE(rgb, 0u) << x << ", " << y;
        }
    }
}

TEST_P(CpsTabardTest, AStyleOutsideTheTableDrawsNoStyleLayer) {
    const CpsTabard plain = {0x13, 0x20, 0x30, 0, 0, 0, 0};
    const CpsTabard bad = {0x13, 0x20, 0x30, 0, 0, 0, 14};  // tabard records come from the server
    CLogCapture log;
    // The two calls may run in either order; the log comes out the same because style 0 adds no
    // line.
    EXPECT_EQ(Paint(0, &bad), Paint(0, &plain));
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 Composite: tabard style 14 is not a style; no style layer drawn"});
}

TEST_P(CpsTabardTest, ATeamColourTintsTheCapeInsteadOfTheGuildColours) {
    const CpsTabard tabard = {0x13, 0x20, 0x30, 0, 0, 0, 0};
    const std::vector<uint32_t> team = Paint(2, &tabard);
    // The base file tinted with team colour 2's tint: what the cape shows.
    HGrTexture expected = CpsCreateTabardTexture(GetParam());
    char16_t path[3];
    MakeArchiveFilePath(TABARD_BASE_FILE, path);
    HGrTexture base = GrTextureCreateFromFile(path, GR_TEXTURE_ENABLE_MODIFICATION);
    // Dropping the top level at half resolution brings the base down to the size of the smaller
    // tabard texture, so both sides are painted from the same level.
    if (GetParam()) GrTextureRemoveLevel(base, false);
    GrTextureBlt(expected, {0, 0}, base, 0);
    const ConstColorTransform* tint = ConstColorGetTeamTint(2);
    GrTextureAdjustColor(expected, tint->c[0], tint->c[1], tint->c[2], tint->c[3], tint->c[4]);

    EXPECT_EQ(team, Pixels(expected, Dims()));
    // Shows that the team colour changes the picture; without this, a tint that did nothing on
    // both sides would still pass.
    EXPECT_NE(team, Paint(0, &tabard));
    EXPECT_EQ(Paint(2, nullptr), team);  // the design and emblem cover nothing
    HandleClose(HandleOf(base));
    HandleClose(HandleOf(expected));
}

TEST_P(CpsTabardTest, GuildColoursOutsideTheirRangeAreReadAsColourZero) {
    const CpsTabard bad = {0x1FF, 0x20, 0x30, 0, 0, 0, 0};
    const CpsTabard zero = {0, 0x20, 0x30, 0, 0, 0, 0};
    CLogCapture log;
    EXPECT_EQ(Paint(0, &bad), Paint(0, &zero));
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"2 Composite: tabard colour 511 is not a guild colour; colour 0 used"});
}

// Runs each tabard test twice. The value is a shift, so 0 gives 256 by 128 pixels and 1 gives 128
// by 64.
INSTANTIATE_TEST_SUITE_P(Resolutions, CpsTabardTest, testing::Values(0u, 1u));

constexpr uint32_t CLASS_ID = 0x20000007;
constexpr uint32_t MISSING_MODEL = 0x7FFF0002;
constexpr uint32_t SILENT_SWITCH = 0xD0997AE3;

class CpsMonsterForAgent : public testing::Test {
protected:
    void SetUp() override {
        g_fakeCpsNeighbours = {};
        // No archive is open in this fixture, so the class is known but its model file cannot be
        // read, and creation still has to return a model.
        g_fakeCpsNeighbours.classFiles[CLASS_ID] = {MISSING_MODEL, 0};
    }
};

// The top byte of the tint is a percentage: 50 gives 0.5 and 180 gives 1.8. Values that would come
// out too small are raised to 0.06 and logged, so 3 and 0 both give 0.06.
TEST_F(CpsMonsterForAgent, TheTintsScaleByteScalesTheModel) {
    struct Case {
        uint32_t scaleByte;
        float scale;
        bool logged;
    } cases[] = {{100, 1.0f, false}, {50, 0.5f, false}, {180, 1.8f, false}, {3, 0.06f, true}, {0, 0.06f, true}};
    for (const Case& c : cases) {
        g_fakeCpsNeighbours.tint = c.scaleByte << 24;
        CLogCapture log;
        HModel model = nullptr;
        float scale = 0.0f;
        HComposite monster = CpsCreateMonsterForAgent(5, CLASS_ID, s_origin, &model, &scale);
        EXPECT_FLOAT_EQ(scale, c.scale);
        EXPECT_FLOAT_EQ(ModelGetScale(model), c.scale);
        EXPECT_EQ(!log.Lines().empty(), c.logged);
        EXPECT_EQ(ModelAnimGetFlag(model, SILENT_SWITCH), 0u);
        HandleClose(HandleOf(model));
        HandleClose(HandleOf(monster));
    }
}

TEST_F(CpsMonsterForAgent, AClassWithoutFilesShowsAnEmptyModel) {
    CLogCapture log;
    HModel model = nullptr;
    // The fake has no entry for 0x20000008; a model must come back all the same, with one line
    // logged.
    HComposite monster = CpsCreateMonsterForAgent(5, CLASS_ID + 1, s_origin, &model, nullptr);
    EXPECT_TRUE(model);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 Composite: creature class 0x20000008 has no model file"});
    HandleClose(HandleOf(model));
    HandleClose(HandleOf(monster));
}

TEST_F(CpsMonsterForAgent, AQuietCreatureSetsItsAnimationSwitch) {
    // One bit in element 4 of the character record turns the switch on; the scale test, which
    // leaves the record as SetUp reset it, expects the switch off.
    g_fakeCpsNeighbours.characterRecord[4] = 0x8000;
    HModel model = nullptr;
    HComposite monster = CpsCreateMonsterForAgent(5, CLASS_ID, s_origin, &model, nullptr);
    EXPECT_EQ(ModelAnimGetFlag(model, SILENT_SWITCH), 1u);
    HandleClose(HandleOf(model));
    HandleClose(HandleOf(monster));
}

class CpsUiTexture : public testing::Test {
protected:
    static void SetUpTestSuite() { CpsBeInteractive(); }
    void SetUp() override {
        g_fakeCpsNeighbours = {};
        CpsInit();
    }
    void TearDown() override {
        CpsDataTestFree();
        CpsCacheDestroy();
    }
    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
};

TEST_F(CpsUiTexture, ACompositeItemWithoutAGeometryForTheSexGivesAWhiteTexture) {
    CLogCapture log;
    // The icon is looked up for sex 0, where record 24 has no geometry. The result is an opaque
    // white texture instead of null, so the caller still gets a handle to show and close.
    HGrTexture texture = CpsLoadUiTexture(24, ITEM_FLAG_COMPOSITE);  // sex-1 geometry only
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "2 CICompositePlayer::GetCompositeGeometry(): Composite id 24 does not have a geometry file.",
                  "2 LoadUiTexture(): Composite 24 does not have geometry."}));
    EXPECT_EQ(CpsShapeOf(texture), (CpsShape{4, 4, 3}));
    EXPECT_EQ(Pixels(texture, {4, 4}), std::vector<uint32_t>(16, 0xFFFFFFFF));
    HandleClose(HandleOf(texture));
}

TEST_F(CpsUiTexture, AModelWithoutAnInterfaceImageUsesTheFallbackIcon) {
    CLogCapture log;
    HGrTexture texture = CpsLoadUiTextureFile(0x1301);  // a prop without an interface image
    ASSERT_TRUE(texture);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"2 LoadUiTexture(): Model (fileId = 0x1301) missing ui texture."});
    // The fallback icon (64 x 64 in the test archive) as it is; dyed, a new icon.
    EXPECT_EQ(CpsShapeOf(texture).width, 64u);
    HGrTexture dyed = CpsLoadUiTextureColored(0x1301, 0, 0x123, 0);
    // Dyeing must make its own object; painting into the fallback icon would colour it for its
    // other users.
    EXPECT_NE(IGrTextureFromHandle(dyed), IGrTextureFromHandle(texture));
    EXPECT_EQ(CpsShapeOf(dyed).width, 64u);
    HandleClose(HandleOf(dyed));
    HandleClose(HandleOf(texture));
}

TEST_F(CpsUiTexture, ADyedIconIsANew64By64Texture) {
    // The fixture's interface model has an interface image and a mask.
    HGrTexture plain = CpsLoadUiTextureFile(0x1304);
    HGrTexture dyed = CpsLoadUiTextureColored(0x1304, 0, 0x123, 0);
    EXPECT_EQ(CpsShapeOf(dyed).width, 64u);
    EXPECT_EQ(CpsShapeOf(dyed).height, 64u);
    EXPECT_NE(IGrTextureFromHandle(dyed), IGrTextureFromHandle(plain));
    HandleClose(HandleOf(plain));
    HandleClose(HandleOf(dyed));
}

}  // namespace
