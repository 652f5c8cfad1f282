#include "Game/Ui/Game/GmCoreAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/ItemData.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiCtlGeneric.h"
#include "Engine/Frame/FrameContentKit.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeUiNeighbours.h"

// What the player can do with an agent: the list a target offers, the menu that shows it, and
// what a chosen world action sends the game server.

namespace {

constexpr uint32_t SELF = 7, TARGET = 20, WEAPON = 900;
constexpr uint32_t CHAR = 219, GADGET = 512, ITEM = 1024;
constexpr uint32_t DEAD = 0x10;
constexpr uint32_t ATTACK_WEAPON_FLAG = 0x02000000;

struct World {
    World() {
        g_fakeUi = {};
        g_fakeGmCamMode = {};
        FakeGmSkReset();
        FakeGmActionReset();
        g_fakeGmKeys = {};
        g_fakeUi.controlled = SELF;
        g_fakeUi.map = MISSION_MAP_GAME;
        g_fakeGmCamMode.agents[SELF] = {};
        g_fakeGmAction.agents[SELF] = {};
        CallLogTake();
    }
    void Target(uint32_t type, uint32_t allegiance, uint32_t flags = 0) {
        g_fakeGmCamMode.agents[TARGET].flags = flags;
        g_fakeGmAction.agents[TARGET].type = type;
        g_fakeGmAction.agents[TARGET].allegiance = allegiance;
    }
    // The weapon whose data lets the player attack, in the own slot 0.
    void ArmAttackWeapon() {
        g_fakeGmAction.equipped = WEAPON;
        ItemCliData data = {};
        data.flags = ATTACK_WEAPON_FLAG;
        g_fakeUi.items[WEAPON] = data;
    }
};

std::vector<uint32_t> ActionList(uint32_t agent) {
    uint32_t ids[GM_CORE_ACTIONS];
    const uint32_t count = GmCoreActionGetList(agent, ids);
    return std::vector<uint32_t>(ids, ids + count);
}

struct ListCase {
    const char* name;
    uint32_t type, allegiance, flags;
    bool attackWeapon, player, henchman, outpost;
    std::vector<uint32_t> want;
};

const ListCase LIST_CASES[] = {
    {"dead character", CHAR, 3, DEAD, true, false, false, false, {25, 3}},
    {"no allegiance", CHAR, 0, 0, false, false, false, false, {25, 3}},
    {"hostile, armed", CHAR, 3, 0, true, false, false, false, {24, 25, 3}},
    {"hostile, unarmed", CHAR, 3, 0, false, false, false, false, {25, 3}},
    {"enemy player: never a trade", CHAR, 3, 0, false, true, false, false, {25, 3}},
    {"hostile 2, armed", CHAR, 2, 0, true, false, false, false, {24, 25, 3}},
    {"friendly player", CHAR, 1, 0, false, true, false, false, {25, 28, 3}},
    {"dead friendly player still trades", CHAR, 1, DEAD, false, true, false, false, {25, 28, 3}},
    {"allegiance 6", CHAR, 6, 0, false, false, false, false, {26, 25, 3}},
    {"henchman in an outpost", CHAR, 4, 0, false, false, true, true, {26, 25, 3}},
    {"henchman outside an outpost", CHAR, 5, 0, false, false, true, false, {25, 3}},
    {"gadget", GADGET, 7, 0, false, false, false, false, {29, 25, 3}},
    {"item", ITEM, 7, 0, false, false, false, false, {27, 25, 3}},
    {"another kind", 300, 7, 0, false, false, false, false, {25, 3}},
};

// One entry of the control's open menu: its value, its coded text, whether it can be chosen
// and whether it shows a generic control as its icon.
struct MenuEntry {
    uint32_t value;
    std::u16string text;
    bool enabled;
    bool icon;
    bool operator==(const MenuEntry&) const = default;
};

std::u16string Coded(uint32_t textId) { return TextCode(textId); }

// The control given the agent, its menu opened as its button opens it.
std::vector<MenuEntry> OpenMenu(uint32_t agent) {
    const uint32_t control = FrameCreate(0, 0, 5, GmCoreActionProc, nullptr, nullptr);
    FrameSendMsg(control, GM_CORE_ACTION_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    const uint32_t menu = FrameGetChild(control, 0);
    uint32_t button = 0;
    FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
    FrameSendMsg(button, UI_CTL_DROP_MENU_BTN_MSG_OPEN, (void*)(uintptr_t)1, nullptr);
    FrameNotifyParent(button, UI_CTL_DROP_MENU_BTN_NOTIFY_OPENED, nullptr, nullptr);  // as its click does
    std::vector<MenuEntry> entries;
    const uint32_t list = FrameGetChild(menu, UI_CTL_DROP_MENU_CHILD_LIST);
    for (uint32_t child = list ? FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0) : 0; child;
         child = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, child)) {
        if (FrameGetChildCode(child) != 0) continue;
        Array<char16_t> coded;
        if (const uint32_t text = FrameGetChild(child, 1)) CtlTextGetCodedText(text, &coded);
        const uint32_t icon = FrameGetChild(child, 0);
        entries.push_back({(uint32_t)FrameGetUserData(child), coded.Count() ? std::u16string(coded.Ptr()) : u"",
                           FrameIsEnabled(child), icon && FrameHasClass(icon, UiCtlGenericProc)});
    }
    FrameDestroy(control);
    return entries;
}

}  // namespace

// The menu shows each action of the list under its text (an approach of a living character
// reads 38890, of anything else 38891) beside its generic icon; with nothing to do, as for an
// observer, it shows the one disabled entry 38889, without an icon.
TEST(GmCoreAction, TheMenuShowsTheActionsOrItsOneDisabledEntry) {
    World w;
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    w.Target(CHAR, 3);
    w.ArmAttackWeapon();
    g_fakeGmCamMode.agents[TARGET] = {};
    EXPECT_EQ(OpenMenu(TARGET), (std::vector<MenuEntry>{{24, Coded(38887), true, true},
                                                         {25, Coded(38890), true, true},
                                                         {3, Coded(38888), true, true}}));
    w.Target(ITEM, 7);
    EXPECT_EQ(OpenMenu(TARGET), (std::vector<MenuEntry>{{27, Coded(38893), true, true},
                                                         {25, Coded(38891), true, true},
                                                         {3, Coded(38888), true, true}}));
    g_fakeUi.observer = true;
    const std::vector<MenuEntry> observing = OpenMenu(TARGET);
    ASSERT_EQ(observing.size(), 1u);
    EXPECT_EQ(observing[0].text, Coded(38889));
    EXPECT_FALSE(observing[0].enabled);
    EXPECT_FALSE(observing[0].icon);
}

// The button stands on the generic control, which asks it for its parts: the face (part 1,
// part 2 while disabled) is the one quad of its first layer, and no state part is drawn.
TEST(GmCoreAction, TheButtonAnswersTheGenericControlsFace) {
    World w;
    CFrameDriverHarness h;
    FrameKit::PlaceRoot();
    const uint32_t control = FrameCreate(0, 0, 5, GmCoreActionProc, nullptr, nullptr);
    EXPECT_TRUE(FrameHasClass(control, UiCtlGenericProc));
    FrameKit::Place(control, {10, 10, 42, 42});
    const Frame* frame = IFrame::FrameFromId(control);
    for (bool enabled : {true, false}) {
        FrameEnable(control, enabled);
        FrameKit::Draw(0.016f);
        ASSERT_GT(IFrame::FrameContentLayerCount(frame), UI_CTL_GENERIC_LAYER_FACE);
        EXPECT_EQ(IFrame::FrameContentLayer(frame, UI_CTL_GENERIC_LAYER_FACE).Count(), 1u) << enabled;
        if (IFrame::FrameContentLayerCount(frame) > UI_CTL_GENERIC_LAYER_STATE) {
            EXPECT_EQ(IFrame::FrameContentLayer(frame, UI_CTL_GENERIC_LAYER_STATE).Count(), 0u) << enabled;
        }
    }
    FrameDestroy(control);
}

TEST(GmCoreAction, ListsTheDefaultActionFirstThenTheOthersInDisplayOrder) {
    for (const ListCase& c : LIST_CASES) {
        SCOPED_TRACE(c.name);
        World w;
        w.Target(c.type, c.allegiance, c.flags);
        if (c.attackWeapon) w.ArmAttackWeapon();
        if (c.player) g_fakeGmKeys.agentPlayers[TARGET] = 3;
        g_fakeGmAction.agents[TARGET].henchman = c.henchman;
        g_fakeUi.map = c.outpost ? MISSION_MAP_OUTPOST : MISSION_MAP_GAME;
        EXPECT_EQ(ActionList(TARGET), c.want);
    }
}

// The announce stays when there is nothing else to do; nothing at all for an observer or a
// target the views do not know (the menu then shows its one disabled entry).
TEST(GmCoreAction, SelfADeadPlayerOrObservingLeaveOnlyTheAnnounceOrNothing) {
    World w;
    w.Target(CHAR, 3);
    EXPECT_EQ(ActionList(SELF), std::vector<uint32_t>({3}));
    g_fakeGmCamMode.agents[SELF].flags = DEAD;
    EXPECT_EQ(ActionList(TARGET), std::vector<uint32_t>({3}));
    g_fakeGmCamMode.agents[SELF].flags = 0;
    g_fakeUi.observer = true;
    EXPECT_TRUE(ActionList(TARGET).empty());
    g_fakeUi.observer = false;
    EXPECT_TRUE(ActionList(99).empty());
}

TEST(GmCoreAction, TheBundleTakesTheAttackAway) {
    World w;
    w.Target(CHAR, 3);
    w.ArmAttackWeapon();
    EXPECT_EQ(GmCoreActionGetWorldAction(TARGET), 0u);
    g_fakeGmKeys.bundle = 55;
    EXPECT_EQ(GmCoreActionGetWorldAction(TARGET), 1u);
}

TEST(GmCoreAction, EachWorldActionSendsItsRequest) {
    World w;
    struct Case {
        uint32_t type, allegiance, code;
        const char* want;
    };
    const Case cases[] = {
        {CHAR, 3, 0, "Attack(20,0)"}, {CHAR, 1, 1, "Approach(20)"}, {CHAR, 6, 2, "Talk(20,0)"},
        {ITEM, 7, 3, "PickUp(20,0)"}, {GADGET, 7, 5, "Open(20,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        w.Target(c.type, c.allegiance);
        GmCoreActionPerformWorld(c.code, TARGET, 1);
        EXPECT_EQ(CallLogTake(), std::vector<std::string>({c.want}));
    }
}

// Approaching what is not a living character walks there instead of asking the server.
TEST(GmCoreAction, ApproachingADeadCharacterSendsNoRequest) {
    World w;
    w.Target(CHAR, 3, DEAD);
    GmCoreActionPerformWorld(1, TARGET, 1);
    for (const std::string& call : CallLogTake()) EXPECT_NE(call.rfind("Approach(", 0), 0u) << call;
}

TEST(GmCoreAction, AttackingTheAutomaticTargetMakesItTheManualOne) {
    World w;
    w.Target(CHAR, 3);
    g_fakeGmSk.automatic = TARGET;
    GmCoreActionPerformWorld(0, TARGET, 0);
    EXPECT_EQ(g_fakeGmSk.manual, TARGET);
}

// The menu stays open while its target goes away: a late choice sends nothing.
TEST(GmCoreAction, AChoiceAfterTheTargetWentAwaySendsNothing) {
    World w;
    w.Target(CHAR, 3);
    g_fakeGmCamMode.agents.erase(TARGET);
    GmCoreActionPerformId(24, TARGET);
    GmCoreActionPerformId(25, 0);
    EXPECT_TRUE(CallLogTake().empty());
}

TEST(GmCoreActionDeathTest, AWorldCodeOutOfRangeIsFatal) {
    World w;
    w.Target(CHAR, 3);
    EXPECT_DEATH(GmCoreActionPerformWorld(6, TARGET, 1), "action < WORLD_ACTIONS");
    EXPECT_DEATH(GmCoreActionPerformId(31, TARGET), "action < CORE_ACTIONS");
}
