// Player composites over the test archive's composite data (skeletons and geometries missing:
// the model engine's placeholder), with item data faked: the parts combined, items that
// replace or overlay base parts, costumes over the head, appearance changes, team colour.
#include <gtest/gtest.h>

#include <vector>

#include "CpsTestKit.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsBase.h"
#include "Game/Composite/CpsPlayer.h"
#include "Game/Composite/CpsPlayerInt.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

namespace {

// Drives a whole player composite from creation to its combined parts. A packed appearance picks
// the base parts; items, costumes and team colour then change the per-component ids and masks and
// set geometry or texture dirty bits; CpsUpdatePending does the waiting work and clears the bits.
// Many tests therefore update once after creation, so that bits seen later come from the call
// under test. Item data and the environment cube come from one global fake, reset before each
// test, and the fixture holds the player handles until teardown.
const float s_origin[3] = {};
constexpr uint32_t NO_DYE = 57400;  // the default colour of an item without the dye flag

// Geometries of the fixture's profession-1, race-0, sex-0 parts.
constexpr uint32_t FACE = 0x1630, HAIR = 0x1632, BODY3 = 0x1610, BODY4 = 0x1612, BODY5 = 0x1614, BODY6 = 0x1616;
constexpr uint32_t OVERLAY_ITEM = 20, OVERLAY_GEOMETRY = 0x1650;  // class 15: component 3
constexpr uint32_t HEADGEAR_ITEM = 25, HEADGEAR_GEOMETRY = 0x165D;  // class 17: component 2
constexpr uint32_t EMBLEM = 26;

// The defaults give profession 1, race 0, sex 0, which has complete art in the fixture, so a test
// names only what it varies. The argument order differs from the packing helper's, which takes the
// face first and the height after the race.
uint32_t Look(uint32_t profession = 1, uint32_t race = 0, uint32_t sex = 0, int32_t height = 0, uint32_t face = 0,
              uint32_t skin = 0) {
    return FakeCpsAppearance(face, 0, 0, profession, race, height, sex, skin);
}

class CpsPlayer : public testing::Test {
protected:
    static void SetUpTestSuite() { CpsBeInteractive(); }
    void SetUp() override {
        g_fakeCpsNeighbours = {};
        CpsInit();
    }
    void TearDown() override {
        for (HComposite handle : m_handles) HandleClose(HandleOf(handle));
        CpsDataTestFree();
    }
    // The caller does not own the returned pointer: the handle kept in m_handles holds the object
    // until TearDown, and tests that create players in a loop keep them all alive till then. The
    // cast gives null if the handle's object is of another type.
    CICompositePlayer* Create(uint32_t appearance, float* scale = nullptr) {
        HComposite handle = CpsCreatePlayer(0, 0, appearance, s_origin, nullptr, scale);
        m_handles.push_back(handle);
        return dynamic_cast<CICompositePlayer*>(HandleGet(HandleOf(handle), HandleKey('c', 'o', 'm', 'p')));
    }
    static std::vector<uint32_t> Parts(CICompositePlayer* player) {
        uint32_t parts[CPS_PLAYER_PARTS];
        const uint32_t count = player->CollectParts(parts);
        return std::vector<uint32_t>(parts, parts + count);
    }
    // ITEM_FLAG_COMPOSITE makes the first field count as a composite id; an entry without the
    // flag, such as a weapon, is no composite item.
    static void Item(uint32_t itemId, uint32_t compositeId) {
        g_fakeCpsNeighbours.items[itemId] = {compositeId, 0, 0, (uint16_t)NO_DYE, 0, ITEM_FLAG_COMPOSITE, 0};
    }

    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
    std::vector<HComposite> m_handles;
};

TEST_F(CpsPlayer, ANewPlayerCombinesItsBasePartsInComponentOrderAndIsDoneInOneUpdate) {
    CICompositePlayer* player = Create(Look());
    ASSERT_TRUE(player);
    EXPECT_TRUE(CpsBaseIsPending(player));
    CpsUpdatePending();
    EXPECT_FALSE(CpsBaseIsPending(player));
    EXPECT_EQ(player->m_geometryDirty, 0);
    EXPECT_EQ(player->m_textureDirty, 0);
    // Components 0, 2, 3, 4, 5, 6: face, hair, then types 3, 5, 6 and 4.
    EXPECT_EQ(Parts(player), (std::vector<uint32_t>{FACE, HAIR, BODY3, BODY5, BODY6, BODY4}));
}

// Players reflect the map's environment cube; without one, the archive's.
TEST_F(CpsPlayer, TheModelReflectsTheMapsCubeElseTheArchives) {
    const uint32_t grey = 0xFF808080;
    HGrTexture mapCube = GrTextureCreateColor(&grey);
    for (bool withMap : {true, false}) {
        SCOPED_TRACE(withMap ? "map cube" : "archive cube");
        // Set before Create, since the cube is picked when the player is created.
        g_fakeCpsNeighbours.environmentCube = withMap ? HandleOf(mapCube) : nullptr;
        CICompositePlayer* player = Create(Look());
        ASSERT_TRUE(player && player->m_model);
        HGrTexture texture = nullptr, source = nullptr;
        ModelGetTexture(player->m_model, 4, &texture, &source);
        ASSERT_TRUE(texture);
        const uint32_t key = HandleKey('g', 'r', 't', 'x');
        // Both handles are resolved to their objects, as two handles may name the same texture.
        // The comparison must come out true with the map's cube and false without it.
        EXPECT_EQ(HandleGet(HandleOf(texture), key) == HandleGet(HandleOf(mapCube), key), withMap);
        HandleClose(HandleOf(texture));
        if (source) HandleClose(HandleOf(source));
    }
    // Cleared before the cube is closed so that the fake keeps no dead handle.
    g_fakeCpsNeighbours.environmentCube = nullptr;
    HandleClose(HandleOf(mapCube));
}

TEST_F(CpsPlayer, AppearancesWithoutCompleteArtAreSubstitutedAndLogged) {
    struct Case {
        uint32_t appearance;
        const char* firstLine;
    } cases[] = {
        {Look(2), "1 Composite: Missing face [race 0, sex 0, profession 2]"},
        {Look(12), "2 Composite: appearance out of range [race 0, sex 0, profession 12]"},
        {Look(1, 3), "2 Composite: appearance out of range [race 3, sex 0, profession 1]"},
    };
    // All three end at the same complete combination by different ways. Profession 2 is valid but
    // lacks a face; 12 is read as 0, which is incomplete too, and the search moves on to 1; race 3
    // is read as 0 and is complete at once. Only the first line is compared because a substitution
    // logs more.
    for (const Case& c : cases) {
        CLogCapture log;
        CICompositePlayer* player = Create(c.appearance);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines()[0], c.firstLine);
        EXPECT_EQ(player->m_race, 0u);
        EXPECT_EQ(player->m_sex, 0u);
        EXPECT_EQ(player->m_profession, 1u);
        EXPECT_TRUE(player->m_complete);
    }
}

TEST_F(CpsPlayer, WithoutAnyCompleteArtThePlayerIsAnEmptyModel) {
    // One race, no part lists, record 0 only.
    std::vector<uint8_t> bytes(1 + CPS_DATA_PROFESSIONS * CPS_DATA_TYPES * 2 + 4);
    // One race; the zeros after it are 220 empty list counts and one record without files, 445
    // bytes in all.
    bytes[0] = 1;
    ASSERT_TRUE(CpsDataTestParseIndex(bytes.data(), (uint32_t)bytes.size()));
    CLogCapture log;
    CICompositePlayer* player = Create(Look());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "2 Failed to find any composite assets");
    EXPECT_FALSE(player->m_complete);
    EXPECT_TRUE(player->m_model);
    CpsUpdatePending();
    EXPECT_FALSE(CpsBaseIsPending(player));
    // Only the height changed, so even a player without parts takes it in place, and the scale
    // pointer may be null.
    EXPECT_EQ(player->UpdateAppearance(Look(1, 0, 0, 3), nullptr), 1u);
}

TEST_F(CpsPlayer, FacesAreNumberedAcrossTheRaces) {
    // Profession 1 offers 9 faces of race 0 for sex 0, then race 1's: face 9 is race 1's
    // first (the fixture gives race 1 race 0's list, faces 7 and 15), not race 0's tenth.
    struct Case {
        uint32_t face, id;
    } cases[] = {{0, 7}, {1, 15}, {9, 7}, {10, 15}};
    for (const Case& c : cases) EXPECT_EQ(Create(Look(1, 0, 0, 0, c.face))->m_componentBase[0].m_id, c.id) << c.face;
}

TEST_F(CpsPlayer, AnItemWithoutAFileIsIgnored) {
    Item(1, 0);  // item data from the server
    CICompositePlayer* player = Create(Look());
    // Clears the bits left by creation; otherwise the final zero check would not show that the
    // item was ignored.
    CpsUpdatePending();
    CLogCapture log;
    player->SetSlotItem(3, 1, 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 Composite: item in slot 3 has no file"});
    EXPECT_EQ(player->m_geometryDirty | player->m_textureDirty, 0);
}

TEST_F(CpsPlayer, HeightGivesTheScaleOfTheModel) {
    for (int32_t height : {-8, 0, 7}) {
        float scale = 0.0f;
        CICompositePlayer* player = Create(Look(1, 0, 1, height), &scale);
        EXPECT_FLOAT_EQ(scale, ICpsPlayer::ComputeScale(height, 1, 1));
        EXPECT_FLOAT_EQ(ModelGetScale(player->m_model), scale);
    }
}

TEST_F(CpsPlayer, AnItemReplacesItsBasePartUnlessItIsAnOverlay) {
    CICompositePlayer* player = Create(Look());
    // SetItem takes a composite id; SetSlotItem, used in other tests, takes an item id that the
    // fake's table turns into one.
    player->SetItem(OVERLAY_ITEM, NO_DYE, 0, 0);
    player->SetItem(HEADGEAR_ITEM, NO_DYE, 0, 0);
    CpsUpdatePending();
    // The headgear takes the hair's place; the overlay goes over body part 3.
    EXPECT_EQ(Parts(player),
              (std::vector<uint32_t>{FACE, HEADGEAR_GEOMETRY, BODY3, OVERLAY_GEOMETRY, BODY5, BODY6, BODY4}));
    EXPECT_EQ(player->m_componentClassIndex[2], 1);
    EXPECT_EQ(player->m_componentClassIndex[3], 3);
    EXPECT_EQ(player->m_componentClassIndex[4], CPS_CLASS_INDEX_NONE);
}

TEST_F(CpsPlayer, TakingOffHeadgearBringsTheHairBack) {
    Item(1, HEADGEAR_ITEM);
    CICompositePlayer* player = Create(Look());
    player->SetSlotItem(0, 1, 0);
    CpsUpdatePending();
    ASSERT_EQ(player->m_componentItem[2].m_id, HEADGEAR_ITEM);
    player->SetSlotItem(0, 0, 0);
    EXPECT_EQ(player->m_componentItem[2].m_id, 0u);
    // 0x6 is bits 1 and 2. Both must be set, even though the hair and the headgear sit in
    // component 2.
    EXPECT_EQ(player->m_geometryDirty & 0x6, 0x6);  // components 1 and 2 go together
    CpsUpdatePending();
    EXPECT_EQ(Parts(player), (std::vector<uint32_t>{FACE, HAIR, BODY3, BODY5, BODY6, BODY4}));
}

TEST_F(CpsPlayer, TheSameItemAgainOnlyRepaints) {
    CICompositePlayer* player = Create(Look());
    player->SetItem(OVERLAY_ITEM, NO_DYE, 0, 0);
    CpsUpdatePending();
    player->SetItem(OVERLAY_ITEM, NO_DYE, 0, 0);
    EXPECT_EQ(player->m_geometryDirty, 0);
    // Bit 3 is the overlay's component: its texture is painted again while the geometry stays, and
    // that alone makes the player pending.
    EXPECT_EQ(player->m_textureDirty, 1 << 3);
    EXPECT_TRUE(CpsBaseIsPending(player));
}

// Three separate refusals: an item of another profession, a base part that has no item component,
// and an id the data does not know. Each logs one line and must leave the dirty bits alone.
TEST_F(CpsPlayer, ItemsThatDoNotFitAreRefusedAndLogged) {
    struct Case {
        uint32_t id;
        const char* line;
    } cases[] = {
        {2784, "2 Composite item 2784 is not compatible with character profession 1"},
        {1, "2 CICompositePlayer::SetItem(): Undefined component for composite item 1."},
        {40000, "2 Composite: unknown composite id 40000 refused"},
    };
    CICompositePlayer* player = Create(Look());
    CpsUpdatePending();
    for (const Case& c : cases) {
        CLogCapture log;
        player->SetItem(c.id, NO_DYE, 0, 0);
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(player->m_geometryDirty | player->m_textureDirty, 0);
    }
}

// The low three mask bits are components 0 to 2, with the face at bit 0. Costume 51 in slot 8
// clears the face bit, 7 to 6; costume 50 in slot 7 clears all three, for base parts and items.
// Emptying slot 7 must return to 6, not 7, as the hat is still worn; 7 comes back only when slot 8
// is empty too.
TEST_F(CpsPlayer, TheHeadCostumeHidesTheHeadAndAFaceHidingHatKeepsTheFaceHidden) {
    Item(50, CPS_COSTUME_HIDES_HEAD);
    Item(51, 2784);  // a head costume that hides the face
    CICompositePlayer* player = Create(Look());
    CLogCapture log;  // the costumes are no items of this profession
    player->SetSlotItem(8, 51, 0);
    EXPECT_EQ(player->m_baseMask & 0x7, 0x6);
    player->SetSlotItem(7, 50, 0);
    EXPECT_EQ(player->m_baseMask & 0x7, 0);
    EXPECT_EQ(player->m_itemMask & 0x7, 0);
    player->SetSlotItem(7, 0, 0);
    EXPECT_EQ(player->m_baseMask & 0x7, 0x6);
    EXPECT_EQ(player->m_itemMask & 0x7, 0x6);
    player->SetSlotItem(8, 0, 0);
    EXPECT_EQ(player->m_baseMask & 0x7, 0x7);
}

// Result 1 means the change was applied to the live player, 0 that it was refused because race,
// sex or profession differ; a refused player keeps its old appearance and has no dirty bits. Each
// case uses a new player, already updated, so the bits belong to that one change.
TEST_F(CpsPlayer, AppearanceChangesApplyInPlaceUnlessRaceSexOrProfessionChange) {
    struct Case {
        uint32_t appearance;
        uint32_t result;
        uint16_t geometry, texture;  // dirty bits
    } cases[] = {
        {Look(1, 0, 0, 0, 0, 1), 1, 0, 0xFFFF},  // skin: every component repainted
        {Look(1, 0, 0, 0, 1), 1, 0x1, 0x1},      // face
        {Look(1, 0, 0, 5), 1, 0, 0},             // height: the scale only
        {Look(1, 1), 0, 0, 0},                   // race
        {Look(1, 0, 1), 0, 0, 0},                // sex
        {Look(2), 0, 0, 0},                      // profession
    };
    for (const Case& c : cases) {
        CICompositePlayer* player = Create(Look());
        CpsUpdatePending();
        float scale = 0.0f;
        EXPECT_EQ(player->UpdateAppearance(c.appearance, &scale), c.result);
        EXPECT_EQ(player->m_geometryDirty, c.geometry);
        EXPECT_EQ(player->m_textureDirty, c.texture);
        EXPECT_EQ(player->m_appearance, c.result ? c.appearance : Look());
    }
    CICompositePlayer* player = Create(Look());
    float scale = 0.0f;
    ASSERT_EQ(player->UpdateAppearance(Look(1, 0, 0, 7), &scale), 1u);
    EXPECT_FLOAT_EQ(scale, ICpsPlayer::ComputeScale(7, 0, 1));
    EXPECT_FLOAT_EQ(ModelGetScale(player->m_model), scale);
}

TEST_F(CpsPlayer, TheTeamColourTakesTheProfessionsEmblem) {
    CICompositePlayer* player = Create(Look());
    CpsUpdatePending();
    player->SetTeamColor(1, nullptr);
    EXPECT_EQ(player->m_componentBase[7].m_id, EMBLEM);
    // Bit 7, value 0x80, is the emblem's component. Clearing the team colour later drops the part
    // id at once, without waiting for an update.
    EXPECT_EQ(player->m_geometryDirty, 1 << 7);
    EXPECT_TRUE(CpsBaseIsPending(player));
    CpsUpdatePending();
    player->ClearTeamColor();
    EXPECT_EQ(player->m_componentBase[7].m_id, 0u);
}

TEST_F(CpsPlayer, TheSummaryCarriesTheAppearanceAndTheCompositeItems) {
    Item(1, OVERLAY_ITEM);
    g_fakeCpsNeighbours.items[2] = {0x1001, 1, 0, 0, 0, 0, 0};  // a weapon, no composite item
    HComposite handle = CpsCreatePlayer(0, 0, Look(), s_origin, nullptr, nullptr);
    m_handles.push_back(handle);
    CpsSetSlotItem(handle, 3, 1, 0);
    CpsSetSlotItem(handle, 6, 2, 0);
    CpsSummary summary = {};
    ASSERT_EQ(CpsPlayerGetSummary(handle, &summary), 1u);
    EXPECT_EQ(summary.appearance, Look());
    ASSERT_EQ(summary.count, 1u);
    // The summary carries composite id 20, not item id 1, and skips the weapon in slot 6 because
    // its entry lacks ITEM_FLAG_COMPOSITE.
    EXPECT_EQ(summary.ids[0], OVERLAY_ITEM);
}

TEST_F(CpsPlayer, TheItemModelFallsBackToTheOtherSexWhereTheGeometryLookupDoesNot) {
    // Record 24 has a geometry for sex 1 only.
    g_fakeCpsNeighbours.items[1] = {24, 0, 0, (uint16_t)NO_DYE, 0, ITEM_FLAG_COMPOSITE, 0};
    CLogCapture log;
    EXPECT_EQ(CpsGetGeometry(24), 0u);
    EXPECT_EQ(log.Take(), std::vector<std::string>{
                              "2 CICompositePlayer::GetCompositeGeometry(): Composite id 24 does not have a geometry "
                              "file."});
    HModel model = CpsCreateItemModel(1, s_origin);
    ASSERT_TRUE(model);
    // Only lines that name CreateItemModel count as a failure; other messages may appear.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("CreateItemModel"), std::string::npos) << line;
    HandleClose(HandleOf(model));
}

}  // namespace
