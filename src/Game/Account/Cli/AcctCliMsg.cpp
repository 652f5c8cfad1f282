/*
 * Turns account messages from the server into changes of the account client's context. TABLE ties
 * each record layout to a handler, which reads the fields in layout order through a CGameMsgReader
 * and then updates the feature counts, the flag bits or the skill unlock bits, or hands the fields
 * to the unlock store. Changes to counts and bits are made before the notification is posted, so a
 * receiver that asks the context sees the new state. The result of a handler matters: false
 * refuses the message, and for unlocks it comes from the store.
 */
#include "Game/Account/Cli/AcctCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Msg/GameMsgReader.h"

// The account protocol: receive 0x0f-0x1d, nothing sent. 0x13-0x15 have no known layout and
// go to the least handler, which logs them.

namespace {

using namespace GameMsgCode;

// These limits size the handlers' stack buffers and repeat the numbers in the R_ layouts below, so
// change both together. Eight words hold 256 flags, just the range of the U8 flag number in 0x10
// and 0x17.
constexpr uint32_t ACCT_FLAG_WORDS = 8;
constexpr uint32_t ACCT_SKILL_WORDS = 128;
constexpr uint32_t ACCT_UNLOCK_CODES = 64;
constexpr uint32_t ACCT_TEXT_UNITS = 122;

// Declared ahead because RECV names it, while its body needs TABLE, which in turn points at RECV.
bool AcctCliRecvLeast(const void* record, void*);

bool Recv0F(const void* msg, void*) {
    CGameMsgReader r(msg);
    // Reads inside braces run from left to right, so the fields come out in layout order. As
    // arguments of a call their order would not be fixed.
    const uint32_t payload[] = {r.U32(), r.U32(), r.U32()};
    AcctCliFeatureUpdate(payload[0], payload[1], payload[2]);
    AcctCliPost(0x10000001, payload);
    return true;
}

bool Recv10(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t payload[] = {r.U32()};
    AcctCliBitClear(&AcctCliGetContext()->flagBits, payload[0]);
    AcctCliPost(0x100000a7, payload);
    return true;
}

bool Recv11(const void* msg, void*) {
    CGameMsgReader r(msg);
    return AcctCliUnlockRemove(r.U32());
}

bool Recv12(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t payload[] = {r.U32()};
    AcctCliBitClear(&AcctCliGetContext()->skillUnlockBits, payload[0]);
    AcctCliPost(0x100000a9, payload);
    return true;
}

bool Recv16(const void* msg, void*) {
    CGameMsgReader r(msg);
    char16_t text[ACCT_TEXT_UNITS];
    r.Str(text, ACCT_TEXT_UNITS);
    AcctCliPost(0x100000c6, text);
    return true;
}

bool Recv17(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t payload[] = {r.U32(), r.U32(), r.U32(), r.U32()};
    // The fifth field is not part of the payload. It holds back only the notification; the flag is
    // set either way.
    const bool silent = r.U32() != 0;
    AcctCliBitSet(&AcctCliGetContext()->flagBits, payload[0]);
    if (!silent) AcctCliPost(0x100000be, payload);
    return true;
}

bool Recv18(const void* msg, void*) {
    CGameMsgReader r(msg);
    uint32_t words[ACCT_FLAG_WORDS];
    const uint32_t count = r.Words(words, ACCT_FLAG_WORDS);
    // The list replaces the whole set, so a flag it leaves out becomes clear.
    AcctCliBitsAssign(&AcctCliGetContext()->flagBits, words, count);
    AcctCliPost(0x100000bf, nullptr);
    return true;
}

bool Recv19(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t index = r.U32();
    const bool silent = r.U32() != 0;
    uint32_t codes[ACCT_UNLOCK_CODES];
    const uint32_t count = r.Items(codes, ACCT_UNLOCK_CODES, 1);
    return AcctCliUnlockAdd(index, silent, count, codes);
}

// Passes one unlock of a batch to the store; the batch is completed by 0x1b, which carries no
// fields of its own.
bool Recv1A(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t index = r.U32();
    uint32_t codes[ACCT_UNLOCK_CODES];
    const uint32_t count = r.Items(codes, ACCT_UNLOCK_CODES, 1);
    return AcctCliUnlockStage(index, count, codes);
}

bool Recv1B(const void*, void*) {
    AcctCliUnlockCommit();
    return true;
}

bool Recv1C(const void* msg, void*) {
    CGameMsgReader r(msg);
    const uint32_t payload[] = {r.U32()};
    const bool silent = r.U32() != 0;
    AcctCliBitSet(&AcctCliGetContext()->skillUnlockBits, payload[0]);
    if (!silent) AcctCliPost(0x100000c3, payload);
    return true;
}

bool Recv1D(const void* msg, void*) {
    CGameMsgReader r(msg);
    uint32_t words[ACCT_SKILL_WORDS];
    const uint32_t count = r.Words(words, ACCT_SKILL_WORDS);
    // Replaces the whole set, as for the flags; single changes come through 0x12 and 0x1c.
    AcctCliBitsAssign(&AcctCliGetContext()->skillUnlockBits, words, count);
    AcctCliPost(0x100000c4, nullptr);
    return true;
}

// clang-format off
const uint32_t R_0F[] = {0x0f, U16, U16, U16};
const uint32_t R_10[] = {0x10, U8};
const uint32_t R_11[] = {0x11, U16};
const uint32_t R_12[] = {0x12, U16};
// No layout is known for 0x13-0x15: they are taken as the bare id until one is learnt.
const uint32_t R_13[] = {0x13};
const uint32_t R_14[] = {0x14};
const uint32_t R_15[] = {0x15};
const uint32_t R_16[] = {0x16, STR(122)};
const uint32_t R_17[] = {0x17, U8, U8, U32, U32, U8};
const uint32_t R_18[] = {0x18, WORDS(8), VAR};
const uint32_t R_19[] = {0x19, U16, U8, ARRAY(64), U32};
const uint32_t R_1A[] = {0x1a, U16, ARRAY(64), U32};
const uint32_t R_1B[] = {0x1b};
const uint32_t R_1C[] = {0x1c, U16, U8};
const uint32_t R_1D[] = {0x1d, WORDS(128), VAR};

// Each layout starts with its message id, so a row must pair it with the handler that reads those
// same fields.
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_0F, Recv0F),
    GAME_MSG_RECV(R_10, Recv10),
    GAME_MSG_RECV(R_11, Recv11),
    GAME_MSG_RECV(R_12, Recv12),
    GAME_MSG_RECV(R_13, AcctCliRecvLeast),
    GAME_MSG_RECV(R_14, AcctCliRecvLeast),
    GAME_MSG_RECV(R_15, AcctCliRecvLeast),
    GAME_MSG_RECV(R_16, Recv16),
    GAME_MSG_RECV(R_17, Recv17),
    GAME_MSG_RECV(R_18, Recv18),
    GAME_MSG_RECV(R_19, Recv19),
    GAME_MSG_RECV(R_1A, Recv1A),
    GAME_MSG_RECV(R_1B, Recv1B),
    GAME_MSG_RECV(R_1C, Recv1C),
    GAME_MSG_RECV(R_1D, Recv1D),
};
// clang-format on

const GameMsgTable TABLE = {u"AcctCli", nullptr, 0, RECV, arrsize(RECV)};

bool AcctCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

}  // namespace

const GameMsgTable* AcctCliGetMsgTable() { return &TABLE; }
