#include "Game/Ui/Game/GmMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeMatchReads.h"

// The match introduction under a stand-in for the game view on an 800 x 600 screen: which
// maps get it, the cards' order, circle and timing, their rating line, and the end.

namespace {

struct Match {
    CFrameDriverHarness h{800, 600};
    uint32_t view = 0;
    explicit Match(std::vector<uint32_t> teams) {
        FrameTestWaitingTexts();
        g_fakeMatch = {};
        g_fakeMatch.match = true;
        g_fakeMatch.teams = std::move(teams);
        view = FrameCreate(0, FRAME_STYLE_FILL, 50, CFrameHarness::Proc(0), nullptr, nullptr);
    }
    ~Match() {
        FrameDestroy(view);
        g_fakeMatch = {};
    }
    uint32_t Enter() {
        GmMatchEnter(view);
        FrameLayoutRun();
        return FrameGetChild(view, GM_MATCH_CHILD);
    }
    void Advance(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f) {
            IFrame::FrameTimersAdvance(0.1f);
            FrameContentUpdate(0.1f);
        }
        FrameLayoutRun();
    }
    // The card's centre measured from the middle of the match frame (the screen, in frame units).
    static MathVec2 FromMiddle(uint32_t card) {
        MathVec2 at{}, size{}, screenAt{}, screen{};
        FrameGetPlacement(card, &at, &size, nullptr, nullptr);
        FrameGetPlacement(FrameGetParent(card), &screenAt, &screen, nullptr, nullptr);
        return {at.x + size.x / 2.0f - screen.x / 2.0f, at.y + size.y / 2.0f - screen.y / 2.0f};
    }
    static std::vector<uint32_t> CardKeys(uint32_t match) {
        std::vector<uint32_t> keys;
        for (uint32_t c = FrameGetRelated(match, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(match, FRAME_RELATION_CHILD_NEXT, c))
            keys.push_back(FrameGetChildCode(c));
        return keys;
    }
};

}  // namespace

// Only a match map with two teams or more gets the introduction.
TEST(GmMatch, OnlyAMatchOfTwoTeamsOrMore) {
    {
        Match m({1});
        EXPECT_EQ(m.Enter(), 0u);
    }
    {
        Match m({1, 2});
        g_fakeMatch.match = false;
        EXPECT_EQ(m.Enter(), 0u);
    }
}

// Two teams: both cards after 2 s, opposite each other at radius 100; unrated teams come
// last and say so (text 537), rated ones show their rating.
TEST(GmMatch, TwoTeamsOppositeAfterTwoSeconds) {
    Match m({7, 3});
    g_fakeMatch.ratings[107] = 1500;
    const uint32_t match = m.Enter();
    ASSERT_NE(match, 0u);
    EXPECT_EQ(Match::CardKeys(match), (std::vector<uint32_t>{7, 3}));
    const uint32_t first = FrameGetChild(match, 7), second = FrameGetChild(match, 3);
    const MathVec2 a = Match::FromMiddle(first), b = Match::FromMiddle(second);
    EXPECT_NEAR(std::hypot(a.x, a.y), 100.0f, 0.5f);
    EXPECT_NEAR(a.x + b.x, 0.0f, 0.5f);
    EXPECT_NEAR(a.y + b.y, 0.0f, 0.5f);
    auto rating = [](uint32_t card) {
        Array<char16_t> coded;
        CtlTextGetCodedText(FrameGetChild(card, GM_MATCH_CARD_CHILD_RATING), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    };
    EXPECT_EQ(rating(first), "531{4{1500},1000}");
    EXPECT_EQ(rating(second), "531{537{},1000}");

    m.Advance(1.9f);
    EXPECT_EQ(FrameGetOpacity(first), 0.0f);
    EXPECT_EQ(FrameGetOpacity(second), 0.0f);
    m.Advance(0.6f);
    EXPECT_GT(FrameGetOpacity(first), 0.0f);
    EXPECT_GT(FrameGetOpacity(second), 0.0f);
}

// Five teams sit at radius 240 and come 0.2 s apart, in rating order.
TEST(GmMatch, FiveTeamsFurtherOutOneAfterAnother) {
    EXPECT_EQ(GmMatchRadius(2), 100.0f);
    EXPECT_EQ(GmMatchRadius(4), 200.0f);
    EXPECT_EQ(GmMatchRadius(5), 240.0f);
    Match m({1, 2, 3, 4, 5});
    for (uint32_t key = 1; key <= 5; ++key) g_fakeMatch.ratings[key + 100] = 1000 - key;
    const uint32_t match = m.Enter();
    ASSERT_NE(match, 0u);
    EXPECT_EQ(Match::CardKeys(match), (std::vector<uint32_t>{5, 4, 3, 2, 1}));
    for (uint32_t key = 1; key <= 5; ++key) {
        const MathVec2 at = Match::FromMiddle(FrameGetChild(match, key));
        EXPECT_NEAR(std::hypot(at.x, at.y), 240.0f, 0.5f) << key;
    }
    m.Advance(2.1f);
    EXPECT_GT(FrameGetOpacity(FrameGetChild(match, 5)), 0.0f);
    EXPECT_EQ(FrameGetOpacity(FrameGetChild(match, 4)), 0.0f);
    m.Advance(0.2f);
    EXPECT_GT(FrameGetOpacity(FrameGetChild(match, 4)), 0.0f);
    EXPECT_EQ(FrameGetOpacity(FrameGetChild(match, 3)), 0.0f);
}

// A team without a party gets no card (logged); the introduction ends with its last card,
// ten seconds after the cards came.
TEST(GmMatch, PartylessTeamLeftOutAndTheEnd) {
    Match m({1, 2, 3});
    g_fakeMatch.partyless = {2};
    CLogCapture log;
    const uint32_t match = m.Enter();
    ASSERT_NE(match, 0u);
    EXPECT_EQ(Match::CardKeys(match), (std::vector<uint32_t>{1, 3}));
    EXPECT_TRUE(log.Contains("team 2 has no party"));
    m.Advance(12.0f);
    EXPECT_TRUE(FrameIsValid(match));
    m.Advance(1.5f);
    EXPECT_FALSE(FrameIsValid(match));
}
