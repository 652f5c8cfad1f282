// Chat in the whole program against the scripted game server (tests/support/GameSession.h),
// keys and typed text posted as SDL events on the game thread: a player's line the server
// sends shows in the chat window's log; the slash key opens the entry with "/" typed; a line
// the player types reaches the server; a whisper the player types is handed on to the
// authentication server, whose answer, a whisper back, shows in the log too; a click on another
// player's name in a line whispers to that player, a double click targets the player's
// character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmChatLog.h"
#include "Game/Ui/Game/GmView.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowTestHooks.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t CHAR_MSG_PLAYER_NAME = 0x58;  // {player, name}
constexpr uint32_t CHAT_SPEAKER_JOINED = 0x59;  // {player, agent, four words, name}
constexpr uint32_t CHAR_MSG_TEXT_PIECE = 0x5d;   // {piece of coded text}
// {player, comm type}: the pieces so far as the player's line, the player named as its speaker.
// (0x5e posts the pieces as a text about the player, with no speaker.)
constexpr uint32_t CHAR_MSG_PLAYER_SAYS = 0x61;
constexpr uint32_t COMM_SEND_TEXT = 0x64;        // {target agent, text}
constexpr uint32_t COMM_FORWARD_TEXT = 0x106;    // {index of a sent text}
constexpr uint32_t AUTH_TEXT = 17;               // a text handed on to the authentication server
constexpr uint32_t OTHER_PLAYER = 12;
constexpr uint32_t COMM_TEAM = 11;
constexpr uint32_t OTHER_PLAYER_AGENT = 30;
constexpr uint32_t SPEAKER_LINK = 1;
constexpr uint32_t ENGLISH = 16;

// The first frame of this class at or under `frame` (0: none). Game thread.
uint32_t FindUnder(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindUnder(child, proc)) return found;
    return 0;
}

uint32_t Chat() { return FindUnder(IFrame::FrameGetRoot()->msg.m_id, GmChatProc); }

// True when a text control under `frame` holds `words` in its coded text. Game thread.
bool HoldsWords(uint32_t frame, const std::u16string& words) {
    if (FrameHasClass(frame, CtlTextMlProc)) {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(frame, &coded);
        if (coded.Count() && std::u16string(coded.Ptr()).find(words) != std::u16string::npos) return true;
    }
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (HoldsWords(child, words)) return true;
    return false;
}

// The text control under `frame` that holds `words` (0: none). Game thread.
uint32_t TextHolding(uint32_t frame, const std::u16string& words) {
    if (FrameHasClass(frame, CtlTextMlProc)) {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(frame, &coded);
        if (coded.Count() && std::u16string(coded.Ptr()).find(words) != std::u16string::npos) return frame;
    }
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = TextHolding(child, words)) return found;
    return 0;
}

struct Pixel {
    int32_t x, y;
};

// Game thread: the window pixel at the centre of a frame (frame units grow upwards).
Pixel CentreOf(uint32_t frame) {
    const MathRect r = IFrame::FrameFromId(frame)->rect.m_outer;
    MathVec2 screen = {};
    FrameGetScreenSize(&screen);
    const float unit = FrameGetPixelUnit();
    return {(int32_t)((r.x0 + r.x1) * 0.5f / unit), (int32_t)((screen.y - (r.y0 + r.y1) * 0.5f) / unit)};
}

// The pointer moved to a pixel and the left button pressed and released there, as the
// system reports the `clicks`-th click of a quick series (2: a double click).
void ClickAt(CGameSession& session, Pixel at, uint8_t clicks) {
    ASSERT_TRUE(session.OnGame([&] {
        const uint32_t window = WindowTestSdlWindowId(session.Window());
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.x = at.x;
        e.motion.y = at.y;
        SDL_PushEvent(&e);
        for (bool down : {true, false}) {
            e = {};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = clicks;
            e.button.x = at.x;
            e.button.y = at.y;
            SDL_PushEvent(&e);
        }
    }));
    ASSERT_TRUE(session.WaitFrames(3));
}

bool LogShows(const std::u16string& words) {
    const uint32_t chat = Chat();
    const uint32_t log = chat ? FrameGetChild(chat, GM_CHAT_CHILD_LOG) : 0;
    return log && HoldsWords(log, words);
}

std::u16string EntryText(uint32_t child = GM_CHAT_CHILD_MESSAGE) {
    const uint32_t chat = Chat();
    char16_t text[256] = {};
    if (chat) CtlEditGetText(FrameGetChild(chat, child), 256, text);
    return text;
}

// The texts the client sent the game server in message 0x64.
std::vector<std::u16string> SentTexts(const FakeGameSessionServer& server) {
    std::vector<std::u16string> texts;
    for (const FakeGameMessage& m : server.Log())
        if (m.id == COMM_SEND_TEXT)
            for (const FakeGameValue& field : m.fields)
                if (field.kind == FakeGameValue::TEXT) texts.push_back(field.text);
    return texts;
}

void Press(CGameSession& session, SDL_Scancode scancode, SDL_Keycode sym) {
    ASSERT_TRUE(session.OnGame([&] {
        SdlEvents::Key(session.Window(), scancode, sym, 0, true);
        SdlEvents::Key(session.Window(), scancode, sym, 0, false);
    }));
    ASSERT_TRUE(session.WaitFrames(3));
}

// Typed text, as the system hands it on while a key is down: characters go to the frame that
// took the press.
void Type(CGameSession& session, const char* text) {
    ASSERT_TRUE(session.OnGame([&] {
        SdlEvents::Key(session.Window(), SDL_SCANCODE_H, SDLK_h, 0, true);
        SdlEvents::Text(session.Window(), text);
        SdlEvents::Key(session.Window(), SDL_SCANCODE_H, SDLK_h, 0, false);
    }));
    ASSERT_TRUE(session.WaitFrames(3));
}

void RunChat() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();

        // The texts made from now on are English (the content fixtures' language 16): the
        // line's speaker link and the player's name in it are laid out only once their texts
        // resolve, which the interface's own languages never do here.
        ASSERT_TRUE(session.OnGame([] {
            TextSetLanguageFiles(ENGLISH, CONST_TEXT_FILES, ConstTextGetFileIds(ENGLISH));
            TextSetLanguage(ENGLISH);
        }));
        // Another player's line on the team channel: its pieces, then who said it.
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {OTHER_PLAYER, u"Ann"}));
        ASSERT_TRUE(server.Send(CHAR_MSG_TEXT_PIECE, {u"\x0108\x0107"
                                                      u"Well met\x0001"}));
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_SAYS, {OTHER_PLAYER, COMM_TEAM}));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return LogShows(u"Well met"); }));


        // The slash key opens the entry with the command's slash typed; it goes, and a line
        // the player types reaches the server.
        Press(session, SDL_SCANCODE_SLASH, SDLK_SLASH);
        std::u16string typed;
        ASSERT_TRUE(session.OnGame([&] { typed = EntryText(); }));
        EXPECT_EQ(typed, u"/");
        Press(session, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
        Type(session, "#Hello there");
        Press(session, SDL_SCANCODE_RETURN, SDLK_RETURN);
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(SentTexts(server), std::vector<std::u16string>{u"#Hello there"});

        // A whisper: the game server hands it on (the second text sent) to the
        // authentication server, whose whisper back shows in the log.
        ASSERT_TRUE(session.OnGame([] { FrameSendMsg(Chat(), GM_CHAT_MSG_OPEN_ENTRY, nullptr, nullptr); }));
        ASSERT_TRUE(session.OnGame([] { FrameSendMsg(Chat(), GM_CHAT_MSG_FOCUS, nullptr, nullptr); }));
        ASSERT_TRUE(session.WaitFrames(2));
        Type(session, "\"Ann,How goes it");
        Press(session, SDL_SCANCODE_RETURN, SDLK_RETURN);
        ASSERT_TRUE(server.Sync());
        EXPECT_EQ(SentTexts(server), (std::vector<std::u16string>{u"#Hello there", u"\"Ann,How goes it"}));
        ASSERT_TRUE(server.Send(COMM_FORWARD_TEXT, {1u}));
        EXPECT_TRUE(server.Auth().WaitReceived(AUTH_TEXT));
        FakeGcMessage handed;
        ASSERT_TRUE(server.Auth().LastMessage(AUTH_TEXT, &handed));
        EXPECT_EQ(handed.texts, std::vector<std::u16string>{u"\"Ann,How goes it"});
        EXPECT_TRUE(session.WaitUntil([] { return LogShows(GAME_SESSION_WHISPER_REPLY); }));

        // A full entry on the whisper tab, the tightest limit: the box takes 120 characters
        // less the name's of the 130 typed, and all of them reach the server after the
        // designator and the name, as the sent history keeps them.
        ASSERT_TRUE(session.OnGame([] { FrameSendMsg(Chat(), GM_CHAT_MSG_WHISPER, (void*)u"Ann", nullptr); }));
        ASSERT_TRUE(session.WaitFrames(2));
        // The system hands typed text on in pieces of at most 31 bytes.
        std::string full;
        while (full.size() < 130) full += (char)('a' + full.size() % 26);
        for (size_t at = 0; at < full.size(); at += 26) Type(session, full.substr(at, 26).c_str());
        std::u16string kept;
        ASSERT_TRUE(session.OnGame([&] { kept = EntryText(); }));
        EXPECT_EQ(kept.size(), 116u);
        EXPECT_EQ(kept, std::u16string(full.begin(), full.begin() + (std::ptrdiff_t)kept.size()));
        Press(session, SDL_SCANCODE_RETURN, SDLK_RETURN);
        ASSERT_TRUE(server.Sync());
        // The sent history, walked back to its oldest line and forward to its newest.
        std::vector<std::u16string> history;
        ASSERT_TRUE(session.OnGame([&] {
            ChatEditStopBrowsing();
            for (uint32_t n = 0; n < CHAT_EDIT_HISTORY; ++n) {
                const char16_t* line = ChatEditOlderLine();
                if (!line || (!history.empty() && history.back() == line)) break;
                history.push_back(line);
            }
            for (uint32_t n = 0; n < CHAT_EDIT_HISTORY; ++n) {
                const char16_t* line = ChatEditNewerLine();
                if (!line) break;
                history.push_back(line);
            }
            ChatEditStopBrowsing();
        }));
        const std::vector<std::u16string> sent = SentTexts(server);
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent.back(), u"\"Ann," + kept);
        EXPECT_NE(std::find(history.begin(), history.end(), kept), history.end());

        // Ann's character stands in the world. The line's speaker link shows her name as the
        // player reads it, laid out as a link of its own, and a click on it starts a whisper
        // to her: her name goes into the emptied whisper-name entry.
        ASSERT_TRUE(server.Send(0x20, GameSceneCharacter(OTHER_PLAYER_AGENT, CHAR_CLASS_PLAYER_BASE + OTHER_PLAYER,
                                                         0.0f, -1900.0f)));
        ASSERT_TRUE(server.Send(CHAT_SPEAKER_JOINED, {OTHER_PLAYER, OTHER_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Ann"}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));
        std::u16string shown;
        EXPECT_TRUE(session.WaitUntil([&] {
            const uint32_t chat = Chat();
            const uint32_t text = chat ? TextHolding(FrameGetChild(chat, GM_CHAT_CHILD_LOG), u"Well met") : 0;
            char16_t name[32] = {};
            if (text) CtlTextMlGetAnchorText(text, SPEAKER_LINK, name, 32);
            shown = name;
            return shown == u"Ann";
        })) << "the speaker link shows \"" << std::string(shown.begin(), shown.end()) << "\"";
        // The link's button, the pixel at its centre.
        Pixel at = {-1, -1};
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t text = TextHolding(FrameGetChild(Chat(), GM_CHAT_CHILD_LOG), u"Well met");
            const uint32_t link = text ? FindUnder(text, CtlTextBtnProc) : 0;
            if (link && FrameIsVisible(link)) at = CentreOf(link);
        }));
        ASSERT_GE(at.x, 0) << "the speaker link is not laid out";
        ASSERT_TRUE(session.OnGame([] { CtlEditSetText(FrameGetChild(Chat(), GM_CHAT_CHILD_WHISPER_NAME), u""); }));
        ClickAt(session, at, 1);
        std::u16string whisperTo;
        ASSERT_TRUE(session.OnGame([&] { whisperTo = EntryText(GM_CHAT_CHILD_WHISPER_NAME); }));
        EXPECT_EQ(whisperTo, u"Ann");
        // A double click makes her character the target.
        ClickAt(session, at, 2);
        uint32_t target = 0;
        ASSERT_TRUE(session.OnGame([&] { target = AvSelectGetManual(); }));
        EXPECT_EQ(target, OTHER_PLAYER_AGENT);

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmChatSession, ServerLinesAndWhispersShowAndTypedLinesReachTheServer) { EXPECT_IN_CHILD(RunChat()); }
