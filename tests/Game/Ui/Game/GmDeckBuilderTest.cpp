/*
 * Opens the deck builder dialog over fake game state and checks what it lists, allows and asks
 * for. A test fills the global fakes with professions, known or unlocked skills and the map type,
 * then opens the dialog for an agent, since the fakes are meant to be in place when the dialog is
 * built. Results are read back through the frames: copy counts from the skill list, items from the
 * profession drop list, answers to notifications and broadcasts. Later changes arrive as broadcast
 * messages, and requests to the server are recorded as strings by the fake.
 */
#include "Game/Ui/Game/GmDeckBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "GmHudKit.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeDeckReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkListReads.h"
#include "support/fakes/FakeUiPrefs.h"

// The deck builder: what each agent may equip, where skills may be dragged, and how the
// secondary profession is offered and asked for.

namespace {

// DIALOG_CODE is the dialog's child code under the HUD parent, which the kit also uses to tell
// whether the dialog still exists. PLAYER and HERO are agent ids used as keys into the fakes.
constexpr uint32_t DIALOG_CODE = 64, PLAYER = 7, HERO = 9;
constexpr uint32_t CONTENT = GM_DECK_CONTENT_SKILLS | GM_DECK_CONTENT_PROFESSION | GM_DECK_CONTENT_ATTRIBUTES;

// Collects matching skills in id order from 1 and stops at count. The result is shorter when the
// table runs out, so tests assert its size before indexing into it.
std::vector<uint32_t> FindSkills(const std::function<bool(const ConstSkill&)>& want, size_t count) {
    std::vector<uint32_t> out;
    for (uint32_t s = 1; s < SKILLS && out.size() < count; ++s)
        if (want(*ConstSkillGet(s))) out.push_back(s);
    return out;
}

struct DeckKit {
    GmHudKit::Hud hud;
    uint32_t dialog = 0;
    // The fakes are globals that outlive a test, so they are reset before use. The controlled
    // agent is set after the resets, and in both fakes, so that they agree on who the player is.
    DeckKit() {
        FakeGmSkReset();
        FakeSkListReset();
        FakeDeckReset();
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.flags[GM_DECK_PREF_LIST_VIEW] = 1;
        g_fakeDeck.controlled = g_fakeSkList.controlled = PLAYER;
    }
    // A test may have destroyed the dialog itself, which leaves the id stale; looking the child up
    // by its code avoids destroying it twice. This body runs before the hud member is destroyed,
    // so the parent still exists.
    ~DeckKit() {
        if (dialog && FrameGetChild(hud.parent, DIALOG_CODE)) FrameDestroy(dialog);
    }
    // Call this after filling the fakes. The rectangle and the layout run give the dialog a real
    // size before a test looks at its children.
    void Open(uint32_t agent) {
        const GmDeckBuilderCreate create = {agent, CONTENT};
        dialog = FrameCreate(hud.parent, 0, DIALOG_CODE, GmDeckBuilderProc, (void*)&create, nullptr);
        const MathVec2 at = {0.0f, 0.0f}, size = {500.0f, 600.0f};
        FrameSetRect(dialog, &at, &size);
        FrameLayoutRun();
    }
    uint32_t Pane() const { return FrameGetChild(dialog, GM_DECK_CHILD_SKILLS); }
    uint32_t PaneChild(uint32_t code) const { return FrameGetChild(Pane(), code); }
    uint32_t Copies(uint32_t skill) const {
        uint32_t copies = 0;
        FrameSendMsg(PaneChild(GM_DECK_PANE_CHILD_LIST), GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill,
                     &copies);
        return copies;
    }
    // Asks the pane the way the skill list would, as a notification from child to parent. The 7 is
    // neither of the expected answers, 0 and 1, so a query that nobody answers fails the test.
    uint32_t DragAllowed() const {
        uint32_t allowed = 7;
        FrameNotifyParent(PaneChild(GM_DECK_PANE_CHILD_LIST), GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED, nullptr, &allowed);
        return allowed;
    }
};

// Title 48 means the skill belongs to no title. Skills with either bit of the flag mask are left
// out as well, so the tests pick only plain skills of the profession; p = 0 picks skills of no
// profession.
bool OfProfession(const ConstSkill& r, uint32_t p) { return r.profession == p && r.title == 48 && !(r.flags & 0x2080000); }

}  // namespace

TEST(GmDeckBuilder, AHeroListsItsOwnSkillsOnceAndNoTitleSkill) {
    DeckKit kit;
    const std::vector<uint32_t> own = FindSkills([](const ConstSkill& r) { return OfProfession(r, 1); }, 2);
    const std::vector<uint32_t> other = FindSkills([](const ConstSkill& r) { return OfProfession(r, 0); }, 1);
    const std::vector<uint32_t> titled = FindSkills([](const ConstSkill& r) { return !r.profession && r.title != 48; }, 1);
    const std::vector<uint32_t> foreign = FindSkills([](const ConstSkill& r) { return OfProfession(r, 3); }, 1);
    ASSERT_EQ(own.size(), 2u);
    // Each search returns at most one skill, so a sum of 3 proves that all three were found.
    ASSERT_EQ(other.size() + titled.size() + foreign.size(), 3u);
    g_fakeDeck.heroes[HERO] = own;
    g_fakeSkList.heroIndex[HERO] = 0;
    g_fakeDeck.professions[HERO] = {1, 2};
    // The account unlocked one of the hero's own skills too: it is listed once.
    g_fakeDeck.unlocked = {own[0], other[0], titled[0], foreign[0]};
    kit.Open(HERO);
    EXPECT_EQ(kit.Copies(own[0]), 1u);
    EXPECT_EQ(kit.Copies(own[1]), 1u);
    EXPECT_EQ(kit.Copies(other[0]), 1u);
    EXPECT_EQ(kit.Copies(titled[0]), 0u);
    EXPECT_EQ(kit.Copies(foreign[0]), 0u);
}

TEST(GmDeckBuilder, ASecondaryProfessionHidesThirdProfessions) {
    const std::vector<uint32_t> mine = FindSkills([](const ConstSkill& r) { return OfProfession(r, 1); }, 1);
    const std::vector<uint32_t> second = FindSkills([](const ConstSkill& r) { return OfProfession(r, 2); }, 1);
    const std::vector<uint32_t> third = FindSkills([](const ConstSkill& r) { return OfProfession(r, 3); }, 1);
    ASSERT_EQ(mine.size() + second.size() + third.size(), 3u);
    // The same known skills are opened twice: without a secondary the skill of profession 3 is
    // listed, with secondary 2 it is not. Known entries pair a skill with its number of copies,
    // hence the 2 expected for the first.
    for (uint32_t secondary : {0u, 2u}) {
        SCOPED_TRACE(secondary);
        DeckKit kit;
        g_fakeDeck.professions[PLAYER] = {1, secondary};
        g_fakeDeck.known = {{mine[0], 2}, {second[0], 1}, {third[0], 1}};
        kit.Open(PLAYER);
        EXPECT_EQ(kit.Copies(mine[0]), 2u);
        EXPECT_EQ(kit.Copies(second[0]), 1u);
        EXPECT_EQ(kit.Copies(third[0]), secondary ? 0u : 1u);
    }
}

TEST(GmDeckBuilder, AGameMapRefusesDragsAndSaysSkillsAreLocked) {
    struct Case {
        uint32_t map;
        uint32_t allowed;
        bool notice;
    };
    for (const Case& c : {Case{MISSION_MAP_OUTPOST, 1, false}, Case{MISSION_MAP_GAME, 0, true}}) {
        SCOPED_TRACE(c.map);
        DeckKit kit;
        g_fakeDeck.mapType = c.map;
        kit.Open(PLAYER);
        EXPECT_EQ(kit.DragAllowed(), c.allowed);
        const uint32_t locked = kit.PaneChild(GM_DECK_PANE_CHILD_LOCKED);
        // The notice is a child that exists only on a game map; on an outpost the lookup gives 0
        // and the text checks are skipped.
        ASSERT_EQ(locked != 0, c.notice);
        if (locked) {
            Array<char16_t> coded;
            CtlTextMlGetCodedText(locked, &coded);
            EXPECT_EQ(FrameTestReadableText(coded.Ptr()), FrameTestReadableText(TextCode(43669)));
            EXPECT_TRUE(FrameIsShown(locked));
        }
    }
}

TEST(GmDeckBuilder, ASeedListsItsDeckOfTwentyWithEveryOption) {
    DeckKit kit;
    g_fakeDeck.professions[PLAYER] = {1, 0};
    g_fakeDeck.known = {};
    g_fakeUiPrefs.values[GM_DECK_PREF_SIZE] = 7;
    kit.Open(PLAYER);
    // The skill list groups no skill with both an attribute and a title; the generated table
    // has some, so the seed is one whose deck holds none.
    Array<uint32_t> deck;
    uint32_t seed = 0;
    const auto groupable = [](const Array<uint32_t>& d) {
        for (uint32_t i = 0; i < d.Count(); ++i)
            if (ConstSkillGet(d[i])->attribute < 51 && ConstSkillGet(d[i])->title < 48) return false;
        return d.Count() > 0;
    };
    // Seeds are tried from 1 upwards, emptying the deck before each build, until one fits or 1000
    // is reached; the assertion after the loop catches a search that failed.
    do {
        deck.SetCount(0);
        ConstSealedDeckBuild(&deck, ++seed, GM_DECK_SEED_SIZE, SEALED_DECK_CHOICE_ALL, false);
    } while (!groupable(deck) && seed < 1000);
    ASSERT_TRUE(groupable(deck));
    // Only the seed is sent, so the dialog has to arrive at the same deck as the one built here.
    FrameBroadcastMsg(UI_MSG_SEALED_DECK_SEED, (void*)(uintptr_t)seed, nullptr);
    uint32_t listed = 0, left = 0;
    for (uint32_t i = 0; i < deck.Count(); ++i) {
        if (!deck[i]) continue;  // no skill
        const ConstSkill* row = ConstSkillGet(deck[i]);
        // The player is profession 1 without a secondary, so only skills of profession 1 or of
        // none should be listed.
        const bool usable = !row->profession || row->profession == 1;
        EXPECT_EQ(kit.Copies(deck[i]) != 0, usable) << deck[i];
        (usable ? listed : left)++;
    }
    // Both counts must be above zero, otherwise the loop would have checked only one side of the
    // rule.
    EXPECT_GT(listed, 0u);
    EXPECT_GT(left, 0u);
}

TEST(GmDeckBuilder, TheDropListOffersOpenProfessionsAndAsksForTheChoice) {
    DeckKit kit;
    g_fakeDeck.professions[PLAYER] = {1, 3};
    // Bit p stands for profession p. Bit 1 is the primary, which must not be offered, so
    // professions 2 and 3 remain as items 0 and 1, and the current secondary 3 is selected at
    // index 1.
    g_fakeDeck.open[PLAYER] = (1u << 2) | (1u << 3) | (1u << 1);
    kit.Open(PLAYER);
    const uint32_t list = FrameGetChild(kit.dialog, GM_DECK_CHILD_PROFESSION);
    // The open professions other than the primary; "none" only while no secondary is set.
    ASSERT_EQ(CtlDropListGetCount(list), 2u);
    EXPECT_EQ(CtlDropListGetItemValue(list, 0), 2u);
    EXPECT_EQ(CtlDropListGetItemValue(list, 1), 3u);
    EXPECT_EQ(CtlDropListGetSelection(list), 1);
    EXPECT_TRUE(FrameIsEnabled(list));
    CtlSendMsg96(list, 0);
    FrameNotifyParent(list, 7, nullptr, nullptr);
    // The request names agent 7, the player, and profession 2, the value of item 0.
    EXPECT_EQ(g_fakeDeck.sent, (std::vector<std::string>{"Secondary(7,2)"}));
}

TEST(GmDeckBuilder, OpeningDarkensTheBarsForItsAgent) {
    DeckKit kit;
    g_fakeDeck.professions[PLAYER] = {1, 0};
    kit.Open(PLAYER);
    uint32_t agent = 0;
    FrameBroadcastMsg(UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN, nullptr, &agent);
    EXPECT_EQ(agent, PLAYER);
    FrameDestroy(kit.dialog);
    // Cleared again so that the old answer cannot remain: with the dialog gone nobody fills it in,
    // and it must stay 0.
    agent = 0;
    FrameBroadcastMsg(UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN, nullptr, &agent);
    EXPECT_EQ(agent, 0u);
}

// The professions are the server's: not described yet (read past the table) the agent has
// none, and one given as both is the primary alone, logged; neither stops the program.
TEST(GmDeckBuilder, ProfessionsNotYetDescribedOrGivenTwiceOfferNoSecondary) {
    struct Case {
        std::pair<uint32_t, uint32_t> professions;
        bool logged;
    };
    for (const Case& c : {Case{{11, 11}, false}, Case{{3, 3}, true}}) {
        SCOPED_TRACE(c.professions.first);
        DeckKit kit;
        g_fakeDeck.professions[PLAYER] = c.professions;
        g_fakeDeck.open[PLAYER] = 1u << 2;
        // Capturing starts before the dialog opens, because the doubled profession is logged while
        // it is being built.
        CLogCapture log;
        kit.Open(PLAYER);
        const uint32_t list = FrameGetChild(kit.dialog, GM_DECK_CHILD_PROFESSION);
        ASSERT_NE(list, 0u);
        EXPECT_EQ(CtlDropListGetItemValue(list, 0), 0u);  // "none" first: no secondary is set
        EXPECT_EQ(log.Contains("as both"), c.logged);
    }
}

// Character message 0xDE removes a skill the pane does not list (an unknown one, or one of a
// third profession the pane leaves out): logged and dropped; a listed skill still goes.
TEST(GmDeckBuilder, RemovingASkillThePaneDoesNotListIsLoggedAndDropped) {
    constexpr uint32_t SKILL_REMOVED = 0x10000060;  // {skill}: character message 0xDE
    const std::vector<uint32_t> mine = FindSkills([](const ConstSkill& r) { return OfProfession(r, 1); }, 1);
    const std::vector<uint32_t> third = FindSkills([](const ConstSkill& r) { return OfProfession(r, 3); }, 1);
    ASSERT_EQ(mine.size() + third.size(), 2u);
    DeckKit kit;
    g_fakeDeck.professions[PLAYER] = {1, 2};
    g_fakeDeck.known = {{mine[0], 2}, {third[0], 1}};
    kit.Open(PLAYER);
    ASSERT_EQ(kit.Copies(third[0]), 0u);
    // The first skill is known but hidden, being of profession 3 for a 1/2 player; the second id
    // is an unknown one. Neither may change the two copies of the listed skill.
    for (const uint32_t skill : {third[0], 0xFFFFu}) {
        SCOPED_TRACE(skill);
        CLogCapture log;
        uint32_t removed[1] = {skill};
        FrameBroadcastMsg(SKILL_REMOVED, removed, nullptr);
        EXPECT_TRUE(log.Contains("GmDeckPane: removed skill " + std::to_string(skill) + " is not listed; dropped"));
        EXPECT_EQ(kit.Copies(mine[0]), 2u);
    }
    // A removal takes one copy, not the whole entry: 2 becomes 1.
    uint32_t removed[1] = {mine[0]};
    FrameBroadcastMsg(SKILL_REMOVED, removed, nullptr);
    EXPECT_EQ(kit.Copies(mine[0]), 1u);
}
