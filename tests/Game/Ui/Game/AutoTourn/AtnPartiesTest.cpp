/*
 * Checks how a tournament instance's parties are placed and shown. The first test calls the
 * placement function directly with a table of party lists. The others fill the shared fake with a
 * tournament and its parties, open a real list frame on it, and read the categories and row texts
 * back. The fake must be filled before the list is opened, since opening also sends the refresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAtnReads.h"
#include "support/fakes/FakeUiPrefs.h"

// Where an instance's parties go: match pairs in alternating slots, then the parties without a
// match; by phase, which categories list them and how a row reads.

namespace {

// The opponent is an index into the same case's party list, with -1 for none. Two parties form a
// match only if each names the other.
struct PartySpec {
    int32_t opponent;
    uint32_t status;
    bool active;
};
struct PairingCase {
    const char* name;
    std::vector<PartySpec> parties;
    uint32_t category;
    bool pairings;
    std::vector<std::pair<uint32_t, uint32_t>> rows;  // {index, slot}
};

// Paired parties take slots 0 to 3 here and lone ones slot 4. In the withdrawn case parties 0 and
// 1 both have status 5, so they lose their match and come last. Parties 2 and 3 stay paired
// although one of them has withdrawn, and they take slots 0 and 1 because slots are handed out
// only to matches that are kept.
const PairingCase PAIRING_CASES[] = {
    {"two mutual pairs alternate slots",
     {{1, 1, true}, {0, 1, true}, {3, 1, true}, {2, 1, true}},
     2,
     true,
     {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"both withdrawn come alone after the pairs",
     {{1, 5, true}, {0, 5, true}, {3, 5, true}, {2, 1, true}},
     2,
     true,
     {{2, 0}, {3, 1}, {0, 4}, {1, 4}}},
    {"an unanswered opponent plays alone", {{1, 1, true}, {-1, 1, true}}, 2, true, {{0, 4}, {1, 4}}},
    {"an opponent past the end plays alone", {{7, 1, true}, {-1, 1, true}}, 2, true, {{0, 4}, {1, 4}}},
    {"the round leaves inactive parties out", {{-1, 1, false}, {-1, 1, true}}, 1, false, {{1, 4}}},
    {"the standings keep them", {{-1, 1, false}, {-1, 1, true}}, 2, false, {{0, 4}, {1, 4}}},
};

struct Parties {
    CFrameDriverHarness driver{1024, 768};
    uint32_t list = 0;
    Parties() {
        FakeAtnReset();
        g_fakeUiPrefs = FakeUiPrefKnobs();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
    }
    // The list is destroyed in the body, before the driver member goes, so the frame tree still
    // exists at that point. The list is 0 if Open was never called.
    ~Parties() {
        if (list) FrameDestroy(list);
        FakeAtnReset();
    }
    // Key and mode go in before the refresh, so the rows are built for the right instance. The key
    // {7, 1} must match the numbers the tests give to the fake. Layout runs last, once the frames
    // exist.
    void Open(uint32_t mode) {
        list = FrameCreate(0, FRAME_STYLE_FILL, 6, AtnPartyListProc, nullptr, u"Parties");
        const AtnInstanceKey key = {7, 1};
        FrameSendMsg(list, ATN_PARTIES_MSG_SET, (void*)&key, nullptr);
        FrameSendMsg(list, ATN_PARTIES_MSG_MODE, (void*)(uintptr_t)mode, nullptr);
        FrameSendMsg(list, ATN_PARTIES_MSG_REFRESH, nullptr, nullptr);
        FrameLayoutRun();
    }
    // Returns 0 when the list has no such category, which a test uses to check that one is absent.
    uint32_t Category(uint32_t code) const {
        return CtlFrameListGetItemFrameId(CtlViewGetPage(FrameGetChild(list, ATN_PARTIES_CHILD_VIEW)), code);
    }
    // The readable name of every row of a category, in order.
    std::vector<std::string> Rows(uint32_t code) const {
        std::vector<std::string> names;
        const uint32_t rows = FrameGetChild(Category(code), ATN_CATEGORY_CHILD_ROWS);
        for (uint32_t row = FrameGetRelated(rows, FRAME_RELATION_CHILD_FIRST, 0); row;
             row = FrameGetRelated(rows, FRAME_RELATION_CHILD_NEXT, row))
            names.push_back(Text(FrameGetChild(row, ATN_ROW_CHILD_NAME)));
        return names;
    }
    static std::string Text(uint32_t frame) {
        Array<char16_t> coded(64);
        CtlTextGetCodedText(frame, &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    }
};

}  // namespace

TEST(AtnParties, PairingsPlaceMutualMatchesFirstAndTheRestAlone) {
    for (const PairingCase& c : PAIRING_CASES) {
        SCOPED_TRACE(c.name);
        FakeAtnReset();
        FakeAtnAddTourn(7);
        for (const PartySpec& p : c.parties) FakeAtnAddParty(7, 1, u"P", p.opponent, p.status, p.active);
        CLogCapture log;
        std::vector<std::pair<uint32_t, uint32_t>> rows;
        for (const IAtn::PlacedRow& r : IAtn::PlaceParties(7, 1, c.category, c.pairings))
            rows.push_back({r.index, r.slot});
        EXPECT_EQ(rows, c.rows);
        // The log must name opponent 7 in the past-the-end case and in no other. This looks at the
        // first party only, so a new case with that opponent has to put it there.
        EXPECT_EQ(log.Contains("names opponent 7"), c.parties[0].opponent == 7);
    }
}

TEST(AtnParties, PhaseTwoListsTheRoundWithoutInactivePartiesThenEveryStanding) {
    Parties p;
    IAtn::Tourn& t = FakeAtnAddTourn(7);
    t.progressValue = 1;  // running: phase 2
    FakeAtnAddParty(7, 1, u"Red", 1);
    FakeAtnAddParty(7, 1, u"Blue", 0);
    FakeAtnAddParty(7, 1, u"Gone", -1, 1, false);
    p.Open(ATN_MODE_PAIRINGS);
    // Category 1 is the current round and category 2 the standings, so the inactive party appears
    // only in the second.
    EXPECT_EQ(p.Rows(1), (std::vector<std::string>{"64873{8{\"Red\"}}", "64873{8{\"Blue\"}}"}));
    EXPECT_EQ(p.Rows(2), (std::vector<std::string>{"64873{8{\"Red\"}}", "64873{8{\"Blue\"}}", "64873{8{\"Gone\"}}"}));
    EXPECT_FALSE(p.Category(0));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(p.list, ATN_PARTIES_CHILD_VIEW)));
}

TEST(AtnParties, BeforePhasesOneListWithoutColumnsAndAMessageWithoutParties) {
    Parties p;
    IAtn::Tourn& t = FakeAtnAddTourn(7);
    t.period = 1;  // no phases
    FakeAtnAddParty(7, 1, u"Red").tag = u"RD";
    p.Open(ATN_MODE_ALL);
    EXPECT_EQ(p.Rows(0), std::vector<std::string>{"2654{\"Red\",\"RD\"}"});
    const uint32_t row =
        FrameGetRelated(FrameGetChild(p.Category(0), ATN_CATEGORY_CHILD_ROWS), FRAME_RELATION_CHILD_FIRST, 0);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(row, ATN_ROW_CHILD_RANK)));

    // The same open list has to switch from rows to its message on a refresh, without being
    // created again.
    g_fakeAtn.parties.clear();
    FrameSendMsg(p.list, ATN_PARTIES_MSG_REFRESH, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(p.list, ATN_PARTIES_CHILD_VIEW)));
    const uint32_t message = FrameGetChild(p.list, ATN_PARTIES_CHILD_MESSAGE);
    EXPECT_TRUE(FrameIsShown(message));
    EXPECT_EQ(Parties::Text(CtlViewGetPage(message)), "61758{}");
}

TEST(AtnParties, ARowShowsSeedRankResultsAndAPaddedRating) {
    Parties p;
    IAtn::Tourn& t = FakeAtnAddTourn(7);
    t.progressValue = 3;  // done: phase 3, the first result set
    FakeAtnParty& party = FakeAtnAddParty(7, 1, u"Red", -1, 6);
    party.party.seed = 2;
    party.party.rank = 3;
    // The second and third results appear unchanged as 5 and 6. The last two make up the rating:
    // 1500, then 9 padded to three digits as "009". The seed 2 joins the name as its second
    // argument.
    const uint32_t results[6] = {4, 5, 6, 7, 9, 1500};
    std::copy(results, results + 6, party.party.results[0]);
    p.Open(ATN_MODE_ALL);
    const uint32_t row =
        FrameGetRelated(FrameGetChild(p.Category(2), ATN_CATEGORY_CHILD_ROWS), FRAME_RELATION_CHILD_FIRST, 0);
    EXPECT_EQ(Parties::Text(FrameGetChild(row, ATN_ROW_CHILD_NAME)), "61757{8{\"Red\"},2}");
    EXPECT_EQ(Parties::Text(FrameGetChild(row, ATN_ROW_CHILD_RANK)), "4{3}");
    EXPECT_EQ(Parties::Text(FrameGetChild(row, ATN_ROW_CHILD_RESULTS)), "59857{11,5,6}");
    EXPECT_EQ(Parties::Text(FrameGetChild(row, ATN_ROW_CHILD_RATING)), "59855{1500,\"009\"}");
    EXPECT_EQ(Parties::Text(FrameGetChild(row, ATN_ROW_CHILD_STATUS)), "63126{}");
}
