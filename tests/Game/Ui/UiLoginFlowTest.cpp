#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/Gr.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstStore.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/GcTestSupport.h"
#include "Game/Pref/Pref.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Account/ActFrLogin.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiStartRecord.h"
#include "support/CallLog.h"
#include "UiAuthTestSupport.h"
#include "support/InChild.h"
#include "support/fakes/FakeDdi.h"
#include "support/fakes/FakePortalWeb.h"

// The whole road from the login screen to the game: the game root's pre-game on the real
// network client against the fake authentication server, the web login answered as the web
// gate would. The player types the account and password and logs in; the server lists two
// characters; the select screen shows them; Play with the second one selects it on the
// server and the game root starts the travel with it.

using namespace GcTest;

namespace {

constexpr uint32_t T0 = 500000;
constexpr uint32_t TERRITORY = 2;
constexpr uint32_t LOGIN_SCREEN_DIALOG = 11;  // the login screen's child: its login dialog
constexpr uint32_t LOGIN_SCREEN_CHOOSE = 15;  // and its choice of the game account
constexpr uint16_t MSG_RESULT = 3, MSG_CHARACTER = 7, MSG_LOGIN_REPLY = 17, MSG_AUTH_DATA = 22;
constexpr uint16_t MSG_LOGIN = 56, MSG_SELECT = 10, MSG_ONLINE = 14, MSG_LANGUAGE = 22;
const std::string ACCOUNT_ID = "ACCOUNT-ID-16-BY";
const std::string AYLA_ID = "AYLA-CHAR-ID-16B";
const std::string BRAM_ID = "BRAM-CHAR-ID-16B";

// A character as the server keeps it: its summary is the shared codec's bytes.
FakeGcWriter Character(uint32_t transId, const std::string& id, const char16_t* name, uint32_t level,
                       uint32_t mission) {
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_CHAPTER] = 1;
    s.slot[CHAR_SUMMARY_LEVEL] = level;
    s.slot[CHAR_SUMMARY_MISSION] = mission;
    Array<uint8_t> bytes;
    CharSummaryEncode(s, &bytes);
    FakeGcWriter w(MSG_CHARACTER);
    w.U32(transId).Bytes(id).U32(0).Text(name).Counted(std::string((const char*)bytes.Ptr(), bytes.Count()));
    return w;
}

FakeGcWriter LoginReply(uint32_t transId, uint8_t eulaVersion) {
    FakeGcWriter w(MSG_LOGIN_REPLY);
    w.U32(transId).U32(TERRITORY).U32(0).Bytes(std::string(16, '\0')).Bytes(ACCOUNT_ID).Bytes(AYLA_ID);
    w.U32(0).Counted("", 4).Int(eulaVersion, 1).U32(0);
    return w;
}

// The client's next message with this id; the ids of the others before it are added to
// `passed`.
FakeGcMessage RequestOf(FakeGcServer* auth, uint32_t id, std::vector<uint32_t>* passed) {
    FakeGcMessage message = NextRequest(auth);
    while (message.id != id && !::testing::Test::HasFailure()) {
        passed->push_back(message.id);
        message = NextRequest(auth);
    }
    return message;
}

// The web gate's results, handed to the client as the web login hands them.
template <typename Record>
void PortalResult(uint32_t operation, const Record& record) {
    GcApiOnPortalEvent(operation, sizeof(record), &record, nullptr);
    FakeAppPump();
}

void Type(uint32_t field, const char16_t* text) {
    for (; *text; ++text) {
        FrameCharMsg msg = {*text, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
    }
}

std::u16string Name(const char16_t* name) {
    std::u16string s;
    for (uint32_t i = 0; name && i < NET_CHARACTER_NAME_CHARS && name[i]; ++i) s += name[i];
    return s;
}

// The game root on its login screen over a recording graphics device (the select screen's
// cards hold figures), the network client's results handed on as the frame system's driver
// hands them (the core here runs without the driver); LogIn types the account and password
// and clicks Log in.
struct LoginScreen {
    HGrDevice device = nullptr;
    UiStartRecord start = {};
    uint32_t game = 0, pregame = 0, screen = 0, dialog = 0;

    void Open() {
        EventAddHandler(EVENT_APP, FrameOnAppEvent, 0);
        FakeDdiReset();
        device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        ASSERT_TRUE(device);
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceValidate(device);
        UiStartKeepRecord(&start);
        game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
        pregame = FrameGetChild(game, UI_GAME_CHILD_PREGAME);
        ASSERT_TRUE(pregame);
        screen = FrameGetChild(pregame, PREGAME_CHILD_LOGIN);
        ASSERT_TRUE(screen);
        GcTest::Frame();
        dialog = FrameGetChild(screen, LOGIN_SCREEN_DIALOG);
        ASSERT_TRUE(dialog);
    }
    void LogIn() {
        const uint32_t control = FrameGetChild(FrameGetChild(dialog, ACT_DLG_LOGIN_HOST), 0);
        ASSERT_TRUE(control);
        Type(FrameGetChild(control, ACT_CTL_LOGIN_EDIT_ACCOUNT), u"me@example.com");
        Type(FrameGetChild(control, ACT_CTL_LOGIN_EDIT_PASSWORD), u"hunter2");
        FrameSendMsg(FrameGetChild(dialog, ACT_DLG_LOGIN_BTN_LOGIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }
    ~LoginScreen() {
        if (game) FrameDestroy(game);
        if (device) HandleClose(HandleOf(device));
    }
};

}  // namespace

TEST(UiLoginFlow, FromTheLoginScreenToTheGameWithTheSecondCharacter) {
    EXPECT_IN_CHILD({
        UiAuthSession session(T0);
        FakeGcServer& auth = session.auth;
        const uint32_t mission = ServedMission();
        ASSERT_LT(mission, UI_DISTRICT_MISSION_NONE);
        // The game root opens the pre-game on its login screen; the player logs in.
        LoginScreen screen;
        screen.Open();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const uint32_t pregame = screen.pregame;
        CallLogTake();
        screen.LogIn();
        ASSERT_TRUE(g_fakePortalPassword);
        EXPECT_EQ(std::u16string(g_fakePortalPassword), u"hunter2");

        // The web gate logs the account in and hands out the game account's token.
        PortalResult(PORTAL_NOTIFY_LOGIN, PortalWebError{});
        const char16_t* aliases[1] = {u"MeAccount"};
        PortalResult(PORTAL_NOTIFY_GAME_ACCOUNTS, PortalWebAccountsResult{{}, aliases, 1});
        PortalWebTokenResult token{{}, {}};
        token.token.data1 = 0x70707070;
        PortalResult(PORTAL_NOTIFY_TOKEN, token);
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"PortalWebLogin(me@example.com)",
                                                          "PortalWebGetGameAccounts(tv1)",
                                                          "PortalWebGetToken(tv1,MeAccount)"}));

        // The authentication server: the login, two characters, the account, its stored
        // preferences, the result.
        const FakeGcMessage login = NextRequest(&auth);
        ASSERT_EQ(login.id, MSG_LOGIN);
        const uint32_t transId = login.values[0];
        ASSERT_TRUE(auth.Send(Character(transId, AYLA_ID, u"Ayla", 12, mission)));
        ASSERT_TRUE(auth.Send(Character(transId, BRAM_ID, u"Bram", 20, mission)));
        ASSERT_TRUE(auth.Send(LoginReply(transId, (uint8_t)ConstEulaGet(TERRITORY)->version)));
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_AUTH_DATA).U32(transId).Counted("")));  // no stored preferences
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_RESULT).U32(transId).U32(0)));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN));
        // The saved login is forgotten (the player did not ask to keep it); then the
        // pre-game hands the account to the game root, which opens the select screen.
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_SAVED_LOGIN_DELETED));
        GcTest::Frame();
        const uint32_t select = FrameGetChild(pregame, PREGAME_CHILD_SELECT);
        ASSERT_TRUE(select);
        ASSERT_GE(UiPregameGetSlotCount(), 2u);
        std::vector<std::u16string> listed;
        for (uint32_t i = 0; i < UiPregameGetSlotCount(); ++i)
            if (const char16_t* name = UiPregameGetSlotName(i); name && name[0]) listed.push_back(Name(name));
        EXPECT_EQ(listed, (std::vector<std::u16string>{u"Ayla", u"Bram"}));
        // The game root took the account record itself: its login name.
        EXPECT_EQ(std::u16string(MissionCliGetAccountName()), u"MeAccount");

        // Play with Bram, who is not the account's current character: the server selects him.
        FrameSendMsg(select, UI_CH_SELECT_MSG_PLAY_NAME, (void*)u"Bram", nullptr);
        std::vector<uint32_t> passed;
        FakeGcMessage chosen = RequestOf(&auth, MSG_SELECT, &passed);
        ASSERT_EQ(chosen.id, MSG_SELECT);
        EXPECT_EQ(passed, (std::vector<uint32_t>{MSG_LANGUAGE}));  // the account's language, at the list
        EXPECT_EQ(chosen.texts, (std::vector<std::u16string>{u"Bram"}));
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_RESULT).U32(chosen.values[0]).U32(0)));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_CHARACTER_SELECT));
        GcTest::Frame();

        // The game root plays him: the mission client has his name, the player is shown
        // playing, and the travel to his mission is under way.
        EXPECT_EQ(Name(MissionCliGetCharacterName()), u"Bram");
        EXPECT_EQ(FriendGetStatus(), 1u);
        EXPECT_TRUE(FrameGetChild(screen.game, UI_GAME_CHILD_CONNECTING_TRAVEL));
        // The friend status goes to the server: playing.
        FakeGcMessage online = NextRequest(&auth);
        EXPECT_EQ(online.id, MSG_ONLINE);
        EXPECT_EQ(online.values, (std::vector<uint32_t>{1}));

    });
}

// The web login finds two game accounts for the login: the login screen asks which one, the
// web login goes on with the chosen one, and the authentication server logs it in.
TEST(UiLoginFlow, SeveralGameAccountsAskWhichOne) {
    EXPECT_IN_CHILD({
        UiAuthSession session(T0);
        FakeGcServer& auth = session.auth;
        const uint32_t mission = ServedMission();
        ASSERT_LT(mission, UI_DISTRICT_MISSION_NONE);
        LoginScreen screen;
        screen.Open();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const uint32_t pregame = screen.pregame, loginScreen = screen.screen, dialog = screen.dialog;
        CallLogTake();
        screen.LogIn();
        PortalResult(PORTAL_NOTIFY_LOGIN, PortalWebError{});
        const char16_t* aliases[2] = {u"Main", u"Alt"};
        PortalResult(PORTAL_NOTIFY_GAME_ACCOUNTS, PortalWebAccountsResult{{}, aliases, 2});
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN));

        // The choice: both names, sorted; the player picks "Main" (second in the list).
        const uint32_t choose = FrameGetChild(loginScreen, LOGIN_SCREEN_CHOOSE);
        ASSERT_TRUE(choose);
        EXPECT_FALSE(FrameIsShown(dialog));
        const uint32_t list = CtlViewGetPage(FrameGetChild(choose, ACT_CHOOSE_ACCT_LIST));
        uint32_t first = 0, firstCode = 0, second = 0, secondCode = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &firstCode);
        CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, firstCode, &second, &secondCode);
        ASSERT_TRUE(second);
        EXPECT_EQ(firstCode, 1u);  // "Alt"
        EXPECT_EQ(secondCode, 0u);  // "Main"
        CtlFrameListSelect(list, secondCode);
        FrameSendMsg(FrameGetChild(choose, ACT_CHOOSE_ACCT_BTN_LOGIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_FALSE(FrameGetChild(loginScreen, LOGIN_SCREEN_CHOOSE));
        PortalWebTokenResult token{{}, {}};
        token.token.data1 = 0x70707070;
        PortalResult(PORTAL_NOTIFY_TOKEN, token);
        EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"PortalWebLogin(me@example.com)",
                                                          "PortalWebGetGameAccounts(tv1)",
                                                          "PortalWebGetToken(tv1,Main)"}));

        const FakeGcMessage login = NextRequest(&auth);
        ASSERT_EQ(login.id, MSG_LOGIN);
        const uint32_t transId = login.values[0];
        ASSERT_TRUE(auth.Send(Character(transId, AYLA_ID, u"Ayla", 12, mission)));
        ASSERT_TRUE(auth.Send(LoginReply(transId, (uint8_t)ConstEulaGet(TERRITORY)->version)));
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_AUTH_DATA).U32(transId).Counted("")));
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_RESULT).U32(transId).U32(0)));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_SAVED_LOGIN_DELETED));
        GcTest::Frame();
        EXPECT_TRUE(FrameGetChild(pregame, PREGAME_CHILD_SELECT));
        EXPECT_EQ(std::u16string(MissionCliGetAccountName()), u"Main");
    });
}
