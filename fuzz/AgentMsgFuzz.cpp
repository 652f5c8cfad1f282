// What a game server sends the agent engine: the agent protocol's handlers, given unpacked
// messages as the message layer hands them over, between frame ticks of the predicted
// world, over a flat map with two obstacles. Any sequence is applied or refused, never a
// crash, an assertion, a leak or a read outside a record.
//
// Input: steps one after another, each starting with a byte: 0xC0 and above is a frame tick
// of (byte & 0x3F) * 32 ms; below, the byte picks a receive message (modulo 18) whose slots
// follow as little-endian u32 values (two per position), integer fields cut to their width
// as the message layer would. Missing bytes read as 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgMsg.h"
#include "FuzzGameFields.h"
#include "Net/Msg/MsgTypes.h"
#include "support/fakes/FakeMapPath.h"

namespace {

constexpr MathRect FUZZ_MAP = {0.0f, 0.0f, 8192.0f, 8192.0f};
constexpr uint32_t FUZZ_DEFS = 3;  // definitions 1 to 3 are registered

void FuzzNotify(const AgentNotifyRecord*) {}

void FuzzFactory(uint32_t, uint32_t, uint32_t, AgentNotifyFunc* notify, void**, float*, uint32_t*) {
    *notify = FuzzNotify;
}

const uint8_t* s_input;
size_t s_inputSize;

// A failed assertion is a finding: the input is kept beside the run (the assertion path
// ends the process before libFuzzer could keep it).
void KeepInput(const char*, const char*, int, const ErrDumpContext*) {
    if (FILE* f = fopen("agent-assertion-input", "wb")) {
        fwrite(s_input, 1, s_inputSize, f);
        fclose(f);
    }
}

// The slot's value as the message layer unpacks a field of that code.
uint32_t FieldValue(uint32_t code, uint32_t raw) {
    if (MSG_FIELD_TYPE_GET(code) != MSG_FIELD_INT) return raw;
    uint32_t bytes = MSG_FIELD_COUNT_GET(code);
    return bytes >= 4 ? raw : raw & ((1u << (bytes * 8)) - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MsgRecvDef* s_recv;
    static uint32_t s_recvCount;
    s_input = data;
    s_inputSize = size;
    if (!s_recv) {
        ErrSetAssertReport(KeepInput);
        const MsgSendDef* send;
        uint32_t sendCount;
        AgMsgGetTable(&send, &sendCount, &s_recv, &s_recvCount);
        FakeMapPathAddObstacle(2000, 2000, 60);
        FakeMapPathAddObstacle(4000, 1000, 200);
    }
    PropContext* context = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    PropContextSet(context);
    for (uint32_t def = 1; def <= FUZZ_DEFS; ++def) AgentRegisterDef(def, FuzzFactory);
    AgentSetWorldRect(&FUZZ_MAP);

    CFuzzBytes in(data, size);
    std::vector<uint32_t> record;
    while (!in.Empty()) {
        uint8_t step = in.U8();
        if (step >= 0xC0) {
            AgentAdvanceTime((step & 0x3F) * 32u);
            continue;
        }
        const MsgRecvDef& def = s_recv[step % s_recvCount];
        record.assign(1, def.format[0]);
        for (uint32_t i = 1; i < def.count; ++i) {
            uint32_t code = def.format[i];
            uint32_t slots = MSG_FIELD_TYPE_GET(code) == MSG_FIELD_WORD2 ? 2 : 1;
            for (uint32_t n = 0; n < slots; ++n) record.push_back(FieldValue(code, in.U32()));
        }
        // A refused message closes the connection: nothing after it arrives.
        if (!def.handler(record.data(), nullptr)) break;
    }
    AgentClearAll(1);
    PropContextDestroy(context);
    return 0;
}
