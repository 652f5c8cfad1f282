#include "Game/Ui/Game/CharCreate/CharCreate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrModes.h"
#include "Game/Ui/Game/CharCreate/CrName.h"
#include "Game/Ui/Game/CharCreate/CrState.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiNameCreator.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiStartRecord.h"
#include "support/FakeGameServerCreate.h"
#include "support/InChild.h"
#include "support/fakes/FakeAppEvents.h"
#include "support/fakes/FakeDdi.h"

// Character creation as the game root holds it, on the real mission, character, item and
// network clients against the scripted game server: the player walks the pages, types a name
// and creates; the server makes the character (or refuses), the root asks to play it and the
// answer takes the player into the world, back to the login or to an error box. Cancel goes
// back to the pre-game's character select once the creation map's connection has ended.

namespace {

constexpr uint32_t PLAYER = 1, OWN_AGENT = 1;
constexpr uint32_t MSG_CREATE = 0x8b, MSG_PROFESSION = 0x60;
const std::string KEY = std::string("NEWCHAR-KEY-16B!");

struct Flow {
    FakeGameServer server;
    UiStartRecord start = {};
    HGrDevice device = nullptr;
    uint32_t game = 0;
    uint32_t pregame = 0;
    uint32_t root = 0;

    Flow() {
        FrameTestCoreStart();
        UiLanguageRegisterTextFiles();  // the files are missing: empty texts
        PrSetMappingProc(UiPrefGetValueTable);
        PrInitialize();
        MissionCliStartup();
        UiContextCreate();
        UiStartKeepRecord(&start);
        // The network client's results reach the screens as the frame system's driver hands
        // them on (the core here runs without the driver).
        EventAddHandler(EVENT_APP, FrameOnAppEvent, 0);
        // The pages hold pictures and figures: a device of the recording back end.
        FakeDdiReset();
        device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        EXPECT_TRUE(device);
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceValidate(device);
        RandSeed(5, 7);
        EXPECT_TRUE(server.Connect());
        EXPECT_TRUE(FakeGameCreatePlayer(server, PLAYER, OWN_AGENT) && server.Sync());
        game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
        pregame = FrameGetChild(game, UI_GAME_CHILD_PREGAME);
        EXPECT_TRUE(pregame);
        // As the select screen hands creation an empty slot and the game root opens it: the
        // pre-game first makes its creation figure, which the preview dressing keeps in step.
        uint32_t select = FrameCreate(pregame, 0, PREGAME_CHILD_SELECT, FrameDefProc, nullptr, nullptr);
        FrameNotifyParent(select, PREGAME_SELECT_NOTIFY_ADD, nullptr, nullptr);
        FrameNotifyParent(select, PREGAME_SELECT_NOTIFY_CREATE, nullptr, nullptr);
        FrameSendMsg(pregame, UI_PREGAME_MSG_CREATE_STARTS, nullptr, nullptr);
        UiCharCreateParam param = {0, pregame};
        root = FrameCreate(game, FRAME_STYLE_FILL, UI_GAME_CHILD_CHAR_CREATE, CharCreateProc, &param, nullptr);
    }
    ~Flow() {
        FrameDestroy(game);
        UiContextDestroy();
        MissionCliShutdown();
        if (device) HandleClose(HandleOf(device));
        FrameTestCoreStop();
    }

    uint32_t Child(uint32_t code) const { return FrameGetChild(root, code); }
    void Click(uint32_t code) { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // A frame's worth of pacing for the context's held requests.
    void Tick() { IFrame::FrameBroadcast(FRAME_MSG_AFTER_TICK, nullptr, nullptr); }
    // The server confirms every profession the client asked for since the last call.
    void ConfirmProfessions() {
        ASSERT_TRUE(server.Sync());
        FakeGameMessage m;
        while (Pending(&m)) ASSERT_TRUE(FakeGameCreateProfession(server, OWN_AGENT, m.U32(1)) && server.Sync());
    }
    bool Pending(FakeGameMessage* m) {
        for (; m_read < server.Log().size(); ++m_read) {
            if (server.Log()[m_read].id == MSG_PROFESSION) {
                *m = server.Log()[m_read++];
                return true;
            }
        }
        return false;
    }
    // From the chapter page to the name page by Next, each page's request answered.
    void ToNamePage() {
        ConfirmProfessions();
        for (int i = 0; i < 5; ++i) {
            Click(CR_ROOT_CHILD_NEXT);
            Tick();
            ConfirmProfessions();
        }
    }
    void Type(const char16_t* text) {
        uint32_t creator = FrameGetChild(Child(CR_ROOT_CHILD_NAME), CR_NAME_CHILD_CREATOR);
        uint32_t edit = FrameGetChild(creator, UI_NAME_CREATOR_EDIT);
        ASSERT_TRUE(edit);
        for (; *text; ++text) {
            FrameCharMsg msg = {*text, 0, 0};
            IFrame::FrameSendRecord(IFrame::FrameFromId(edit), FRAME_MSG_CHAR, &msg, nullptr);
        }
    }
    // The create requests the client sent since the last call.
    std::vector<FakeGameMessage> Creates() {
        EXPECT_TRUE(server.Sync());
        std::vector<FakeGameMessage> out;
        for (; m_creates < server.Log().size(); ++m_creates)
            if (server.Log()[m_creates].id == MSG_CREATE) out.push_back(server.Log()[m_creates]);
        return out;
    }
    // Walks to the name page, names the character and presses Create.
    void Create(const char16_t* name) {
        ToNamePage();
        ASSERT_EQ(CrContextGetState(Context()), CREATE_STATE_NAME);
        Type(name);
        ASSERT_TRUE(FrameIsEnabled(Child(CR_ROOT_CHILD_CREATE)));
        Click(CR_ROOT_CHILD_CREATE);
    }
    CrContext* Context() const {
        CrContext* context = nullptr;
        FrameSendMsg(root, CR_ROOT_MSG_GET_CONTEXT, nullptr, &context);
        return context;
    }
    // The server made the character; it starts in the first mission the game can travel to.
    bool Made(const char16_t* name) {
        mission = 0;
        while (mission < MISSIONS && UiGameGetConnectKind(mission) == UI_CONNECT_KIND_NONE) ++mission;
        return mission < MISSIONS && FakeGameCreateMade(server, KEY, name, mission, std::string(64, '\x2a')) &&
               server.Sync();
    }
    uint32_t mission = MISSIONS;
    size_t m_read = 0;
    size_t m_creates = 0;
};

}  // namespace

TEST(CharCreateFlags, FollowTheModes) {
    const struct {
        uint32_t contextFlags;
        uint32_t sent;
    } cases[] = {
        {0, 0},
        {CR_FLAG_MODE_ICON0, 2},
        {CR_FLAG_MODE_ICON0 | CR_FLAG_MODE_ICON3, 3},
        {CR_FLAG_MODE_ICON3, 1},
        {CR_FLAG_SELF_FOUND, 4},
        {CR_FLAG_MODE_ICON0 | CR_FLAG_SELF_FOUND, 6},
        {CR_FLAG_MODE_ICON3 | CR_FLAG_SELF_FOUND, 5},
        {CR_FLAG_MODE_ICON0 | CR_FLAG_MODE_ICON3 | CR_FLAG_SELF_FOUND | CR_FLAG_SHOW_HEADGEAR, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contextFlags);
        EXPECT_EQ(CharCreateFlags(c.contextFlags), c.sent);
    }
}

namespace {

NetCharacterEntry Entry(const char16_t* name, uint32_t deleteMark = 0) {
    NetCharacterEntry e = {};
    e.deleteMark = deleteMark;
    for (uint32_t i = 0; name[i] && i < NET_CHARACTER_NAME_CHARS; ++i) e.name[i] = name[i];
    return e;
}

}  // namespace

// The new character's byte (its slot + 1) goes where its name sorts among the characters
// whose first record word is 0; the bytes of the others keep their places around it.
TEST(CharCreateOrder, InsertsTheNewSlotWhereTheNameSorts) {
    const struct {
        const char* trace;
        std::vector<uint8_t> old;
        std::vector<NetCharacterEntry> characters;
        const char16_t* name;
        uint32_t slot;
        std::vector<uint8_t> want;
    } cases[] = {
        {"no characters", {}, {}, u"Ayla", 4, {5}},
        {"sorts last", {2, 1}, {Entry(u"Bram"), Entry(u"Ayla")}, u"Zed", 2, {2, 1, 3}},
        {"sorts first", {2, 1}, {Entry(u"Bram"), Entry(u"Ayla")}, u"Aaron", 2, {3, 2, 1}},
        {"between", {2, 1}, {Entry(u"Cid"), Entry(u"Ayla")}, u"Bram", 2, {2, 3, 1}},
        {"a marked character takes no byte", {2, 1, 9}, {Entry(u"Cid"), Entry(u"Old", 1), Entry(u"Ayla")}, u"Bram", 2,
         {2, 3, 1}},
        {"a short stored order", {}, {Entry(u"Ayla")}, u"Zed", 0, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        EXPECT_EQ(CharCreateOrderInsert(c.old, c.characters, c.name, c.slot), c.want);
    }
}

// Create sends the name, the appearance word and the create flags and holds the screen; the
// server makes the character, the root asks to play it, and the answer 0 takes the game root
// into the world with it.
TEST(CharCreateFlow, CreatesAndEnters) {
    EXPECT_IN_CHILD({
        Flow f;
        ASSERT_TRUE(f.root);
        f.Create(u"Ayla Stone");
        std::vector<FakeGameMessage> sent = f.Creates();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Text(0), u"Ayla Stone");
        const uint32_t word = CrContextGetCurrentAppearance(f.Context());
        const std::string bytes = sent[0].fields[1].bytes;
        ASSERT_EQ(bytes.size(), 8u);
        EXPECT_EQ((uint32_t)(uint8_t)bytes[0] | (uint32_t)(uint8_t)bytes[1] << 8 | (uint32_t)(uint8_t)bytes[2] << 16 |
                      (uint32_t)(uint8_t)bytes[3] << 24,
                  word);
        EXPECT_EQ(bytes.substr(4), std::string(4, '\0'));
        EXPECT_EQ(sent[0].U32(2), 0u);  // no mode chosen
        EXPECT_FALSE(FrameIsEnabled(f.Child(CR_ROOT_CHILD_PREV)));
        EXPECT_FALSE(FrameIsEnabled(f.Child(CR_ROOT_CHILD_CREATE)));

        ASSERT_TRUE(f.Made(u"Ayla Stone"));
        EXPECT_TRUE(f.Child(CR_ROOT_CHILD_WAIT));
        EXPECT_EQ(std::u16string(PrGetString(PREF_STRING_SECURITY_CHARACTER_NAME)), u"Ayla Stone");
        uint32_t awaits = 0;
        FrameBroadcastMsg(UI_MSG_ASK_DISCONNECT, nullptr, &awaits);
        EXPECT_EQ(awaits, 1u);

        FakeGameCreatePlayAnswer(f.server, 0);
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_CHARACTER_SELECT));
        EXPECT_EQ(std::u16string(MissionCliGetCharacterName()), u"Ayla Stone");
        // The game root travels to the character's mission: the connection the creation map
        // holds takes it there through the party client.
        EXPECT_EQ(UiGameGetTravelTarget().kind, UI_TRAVEL_MISSION);
        EXPECT_EQ(UiGameGetTravelTarget().mission, f.mission);
        EXPECT_FALSE(f.Child(CR_ROOT_CHILD_WAIT));
    });
}

// The play answer 1 ends creation back at the login; any other is shown in the root's error
// box, whose closing ends creation the same way.
TEST(CharCreateFlow, PlayAnswersOtherThanEnter) {
    const struct {
        uint32_t answer;
        bool box;
    } cases[] = {{1, false}, {33, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // A child each: the network client's state is the process's.
        EXPECT_IN_CHILD({
            Flow f;
            f.Create(u"Bram Stone");
            ASSERT_TRUE(f.Made(u"Bram Stone"));
            const uint32_t pregame = FrameGetChild(f.game, UI_GAME_CHILD_PREGAME);
            FakeGameCreatePlayAnswer(f.server, c.answer);
            ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_CHARACTER_SELECT));
            EXPECT_NE(UiGameGetTravelTarget().mission, f.mission);
            if (c.box) {
                const uint32_t box = f.Child(CR_ROOT_CHILD_PLAY_ERROR);
                ASSERT_TRUE(box);
                EXPECT_FALSE(f.Child(CR_ROOT_CHILD_WAIT));
                FrameNotifyParent(FrameGetChild(box, 0), DLG_MSG_NOTIFY_OK, nullptr, nullptr);
            }
            // Back to the login: the game root opened a new pre-game in place of creation.
            EXPECT_NE(FrameGetChild(f.game, UI_GAME_CHILD_PREGAME), pregame);
            EXPECT_FALSE(FrameIsValid(f.root) && !FrameIsDestroying(f.root));
        });
    }
}

// A refused creation gives the screen back with the server's code in a box; confirming it
// sends the same request again, with the same name.
TEST(CharCreateFlow, AFailedCreateIsRetriedWithTheSameName) {
    EXPECT_IN_CHILD({
        Flow f;
        f.Create(u"Cid Stone");
        ASSERT_EQ(f.Creates().size(), 1u);
        ASSERT_TRUE(FakeGameCreateFailed(f.server, 25) && f.server.Sync());
        const uint32_t box = f.Child(CR_ROOT_CHILD_CREATE_ERROR);
        ASSERT_TRUE(box);
        EXPECT_TRUE(FrameIsEnabled(f.Child(CR_ROOT_CHILD_PREV)));
        EXPECT_TRUE(FrameIsEnabled(f.Child(CR_ROOT_CHILD_CREATE)));
        FrameNotifyParent(FrameGetChild(box, 0), DLG_MSG_NOTIFY_OK, nullptr, nullptr);
        std::vector<FakeGameMessage> again = f.Creates();
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].Text(0), u"Cid Stone");
        EXPECT_FALSE(FrameIsEnabled(f.Child(CR_ROOT_CHILD_CREATE)));
        // Closed instead, the box gives the screen back and sends nothing.
        ASSERT_TRUE(FakeGameCreateFailed(f.server, 29) && f.server.Sync());
        FrameNotifyParent(FrameGetChild(f.Child(CR_ROOT_CHILD_CREATE_ERROR), 0), DLG_MSG_NOTIFY_CANCEL, nullptr, nullptr);
        EXPECT_TRUE(f.Creates().empty());
        EXPECT_TRUE(FrameIsEnabled(f.Child(CR_ROOT_CHILD_CREATE)));
    });
}

// Cancel tells the game root, which leaves the creation map; when that connection ends the
// root answers that creation is being left, and the game root goes back to the pre-game's
// character select.
TEST(CharCreateFlow, CancelReturnsToTheCharacterSelect) {
    EXPECT_IN_CHILD({
        Flow f;
        f.Click(CR_ROOT_CHILD_CANCEL);
        uint32_t leaving = 0;
        FrameBroadcastMsg(UI_MSG_ASK_CREATE_WAITS, nullptr, &leaving);
        EXPECT_EQ(leaving, 1u);
        f.server.InjectResult(NET_RESULT_GAME_LOST, 0u);
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_GAME_LOST));
        EXPECT_FALSE(FrameGetChild(f.game, UI_GAME_CHILD_CHAR_CREATE));
        EXPECT_EQ(FrameGetChild(f.game, UI_GAME_CHILD_PREGAME), f.pregame);
        EXPECT_FALSE(FrameGetChild(f.game, UI_GAME_CHILD_ERROR_DISCONNECT));
    });
}

// The toggles are made again when the chapter changes; a box whose flag stays set shows
// checked, so the character is created with the modes the screen shows.
TEST(CharCreateFlow, TogglesShowTheFlagsAfterAChapterChange) {
    EXPECT_IN_CHILD({
        Flow f;
        f.ToNamePage();
        const uint32_t modes = f.Child(CR_ROOT_CHILD_MODES);
        ASSERT_TRUE(modes);
        auto checked = [&](uint32_t code) {
            uint32_t on = 0;
            FrameSendMsg(FrameGetChild(modes, code), CTL_BTN_MSG_GET_CHECKED, nullptr, &on);
            return on;
        };
        // Chapter 3: no chapter-1 toggle.
        ASSERT_TRUE(FrameGetChild(modes, CR_MODES_CHILD_MODE0));
        ASSERT_TRUE(FrameGetChild(modes, CR_MODES_CHILD_SELF_FOUND));
        EXPECT_FALSE(FrameGetChild(modes, CR_MODES_CHILD_CHAPTER1));
        FrameSendMsg(FrameGetChild(modes, CR_MODES_CHILD_MODE0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        FrameSendMsg(FrameGetChild(modes, CR_MODES_CHILD_SELF_FOUND), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(CrContextTestFlags(f.Context(), ~0u), CR_FLAG_MODE_ICON0 | CR_FLAG_SELF_FOUND);

        CrContextSetChapter(f.Context(), 1);
        ASSERT_TRUE(FrameGetChild(modes, CR_MODES_CHILD_CHAPTER1));
        EXPECT_EQ(checked(CR_MODES_CHILD_MODE0), 1u);
        EXPECT_EQ(checked(CR_MODES_CHILD_SELF_FOUND), 1u);
        EXPECT_EQ(checked(CR_MODES_CHILD_CHAPTER1), 0u);
        FrameSendMsg(FrameGetChild(modes, CR_MODES_CHILD_CHAPTER1), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(CrContextTestFlags(f.Context(), ~0u), CR_FLAG_MODE_ICON0 | CR_FLAG_SELF_FOUND | CR_FLAG_MODE_ICON3);

        // Chapter 2 clears the chapter-1 mode; the other two stay shown as set.
        CrContextSetChapter(f.Context(), 2);
        EXPECT_FALSE(FrameGetChild(modes, CR_MODES_CHILD_CHAPTER1));
        EXPECT_EQ(checked(CR_MODES_CHILD_MODE0), 1u);
        EXPECT_EQ(checked(CR_MODES_CHILD_SELF_FOUND), 1u);
        EXPECT_EQ(CrContextTestFlags(f.Context(), ~0u), CR_FLAG_MODE_ICON0 | CR_FLAG_SELF_FOUND);
    });
}

// A summary longer than a character record's fails the message in the mission client (the
// connection closes); the root never sees it, so its bound holds without reaching its assertion.
TEST(CharCreateFlow, AnOversizedSummaryNeverReachesTheRoot) {
    EXPECT_IN_CHILD({
        Flow f;
        f.Create(u"Dag Stone");
        ASSERT_TRUE(FakeGameCreateMade(f.server, KEY, u"Dag Stone", 0, std::string(65, '\x2a')));
        EXPECT_TRUE(f.server.WaitClosed());
        // The root stores the made character's name first thing; the game root may already
        // have taken it away for the lost connection.
        EXPECT_NE(std::u16string(PrGetString(PREF_STRING_SECURITY_CHARACTER_NAME)), u"Dag Stone");
        uint32_t awaits = 0;
        FrameBroadcastMsg(UI_MSG_ASK_DISCONNECT, nullptr, &awaits);
        EXPECT_EQ(awaits, 0u);
    });
}

// The pre-game camera by page: the overview on the first three pages until one of the last
// three has been seen, the character view on them afterwards.
TEST(CrStateCamera, StaysOnTheCharacterOnceTheLastPagesWereSeen) {
    bool sticky = false;
    std::vector<uint32_t> cameras;
    for (uint32_t page : {0u, 1u, 2u, 3u, 4u, 5u, 2u, 0u}) cameras.push_back(CrStateCameraFor(page, &sticky));
    EXPECT_EQ(cameras, (std::vector<uint32_t>{0, 0, 0, 2, 1, 3, 3, 3}));
}

// A left click on a step goes to its page; any other button does nothing.
TEST(CharCreateFlow, StepBarClicksGoToTheirPage) {
    EXPECT_IN_CHILD({
        Flow f;
        f.ConfirmProfessions();
        const uint32_t bar = f.Child(CR_ROOT_CHILD_STATE);
        ASSERT_TRUE(bar);
        auto press = [&](uint32_t step, uint32_t button) {
            FrameMouseMsg msg = {};
            msg.button = button;
            IFrame::FrameNotify(IFrame::FrameFromId(FrameGetChild(bar, step)), FRAME_NOTIFY_MOUSE_DOWN, &msg, nullptr);
        };
        press(3, 1);
        EXPECT_EQ(CrContextGetState(f.Context()), CREATE_STATE_CHAPTER_SELECTION);
        press(3, 0);
        EXPECT_EQ(CrContextGetState(f.Context()), CREATE_STATE_APPEARANCE);
        EXPECT_TRUE(FrameIsShown(f.Child(CR_ROOT_CHILD_APPEARANCE)));
        EXPECT_FALSE(FrameIsShown(f.Child(CR_ROOT_CHILD_CHAPTER)));
    });
}
