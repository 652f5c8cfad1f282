/*
 * Checks the attribute list in two stages: first the plain functions that decide a rank button's
 * state, colour, picture and label, then a live list frame driven by messages. The fixture's tests
 * put character data into a shared fake, show an agent, and broadcast notifications as the client
 * would. They then read back the row codes, child frames and recorded calls. A knob has to be set
 * before the broadcast that should reveal it, because the list is examined straight after each
 * one.
 */
#include "Game/Ui/Game/Attributes/AttribList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Attributes/AttribBtn.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeCharAttribReads.h"

// The attribute list's rows and rank buttons over knobs for the character and mission clients.

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

// The expected call strings such as "Raise(5,7)" spell this number out, so a change here must be
// made there too.
constexpr uint32_t AGENT = 5;

// One button in one situation. In entry, the fourth value is the points figure a lower button
// reports and the fifth the one a raise button reports. In world come the free points, whether the
// map is an outpost, whether the game is ready, and the mission flags.
struct BtnCase {
    const char* what;
    bool increase;
    CharCliAttribEntry entry;
    AttribBtnWorld world;
    AttribBtnState want;
};
constexpr AttribBtnWorld OUTPOST = {20, true, false, 0};
constexpr AttribBtnWorld FIELD = {20, false, false, 0};
constexpr AttribBtnWorld FIELD_READY = {20, false, true, 0};
// A button can be hidden, shown but disabled, or enabled. With {3, 7, 7, 9, 11} a raise costs 11,
// so 9 free points leave it shown and disabled, while exactly 11 enable it. A raise cost of -1
// means there is no higher rank and hides the button. The mission flag blocks raising in the field
// only; the same flag in an outpost has no effect.
const BtnCase BTN_CASES[] = {
    {"rank 0: no lowering", false, {3, 0, 0, 0, 1}, OUTPOST, {false, true, 0}},
    {"rank 0 can rise", true, {3, 0, 0, 0, 1}, OUTPOST, {true, true, 1}},
    {"rank 12: no raising", true, {3, 12, 12, 20, -1}, OUTPOST, {false, false, (uint32_t)-1}},
    {"rank 12 lowers", false, {3, 12, 12, 20, -1}, OUTPOST, {true, true, 20}},
    {"9 points against 11", true, {3, 7, 7, 9, 11}, {9, true, false, 0}, {true, false, 11}},
    {"11 points against 11", true, {3, 7, 7, 9, 11}, {11, true, false, 0}, {true, true, 11}},
    {"explorable before game-ready: lowering locked", false, {3, 4, 4, 4, 5}, FIELD, {true, false, 4}},
    {"explorable after game-ready: lowering free", false, {3, 4, 4, 4, 5}, FIELD_READY, {true, true, 4}},
    {"explorable raises with points", true, {3, 4, 4, 4, 5}, FIELD, {true, true, 5}},
    {"mission flag 0x40000 in the field", true, {3, 4, 4, 4, 5}, {20, false, true, 0x40000}, {true, false, 5}},
    {"mission flag 0x40000 in an outpost", true, {3, 4, 4, 4, 5}, {20, true, false, 0x40000}, {true, true, 5}},
};

TEST(AttribBtn, ShowsAndEnablesByRankPointsAndMap) {
    for (const BtnCase& c : BTN_CASES) {
        SCOPED_TRACE(c.what);
        AttribBtnState got = AttribBtnGetState(c.increase, c.entry, c.world);
        EXPECT_EQ(got.shown, c.want.shown);
        // For a hidden button the other two values are not compared, so what the table gives for
        // them in those cases is only filler.
        if (got.shown) {
            EXPECT_EQ(got.enabled, c.want.enabled);
            EXPECT_EQ(got.points, c.want.points);
        }
    }
}

TEST(AttribBtn, LevelColourAgainstTheRank) {
    // Below 0 shows as 0 and is still below the rank.
    EXPECT_EQ(AttribLevelGetColor(-3, 2), ATTRIB_LEVEL_COLOR_LOW);
    // The clamp comes before the comparison: -3 becomes 0, which equals rank 0 and so is even, not
    // low.
    EXPECT_EQ(AttribLevelGetColor(-3, 0), ATTRIB_LEVEL_COLOR_EVEN);
    EXPECT_EQ(AttribLevelGetColor(9, 8), ATTRIB_LEVEL_COLOR_HIGH);
    EXPECT_EQ(AttribLevelGetColor(8, 8), ATTRIB_LEVEL_COLOR_EVEN);
}

// Each row has four consecutive pictures: normal, hot, pushed, disabled. Row 1 hot is 4 + 1 = 5
// and row 1 pushed is 4 + 2 = 6, so pushed wins over hot. Disabled wins over both, giving 3 in row
// 0 even with the other two set.
TEST(AttribBtn, ArtPictureAndLabelFollowTheButtonState) {
    EXPECT_EQ(AttribBtnArtGetImage(0, true, false, false), 0u);
    EXPECT_EQ(AttribBtnArtGetImage(1, true, false, true), 5u);
    EXPECT_EQ(AttribBtnArtGetImage(1, true, true, true), 6u);
    EXPECT_EQ(AttribBtnArtGetImage(0, false, true, true), 3u);
    struct LabelCase {
        uint32_t row;
        bool enabled, pushed, hot;
        AttribBtnLabel want;
    };
    const LabelCase cases[] = {
        {0, true, false, false, {0xFFF0F0F0, 0, -1}},   {0, true, false, true, {0xFFFFF5DF, -1, -1}},
        {0, false, false, true, {0xFFA0A0A0, -2, -1}},  {1, true, false, false, {0xFFF0F0F0, 0, -2}},
        {1, true, true, true, {0xFFFFF5DF, -1, -3}},    {1, false, false, false, {0xFFA0A0A0, -1, -3}},
    };
    for (const LabelCase& c : cases) {
        // Packs the case into one distinct number for the failure trace: row 1, enabled, pushed
        // and hot reads 113.
        SCOPED_TRACE(c.row * 100 + c.enabled * 10 + c.pushed * 2 + c.hot);
        AttribBtnLabel got = AttribBtnArtGetLabel(c.row, c.enabled, c.pushed, c.hot);
        EXPECT_EQ(got.color, c.want.color);
        EXPECT_EQ(got.dx, c.want.dx);
        EXPECT_EQ(got.dy, c.want.dy);
    }
}

// Asks the page for each code from 0 to 50, the whole attribute table, so the result is in code
// order whatever order the rows are displayed in. The frame is zeroed each time, so a code without
// a row reads as 0 and is skipped.
std::vector<uint32_t> Rows(uint32_t page) {
    std::vector<uint32_t> codes;
    for (uint32_t code = 0; code < 51; ++code) {
        uint32_t frame = 0;
        FrameSendMsg(page, CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)code, &frame);
        if (frame) codes.push_back(code);
    }
    return codes;
}

std::string Coded(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

class AttribListTest : public testing::Test {
protected:
    // The fake is reset before it is filled, so nothing leaks in from an earlier test. Attribute 7
    // has rank 0 and an effective level of -1, the cursed case used below. The list starts without
    // an agent; tests send ATTRIB_LIST_MSG_SHOW_AGENT themselves.
    void SetUp() override {
        FrameTestWaitingTexts();
        FakeCharAttribReset();
        g_fakeCharAttrib.attribs[{AGENT, 2}] = {2, 3, 3, 3, 4};
        g_fakeCharAttrib.attribs[{AGENT, 7}] = {7, 0, -1u, 0, 1};
        g_fakeCharAttrib.points[AGENT] = 9;
        m_list = FrameCreate(1, 0, 1, AttribListProc, nullptr, nullptr);
        m_page = AttribListGetPage(m_list);
    }
    CFrameHarness m_frames;
    uint32_t m_list = 0, m_page = 0;
};

TEST_F(AttribListTest, RowsAppearWithTheAgentAndFollowItsNotifications) {
    ASSERT_NE(m_page, 0u);
    EXPECT_TRUE(Rows(m_page).empty());
    FrameSendMsg(m_list, ATTRIB_LIST_MSG_SHOW_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    EXPECT_EQ(Rows(m_page), (std::vector<uint32_t>{2, 7}));

    // A new attribute adds one row, once; another agent's is not this list's.
    CharCliAttribEntry added = {11, 1, 1, 1, 2};
    CharCliNoteAttrib note = {AGENT, &added}, other = {AGENT + 1, &added};
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &other, nullptr);
    EXPECT_EQ(Rows(m_page), (std::vector<uint32_t>{2, 7}));
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &note, nullptr);
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &note, nullptr);
    EXPECT_EQ(Rows(m_page), (std::vector<uint32_t>{2, 7, 11}));

    // An attribute past the table (from the server) is logged and gets no row.
    CharCliAttribEntry past = {51, 1, 1, 1, 2};
    CharCliNoteAttrib bad = {AGENT, &past};
    {
        CLogCapture log;
        FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &bad, nullptr);
        EXPECT_TRUE(log.Contains("attribute 51 is past the attribute table"));
    }
    EXPECT_EQ(Rows(m_page), (std::vector<uint32_t>{2, 7, 11}));

    // The payload is the agent, then the attribute.
    uint32_t removed[2] = {AGENT, 2};
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTE_REMOVED, removed, nullptr);
    EXPECT_EQ(Rows(m_page), (std::vector<uint32_t>{7, 11}));
    // The professions changed: the rows are the client's list again.
    uint32_t professions[1] = {AGENT};
    // The notifications above never touched the fake, which still holds 2 and 7. Rebuilding from
    // it therefore drops 11 and brings 2 back.
    FrameBroadcastMsg(UI_MSG_AGENT_PROFESSIONS, professions, nullptr);
    EXPECT_EQ(Rows(m_page), (std::vector<uint32_t>{2, 7}));
}

TEST_F(AttribListTest, ButtonsRefreshAndAskTheCharacterClient) {
    FrameSendMsg(m_list, ATTRIB_LIST_MSG_SHOW_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    uint32_t row = 0;
    FrameSendMsg(m_page, CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)7, &row);
    ASSERT_NE(row, 0u);
    const uint32_t dec = FrameGetChild(row, ATTRIB_ROW_CHILD_DEC), inc = FrameGetChild(row, ATTRIB_ROW_CHILD_INC);
    const uint32_t level = FrameGetChild(row, ATTRIB_ROW_CHILD_LEVEL);
    ASSERT_TRUE(dec && inc && level);
    // Rank 0 with a curse: no lowering, the figure 0 (in the even colour: the rank is 0 too).
    EXPECT_FALSE(FrameIsShown(dec));
    EXPECT_TRUE(FrameIsShown(inc));
    EXPECT_EQ(Coded(FrameGetChild(level, 0)), "4{0}");

    // A raise acknowledged: rank 1, cost 2, refund 1; the buttons follow the notification.
    g_fakeCharAttrib.attribs[{AGENT, 7}] = {7, 1, 1, 1, 2};
    CharCliAttribEntry entry = {7, 1, 1, 1, 2};
    CharCliNoteAttrib note = {AGENT, &entry};
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &note, nullptr);
    EXPECT_TRUE(FrameIsShown(dec));
    EXPECT_EQ(Coded(FrameGetChild(level, 0)), "4{1}");

    // Clicks go to the character client for the row's agent and attribute.
    FrameSendMsg(FrameGetChild(inc, 0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(dec, 0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_fakeCharAttrib.calls, (std::vector<std::string>{"Raise(5,7)", "Lower(5,7)"}));

    // Points spent elsewhere: the raise is disabled once the points run short.
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(inc, 0)));
    // The raise now costs 2, which the 9 points from the setup covered; 1 point does not.
    g_fakeCharAttrib.points[AGENT] = 1;
    uint32_t points[2] = {AGENT, 1};
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTES, points, nullptr);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(inc, 0)));
}

}  // namespace
