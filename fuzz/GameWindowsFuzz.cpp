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
//   1 a dialog of the view opens or closes: u8 row of DIALOGS below, u8 (bit 0: open);
//   2 a click on a button: u8 row of an open dialog (GAME_FUZZ_VIEW: the view itself), u8 a
//     count of child codes (up to 4) and that many u16 codes, the path from there to the
//     button; only a shown, enabled button takes it, as only such a one can be clicked;
//   3 a click on the n-th shown, enabled button of the whole tree: u16 n (modulo their count);
//   4 time passes: u8 tenths of a second on the event loop's clock, its timers and events run,
//     and the frame system ticks as the driver ticks it;
//   5 a line typed into the chat's entry and sent: u8 units (up to 64), that many u16 units;
//   6 a key command of the view: u16 key, u8 modifiers;
//   7 the party window comes up (GmViewParty) or goes: u8 (bit 0: show);
//   8 the view ends and a new one is built, as at a map change;
//   9 the in-game store: u8 kind (modulo 4), then 0 it opens (u8, bit 0: with its promotion)
//     or, when open, closes; 1 the back end's answer to the shop's opening: u32 error; 2 its
//     catalogue as the network client assembles it: u8 (bit 0: failed, then u32 error), u32
//     currency, u8 count (modulo one past the client's most) and per item u32 code and 4 u32
//     words; 3 a checkout's answer: u32 error, u32 status;
//  10 the maps: u8 kind (modulo 5), then 0 the world map over the view shows or hides; 1 the
//     floating map window opens or closes: u8 (bit 0: open); 2 a press and its release on a
//     shown map (the world map, its inset, the floating window): u8 which, u8 button, u16 x,
//     u16 y (across the map, from one edge to the other), u8 modifiers; 3 a wheel turn over
//     one: u8 which, u8 signed notches, u8 modifiers; 4 a frame is drawn on the recording
//     device (layout, preparation, content and the 3-D scenes), as the driver draws it.
// The view is built at the first step that needs it, after the messages before it. The store
// is the game root's screen, not the view's: it opens beside the view, under the root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvGhost.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrFrustumShare.h"
#include "FuzzArchive.h"
#include "FuzzGameClients.h"
#include "FuzzGameFields.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Download/Download.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewWorldMap.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "Game/Ui/Game/Map/GmMapWorld.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiLanguage.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgTestHooks.h"
#include "Game/Main/MainCliWindows.h"
#include "GameWindowsFuzzSeeds.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/FakeMsgServer.h"
#include "support/fakes/FakeAppEvents.h"
#include "support/fakes/FakeDdi.h"

namespace {

constexpr uint32_t GAME_FUZZ_OPS = 11;
constexpr uint32_t GAME_FUZZ_VIEW = 0xFF;
constexpr uint32_t GAME_FUZZ_PATH_CODES = 4;
constexpr uint32_t GAME_FUZZ_CHAT_UNITS = 64;
constexpr uint32_t GAME_FUZZ_STEPS = 512;
constexpr Guid GAME_FUZZ_ID = {0x6D3F4A10, 0x2B7C, 0x4E51, {0x9A, 0x3E, 0x71, 0x0C, 0x5B, 0x28, 0xD4, 0x96}};
constexpr uint32_t GAME_FUZZ_ROOT = 1;
constexpr uint32_t GAME_FUZZ_INSTANCE_LOAD = 0x199;  // {player, mission, map type, district, region, observer}        // the frame core's root
constexpr uint32_t GAME_FUZZ_VIEW_CODE = 6;   // the view's child code under the root
constexpr uint32_t GAME_VIEW_CHILD_CHAT = 13;  // the HUD's chat window
constexpr uint32_t GAME_FUZZ_KEY_SEND = 20;    // the chat entry's send key
constexpr uint32_t GAME_FUZZ_NOTIFY_KEY = 14;  // an edit's key, to its parent
constexpr uint32_t GAME_FUZZ_STORE_CODE = 4;   // the store's child code under the game root
constexpr uint32_t GAME_FUZZ_STORE_KINDS = 4;
constexpr uint32_t GAME_FUZZ_MAP_KINDS = 5;
constexpr uint32_t GAME_FUZZ_SCREEN_W = 1024, GAME_FUZZ_SCREEN_H = 768;
constexpr float GAME_FUZZ_WHEEL_NOTCH = 120.0f;


// The view's windows the player opens by a key, the start menu or the HUD (the view hands the
// others a create record of their own): the hero commanders, attributes, deck builder, dye,
// feat board, friends, guild, help guide, inventory and its aggregate, the observer's
// selection, the party search, the pet commanders, the quest log and the score chart. The
// template windows are not among them: each opens with the create record its view message
// carries (the key or the storage menu that asks for it), never bare. The floating map window
// comes last, so that the rows before it keep their places in the inputs kept so far.
constexpr uint32_t DIALOGS[] = {0,  1,  2,  3,  4,  5,  6,  8,  10, 11, 12, 13, 14, 16, 17, 19, 26,
                                30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 42, GM_VIEW_DLG_MAP_WINDOW};

std::vector<uint32_t> s_ids;  // every id the channel receives, ascending
std::unique_ptr<FakeGameFormats> s_formats;

void FuzzSetUp() {
    // A failed assertion ends the process through _exit, past libFuzzer: abort instead, so the
    // input is kept as a crash.
    ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { abort(); });
    FuzzArchiveOpenEmpty("tv-gamewindowsfuzz");
    // The registry's roots, where the local settings go, in a folder of the target's own.
    static std::string s_roots = (std::filesystem::temp_directory_path() / "tv-gamewindowsfuzz-reg-XXXXXX").string();
    if (!mkdtemp(s_roots.data())) abort();
    OsRegTestSetRoots((s_roots + "/machine").c_str(), (s_roots + "/user").c_str());
    atexit([] { std::filesystem::remove_all(s_roots); });
    static const char* const STRINGS[IN_STRINGS] = {"Torvane", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
    InInstallInit(STRINGS, GAME_FUZZ_ID);
    GameModulesRegisterSlots();
    GameModulesRegisterTables();
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    // As the client's start leaves it: the authentication server's name being looked up, so a
    // handler's request to that server waits in the queue as it would in the program.
    GcTestSetLookupPending(0);
    // An instance load asks for the map's files; the download stays off, as nothing serves it.
    DownloadEnable(false);
    PrSetMappingProc(UiPrefGetValueTable);
    PrInitialize();
    UiLanguageRegisterTextFiles();  // the files are missing: empty texts
    FrameTestCoreStart();  // the language reaches the frame system too
    UiLanguageSet(0, LANGUAGE_USE_TEXT);
    // The screen of the driver's start before its window has a size, for the layout of a drawn
    // frame.
    FrameSetScreenMetrics(GAME_FUZZ_SCREEN_W, GAME_FUZZ_SCREEN_H, 1.0f);
    FrameTestCoreStop();
    MainCliGiveGameWindows();
    // The maps' views make models and materials and draw on the current device: the recording
    // back end's, as the UI tests' driver harness makes it.
    FakeDdiReset();
    static HGrDevice s_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    if (!s_device) abort();
    GrDeviceSetMode(s_device, GR_MODE_WINDOWED);
    GrDeviceValidate(s_device);
    // Closed at the exit before the leak check, with the records its caches keep. The shared
    // frusta's table is made first, so that it is still there when the closing empties it (the
    // exit runs its handlers in reverse).
    GrTransformGetSharedFrustum(nullptr);
    atexit([] { HandleClose(HandleOf(s_device)); });
    s_formats = std::make_unique<FakeGameFormats>();
    s_ids = s_formats->RecvIds();
    if (const char* folder = getenv("GAME_WINDOWS_FUZZ_SEEDS")) GameWindowsFuzzWriteSeeds(*s_formats, folder);
}

// The server's connection, without a socket and enciphered from the start with a key of the
// target's own (the fake game server's connection does the same, but builds its own copy of
// the channel's formats, a tenth of an input's time): made again after a message that failed
// it, as the server would connect again.
struct Conn {
    static constexpr uint8_t KEY[20] = {0x5A, 0x31, 0xC4, 0x08, 0x9E, 0x77, 0x12, 0xB0, 0x6D, 0x2F,
                                        0xE3, 0x45, 0x81, 0x1C, 0xD9, 0x60, 0x3B, 0xA7, 0x04, 0xF2};
    MsgConn* conn = nullptr;
    FakeCipher cipher = {};

    Conn() { Open(); }
    ~Conn() { Close(); }
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    void Open() {
        conn = MsgConnCreate(nullptr, FAKE_GAME_CHANNEL, nullptr, 0, nullptr, 0, nullptr);
        if (!conn) abort();
        MsgConnTestSetKey(conn, sizeof(KEY), KEY);
        FakeCipherInit(&cipher, KEY, sizeof(KEY));
    }
    void Close() {
        if (conn) MsgConnDestroy(conn, false, 0);
        conn = nullptr;
    }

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
        Receive(wire);
    }
    // Wire bytes: the u16 id, then the fields.
    void Receive(std::string wire) {
        FakeCipherProcess(&cipher, (uint8_t*)wire.data(), wire.size());
        if (MsgConnReceive(conn, wire.data(), (uint32_t)wire.size(), nullptr) == 1) return;
        Close();
        Open();
    }
    // The program builds its game view once an instance is loaded: an input that asks for
    // the view before its messages loaded one gets the player's outpost.
    void EnsureInstance() {
        if (MissionCliGetMissionId() < MISSIONS) return;
        std::string wire, error;
        if (!s_formats->Encode(GAME_FUZZ_INSTANCE_LOAD, {1u, 1u, MISSION_MAP_OUTPOST, 0u, 0u, 0u}, &wire, &error))
            abort();
        Receive(wire);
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

// The back end's answers reach the store as the frame driver hands on the network client's
// application events: to every frame.
void StoreAnswer(uint32_t code, const void* record, uint32_t bytes) {
    FrameAppEventMsg event = {code, 0, bytes, record};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
}

void Store(CFuzzBytes* in, uint32_t* store) {
    switch (in->U8() % GAME_FUZZ_STORE_KINDS) {
        case 0: {
            const uint32_t promotion = in->U8() & 1;
            if (FrameIsValid(*store)) {
                FrameDestroy(*store);
                *store = 0;
                return;
            }
            StoreOpenRecord open = {0, 0, promotion};
            *store = FrameCreate(0, FRAME_STYLE_FILL, GAME_FUZZ_STORE_CODE, StoreFrameProc, &open, u"Store");
            return;
        }
        case 1: {
            const uint32_t error = in->U32();
            StoreAnswer(NET_RESULT_SHOP_INIT, &error, sizeof(error));
            return;
        }
        case 2: {
            // The client fills one record per item up to its most, then fails the catalogue.
            NetShopCatalog catalog = {};
            if (in->U8() & 1) catalog.error = in->U32();
            catalog.currency = in->U32();
            catalog.count = in->U8() % (NET_SHOP_ITEMS_MAX + 1);
            for (uint32_t i = 0; i < catalog.count; ++i) {
                catalog.values[i] = in->U32();
                for (uint32_t k = 0; k < 4; ++k) catalog.itemWords[k][i] = in->U32();
            }
            StoreAnswer(NET_RESULT_SHOP_CATALOG, &catalog, sizeof(catalog));
            return;
        }
        default: {
            NetShopCheckoutResult result = {};
            result.error = in->U32();
            result.status = in->U32();
            StoreAnswer(NET_RESULT_SHOP_CHECKOUT, &result, sizeof(result));
            return;
        }
    }
}

// Time passes as the event loop's frame passes it: the application events and their timers,
// then the frame system's tick, after-tick and timers (the driver's duties, without a device).
void Pass(float seconds) {
    FakeAppAdvance(seconds);
    if (seconds <= 0.0f) return;
    IFrame::FrameReleasePendingIds();
    FrameTickMsg tick = {seconds, seconds};
    IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
    static const uint64_t s_afterFrame[8] = {};
    FrameAfterTickMsg after = {seconds, seconds, s_afterFrame};
    IFrame::FrameBroadcast(FRAME_MSG_AFTER_TICK, &after, nullptr);
    IFrame::FrameTimersAdvance(seconds);
}

// The maps shown: the world map, the inset on it and the floating window, in tree order.
void Maps(uint32_t frame, std::vector<uint32_t>* out) {
    if (FrameHasClass(frame, GmMapWorldProc) || FrameHasClass(frame, GmMapWindowProc)) out->push_back(frame);
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        Maps(child, out);
}

uint32_t U16(CFuzzBytes* in) {
    const uint32_t low = in->U8();
    return low | (uint32_t)in->U8() << 8;
}

uint32_t PickMap(CFuzzBytes* in, uint32_t view) {
    const uint32_t which = in->U8();
    std::vector<uint32_t> maps;
    Maps(view, &maps);
    return maps.empty() ? 0 : maps[which % maps.size()];
}

// What the driver does after its tick while the window has a size, on the recording device.
void Draw() {
    constexpr float SECONDS = 0.1f;
    FrameLayoutRun();
    float elapsed = SECONDS;
    IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &elapsed, nullptr);
    FrameContentUpdate(SECONDS);
    FrameCacheDraw(SECONDS);
    GrDeviceEndFrame(nullptr);
    g_fakeDdiCalls.clear();
}

void Map(CFuzzBytes* in, uint32_t view) {
    switch (in->U8() % GAME_FUZZ_MAP_KINDS) {
        case 0: GmViewToggleWorldMap(view); return;
        case 1: GmViewDialogOpen(view, GM_VIEW_DLG_MAP_WINDOW, in->U8() & 1, nullptr); return;
        case 2: {
            const uint32_t map = PickMap(in, view);
            FrameMouseMsg m = {};
            m.button = in->U8() % FRAME_BUTTONS;
            m.x = U16(in) / 65535.0f * 2.0f - 1.0f;
            m.y = U16(in) / 65535.0f * 2.0f - 1.0f;
            m.modifiers = in->U8();
            if (!map) return;
            m.over = 1;
            m.buttonState = 1u << m.button;
            IFrame::FrameSendRecord(IFrame::FrameFromId(map), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
            if (!FrameIsValid(map)) return;
            m.buttonState = 0;
            IFrame::FrameSendRecord(IFrame::FrameFromId(map), FRAME_MSG_MOUSE_UP, &m, nullptr);
            return;
        }
        case 3: {
            const uint32_t map = PickMap(in, view);
            FrameMouseMsg m = {};
            m.delta = (int8_t)in->U8() * GAME_FUZZ_WHEEL_NOTCH;
            m.modifiers = in->U8();
            m.over = 1;
            if (map) IFrame::FrameSendRecord(IFrame::FrameFromId(map), FRAME_MSG_MOUSE_WHEEL, &m, nullptr);
            return;
        }
        default: Draw(); return;
    }
}

void Key(CFuzzBytes* in, uint32_t view) {
    FrameKeyMsg key = {};
    key.key = in->U8() | (uint32_t)in->U8() << 8;
    key.modifiers = in->U8();
    // The frame system's own messages go by record, as its key dispatch sends them.
    IFrame::FrameSendRecord(IFrame::FrameFromId(view), FRAME_MSG_KEY_DOWN, &key, nullptr);
    if (FrameIsValid(view)) IFrame::FrameSendRecord(IFrame::FrameFromId(view), FRAME_MSG_KEY_UP, &key, nullptr);
}

// Everything an input may have changed goes back to where the set-up left it.
void Reset(uint32_t view, uint32_t store) {
    if (FrameIsValid(store)) FrameDestroy(store);
    if (FrameIsValid(view)) FrameDestroy(view);
    UiContextDestroy();
    // Every frame the input left (a window opened under the root) goes, and the ids start over
    // with the next input's core.
    FrameTestCoreStop();
    FakeAppPump();
    FuzzGameClientsReset();
    // The views' ghosts (the command flags the compass plants among them) go as at the
    // program's end, the flags' table first, as the ghosts go without telling it: a flag left
    // standing kept its model, and the model cache, to the exit.
    AvFlagShutdown();
    AvGhostDestroyAll();
    AgentClearAll(1);
    // A window's place and open state are window settings, which the next view would open
    // again.
    PrResetServerPrefs();
    FakeAppTake();
    CallLogTake();
    g_fakeDdiCalls.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_setUp = (FuzzSetUp(), true);
    (void)s_setUp;
    CFuzzBytes in(data, size);
    FrameTestCoreStart();
    UiContextCreate();  // the game's UI state and its windows' contexts, made anew per input
    Conn conn;
    // The view comes with the first step that needs it, so the messages before it (the map's
    // instance, the player) shape it as they shape the program's.
    uint32_t view = 0, store = 0;
    auto View = [&view, &conn] {
        if (FrameIsValid(view)) return view;
        conn.EnsureInstance();
        if (MissionCliGetMissionId() < MISSIONS)
            view = FrameCreate(0, FRAME_STYLE_FILL, GAME_FUZZ_VIEW_CODE, GmViewProc, nullptr, u"GmView");
        return view;
    };
    for (uint32_t steps = 0; !in.Empty() && steps < GAME_FUZZ_STEPS; ++steps) {
        const uint32_t op = in.U8() % GAME_FUZZ_OPS;
        if (op == 0) {
            conn.Message(&in);
        } else if (op == 3) {
            ClickNth(&in);
        } else if (op == 4) {
            Pass(in.U8() / 10.0f);
        } else if (op == 9) {
            Store(&in, &store);
        } else if (op == 8) {
            if (FrameIsValid(view)) FrameDestroy(view);
            View();
        } else if (const uint32_t v = View()) {
            switch (op) {
                case 1: {
                    const uint32_t row = DIALOGS[in.U8() % std::size(DIALOGS)];
                    GmViewDialogOpen(v, row, in.U8() & 1, nullptr);
                    break;
                }
                case 2: ClickPath(&in, v); break;
                case 5: Chat(&in, v); break;
                case 6: Key(&in, v); break;
                case 7: GmViewParty(v, in.U8() & 1); break;
                case 10: Map(&in, v); break;
            }
        }
        FakeAppPump();
        // The program's view goes with its instance.
        if (FrameIsValid(view) && MissionCliGetMissionId() >= MISSIONS) FrameDestroy(view);
    }
    Reset(view, store);
    return 0;
}
