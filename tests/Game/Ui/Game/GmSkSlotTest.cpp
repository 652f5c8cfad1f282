/*
 * Checks the skill bar slot at two levels: plain functions that judge a drop, place a skill and
 * compute a recharge pair, and a live slot frame that receives broadcasts and mouse presses. The
 * placement tests write a bar straight into the fake clients, make one call, then compare the
 * recorded command strings or the result. The live tests build a Slot, fill hot key 3 in the fake
 * bar, send the agent, and read what reached the image child. The fakes are globals, so tests that
 * use them reset them before seeding, and clear the recordings after setup so that only the step
 * under test counts.
 */
#include "Game/Ui/Game/GmSkSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmSkBar.h"
#include "GmHudKit.h"
#include "support/FrameHarnessText.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

using namespace GmHudKit;

// A slot's drop rules and placement, its recharge, and the character client's notifications
// turned into looks of its image.

namespace {

// The expected command strings spell AGENT out as 10, so a change here has to be made in them too.
constexpr uint32_t AGENT = 10, OTHER = 11;

// Scans upward from after + 1, so passing the previous result gives the next match and skill 0 is
// never returned. SKILLS means nothing matched; it is not a valid index, hence the ASSERT_LT in
// callers whose flags might match nothing. Zero for withFlags accepts any flags.
uint32_t FirstSkill(uint32_t withFlags, uint32_t withoutFlags, uint32_t after = 0) {
    for (uint32_t s = after + 1; s < SKILLS; ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if ((row->flags & withFlags) == withFlags && !(row->flags & withoutFlags) && !(row->flags & SKILLFLAG_LINKED) &&
            s != 3068)
            return s;
    }
    return SKILLS;
}

// The broadcast payloads are uint32_t arrays, so a float travels as its bit pattern. A plain cast
// would convert instead and turn 2.5f into 2.
uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// A live slot of the agent's bar at hot key 3, its image's messages recorded.
struct Slot {
    // Declared first so that it exists before the constructor creates a frame under hud.parent,
    // and is destroyed only after ~Slot has destroyed that frame.
    Hud hud;
    uint32_t frame = 0;
    std::vector<std::pair<uint32_t, float>> looks;  // message, value (a pair's first)
    std::vector<GmCtlSkImagePair> recharges;
    Slot() {
        // The 3 goes in twice, as the child code and as the creation parameter. The tests fill hot
        // key 3 of the fake bar to match.
        frame = FrameCreate(hud.parent, GM_SK_BAR_STYLE_LIVE, 3, GmSkSlotProc, (void*)(uintptr_t)3, nullptr);
        CFrameHarness& frames = hud.h.Frames();
        for (uint32_t msg : {GM_CTL_SK_IMAGE_MSG_SET_SKILL, GM_CTL_SK_IMAGE_MSG_SHOW_PENDING,
                             GM_CTL_SK_IMAGE_MSG_SHOW_ACTIVATING, GM_CTL_SK_IMAGE_MSG_SHOW_DISABLED}) {
            // Records, then passes the message on with FrameDefProc, so listening does not swallow
            // it. The value sits in the pointer argument itself: p1 holding 1 is recorded as 1.0f.
            frames.On(1, msg, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
                looks.push_back({hdr->msgId, (float)(uintptr_t)p1});
                FrameDefProc(hdr, p1, p2);
            });
        }
        frames.On(1, GM_CTL_SK_IMAGE_MSG_SET_RECHARGE, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
            // Here p1 does point at data, and the pair is copied so that later checks do not
            // depend on the sender's storage.
            recharges.push_back(*(const GmCtlSkImagePair*)p1);
            FrameDefProc(hdr, p1, p2);
        });
        // The image child must exist before a class can be pushed onto it, so anything it was sent
        // during FrameCreate goes unrecorded.
        FramePushClass(FrameGetChild(frame, GM_SK_SLOT_CHILD_IMAGE), CFrameHarness::Proc(1), CLASS_FLAG_DISPATCHABLE);
    }
    ~Slot() { FrameDestroy(frame); }
    // The agent number is carried in the pointer. This message alone makes the slot read the bar
    // and update its image, so tests fill the bar before sending it.
    void SetAgent(uint32_t agent) { FrameSendMsg(frame, GM_SK_SLOT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr); }
    void Clear() {
        looks.clear();
        recharges.clear();
    }
};

}  // namespace

struct DragCase {
    const char* name;
    uint32_t slotAgent, slotSkill;
    // Skill, agent and origin: in the rows below the last number is 2 for a skill dragged from the
    // bar and 8 for one from a list.
    GmSkSlotDrag drag;
    bool outpost, accept;
};
// The first two rows differ only in the map, which shows that a list skill needs an outpost while
// the bar's own skills move anywhere. The refusals at the end all use an outpost, so the map
// cannot be their cause: in "the skill it holds", slot and drag both name skill 7.
constexpr DragCase DRAG_CASES[] = {
    {"list skill in an outpost", AGENT, 5, {7, AGENT, 8}, true, true},
    {"list skill in a game map", AGENT, 5, {7, AGENT, 8}, false, false},
    {"own bar's skill in a game map", AGENT, 5, {7, AGENT, 2}, false, true},
    {"own bar's skill in an outpost", AGENT, 0, {7, AGENT, 2}, true, true},
    {"the skill it holds", AGENT, 7, {7, AGENT, 2}, true, false},
    {"another agent's skill", AGENT, 5, {7, OTHER, 2}, true, false},
    {"a slot without agent", 0, 0, {7, AGENT, 8}, true, false},
};

TEST(GmSkSlot, DropRules) {
    for (const DragCase& c : DRAG_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmSkSlotAcceptsDrag(c.slotAgent, c.slotSkill, c.drag, c.outpost), c.accept);
    }
}

struct PlaceCase {
    const char* name;
    uint32_t owned;
    std::vector<std::pair<uint32_t, uint32_t>> before;  // {hot key, copy} of the same skill on the bar
    std::vector<std::string> calls;                     // "%s" stands for the skill
};

TEST(GmSkSlot, PlacingFromAListTakesTheNextCopyOrMovesCopyZero) {
    uint32_t skill = FirstSkill(SKILLFLAG_REPEATABLE, SKILLFLAG_ELITE);
    ASSERT_LT(skill, SKILLS);
    std::string s = std::to_string(skill);
    // SetSlot's arguments are agent, hot key, skill, copy. The lowest copy not on the bar is
    // taken: with 3 owned and only copy 1 placed, copy 0 goes to key 2. When none is free, the key
    // holding copy 0 is emptied first, then key 2 is written. The fifth row lists copy 1 first, so
    // picking the first entry found instead of copy 0 would fail.
    const PlaceCase cases[] = {
        {"first copy", 1, {}, {"SetSlot(10,2," + s + ",0)"}},
        {"second copy", 2, {{5, 0}}, {"SetSlot(10,2," + s + ",1)"}},
        {"a gap in the copies is filled", 3, {{5, 1}}, {"SetSlot(10,2," + s + ",0)"}},
        {"every copy placed: copy 0 moves", 1, {{5, 0}}, {"SetSlot(10,5,0,0)", "SetSlot(10,2," + s + ",0)"}},
        {"every copy placed: copy 0 moves, copy 1 stays", 2, {{6, 1}, {0, 0}},
         {"SetSlot(10,0,0,0)", "SetSlot(10,2," + s + ",0)"}},
        {"no copy owned", 0, {}, {}},
    };
    CLogCapture log;
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a reset per case, the slots and known copies of one row would still be on the
        // bar in the next.
        FakeGmSkReset();
        g_fakeGm.controlled = AGENT;
        g_fakeGmSk.known[skill] = c.owned;
        for (auto [hotKey, copy] : c.before) FakeGmSkSlotOf(AGENT, hotKey) = {skill, copy};
        g_fakeGmSk.calls.clear();
        // Placing fails only where no copy is owned, and that row also expects no command at all.
        EXPECT_EQ(GmSkSlotPlaceSkill(AGENT, 2, skill), c.owned != 0);
        EXPECT_EQ(g_fakeGmSk.calls, c.calls);
    }
}

// In a sealed-deck mission the deck, not what the character knows, gives the copies: one of
// a skill the seed's deck holds; in the missions where every skill is usable, one of any.
TEST(GmSkSlot, SealedDeckMissionsCountTheDecksCopy) {
    constexpr uint32_t SEED = 12345, SEALED = 796, ALL_USABLE = 722, PLAIN = 880;
    // SKILLS stands for "not found yet" and is larger than any candidate, so std::min in the loop
    // keeps the first skill found for each side.
    uint32_t inDeck = SKILLS, outOfDeck = SKILLS;
    for (uint32_t s = 1; s < SKILLS && (inDeck == SKILLS || outOfDeck == SKILLS); ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if ((row->flags & SKILLFLAG_LINKED) || s == 3068 || s == 411) continue;
        const bool elite = (row->flags & SKILLFLAG_ELITE) != 0;
        // A skill counts as held if the deck has it under its own profession or under profession
        // 0; asking only one could put a held skill into outOfDeck.
        const bool held = ConstSealedDeckHasSkill(s, SEED, row->profession, elite) ||
                          ConstSealedDeckHasSkill(s, SEED, 0, elite);
        (held ? inDeck : outOfDeck) = std::min(held ? inDeck : outOfDeck, s);
    }
    ASSERT_LT(inDeck, SKILLS);
    ASSERT_LT(outOfDeck, SKILLS);
    struct Case {
        const char* name;
        uint32_t mission, seed, skill, known;
        bool placed;
    };
    // No row knows the skill, so a placement that succeeds can only come from the mission's rule.
    // With seed 0 the count falls back to what is known, here none, and the placement is refused.
    const Case cases[] = {
        {"in the deck, not known", SEALED, SEED, inDeck, 0, true},
        {"not in the deck, not known", SEALED, SEED, outOfDeck, 0, false},
        {"no seed yet: what is known", SEALED, 0, inDeck, 0, false},
        {"every skill usable", ALL_USABLE, SEED, outOfDeck, 0, true},
        {"a plain mission", PLAIN, SEED, inDeck, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mission, deck seed and known skills live in three separate fakes, so all three are put
        // back before each row.
        FakeGmReset();
        FakeGmSkReset();
        g_fakeUiPrefs = FakeUiPrefKnobs();
        g_fakeGm.controlled = AGENT;
        g_fakeGm.mission = c.mission;
        g_fakeUiPrefs.values[GM_SK_PREF_VALUE_DECK_SEED] = c.seed;
        g_fakeGmSk.known[c.skill] = c.known;
        EXPECT_EQ(GmSkSlotPlaceSkill(AGENT, 2, c.skill), c.placed);
    }
    // The deck's one copy is on the bar already: it moves, however many the character knows.
    FakeGmSkReset();
    // Only the mission is set anew: the seed and the controlled agent are those left by the loop's
    // last row, so a row added after it with another seed would change this part.
    g_fakeGm.mission = SEALED;
    // If the known count ruled, 3 would leave copy 1 free and key 5 untouched. The expected move
    // shows that the deck's limit of one applies.
    g_fakeGmSk.known[inDeck] = 3;
    FakeGmSkSlotOf(AGENT, 5) = {inDeck, 0};
    g_fakeGmSk.calls.clear();
    EXPECT_TRUE(GmSkSlotPlaceSkill(AGENT, 2, inDeck));
    const std::string s = std::to_string(inDeck);
    EXPECT_EQ(g_fakeGmSk.calls, (std::vector<std::string>{"SetSlot(10,5,0,0)", "SetSlot(10,2," + s + ",0)"}));
    // Puts the globals back so that the sealed mission and its seed do not reach later tests.
    FakeGmReset();
    g_fakeUiPrefs = FakeUiPrefKnobs();
}

struct RechargeCase {
    uint32_t ms, skillRecharge;
    float remaining, total;
};
// Input is in milliseconds, the skill's own recharge and both results in seconds. The total is the
// larger of the skill's recharge and the remaining time: 5000 against 10 gives 5 of 10. A finished
// recharge gives 0 and 0, not 0 of 10.
const RechargeCase RECHARGE_CASES[] = {
    {0, 10, 0, 0},
    {5000, 10, 5, 10},
    {15000, 10, 15, 15},                   // longer than the skill's own: the remaining counts
    {5000, SKILL_RECHARGE_NONE, 5, 5},
    {CHAR_RECHARGE_UNAVAILABLE, 10, INFINITY, INFINITY},  // endless until the server says
};

TEST(GmSkSlot, RechargePair) {
    for (const RechargeCase& c : RECHARGE_CASES) {
        SCOPED_TRACE(c.ms);
        float remaining, total;
        GmSkSlotRechargePair(c.ms, c.skillRecharge, &remaining, &total);
        // Exact comparison works because these values have exact float forms, and it also holds
        // for infinity, where a tolerance check would compute infinity minus infinity.
        EXPECT_EQ(remaining, c.remaining);
        EXPECT_EQ(total, c.total);
    }
}

TEST(GmSkSlot, EndlessRechargeShowsBothValuesInfinite) {
    FakeGmSkReset();
    Slot slot;
    uint32_t skill = FirstSkill(0, 0);
    // The third field is the recharge left in milliseconds, read by the slot when it gets its
    // agent.
    FakeGmSkSlotOf(AGENT, 3) = {skill, 0, CHAR_RECHARGE_UNAVAILABLE};
    slot.SetAgent(AGENT);
    ASSERT_EQ(slot.recharges.size(), 1u);
    EXPECT_TRUE(std::isinf(slot.recharges[0].first));
    EXPECT_TRUE(std::isinf(slot.recharges[0].second));
}

TEST(GmSkSlot, NotificationsOfItsPositionDriveTheImage) {
    FakeGmSkReset();
    Slot slot;
    uint32_t skill = FirstSkill(0, 0);
    // Copy 1 rather than 0, so that the broadcast for copy 0 below differs from the slot in the
    // copy alone.
    FakeGmSkSlotOf(AGENT, 3) = {skill, 1};
    slot.SetAgent(AGENT);
    slot.Clear();
    // Payload order: agent, skill, copy, remaining seconds, total seconds.
    uint32_t recharge[] = {AGENT, skill, 1, Bits(2.5f), Bits(8.0f)};
    FrameBroadcastMsg(0x1000005d, recharge, nullptr);
    uint32_t otherCopy[] = {AGENT, skill, 0, Bits(1.0f), Bits(1.0f)};
    FrameBroadcastMsg(0x1000005d, otherCopy, nullptr);
    uint32_t otherAgent[] = {OTHER, skill, 1, Bits(1.0f), Bits(1.0f)};
    FrameBroadcastMsg(0x1000005d, otherAgent, nullptr);
    // Three broadcasts and one entry: the other copy and the other agent were ignored.
    ASSERT_EQ(slot.recharges.size(), 1u);
    EXPECT_EQ(slot.recharges[0].first, 2.5f);
    EXPECT_EQ(slot.recharges[0].second, 8.0f);

    uint32_t pending[] = {AGENT, skill, 1, 1};
    FrameBroadcastMsg(0x1000005b, pending, nullptr);
    uint32_t activating[] = {AGENT, skill, 1, 1};
    FrameBroadcastMsg(0x1000005c, activating, nullptr);
    // Unlike the messages above, this one names the position by hot key, without skill or copy.
    uint32_t disabled[] = {AGENT, 3, 1};
    FrameBroadcastMsg(0x1000005a, disabled, nullptr);
    uint32_t otherKey[] = {AGENT, 4, 1};
    FrameBroadcastMsg(0x1000005a, otherKey, nullptr);
    using Look = std::pair<uint32_t, float>;
    // Comparing the whole list checks the order too, and that neither hot key 4 nor the recharge
    // broadcasts left a look.
    EXPECT_EQ(slot.looks, (std::vector<Look>{{GM_CTL_SK_IMAGE_MSG_SHOW_PENDING, 1},
                                             {GM_CTL_SK_IMAGE_MSG_SHOW_ACTIVATING, 1},
                                             {GM_CTL_SK_IMAGE_MSG_SHOW_DISABLED, 1}}));
}

// A click on a hero's skill in a game map orders the hero: a skill it is activating is
// cancelled, another used on the selected target; an outpost's click only starts a drag.
TEST(GmSkSlot, HeroClickUsesOrCancelsTheHerosSkill) {
    struct HeroClickCase {
        uint32_t map;
        bool activating;
        const char* call;  // null: no order
    };
    const HeroClickCase cases[] = {
        {1, false, "HeroUse(10,3,7)"},
        {1, true, "HeroCancel(10,3)"},
        {0, false, nullptr},
    };
    for (const HeroClickCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.map) + (c.activating ? " activating" : ""));
        FakeGmSkReset();
        Slot slot;
        g_fakeGm.map = c.map;
        g_fakeGmSk.heroes.insert(AGENT);
        // Supplies the last number of the expected "HeroUse(10,3,7)", the target.
        g_fakeGmSk.automatic = 7;
        FakeGmSkSlotOf(AGENT, 3) = {FirstSkill(0, 0), 0};
        // Has to follow the assignment above, which replaces the whole entry.
        FakeGmSkSlotOf(AGENT, 3).activating = c.activating;
        slot.SetAgent(AGENT);
        g_fakeGmSk.calls.clear();
        FrameMouseMsg click = {};
        click.button = FRAME_BUTTON_LEFT;
        IFrame::FrameSendRecord(IFrame::FrameFromId(slot.frame), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
        // Keeps only commands that start with "Hero" or "Use", since a click may record others.
        // "Use" is included so that a hero's skill going through the player's own path would fail
        // the comparison.
        std::vector<std::string> orders;
        for (const std::string& call : g_fakeGmSk.calls)
            if (call.rfind("Hero", 0) == 0 || call.rfind("Use", 0) == 0) orders.push_back(call);
        EXPECT_EQ(orders, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
}

TEST(GmSkSlot, OutOfStepSlotResynchronisesAndLogs) {
    FakeGmSkReset();
    Slot slot;
    uint32_t first = FirstSkill(0, 0), second = FirstSkill(0, 0, first);
    FakeGmSkSlotOf(AGENT, 3) = {first, 0};
    slot.SetAgent(AGENT);
    // The bar changes without a word to the slot.
    FakeGmSkSlotOf(AGENT, 3) = {second, 0};
    slot.Clear();
    CLogCapture log;
    // Names the skill now on the bar, which the slot has not been told about, so it can only match
    // after reading the bar again.
    uint32_t recharge[] = {AGENT, second, 0, Bits(3.0f), Bits(3.0f)};
    FrameBroadcastMsg(0x1000005d, recharge, nullptr);
    EXPECT_TRUE(log.Contains("out of step"));
    // A slot that merely logged the mismatch would have dropped this recharge and left the list
    // empty.
    ASSERT_EQ(slot.recharges.size(), 1u);  // the slot now holds the bar's skill
    EXPECT_EQ(slot.recharges[0].first, 3.0f);
}

TEST(GmSkSlot, UnknownSkillFromTheBarShowsEmpty) {
    FakeGmSkReset();
    Slot slot;
    slot.SetAgent(AGENT);
    slot.Clear();
    // A number beyond the skill table, set after SetAgent so that the slot first meets it through
    // the broadcast.
    FakeGmSkSlotOf(AGENT, 3) = {SKILLS + 40, 0};
    CLogCapture log;
    // The payload is just the agent; the slot has to fetch the skill from the bar itself.
    uint32_t changed[] = {AGENT};
    FrameBroadcastMsg(0x1000005e, changed, nullptr);
    EXPECT_TRUE(log.Contains("unknown skill"));
    ASSERT_FALSE(slot.looks.empty());
    EXPECT_EQ(slot.looks[0], (std::pair<uint32_t, float>{GM_CTL_SK_IMAGE_MSG_SET_SKILL, 0}));
}

TEST(GmSkSlot, PlacingPastTheLimitedSkillsRemovesOneAndSaysSo) {
    CFrameHarness frames;
    FakeGmReset();
    FakeGmSkReset();
    g_fakeGm.controlled = AGENT;
    uint32_t limited[4];
    limited[0] = FirstSkill(SKILLFLAG_LIMITED, SKILLFLAG_ELITE);
    // Each search starts after the previous hit, so the four skills differ. Once a search fails,
    // the later ones return SKILLS as well, so checking limited[3] covers all four.
    for (uint32_t i = 1; i < 4; ++i) limited[i] = FirstSkill(SKILLFLAG_LIMITED, SKILLFLAG_ELITE, limited[i - 1]);
    ASSERT_LT(limited[3], SKILLS);
    FakeGmSkSlotOf(AGENT, 0) = {limited[0], 0};
    FakeGmSkSlotOf(AGENT, 1) = {limited[1], 0};
    FakeGmSkSlotOf(AGENT, 4) = {limited[2], 0};
    g_fakeGmSk.known[limited[3]] = 1;
    ASSERT_TRUE(GmSkSlotPlaceSkill(AGENT, 2, limited[3]));
    // One command clears a limited skill, the other places the new one. Which of the three goes is
    // deliberately not compared; only the count and the final SetSlot are.
    ASSERT_EQ(g_fakeGmSk.calls.size(), 2u);
    EXPECT_EQ(g_fakeGmSk.calls[1], "SetSlot(10,2," + std::to_string(limited[3]) + ",0)");
    ASSERT_EQ(g_fakeGm.chat.size(), 1u);
    EXPECT_EQ(g_fakeGm.chat[0].first, 10u);
    // Compares just the start of the text, leaving what follows the brace open.
    EXPECT_EQ(FrameTestReadableText(g_fakeGm.chat[0].second.c_str()).rfind("72196{", 0), 0u);
}

// A skill used from the bar is announced to the party while a key the remap table binds to
// the announce modifier is held, and never by an observer.
TEST(GmSkSlot, AnnounceModifierHeldAnnouncesTheUse) {
    constexpr uint32_t CTRL = 17;  // the physical key the test binds to the modifier
    uint32_t skill = 0;
    // Takes the first skill whose target field is 0. Here 0 means "none found", which is
    // unambiguous because the search starts at 1.
    for (uint32_t s = 1; s < SKILLS && !skill; ++s)
        if (!ConstSkillGet(s)->target) skill = s;
    ASSERT_NE(skill, 0u);
    struct Case {
        const char* name;
        bool bound, held, observer;
        uint32_t announce;
    };
    const Case cases[] = {
        {"bound and held", true, true, false, 1},
        {"bound, not held", true, false, false, 0},
        {"held, not bound", false, true, false, 0},
        {"observing", true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud hud;
        FakeGmSkReset();
        g_fakeGm.observer = c.observer;
        g_fakeGm.controlled = AGENT;
        FakeGmSkSlotOf(AGENT, 3) = {skill, 0};
        uint32_t remap[FRAME_KEY_REMAP_COUNT];
        // Starts from the identity table and installs it for every row, so a binding from an
        // earlier row is overwritten.
        for (uint32_t i = 0; i < FRAME_KEY_REMAP_COUNT; ++i) remap[i] = i;
        if (c.bound) remap[CTRL] = 148;
        FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, remap);
        // The key is not lifted again in this test, so "bound, not held" counts on the next
        // round's setup starting with no key down.
        if (c.held) FrameEventSetKeyDown(CTRL);
        GmSkUseSkillBarSlot(AGENT, 3);
        // The skill is used in all four rows; only the last number, the announcement, changes.
        EXPECT_EQ(g_fakeGmSk.calls, (std::vector<std::string>{"Use(10,3,0," + std::to_string(c.announce) + ")"}));
    }
}

// Dragging a skill out of the bar: the pointer carries an image of the skill, the slot is the
// drag's source, and the image goes with the drag.
TEST(GmSkSlot, DraggingOutCarriesTheSkillsImage) {
    FakeGmSkReset();
    Slot slot;
    g_fakeGm.map = 0;  // an outpost: a click drags
    FakeGmSkSlotOf(AGENT, 3) = {FirstSkill(0, 0), 0};
    slot.SetAgent(AGENT);
    MathVec2 offset = {10.0f, 10.0f}, size = {48.0f, 48.0f};
    // Gives the slot a real place and size, and the layout run applies them before the press
    // arrives.
    FrameSetRect(slot.frame, &offset, &size);
    FrameLayoutRun();
    FrameMouseMsg click = {};
    click.button = FRAME_BUTTON_LEFT;
    IFrame::FrameSendRecord(IFrame::FrameFromId(slot.frame), FRAME_MSG_MOUSE_DOWN, &click, nullptr);
    // The press alone starts the drag; no mouse move is sent.
    EXPECT_EQ(FrameGetDragSource(), slot.frame);
    // The carried image hangs under frame 0 with the drag's child code, not under the slot, and
    // cancelling the drag must remove it.
    const uint32_t carried = FrameGetChild(0, FRAME_CHILD_CODE_DRAG);
    ASSERT_NE(carried, 0u);
    EXPECT_TRUE(FrameHasClass(carried, GmCtlSkImageProc));
    FrameCancelDrag();
    EXPECT_EQ(FrameGetChild(0, FRAME_CHILD_CODE_DRAG), 0u);
}
