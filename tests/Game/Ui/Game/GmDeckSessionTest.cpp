// The deck builder in an outpost in the whole program against the scripted game server
// (tests/support/GameSession.h): the view comes before the server has given the player an
// inventory or described the character's attributes; the character knows a skill its empty
// bar lacks, and the deck builder opened beside the HUD's bar lists it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameRecord.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmCtlSkListGroup.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "Game/Ui/Game/GmView.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t AGENT_MSG_VALUE = 0x22;  // {agent, value}: a server value of an agent
constexpr uint32_t CHAR_CONTROL_TAKE = 0x1;
constexpr uint32_t CHAR_MSG_PLAYER_JOINED = 0x59;
constexpr uint32_t CHAR_MSG_SKILL_BAR = 0xda;    // {agent, skills, copies, fresh}
constexpr uint32_t CHAR_MSG_SKILL_ADD = 0xdc;    // {skill, copies}
constexpr uint32_t CHAR_MSG_PROFESSIONS = 0xb7;  // {agent, primary, secondary, flag}
constexpr uint32_t DIALOG_DECK_BUILDER = 10;
constexpr uint32_t CHAR_SEND_SKILL_BAR_SLOT = 0x5C;  // {agent, slot, skill, copy}

// An ordinary skill of the table that no other skill stands for on a bar.
uint32_t PlainSkill() {
    for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if (row->type != 0 && !(row->flags & SKILLFLAG_LINKED) && !ConstSkillIsTypeSpecial(row->type) && s != 3068)
            return s;
    }
    return SKILLS;
}

constexpr uint32_t ANY_CODE = 0xFFFFFFFF;

// The first frame of the class (with the child code, unless any) at or under `frame`.
uint32_t Find(uint32_t frame, FrameProc proc, uint32_t code) {
    if (FrameHasClass(frame, proc) && (code == ANY_CODE || FrameGetChildCode(frame) == code)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = Find(child, proc, code)) return found;
    return 0;
}
uint32_t Root() { return IFrame::FrameGetRoot()->msg.m_id; }

// The middle of a frame as the pointer gives it: fractions of the screen.
MathVec2 PointerAt(uint32_t frame) {
    MathVec2 size{}, middle{}, screen{};
    FrameGetPlacement(frame, nullptr, &size, nullptr, nullptr);
    const MathVec2 inFrame = {size.x / 2.0f, size.y / 2.0f};
    FrameMapPoint(&middle, frame, &inFrame, 0);
    FrameGetScreenSize(&screen);
    return {middle.x / screen.x, middle.y / screen.y};
}

// A frame's rectangle on the screen, in frame units.
MathRect OnScreen(uint32_t frame) {
    MathVec2 size{}, low{}, high{};
    FrameGetPlacement(frame, nullptr, &size, nullptr, nullptr);
    const MathVec2 origin = {0.0f, 0.0f};
    FrameMapPoint(&low, frame, &origin, 0);
    FrameMapPoint(&high, frame, &size, 0);
    return {low.x, low.y, high.x, high.y};
}

bool Inside(const MathRect& inner, const MathRect& outer) {
    constexpr float SLACK = 0.5f;  // placements are rounded to half units
    return inner.x0 >= outer.x0 - SLACK && inner.y0 >= outer.y0 - SLACK && inner.x1 <= outer.x1 + SLACK &&
           inner.y1 <= outer.y1 + SLACK && inner.x1 > inner.x0 && inner.y1 > inner.y0;
}

std::string Describe(const MathRect& r) {
    return "(" + std::to_string(r.x0) + ", " + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + ", " +
           std::to_string(r.y1) + ")";
}

// The bar's skill in its first slot, as the character client holds it.
uint32_t FirstSlotSkill() {
    uint32_t skill = 0, copy = 0;
    CharCliSkillBarGetSlot(GAME_SCENE_PLAYER_AGENT, 0, &skill, &copy);
    return skill;
}

// dragToBar: the skill's entry is then dragged with the pointer onto the HUD bar's first slot;
// the request reaches the server, and the server's answer is what the bar keeps.
void RunDeckBuilder(bool dragToBar = false) {
    const uint32_t skill = PlainSkill();
    ASSERT_LT(skill, SKILLS);
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0, MISSION_MAP_OUTPOST);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_JOINED,
                                {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
        ASSERT_TRUE(server.Send(AGENT_MSG_VALUE, {GAME_SCENE_PLAYER_AGENT, CHAR_CONTROL_TAKE}));
        const uint32_t profession = ConstSkillGet(skill)->profession ? ConstSkillGet(skill)->profession : 1u;
        ASSERT_TRUE(server.Send(CHAR_MSG_PROFESSIONS, {GAME_SCENE_PLAYER_AGENT, profession, 0u, 0u}));
        ASSERT_TRUE(server.Send(CHAR_MSG_SKILL_ADD, {skill, 1u}));
        ASSERT_TRUE(server.Send(CHAR_MSG_SKILL_BAR, {GAME_SCENE_PLAYER_AGENT, FakeGameWords({0, 0, 0, 0, 0, 0, 0, 0}),
                                                     FakeGameWords({0, 0, 0, 0, 0, 0, 0, 0}), 1u}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(5));

        ASSERT_TRUE(session.WaitUntil([&] { return Find(Root(), GmSkSlotProc, 0) != 0; })) << "no bar";
        ASSERT_TRUE(session.OnGame([&] {
            if (const uint32_t view = Find(Root(), GmViewProc, ANY_CODE))
                GmViewDialogOpen(view, DIALOG_DECK_BUILDER, true, nullptr);
        }));
        EXPECT_TRUE(session.WaitUntil([&] { return Find(Root(), GmCtlSkListEntryProc, skill) != 0; }))
            << "no entry for the skill";
        // The window stands on the screen at a size that shows its list, and the entry lies in
        // the list's visible area (its scrolling view), not somewhere its page was pushed to.
        ASSERT_TRUE(session.WaitFrames(2));
        ASSERT_TRUE(session.OnGame([&] {
            MathVec2 screenSize{};
            FrameGetScreenSize(&screenSize);
            const MathRect screen = {0.0f, 0.0f, screenSize.x, screenSize.y};
            const MathRect window = OnScreen(Find(Root(), GmDeckBuilderProc, ANY_CODE));
            EXPECT_TRUE(Inside(window, screen)) << "the window at " << Describe(window);
            const uint32_t list = Find(Root(), GmCtlSkListProc, ANY_CODE);
            ASSERT_NE(list, 0u);
            const MathRect visible = OnScreen(FrameGetChild(list, GM_CTL_SKILL_LIST_CHILD_VIEW));
            EXPECT_TRUE(Inside(visible, window)) << "the list's view at " << Describe(visible);
            const MathRect entry = OnScreen(Find(Root(), GmCtlSkListEntryProc, skill));
            EXPECT_TRUE(Inside(entry, visible))
                << "the entry at " << Describe(entry) << ", the view at " << Describe(visible);
        }));

        if (dragToBar) {
            // Press, move and release are the pointer's: the frame system finds the entry under
            // the press in the list's view, and the slot under the release, and drops there.
            ASSERT_TRUE(session.OnGame([&] {
                const MathVec2 from = PointerAt(Find(Root(), GmCtlSkListEntryProc, skill));
                FrMouseMove(&from);
                FrMousePress(&from, FRAME_BUTTON_LEFT, false);
                const MathVec2 to = PointerAt(Find(Root(), GmSkSlotProc, 0));
                FrMouseMove(&to);
                FrMouseRelease(&to, FRAME_BUTTON_LEFT);
            }));
            FakeGameMessage placed;
            ASSERT_TRUE(server.RecvId(CHAR_SEND_SKILL_BAR_SLOT, &placed)) << "no request for the slot";
            ASSERT_EQ(placed.fields.size(), 4u) << FakeGameDescribe(placed.fields);
            EXPECT_EQ(placed.U32(0), GAME_SCENE_PLAYER_AGENT);
            EXPECT_EQ(placed.U32(1), 0u);
            EXPECT_EQ(placed.U32(2), skill);
            EXPECT_EQ(placed.U32(3), 0u);
            // The server's bar confirms the slot (and is what stays after any other change).
            ASSERT_TRUE(server.Send(CHAR_MSG_SKILL_BAR,
                                    {GAME_SCENE_PLAYER_AGENT, FakeGameWords({skill, 0, 0, 0, 0, 0, 0, 0}),
                                     FakeGameWords({0, 0, 0, 0, 0, 0, 0, 0}), 0u}));
            ASSERT_TRUE(server.Sync());
            uint32_t onBar = 0;
            EXPECT_TRUE(session.WaitUntil([&] { return (onBar = FirstSlotSkill()) == skill; })) << "the bar holds " << onBar;
        }

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmDeckSession, TheDeckBuilderListsAKnownSkillBeforeTheCharacterIsDescribed) { EXPECT_IN_CHILD(RunDeckBuilder()); }

TEST(GmDeckSession, ASkillDraggedOntoTheBarIsSentAndTheServersBarKept) { EXPECT_IN_CHILD(RunDeckBuilder(true)); }
