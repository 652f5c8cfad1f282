// The character client's skill notifications, with skill, copy and agent ids as the server
// gave them, into a bar's worth of skill slots and a skill image of their own: recharges,
// adrenaline, pending and activating uses, disabled positions, bar changes, the darkening and
// the hint highlight, and a skill or agent set on the image directly. The bars the slots read
// change under them between notifications, as the character client's store does, so a slot is
// often out of step. Any of it is logged and shown empty where the id is unknown, never an
// assertion, a leak or a read outside a table.
//
// Runs on the UI tests' harness: the real frame system on a recording device, the real slots
// and image, the character client's bars as knobs (tests/support/fakes/FakeGmSkNeighbours.h),
// what the image reads as knobs filled from the real skill table (FakeSkImageReads.h).
//
// Input: records {u8 op, operands} until the input ends (missing bytes read as 0). An agent is
// u8 pick {none, A, B, u32}; a skill u8 pick {none, a table skill by u16, u32}:
//   0 a notice: u8 row of the codes below, agent, skill, u32 copy, u32 word, u32 word;
//   1 the darkening: u8 on;   2 the hint highlight: u8 target;
//   3 a slot's agent: u8 slot, agent;
//   4 a bar position: agent, u8 hot key, skill, u8 copy, u32 recharge ms, u32 adrenaline,
//     u8 bits (pending 1, disabled 2, activating 4);
//   5 the lone image: u8 message (skill 0 or agent 1), skill or agent;
//   6 the world: u8 switches (outpost 1, observer 2), controlled agent;
//   7 a frame of u8 ms;   8 the slots end and new ones are made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "FuzzArchive.h"
#include "FuzzBytes.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmSkBar.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "Game/Ui/UiContext.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkImageReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t CODES[] = {0x10000058, 0x10000059, 0x1000005a, 0x1000005b, 0x1000005c, 0x1000005d, 0x1000005e};
constexpr uint32_t UI_MSG_SKILL_BAR_DARKEN = 0x10000190, UI_MSG_HINT_HIGHLIGHT = 0x1000019f;
constexpr uint32_t AGENT_A = 10, AGENT_B = 11;
constexpr uint32_t SLOTS = 8, FUZZ_OPS = 9;

struct World {
    uint32_t slots[SLOTS] = {};
    uint32_t image = 0;
};

uint32_t Agent(CFuzzBytes* in) {
    switch (in->U8() % 4) {
        case 0: return 0;
        case 1: return AGENT_A;
        case 2: return AGENT_B;
        default: return in->U32();
    }
}

// What the image reads of a skill is what the table holds; ids past it stay unknown.
uint32_t Skill(CFuzzBytes* in) {
    uint32_t skill = 0;
    switch (in->U8() % 3) {
        case 0: return 0;
        case 1: skill = (in->U8() | (in->U8() << 8)) % SKILLS; break;
        default: skill = in->U32(); break;
    }
    if (skill && skill < SKILLS && !g_fakeSkImage.skills.count(skill)) {
        const ConstSkill* row = ConstSkillGet(skill);
        g_fakeSkImage.skills[skill] = IGmCtlSkImage::SkillInfo{
            row->type, (row->flags & SKILLFLAG_ELITE) ? 1u : 0u, row->profession, row->bits[2] & 0xFFu,
            row->stipulations, row->bits[0] & 0xFFu};
    }
    return skill;
}

void MakeSlots(World* w) {
    // The live bar's six and the deck builder's two, so both the use and the pick paths run.
    for (uint32_t i = 0; i < SLOTS; ++i)
        w->slots[i] = FrameCreate(0, i < 6 ? GM_SK_BAR_STYLE_LIVE : GM_SK_BAR_STYLE_PICK, 100 + i, GmSkSlotProc,
                                  (void*)(uintptr_t)i, nullptr);
    w->image = FrameCreate(0, GM_CTL_SK_IMAGE_STYLE_TYPED | GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS, 120,
                           GmCtlSkImageProc, nullptr, nullptr);
}

void EndSlots(World* w) {
    for (uint32_t& slot : w->slots) FrameDestroy(slot);
    FrameDestroy(w->image);
    *w = World{};
}

void Notify(CFuzzBytes* in) {
    const uint32_t code = CODES[in->U8() % std::size(CODES)];
    uint32_t words[8] = {Agent(in), Skill(in), in->U32(), in->U32(), in->U32()};
    FrameBroadcastMsg(code, words, nullptr);
}

void SetPosition(CFuzzBytes* in) {
    const uint32_t agent = Agent(in);
    FakeGmSkSlot& slot = FakeGmSkSlotOf(agent, in->U8() % SLOTS);
    slot.skill = Skill(in);
    slot.copy = in->U8();
    slot.rechargeMs = in->U32();
    slot.adrenaline = in->U32();
    const uint8_t bits = in->U8();
    slot.pending = bits & 1;
    slot.disabled = bits & 2;
    slot.activating = bits & 4;
    g_fakeGmSk.known[slot.skill] = 1 + (bits >> 4);
}

void SetWorld(CFuzzBytes* in) {
    const uint8_t on = in->U8();
    g_fakeUi.map = (on & 1) ? MISSION_MAP_OUTPOST : MISSION_MAP_GAME;
    g_fakeSkImage.observer = on & 2;
    const uint32_t controlled = Agent(in);
    g_fakeUi.controlled = controlled;
    g_fakeSkImage.controlled = controlled;
    g_fakeSkImage.agents[controlled] = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A failed assertion ends the process through _exit, past libFuzzer: abort instead, so the
    // input is kept as a crash.
    static const bool s_setUp = (ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { abort(); }),
                                 FuzzArchiveOpenEmpty("tv-uiskslotfuzz"), true);
    (void)s_setUp;
    CFuzzBytes in(data, size);
    g_fakeUi = {};
    g_fakeUiPrefs = {};
    FakeGmSkReset();
    FakeSkImageReset();
    g_fakeSkImage.agents[AGENT_A] = true;
    {
        CFrameDriverHarness h;
        FakeUiRegisterTextFilesOnce();
        UiContextCreate();
        World w;
        MakeSlots(&w);
        for (uint32_t steps = 0; !in.Empty() && steps < 256; ++steps) {
            switch (in.U8() % FUZZ_OPS) {
                case 0: Notify(&in); break;
                case 1: FrameBroadcastMsg(UI_MSG_SKILL_BAR_DARKEN, (void*)(uintptr_t)(in.U8() & 1), nullptr); break;
                case 2: FrameBroadcastMsg(UI_MSG_HINT_HIGHLIGHT, (void*)(uintptr_t)in.U8(), nullptr); break;
                case 3: {
                    const uint32_t slot = w.slots[in.U8() % SLOTS];
                    FrameSendMsg(slot, GM_SK_SLOT_MSG_SET_AGENT, (void*)(uintptr_t)Agent(&in), nullptr);
                    break;
                }
                case 4: SetPosition(&in); break;
                case 5:
                    if (in.U8() & 1) FrameSendMsg(w.image, GM_CTL_SK_IMAGE_MSG_SET_AGENT, (void*)(uintptr_t)Agent(&in), nullptr);
                    else FrameSendMsg(w.image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)Skill(&in), nullptr);
                    break;
                case 6: SetWorld(&in); break;
                case 7: h.Run(in.U8()); break;
                case 8:
                    EndSlots(&w);
                    MakeSlots(&w);
                    break;
            }
        }
        EndSlots(&w);
        UiContextDestroy();
    }
    g_fakeUi = {};
    FakeGmSkReset();
    FakeSkImageReset();
    CallLogTake();
    return 0;
}
