// What the servers decide, in any order, into the character creation root ("CharCreate", the
// game root's child 3) and its pages: the mission client's created and create-failed notices
// (the new character's name and summary bytes, a result code), the item client's notices of
// the provisional character's items, the professions notice, the play answer the network
// client hands on (its bytes as they came), interleaved with the player's Back, Next, Create
// and Cancel, the answers of the error boxes, the context's own state notices, the game
// root's questions and frames. Any order is taken: logged and ignored where the root cannot
// take it, never an assertion, a leak or a read outside a record.
//
// Runs on the UI tests' harness: the real frame system on a recording device, the real
// creation root, pages and context; the clients below as the UI tests' fakes
// (tests/support/fakes/FakeUiNeighbours.h) and the item client's part of creation as the
// creation tests' (FakeCreateNeighbours.h), which the input steers. The pre-game frame that
// shows the provisional character stands as a plain frame (its own target runs it).
//
// Input: a header {u8 flags (bit 0: the connection keeps the character)}, then records
// {u8 op, operands} until the input ends (missing bytes read as 0):
//   0 created: 16 key bytes, u32 value, u8 name units (at most 20) and the units (u16 each),
//     u8 summary bytes (taken modulo NET_CHARACTER_SUMMARY_MAX + 1, the mission client's
//     bound) and those bytes;   1 create failed: u32 code;
//   2 an item notice: u8 which (added, removed, changed, changed again), u32 item;
//   3 professions: u32 agent, u32 profession;   4 the play answer: u8 bytes (at most 8) and
//     those bytes;   5 a child's notification: u8 child code (below 20), u8 id (7 to 9);
//   6 the context's notice: u8 which (state, can create);   7 the game root's question: u8
//     which (create waits, disconnect);   8 a frame of u8 ms;   9 the item client's knobs:
//     u8 equipment slot, u32 item, u32 profession.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameTree.h"
#include "FuzzArchive.h"
#include "FuzzBytes.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Game/CharCreate/CharCreate.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeCreateNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t FUZZ_OPS = 10;
constexpr uint32_t FUZZ_NAME_UNITS = 20;
constexpr uint32_t FUZZ_PLAY_BYTES = 8;
constexpr uint32_t FUZZ_ROOT_CHILDREN = 20;
constexpr uint32_t FUZZ_CHILD_CODE = 3;    // the creation root's code under the game root
constexpr uint32_t FUZZ_PREGAME_CODE = 1;  // and the pre-game's
constexpr uint32_t PLAY_RESULT_CODE = NET_RESULT_CHARACTER_SELECT;
constexpr uint32_t ITEM_NOTICES[] = {0x100000f8, 0x100000f9, 0x100000f7, 0x100000fb};

void PregameStandIn(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void Created(CFuzzBytes* in) {
    MissionCliNote188 note = {};
    in->Fill(note.words, sizeof(note.words));
    note.value = in->U32();
    char16_t name[FUZZ_NAME_UNITS + 1] = {};
    const uint32_t units = in->U8() % (FUZZ_NAME_UNITS + 1);
    for (uint32_t i = 0; i < units; ++i) name[i] = (char16_t)(in->U8() | in->U8() << 8);
    note.text = name;
    uint8_t summary[NET_CHARACTER_SUMMARY_MAX];
    note.bytes = in->U8() % (NET_CHARACTER_SUMMARY_MAX + 1);
    in->Fill(summary, note.bytes);
    note.blob = summary;
    FrameBroadcastMsg(MISSION_NOTIFY_188, &note, nullptr);
}

// The network client's result as an application event: {code, target, bytes, the bytes}.
void PlayAnswer(CFuzzBytes* in) {
    struct {
        uint32_t code, target, bytes;
        uint8_t payload[FUZZ_PLAY_BYTES];
    } event = {PLAY_RESULT_CODE, 0, in->U8() % (FUZZ_PLAY_BYTES + 1u), {}};
    in->Fill(event.payload, event.bytes);
    FrameEventPost(EVENT_APP, &event, 3 * sizeof(uint32_t) + event.bytes);
}

void Step(CFrameDriverHarness& h, uint32_t root, CFuzzBytes* in) {
    switch (in->U8() % FUZZ_OPS) {
        case 0: Created(in); return;
        case 1: {
            uint32_t code = in->U32();
            FrameBroadcastMsg(MISSION_NOTIFY_18B, &code, nullptr);
            return;
        }
        case 2: {
            const uint32_t notice = ITEM_NOTICES[in->U8() % 4];
            uint32_t item = in->U32();
            FrameBroadcastMsg(notice, &item, nullptr);
            return;
        }
        case 3: {
            uint32_t words[2] = {in->U32(), in->U32()};
            FrameBroadcastMsg(0x1000004e, words, nullptr);
            return;
        }
        case 4: PlayAnswer(in); return;
        case 5: {
            const uint32_t code = in->U8() % FUZZ_ROOT_CHILDREN;
            const uint32_t id = FRAME_NOTIFY_EX + in->U8() % 3;
            if (uint32_t child = FrameGetChild(root, code)) FrameNotifyParent(child, id, nullptr, nullptr);
            return;
        }
        case 6: FrameSendMsg(root, in->U8() & 1 ? CR_MSG_CAN_CREATE : CR_MSG_STATE, nullptr, nullptr); return;
        case 7: {
            uint32_t answer = 0;
            FrameBroadcastMsg(in->U8() & 1 ? UI_MSG_ASK_DISCONNECT : UI_MSG_ASK_CREATE_WAITS, nullptr, &answer);
            return;
        }
        case 8: h.Run(in->U8()); return;
        case 9: {
            const uint32_t slot = in->U8(), item = in->U32();
            g_fakeCreate.equipped[slot] = item;
            g_fakeCreate.professions[item] = in->U32();
            return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A failed assertion ends the process through _exit, past libFuzzer: abort instead, so the
    // input is kept as a crash.
    static const bool s_setUp = (ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { abort(); }),
                                 FuzzArchiveOpenEmpty("tv-uicharcreatefuzz"), true);
    (void)s_setUp;
    CFuzzBytes in(data, size);
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeCreate = {};
    {
        CFrameDriverHarness h;
        FakeUiRegisterTextFilesOnce();  // the pages' coded texts (the files are missing: empty texts)
        UiContextCreate();
        const uint32_t pregame = FrameCreate(0, 0, FUZZ_PREGAME_CODE, PregameStandIn, nullptr, nullptr);
        UiCharCreateParam param = {in.U8() & 1u, pregame};
        const uint32_t root = FrameCreate(0, FRAME_STYLE_FILL, FUZZ_CHILD_CODE, CharCreateProc, &param, nullptr);
        for (uint32_t steps = 0; !in.Empty() && steps < 256; ++steps) Step(h, root, &in);
        FrameDestroy(root);
        FrameDestroy(pregame);
        UiContextDestroy();
    }
    g_fakeUi = {};
    g_fakeCreate = {};
    CallLogTake();
    return 0;
}
