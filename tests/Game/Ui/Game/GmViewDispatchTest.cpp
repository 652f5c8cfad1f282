#include "Game/Ui/Game/GmView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTreePart.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Game/Ui/Game/AgentText/AtName.h"
#include "Game/Ui/Game/GmAgentDialogue.h"
#include "Game/Ui/UiPlacementContainer.h"
#include "Game/Ui/Game/GmAnim.h"
#include "Game/Ui/Game/GmCamContext.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmCamModeNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeOptNeighbours.h"
#include "support/fakes/FakeSkDlgReads.h"
#include "support/fakes/FakeSkListReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"
#include "Game/Pref/Pref.h"
#include "Game/Friend/Friend.h"
#include "Game/Ui/Game/GmPerson.h"
#include "Game/Ui/UiIcon.h"
#include "Base/Rtl/Handle.h"
#include "Game/Ui/Game/GmViewTestHooks.h"

// The game view's UI codes beyond the per-agent frames: chat notices, the error line, the
// queries and preferences it answers, the post-processing presets, and what its end leaves
// behind, through the UI services harness and the fakes of the clients below.

namespace {

struct View {
    CFrameDriverHarness h;
    uint32_t view = 0;
    View() {
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        CallLogTake();
    }
    ~View() {
        if (view) FrameDestroy(view);
        UiContextDestroy();
    }
};

void Reset() {
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeUiPrefWindows = {};
    g_fakeGmView = {};
    g_fakeOpt = {};
    CallLogTake();
}

// The records of the rows.
uint32_t s_feature5[1] = {5}, s_feature44[1] = {44}, s_feature7[1] = {7}, s_feature132[1] = {132};
PartyCliResultNote s_partyNotice = {3, nullptr}, s_partyNoticeSilent = {3, nullptr};
uint32_t s_search9[1] = {9}, s_search10[1] = {10};
GuildCliInvite s_invite = {}, s_inviteOddKind = {};
struct PostEffect {
    uint32_t preset;
    float strength;
} s_post0 = {0, 0.5f}, s_post1 = {1, 0.5f}, s_postOff = {3, 0.0f}, s_post9 = {9, 1.0f};
PrNotify s_otherPref = {40, 1};
uint32_t s_bagSlot2[3] = {1, 2, 77}, s_bagSlot8[3] = {1, 8, 77};
uint32_t s_itemOnAgent[2] = {7, 5}, s_noItem[2] = {0, 5}, s_noAgent[2] = {7, 0};

struct Row {
    const char* what;
    uint32_t code;
    const void* p1;
    bool postProc;      // post-processing available
    const char* calls;  // what the fakes were told; a trailing "*" stands for a chat line's text
    const char* error;  // a part of the Error line, or null for none
};
// clang-format off
const Row ROWS[] = {
    {"account unlock",            0x10000001, s_feature5,   false, "CommShow 10 *", nullptr},
    {"unlock of a kind at 0",     0x10000001, s_feature44,  false, "", nullptr},
    {"feature of no kind",        0x10000001, s_feature7,   false, "", nullptr},
    {"feature past the table",    0x10000001, s_feature132, false, "", "account feature 132"},
    {"party notice",              0x10000119, &s_partyNotice, false, "CommShow 7 *", nullptr},
    {"party notice without text", 0x10000119, &s_partyNoticeSilent, false, "", nullptr},
    {"party search added",        0x10000137, s_search9,    false, "CommShow 10 *", nullptr},
    {"party search not known",    0x10000137, s_search10,   false, "", "party search 10"},
    {"guild invitation",          0x100000d5, &s_invite,    false, "CommShow 10 *", nullptr},
    {"invitation of no kind",     0x100000d5, &s_inviteOddKind, false, "", nullptr},
    {"preset 0 grows linearly",   0x10000034, &s_post0,     true,
        "PostAmounts(0.3,1.005); PostTint(0.375,FF5C00,1); PostWarp(0.0075,3.4,2); PostFadeIn(1)", nullptr},
    {"preset 1 by the square",    0x10000034, &s_post1,     true,
        "PostAmounts(0.2,1.005); PostTint(0,FFFFFF,1); PostWarp(0.01,0.7576,1); PostFadeIn(1)", nullptr},
    {"strength 0 fades out",      0x10000034, &s_postOff,   true,  "PostFadeOut(1)", nullptr},
    {"preset past the table",     0x10000034, &s_post9,     true,  "", "preset 9"},
    {"no post-processing",        0x10000034, &s_post1,     false, "", nullptr},
    {"record missing",            0x10000034, nullptr,      true,  "", "without its record"},
    {"defeat darkens the world",  0x1000008d, nullptr,      true,
        "PostTint(0,000000,0.4); PostFadeIn(4); Sound(265625,65)*", nullptr},
    {"revival lifts it",          0x1000008e, nullptr,      true,  "PostFadeOut(1); Sound(265626,65)*", nullptr},
    {"defeat without post-processing", 0x1000008d, nullptr, false, "Sound(265625,65)*", nullptr},
    {"other flag preference",     0x10000141, &s_otherPref, false, "", nullptr},
    {"bag slot past the table",   0x100000e3, s_bagSlot8,   false, "", nullptr},
    {"item used on an agent",     0x100001a2, s_itemOnAgent, false, "", nullptr},
    {"item gone",                 0x100001a2, s_noItem,     false, "", "item 0 on agent 5"},
    {"agent gone",                0x100001a2, s_noAgent,    false, "", "item 7 on agent 0"},
    {"salvage finished",          0x10000100, nullptr,      false, "Salvage79", nullptr},
    {"salvage finished (second)", 0x10000101, nullptr,      false, "Salvage79", nullptr},
    {"a gadget's interaction",    0x100000a4, nullptr,      false, "", nullptr},
};
// clang-format on

std::string Calls() {
    std::string out;
    for (const std::string& call : CallLogTake()) out += (out.empty() ? "" : "; ") + call;
    return out;
}

}  // namespace

// The client modules' notices in, the chat line or the post-processing call out; the values
// the view has no row for logged and dropped.
TEST(GmViewDispatch, NoticesAndEffectsByCode) {
    Reset();
    g_fakeUi.features[5] = 2;
    PartyCliSearchParty search = {};
    search.searchId = 9;
    // A name that fills its field has no terminator of its own.
    for (uint32_t i = 0; i < PARTY_SEARCH_NAME_UNITS; ++i) search.name[i] = u'a';
    g_fakeGmView.search = &search;
    s_partyNotice.text = TextCode(100);
    memcpy(s_invite.guildName, u"Guild", sizeof(u"Guild"));
    s_inviteOddKind.kind = 3;
    View v;
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.what);
        g_fakeOpt.postProcRunning = row.postProc;
        CLogCapture log;
        FrameBroadcastMsg(row.code, (void*)row.p1, nullptr);
        const std::string calls = Calls(), expected = row.calls;
        const size_t fixed = !expected.empty() && expected.back() == '*' ? expected.size() - 1 : std::string::npos;
        EXPECT_EQ(calls.substr(0, fixed), expected.substr(0, fixed));
        if (row.error) EXPECT_TRUE(log.Contains(row.error));
        else EXPECT_FALSE(log.Contains("GmView"));
    }
}

// The search entry's name is cut at its field, never read past it.
TEST(GmViewDispatch, PartySearchNameStaysInItsField) {
    Reset();
    PartyCliSearchParty search = {};
    search.searchId = 9;
    for (uint32_t i = 0; i < PARTY_SEARCH_NAME_UNITS; ++i) search.name[i] = u'a';
    search.value7 = 0x00620062;  // "bb" right behind the name
    g_fakeGmView.search = &search;
    View v;
    FrameBroadcastMsg(0x10000137, s_search9, nullptr);
    const std::string line = Calls();
    EXPECT_NE(line.find(std::string(PARTY_SEARCH_NAME_UNITS, 'a')), std::string::npos);
    EXPECT_EQ(line.find('b'), std::string::npos);
}

// The queries answer through p2; the flag preferences and window places follow the player's
// changes while the view stands.
TEST(GmViewDispatch, QueriesAndPreferences) {
    Reset();
    g_fakeUiPrefs.flags[21] = 1;
    g_fakeUiPrefs.flags[23] = 1;
    constexpr uint32_t CHAT = 13, CHAT_WINDOW_PREF = 4;
    g_fakeUiPrefWindows.windows[CHAT_WINDOW_PREF] = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    View v;
    uint32_t suppressed = 7;
    FrameBroadcastMsg(0x100001a0, nullptr, &suppressed);
    EXPECT_EQ(suppressed, 0u);
    GmViewCustomizeInfo info = {};
    FrameBroadcastMsg(0x1000016e, nullptr, &info);
    EXPECT_EQ(info.view, v.view);
    EXPECT_EQ(info.count, 29u);
    EXPECT_EQ(info.tail, 147u);
    {
        CLogCapture log;
        FrameBroadcastMsg(0x1000016e, nullptr, nullptr);
        FrameBroadcastMsg(0x100001a0, nullptr, nullptr);
        EXPECT_TRUE(log.Contains("query 0x1000016e without a place"));
        EXPECT_TRUE(log.Contains("query 0x100001a0 without a place"));
    }

    // The vendor's bag choice is kept for the slots it has a preference for.
    FrameBroadcastMsg(0x100000e3, s_bagSlot2, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.flags[63], 1u);

    // The view's flags follow the preferences of clicks and names.
    EXPECT_EQ(GmViewTestGetFlags() & 0x4480, 0u);
    PrSetFlag(21, 0);
    PrSetFlag(89, 1);
    EXPECT_EQ(GmViewTestGetFlags() & 0x4480, 0x4080u);
    PrSetFlag(21, 1);
    PrSetFlag(23, 0);
    EXPECT_EQ(GmViewTestGetFlags() & 0x4480, 0x4400u);

    // A HUD window's place changed: that window follows it.
    g_fakeUiPrefWindows.windows[CHAT_WINDOW_PREF] = {0, 0, 0, 0, 0};
    FrameBroadcastMsg(0x10000143, &s_otherPref, nullptr);  // not a HUD window's preference
    EXPECT_TRUE(FrameIsShown(FrameGetChild(v.view, CHAT)));
    PrNotify chatWindow = {CHAT_WINDOW_PREF, 0};
    FrameBroadcastMsg(0x10000143, &chatWindow, nullptr);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(v.view, CHAT)));
    EXPECT_NE(GmViewGetHideReasons(CHAT) & (1u << GM_VIEW_SHOW_CUSTOMIZE), 0u);
}

// An error line stands in red over the world with its sound, gives way to the next one, and
// fades out after 1.5 s; gone after 3 s.
TEST(GmViewDispatch, ErrorLineShowsFadesAndGoes) {
    Reset();
    View v;
    constexpr uint32_t ERROR_LINE = 4;
    struct {
        uint32_t channel;
        const char16_t* text;
    } error = {7, TextCode(100)}, other = {3, TextCode(100)};
    FrameBroadcastMsg(0x1000007f, &other, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, ERROR_LINE), 0u);
    CallLogTake();
    FrameBroadcastMsg(0x1000007f, &error, nullptr);
    const uint32_t first = FrameGetChild(v.view, ERROR_LINE);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(IFrame::FrameGetDepthLayer(IFrame::FrameFromId(first)), 1);
    EXPECT_EQ(Calls().substr(0, 13), "Sound(230194,");
    auto run = [&v](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 100) v.h.Run(100);
    };
    run(1000);
    FrameBroadcastMsg(0x1000007f, &error, nullptr);
    const uint32_t second = FrameGetChild(v.view, ERROR_LINE);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    run(1400);  // the first line's timer went with it
    EXPECT_EQ(FrameGetChild(v.view, ERROR_LINE), second);
    run(1000);  // fading
    EXPECT_EQ(FrameGetChild(v.view, ERROR_LINE), second);
    run(1000);
    EXPECT_EQ(FrameGetChild(v.view, ERROR_LINE), 0u);
}

// The line carries other players' names: its resolved text is shown as it stands.
TEST(GmViewDispatch, ErrorLineShowsMarkupAsItStands) {
    Reset();
    View v;
    struct {
        uint32_t channel;
        const char16_t* text;
    } error = {7, TextCode(100)};
    FrameBroadcastMsg(0x1000007f, &error, nullptr);
    const uint32_t line = FrameGetChild(v.view, 4);
    ASSERT_NE(line, 0u);
    const char16_t injected[] = u"Ann: <a=1>click</a>";
    FrameTextResolvedMsg resolved = {0, injected};
    IFrame::FrameSendRecord(IFrame::FrameFromId(line), FRAME_MSG_TEXT_RESOLVED, &resolved, nullptr);
    Array<char16_t> shown;
    CtlTextMlGetText(line, &shown);
    EXPECT_EQ(CallLogUtf8(shown.Ptr()), "<quote=19>Ann: <a=1>click</a>");
}

// The view's end plays the leaving sound (not for an observer) and resets the chat log,
// which stays for the next view's delivery.
TEST(GmViewDispatch, DestroyPlaysTheLeavingSoundAndResetsTheChatLog) {
    for (bool observer : {false, true}) {
        SCOPED_TRACE(observer);
        Reset();
        g_fakeUi.observer = observer;
        View v;
        FrameDestroy(v.view);
        v.view = 0;
        const std::string calls = Calls();
        EXPECT_EQ(calls.find("Sound(265626,65)") != std::string::npos, !observer);
        EXPECT_NE(calls.find("ChatReset"), std::string::npos);
        EXPECT_EQ(calls.find("ChatClear"), std::string::npos);
    }
}

// Players' speech becomes a bubble over their agent, badges reach its name tag, and party
// members are remembered as met; a player id past the character client's table is dropped.
TEST(GmViewDispatch, PlayersSpeechBadgesAndMembers) {
    Reset();
    g_fakeUi.map = MISSION_MAP_GAME;
    g_fakeGmView.playerAgent = 5;
    g_fakeGmKeys.agentPlayers[5] = 2;  // the tag checks that a badge is its agent's player's
    View v;
    constexpr uint32_t BUBBLE = 0x2000005, TAG = 0x3000005;
    CharCliNoteText82 emote = {3, TextCode(100), 2}, whisper = {14, TextCode(100), 2},
                      farPlayer = {1, TextCode(100), 0x10000};
    FrameBroadcastMsg(0x10000082, &whisper, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, BUBBLE), 0u);
    g_fakeGmView.missionFlags = 0x40000;  // this mission keeps speech to chat
    FrameBroadcastMsg(0x10000082, &emote, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, BUBBLE), 0u);
    g_fakeGmView.missionFlags = 0;
    FrameBroadcastMsg(0x10000082, &emote, nullptr);
    EXPECT_NE(FrameGetChild(v.view, BUBBLE), 0u);

    AtNameNote name = {5, 1, 1, u"", 0, 0, 0, 0, nullptr, 0, 0};
    FrameBroadcastMsg(0x10000019, &name, nullptr);
    FramePushClass(FrameGetChild(v.view, TAG), CFrameHarness::Proc(0), 0);
    v.h.Frames().LogOnly({0x10000067});
    CallLogTake();
    uint32_t badge[3] = {2, 1, 4};
    FrameBroadcastMsg(0x10000067, badge, nullptr);
    const std::string told = Calls();
    EXPECT_EQ(told.substr(0, 2), "A ");
    EXPECT_NE(told.find("msg 268435559"), std::string::npos);

    uint32_t member = 2;
    struct {
        uint32_t party;
        const uint32_t* row;
    } added = {1, &member};
    FrameBroadcastMsg(0x10000123, &added, nullptr);
    EXPECT_EQ(Calls(), "Remember(2,3)");

    CLogCapture log;
    FrameBroadcastMsg(0x10000082, &farPlayer, nullptr);
    uint32_t farBadge[3] = {0x10000, 1, 4};
    FrameBroadcastMsg(0x10000067, farBadge, nullptr);
    member = 0x10000;
    FrameBroadcastMsg(0x10000123, &added, nullptr);
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(log.Contains("UI message 0x10000082 names player 65536"));
    EXPECT_TRUE(log.Contains("UI message 0x10000067 names player 65536"));
    EXPECT_TRUE(log.Contains("UI message 0x10000123 names player 65536"));
    g_fakeGmKeys.agentPlayers.erase(5);
}

// Examine mode is the game masters': a toggle with its chat line, and the target examined by
// a chat command; nothing for other players or without a target.
TEST(GmViewDispatch, ExamineModeForGameMastersOnly) {
    Reset();
    View v;
    FrameBroadcastMsg(0x10000197, nullptr, nullptr);
    g_fakeGmView.target = 42;
    FrameBroadcastMsg(0x10000196, nullptr, nullptr);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(GmViewTestGetFlags() & 0x8, 0u);
    g_fakeUi.gameMaster = true;
    FrameBroadcastMsg(0x10000197, nullptr, nullptr);
    EXPECT_EQ(GmViewTestGetFlags() & 0x8, 0x8u);
    EXPECT_EQ(Calls(), "CommShow 10 8{\"Examine mode enabled.\"}");
    FrameBroadcastMsg(0x10000197, nullptr, nullptr);
    EXPECT_EQ(Calls(), "CommShow 10 8{\"Examine mode disabled.\"}");
    FrameBroadcastMsg(0x10000196, nullptr, nullptr);
    EXPECT_EQ(Calls(), "Send(/.examine 42)");
    g_fakeGmView.target = 0;
    FrameBroadcastMsg(0x10000196, nullptr, nullptr);
    EXPECT_EQ(Calls(), "");
}

// The animation monitor is the game masters': the first record makes it (child 0) with its
// row; another player's view makes none.
TEST(GmViewDispatch, AnimationMonitorForGameMastersOnly) {
    Reset();
    View v;
    std::u16string text = TextCode(100);
    GmAnimRecord record = {7, text.c_str(), text.c_str(), text.c_str()};
    FrameBroadcastMsg(UI_MSG_ANIM_MONITOR, &record, nullptr);
    EXPECT_FALSE(FrameGetChild(v.view, 0));
    g_fakeUi.gameMaster = true;
    FrameBroadcastMsg(UI_MSG_ANIM_MONITOR, &record, nullptr);
    const uint32_t monitor = FrameGetChild(v.view, 0);
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(FrameIsShown(monitor));
    EXPECT_TRUE(CtlFrameListGetItemFrameId(GmAnimGetList(monitor), 7));
}

// The HUD's queues take the notices: a notify text line by the address of its text (the
// quest's named notice the same way), a hint once by its id (never while the player hides the
// hints); a line without text, a quest without a name and a record-less hint go nowhere.
TEST(GmViewDispatch, NoticesAndHintsQueueOnTheHud) {
    Reset();
    constexpr uint32_t HINTS = 106, NOTIFY = 107, HINTS_PREF = 13;
    g_fakeUiPrefWindows.windows[HINTS_PREF] = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    View v;
    FramePushClass(FrameGetChild(v.view, HINTS), CFrameHarness::Proc(0), 0);
    FramePushClass(FrameGetChild(v.view, NOTIFY), CFrameHarness::Proc(1), 0);
    v.h.Frames().LogOnly({90});
    const std::string hints = "A " + std::to_string(FrameGetChild(v.view, HINTS)),
                      notify = "B " + std::to_string(FrameGetChild(v.view, NOTIFY));

    const char16_t* line = TextCode(100);
    FrameBroadcastMsg(0x100000a2, &line, nullptr);
    EXPECT_EQ(Calls(), notify + " msg 90");
    const char16_t* empty = u"";
    {
        CLogCapture log;
        FrameBroadcastMsg(0x100000a2, &empty, nullptr);
        FrameBroadcastMsg(0x100000a2, nullptr, nullptr);
        EXPECT_TRUE(log.Contains("notify text without its text"));
        EXPECT_TRUE(log.Contains("0x100000a2 without its record"));
    }
    EXPECT_EQ(Calls(), "");
    uint32_t quest[7] = {4, 0, 0, 0, 0, 0, 0};
    FrameBroadcastMsg(0x1000014e, quest, nullptr);  // a quest without a name
    EXPECT_EQ(Calls(), "");
    g_fakeGmView.questName = u"Quest";
    FrameBroadcastMsg(0x1000014e, quest, nullptr);
    EXPECT_EQ(Calls(), notify + " msg 90");

    CharCliNoteHint hint = {};
    hint.hintId = 7;
    hint.durationMs = 1000;
    FrameBroadcastMsg(0x100000e1, &hint, nullptr);
    EXPECT_EQ(Calls(), hints + " msg 90");
    FrameBroadcastMsg(0x100000e1, &hint, nullptr);  // already queued
    EXPECT_EQ(Calls(), "");
    GmViewSetControlShown(v.view, HINTS, false, GM_VIEW_SHOW_CUSTOMIZE);
    hint.hintId = 8;
    FrameBroadcastMsg(0x100000e1, &hint, nullptr);
    EXPECT_EQ(Calls(), "");
}

// An agent's dialogue goes to one of the two dialogue queues by its last word, the main one
// with the portrait on the right, under the agent's code and with the speaker's name as title;
// with that queue hidden by the player the speech goes to the chat log instead.
const char16_t s_dialogueName[] = u"\x0108\x0107" u"Ann\x0001", s_dialogueText[] = u"\x0108\x0107" u"Hello\x0001";
TEST(GmViewDispatch, NpcDialoguesQueueByKindOrGoToChatWhenHidden) {
    Reset();
    constexpr uint32_t OTHER = 103, MAIN = 104, AGENT = 42, OTHER_PREF = 0, MAIN_PREF = 1;
    g_fakeUiPrefWindows.windows[OTHER_PREF] = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    g_fakeUiPrefWindows.windows[MAIN_PREF] = {PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
    View v;
    FramePushClass(FrameGetChild(v.view, OTHER), CFrameHarness::Proc(0), 0);
    FramePushClass(FrameGetChild(v.view, MAIN), CFrameHarness::Proc(1), 0);
    const uint32_t listener = FrameCreate(0, 0, 77, CFrameHarness::Proc(2), nullptr, nullptr);
    FrameSubscribeMsg(listener, 0x10000080);
    std::vector<std::string> queued;
    for (int i : {0, 1})
        v.h.Frames().On(i, 90, [&, i](const FrameMsgHdr*, void* p1, void*) {
            const UiPlacementItem* item = (const UiPlacementItem*)p1;
            const GmAgentDialogueParam* d = (const GmAgentDialogueParam*)item->createParam;
            queued.push_back(std::to_string(i ? MAIN : OTHER) + " style " + std::to_string(item->style) + " code " +
                             std::to_string(item->childCode) + " agent " + std::to_string(d->agent) +
                             (d->title == s_dialogueName && d->text == s_dialogueText ? " texts" : " ?") +
                             (d->durationMs ? " timed" : " read"));
        });
    std::vector<uint32_t> spoken;
    v.h.Frames().On(2, 0x10000080, [&](const FrameMsgHdr*, void* p1, void*) {
        const CharCliNoteText80* s = (const CharCliNoteText80*)p1;
        spoken.push_back(s->b);
        spoken.push_back(s->a);
        spoken.push_back(s->zero);
    });
    CharCliNoteNamedText main = {AGENT, s_dialogueName, s_dialogueText, 0, 0},
                         other = {AGENT, s_dialogueName, s_dialogueText, 0, 2};
    FrameBroadcastMsg(0x1000000c, &main, nullptr);
    FrameBroadcastMsg(0x1000000c, &other, nullptr);
    EXPECT_EQ(queued, (std::vector<std::string>{"104 style 4096 code 42 agent 42 texts read",
                                                  "103 style 0 code 42 agent 42 texts read"}));
    EXPECT_TRUE(spoken.empty());

    queued.clear();
    GmViewSetControlShown(v.view, MAIN, false, GM_VIEW_SHOW_CUSTOMIZE);
    FrameBroadcastMsg(0x1000000c, &main, nullptr);
    EXPECT_TRUE(queued.empty());
    EXPECT_EQ(spoken, (std::vector<uint32_t>{11, AGENT, 0}));
    FrameDestroy(listener);
}

// Control of a character handed over after the HUD was built: the skill bar, told agent 0 at
// the build, is told the controlled agent.
TEST(GmViewDispatch, SkillBarFollowsTheControlledAgent) {
    Reset();
    constexpr uint32_t SKILL_BAR = 112;
    View v;
    const uint32_t bar = FrameGetChild(v.view, SKILL_BAR);
    ASSERT_NE(bar, 0u);
    FramePushClass(bar, CFrameHarness::Proc(0), 0);
    std::vector<uint32_t> told;
    v.h.Frames().On(0, 86, [&](const FrameMsgHdr*, void* p1, void*) { told.push_back((uint32_t)(uintptr_t)p1); });
    g_fakeUi.controlled = 5;
    uint32_t player = 3;
    FrameBroadcastMsg(0x10000021, &player, nullptr);
    EXPECT_EQ(told, std::vector<uint32_t>{5});
}

// The effects and upkeep monitors and the status bars, told agent 0 at the build, follow the
// controlled character too.
TEST(GmViewDispatch, MonitorsAndStatusBarsFollowTheControlledAgent) {
    Reset();
    View v;
    const uint32_t codes[] = {77, 114, 119, 120};
    std::vector<uint32_t> told;
    for (int i = 0; i < 4; ++i) {
        const uint32_t child = FrameGetChild(v.view, codes[i]);
        ASSERT_NE(child, 0u) << codes[i];
        FramePushClass(child, CFrameHarness::Proc(i), 0);
        v.h.Frames().On(i, 85, [&, i](const FrameMsgHdr*, void* p1, void*) {
            told.push_back(codes[i] * 100 + (uint32_t)(uintptr_t)p1);
        });
    }
    g_fakeUi.controlled = 5;
    uint32_t player = 3;
    FrameBroadcastMsg(0x10000021, &player, nullptr);
    EXPECT_EQ(told, (std::vector<uint32_t>{7705, 11405, 11905, 12005}));
}

// The skill lists' remembered groups follow the attributes: the view checks the character and
// its heroes as it is built, then hands on the attribute and hero notices; agents that are no
// user of the lists, attributes past the table and notices without their records change nothing.
TEST(GmViewDispatch, SkillListGroupsFollowAttributesAndHeroes) {
    Reset();
    FakeSkListReset();
    g_fakeSkList.controlled = 5;
    g_fakeSkList.player = 2;
    g_fakeSkList.heroes = {7};
    g_fakeSkList.heroIndex = {{7, 0}, {8, 1}};
    g_fakeSkList.points = {{5, 3}, {7, 4}, {8, 1}};
    auto expanded = [](uint32_t agent, uint32_t attribute) {
        return SkillListContextIsExpanded(agent, 1, 0, attribute);
    };
    View v;
    EXPECT_TRUE(expanded(5, 3));
    EXPECT_TRUE(expanded(7, 4));
    EXPECT_FALSE(expanded(5, 9));

    g_fakeSkList.points.erase({5, 3});
    uint32_t removed[2] = {5, 3};
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTE_REMOVED, removed, nullptr);
    EXPECT_FALSE(expanded(5, 3));

    g_fakeSkList.points.insert({5, 9});
    const uint32_t record[2] = {9, 12};
    struct {
        uint32_t agent;
        const uint32_t* record;
    } changed = {5, record};
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &changed, nullptr);
    EXPECT_TRUE(expanded(5, 9));

    const uint32_t otherOwners[2] = {8, 3}, ownHero[2] = {8, 2};
    SkillListContextHeroAdded added = {0, otherOwners};
    FrameBroadcastMsg(UI_MSG_PARTY_HERO_ADDED, &added, nullptr);
    EXPECT_FALSE(expanded(8, 1));
    added.heroRow = ownHero;
    FrameBroadcastMsg(UI_MSG_PARTY_HERO_ADDED, &added, nullptr);
    EXPECT_TRUE(expanded(8, 1));

    CLogCapture log;
    g_fakeSkList.points = {};
    uint32_t stranger[2] = {99, 3}, pastTable[2] = {5, SKILL_LIST_ATTRIBUTES};
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTE_REMOVED, stranger, nullptr);
    FrameBroadcastMsg(UI_MSG_AGENT_ATTRIBUTE_REMOVED, pastTable, nullptr);
    changed.record = nullptr;
    FrameBroadcastMsg(UI_MSG_ATTRIBUTES_CHANGED, &changed, nullptr);
    FrameBroadcastMsg(UI_MSG_PARTY_HERO_ADDED, nullptr, nullptr);
    EXPECT_TRUE(expanded(5, 9));
    EXPECT_TRUE(log.Contains("attribute 51 of agent 5 is past the table"));
    EXPECT_TRUE(log.Contains("UI message 0x10000030 without its record"));
    EXPECT_TRUE(log.Contains("UI message 0x1000011e without its record"));
    FakeSkListReset();
}

// The server's skill offers open their dialogs; an offer the dialog would assert on is logged
// and dropped.
TEST(GmViewDispatch, SkillOffersOpenTheirDialogs) {
    Reset();
    FakeSkListReset();
    FakeSkDlgReset();
    View v;
    constexpr uint32_t CAPTURE = 0x10000052, TOME = 0x10000103, CHILD_CAPTURE = 63, CHILD_TOME = 65;
    const uint32_t skills[1] = {1}, bosses[1] = {40};
    CLogCapture log;
    GmSkCaptureCreate offer = {0, bosses, 1, skills};
    FrameBroadcastMsg(CAPTURE, &offer, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, CHILD_CAPTURE), 0u);
    EXPECT_TRUE(log.Contains("skill capture offer of 1 skills without a boss"));
    offer.bossCount = 1;
    FrameBroadcastMsg(CAPTURE, &offer, nullptr);
    EXPECT_NE(FrameGetChild(v.view, CHILD_CAPTURE), 0u);

    g_fakeSkDlg.items[900] = u"";
    const uint32_t pastProfessions[3] = {900, 11, 0}, unknownItem[3] = {901, 2, 0}, tome[3] = {900, 2, 0};
    FrameBroadcastMsg(TOME, (void*)pastProfessions, nullptr);
    FrameBroadcastMsg(TOME, (void*)unknownItem, nullptr);
    EXPECT_EQ(FrameGetChild(v.view, CHILD_TOME), 0u);
    EXPECT_TRUE(log.Contains("tome 900 of profession 11 past the professions"));
    FrameBroadcastMsg(TOME, (void*)tome, nullptr);
    EXPECT_NE(FrameGetChild(v.view, CHILD_TOME), 0u);
    FakeSkDlgReset();
}

// A hero that joins with many unspent attribute points (more than 9 and more than half its
// total) is pointed at the attribute window; the story mission's hero introduces itself.
TEST(GmViewDispatch, HeroNotices) {
    struct Case {
        uint32_t hero;
        int32_t unspent;
        uint32_t total, missionFlags;
        const char* calls;  // a trailing "*" stands for the line's text
    };
    const Case CASES[] = {
        {3, 12, 20, 0, "CommShow 11 *"},      {3, 12, 24, 0, ""}, {3, 9, 10, 0, ""},
        {16, 0, 0, 0x40000, "CommShow 10 *"}, {16, 0, 0, 0, ""},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.hero << " " << c.unspent << " " << c.total);
        Reset();
        View v;
        g_fakeGmView.unspentPoints = c.unspent;
        g_fakeGmView.totalPoints = c.total;
        g_fakeGmView.missionFlags = c.missionFlags;
        uint32_t hero[4] = {c.hero, 5, 0, 0};
        FrameBroadcastMsg(0x10000038, hero, nullptr);
        const std::string calls = Calls(), expected = c.calls;
        const size_t fixed = expected.empty() ? std::string::npos : expected.size() - 1;
        EXPECT_EQ(calls.substr(0, fixed), expected.substr(0, fixed));
    }
}

// At its build the view shows, in an outpost, the guild client's texts (own name, then the
// announcement, then its author) on the system channel, and, in an explorable map, points a
// hero whose known inventory holds no weapon at the inventory's key; a hero whose inventory
// has not reached the item client gets no such notice.
TEST(GmViewDispatch, BuildNoticesGuildTextsAndAHeroWithoutAWeapon) {
    constexpr uint32_t HERO_AGENT = 40, SWORD = 900;
    struct Case {
        const char* name;
        uint32_t map;
        const char16_t* texts[3];
        uint32_t inventory, weapon;
        std::vector<std::string> want;  // the lines shown, each "<channel> <its last text id>"
    };
    const Case CASES[] = {
        {"outpost, all three texts", MISSION_MAP_OUTPOST, {u"Meet", u"Boss", u"Me"}, 1, 0,
         {"10 32923", "10 32921", "10 32922"}},
        {"outpost, own name only", MISSION_MAP_OUTPOST, {nullptr, nullptr, u"Me"}, 1, 0, {"10 32923"}},
        {"explorable, unarmed hero", MISSION_MAP_GAME, {u"Meet", u"Boss", u"Me"}, 1, 0, {"11 56561"}},
        {"explorable, armed hero", MISSION_MAP_GAME, {}, 1, SWORD, {}},
        {"explorable, inventory not known", MISSION_MAP_GAME, {}, 5, 0, {}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Reset();
        FakeGmSkReset();
        FakeGmActionReset();
        g_fakeUi.map = c.map;
        for (uint32_t i = 0; i < 3; ++i) g_fakeUi.guildTexts[i] = c.texts[i];
        CharCliHeroActive hero = {};
        hero.hero = 3;
        hero.agent = HERO_AGENT;
        hero.inventory = c.inventory;
        g_fakeGmSk.walked.push_back(hero);
        FakeGmSkSlotOf(HERO_AGENT, 0).skill = 1;  // a skill on the bar: no skill notice
        if (c.weapon) g_fakeGmAction.wornSlots[0] = c.weapon;
        CFrameDriverHarness h;
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        CallLogTake();
        const uint32_t view = FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
        std::vector<std::string> shown;
        // A line reads "CommShow <channel> <text>"; a hero's line starts with the name's prefix
        // text, so the id that tells the lines apart is the last one in it.
        for (const std::string& call : CallLogTake()) {
            if (call.rfind("CommShow ", 0) != 0) continue;
            const size_t space = call.find(' ', 9);
            std::string last;
            for (const char* id : {"32921", "32922", "32923", "56560", "56561"})
                if (call.find(id) != std::string::npos &&
                    (last.empty() || call.rfind(id) > call.rfind(last)))
                    last = id;
            shown.push_back(call.substr(9, space - 9) + " " + last);
        }
        EXPECT_EQ(shown, c.want);
        FrameDestroy(view);
        UiContextDestroy();
    }
    FakeGmSkReset();
    FakeGmActionReset();
}

// Another window's hover makes the agent the automatic target and holds the view's hover
// until it clears; the name mask is set at the build and follows flag preference 59 in a
// mission that shows all names.
TEST(GmViewDispatch, HoverLockAndNameMask) {
    Reset();
    g_fakeUi.map = MISSION_MAP_GAME;
    g_fakeGmView.missionFlags = 0x40000;
    g_fakeGmView.nameMask = 0;
    View v;
    EXPECT_EQ(g_fakeGmView.nameMask, 1028u);
    FrameBroadcastMsg(0x1000018a, (void*)(uintptr_t)9, nullptr);
    EXPECT_EQ(Calls(), "AutoTarget(9)");
    EXPECT_EQ(GmViewTestGetFlags() & 0x2, 0x2u);
    FrameBroadcastMsg(0x1000018a, nullptr, nullptr);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(GmViewTestGetFlags() & 0x2, 0u);

    PrSetFlag(59, 1);
    EXPECT_EQ(g_fakeGmView.nameMask, 0x0A00249Fu);
    PrSetFlag(59, 0);
    EXPECT_EQ(g_fakeGmView.nameMask, 1028u);
}

// The agent views' display switches take flag preferences 17, 57, 58 and 102 at the build and
// on each change; 102 only in an explorable map.
TEST(GmViewDispatch, DisplaySwitchesFollowTheirPreferences) {
    constexpr uint32_t P17 = 1u << AV_DISPLAY_SWITCH_PREF_17, P57 = 1u << AV_DISPLAY_SWITCH_PREF_57,
                       P58 = 1u << AV_DISPLAY_SWITCH_PREF_58, DYNAMIC = 1u << AV_DISPLAY_SWITCH_DYNAMIC_TARGETING;
    for (uint32_t map : {MISSION_MAP_OUTPOST, MISSION_MAP_GAME}) {
        SCOPED_TRACE(map);
        Reset();
        g_fakeUi.map = map;
        const uint32_t dynamic = map == MISSION_MAP_GAME ? DYNAMIC : 0;
        g_fakeUiPrefs.flags[57] = 1;
        g_fakeUiPrefs.flags[102] = 1;
        View v;
        EXPECT_EQ(g_fakeGmView.displaySwitches, P57 | dynamic);
        PrSetFlag(17, 1);
        PrSetFlag(58, 1);
        EXPECT_EQ(g_fakeGmView.displaySwitches, P17 | P57 | P58 | dynamic);
        PrSetFlag(57, 0);
        PrSetFlag(102, 0);
        EXPECT_EQ(g_fakeGmView.displaySwitches, P17 | P58);
        PrSetFlag(17, 0);
        PrSetFlag(58, 0);
        EXPECT_EQ(g_fakeGmView.displaySwitches, 0u);
    }
}

namespace {

// Unlock notices queue blurbs in a queue of their own, made with the first: an item's blurb
// without a description shows at once for its floor and writes its one chat line then, not
// again while it stays. A mission notice without its second word, and an id past the
// client's tables, queue nothing.
TEST(GmViewDispatch, UnlocksQueueBlurbsThatWriteOneChatLineEach) {
    Reset();
    View v;
    constexpr uint32_t UNLOCKS = 108;
    uint32_t mission[2] = {5, 0};
    FrameBroadcastMsg(0x100000c2, mission, nullptr);
    uint32_t skill[1] = {SKILLS};
    {
        CLogCapture log;
        FrameBroadcastMsg(0x100000c3, skill, nullptr);
        EXPECT_TRUE(log.Contains("names 3436, past the client's 3436"));
    }
    EXPECT_EQ(FrameGetChild(v.view, UNLOCKS), 0u);
    EXPECT_EQ(Calls(), "");

    struct {
        uint32_t index;
        const char16_t* name;
        const char16_t* description;
        uint32_t file;
    } item = {3, TextCode(100), nullptr, 0};
    FrameBroadcastMsg(0x100000c0, &item, nullptr);
    ASSERT_NE(FrameGetChild(v.view, UNLOCKS), 0u);
    EXPECT_EQ(Calls(), "CommShow 10 1157{100{}}");
    for (int i = 0; i < 20; ++i) v.h.Run(100);
    EXPECT_EQ(Calls(), "");
}

// A hero's figure comes from the notice's composite words; a notice without a skeleton file
// still queues the hero's blurb, with an empty doll, rather than asking for file 0.
TEST(GmViewDispatch, AHeroUnlockWithoutAFigureFileShowsTheBlurbWithoutAFigure) {
    Reset();
    View v;
    constexpr uint32_t UNLOCKS = 108;
    const uint32_t hero[4] = {1, 0, 0, 0};
    CLogCapture log;
    FrameBroadcastMsg(0x100000be, (void*)hero, nullptr);
    EXPECT_TRUE(log.Contains("hero unlock without a figure file"));
    EXPECT_NE(FrameGetChild(v.view, UNLOCKS), 0u);
    EXPECT_EQ(Calls().find("CpsCreateMonster"), std::string::npos);
}

// The hero's figure is made from the notice's skeleton and geometry files; an item's picture
// is the UI texture of its composite file.
TEST(GmViewDispatch, UnlockBlurbsShowTheHerosFigureAndTheItemsPicture) {
    Reset();
    View v;
    const uint32_t hero[4] = {1, 0, 0x1302, 7};
    FrameBroadcastMsg(0x100000be, (void*)hero, nullptr);
    EXPECT_NE(Calls().find("CpsCreateMonster(4866,7)"), std::string::npos);
    struct {
        uint32_t index;
        const char16_t* name;
        const char16_t* description;
        uint32_t file;
    } item = {3, TextCode(100), nullptr, 0x1101};
    FrameBroadcastMsg(0x100000c0, &item, nullptr);
    EXPECT_NE(Calls().find("CpsPicture(4353)"), std::string::npos);
}

}  // namespace

// A jolt at a point of the ground shakes the camera less the further the point lies from the
// focus agent, over the ground only, and not at all past its reach or without a focus.
TEST(GmViewDispatch, AJoltAtAPointWeakensWithItsDistanceFromTheFocus) {
    constexpr uint32_t UI_MSG_CAMERA_JITTER_AT_POINT = 0x10000074, FOCUS = 5;
    struct Case {
        const char* what;
        uint32_t focus;
        float x, y;
        float amplitude;
    };
    const Case cases[] = {
        {"1000 units away", FOCUS, 1000.0f, 0.0f, 10.0f - 3.2f},
        {"height does not count", FOCUS, 0.0f, -1000.0f, 10.0f - 3.2f},
        {"past its reach", FOCUS, 5000.0f, 0.0f, 0.0f},
        {"no focus", 0, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        g_fakeGmView.focusAgent = c.focus;
        g_fakeGmCamMode = {};
        g_fakeGmCamMode.agents[FOCUS].position[2] = 300.0f;
        View v;
        IGmCam::Get().jitterAmplitude = 0.0f;
        float record[6] = {10.0f, 1.0f, c.x, c.y, 0.0f, 0.0f};
        FrameBroadcastMsg(UI_MSG_CAMERA_JITTER_AT_POINT, record, nullptr);
        EXPECT_NEAR(IGmCam::Get().jitterAmplitude, c.amplitude, 1e-3f);
    }
    g_fakeGmCamMode = {};
}

// Friends and guild members crossing between offline and online raise person notices, judged
// by the word each client held before the change (the friend's status, the member's second
// value); the ignored, the player's own character and a record without a name raise none.
// The notices fall due with the view's frames.
TEST(GmViewDispatch, PresenceChangesRaisePersonNotices) {
    struct Case {
        const char* what;
        uint32_t code;
        uint32_t category;  // friends: the record's category
        uint32_t now, before;
        const char16_t* character;
        bool raised;
        const char* error;
    };
    constexpr uint32_t FRIEND = 0x1000008b, MEMBER = 0x100000da, UNKNOWN = FRIEND_STATUSES;
    // clang-format off
    const Case cases[] = {
        {"a friend came online",           FRIEND, 1, 1, 0,       u"Ann",  true,  nullptr},
        {"a friend went offline",          FRIEND, 1, 0, 2,       u"Bob",  true,  nullptr},
        {"offline after an unknown state", FRIEND, 1, 0, UNKNOWN, u"Cid",  false, nullptr},
        {"online in another state",        FRIEND, 1, 3, 1,       u"Dee",  false, nullptr},
        {"an ignored player came online",  FRIEND, 2, 1, 0,       u"Eve",  false, nullptr},
        {"a friend without a character",   FRIEND, 1, 1, 0,       u"",     false, "names no person"},
        {"a member came online",           MEMBER, 0, 1, 0,       u"Fay",  true,  nullptr},
        {"a member went offline",          MEMBER, 0, 0, 7,       u"Gus",  true,  nullptr},
        {"a member still online",          MEMBER, 0, 2, 1,       u"Hal",  false, nullptr},
        {"the player's own character",     MEMBER, 0, 1, 0,       u"Me",   false, nullptr},
    };
    // clang-format on
    Reset();
    g_fakeUi.guildOwnName = u"Me";
    View v;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t pending = PersonGetPendingCount();
        CLogCapture log;
        if (c.code == FRIEND) {
            FriendEntry entry = {};
            entry.category = c.category;
            entry.status = c.now;
            memcpy(entry.friendName, u"Account", sizeof(u"Account"));
            memcpy(entry.characterName, c.character, (std::char_traits<char16_t>::length(c.character) + 1) * 2);
            FriendChangeNote note = {&entry, c.category, c.before};
            FrameBroadcastMsg(c.code, &note, nullptr);
        } else {
            GuildCliMember member = {};
            memcpy(member.name, u"Member", sizeof(u"Member"));
            memcpy(member.name2, c.character, (std::char_traits<char16_t>::length(c.character) + 1) * 2);
            member.memberValue2 = c.now;
            GuildCliMemberNote note = {member.name, 0, c.before};
            FrameBroadcastMsg(c.code, &note, nullptr);
        }
        EXPECT_EQ(PersonGetPendingCount(), pending + (c.raised ? 1 : 0));
        if (c.error) EXPECT_TRUE(log.Contains(c.error));
        else EXPECT_FALSE(log.Contains("GmView"));
    }
    // They fall due two seconds after they were raised.
    EXPECT_NE(PersonGetPendingCount(), 0u);
    v.h.Run(1000);
    EXPECT_NE(PersonGetPendingCount(), 0u);
    v.h.Run(1100);
    EXPECT_EQ(PersonGetPendingCount(), 0u);
}

// The item client's notices make the view build an item's icon afresh: once it left a bag or
// was destroyed, and once it changed or its files came, when the windows showing it are told
// to redraw as well. Another item's icon stays.
TEST(GmViewDispatch, ItemNoticesBuildTheItemsIconAfresh) {
    struct Case {
        const char* what;
        uint32_t code;
        uint32_t words[4];
        bool rebuilt, redrawn;
    };
    constexpr uint32_t ITEM = 7;
    const Case cases[] = {
        {"it left a bag", 0x100000f1, {1, ITEM, 0, 3}, true, false},
        {"it was destroyed", 0x100000f9, {ITEM}, true, false},
        {"it changed", 0x10000106, {ITEM}, true, true},
        {"its files came", 0x10000107, {ITEM}, true, true},
        {"another item left a bag", 0x100000f1, {1, 8, 0, 3}, false, false},
    };
    Reset();
    View v;
    std::vector<uint32_t> redrawn;
    v.h.Frames().On(0, UI_MSG_ICON_DROPPED, [&redrawn](const FrameMsgHdr*, void* p1, void*) {
        redrawn.push_back((uint32_t)(uintptr_t)p1);
    });
    const uint32_t window = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameSubscribeMsg(window, UI_MSG_ICON_DROPPED);
    // True when the icon had to be built (the composite layer logs each build).
    auto built = [] {
        HandleClose(HandleOf(UiIconGetItem(ITEM)));
        return !CallLogTake().empty();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        built();
        ASSERT_FALSE(built());
        redrawn.clear();
        FrameBroadcastMsg(c.code, (void*)c.words, nullptr);
        CallLogTake();  // what the listening window noted
        EXPECT_EQ(built(), c.rebuilt);
        EXPECT_EQ(redrawn, c.redrawn ? std::vector<uint32_t>{ITEM} : std::vector<uint32_t>{});
    }
    FrameDestroy(window);
}
