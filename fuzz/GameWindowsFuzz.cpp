// What a game server sends, through the real message tables and the real character, party,
// guild, item, trade, mission, chat and agent clients, into the game view and the windows it
// has open, with the player's clicks, keys and chat lines between the messages: whatever the
// server's values, a window logs and drops what it cannot use, never an assertion, a leak or a
// read outside a record.
//
// The game view is the program's own (GmViewProc with its HUD: party window, chat, compass,
// skill bar) and its dialogs are the program's windows, given to the view as the program's
// start gives them; the frame core runs on the recording device and the application events
// on the tests' event loop fake (fakes/FakeAppEvents.h), whose clock the input moves. Nothing
// is shared between inputs: each builds the view anew and leaves it, its windows, the clients'
// states and the agents as it found them.
//
// Input: records {u8 op, operands} until the input ends (missing bytes read as 0):
//   0 a server message: u16 id (an id the channel does not receive picks one that it does,
//     by the id modulo their number), then its fields as FuzzGameFields.h reads them;
//   1 a dialog of the view opens or closes: u8 row (GmView.h's table), u8 (bit 0: open);
//   2 a click on a button: u8 row of an open dialog (GAME_FUZZ_VIEW: the view itself), u8 a
//     count of child codes (up to 4) and that many u16 codes, the path from there to the
//     button; only a shown, enabled button takes it, as only such a one can be clicked;
//   3 a click on the n-th shown, enabled button of the whole tree: u16 n (modulo their count);
//   4 time passes: u8 tenths of a second on the event loop's clock, its timers and events run;
//   5 a line typed into the chat's entry and sent: u8 units (up to 64), that many u16 units;
//   6 a key command of the view: u16 key, u8 modifiers;
//   7 the party window comes up (GmViewParty) or goes: u8 (bit 0: show).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "FuzzArchive.h"
#include "FuzzGameFields.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiLanguage.h"
#include "GameWindowsFuzzProcs.h"
#include "GameWindowsFuzzSeeds.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeAppEvents.h"

namespace {

constexpr uint32_t GAME_FUZZ_OPS = 8;
constexpr uint32_t GAME_FUZZ_VIEW = 0xFF;
constexpr uint32_t GAME_FUZZ_PATH_CODES = 4;
constexpr uint32_t GAME_FUZZ_CHAT_UNITS = 64;
constexpr uint32_t GAME_FUZZ_STEPS = 512;
constexpr Guid GAME_FUZZ_ID = {0x6D3F4A10, 0x2B7C, 0x4E51, {0x9A, 0x3E, 0x71, 0x0C, 0x5B, 0x28, 0xD4, 0x96}};
constexpr uint32_t GAME_FUZZ_ROOT = 1;        // the frame core's root
constexpr uint32_t GAME_FUZZ_VIEW_CODE = 6;   // the view's child code under the root
constexpr uint32_t GAME_VIEW_CHILD_CHAT = 13;  // the HUD's chat window
constexpr uint32_t GAME_FUZZ_KEY_SEND = 20;    // the chat entry's send key
constexpr uint32_t GAME_FUZZ_NOTIFY_KEY = 14;  // an edit's key, to its parent


std::vector<uint32_t> s_ids;  // every id the channel receives, ascending
std::unique_ptr<FakeGameFormats> s_formats;

void FuzzSetUp() {
    // A failed assertion ends the process through _exit, past libFuzzer: abort instead, so the
    // input is kept as a crash.
    ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { abort(); });
    FuzzArchiveOpenEmpty("tv-gamewindowsfuzz");
    static const char* const STRINGS[IN_STRINGS] = {"Torvane", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    InInstallInit(STRINGS, GAME_FUZZ_ID);
    GameModulesRegisterSlots();
    GameModulesRegisterTables();
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    // As the client's start leaves it: the authentication server's name being looked up, so a
    // handler's request to that server waits in the queue as it would in the program.
    GcTestSetLookupPending(0);
    PrSetMappingProc(UiPrefGetValueTable);
    PrInitialize();
    FrameTestCoreStart();
    UiLanguageRegisterTextFiles();  // the files are missing: empty texts
    GameWindowsFuzzGiveProcs();
    s_formats = std::make_unique<FakeGameFormats>();
    s_ids = s_formats->RecvIds();
    if (const char* folder = getenv("GAME_WINDOWS_FUZZ_SEEDS")) GameWindowsFuzzWriteSeeds(*s_formats, folder);
}

// The server's connection: made again after a message that failed it, as the server would
// connect again.
struct Conn {
    std::unique_ptr<FakeGameConn> conn = std::make_unique<FakeGameConn>();

    void Message(CFuzzBytes* in) {
        uint32_t id = in->U8() | (uint32_t)in->U8() << 8;
        const std::vector<uint32_t>* format = s_formats->Recv(id);
        if (!format) {
            id = s_ids[id % s_ids.size()];
            format = s_formats->Recv(id);
        }
        FakeGameFields fields;
        FuzzFields(in, *format, 1, format->size(), &fields);
        std::string wire, error;
        if (!s_formats->Encode(id, fields, &wire, &error)) return;  // a count past the field's maximum
        if (!conn->ReceiveRaw(id, wire.substr(2))) conn = std::make_unique<FakeGameConn>();
    }
};

bool Clickable(uint32_t frame) {
    return frame && FrameHasClass(frame, CtlBtnProc) && FrameIsVisible(frame) && FrameIsEnabledInTree(frame);
}

void Click(uint32_t frame) {
    if (Clickable(frame)) FrameSendMsg(frame, CTL_BTN_MSG_CLICK, nullptr, nullptr);
}

void ClickPath(CFuzzBytes* in, uint32_t view) {
    const uint32_t row = in->U8();
    uint32_t frame = row == GAME_FUZZ_VIEW ? view : FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + row % GM_VIEW_DIALOGS);
    for (uint32_t n = in->U8() % (GAME_FUZZ_PATH_CODES + 1); n; --n) {
        const uint32_t code = in->U8() | (uint32_t)in->U8() << 8;
        frame = frame ? FrameGetChild(frame, code) : 0;
    }
    Click(frame);
}

void Buttons(uint32_t frame, std::vector<uint32_t>* out) {
    if (Clickable(frame)) out->push_back(frame);
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        Buttons(child, out);
}

void ClickNth(CFuzzBytes* in) {
    const uint32_t n = in->U8() | (uint32_t)in->U8() << 8;
    std::vector<uint32_t> buttons;
    Buttons(GAME_FUZZ_ROOT, &buttons);
    if (!buttons.empty()) Click(buttons[n % buttons.size()]);
}

void Chat(CFuzzBytes* in, uint32_t view) {
    std::u16string line;
    for (uint32_t n = in->U8() % (GAME_FUZZ_CHAT_UNITS + 1); n; --n) line += (char16_t)(in->U8() | in->U8() << 8);
    const uint32_t chat = FrameGetChild(view, GAME_VIEW_CHILD_CHAT);
    if (!chat) return;
    FrameSendMsg(chat, GM_CHAT_MSG_OPEN_ENTRY, nullptr, nullptr);
    const uint32_t entry = FrameGetChild(chat, GM_CHAT_CHILD_MESSAGE);
    if (!entry) return;
    CtlEditSetText(entry, line.c_str());
    const FrameKeyMsg key = {GAME_FUZZ_KEY_SEND, 0, 0};
    FrameNotifyParent(entry, GAME_FUZZ_NOTIFY_KEY, (void*)&key, nullptr);
}

void Key(CFuzzBytes* in, uint32_t view) {
    FrameKeyMsg key = {};
    key.key = in->U8() | (uint32_t)in->U8() << 8;
    key.modifiers = in->U8();
    FrameSendMsg(view, FRAME_MSG_KEY_DOWN, &key, nullptr);
    FrameSendMsg(view, FRAME_MSG_KEY_UP, &key, nullptr);
}

// Everything an input may have changed goes back to where the set-up left it.
void Reset(uint32_t view) {
    if (FrameIsValid(view)) FrameDestroy(view);
    FrameDestroyChildren(GAME_FUZZ_ROOT);
    FakeAppPump();
    MissionCliReset();
    CiCliReset();
    CharCliReset();
    ItemCliReset();
    PartyCliReset();
    GuildCliReset();
    TradeCliReset();
    CommCliReset();
    AcctCliReset();
    AgentClearAll(1);
    // Requests the handlers queued end unanswered, as the program's shutdown ends them.
    GcTransDestroyAll();
    FakeAppTake();
    CallLogTake();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_setUp = (FuzzSetUp(), true);
    (void)s_setUp;
    CFuzzBytes in(data, size);
    Conn conn;
    const uint32_t view = FrameCreate(0, FRAME_STYLE_FILL, GAME_FUZZ_VIEW_CODE, GmViewProc, nullptr, u"GmView");
    for (uint32_t steps = 0; !in.Empty() && steps < GAME_FUZZ_STEPS && FrameIsValid(view); ++steps) {
        switch (in.U8() % GAME_FUZZ_OPS) {
            case 0: conn.Message(&in); break;
            case 1: {
                const uint32_t row = in.U8() % GM_VIEW_DIALOGS;
                GmViewDialogOpen(view, row, in.U8() & 1, nullptr);
                break;
            }
            case 2: ClickPath(&in, view); break;
            case 3: ClickNth(&in); break;
            case 4: FakeAppAdvance(in.U8() / 10.0f); break;
            case 5: Chat(&in, view); break;
            case 6: Key(&in, view); break;
            case 7: GmViewParty(view, in.U8() & 1); break;
        }
        FakeAppPump();
    }
    Reset(view);
    return 0;
}
