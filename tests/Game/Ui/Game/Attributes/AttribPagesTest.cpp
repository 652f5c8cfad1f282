#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Attributes/AttribFaction.h"
#include "Game/Ui/Game/Attributes/AttribTitlePage.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAttribPageReads.h"
#include "support/fakes/FakeCharAttribReads.h"

// The faction and title pages of the attribute window over knobs for the character and
// mission clients.

namespace {

uint32_t List(uint32_t page) {
    const uint32_t view = FrameGetChild(page, 0);
    const uint32_t clip = view ? FrameGetChild(view, CTL_VIEW_CHILD_CLIP) : 0;
    return clip ? FrameGetChild(clip, 0) : 0;
}

// The shown rows in list order, with their position bits.
struct Shown {
    uint32_t code;
    uint32_t frame;
};
std::vector<Shown> ShownRows(uint32_t list) {
    std::vector<Shown> rows;
    uint32_t frame = 0, code = 0;
    CtlFrameListGetShownItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        rows.push_back({code, frame});
        uint32_t next = 0;
        CtlFrameListGetShownItem(list, CTL_FRAME_LIST_AFTER, code, &next, &code);
        frame = next;
    }
    return rows;
}
std::vector<uint32_t> Codes(uint32_t list) {
    std::vector<uint32_t> codes;
    for (const Shown& s : ShownRows(list)) codes.push_back(s.code);
    return codes;
}

std::string Coded(const char16_t* coded) { return coded ? FrameTestReadableText(coded) : ""; }

uint32_t BarValue(uint32_t bar, uint32_t msg) {
    uint32_t value = 0;
    FrameSendMsg(bar, msg, nullptr, &value);
    return value;
}

TEST(AttribFaction, WhichRowsShow) {
    struct Case {
        const char* what;
        bool mission;
        uint32_t t0, t1, t3;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"no points anywhere", false, 0, 0, 0, {2}},
        {"the mission shows all", true, 0, 0, 0, {2, 0, 1, 3}},
        {"points with faction 1", false, 0, 7, 0, {2, 0, 1, 3}},
        {"points with faction 3", false, 0, 0, 1, {2, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t out[ATTRIB_FACTIONS] = {};
        const uint32_t n = AttribFactionGetShown(c.mission, c.t0, c.t1, c.t3, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.want);
    }
    EXPECT_EQ(AttribRowGetPosition(0, 1), ATTRIB_ROW_FIRST | ATTRIB_ROW_LAST);
    EXPECT_EQ(AttribRowGetPosition(0, 4), ATTRIB_ROW_FIRST);
    EXPECT_EQ(AttribRowGetPosition(2, 4), 0u);
    EXPECT_EQ(AttribRowGetPosition(3, 4), ATTRIB_ROW_LAST);
    // The tooltip names the faction's total.
    EXPECT_EQ(Coded(AttribFactionGetTipText(2, 5)), "27708{5}");
    EXPECT_EQ(Coded(AttribFactionGetTipText(0, 9)), "695{9}");
}

class AttribPagesTest : public testing::Test {
protected:
    void SetUp() override {
        FrameTestWaitingTexts();
        FakeCharAttribReset();
        FakeAttribPageReset();
    }
    CFrameHarness m_frames;
};

TEST_F(AttribPagesTest, FactionPageShowsRowTwoAloneUntilPointsArrive) {
    g_fakeCharAttrib.stats[11] = 40;
    g_fakeAttribPage.factionMax[2] = 100;
    const uint32_t page = FrameCreate(1, 0, 1, AttribFactionPageProc, nullptr, nullptr);
    const uint32_t list = List(page);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(Codes(list), std::vector<uint32_t>{2});
    // The only row is first and last: no separator.
    const uint32_t row2 = CtlFrameListGetItemFrameId(list, 2);
    EXPECT_EQ(FrameGetChild(row2, ATTRIB_FACTION_CHILD_SEPARATOR), 0u);
    const uint32_t bar = FrameGetChild(row2, ATTRIB_FACTION_CHILD_BAR);
    EXPECT_EQ(BarValue(bar, CTL_PROGRESS_MSG_GET_MAX), 100u);
    EXPECT_EQ(BarValue(bar, CTL_PROGRESS_MSG_GET_CURRENT), 40u);

    // A total of faction 1 appears: every row shows, row 2 first, separators on all but the last.
    g_fakeCharAttrib.stats[4] = 3;
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)4, nullptr);
    const std::vector<Shown> rows = ShownRows(list);
    ASSERT_EQ(Codes(list), (std::vector<uint32_t>{2, 0, 1, 3}));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FrameGetChild(rows[i].frame, ATTRIB_FACTION_CHILD_SEPARATOR) != 0, i + 1 < rows.size());
    }

    // The points stat and the maximum's notification refresh the row.
    g_fakeCharAttrib.stats[11] = 55;
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)11, nullptr);
    EXPECT_EQ(BarValue(bar, CTL_PROGRESS_MSG_GET_CURRENT), 55u);
    g_fakeAttribPage.factionMax[2] = 200;
    FrameBroadcastMsg(ATTRIB_FACTION_MAX_CHANGED_FIRST + 2, nullptr, nullptr);
    EXPECT_EQ(BarValue(bar, CTL_PROGRESS_MSG_GET_MAX), 200u);

    // A stat past the table from the server is logged and changes nothing.
    CLogCapture log;
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)15, nullptr);
    EXPECT_TRUE(log.Contains("stat 15 is past the stat table"));
    EXPECT_EQ(Codes(list), (std::vector<uint32_t>{2, 0, 1, 3}));
}

// flags, points, tier, start, -, next tier, next points, -, first shown
FakeAttribPageTitle Title(uint32_t flags, uint32_t points, uint32_t tier, uint32_t start, uint32_t nextPoints,
                          uint32_t firstShown = 0) {
    return {{flags, points, tier, start, 0, tier + 1, nextPoints, 0, firstShown}, u"", u""};
}

TEST(AttribTitleFigure, FormatsByTheTitleFlags) {
    struct Case {
        const char* what;
        FakeAttribPageTitle title;
        std::string want;
    };
    const Case cases[] = {
        {"percentage 1234 in tenths", Title(1, 1234, 3, 0, 2000), "33145{123,4}"},
        {"plain points", Title(0, 75, 3, 50, 100), "4{75}"},
        {"points of the next", Title(2, 75, 3, 50, 100), "32924{75,100}"},
        {"complete: the start as second number", Title(2, 300, 5, 250, ATTRIB_TITLE_COMPLETE), "32924{300,250}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t* w = c.title.words;
        AttribTitleData t = {w[0], w[1], w[2], w[3], w[5], w[6], w[8]};
        Array<char16_t> buffer;
        EXPECT_EQ(Coded(AttribTitleFormatFigure(&buffer, t)), c.want);
    }
}

TEST(AttribTitleTip, CompleteNextTierAndFirstShownLines) {
    Array<char16_t> buffer;
    const std::u16string tier = TextCode(500), next = TextCode(501), first = TextCode(502), desc = TextCode(503);
    const std::u16string format = TextCode(600);
    const AttribTitleTipNames names = {tier.c_str(), next.c_str(), first.c_str(), desc.c_str(), format.c_str()};
    // Complete: the tier's name and the description.
    AttribTitleData complete = {0, 300, 5, 250, 6, ATTRIB_TITLE_COMPLETE, 0};
    EXPECT_EQ(Coded(AttribTitleBuildTip(&buffer, complete, names)), "27531{500{},503{}}");
    // On the way: the next-tier format with the next tier's name and its points in tenths.
    AttribTitleData percent = {1, 20, 1, 0, 2, 125, 0};
    EXPECT_EQ(Coded(AttribTitleBuildTip(&buffer, percent, names)), "600{501{},33145{12,5}}");
    // Points past the start while below the first displayable tier: the first tier's line too.
    AttribTitleData early = {0, 20, 1, 10, 2, 50, 3};
    EXPECT_EQ(Coded(AttribTitleBuildTip(&buffer, early, names)), "600{501{},4{50}}+7{}+32619{502{}}");
    // A next tier without a name (the server's tables) is logged: no tooltip.
    CLogCapture log;
    AttribTitleTipNames unnamed = names;
    unnamed.nextTier = nullptr;
    EXPECT_EQ(AttribTitleBuildTip(&buffer, percent, unnamed), nullptr);
    EXPECT_TRUE(log.Contains("next tier 2 has no name"));
}

TEST_F(AttribPagesTest, TitlePageSortsFillsAndAsksForTheDisplayedTitle) {
    g_fakeAttribPage.titles[4] = Title(0, 10, 2, 0, 100);                        // 10 %
    g_fakeAttribPage.titles[9] = Title(2, 300, 5, 250, ATTRIB_TITLE_COMPLETE);   // complete
    g_fakeAttribPage.titles[12] = Title(1, 1234, 7, 0, 2000);                    // percentage, full
    g_fakeAttribPage.titles[60] = Title(0, 1, 1, 0, 5);                          // past the table
    g_fakeAttribPage.tierCounts = {{2, 1}, {5, 1}, {7, 1}};
    g_fakeAttribPage.tierNames = {{2, u"Novice"}, {5, u"Master"}, {7, u"Keeper"}};
    g_fakeAttribPage.displayedTier = 5;
    uint32_t page = 0, list = 0;
    {
        CLogCapture log;
        page = FrameCreate(1, 0, 1, AttribTitlesPageProc, nullptr, nullptr);
        list = List(page);
        EXPECT_TRUE(log.Contains("title 60 is past the title table"));
    }
    ASSERT_NE(list, 0u);
    // The complete title first; then the plain group (bit 0 clear) before the percentage one.
    EXPECT_EQ(Codes(list), (std::vector<uint32_t>{9, 4, 12}));

    const uint32_t percent = CtlFrameListGetItemFrameId(list, 12);
    const uint32_t bar = FrameGetChild(percent, ATTRIB_TITLE_CHILD_BAR);
    EXPECT_EQ(BarValue(bar, CTL_PROGRESS_MSG_GET_MAX), 1000u);
    EXPECT_EQ(BarValue(bar, CTL_PROGRESS_MSG_GET_CURRENT), 1000u);

    // The displayed tier checks its row's button; a click on another asks to show it, a click
    // on the checked one clears the shown title.
    uint32_t checked = 0;
    const uint32_t completeBtn = FrameGetChild(CtlFrameListGetItemFrameId(list, 9), ATTRIB_TITLE_CHILD_DISPLAY);
    FrameSendMsg(completeBtn, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);
    FrameSendMsg(FrameGetChild(percent, ATTRIB_TITLE_CHILD_DISPLAY), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(completeBtn, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_fakeAttribPage.calls, (std::vector<std::string>{"SetDisplayed(12)", "ClearDisplayed()"}));

    // A new title's progress adds its row in its sorted place (further along than title 4 in
    // the same group); one past the table is logged.
    g_fakeAttribPage.titles[20] = Title(0, 90, 8, 0, 100);
    g_fakeAttribPage.tierCounts[8] = 1;
    FrameBroadcastMsg(ATTRIB_TITLE_MSG_CHANGED, (void*)(uintptr_t)20, nullptr);
    EXPECT_EQ(Codes(list), (std::vector<uint32_t>{9, 20, 4, 12}));
    // Title 4 overtakes it: its row moves up.
    g_fakeAttribPage.titles[4] = Title(0, 95, 2, 0, 100);
    FrameBroadcastMsg(ATTRIB_TITLE_MSG_CHANGED, (void*)(uintptr_t)4, nullptr);
    EXPECT_EQ(Codes(list), (std::vector<uint32_t>{9, 4, 20, 12}));
    CLogCapture log;
    FrameBroadcastMsg(ATTRIB_TITLE_MSG_CHANGED, (void*)(uintptr_t)60, nullptr);
    EXPECT_TRUE(log.Contains("title 60 is past the title table"));
    EXPECT_EQ(Codes(list).size(), 4u);
}

}  // namespace
