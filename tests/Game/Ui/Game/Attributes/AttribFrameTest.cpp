/*
 * Tests the attribute window at two levels. Small helpers that pick the start page, format the
 * professions and compute the experience bar are called directly with tables of cases. The window
 * itself is created in a frame harness and judged by its child frames: their texts, their
 * rectangles, or the lines the fakes logged for a pane. Its data comes from global fakes, so a
 * test sets the values needed at creation before opening the window, and later changes are
 * announced by broadcast messages.
 */
#include "Game/Ui/Game/Attributes/AttribFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeAttribPageReads.h"
#include "support/fakes/FakeCharAttribReads.h"

// The attribute window around its pages over knobs for the character and mission clients.

namespace {

// A null result becomes a printable word, so a formatter that unexpectedly gives no text shows up
// as an ordinary string mismatch.
std::string Coded(const char16_t* coded) { return coded ? FrameTestReadableText(coded) : "(null)"; }

// A name as the character client hands it out: coded, text 8 with the name as literal.
std::u16string Named(const char16_t* name) { return TextCodeFormat(8, TEXT_PARAM_STR1, name, TEXT_PARAM_END); }

// Copies the coded text out of the control and decodes it for comparison. A control without text
// yields an empty string and the decoder is not called.
std::string TextOf(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

TEST(AttribFrame, StartPageFromTheRememberedOne) {
    struct Case {
        uint32_t remembered;
        bool mobile;
        uint32_t page, rememberedAfter;
    };
    // With nothing remembered the default depends on the HUD and the memory stays unset. A
    // remembered deck page on the desktop is replaced by the factions page, and the replacement is
    // also written back through the pointer.
    const Case cases[] = {
        {ATTRIB_PAGE_NONE, false, ATTRIB_PAGE_FACTIONS, ATTRIB_PAGE_NONE},
        {ATTRIB_PAGE_NONE, true, ATTRIB_PAGE_DECK, ATTRIB_PAGE_NONE},
        {ATTRIB_PAGE_DECK, false, ATTRIB_PAGE_FACTIONS, ATTRIB_PAGE_FACTIONS},
        {ATTRIB_PAGE_DECK, true, ATTRIB_PAGE_DECK, ATTRIB_PAGE_DECK},
        {ATTRIB_PAGE_TITLES, false, ATTRIB_PAGE_TITLES, ATTRIB_PAGE_TITLES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered * 10 + c.mobile);
        // The call may rewrite the remembered page, so each case works on its own copy, which is
        // then compared with the value expected afterwards.
        uint32_t remembered = c.remembered;
        EXPECT_EQ(AttribFrameGetStartPage(&remembered, c.mobile), c.page);
        EXPECT_EQ(remembered, c.rememberedAfter);
    }
}

TEST(AttribFrame, ProfessionsLine) {
    // The first profession decides whether there is a line at all: with 0 there the result is
    // null, even when the second one is 4.
    EXPECT_EQ(AttribFrameFormatProfessions(0, 0), nullptr);
    EXPECT_EQ(AttribFrameFormatProfessions(0, 4), nullptr);
    EXPECT_EQ(Coded(AttribFrameFormatProfessions(3, 0)), Coded(TextCode(ConstCharGetProfessionName(3))));
    const std::string both = Coded(AttribFrameFormatProfessions(3, 5));
    // Searching backwards from position 0 can only match at the start, so this is a prefix test:
    // two professions are combined by text 767, whereas a single one is just its own name.
    EXPECT_EQ(both.rfind("767{", 0), 0u) << both;
    // A profession past the table (from the server) counts as none.
    EXPECT_EQ(Coded(AttribFrameFormatProfessions(3, 40)), Coded(TextCode(ConstCharGetProfessionName(3))));
}

TEST(AttribStats, ExperienceBar) {
    struct Case {
        uint32_t experience, start, end;
        AttribExperienceBar want;
    };
    // Both figures are relative to the start of the level: 150 in the range 100 to 300 gives a
    // maximum of 300 - 100 = 200 and a value of 150 - 100 = 50. Experience below the start or
    // above the end makes the bar invalid with zero figures. An end of 0xFFFFFFFF skips the
    // subtraction and gives 1 of 1.
    const Case cases[] = {
        {150, 100, 300, {true, 200, 50}},
        {100, 100, 300, {true, 200, 0}},
        {99, 100, 300, {false, 0, 0}},
        {301, 100, 300, {false, 0, 0}},
        {5000, 4000, 0xFFFFFFFF, {true, 1, 1}},  // the last level shows full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.experience);
        const AttribExperienceBar got = AttribStatsGetBar(c.experience, c.start, c.end);
        EXPECT_EQ(got.valid, c.want.valid);
        EXPECT_EQ(got.maximum, c.want.maximum);
        EXPECT_EQ(got.value, c.want.value);
    }
}

class AttribFrameTest : public testing::Test {
protected:
    // The fakes and the remembered page outlive a single test, so they are reset here; otherwise a
    // page picked in one test would decide which page the next one opens on.
    void SetUp() override {
        FrameTestWaitingTexts();
        FakeCharAttribReset();
        FakeAttribPageReset();
        *AttribFrameRememberedPage() = ATTRIB_PAGE_NONE;
        g_fakeAttribPage.controlledAgent = 7;
        g_fakeAttribPage.agentNames = {{7, Named(u"Ana")}, {9, Named(u"Hero")}};
        // Agent 7 has two professions and agent 9 only one, so switching between them exercises
        // both forms of the professions line.
        g_fakeAttribPage.professions = {{7, {3, 5}}, {9, {2, 0}}};
    }
    // Values the window reads while it is being created must already be in the fakes when this is
    // called.
    uint32_t Open() { return FrameCreate(1, 0, 27, AttribFrameProc, nullptr, nullptr); }
    CFrameHarness m_frames;
};

TEST_F(AttribFrameTest, RemembersThePagePickedAcrossOpenings) {
    uint32_t window = Open();
    uint32_t pages = FrameGetChild(window, ATTRIB_FRAME_CHILD_PAGES);
    EXPECT_EQ(CtlPageGetSelected(pages), (int32_t)ATTRIB_PAGE_FACTIONS);
    // The player picks the titles; the next window opens on them.
    FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)ATTRIB_PAGE_TITLES, nullptr);
    // The window is the parent of the page control and learns of the pick from this notification,
    // so the test sends it along with the selection itself.
    FrameNotifyParent(pages, CTL_PAGE_NOTIFY_SELECTED, (void*)(uintptr_t)ATTRIB_PAGE_TITLES, nullptr);
    FrameDestroy(window);
    window = Open();
    // The first window and its children are gone, so the page control has to be looked up again in
    // the new one.
    pages = FrameGetChild(window, ATTRIB_FRAME_CHILD_PAGES);
    EXPECT_EQ(CtlPageGetSelected(pages), (int32_t)ATTRIB_PAGE_TITLES);
}

TEST_F(AttribFrameTest, FollowsTheSelectedAgent) {
    const uint32_t window = Open();
    const uint32_t name = FrameGetChild(window, ATTRIB_FRAME_CHILD_NAME);
    const uint32_t professions = FrameGetChild(window, ATTRIB_FRAME_CHILD_PROFESSIONS);
    EXPECT_EQ(TextOf(name), "8{\"Ana\"}");
    const std::string both = TextOf(professions);
    EXPECT_EQ(both.rfind("767{", 0), 0u) << both;
    // 0 and the shown agent change nothing.
    FrameBroadcastMsg(ATTRIB_MSG_SELECT_AGENT, nullptr, nullptr);
    // The agent id travels in the pointer value itself, so the null pointer of the broadcast
    // before it means agent 0.
    FrameBroadcastMsg(ATTRIB_MSG_SELECT_AGENT, (void*)(uintptr_t)7, nullptr);
    EXPECT_EQ(TextOf(name), "8{\"Ana\"}");
    FrameBroadcastMsg(ATTRIB_MSG_SELECT_AGENT, (void*)(uintptr_t)9, nullptr);
    EXPECT_EQ(TextOf(name), "8{\"Hero\"}");
    EXPECT_EQ(TextOf(professions), Coded(TextCode(ConstCharGetProfessionName(2))));
    // Without any profession the line keeps its text.
    g_fakeAttribPage.professions[9] = {0, 0};
    uint32_t agent = 9;
    // Unlike the agent selection, this message carries the address of the agent id. The window
    // reads the professions again, and with no first profession the formatter returns null.
    FrameBroadcastMsg(ATTRIB_MSG_PROFESSIONS, &agent, nullptr);
    EXPECT_EQ(TextOf(professions), Coded(TextCode(ConstCharGetProfessionName(2))));
}

TEST_F(AttribFrameTest, ExperiencePaneAndAccountPage) {
    // Stat 0 is the experience: 150 between 100 and 300 must reach the progress control as 50 of
    // 200.
    g_fakeCharAttrib.stats[0] = 150;
    g_fakeAttribPage.levelStart = 100;
    g_fakeAttribPage.levelEnd = 300;
    const uint32_t window = Open();
    const uint32_t bar = FrameGetChild(FrameGetChild(window, ATTRIB_FRAME_CHILD_STATS), ATTRIB_STATS_CHILD_BAR);
    uint32_t value = 0, maximum = 0;
    FrameSendMsg(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &value);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_GET_MAX, nullptr, &maximum);
    EXPECT_EQ(value, 50u);
    EXPECT_EQ(maximum, 200u);

    // The account name line shows once the record has a name.
    const uint32_t pages = FrameGetChild(window, ATTRIB_FRAME_CHILD_PAGES);
    const uint32_t view = CtlPageGetPageFrame(pages, ATTRIB_PAGE_ACCOUNT);
    // The page frame is a scrolling view, so the account pane sits one level deeper, as child 0 of
    // the view's clip frame.
    const uint32_t account = FrameGetChild(FrameGetChild(view, CTL_VIEW_CHILD_CLIP), 0);
    ASSERT_NE(account, 0u);
    const uint32_t nameLine = FrameGetChild(account, ATTRIB_ACCOUNT_CHILD_NAME);
    EXPECT_FALSE(FrameIsShown(nameLine));
    g_fakeAttribPage.hasAccount = true;
    g_fakeAttribPage.accountName = u"Ostrel";
    // The window is already open when the fake record gets its name, so the change has to be
    // announced before the line can appear.
    FrameBroadcastMsg(ATTRIB_ACCOUNT_MSG_CHANGED, nullptr, nullptr);
    EXPECT_TRUE(FrameIsShown(nameLine));
    EXPECT_EQ(AttribAccountGetType(2).word, 6u);
}

using Lines = std::vector<std::string>;

// Returns what the fakes logged for one pane, oldest line first. The log keeps growing while the
// pane lives, so later expectations repeat the earlier lines. A pane that does not exist gives a
// marker line, which tells it apart from one that logged nothing.
Lines PaneLines(uint32_t window, uint32_t child) {
    const uint32_t pane = FrameGetChild(window, child);
    if (!pane) return {"(none)"};
    return g_fakeAttribPage.panes[pane];
}

// The rectangle is the result of the last layout, so run the layout after moving a frame and
// before reading it. The id must belong to an existing frame, since the lookup is dereferenced
// directly.
MathRect RectOf(uint32_t frame) { return IFrame::FrameFromId(frame)->rect.m_outer; }

// On the desktop the window shows the agent's portrait (posed at once, no camera zoom) and the
// local player's badges; the portrait follows the agent, the badges their player's changes.
TEST_F(AttribFrameTest, PortraitAndBadgeOnTheDesktop) {
    g_fakeAttribPage.playerBadge = 5;
    const uint32_t window = Open();
    EXPECT_EQ(PaneLines(window, ATTRIB_FRAME_CHILD_DOLL), (Lines{"105(0,1)", "103(0,0,14)", "99(7)"}));
    EXPECT_EQ(PaneLines(window, ATTRIB_FRAME_CHILD_BADGE), (Lines{"create(5)", "86(1)"}));
    for (uint32_t code :
         {ATTRIB_FRAME_CHILD_DECK_ROSTER, ATTRIB_FRAME_CHILD_DECK_PROFESSION, ATTRIB_FRAME_CHILD_DECK_ATTRIBUTES})
        EXPECT_EQ(FrameGetChild(window, code), 0u) << code;

    // The two messages differ only in the agent. The one for agent 9 goes first and must be
    // ignored while agent 7 is shown; if it were not, the log would hold the 85(3) line twice.
    AttribBadgeMsg other = {9, 1, 3}, shown = {7, 1, 3};
    FrameBroadcastMsg(ATTRIB_MSG_BADGE, &other, nullptr);
    FrameBroadcastMsg(ATTRIB_MSG_BADGE, &shown, nullptr);
    EXPECT_EQ(PaneLines(window, ATTRIB_FRAME_CHILD_BADGE), (Lines{"create(5)", "86(1)", "85(3)"}));
    FrameBroadcastMsg(ATTRIB_MSG_SELECT_AGENT, (void*)(uintptr_t)9, nullptr);
    // Only the last line is compared, because the log still holds those from the opening.
    EXPECT_EQ(PaneLines(window, ATTRIB_FRAME_CHILD_DOLL).back(), "99(9)");

    // The portrait at the top left, 52 x 52; the name to its right.
    const MathVec2 at = {0.0f, 0.0f}, size = {400.0f, 300.0f};
    FrameSetRect(window, &at, &size);
    FrameLayoutRun();
    const MathRect outer = RectOf(window), doll = RectOf(FrameGetChild(window, ATTRIB_FRAME_CHILD_DOLL));
    EXPECT_FLOAT_EQ(doll.x1 - doll.x0, 52.0f);
    EXPECT_FLOAT_EQ(doll.y1 - doll.y0, 52.0f);
    EXPECT_FLOAT_EQ(doll.x0, outer.x0);
    // The y axis points up, so the shared top edge is y1.
    EXPECT_FLOAT_EQ(doll.y1, outer.y1);
    EXPECT_FLOAT_EQ(RectOf(FrameGetChild(window, ATTRIB_FRAME_CHILD_NAME)).x0, doll.x1);
}

// A listener that shows the deck's own agent: it answers the window's question with agent 9.
void DeckAgentListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Subscribing on creation lets the later question reach this frame. The second parameter is
    // both input and output: it arrives holding the window's own choice and leaves holding the
    // answer.
    if (hdr->msgId == FRAME_MSG_CREATE) FrameSubscribeMsg(hdr->frameId, UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN);
    if (hdr->msgId == UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN) {
        EXPECT_EQ(*(const uint32_t*)p2, 7u);  // the controlled agent, offered
        *(uint32_t*)p2 = 9;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// On the mobile HUD the deck builder's panes take the portrait's place in a column a third of
// the width; the deck names the agent shown, and its skill page comes first and opens.
TEST_F(AttribFrameTest, DeckPanesOnTheMobileHud) {
    g_fakeAttribPage.mobileHud = true;
    // The listener has to exist before the window opens, because the window asks its question
    // while it is being created.
    FrameCreate(1, 0, 90, DeckAgentListener, nullptr, nullptr);
    const uint32_t window = Open();
    EXPECT_EQ(FrameGetChild(window, ATTRIB_FRAME_CHILD_DOLL), 0u);
    EXPECT_EQ(PaneLines(window, ATTRIB_FRAME_CHILD_DECK_ROSTER), (Lines{"create(0,1)"}));
    EXPECT_EQ(PaneLines(window, ATTRIB_FRAME_CHILD_DECK_ATTRIBUTES), (Lines{"create(0,8)"}));
    EXPECT_EQ(PaneLines(window, ATTRIB_FRAME_CHILD_DECK_PROFESSION), (Lines{"create(0,16)"}));
    // The controlled agent is still 7, so this name proves that the window took the listener's
    // answer of 9.
    EXPECT_EQ(TextOf(FrameGetChild(window, ATTRIB_FRAME_CHILD_NAME)), "8{\"Hero\"}");
    const uint32_t pages = FrameGetChild(window, ATTRIB_FRAME_CHILD_PAGES);
    EXPECT_EQ(CtlPageGetSelected(pages), (int32_t)ATTRIB_PAGE_DECK);
    EXPECT_EQ(g_fakeAttribPage.panes[CtlPageGetPageFrame(pages, ATTRIB_PAGE_DECK)], (Lines{"create(9,2)"}));

    const MathVec2 at = {0.0f, 0.0f}, size = {300.0f, 300.0f};
    FrameSetRect(window, &at, &size);
    FrameLayoutRun();
    const MathRect roster = RectOf(FrameGetChild(window, ATTRIB_FRAME_CHILD_DECK_ROSTER));
    // The column is a third of the window's 300 units, and the pages begin where it ends.
    EXPECT_FLOAT_EQ(roster.x1 - roster.x0, 100.0f);
    EXPECT_FLOAT_EQ(RectOf(pages).x0, roster.x1);
}

}  // namespace
