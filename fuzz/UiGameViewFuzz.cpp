// The client modules' UI notifications, in any order and with any values, into the game view
// (GmViewProc) and its dispatch: per-agent frames, chat notices, the error line, queries,
// preference changes, post-processing presets and the cinematic's hiding of the HUD, with
// frames of time between them and the view's end and a new view at any point. A record's
// words are the input's; what the posting module always hands over whole (a text pointer, the
// place for an answer) is given as it would be, its text a coded text with a string of the
// input in it. Any of it is logged and dropped where the view cannot use it, never an
// assertion, a leak or a read outside a record.
//
// Runs on the UI tests' harness: the real frame system on a recording device, the real game
// view and HUD, the client modules as the UI tests' fakes (tests/support/fakes/), which the
// input steers.
//
// Input: records {u8 op, operands} until the input ends (missing bytes read as 0):
//   0 a UI code: u8 row of the codes below, the record's 64 words, and for a record with
//     pointer fields their text: u8 text id, u8 count and that many UTF-16 units (up to 24);
//   1 the knobs: u8 switches (observer 1, outpost 2, game master 4, post-processing 8), u32
//     mission flags, u32 the selected target, u32 the players' agent, u8 a hero commander's
//     slot (0-7) for hero 12, whose agent is the players' agent;
//   2 a frame of u8 ms;   3 the view ends and a new one is built;
//   4 a window of the view opens or closes: u8 row of DIALOGS, u8 (bit 0: open).
// The observe list's notification first replaces the observe table with up to three matches
// of the record's words (key, type, event, mission, minutes each, the text as the team names),
// and the score set's record points at a score entry of the record's words and text, as the mission
// client's do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "FuzzArchive.h"
#include "FuzzBytes.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Mission/MsnScore.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/AgentText/AtFloat.h"
#include "Game/Ui/Game/AgentText/AtMonolog.h"
#include "Game/Ui/Game/AgentText/AtName.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmLabel.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeObReads.h"
#include "support/fakes/FakeOptNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

// How the poster lays a record out: the words of the input, with a text pointer at each of
// the byte offsets of its pointer fields (0 ends the list, but for a first field at 0, marked
// by FIELD0); VALUE: p1 is the first word itself; ANSWER: p1 null, p2 the place for the answer;
// ROW: {word, pointer to the record's last word}, as the party client points at its rows;
// LINK: {word, pointer to the record's words from the fifth on}, a record that points at
// another of several words; OBSERVE and SCORE: see the input's description above.
enum Shape : uint32_t { WORDS, VALUE, ANSWER, FIELD0, ROW, LINK, OBSERVE, SCORE };
struct Code {
    uint32_t code;
    Shape shape;
    uint8_t pointers[2];  // byte offsets of the pointer fields, 0 for none (but with FIELD0)
};
// clang-format off
constexpr Code CODES[] = {
    {0x10000009, WORDS, {}}, {0x1000000d, WORDS, {offsetof(AtFloatRecord, text)}}, {0x1000000e, VALUE, {}},
    {0x1000000f, WORDS, {offsetof(AtModelNumberRecord, label)}}, {0x10000010, VALUE, {}},
    {0x10000011, WORDS, {offsetof(AtModelTextRecord, text)}}, {0x10000012, VALUE, {}},
    {0x10000017, WORDS, {offsetof(AtMonologParam, text)}}, {0x10000018, VALUE, {}},
    {0x10000019, WORDS, {offsetof(AtNameNote, text), offsetof(AtNameNote, description)}}, {0x1000001a, VALUE, {}},
    {0x1000001b, WORDS, {offsetof(AtNameNote, text), offsetof(AtNameNote, description)}}, {0x1000001f, VALUE, {}},
    {0x10000029, FIELD0, {offsetof(GmLabelRequest, subtitle)}}, {0x1000003a, WORDS, {}}, {0x10000048, VALUE, {}},
    {0x10000076, WORDS, {}}, {0x1000007a, WORDS, {}},
    {0x10000080, WORDS, {offsetof(CharCliNoteText80, text), offsetof(CharCliNoteText80, c)}},
    {0x10000092, WORDS, {}}, {0x100000e2, WORDS, {}}, {0x10000001, WORDS, {}},
    {0x10000119, WORDS, {offsetof(PartyCliResultNote, text)}}, {0x10000137, WORDS, {}}, {0x100000d5, WORDS, {}},
    {0x1000007f, WORDS, {sizeof(void*)}}, {0x10000034, WORDS, {}}, {0x10000141, WORDS, {}}, {0x10000143, WORDS, {}},
    {0x100000e3, WORDS, {}}, {0x1000016e, ANSWER, {}}, {0x100001a0, ANSWER, {}}, {0x100001a2, WORDS, {}},
    {0x10000067, WORDS, {}}, {0x10000082, WORDS, {offsetof(CharCliNoteText82, text)}}, {0x10000123, ROW, {}},
    {0x10000196, WORDS, {}}, {0x10000197, WORDS, {}},
    // The floating dialogs the server's notices open (the template requests are the client's
    // own windows' and stay out), the HUD's queues, the hover and a hero's arrival.
    {0x10000028, WORDS, {}}, {0x10000165, WORDS, {}}, {0x100000b5, WORDS, {}}, {0x1000019c, VALUE, {}},
    {0x1000019d, VALUE, {}}, {0x1000019e, VALUE, {}}, {0x100000a2, FIELD0, {}}, {0x100000e1, WORDS, {8, 16}},
    {0x1000014e, WORDS, {}}, {0x10000038, WORDS, {}}, {0x1000018a, VALUE, {}},
    // The player's flags (the keys registered again), and the attribute and hero notices the
    // skill lists follow.
    {0x1000008c, VALUE, {}}, {0x1000002d, WORDS, {}}, {0x10000030, LINK, {}}, {0x1000011e, LINK, {}},
    // Skill uses, warm-ups and their ends, the selection and an agent's removal, which the skill
    // monitor and the warm-up window follow; the placement and tome offers; a hero's departure.
    {0x10000024, WORDS, {}}, {0x10000025, WORDS, {}}, {0x10000026, WORDS, {}}, {0x10000027, WORDS, {}},
    {0x10000020, WORDS, {}}, {0x10000008, VALUE, {}}, {0x100000a5, WORDS, {}}, {0x10000103, WORDS, {}},
    {0x1000011f, WORDS, {}},
    // The competition windows: the score summary's two sides, the score history's reload and
    // growth, the tournament table, registrations and an instance's arrival, and the mission
    // status asking whether the tournament window is open.
    {0x1000015d, WORDS, {offsetof(CharCliNoteTwoTexts, text1), offsetof(CharCliNoteTwoTexts, text2)}},
    {0x1000015e, WORDS, {}}, {0x1000015f, WORDS, {}}, {0x10000160, WORDS, {}}, {0x10000116, WORDS, {}},
    {0x10000161, WORDS, {}}, {0x1000018b, ANSWER, {}},
    // What the servers send into the observer's selection window, the score boxes and the
    // mission status panel: the observe list and its answer, the mission clock, scores, the
    // redirect and party-wait rows, and the leader's and the party's ready states.
    {MISSION_NOTIFY_OBSERVE_LIST, OBSERVE, {}}, {MISSION_NOTIFY_OBSERVE_DONE, VALUE, {}},
    {MISSION_NOTIFY_CLOCK, WORDS, {offsetof(MissionCliClockNote, text)}}, {MISSION_NOTIFY_CLOCK_REMOVED, VALUE, {}},
    {MISSION_NOTIFY_SCORE_SET, SCORE, {}}, {MISSION_NOTIFY_SCORE_REMOVED, WORDS, {}},
    {0x1000012d, FIELD0, {}}, {0x1000013d, FIELD0, {}}, {0x10000118, WORDS, {}}, {0x10000130, WORDS, {}},
};
// The view's windows these notifications reach once open: the tournament window, the observer's
// selection window and the score chart.
constexpr uint32_t DIALOGS[] = {9, 26, 42};
// clang-format on
constexpr uint32_t FUZZ_OPS = 5;
constexpr uint32_t FUZZ_HERO = 12;
CharCliHeroData s_hero = {};
constexpr uint32_t FUZZ_TEXT_CHARS = 24;

// Whatever record a code's poster hands over fits in these; the guild invitation is the
// largest (its texts are the record's own arrays, no pointers). Aligned for the pointers.
struct Record {
    alignas(void*) uint32_t words[64];
};

const char16_t* Text(CFuzzBytes* in, char16_t* literal) {
    const uint32_t id = in->U8();
    const uint32_t chars = in->U8() % (FUZZ_TEXT_CHARS + 1);
    for (uint32_t i = 0; i < chars; ++i) literal[i] = (char16_t)(in->U8() | (in->U8() << 8));
    literal[chars] = 0;
    return TextCodeFormat(id, TEXT_PARAM_STR1, literal, TEXT_PARAM_END);
}

void Notify(CFuzzBytes* in) {
    const Code& row = CODES[in->U8() % std::size(CODES)];
    Record record = {};
    in->Fill(record.words, sizeof(record.words));
    switch (row.shape) {
        case VALUE: FrameBroadcastMsg(row.code, (void*)(uintptr_t)record.words[0], nullptr); return;
        case ANSWER: FrameBroadcastMsg(row.code, nullptr, &record); return;
        case ROW: {
            const uint32_t* last = &record.words[std::size(record.words) - 1];
            memcpy((uint8_t*)record.words + sizeof(void*), &last, sizeof(last));
            FrameBroadcastMsg(row.code, &record, nullptr);
            return;
        }
        case LINK: {
            const uint32_t* rest = &record.words[4];
            memcpy((uint8_t*)record.words + sizeof(void*), &rest, sizeof(rest));
            FrameBroadcastMsg(row.code, &record, nullptr);
            return;
        }
        case OBSERVE:
        case SCORE:
        case FIELD0:
        case WORDS: break;
    }
    char16_t literal[FUZZ_TEXT_CHARS + 1];
    const char16_t* text = Text(in, literal);
    if (row.shape == OBSERVE) {
        FakeObReset();
        const uint32_t* w = record.words;
        for (uint32_t i = 0, games = w[0] % 4; i < games; ++i, w += 5)
            FakeObAddGame(w[1], w[2], w[3], w[4], w[5], literal, (w[1] & 1) ? nullptr : literal);
        FrameBroadcastMsg(row.code, nullptr, nullptr);
        return;
    }
    if (row.shape == SCORE) {
        const uint32_t* w = record.words;
        const MsnScoreEntry entry = {w[1], w[2], literal, w[3], literal, w[4], w[5], w[6], w[7]};
        const MissionCliScoreNote note = {w[0], &entry};
        FrameBroadcastMsg(row.code, (void*)&note, nullptr);
        return;
    }
    if (row.shape == FIELD0) memcpy(record.words, &text, sizeof(text));
    for (uint8_t offset : row.pointers)
        if (offset) memcpy((uint8_t*)record.words + offset, &text, sizeof(text));
    FrameBroadcastMsg(row.code, &record, nullptr);
}

void Knobs(CFuzzBytes* in) {
    const uint8_t on = in->U8();
    g_fakeUi.observer = on & 1;
    g_fakeUi.map = (on & 2) ? MISSION_MAP_OUTPOST : MISSION_MAP_GAME;
    g_fakeUi.gameMaster = on & 4;
    g_fakeOpt.postProcRunning = on & 8;
    g_fakeGmView.missionFlags = in->U32();
    g_fakeGmView.target = in->U32();
    g_fakeGmView.playerAgent = in->U32();
    // A commander record as the party's hero leaves it, in a slot past the dialogs too.
    Array<GmContextCommander>& commanders = GmContextGet()->heroCommanders;
    commanders.SetCount(0);
    commanders.Add({0, in->U8() % (GM_VIEW_DLG_AGENT_COMMANDERS + 1), FUZZ_HERO});
    s_hero.agent = g_fakeGmView.playerAgent;
}

uint32_t NewView() { return FrameCreate(0, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A failed assertion ends the process through _exit, past libFuzzer: abort instead, so the
    // input is kept as a crash.
    static const bool s_setUp = (ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { abort(); }),
                                 FuzzArchiveOpenEmpty("tv-uigameviewfuzz"), true);
    (void)s_setUp;
    CFuzzBytes in(data, size);
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    g_fakeGmView = {};
    g_fakeOpt = {};
    s_hero = {};
    s_hero.hero = FUZZ_HERO;
    g_fakeGmView.hero = &s_hero;
    FakeObReset();
    {
        CFrameDriverHarness h;
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        uint32_t view = NewView();
        for (uint32_t steps = 0; !in.Empty() && steps < 256; ++steps) {
            switch (in.U8() % FUZZ_OPS) {
                case 0: Notify(&in); break;
                case 1: Knobs(&in); break;
                case 2: h.Run(in.U8()); break;
                case 3:
                    FrameDestroy(view);
                    view = NewView();
                    break;
                case 4: {
                    const uint32_t dialog = DIALOGS[in.U8() % std::size(DIALOGS)];
                    GmViewDialogOpen(view, dialog, in.U8() & 1, nullptr);
                    break;
                }
            }
        }
        FrameDestroy(view);
        UiContextDestroy();
    }
    g_fakeUi = {};
    CallLogTake();
    return 0;
}
