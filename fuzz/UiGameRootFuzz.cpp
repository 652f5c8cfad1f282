// What the servers decide, in any order, into the game root ("Game") and the screens it opens:
// kicks (the mission client's result record), disconnects (a reason word), the account's
// login record and character list, the played and the newly created character's summary
// bytes, the summary sent back from the live character, and the client modules' state the
// root reads beside them (reconnect record, redirect, map, district, territories). The
// screens' own notifications that interleave with them (the player answering a dialog,
// cancelling a connection) come from the child that is up, as they would. Any order is
// taken: logged and ignored where the screens cannot take it, never an assertion, a leak or a
// read outside a record.
//
// Runs on the UI tests' harness: the real frame system on a recording device, the real game
// root, pre-game, select, loading and dialog screens, and the client modules as the UI
// tests' fakes (tests/support/fakes/FakeUiNeighbours.h), which the input steers.
//
// Input: records {u8 op, operands} until the input ends (missing bytes read as 0):
//   0 kick: the 32-byte MissionCliResult;   1 disconnect: u32 reason;
//   2 play: a NetCharacterEntry (132 bytes, summary count as it comes) from the pre-game;
//   3 account: a NetLoginRecord (480 bytes, texts terminated as the network client leaves
//     them) from the pre-game;   4 created: a CrCreatedCharacter from creation;
//   5 summary to send: u32 mission, u32 value, then the live character (appearance, u8 count,
//     five ids); 6 the modules' state (u8 switches, map, kind, district language, territory,
//     account territory, mission, played mission);
//   7 a child's notification: u8 child code, u8 id (sent only when that child is up, without
//     a record; ids 7 to 15);   8 a UI order: u8 which (view ready, again, leave {u8, u8}, map load begin,
//     cinematic start, creation ready, end connection, travel orders) with u32 operands;
//   9 a frame of u8 ms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "FuzzArchive.h"
#include "FuzzBytes.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiChSummary.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiStartRecord.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t FUZZ_OPS = 10;
constexpr uint32_t FUZZ_GAME_CHILDREN = 18;

void Terminate(char16_t* text, size_t units) { text[units - 1] = 0; }

void Knobs(CFuzzBytes* in) {
    const uint8_t on = in->U8();
    g_fakeUi.reconnectMatches = on & 1;
    g_fakeUi.redirectPending = on & 2;
    g_fakeUi.connected = on & 4;
    g_fakeUi.observer = on & 8;
    g_fakeUi.gameReady = on & 16;
    g_fakeUi.reconnectStarts = on & 32;
    g_fakeUi.portalSession = on & 64;
    g_fakeUi.map = in->U32();
    g_fakeUi.missionKind = in->U32();
    g_fakeUi.districtLanguage = in->U32();
    g_fakeUi.territory = in->U32();
    g_fakeUi.accountTerritory = in->U32();
    g_fakeUi.mission = in->U32();
    g_fakeUi.playedMission = in->U32();
}

void Order(CFuzzBytes* in) {
    uint32_t words[4] = {};
    switch (in->U8() % 10) {
        case 0: FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr); return;
        case 1: FrameBroadcastMsg(UI_MSG_VIEW_READY_AGAIN, nullptr, nullptr); return;
        case 2:
            words[0] = in->U8();
            words[1] = in->U8();
            FrameBroadcastMsg(UI_MSG_GAME_LEAVE, words, nullptr);
            return;
        case 3:
            in->Fill(words, 3 * sizeof(uint32_t));
            FrameBroadcastMsg(UI_MSG_MAP_LOAD_BEGIN, words, nullptr);
            return;
        case 4: FrameBroadcastMsg(UI_MSG_CINEMATIC_START, nullptr, nullptr); return;
        case 5: FrameBroadcastMsg(UI_MSG_CREATE_READY, nullptr, nullptr); return;
        case 6: FrameBroadcastMsg(UI_MSG_END_GAME_CONNECTION, nullptr, nullptr); return;
        case 7: FrameBroadcastMsg(UI_MSG_TRAVEL_PLAYED, nullptr, nullptr); return;
        case 8: {
            uint8_t key[16];
            in->Fill(key, sizeof(key));
            FrameBroadcastMsg(UI_MSG_TRAVEL_BY_KEY, key, nullptr);
            return;
        }
        case 9:
            in->Fill(words, sizeof(words));
            FrameBroadcastMsg(UI_MSG_TRAVEL_DISTRICT, words, nullptr);
            return;
    }
}

void Step(CFrameDriverHarness& h, uint32_t game, CFuzzBytes* in) {
    switch (in->U8() % FUZZ_OPS) {
        case 0: {
            MissionCliResult kick;
            in->Fill(&kick, sizeof(kick));
            FrameBroadcastMsg(UI_MSG_KICKED, &kick, nullptr);
            return;
        }
        case 1: {
            uint32_t reason = in->U32();
            FrameBroadcastMsg(UI_MSG_DISCONNECTED, &reason, nullptr);
            return;
        }
        case 2: {
            NetCharacterEntry played;
            in->Fill(&played, sizeof(played));
            if (uint32_t pregame = FrameGetChild(game, UI_GAME_CHILD_PREGAME))
                FrameNotifyParent(pregame, UI_PREGAME_NOTIFY_PLAY, &played, nullptr);
            return;
        }
        case 3: {
            NetLoginRecord account;
            in->Fill(&account, sizeof(account));
            Terminate(account.loginKind, NET_LOGIN_KIND_CHARS);
            Terminate(account.loginName, NET_LOGIN_NAME_CHARS);
            Terminate(account.characterName, NET_CHARACTER_NAME_CHARS);
            Terminate(account.email, NET_LOGIN_NAME_CHARS);
            if (uint32_t pregame = FrameGetChild(game, UI_GAME_CHILD_PREGAME))
                FrameNotifyParent(pregame, UI_PREGAME_NOTIFY_CHARACTERS, &account, nullptr);
            return;
        }
        case 4: {
            CrCreatedCharacter created;
            in->Fill(&created, sizeof(created));
            Terminate(created.name, sizeof(created.name) / sizeof(created.name[0]));
            if (uint32_t create = FrameGetChild(game, UI_GAME_CHILD_CHAR_CREATE))
                FrameNotifyParent(create, 9, &created, nullptr);
            return;
        }
        case 5: {
            uint32_t words[3] = {in->U32(), 0, in->U32()};
            CpsSummary& live = g_fakeUi.playerSummary;
            live.appearance = in->U32();
            live.count = in->U8();
            for (uint32_t& id : live.ids) id = in->U32();
            FrameBroadcastMsg(UI_MSG_SUMMARY_SEND, words, nullptr);
            return;
        }
        case 6: Knobs(in); return;
        case 7: {
            const uint32_t code = in->U8() % FUZZ_GAME_CHILDREN;
            const uint32_t id = FRAME_NOTIFY_EX + in->U8() % 9;  // the children's own notifications
            if (uint32_t child = FrameGetChild(game, code)) FrameNotifyParent(child, id, nullptr, nullptr);
            return;
        }
        case 8: Order(in); return;
        case 9: h.Run(in->U8()); return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A failed assertion ends the process through _exit, past libFuzzer: abort instead, so the
    // input is kept as a crash.
    static const bool s_setUp = (ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { abort(); }),
                                 FuzzArchiveOpenEmpty("tv-uigamerootfuzz"), true);
    (void)s_setUp;
    CFuzzBytes in(data, size);
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    UiGameGetSummary().Init();
    {
        CFrameDriverHarness h;
        FakeUiRegisterTextFilesOnce();  // the screens' coded texts (the files are missing: empty texts)
        UiStartRecord start = {};
        UiContextCreate();
        UiStartKeepRecord(&start);
        const uint32_t game = FrameCreate(0, FRAME_STYLE_FILL, 2, UiGameProc, nullptr, u"Game");
        for (uint32_t steps = 0; !in.Empty() && steps < 256; ++steps) Step(h, game, &in);
        FrameDestroy(game);
        UiContextDestroy();
    }
    g_fakeUi = {};
    CallLogTake();
    return 0;
}
