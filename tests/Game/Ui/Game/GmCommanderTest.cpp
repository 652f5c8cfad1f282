#include "Game/Ui/Game/GmAgentCommander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/UiContext.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeCommanderReads.h"
#include "support/fakes/FakeUiNeighbours.h"

// The hero and pet commanders: what their buttons order the hero or pet, and when the hero's
// target lock may be used.

namespace {

constexpr uint32_t HERO = 33, HERO_ID = 12, PET = 50, FOE = 60;

struct Kit {
    CFrameDriverHarness h;
    uint32_t window = 0;
    Kit() {
        FakeUiRegisterTextFilesOnce();
        FakeCommanderReset();
        UiContextCreate();
        GmContextGet()->heroCommanders.Add({0, 0, HERO_ID});
    }
    ~Kit() {
        if (window) FrameDestroy(window);
        UiContextDestroy();
    }
    void OpenPet() {
        const uint32_t pet = PET;
        window = FrameCreate(0, 0, 9, GmPetCommanderProc, (void*)&pet, nullptr);
        Place();
    }
    void OpenHero() {
        window = FrameCreate(0, 0, 9, GmAgentCommanderProc, nullptr, nullptr);
        FrameSendMsg(window, GM_COMMANDER_MSG_SET_AGENT, (void*)(uintptr_t)HERO, nullptr);
        Place();
    }
    void Place() {
        const MathVec2 at = {100.0f, 300.0f}, size = {300.0f, 120.0f};
        FrameSetRect(window, &at, &size);
        FrameLayoutRun();
    }
    void Click(uint32_t code) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        IFrame::FrameSendRecord(IFrame::FrameFromId(FrameGetChild(window, code)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        sent.swap(g_fakeCommander.sent);
        return sent;
    }
};

}  // namespace

// The attack button sends the pet after the current target; clicked again on the same
// target, or with none, it calls the pet back and keeps its behaviour.
TEST(GmPetCommander, TheAttackButtonReleasesThePendingTarget) {
    Kit kit;
    g_fakeCommander.pets[PET] = {u"", 1, 0};
    g_fakeCommander.target = FOE;
    g_fakeCommander.attackable = {FOE};
    kit.OpenPet();
    kit.Click(GM_PET_COMMANDER_CHILD_MODE_FIRST + 0);
    EXPECT_EQ(kit.Sent(), (std::vector<std::string>{"Lock(50,60)", "AiMode(50,0)"}));
    kit.Click(GM_PET_COMMANDER_CHILD_MODE_FIRST + 0);
    EXPECT_EQ(kit.Sent(), (std::vector<std::string>{"Lock(50,0)", "AiMode(50,1)"}));
    g_fakeCommander.target = 0;
    kit.Click(GM_PET_COMMANDER_CHILD_MODE_FIRST + 0);
    EXPECT_EQ(kit.Sent(), (std::vector<std::string>{"Lock(50,0)", "AiMode(50,1)"}));
    kit.Click(GM_PET_COMMANDER_CHILD_MODE_FIRST + 2);
    EXPECT_EQ(kit.Sent(), (std::vector<std::string>{"Lock(50,0)", "AiMode(50,2)"}));
}

// A pet the character client never described has no behaviour to keep: calling it back
// sends nothing.
TEST(GmPetCommander, AnUnknownPetIsNotCalledBackToANoBehaviour) {
    Kit kit;
    kit.OpenPet();
    kit.Click(GM_PET_COMMANDER_CHILD_MODE_FIRST + 0);
    EXPECT_TRUE(kit.Sent().empty());
}

// The pet commander asks for the size its layout object measures: the inset, the doll as a
// square as tall as the window, and the three buttons at their 32 x 32 beside it, over the
// 20 units the status keeps below them and the two insets of 2.
TEST(GmPetCommander, MeasuresTheDollBesideTheButtonsOverTheStatus) {
    Kit kit;
    kit.OpenPet();
    const MathVec2 room = {1000.0f, 1000.0f};
    MathVec2 size = {};
    FrameGetDesiredSize(&size, kit.window, &room);
    EXPECT_FLOAT_EQ(size.x, 3.0f + 56.0f + 3 * 32.0f);
    EXPECT_FLOAT_EQ(size.y, 56.0f);
}

TEST(GmAgentCommander, TheTargetLockNeedsAGameMapAndSomethingToLock) {
    struct Case {
        uint32_t map;
        bool attackable;
        uint32_t locked;
        bool enabled;
    };
    for (const Case& c : {Case{MISSION_MAP_OUTPOST, true, 0, false}, Case{MISSION_MAP_GAME, false, 0, false},
                          Case{MISSION_MAP_GAME, true, 0, true}, Case{MISSION_MAP_GAME, false, FOE, true}}) {
        SCOPED_TRACE(std::to_string(c.map) + " " + std::to_string(c.attackable) + " " + std::to_string(c.locked));
        Kit kit;
        g_fakeCommander.mapType = c.map;
        g_fakeCommander.heroes[HERO] = {HERO_ID, 0, c.locked};
        g_fakeCommander.target = FOE;
        if (c.attackable) g_fakeCommander.attackable = {FOE};
        kit.OpenHero();
        EXPECT_EQ(FrameIsEnabled(FrameGetChild(kit.window, GM_HERO_COMMANDER_CHILD_TARGET)), c.enabled);
    }
}

TEST(GmAgentCommander, TheTargetLockLocksOrReleases) {
    Kit kit;
    g_fakeCommander.heroes[HERO] = {HERO_ID, 0, 0};
    g_fakeCommander.target = FOE;
    g_fakeCommander.attackable = {FOE};
    kit.OpenHero();
    kit.Click(GM_HERO_COMMANDER_CHILD_TARGET);
    g_fakeCommander.heroes[HERO].lockedTarget = FOE;
    kit.Click(GM_HERO_COMMANDER_CHILD_TARGET);
    kit.Click(GM_HERO_COMMANDER_CHILD_MODE_FIRST + 1);
    EXPECT_EQ(kit.Sent(), (std::vector<std::string>{"Lock(33,60)", "Lock(33,0)", "AiMode(33,1)"}));
}
