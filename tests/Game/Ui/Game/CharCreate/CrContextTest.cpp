#include "Game/Ui/Game/CharCreate/CrContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Text/TextTestHooks.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "support/FakeGameServerCreate.h"
#include "support/InChild.h"
#include "support/LogCapture.h"

// The creation context on the real character and item clients and network client against the
// scripted game server: what it sends, how it paces, and what the server's answers do. A
// frame stands in for the creation root, which hands the clients' notifications on.

namespace {

constexpr uint32_t MSG_PROFESSION = 0x60;
constexpr uint32_t MSG_DYE = 0x84;
constexpr uint32_t NOTE_PROFESSIONS = 0x1000004e;
constexpr uint32_t NOTE_ITEM_ADDED = 0x100000f8;
constexpr uint32_t NOTE_ITEM_REMOVED = 0x100000f9;
constexpr uint32_t NOTE_ITEM_CHANGED = 0x100000fb;
constexpr uint32_t OWN_AGENT = 1;

CrContext* s_context = nullptr;
std::vector<std::pair<uint32_t, uintptr_t>> s_bus;  // the creation codes heard, in order

void RootStandIn(const FrameMsgHdr* hdr, void* p1, void*) {
    const uint32_t* words = (const uint32_t*)p1;
    switch (hdr->msgId) {
    case NOTE_PROFESSIONS: return CrContextSetProfession(s_context, words[1]);
    case NOTE_ITEM_ADDED: return CrContextOnItemAdded(s_context, words[0]);
    case NOTE_ITEM_REMOVED: return CrContextOnItemRemoved(s_context, words[0]);
    case NOTE_ITEM_CHANGED: return CrContextOnItemChanged(s_context, words[0]);
    default:
        if (hdr->msgId >= CR_MSG_APPEARANCE && hdr->msgId <= CR_MSG_STATE) s_bus.push_back({hdr->msgId, (uintptr_t)p1});
    }
}

size_t Heard(uint32_t code) {
    return (size_t)std::count_if(s_bus.begin(), s_bus.end(), [code](const auto& e) { return e.first == code; });
}

// A creation on a connected client, its clock stopped at a fixed time.
struct Creation {
    FakeGameServer server;
    CrContext* context = nullptr;
    uint32_t root = 0;
    size_t seen = 0;  // client messages already checked

    Creation() {
        FrameTestCoreStart();
        PrSetMappingProc(UiPrefGetValueTable);
        PrInitialize();
        // Stopped where the process clock stands: the network client started on it, and a
        // jump would look to it like a connection gone quiet.
        TimeUseContextClock();
        TimeSetReal(TimeGetFileTimeRaw(), TimeGetMsRaw());
        RandSeed(11, 12);
        EXPECT_TRUE(server.Connect());
        seen = server.Log().size();
        root = FrameCreate(0, 0, 0, RootStandIn, nullptr, nullptr);
        for (uint32_t code : {NOTE_PROFESSIONS, NOTE_ITEM_ADDED, NOTE_ITEM_REMOVED, NOTE_ITEM_CHANGED})
            FrameSubscribeMsg(root, code);
        for (uint32_t code = CR_MSG_APPEARANCE; code <= CR_MSG_STATE; ++code) FrameSubscribeMsg(root, code);
        context = s_context = CrContextCreate();
        CrContextInit(context, 0);
        CrContextStartPve(context);
        s_bus.clear();
    }
    ~Creation() {
        FrameDestroy(root);
        CrContextDelete(context);
        s_context = nullptr;
        FrameTestCoreStop();
    }

    // The client messages sent since the last call, after the client flushed.
    std::vector<FakeGameMessage> Sent() {
        EXPECT_TRUE(server.Sync());
        std::vector<FakeGameMessage> sent(server.Log().begin() + (ptrdiff_t)seen, server.Log().end());
        seen = server.Log().size();
        sent.erase(std::remove_if(sent.begin(), sent.end(),
                                  [](const FakeGameMessage& m) { return m.id != MSG_PROFESSION && m.id != MSG_DYE; }),
                   sent.end());
        return sent;
    }
    // The professions requested in `sent`.
    static std::vector<uint32_t> Professions(const std::vector<FakeGameMessage>& sent) {
        std::vector<uint32_t> out;
        for (const FakeGameMessage& m : sent) {
            if (m.id == MSG_PROFESSION) out.push_back(m.U32(1));
        }
        return out;
    }
    void Tick(uint32_t ms) {
        TimeAdvance(ms);
        CrContextTick(context);
    }
    bool Answer(uint32_t profession) {
        return FakeGameCreateProfession(server, OWN_AGENT, profession) && server.Sync();
    }
};

}  // namespace

TEST(CrContext, SendsTheChapterAndProfessionWithEveryDye) {
    EXPECT_IN_CHILD({
        Creation c;
        uint32_t colour = CrContextGetSlotColour(c.context, 0);
        CrContextSetChapter(c.context, 3);
        std::vector<FakeGameMessage> sent = c.Sent();
        ASSERT_EQ(sent.size(), 8u);
        EXPECT_EQ(sent[0].id, MSG_PROFESSION);
        EXPECT_EQ(sent[0].U32(0), 3u);  // the chapter
        EXPECT_EQ(sent[0].U32(1), 1u);
        const uint32_t equipSlots[] = {4, 2, 3, 6, 5, 0, 1};
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(sent[i + 1].id, MSG_DYE);
            EXPECT_EQ(sent[i + 1].U32(0), equipSlots[i]);
            EXPECT_EQ(sent[i + 1].U32(1), colour);
        }
        EXPECT_EQ(Heard(CR_MSG_CHAPTER), 1u);
        // A player-versus-player character asks with chapter 0.
        ASSERT_TRUE(c.Answer(1));
        CrContextStartPvp(c.context);
        c.Tick(50);
        CrContextRequestProfession(c.context, 2);
        sent = c.Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].U32(0), 0u);
        EXPECT_EQ(sent[0].U32(1), 2u);
    });
}

TEST(CrContext, KeepsOneRequestOutstandingAndPacesTheRest) {
    EXPECT_IN_CHILD({
        Creation c;
        CrContextSetNameValid(c.context, true);
        CrContextSetChapter(c.context, 3);
        c.Sent();
        EXPECT_FALSE(CrContextCanCreate(c.context));
        // Wishes made while the answer is outstanding wait; only the last profession counts.
        CrContextRequestProfession(c.context, 3);
        c.Tick(1000);
        EXPECT_TRUE(c.Sent().empty());
        CrContextRequestProfession(c.context, 2);  // chosen again: its wait restarts
        uint32_t newColour = CrContextGetSlotColour(c.context, 0) == 2 ? 3 : 2;
        CrContextSetSlotColour(c.context, 0, newColour);
        EXPECT_TRUE(CrContextIsSlotBusy(c.context, 0));
        ASSERT_TRUE(c.Answer(1));
        EXPECT_EQ(Heard(CR_MSG_PROFESSION), 1u);
        // The held profession leaves 50 ms after it was chosen, one request per frame.
        c.Tick(49);
        EXPECT_TRUE(c.Sent().empty());
        c.Tick(1);
        std::vector<FakeGameMessage> sent = c.Sent();
        EXPECT_EQ(Creation::Professions(sent), std::vector<uint32_t>{2});
        ASSERT_TRUE(c.Answer(2));
        EXPECT_EQ(CrContextGetProfession(c.context), 2u);
        // Then the held colour, 500 ms after it was chosen.
        c.Tick(449);
        EXPECT_TRUE(c.Sent().empty());
        c.Tick(1);
        sent = c.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_DYE);
        EXPECT_EQ(sent[0].U32(0), 4u);
        EXPECT_EQ(sent[0].U32(1), newColour);
        EXPECT_FALSE(CrContextCanCreate(c.context));
    });
}

TEST(CrContext, ARequestWithoutAnswerIsSentAgainAfterFiveSeconds) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        Creation c;
        CrContextSetNameValid(c.context, true);
        CrContextSetChapter(c.context, 3);
        EXPECT_EQ(Creation::Professions(c.Sent()), std::vector<uint32_t>{1});
        c.Tick(CR_REQUEST_TIMEOUT_MS - 1);
        EXPECT_TRUE(c.Sent().empty());
        s_bus.clear();
        c.Tick(1);
        // The wish goes again and holds Create until its answer.
        EXPECT_EQ(Creation::Professions(c.Sent()), std::vector<uint32_t>{1});
        EXPECT_TRUE(log.WaitFor("no answer to request"));
        EXPECT_FALSE(CrContextCanCreate(c.context));
        // The lost answer comes late, then the second one: the first ends the request, the
        // second finds none outstanding and changes nothing.
        ASSERT_TRUE(c.Answer(1));
        EXPECT_TRUE(CrContextCanCreate(c.context));
        EXPECT_EQ(Heard(CR_MSG_CAN_CREATE), 1u);
        ASSERT_TRUE(c.Answer(5));
        EXPECT_EQ(CrContextGetProfession(c.context), 1u);
        EXPECT_EQ(Heard(CR_MSG_PROFESSION), 1u);
        EXPECT_TRUE(log.WaitFor("with no profession request outstanding"));
    });
}

TEST(CrContext, ALostDyeAnswerIsSentAgain) {
    EXPECT_IN_CHILD({
        Creation c;
        CrContextSetChapter(c.context, 3);
        c.Sent();
        ASSERT_TRUE(c.Answer(1));
        c.Tick(CR_COLOUR_INTERVAL_MS);
        uint32_t colour = CrContextGetSlotColour(c.context, 1) == 2 ? 3 : 2;
        CrContextSetSlotColour(c.context, 1, colour);
        std::vector<FakeGameMessage> sent = c.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].U32(0), 2u);
        c.Tick(CR_REQUEST_TIMEOUT_MS);
        sent = c.Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, MSG_DYE);
        EXPECT_EQ(sent[0].U32(0), 2u);
        EXPECT_EQ(sent[0].U32(1), colour);
        EXPECT_TRUE(CrContextIsSlotBusy(c.context, 1));
    });
}

TEST(CrContext, StartingItemsAndDyeAnswersFillTheSlots) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        Creation c;
        ASSERT_TRUE(FakeGameCreateInventory(c.server));
        ASSERT_TRUE(FakeGameCreateStartingItem(c.server, 100, 4));  // the head
        CrContextSetChapter(c.context, 3);
        c.Sent();
        ASSERT_TRUE(c.Answer(1));
        c.Tick(CR_COLOUR_INTERVAL_MS);
        CrContextSetSlotColour(c.context, 0, CrContextGetSlotColour(c.context, 0) == 2 ? 3 : 2);
        ASSERT_EQ(c.Sent().size(), 1u);
        s_bus.clear();
        ASSERT_TRUE(FakeGameCreateDyed(c.server, 101, 100, 4));
        ASSERT_TRUE(c.server.Sync());
        EXPECT_EQ(CrContextGetSlotItem(c.context, 0), 101u);
        EXPECT_FALSE(CrContextIsSlotBusy(c.context, 0));
        EXPECT_EQ(Heard(CR_MSG_SLOT_ITEM), 1u);
        // An item the client does not know is dropped, and one outside the equipment bag fills
        // no slot; each still ends the outstanding request, so the next one leaves at once.
        c.Tick(CR_COLOUR_INTERVAL_MS);
        CrContextSetSlotColour(c.context, 2, CrContextGetSlotColour(c.context, 2) == 2 ? 3 : 2);
        ASSERT_EQ(c.Sent().size(), 1u);
        CrContextOnItemAdded(c.context, 999);
        EXPECT_TRUE(log.WaitFor("item 999 added, which the item client does not know"));
        c.Tick(CR_COLOUR_INTERVAL_MS);
        CrContextSetSlotColour(c.context, 3, CrContextGetSlotColour(c.context, 3) == 2 ? 3 : 2);
        ASSERT_EQ(c.Sent().size(), 1u);
        ASSERT_TRUE(c.server.Send(0x15e, {102u, 0x100u, 2u, 0u, 0u, 0u, 0u, 0u, 100u}) && c.server.Sync());
        CrContextOnItemAdded(c.context, 102);
        EXPECT_TRUE(log.WaitFor("equipment slot 9"));
        c.Tick(CR_COLOUR_INTERVAL_MS);
        CrContextSetSlotColour(c.context, 1, CrContextGetSlotColour(c.context, 1) == 2 ? 3 : 2);
        EXPECT_EQ(c.Sent().size(), 1u);  // nothing outstanding: it left at once
    });
}

// Chapter changes keep a profession only when it belongs to the new chapter.
struct ChapterCase {
    uint32_t profession;  // current before
    uint32_t chapter;
    uint32_t requested;
};
constexpr ChapterCase CHAPTER_CASES[] = {
    {1, 3, 1}, {9, 3, 9}, {9, 2, 1}, {7, 2, 7}, {3, 2, 1}, {8, 3, 1},
};

TEST(CrContext, AChapterRequestsAProfessionItOffers) {
    EXPECT_IN_CHILD({
        Creation c;
        CrContextSetChapter(c.context, 3);
        c.Sent();
        ASSERT_TRUE(c.Answer(1));
        for (const ChapterCase& k : CHAPTER_CASES) {
            SCOPED_TRACE(k.profession * 10 + k.chapter);
            // Get to the case's chapter and profession.
            c.Tick(50);
            CrContextSetChapter(c.context, k.profession == 9 ? 3 : k.profession >= 7 ? 2 : 1);
            ASSERT_TRUE(c.Answer(Creation::Professions(c.Sent()).at(0)));
            c.Tick(50);
            CrContextRequestProfession(c.context, k.profession);
            c.Sent();
            ASSERT_TRUE(c.Answer(k.profession));
            ASSERT_EQ(CrContextGetProfession(c.context), k.profession);
            c.Tick(50);
            s_bus.clear();
            CrContextSetFlags(c.context, CR_FLAG_MODE_ICON3);
            s_bus.clear();
            CrContextSetChapter(c.context, k.chapter);
            EXPECT_EQ(Creation::Professions(c.Sent()), std::vector<uint32_t>{k.requested});
            EXPECT_EQ(CrContextGetRace(c.context), k.chapter - 1);
            EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_RACE, CrContextGetCurrentAppearance(c.context)),
                      k.chapter - 1);
            // Leaving chapter 1 drops its mode without a word.
            EXPECT_EQ(CrContextTestFlags(c.context, CR_FLAG_MODE_ICON3), 0u);
            EXPECT_EQ(Heard(CR_MSG_FLAGS), 0u);
            ASSERT_TRUE(c.Answer(k.requested));
        }
    });
}

// Creation's texts take the word forms of the character's sex: the random sex it starts with
// and every change of it.
TEST(CrContext, TextsFollowTheCharactersSex) {
    EXPECT_IN_CHILD({
        Creation c;
        const uint32_t sex = CrContextGetSex(c.context);
        EXPECT_EQ(TextTestGetFeminine(), sex);
        for (uint32_t next : {1 - sex, sex}) {
            CrContextSetSex(c.context, next);
            EXPECT_EQ(TextTestGetFeminine(), next);
        }
    });
}

// --- The choice mapping and the random appearance (no server) ----------------------------------

class CrChoice : public testing::Test {
protected:
    void SetUp() override {
        m_previous = PropContextGet();
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
    }
    void TearDown() override {
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }
    PropContext* m_previous = nullptr;
    PropContext* m_context = nullptr;
};

constexpr uint32_t CHOICE_PROPERTIES[] = {CHAR_APPEARANCE_FACE, CHAR_APPEARANCE_HAIR_COLOR, CHAR_APPEARANCE_HAIR_STYLE,
                                          CHAR_APPEARANCE_SKIN_COLOR};

TEST_F(CrChoice, EveryValueComesBackAsAChoiceOfIt) {
    for (uint32_t property : CHOICE_PROPERTIES) {
        for (uint32_t race = 0; race < 3; ++race) {
            for (uint32_t sex = 0; sex < 2; ++sex) {
                for (uint32_t profession = 1; profession < CHAR_PROFESSIONS; ++profession) {
                    SCOPED_TRACE(std::to_string(property) + " " + std::to_string(race) + " " + std::to_string(sex) +
                                 " " + std::to_string(profession));
                    uint32_t count = std::min(CrChoiceCount(race, sex, profession, property),
                                              ConstCharGetAppearanceCount(property, race, profession, sex));
                    // A value offered twice comes back as its first choice.
                    for (uint32_t choice = 0; choice < count; ++choice) {
                        uint32_t value = CrChoiceToValue(property, choice, race, sex, profession);
                        EXPECT_LT(value, 64u);
                        uint32_t back = CrValueToChoice(property, value, race, sex, profession);
                        EXPECT_LE(back, choice);
                        EXPECT_EQ(CrChoiceToValue(property, back, race, sex, profession), value);
                    }
                }
            }
        }
    }
}

TEST_F(CrChoice, FacesOfEachRaceFollowThoseBefore) {
    uint32_t faces0 = ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, 0, 1, 0);
    uint32_t faces1 = ConstCharGetAppearanceCount(CHAR_APPEARANCE_FACE, 1, 1, 0);
    EXPECT_EQ(CrChoiceToValue(CHAR_APPEARANCE_FACE, 0, 1, 0, 1), faces0);
    EXPECT_EQ(CrChoiceToValue(CHAR_APPEARANCE_FACE, 1, 2, 0, 1), faces0 + faces1 + 1);
    // Height and the others are their own value.
    EXPECT_EQ(CrChoiceToValue(CHAR_APPEARANCE_HEIGHT, 5, 2, 1, 3), 5u);
    EXPECT_EQ(CrChoiceCount(0, 0, 1, CHAR_APPEARANCE_HEIGHT), 0u);
}

TEST_F(CrChoice, RandomAppearancesFollowTheSeedAndTheTables) {
    auto draw = [] {
        RandSeed(5, 6);
        std::vector<uint32_t> words;
        for (uint32_t race = 0; race < 3; ++race) {
            for (uint32_t profession = 1; profession < CHAR_PROFESSIONS; ++profession)
                words.push_back(CrContextRandomAppearance(race, 1, profession));
        }
        return words;
    };
    std::vector<uint32_t> words = draw();
    EXPECT_EQ(words, draw());
    size_t i = 0;
    for (uint32_t race = 0; race < 3; ++race) {
        for (uint32_t profession = 1; profession < CHAR_PROFESSIONS; ++profession) {
            uint32_t word = words[i++];
            if (!word) continue;  // a combination without choices
            EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_RACE, word), race);
            EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_PROFESSION, word), profession);
            EXPECT_EQ(CharCliAppearanceUnpack(CHAR_APPEARANCE_SEX, word), 1u);
            uint32_t face = CharCliAppearanceUnpack(CHAR_APPEARANCE_FACE, word);
            EXPECT_LT(CrValueToChoice(CHAR_APPEARANCE_FACE, face, race, 1, profession),
                      CrChoiceCount(race, 1, profession, CHAR_APPEARANCE_FACE));
        }
    }
    EXPECT_NE(std::count(words.begin(), words.end(), 0u), (ptrdiff_t)words.size());
}

TEST_F(CrChoice, NoFacesForACombinationGivesWordZero) {
    // Profession 0 (none) offers no faces in any race.
    for (uint32_t race = 0; race < 3; ++race) EXPECT_EQ(CrContextRandomAppearance(race, 0, 0), 0u);
}

TEST_F(CrChoice, TheStartingColourIsOneOfTheList) {
    RandSeed(1, 2);
    for (int i = 0; i < 50; ++i) {
        uint32_t colour = CrItemColorRandom();
        EXPECT_TRUE(colour >= 2 && colour <= 9) << colour;
    }
}
