/*
 * Checks the coded text of an attribute tooltip and of a character stat line, compared as readable
 * strings in which a text id is followed by its parameters in braces. The text tests make the
 * frame harness, mark the texts as waiting and reset the fake clients before setting knobs in
 * g_fakeCharAttrib. Text is read straight from the builder or from the children of a live frame,
 * which is refreshed by broadcasting change messages.
 */
#include "Game/Ui/Game/GmTipCharAttrib.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/GmCharStat.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeCharAttribReads.h"

// The attribute tooltip's lines and the character stat line, over knobs for the clients.

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

constexpr uint32_t AGENT = 7, ATTRIB = 3;

// One string file the texts wait on: nothing loads it, so coded texts stay as set.
void NoDownload(uint32_t) {}
void WaitingTexts() {
    static bool s_done = false;  // the text context outlives the harnesses
    if (s_done) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[] = {PATH};
    TextSetDownloadFunc(NoDownload, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 1, PATHS);
}

// A coded text without parameters reads as its id and empty braces, so a name nested in a line is
// the id followed by {}.
std::string Name() { return std::to_string(ConstAttribGetName(ATTRIB)) + "{}"; }

// Makes the readable copy while buffer is still alive, as the built text may lie inside it.
std::string Built(uint32_t style) {
    Array<char16_t> buffer;
    return FrameTestReadableText(GmTipCharAttribBuildText(&buffer, style, AGENT, ATTRIB));
}

std::string Shown(uint32_t textFrame) {
    Array<char16_t> coded;
    CtlTextMlGetCodedText(textFrame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

}  // namespace

TEST(GmTipCharAttrib, LinesNameLevelsRefundAndMissingPoints) {
    CFrameHarness frames;
    WaitingTexts();
    FakeCharAttribReset();
    // Base 10, current -2 (a curse below zero): shown as 0, so the bonus form 708.
    g_fakeCharAttrib.attribs[{AGENT, ATTRIB}] = {ATTRIB, 10, (uint32_t)-2, 9, 11};
    // The raise costs 11, the last field above, so with 4 points the 712 line reports 11 - 4 = 7
    // missing.
    g_fakeCharAttrib.points[AGENT] = 4;
    g_fakeCharAttrib.onOutpost = false;
    const std::string n = Name();
    struct Case {
        uint32_t style;
        std::string want;
    };
    // The parts come in the order level, lower, raise with 2{} between them, while a warning (710
    // or 712) follows its own line directly. Style 0 asks for none of the parts and gives the name
    // and description instead.
    const Case cases[] = {
        {GM_TIP_CHAR_ATTRIB_STYLE_LEVEL, "708{10,0," + n + "}"},
        {GM_TIP_CHAR_ATTRIB_STYLE_LOWER, "709{9,10,9," + n + "}+710{}"},
        {GM_TIP_CHAR_ATTRIB_STYLE_RAISE, "711{11,10,11," + n + "}+712{7," + n + "}"},
        {GM_TIP_CHAR_ATTRIB_STYLE_LEVEL | GM_TIP_CHAR_ATTRIB_STYLE_RAISE,
         "708{10,0," + n + "}+2{}+711{11,10,11," + n + "}+712{7," + n + "}"},
        {0, n + "+2{}+" + std::to_string(ConstAttribGetDescription(ATTRIB)) + "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(Built(c.style), c.want);
    }
    // At the base level, in an outpost, with points enough: no bonus form, no warnings.
    g_fakeCharAttrib.attribs[{AGENT, ATTRIB}] = {ATTRIB, 10, 10, 9, 11};
    // Having exactly the 11 points needed counts as enough, which tests the comparison at its
    // edge.
    g_fakeCharAttrib.points[AGENT] = 11;
    g_fakeCharAttrib.onOutpost = true;
    EXPECT_EQ(Built(GM_TIP_CHAR_ATTRIB_STYLE_LEVEL | GM_TIP_CHAR_ATTRIB_STYLE_LOWER | GM_TIP_CHAR_ATTRIB_STYLE_RAISE),
              "707{10,10," + n + "}+2{}+709{9,10,9," + n + "}+2{}+711{11,10,11," + n + "}");
    // In the field the lowering warning goes once the game is ready.
    g_fakeCharAttrib.onOutpost = false;
    g_fakeCharAttrib.gameReady = true;
    EXPECT_EQ(Built(GM_TIP_CHAR_ATTRIB_STYLE_LOWER), "709{9,10,9," + n + "}");
}

TEST(GmTipCharAttrib, RebuildsOnlyForItsOwnAgentAndAttribute) {
    CFrameHarness frames;
    WaitingTexts();
    FakeCharAttribReset();
    g_fakeCharAttrib.attribs[{AGENT, ATTRIB}] = {ATTRIB, 2, 2, 1, 2};
    GmTipCharAttribCreate create = {AGENT, ATTRIB};
    uint32_t tip = FrameCreate(1, GM_TIP_CHAR_ATTRIB_STYLE_LEVEL, 1, GmTipCharAttribProc, &create, nullptr);
    ASSERT_NE(tip, 0u);
    uint32_t text = FrameGetChild(tip, 0);
    ASSERT_NE(text, 0u);
    EXPECT_EQ(Shown(text), "707{2,2," + Name() + "}");

    // The knob changes before any message goes out, so a rebuild by mistake would already show
    // 708{3,5,...} instead of the old 707{2,2,...}.
    g_fakeCharAttrib.attribs[{AGENT, ATTRIB}] = {ATTRIB, 3, 5, 2, 3};
    CharCliAttribEntry other = {ATTRIB + 1, 3, 5, 2, 3}, own = {ATTRIB, 3, 5, 2, 3};
    CharCliNoteAttrib otherAttrib = {AGENT, &other}, otherAgent = {AGENT + 1, &own}, match = {AGENT, &own};
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &otherAttrib, nullptr);
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &otherAgent, nullptr);
    uint32_t pointsOther[2] = {AGENT + 1, 0};
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTES, pointsOther, nullptr);
    EXPECT_EQ(Shown(text), "707{2,2," + Name() + "}");
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &match, nullptr);
    EXPECT_EQ(Shown(text), "708{3,5," + Name() + "}");

    g_fakeCharAttrib.attribs[{AGENT, ATTRIB}] = {ATTRIB, 4, 4, 3, 4};
    // This message names just the agent, so the new 4 has to come from a fresh read of the client.
    // Current equals base again, which brings back form 707.
    uint32_t points[2] = {AGENT, 0};
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTES, points, nullptr);
    EXPECT_EQ(Shown(text), "707{4,4," + Name() + "}");
    FrameDestroy(tip);
}

namespace {

// CHAR_ATTRIBS is the first index past the table, the smallest one that must be refused. The
// harness is made in here so that it exists in the process that dies.
void CreatePastTheTable() {
    CFrameHarness frames;
    GmTipCharAttribCreate create = {AGENT, CHAR_ATTRIBS};
    FrameCreate(1, 0, 1, GmTipCharAttribProc, &create, nullptr);
}

}  // namespace

TEST(GmTipCharAttribDeathTest, AttributePastTheTableIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression matched against the dying process's error output, so the
    // parentheses are escaped, and rewording the asserted condition breaks this test.
    EXPECT_DEATH(CreatePastTheTable(), "m_attrib < \\(unsigned\\)CHAR_ATTRIBS");
}

namespace {

// Label and value sit two levels down, under the frame's child 0. A missing line reads as an empty
// string, the same as one without text.
std::string StatLine(uint32_t frame, uint32_t child) {
    Array<char16_t> coded;
    uint32_t line = FrameGetChild(FrameGetChild(frame, 0), child);
    if (!line) return "";
    CtlTextGetCodedText(line, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

}  // namespace

TEST(GmCharStat, LabelsValueAndFollowsItsStat) {
    CFrameHarness frames;
    WaitingTexts();
    FakeCharAttribReset();
    g_fakeCharAttrib.stats[13] = 30;
    g_fakeCharAttrib.stats[14] = 100;
    CLogCapture log;
    uint32_t stat = FrameCreate(1, 0, 1, GmCharStatProc, (void*)(uintptr_t)13, nullptr);
    ASSERT_NE(stat, 0u);
    EXPECT_EQ(StatLine(stat, UI_CTL_STAT_CHILD_NAME), "772{}");
    EXPECT_EQ(StatLine(stat, UI_CTL_STAT_CHILD_VALUE), "4{30}");
    // The first number is stat 14 less stat 13, 100 - 30 = 70, and the second is stat 14 itself.
    EXPECT_EQ(FrameTestReadableText(GmCharStatGetTipText(13)), "773{70,100}");
    g_fakeCharAttrib.stats[13] = 31;
    g_fakeCharAttrib.stats[9] = 5;
    // Stat 13 is already 31 here, so a value still at 30 shows that the message for stat 9 was
    // ignored.
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)9, nullptr);
    EXPECT_EQ(StatLine(stat, UI_CTL_STAT_CHILD_VALUE), "4{30}");
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)13, nullptr);
    EXPECT_EQ(StatLine(stat, UI_CTL_STAT_CHILD_VALUE), "4{31}");
    EXPECT_TRUE(log.Lines().empty());

    // A stat without a label of its own still shows its value, and says so once.
    uint32_t bare = FrameCreate(1, 0, 2, GmCharStatProc, (void*)(uintptr_t)2, nullptr);
    EXPECT_EQ(StatLine(bare, UI_CTL_STAT_CHILD_NAME), "3{}");
    EXPECT_EQ(FrameTestReadableText(GmCharStatGetTipText(2)), "3{}");
    size_t said = 0;
    for (const std::string& line : log.Lines()) said += line.find("GmCharStat has no name for stat 2.") != std::string::npos;
    EXPECT_EQ(said, 1u);
    FrameDestroy(stat);
    FrameDestroy(bare);
}
