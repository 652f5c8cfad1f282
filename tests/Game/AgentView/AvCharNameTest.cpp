// The character view's name label and colours, its side, the own character's explored trail,
// its detail level and the getters the windows read.
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelTypes.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvCharData.h"
#include "Game/AgentView/AvMap.h"

namespace {

constexpr uint32_t DEFINITION = 0x20000001;
constexpr uint32_t COLOR_FRIEND = 0xFF00FF00;
constexpr uint32_t COLOR_FOE = 0xFFFF0000;

class AvCharNameTest : public CAvCharTest {
protected:
    // The fake client data is global, so titles, definitions and preference flags set by one test
    // are wiped here and cannot reach the next.
    void TearDown() override {
        g_fakeAvCharCli = {};
        CAvCharTest::TearDown();
    }
    // The map type the views read, as though the map had been loaded anew.
    static void LoadMap(uint32_t type) {
        g_fakeAv.mapType = type;
        AvMapInit();
    }
    static uint32_t BarColor(const AvChar* view) {
        return IGrModelFromHandle(view->m_overhead.bar)->m_submodel[0].color;
    }
    static uint32_t MarkedCells() {
        uint32_t width = 0, height = 0, marked = 0;
        const uint16_t* grid = AvTrailGetGrid(&width, &height);
        // A null grid fails the loop condition at once, so with no trail the count is 0; each
        // nonzero cell adds one, whatever its value.
        for (uint32_t i = 0; grid && i < width * height; ++i) marked += grid[i] != 0;
        return marked;
    }
};

TEST_F(AvCharNameTest, TheLabelShowsTheNameAndASideChangeRecoloursLabelAndBar) {
    AvChar* view = Make(5);
    // Making the view may leave notes of its own. They are taken and dropped, so the single note
    // expected below comes from the filter call alone.
    FakeAvTakeNotes();
    AvSetLabelFilterA(AV_TYPE_CHAR);
    std::vector<FakeAvNote> notes = FakeAvTakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, AV_NOTIFY_LABEL_ADDED);
    EXPECT_EQ(notes[0].text,
              std::u16string(TextCodeFormat(FAKE_AV_TEXT_CHAR_NAME, TEXT_PARAM_NUM1, 5, TEXT_PARAM_END)));
    EXPECT_EQ(notes[0].label.color, COLOR_FRIEND);
    EXPECT_EQ(BarColor(view), COLOR_FRIEND);

    AvCharSetAllegiance(5, 3);
    Frame();
    notes = FakeAvTakeNotes();
    // The frame may bring other notes too, so the label change is searched for by id and not by
    // position.
    auto changed =
        std::find_if(notes.begin(), notes.end(), [](const FakeAvNote& n) { return n.id == AV_NOTIFY_LABEL_CHANGED; });
    ASSERT_NE(changed, notes.end());
    EXPECT_EQ(changed->label.color, COLOR_FOE);
    EXPECT_EQ(BarColor(view), COLOR_FOE);
    uint32_t color = 0;
    AvCharGetNameColor(5, &color);
    EXPECT_EQ(color, COLOR_FOE);
}

// In outposts a player's label shows its title under the name, in the name colour at three
// quarters; elsewhere, or without a title, none.
TEST_F(AvCharNameTest, PlayersInOutpostsShowTheirTitleUnderTheName) {
    LoadMap(AV_MAP_OUTPOST);
    Make(5, 100, 0, 33);
    struct Case {
        uint32_t map, tier;
        bool title;
    } cases[] = {{AV_MAP_OUTPOST, 3, true}, {AV_MAP_OUTPOST, 0, false}, {AV_MAP_GAME, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map * 10 + c.tier);
        LoadMap(c.map);
        g_fakeAvCharCli.titleTier = c.tier;
        // Old notes are dropped before the highlight is set, so the last note taken belongs to
        // this case's map and tier.
        FakeAvTakeNotes();
        AvSelectSetHighlight(5);
        std::vector<FakeAvNote> notes = FakeAvTakeNotes();
        ASSERT_FALSE(notes.empty());
        const IAgentView::LabelNote& label = notes.back().label;
        EXPECT_EQ(label.secondaryText != nullptr, c.title);
        if (c.title) {
            EXPECT_EQ(std::u16string(label.secondaryText),
                      std::u16string(
                          TextCodeFormat(FAKE_AV_TEXT_TITLE, TEXT_PARAM_NUM1, 3, TEXT_PARAM_NUM2, 0, TEXT_PARAM_END)));
            // Each colour channel is scaled and cut to a whole number, with alpha left at 0xFF:
            // 0x60 is 96 and gives 72, or 0x48; 0xFF is 255 and gives 191.25, or 0xBF.
            EXPECT_EQ(label.secondaryColor, 0xFF4848BFu);  // 0xFF6060FF at three quarters
        }
        AvSelectSetHighlight(0);
    }
}

TEST_F(AvCharNameTest, OutsideGameMapsPlayersAndHenchmenAreTheLocalSide) {
    g_fakeAvCharCli.definitions[DEFINITION] = {0, 0, 0, 0, 0x10, 0, 0, 1};  // a henchman
    // Differs from the henchman only in lacking 0x10 in the fifth value, so that bit alone
    // explains why agent 6 stays out of the party below.
    g_fakeAvCharCli.definitions[0x20000002] = {0, 0, 0, 0, 0, 0, 0, 1};
    LoadMap(AV_MAP_OUTPOST);
    AddAgent(5, 100, 0);
    AvCharCreate(5, DEFINITION);
    AddAgent(6, 120, 0);
    AvCharCreate(6, 0x20000002);
    AvChar* player = Make(7, 140, 0, 33);
    EXPECT_NE(AvCharFind(5)->m_viewFlags & AV_CHAR_PARTY, 0u);
    EXPECT_EQ(AvCharFind(6)->m_viewFlags & AV_CHAR_PARTY, 0u);
    EXPECT_NE(player->m_viewFlags & AV_CHAR_PARTY, 0u);
    EXPECT_EQ(AvCharGetClassFlag(5), AV_CHAR_CLASS_FLAG);
    EXPECT_EQ(AvCharGetClassFlag(6), 0u);
    EXPECT_EQ(AvCharGetClassFlag(99), 0u);
    // In a game map only the party client's word counts, and this one knows no party.
    LoadMap(AV_MAP_GAME);
    // The three views were made under the outpost rules and carry their flags, so the refresh runs
    // before the new map's answer is read.
    AvCharPartyRefreshAll();
    EXPECT_EQ(AvCharFind(5)->m_viewFlags & AV_CHAR_PARTY, 0u);
    EXPECT_EQ(player->m_viewFlags & AV_CHAR_PARTY, 0u);
}

TEST_F(AvCharNameTest, TheOwnCharactersWalkMarksTheTrailUnlessThePlayerWatches) {
    g_fakeAv.playerId = 9;
    g_fakeAv.ownAgent = 5;
    AvChar* own = Make(5, 100, 0, 9);
    AvChar* other = Make(6, -300, 0);
    ASSERT_TRUE(own->m_viewFlags & AV_CHAR_OWN);
    // Moves the body 200 units a frame for five frames with a nonzero move vector, then lets it
    // stand. The caller passes the start x: from 100 the walk ends at 1100, which is where the
    // second walk starts.
    auto walk = [&](uint32_t agent, float x) {
        FakeAgent* body = FakeAgentGet(agent);
        body->move[0] = 200;
        for (int i = 0; i < 5; ++i) {
            x += 200;
            body->position.x = x;
            Frame();
        }
        body->move[0] = 0;
    };
    EXPECT_EQ(MarkedCells(), 0u);
    walk(6, -300);  // another's walk marks nothing
    EXPECT_EQ(MarkedCells(), 0u);
    walk(5, 100);
    uint32_t marked = MarkedCells();
    EXPECT_GT(marked, 0u);
    AvSetFocus(6);  // the camera follows another: the player watches
    // Runs from 1100 to 2100, ground the first walk did not cover, so an unchanged count means
    // nothing was recorded and not that old cells were marked again.
    walk(5, 1100);
    EXPECT_EQ(MarkedCells(), marked);
    (void)other;
}

TEST_F(AvCharNameTest, PreferenceFlag82AsksForFullDetailOutsideGameMaps) {
    AvChar* view = Make(5);
    LoadMap(AV_MAP_OUTPOST);
    // Level 1 is reduced detail and 0 is full. The wish is read straight from the view without a
    // frame, so no rebuild is involved.
    EXPECT_EQ(view->WantedDetailLevel(), 1u);
    g_fakeAvCharCli.prefFlags = {82};
    EXPECT_EQ(view->WantedDetailLevel(), 0u);
}

TEST_F(AvCharNameTest, TheWindowsGettersAndTheCapeSwitch) {
    AvChar* view = Make(5);
    Make(6, 120, 0);
    AvCharStatMaximum(5, AV_CHAR_STAT_ENERGY, 40);
    AvCharSetTeamColor(5, 4);
    Frame();
    AvCharStatInfo energy = {};
    AvCharGetEnergy(5, &energy);
    EXPECT_EQ(energy.maximum, 40u);
    EXPECT_EQ(AvCharGetTeamColor(5), 4u);
    Array<uint32_t> ids;
    AvManagerEnumAgents(AV_TYPE_CHAR, &ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], 5u);
    EXPECT_EQ(ids[1], 6u);
    // The switch is seen through the cape flag: 0 sets AV_CHAR_CAPE_HIDDEN and 1 clears it, at
    // once and without a frame.
    AvCharSetVisible(5, 0);
    EXPECT_TRUE(view->m_viewFlags & AV_CHAR_CAPE_HIDDEN);
    AvCharSetVisible(5, 1);
    EXPECT_FALSE(view->m_viewFlags & AV_CHAR_CAPE_HIDDEN);
}

}  // namespace
