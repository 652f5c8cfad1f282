#include "Game/Ui/Game/Attributes/AttribFrame.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeAttribPageReads.h"
#include "support/fakes/FakeCharAttribReads.h"

// The attribute window around its pages over knobs for the character and mission clients.

namespace {

std::string Coded(const char16_t* coded) { return coded ? FrameTestReadableText(coded) : "(null)"; }

// A name as the character client hands it out: coded, text 8 with the name as literal.
std::u16string Named(const char16_t* name) { return TextCodeFormat(8, TEXT_PARAM_STR1, name, TEXT_PARAM_END); }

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
    const Case cases[] = {
        {ATTRIB_PAGE_NONE, false, ATTRIB_PAGE_FACTIONS, ATTRIB_PAGE_NONE},
        {ATTRIB_PAGE_NONE, true, ATTRIB_PAGE_DECK, ATTRIB_PAGE_NONE},
        {ATTRIB_PAGE_DECK, false, ATTRIB_PAGE_FACTIONS, ATTRIB_PAGE_FACTIONS},
        {ATTRIB_PAGE_DECK, true, ATTRIB_PAGE_DECK, ATTRIB_PAGE_DECK},
        {ATTRIB_PAGE_TITLES, false, ATTRIB_PAGE_TITLES, ATTRIB_PAGE_TITLES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered * 10 + c.mobile);
        uint32_t remembered = c.remembered;
        EXPECT_EQ(AttribFrameGetStartPage(&remembered, c.mobile), c.page);
        EXPECT_EQ(remembered, c.rememberedAfter);
    }
}

TEST(AttribFrame, ProfessionsLine) {
    EXPECT_EQ(AttribFrameFormatProfessions(0, 0), nullptr);
    EXPECT_EQ(AttribFrameFormatProfessions(0, 4), nullptr);
    EXPECT_EQ(Coded(AttribFrameFormatProfessions(3, 0)), Coded(TextCode(ConstCharGetProfessionName(3))));
    const std::string both = Coded(AttribFrameFormatProfessions(3, 5));
    EXPECT_EQ(both.rfind("767{", 0), 0u) << both;
    // A profession past the table (from the server) counts as none.
    EXPECT_EQ(Coded(AttribFrameFormatProfessions(3, 40)), Coded(TextCode(ConstCharGetProfessionName(3))));
}

TEST(AttribStats, ExperienceBar) {
    struct Case {
        uint32_t experience, start, end;
        AttribExperienceBar want;
    };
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
    void SetUp() override {
        FrameTestWaitingTexts();
        FakeCharAttribReset();
        FakeAttribPageReset();
        *AttribFrameRememberedPage() = ATTRIB_PAGE_NONE;
        g_fakeAttribPage.controlledAgent = 7;
        g_fakeAttribPage.agentNames = {{7, Named(u"Ana")}, {9, Named(u"Hero")}};
        g_fakeAttribPage.professions = {{7, {3, 5}}, {9, {2, 0}}};
    }
    uint32_t Open() { return FrameCreate(1, 0, 27, AttribFrameProc, nullptr, nullptr); }
    CFrameHarness m_frames;
};

TEST_F(AttribFrameTest, RemembersThePagePickedAcrossOpenings) {
    uint32_t window = Open();
    uint32_t pages = FrameGetChild(window, ATTRIB_FRAME_CHILD_PAGES);
    EXPECT_EQ(CtlPageGetSelected(pages), (int32_t)ATTRIB_PAGE_FACTIONS);
    // The player picks the titles; the next window opens on them.
    FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)ATTRIB_PAGE_TITLES, nullptr);
    FrameNotifyParent(pages, CTL_PAGE_NOTIFY_SELECTED, (void*)(uintptr_t)ATTRIB_PAGE_TITLES, nullptr);
    FrameDestroy(window);
    window = Open();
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
    FrameBroadcastMsg(ATTRIB_MSG_SELECT_AGENT, (void*)(uintptr_t)7, nullptr);
    EXPECT_EQ(TextOf(name), "8{\"Ana\"}");
    FrameBroadcastMsg(ATTRIB_MSG_SELECT_AGENT, (void*)(uintptr_t)9, nullptr);
    EXPECT_EQ(TextOf(name), "8{\"Hero\"}");
    EXPECT_EQ(TextOf(professions), Coded(TextCode(ConstCharGetProfessionName(2))));
    // Without any profession the line keeps its text.
    g_fakeAttribPage.professions[9] = {0, 0};
    uint32_t agent = 9;
    FrameBroadcastMsg(ATTRIB_MSG_PROFESSIONS, &agent, nullptr);
    EXPECT_EQ(TextOf(professions), Coded(TextCode(ConstCharGetProfessionName(2))));
}

TEST_F(AttribFrameTest, ExperiencePaneAndAccountPage) {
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
    const uint32_t account = FrameGetChild(FrameGetChild(view, CTL_VIEW_CHILD_CLIP), 0);
    ASSERT_NE(account, 0u);
    const uint32_t nameLine = FrameGetChild(account, ATTRIB_ACCOUNT_CHILD_NAME);
    EXPECT_FALSE(FrameIsShown(nameLine));
    g_fakeAttribPage.hasAccount = true;
    g_fakeAttribPage.accountName = u"Ostrel";
    FrameBroadcastMsg(ATTRIB_ACCOUNT_MSG_CHANGED, nullptr, nullptr);
    EXPECT_TRUE(FrameIsShown(nameLine));
    EXPECT_EQ(AttribAccountGetType(2).word, 6u);
}

}  // namespace
