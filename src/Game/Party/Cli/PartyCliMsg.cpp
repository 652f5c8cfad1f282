#include "Game/Party/Cli/PartyCli.h"

#include "Base/Rtl/Byte.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Party/Cli/PartyCliInt.h"

// The party protocol: send 0x98-0xb2, receive 0x1b2-0x1e6 without 0x1da.
// The party records' messages have their handlers; the others go to the least handler, which
// logs them, until the module's own handler takes its row.

namespace {

using namespace GameMsgCode;

bool PartyCliRecvLeast(const void* record, void*);

// A parsed message: its id, then every integer field as a u32 and every string as its
// maximum of units.
class CPartyCliIn {
public:
    explicit CPartyCliIn(const void* record) : m_at((const uint8_t*)record) {}
    uint32_t U32() {
        uint32_t value = ByteLoadLe32(m_at);
        m_at += 4;
        return value;
    }
    // The string, terminated within its units by the message layer.
    const char16_t* Str(uint32_t units) {
        const char16_t* text = (const char16_t*)m_at;
        m_at += 2 * units;
        return text;
    }

private:
    const uint8_t* m_at;
};

bool PartyCliRecvParty(const void* record, void*) {
    CPartyCliIn in(record);
    uint32_t id = in.U32();
    uint32_t partyId = in.U32();
    switch (id) {
        case 0x1b2: return PartyCliSetOwnParty(partyId, in.U32(), "PartyCliRecv1B2");
        case 0x1bf: {
            uint32_t agent = in.U32();
            const char16_t* name = in.Str(20);
            uint32_t value1 = in.U32();
            PartyCliAddHenchman(partyId, agent, name, value1, in.U32());
            return true;
        }
        case 0x1c0: PartyCliRemoveHenchman(partyId, in.U32()); return true;
        case 0x1c1: PartyCliClearHenchmen(partyId); return true;
        case 0x1c2: {
            uint32_t owner = in.U32();
            uint32_t agent = in.U32();
            uint32_t hero = in.U32();
            PartyCliAddHero(partyId, owner, agent, hero, in.U32());
            return true;
        }
        case 0x1c3: {
            uint32_t owner = in.U32();
            PartyCliRemoveHero(partyId, owner, in.U32());
            return true;
        }
        case 0x1cb: {
            uint32_t player = in.U32();
            return PartyCliAddPlayer(partyId, player, in.U32(), "PartyCliRecv1CB");
        }
        case 0x1cc:
        case 0x1cd:
        case 0x1ce:
        case 0x1cf: return PartyCliChangePlayerFlag(id, partyId, in.U32(), 0, "PartyCliRecvPlayerFlag");
        case 0x1d1: {
            uint32_t player = in.U32();
            return PartyCliChangePlayerFlag(id, partyId, player, in.U32(), "PartyCliRecv1D1");
        }
        case 0x1d0: return PartyCliRemovePlayer(partyId, in.U32(), "PartyCliRecv1D0");
        case 0x1d2: return PartyCliBeginParty(partyId, "PartyCliRecv1D2");
        case 0x1d3: return PartyCliCommitParty(partyId, "PartyCliRecv1D3");
        case 0x1db: PartyCliSetPartyStatus(partyId, in.U32()); return true;
        default: return PartyCliRecvLeast(record, nullptr);
    }
}

// The ready state: entering it holds the membership lock, leaving it releases it.
bool PartyCliRecvReady(const void* record, void*) {
    PartyCliContext* context = PartyCliGetContext();
    context->flags &= ~PARTY_FLAG_READY_REQUEST;
    if (CPartyCliIn(record).U32() == 0x1b9) {
        context->flags |= PARTY_FLAG_READY;
        PartyCliLockAcquire();
        return true;
    }
    context->flags &= ~PARTY_FLAG_READY;
    return PartyCliLockRelease("PartyCliRecv1BA");
}

// clang-format off
const uint32_t S_98[] = {0x98};
const uint32_t S_99[] = {0x99};
const uint32_t S_9A[] = {0x9a};
const uint32_t S_9B[] = {0x9b, U8};
const uint32_t S_9C[] = {0x9c, U16};
const uint32_t S_9D[] = {0x9d, U16};
const uint32_t S_9E[] = {0x9e, U16};
const uint32_t S_9F[] = {0x9f, U16};
const uint32_t S_A0[] = {0xa0, U16};
const uint32_t S_A1[] = {0xa1, STR(20)};
const uint32_t S_A2[] = {0xa2};
const uint32_t S_A3[] = {0xa3};
const uint32_t S_A4[] = {0xa4, U8, STR(64)};
const uint32_t S_A5[] = {0xa5, U8};
const uint32_t S_A6[] = {0xa6, U16, U32, U8};
const uint32_t S_A7[] = {0xa7};
const uint32_t S_A8[] = {0xa8, U16};
const uint32_t S_A9[] = {0xa9, U16};
const uint32_t S_AA[] = {0xaa, U8, STR(32), U16};
const uint32_t S_AB[] = {0xab};
const uint32_t S_AC[] = {0xac, U16};
const uint32_t S_AD[] = {0xad, U16};
const uint32_t S_AE[] = {0xae, U8};
const uint32_t S_AF[] = {0xaf, U8};
const uint32_t S_B0[] = {0xb0, BYTES(16), U8};
const uint32_t S_B1[] = {0xb1, U16, U8, U16, U8, U8};
const uint32_t S_B2[] = {0xb2, U8};

const uint32_t R_1B2[] = {0x1b2, U16, U8};
const uint32_t R_1B3[] = {0x1b3, U8, U8, STR(32), U32, U8, U32};
const uint32_t R_1B4[] = {0x1b4};
const uint32_t R_1B5[] = {0x1b5, U8, U8, STR(32), U32, U8, U32};
const uint32_t R_1B6[] = {0x1b6};
const uint32_t R_1B7[] = {0x1b7, U8};
const uint32_t R_1B8[] = {0x1b8, U8};
const uint32_t R_1B9[] = {0x1b9};
const uint32_t R_1BA[] = {0x1ba};
const uint32_t R_1BB[] = {0x1bb, U16, U8, STR(122)};
const uint32_t R_1BC[] = {0x1bc, U8};
const uint32_t R_1BD[] = {0x1bd, U32};
const uint32_t R_1BE[] = {0x1be, U8};
const uint32_t R_1BF[] = {0x1bf, U16, U16, STR(20), U8, U8};
const uint32_t R_1C0[] = {0x1c0, U16, U16};
const uint32_t R_1C1[] = {0x1c1, U16};
const uint32_t R_1C2[] = {0x1c2, U16, U16, U16, U8, U8};
const uint32_t R_1C3[] = {0x1c3, U16, U16, U16};
const uint32_t R_1C4[] = {0x1c4, U16};
const uint32_t R_1C5[] = {0x1c5, U16};
const uint32_t R_1C6[] = {0x1c6, U16};
const uint32_t R_1C7[] = {0x1c7, U16};
const uint32_t R_1C8[] = {0x1c8, U16};
const uint32_t R_1C9[] = {0x1c9, U16};
const uint32_t R_1CA[] = {0x1ca, U8};
const uint32_t R_1CB[] = {0x1cb, U16, U16, U8};
const uint32_t R_1CC[] = {0x1cc, U16, U16};
const uint32_t R_1CD[] = {0x1cd, U16, U16};
const uint32_t R_1CE[] = {0x1ce, U16, U16};
const uint32_t R_1CF[] = {0x1cf, U16, U16};
const uint32_t R_1D0[] = {0x1d0, U16, U16};
const uint32_t R_1D1[] = {0x1d1, U16, U16, U8};
const uint32_t R_1D2[] = {0x1d2, U16};
const uint32_t R_1D3[] = {0x1d3, U16};
const uint32_t R_1D4[] = {0x1d4, STR(122)};
const uint32_t R_1D5[] = {0x1d5};
const uint32_t R_1D6[] = {0x1d6, U8};
const uint32_t R_1D7[] = {0x1d7, HALVES(16), VAR, ARRAY(16), U32, U32, U32};
const uint32_t R_1D8[] = {0x1d8};
const uint32_t R_1D9[] = {0x1d9, U8, U8, STR(122)};
const uint32_t R_1DB[] = {0x1db, U16, U8};
const uint32_t R_1DC[] = {0x1dc, U16, U16};
const uint32_t R_1DD[] = {0x1dd, U16, U16};
const uint32_t R_1DE[] = {0x1de, U16, U16, U8, U8, U8, U8, U8, STR(32), STR(20), U8, U8, U8, U32};
const uint32_t R_1DF[] = {0x1df, U16};
const uint32_t R_1E0[] = {0x1e0, U16};
const uint32_t R_1E1[] = {0x1e1, U16, U8, U8};
const uint32_t R_1E2[] = {0x1e2, U16, U8, U8};
const uint32_t R_1E3[] = {0x1e3, U8};
const uint32_t R_1E4[] = {0x1e4, STR(122)};
const uint32_t R_1E5[] = {0x1e5, U8};
const uint32_t R_1E6[] = {0x1e6, U8};

const MsgSendDef SEND[] = {
    GAME_MSG_SEND(S_98),
    GAME_MSG_SEND(S_99),
    GAME_MSG_SEND(S_9A),
    GAME_MSG_SEND(S_9B),
    GAME_MSG_SEND(S_9C),
    GAME_MSG_SEND(S_9D),
    GAME_MSG_SEND(S_9E),
    GAME_MSG_SEND(S_9F),
    GAME_MSG_SEND(S_A0),
    GAME_MSG_SEND(S_A1),
    GAME_MSG_SEND(S_A2),
    GAME_MSG_SEND(S_A3),
    GAME_MSG_SEND(S_A4),
    GAME_MSG_SEND(S_A5),
    GAME_MSG_SEND(S_A6),
    GAME_MSG_SEND(S_A7),
    GAME_MSG_SEND(S_A8),
    GAME_MSG_SEND(S_A9),
    GAME_MSG_SEND(S_AA),
    GAME_MSG_SEND(S_AB),
    GAME_MSG_SEND(S_AC),
    GAME_MSG_SEND(S_AD),
    GAME_MSG_SEND(S_AE),
    GAME_MSG_SEND(S_AF),
    GAME_MSG_SEND(S_B0),
    GAME_MSG_SEND(S_B1),
    GAME_MSG_SEND(S_B2),
};
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_1B2, PartyCliRecvParty),
    GAME_MSG_RECV(R_1B3, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1B4, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1B5, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1B6, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1B7, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1B8, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1B9, PartyCliRecvReady),
    GAME_MSG_RECV(R_1BA, PartyCliRecvReady),
    GAME_MSG_RECV(R_1BB, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1BC, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1BD, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1BE, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1BF, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C0, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C1, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C2, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C3, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C4, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1C5, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1C6, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1C7, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1C8, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1C9, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1CA, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1CB, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CC, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CD, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CE, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CF, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D0, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D1, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D2, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D3, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D4, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1D5, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1D6, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1D7, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1D8, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1D9, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1DB, PartyCliRecvParty),
    GAME_MSG_RECV(R_1DC, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1DD, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1DE, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1DF, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1E0, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1E1, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1E2, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1E3, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1E4, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1E5, PartyCliRecvLeast),
    GAME_MSG_RECV(R_1E6, PartyCliRecvLeast),
};
// clang-format on

const GameMsgTable TABLE = {u"PartyCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

bool PartyCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

}  // namespace

const GameMsgTable* PartyCliGetMsgTable() { return &TABLE; }
