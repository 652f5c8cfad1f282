#include "Game/Ui/Game/GmQuestComplete.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeModel.h"
#include "support/fakes/FakeQuestCompleteReads.h"

// The completion display: which animation each completion plays (and the plain quest's for
// what the server should never send), the rewards' blurb, and the window under a stand-in
// for the game view: its model, boxes and chat lines, the boxes' 7 s, and its own end.

namespace {

constexpr uint32_t CHALLENGE = 0x10000155, QUEST = 0x10000156, MEDAL = 0x10000157, NON_MEDAL = 0x10000158,
                   VALUES = 0x10000159;

struct ChoiceCase {
    uint32_t msg, medal, region;
    bool hard;
    uint32_t held, gained;
    uint32_t file, sequence;
    bool fallback;
};
constexpr uint32_t PLAIN = 301107, PLAIN_SEQ = 0x35E6AE29;
constexpr ChoiceCase CHOICES[] = {
    {CHALLENGE, 0, 0, false, 0, 0, 301094, 0x35E6AE29, false},
    {QUEST, 0, 0, false, 0, 0, PLAIN, PLAIN_SEQ, false},
    {VALUES, 0, 0, true, 0, 0, 293044, 0xD08981E2, false},
    {MEDAL, 1, 2, false, 0, 0, 175190, 0x31E4DA33, false},
    {MEDAL, 2, 4, false, 0, 0, 229493, 0x36375250, false},
    {MEDAL, 3, 5, false, 0, 0, 229493, 0x3000A470, false},
    {MEDAL, 1, 5, true, 0, 0, 293044, 0xEED59343, false},
    {MEDAL, 3, 2, true, 0, 0, 293044, 0x3000A470, false},
    {NON_MEDAL, 0, 0, false, 0, 1, 9179, 0xEED59343, false},
    {NON_MEDAL, 0, 1, false, 2, 1, 9179, 0xCB8A2E7F, false},
    {NON_MEDAL, 0, 0, false, 1, 2, 9179, 0xB23844D1, false},  // secondary only, primary held
    {NON_MEDAL, 0, 0, false, 0, 2, 9179, 0xEFFC3528, false},
    {NON_MEDAL, 0, 0, true, 1, 2, 293044, 0x36375250, false},
    {NON_MEDAL, 0, 1, true, 0, 1, 293044, 0xEED59343, false},
    {NON_MEDAL, 0, 1, true, 2, 0, 293044, 0xEFFC3528, false},
    // What the table has no animation for.
    {MEDAL, 1, 3, false, 0, 0, PLAIN, PLAIN_SEQ, true},
    {MEDAL, 4, 2, false, 0, 0, PLAIN, PLAIN_SEQ, true},
    {MEDAL, 0, 2, true, 0, 0, PLAIN, PLAIN_SEQ, true},
    {NON_MEDAL, 0, 2, false, 0, 1, PLAIN, PLAIN_SEQ, true},
    {NON_MEDAL, 0, 0, false, 3, 0, PLAIN, PLAIN_SEQ, true},
    {NON_MEDAL, 0, 0, true, 0, 4, PLAIN, PLAIN_SEQ, true},
};

struct BlurbCase {
    std::vector<GmQuestCompleteReward> rewards;
    bool shown;
    std::string blurb;
};

std::string Blurb(const std::vector<GmQuestCompleteReward>& rewards, bool* shown) {
    Array<char16_t> out;
    *shown = GmQuestCompleteRewardsBlurb(rewards.data(), (uint32_t)rewards.size(), &out);
    return out.Count() ? FrameTestReadableText(out.Ptr()) : "";
}

// The display under a stand-in for the game view that fills an 800 x 600 screen.
struct Display {
    CFrameDriverHarness h{800, 600};
    uint32_t view = 0, display = 0;
    Display() {
        FrameTestWaitingTexts();
        g_fakeQuestComplete = {};
        g_fakeModel = {};
        g_fakeModel.sequenceSeconds = 3.0f;
        FakeModelSetSequences({{PLAIN_SEQ, 0}, {0x31E4DA33, 1}});
        FakeModelTake();
        CallLogTake();
        view = FrameCreate(0, FRAME_STYLE_FILL, 50, CFrameHarness::Proc(0), nullptr, nullptr);
        display = FrameCreate(view, GM_QUEST_COMPLETE_STYLE, 8, GmQuestCompleteProc, nullptr, nullptr);
        FrameLayoutRun();
    }
    ~Display() {
        if (FrameIsValid(display)) FrameDestroy(display);
        FrameDestroy(view);
        FakeModelSetSequences({});
        g_fakeQuestComplete = {};
    }
    uint32_t Child(uint32_t code) const { return FrameIsValid(display) ? FrameGetChild(display, code) : 0; }
    void Advance(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f) {
            IFrame::FrameTimersAdvance(0.1f);
            FrameContentUpdate(0.1f);
        }
    }
    std::vector<std::string> Chat() {
        std::vector<std::string> lines;
        for (const std::string& call : CallLogTake())
            if (call.rfind("CommShow", 0) == 0) lines.push_back(call);
        return lines;
    }
    std::string Shown(uint32_t code) const {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(Child(code), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
};

}  // namespace

TEST(GmQuestComplete, ChoosesTheAnimationOrThePlainQuestsForWhatItLacks) {
    for (const ChoiceCase& c : CHOICES) {
        SCOPED_TRACE(std::to_string(c.msg - CHALLENGE) + " medal " + std::to_string(c.medal) + " region " +
                     std::to_string(c.region) + " hard " + std::to_string(c.hard) + " held " +
                     std::to_string(c.held) + " gained " + std::to_string(c.gained));
        CLogCapture log;
        bool fallback = !c.fallback;
        const GmQuestCompleteAnim anim = GmQuestCompleteChoose(c.msg, c.medal, c.region, c.hard, c.held, c.gained, &fallback);
        EXPECT_EQ(anim.fileId, c.file);
        EXPECT_EQ(anim.sequence, c.sequence);
        EXPECT_EQ(fallback, c.fallback);
        EXPECT_EQ(log.Contains("GmQuestComplete"), c.fallback);
    }
}

// One simple reward by which of its numbers are set (text 3 without the first); medals as a
// heading and one line each with the medal's name; a simple reward among others, or a kind
// outside 1 to 4, is no list the display shows.
TEST(GmQuestComplete, RewardsBlurb) {
    const BlurbCase cases[] = {
        {{}, true, ""},
        {{{4, 5, 6, 7}}, true, "61803{5,6,7}"},
        {{{4, 5, 6, 0}}, true, "61802{5,6}"},
        {{{4, 5, 0, 7}}, true, "64899{5,7}"},
        {{{4, 5, 0, 0}}, true, "1237{5}"},
        {{{4, 0, 0, 0}}, true, "3{}"},
        {{{4, 5, 0, 0}, {4, 1, 0, 0}}, false, ""},
        {{{1, 5, 0, 0}, {4, 1, 0, 0}}, false, ""},
        {{{0, 5, 0, 0}}, false, ""},
        {{{5, 5, 0, 0}}, false, ""},
    };
    for (const BlurbCase& c : cases) {
        bool shown = false;
        EXPECT_EQ(Blurb(c.rewards, &shown), c.blurb) << c.rewards.size();
        EXPECT_EQ(shown, c.shown) << c.rewards.size();
    }
    bool shown = false;
    const std::string medals = Blurb({{1, 10, 20, 30}, {3, 1, 2, 3}}, &shown);
    EXPECT_TRUE(shown);
    EXPECT_EQ(medals.rfind("33631", 0), 0u) << medals;
    EXPECT_NE(medals.find("33630{10,20,30"), std::string::npos) << medals;
    EXPECT_NE(medals.find("33630{1,2,3"), std::string::npos) << medals;
}

// A medal: its model plays its sequence for the sequence's length; the notes and the rewards
// show and go to the chat, each reward with the medal's and the mission's names.
TEST(GmQuestComplete, MedalPlaysShowsAndTellsTheChat) {
    Display d;
    const char16_t* notes = TextCode(4321);
    const uint32_t rows[8] = {1, 100, 200, 300, 0, 0, 0, 0};
    CharCliNoteEvents note = {notes, 1, rows, 1};
    g_fakeQuestComplete.missionNameText = 777;
    FrameSendMsg(d.display, MEDAL, &note, nullptr);
    const std::string made = FakeModelTake();
    EXPECT_NE(made.find("create "), std::string::npos);
    EXPECT_NE(made.find("play " + std::to_string(0x31E4DA33u) + " 4"), std::string::npos) << made;
    EXPECT_EQ(FakeModelLiveCount(), 1u);
    EXPECT_EQ(d.Shown(GM_QUEST_COMPLETE_CHILD_NOTES), "4321{}");
    EXPECT_EQ(d.Shown(GM_QUEST_COMPLETE_CHILD_REWARDS).rfind("33631", 0), 0u);
    const std::vector<std::string> chat = d.Chat();
    ASSERT_EQ(chat.size(), 2u);
    EXPECT_EQ(chat[0], "CommShow 10 4321{}");
    EXPECT_EQ(chat[1].rfind("CommShow 10 33632{100,200,300,", 0), 0u) << chat[1];
    EXPECT_NE(chat[1].find("777"), std::string::npos) << chat[1];

    // The animation ends with its sequence; model and light go.
    d.Advance(3.1f);
    EXPECT_EQ(FakeModelLiveCount(), 0u);
    EXPECT_TRUE(FrameIsValid(d.display));
}

// A completion while the last animation runs starts again with the new model (the old one
// released first); a challenge's rewards never reach the chat. The notes and rewards fade out
// 7 s after they came, and the window goes within a second of the last piece.
TEST(GmQuestComplete, RestartsThenFadesAndEnds) {
    Display d;
    const uint32_t item[4] = {4, 50, 0, 0};
    CharCliNoteItemList quest = {0, 1, item, {0, 0}};
    FrameSendMsg(d.display, QUEST, &quest, nullptr);
    EXPECT_EQ(d.Chat(), (std::vector<std::string>{"CommShow 10 1237{50}"}));
    d.Advance(1.0f);
    FakeModelTake();
    CharCliNoteItemList challenge = {0, 1, item, {0, 0}};
    FrameSendMsg(d.display, CHALLENGE, &challenge, nullptr);
    EXPECT_NE(FakeModelTake().find("create "), std::string::npos);
    EXPECT_EQ(FakeModelLiveCount(), 1u);
    EXPECT_TRUE(d.Chat().empty());
    const uint32_t rewards = d.Child(GM_QUEST_COMPLETE_CHILD_REWARDS);
    ASSERT_TRUE(rewards);

    d.Advance(6.8f);
    EXPECT_EQ(d.Child(GM_QUEST_COMPLETE_CHILD_REWARDS), rewards);
    EXPECT_FLOAT_EQ(FrameGetOpacity(rewards), 1.0f);
    d.Advance(0.5f);
    EXPECT_LT(FrameGetOpacity(rewards), 1.0f);
    d.Advance(1.0f);
    EXPECT_EQ(d.Child(GM_QUEST_COMPLETE_CHILD_REWARDS), 0u);
    EXPECT_EQ(FakeModelLiveCount(), 0u);
    d.Advance(1.1f);
    EXPECT_FALSE(FrameIsValid(d.display));
}

// A non-medal mission tells the chat which objectives it gained; a reward list the display
// cannot show plays the plain quest animation, shows no rewards and is logged.
TEST(GmQuestComplete, ObjectiveLinesAndAListItCannotShow) {
    Display d;
    CLogCapture log;
    const uint32_t rows[16] = {4, 5, 0, 0, 0, 0, 0, 0, 4, 6, 0, 0, 0, 0, 0, 0};
    CharCliNoteEvents medal = {nullptr, 2, rows, 1};
    FrameSendMsg(d.display, MEDAL, &medal, nullptr);
    EXPECT_NE(FakeModelTake().find("play " + std::to_string(PLAIN_SEQ)), std::string::npos);
    EXPECT_EQ(d.Child(GM_QUEST_COMPLETE_CHILD_REWARDS), 0u);
    EXPECT_TRUE(log.Contains("reward list of 2"));
    EXPECT_TRUE(d.Chat().empty());

    g_fakeQuestComplete.region = 0;
    CharCliNoteItemList mission = {0, 0, nullptr, {1, 2}};
    FrameSendMsg(d.display, NON_MEDAL, &mission, nullptr);
    EXPECT_NE(FakeModelTake().find("play " + std::to_string(0xB23844D1u)), std::string::npos);
    EXPECT_EQ(d.Chat(), (std::vector<std::string>{"CommShow 10 1236{}"}));
}

// Completion notes the server sent as no valid coded text (character message 0x97's text
// reaches the window as it came): logged and shown nowhere, the rest of the completion still
// plays and tells the chat.
TEST(GmQuestComplete, NotesThatAreNoCodedTextAreLoggedAndDropped) {
    const char16_t* const BAD_NOTES[] = {u"", u"plain words"};
    for (const char16_t* bad : BAD_NOTES) {
        SCOPED_TRACE(CallLogUtf8(bad));
        Display d;
        CLogCapture log;
        const uint32_t rows[8] = {1, 100, 200, 300, 0, 0, 0, 0};
        CharCliNoteEvents note = {bad, 1, rows, 1};
        FrameSendMsg(d.display, MEDAL, &note, nullptr);
        EXPECT_TRUE(log.Contains("GmQuestComplete: the completion notes are no valid coded text"));
        EXPECT_EQ(d.Child(GM_QUEST_COMPLETE_CHILD_NOTES), 0u);
        EXPECT_NE(FakeModelTake().find("play " + std::to_string(0x31E4DA33u) + " 4"), std::string::npos);
        const std::vector<std::string> chat = d.Chat();
        ASSERT_EQ(chat.size(), 1u);
        EXPECT_EQ(chat[0].rfind("CommShow 10 33632{100,200,300,", 0), 0u) << chat[0];
    }
}
