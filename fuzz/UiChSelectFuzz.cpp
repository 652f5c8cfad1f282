// The account's character list as the authentication server sends it (names, summary bytes
// and their count, play status), the stored slot order and sort mode, and the server's
// results that follow (account rights, deletion, selection, creation, renames), into the
// pre-game frame in its select state: the select screen lists the characters, hands each
// slot and its preview figure to the pre-game and a card to the selector, and the player's
// clicks and choices interleave with the results. Any list and any order of results is taken:
// a summary that does not decode gets the default look, a result that names no character
// changes nothing, never an assertion, a leak or a read outside a record.
//
// Runs on the UI tests' harness (the real frame system on a recording device, the real
// pre-game, select screen, selector, info panel and dialogs; the network client and the
// other modules below as the UI tests' fakes, tests/support/fakes/FakeUiNeighbours.h).
//
// Input: a header {u8 characters (at most 8), u8 bought slots, u8 sort mode, u8 current
// character (its index; past the list: none), u8 stored-order bytes and those bytes}, the
// characters (NetCharacterEntry, 132 bytes each, as the network client holds them), then
// records {u8 op, operands} until the input ends (missing bytes read as 0):
//   0 a server result: u8 which (account features, rights, deletion, selection, creation,
//     rename, paid rename), u8 payload bytes (at most 64) and those bytes;
//   1 a new list: u8 characters and the entries, then the creation result that rebuilds;
//   2 the account's rights change: u8 bought slots, u8 paid renames, u8 used;
//   3 select or 4 play a character: u8 index into the list (past it: a name from the input);
//   5 a click on one of the screen's buttons (u8 picks it);  6 the sort control: u8 mode;
//   7 a frame of u8 ms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "FuzzArchive.h"
#include "FuzzBytes.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t FUZZ_OPS = 8;
constexpr uint32_t FUZZ_CHARACTERS_MAX = 8;
constexpr uint32_t FUZZ_PAYLOAD_MAX = 64;
constexpr uint32_t FUZZ_FEATURE_SLOTS = 1, FUZZ_FEATURE_PAID_RENAMES = 89;

const uint32_t RESULTS[] = {20,
                            NET_RESULT_RIGHTS_REPLACED,
                            NET_RESULT_CHARACTER_DELETE,
                            NET_RESULT_CHARACTER_SELECT,
                            NET_RESULT_CHARACTER_CREATE,
                            NET_RESULT_CHARACTER_RENAME,
                            NET_RESULT_CHARACTER_PAID_RENAME};
const uint32_t BUTTONS[] = {UI_CH_SELECT_PLAY,   UI_CH_SELECT_PLAY_NO_CHAR, UI_CH_SELECT_CREATE,
                            UI_CH_SELECT_CREATE_NO_CHAR, UI_CH_SELECT_DELETE, UI_CH_SELECT_RENAME,
                            UI_CH_SELECT_LOGOUT, UI_CH_SELECT_EDIT_ACCOUNT};

std::vector<NetCharacterEntry> Characters(CFuzzBytes* in) {
    std::vector<NetCharacterEntry> list(in->U8() % (FUZZ_CHARACTERS_MAX + 1));
    for (NetCharacterEntry& e : list) in->Fill(&e, sizeof(e));
    return list;
}

void Result(CFuzzBytes* in) {
    const uint32_t code = RESULTS[in->U8() % (sizeof(RESULTS) / sizeof(RESULTS[0]))];
    uint8_t payload[FUZZ_PAYLOAD_MAX];
    const uint32_t bytes = in->U8() % (FUZZ_PAYLOAD_MAX + 1);
    in->Fill(payload, bytes);
    FrameAppEventMsg event = {code, 0, bytes, payload};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
}

// A name the list holds, or one from the input.
std::u16string Name(CFuzzBytes* in) {
    const uint32_t index = in->U8();
    if (index < g_fakeUi.characters.size()) {
        const char16_t* name = g_fakeUi.characters[index].name;
        std::u16string s;
        for (uint32_t i = 0; i < NET_CHARACTER_NAME_CHARS && name[i]; ++i) s += name[i];
        return s;
    }
    std::u16string s(in->U8() % (NET_CHARACTER_NAME_CHARS + 2), u'\0');
    for (char16_t& c : s) c = (char16_t)(in->U8() | in->U8() << 8);
    return s;
}

void Step(CFrameDriverHarness& h, uint32_t pregame, CFuzzBytes* in) {
    // The select screen goes with a log-out and comes back with the next list.
    const uint32_t select = FrameGetChild(pregame, PREGAME_CHILD_SELECT);
    switch (in->U8() % FUZZ_OPS) {
        case 0: Result(in); return;
        case 1: {
            g_fakeUi.characters = Characters(in);
            const uint32_t created = 0;
            FrameAppEventMsg event = {NET_RESULT_CHARACTER_CREATE, 0, sizeof(created), &created};
            IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
            return;
        }
        case 2: {
            g_fakeUi.features[FUZZ_FEATURE_SLOTS] = in->U8();
            g_fakeUi.features[FUZZ_FEATURE_PAID_RENAMES] = in->U8();
            g_fakeUi.paidRenamesUsed = in->U8();
            const uint32_t none = 0;
            FrameAppEventMsg event = {NET_RESULT_RIGHTS_REPLACED, 0, sizeof(none), &none};
            IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
            return;
        }
        case 3:
        case 4: {
            const bool play = in->U8() & 1;
            const std::u16string name = Name(in);
            if (select)
                FrameSendMsg(select, play ? UI_CH_SELECT_MSG_PLAY_NAME : UI_CH_SELECT_MSG_SELECT_NAME,
                             (void*)name.c_str(), nullptr);
            return;
        }
        case 5: {
            const uint32_t code = BUTTONS[in->U8() % (sizeof(BUTTONS) / sizeof(BUTTONS[0]))];
            if (!select) return;
            if (uint32_t button = FrameGetChild(select, code))
                if (FrameIsEnabled(button)) FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
            return;
        }
        case 6: {
            const uintptr_t mode = in->U8() % UI_CH_SORT_MODES;
            if (!select) return;
            if (uint32_t sort = FrameGetChild(select, UI_CH_SELECT_SORT))
                FrameNotifyParent(sort, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)mode, nullptr);
            return;
        }
        case 7: h.Run(in->U8()); return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A failed assertion ends the process through _exit, past libFuzzer: abort instead, so the
    // input is kept as a crash.
    static const bool s_setUp = (ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { abort(); }),
                                 FuzzArchiveOpenEmpty("tv-uichselectfuzz"), true);
    (void)s_setUp;
    CFuzzBytes in(data, size);
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    const uint32_t count = in.U8() % (FUZZ_CHARACTERS_MAX + 1);
    g_fakeUi.features = {{FUZZ_FEATURE_SLOTS, in.U8() % 8u}};
    g_fakeUiPrefs.enums[PREF_ENUM_CHAR_SORT_ORDER] = in.U8();
    const uint32_t current = in.U8();
    std::u16string order(in.U8() % 16, u'\0');
    for (char16_t& c : order) c = (char16_t)(in.U8() | in.U8() << 8);
    g_fakeUiPrefs.strings[PREF_STRING_SLOT_ORDER] = order.c_str();
    g_fakeUi.characters.resize(count);
    for (NetCharacterEntry& e : g_fakeUi.characters) in.Fill(&e, sizeof(e));
    if (current < count) {
        const char16_t* name = g_fakeUi.characters[current].name;
        for (uint32_t i = 0; i < NET_CHARACTER_NAME_CHARS && name[i]; ++i) g_fakeUi.currentCharacter += name[i];
    }
    {
        CFrameDriverHarness h;
        FakeUiRegisterTextFilesOnce();  // the screens' coded texts (the files are missing: empty texts)
        const uint32_t pregame = FrameCreate(0, FRAME_STYLE_FILL, 5, UiPregameProc, nullptr, nullptr);
        for (uint32_t steps = 0; !in.Empty() && steps < 256; ++steps) Step(h, pregame, &in);
        FrameDestroy(pregame);
    }
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    CallLogTake();
    return 0;
}
