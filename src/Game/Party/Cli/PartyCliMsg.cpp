/*
 * Translates between the game server's party messages and the party client's operations. Two sets
 * of layout arrays describe the fields of each message, and the receive table pairs every incoming
 * layout with one of a few handlers, several ids to a handler. A handler walks the parsed record
 * with a cursor, reads the id first and switches on it, then either calls an operation on the
 * party records or changes the context's flags and broadcasts a notice. Fields have to be read in
 * layout order, since the cursor only moves forward. A handler's false result reports a broken
 * message.
 */
#include "Game/Party/Cli/PartyCli.h"

#include "Base/Rtl/Byte.h"
#include "Engine/Frame/Frame.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Party/Cli/PartyCliInt.h"
#include "Game/Party/Cli/PartyCliMission.h"

// The party protocol: send 0x98-0xb2, receive 0x1b2-0x1e6 without 0x1da.
// Handlers read their message's fields and hand them to the party client's operations; one
// that breaks a contract (a party, row or list membership it requires and does not find, a
// battle slot outside the table, an empty search slot, a code past its table) fails, so the
// connection closes.

namespace {

using namespace GameMsgCode;

// A parsed message: its id, then every integer field as a u32 and every string as its
// maximum of units.
class CPartyCliIn {
public:
    // The cursor borrows the record and copies nothing, so it and the pointers it hands out must
    // not outlive the handler's call.
    explicit CPartyCliIn(const void* record) : m_at((const uint8_t*)record) {}
    // Narrow fields are widened by the message layer, so a U8 or U16 in a layout also takes four
    // bytes here and is read with this method.
    uint32_t U32() {
        uint32_t value = ByteLoadLe32(m_at);
        m_at += 4;
        return value;
    }
    // The string, terminated within its units by the message layer.
    const char16_t* Str(uint32_t units) {
        // Points into the record itself. The cursor moves by the full room of the string, not by
        // its length, so `units` has to equal the STR size in the layout or every later field is
        // misread.
        const char16_t* text = (const char16_t*)m_at;
        m_at += 2 * units;
        return text;
    }
    // A copy of the string cut to `units` units of its room of `room`.
    void Str(char16_t* out, uint32_t units, uint32_t room) {
        // The bound on `room` keeps the copy inside the string's own field, and units past it
        // become 0. The last unit is then forced to 0, so `units` must be at least 1. With units 4
        // and room 32, three units of text survive, a terminator follows, and the cursor still
        // moves 64 bytes.
        for (uint32_t i = 0; i < units; ++i) out[i] = i < room ? (char16_t)ByteLoadLe16(m_at + 2 * i) : 0;
        out[units - 1] = 0;
        m_at += 2 * room;
    }
    // A counted field: its count, at most `max`.
    uint32_t Count(uint32_t max) {
        // The clamp protects the fixed arrays that callers fill: with a max of 16, a count of 20
        // is taken as 16.
        uint32_t count = U32();
        return count < max ? count : max;
    }
    // Reads relative to the cursor without moving it, so the caller has to skip the whole block
    // afterwards.
    uint32_t U16At(uint32_t index) const { return ByteLoadLe16(m_at + 2 * index); }
    void Skip(uint32_t bytes) { m_at += bytes; }

private:
    const uint8_t* m_at;
};

// Each layout routed here has the party id as its second field, which is why it is read before the
// switch. Operations that can refuse a message return their own result; the others return nothing,
// so their cases answer true.
bool PartyCliRecvParty(const void* record, void*) {
    CPartyCliIn in(record);
    uint32_t id = in.U32();
    uint32_t partyId = in.U32();
    switch (id) {
        // The second field becomes the `leader` argument of the operation.
        case 0x1b2: return PartyCliSetOwnParty(partyId, in.U32(), "PartyCliRecv1B2");
        case 0x1bf: {
            uint32_t agent = in.U32();
            // Agent 0 stands for no agent: the party window could neither show nor remove it.
            if (!agent) return PartyCliBroken("PartyCliRecv1BF", "a henchman of agent 0", partyId, agent);
            const char16_t* name = in.Str(20);
            // Read into a local first because C++ leaves the evaluation order of call arguments
            // open; two reads within one call could swap the values.
            uint32_t value1 = in.U32();
            PartyCliAddHenchman(partyId, agent, name, value1, in.U32());
            return true;
        }
        case 0x1c0: PartyCliRemoveHenchman(partyId, in.U32()); return true;
        case 0x1c1: PartyCliClearHenchmen(partyId); return true;
        case 0x1c2: {
            // The three ids are taken in layout order before the check, so that the last read in
            // the call below finds the remaining field.
            uint32_t owner = in.U32();
            uint32_t agent = in.U32();
            uint32_t hero = in.U32();
            // Agent 0 stands for no agent: the party window could neither show nor remove it.
            if (!agent) return PartyCliBroken("PartyCliRecv1C2", "a hero of agent 0", partyId, owner);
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
            // Id 0 is refused before anything is stored, as agent 0 is for henchmen and heroes.
            if (!player) return PartyCliBroken("PartyCliRecv1CB", "a player of id 0", partyId, player);
            return PartyCliAddPlayer(partyId, player, in.U32(), "PartyCliRecv1CB");
        }
        case 0x1cc:
        case 0x1cd:
        case 0x1ce:
        // These four layouts end after the player id, so there is no value to read and 0 is
        // passed. The operation receives the message id to tell them apart.
        case 0x1cf: return PartyCliChangePlayerFlag(id, partyId, in.U32(), 0, "PartyCliRecvPlayerFlag");
        case 0x1d1: {
            uint32_t player = in.U32();
            // Unlike the four messages above, this one carries the new value of the flag, read
            // after the player id.
            return PartyCliChangePlayerFlag(id, partyId, player, in.U32(), "PartyCliRecv1D1");
        }
        case 0x1d0: return PartyCliRemovePlayer(partyId, in.U32(), "PartyCliRecv1D0");
        // Opens a build that 0x1d3 has to close. A second begin while one is open, or a commit
        // without its build, fails the handler.
        case 0x1d2: return PartyCliBeginParty(partyId, "PartyCliRecv1D2");
        case 0x1d3: return PartyCliCommitParty(partyId, "PartyCliRecv1D3");
        case 0x1db: PartyCliSetPartyStatus(partyId, in.U32()); return true;
        // Relies on the receive table: any further id routed to this handler without a case of its
        // own would end up in the invitation lists.
        default: return PartyCliRecvList(id, partyId);  // 0x1c4-0x1c9
    }
}

// The ready state: entering it holds the membership lock, leaving it empties the battle table
// and releases the lock.
bool PartyCliRecvReady(const void* record, void*) {
    PartyCliContext* context = PartyCliGetContext();
    // Neither message has fields beyond its id, so a temporary cursor is enough.
    if (CPartyCliIn(record).U32() == 0x1b9) {
        PartyCliLockAcquire();
        // One assignment ends the pending ready request and sets the ready state. It precedes the
        // notice, so a window that looks at the flags on receiving it finds them settled.
        context->flags = (context->flags & ~PARTY_FLAG_READY_REQUEST) | PARTY_FLAG_READY;
        PartyCliPostWords(0x10000118, {1});
        return true;
    }
    // With no lock held, the release is called at once just to log the broken contract and return
    // false. Checking here, before the table is emptied and the flags change, keeps a refused
    // message from leaving anything half done.
    if (!context->membershipLockRefCount) return PartyCliLockRelease("PartyCliRecv1BA");
    // The battles go and the flags are cleared while the lock is still held; the release comes
    // last and supplies the handler's result.
    PartyCliClearBattles();
    context->flags &= ~(PARTY_FLAG_READY_REQUEST | PARTY_FLAG_READY);
    PartyCliPostWords(0x10000118, {0});
    return PartyCliLockRelease("PartyCliRecv1BA");
}

// Stores, deletes or clears battles by message id. 0x1b6 changes no state here and only broadcasts
// a notice without a payload.
bool PartyCliRecvBattle(const void* record, void*) {
    CPartyCliIn in(record);
    uint32_t id = in.U32();
    switch (id) {
        case 0x1b3:
        case 0x1b5: {
            // Zeroed first, then filled in layout order. 0x1b3 and 0x1b5 share one layout, so the
            // id goes along to let the store operation tell them apart.
            PartyCliBattle battle = {};
            battle.index = in.U32();
            battle.kind = in.U32();
            // The field has room for 32 units; the copy is cut to the size of the record's name,
            // and the cursor passes all 32 either way.
            in.Str(battle.name, PARTY_BATTLE_NAME_UNITS, 32);
            battle.valueA = in.U32();
            battle.valueB = in.U32();
            battle.tournament = in.U32();
            return PartyCliStoreBattle(id, battle);
        }
        case 0x1b4: PartyCliClearBattles(); return true;
        case 0x1b6: FrameBroadcastMsg(0x10000116, nullptr, nullptr); return true;
        default: return PartyCliDeleteBattle(in.U32());  // 0x1b7
    }
}

// One value (a code, a detail, a flag) and what it changes.
bool PartyCliRecvValue(const void* record, void*) {
    CPartyCliIn in(record);
    uint32_t id = in.U32();
    PartyCliContext* context = PartyCliGetContext();
    switch (id) {
        case 0x1bd:
            // Stored before the refresh, so that the notice is rebuilt with the new value in
            // place.
            context->serverValue = in.U32();
            MissionCliTournRefreshNotice();
            return true;
        case 0x1be: {
            uint32_t on = in.U32();
            // The server has the last word on this bit: PartyCliSetHardMode sets it locally when
            // it sends its request, and this message overwrites that guess.
            context->flags = on ? context->flags | PARTY_FLAG_HARD_MODE : context->flags & ~PARTY_FLAG_HARD_MODE;
            PartyCliPostWords(0x1000011a, {on});
            return true;
        }
        case 0x1ca:
            // This bit decides whether PartyCliIsLeading lets invitations, answers and kicks go
            // out.
            context->flags = in.U32() ? context->flags | PARTY_FLAG_LEADER : context->flags & ~PARTY_FLAG_LEADER;
            FrameBroadcastMsg(0x10000122, nullptr, nullptr);
            return true;
        case 0x1d5:
            // This handler only sets the bit; PartyCliReset clears it along with the other flags.
            context->flags |= PARTY_FLAG_MARKED;
            FrameBroadcastMsg(0x1000012b, nullptr, nullptr);
            return true;
        case 0x1d8:
            context->flags |= PARTY_FLAG_REDIRECT;
            FrameBroadcastMsg(0x1000012f, nullptr, nullptr);
            return true;
        // The remaining ids routed here carry a single value, handed on with the id that says
        // which request it answers.
        default: return PartyCliRecvResult(id, in.U32());  // 0x1b8, 0x1bc, 0x1d6, 0x1e3, 0x1e5, 0x1e6
    }
}

// Messages that carry a server text, valid during their notification.
bool PartyCliRecvText(const void* record, void*) {
    CPartyCliIn in(record);
    uint32_t id = in.U32();
    PartyCliContext* context = PartyCliGetContext();
    switch (id) {
        case 0x1bb: {
            uint32_t textId = in.U32();
            uint32_t flag = in.U32();
            // The bit follows the message's flag: any nonzero value sets it and zero clears it.
            context->flags = flag ? context->flags | PARTY_FLAG_TEXT : context->flags & ~PARTY_FLAG_TEXT;
            // The payload lists the text first although it comes last in the message, so id and
            // flag are read into locals beforehand. The text points into the record, so a receiver
            // that wants to keep it has to copy it.
            PartyCliTextNote payload = {in.Str(122), flag, textId};
            FrameBroadcastMsg(0x1000012d, &payload, nullptr);
            return true;
        }
        case 0x1d4: {
            // The mission client's notice text, arriving on the party's channel.
            const char16_t* text = in.Str(122);
            // The payload is the address of the local pointer, so receivers get a pointer to the
            // text pointer, not the text itself.
            FrameBroadcastMsg(0x100000aa, &text, nullptr);
            return true;
        }
        case 0x1d9: {
            uint32_t state = in.U32();
            uint32_t flag = in.U32();
            // State and flag are already in locals, which leaves one read in the call and no
            // question of argument order.
            return PartyCliSetPartyState(state, flag, in.Str(122));
        }
        default: {  // 0x1e4
            // The request bit is dropped before the notice goes out, so a receiver can already see
            // that no battle request is pending.
            context->flags &= ~PARTY_FLAG_BATTLE_REQUEST;
            PartyCliRequestNote payload = {PARTY_RESULT_ALLOWED, PARTY_DETAIL_REQUEST, in.Str(122)};
            FrameBroadcastMsg(0x1000013a, &payload, nullptr);
            return true;
        }
    }
}

// Unpacks two counted lists, 16-bit ids and then rows of 32-bit values, into arrays on the stack
// and passes both on in one call.
bool PartyCliRecvFormations(const void* record, void*) {
    CPartyCliIn in(record);
    in.U32();
    uint32_t ids[PARTY_FORMATIONS_MAX];
    // The clamped count bounds the loop below, so it cannot write past the array.
    uint32_t idCount = in.Count(PARTY_FORMATIONS_MAX);
    for (uint32_t i = 0; i < idCount; ++i) ids[i] = in.U16At(i);
    // The ids occupy their full room whatever the count. With room for 16, three ids use 6 bytes,
    // yet the skip has to pass 32 to reach the row count.
    in.Skip(2 * PARTY_FORMATIONS_MAX);
    PartyCliFormationRow rows[PARTY_FORMATIONS_MAX];
    uint32_t rowCount = in.Count(PARTY_FORMATIONS_MAX);
    // Rows lie one after another, each value a full u32. Entries past the count stay
    // uninitialized, which is why the counts travel with the arrays.
    for (uint32_t i = 0; i < rowCount; ++i)
        for (uint32_t& value : rows[i].values) value = in.U32();
    PartyCliSetFormations(ids, idCount, rows, rowCount);
    return true;
}

// The second field of each layout routed here is a search id, so it is read ahead of the switch.
bool PartyCliRecvSearch(const void* record, void*) {
    CPartyCliIn in(record);
    uint32_t id = in.U32();
    uint32_t searchId = in.U32();
    switch (id) {
        case 0x1dc:
        // The id read above is the `from` side of the relation and this field the `to` side; the
        // message id selects which relation is meant.
        case 0x1dd: PartyCliSearchRelation(id, searchId, in.U32()); return true;
        case 0x1de: {
            PartyCliSearchParty entry = {};
            entry.searchId = searchId;
            entry.value1 = in.U32();
            entry.value2 = in.U32();
            entry.value3 = in.U32();
            entry.value4 = in.U32();
            entry.value5 = in.U32();
            entry.value6 = in.U32();
            // Both strings are cut to the entry's own sizes, while the rooms 32 and 20 have to
            // match the STR sizes in R_1DE for value7 to be read from the right place.
            in.Str(entry.text, PARTY_SEARCH_TEXT_UNITS, 32);
            in.Str(entry.name, PARTY_SEARCH_NAME_UNITS, 20);
            entry.value7 = in.U32();
            entry.value8 = in.U32();
            entry.value9 = in.U32();
            entry.value10 = in.U32();
            PartyCliStoreSearch(entry);
            return true;
        }
        case 0x1df: PartyCliSetOwnSearch(searchId); return true;
        case 0x1e0: return PartyCliRemoveSearch(searchId);
        default: {  // 0x1e1, 0x1e2
            // Held in a local so that the two values cannot be read in the wrong order within the
            // call.
            uint32_t a = in.U32();
            return PartyCliUpdateSearch(id, searchId, a, in.U32());
        }
    }
}

// clang-format off
const uint32_t S_98[] = {0x98};
// In each layout the first word is the message id and the rest are the field types in order. The
// values given to PartyCliSend have to follow the same order and number.
const uint32_t S_99[] = {0x99};
const uint32_t S_9A[] = {0x9a};
const uint32_t S_9B[] = {0x9b, U8};
const uint32_t S_9C[] = {0x9c, U16};
const uint32_t S_9D[] = {0x9d, U16};
const uint32_t S_9E[] = {0x9e, U16};
const uint32_t S_9F[] = {0x9f, U16};
const uint32_t S_A0[] = {0xa0, U16};
// The 20 units match PARTY_INVITE_NAME_UNITS, the size of the buffer the sender copies the name
// into.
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
// PartyCliTravelById supplies a pointer for the 16 bytes and a plain value for the last field.
const uint32_t S_B0[] = {0xb0, BYTES(16), U8};
const uint32_t S_B1[] = {0xb1, U16, U8, U16, U8, U8};
const uint32_t S_B2[] = {0xb2, U8};

// Incoming layouts. Changing a field here means changing the reads in the handler as well, because
// nothing checks one against the other.
const uint32_t R_1B2[] = {0x1b2, U16, U8};
const uint32_t R_1B3[] = {0x1b3, U8, U8, STR(32), U32, U8, U32};
const uint32_t R_1B4[] = {0x1b4};
// Must stay equal to R_1B3, since one case reads both.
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
// The three closing U32 fields describe one row of the array; PartyCliRecvFormations reads them
// row by row.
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

// Kept in id order from 0x98 to 0xb2, one entry for each send layout above.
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
// This routing is what makes the default cases valid: each handler's default stands for exactly
// the ids listed here that have no case of their own. A new row needs a look at its handler's
// switch.
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_1B2, PartyCliRecvParty),
    GAME_MSG_RECV(R_1B3, PartyCliRecvBattle),
    GAME_MSG_RECV(R_1B4, PartyCliRecvBattle),
    GAME_MSG_RECV(R_1B5, PartyCliRecvBattle),
    GAME_MSG_RECV(R_1B6, PartyCliRecvBattle),
    GAME_MSG_RECV(R_1B7, PartyCliRecvBattle),
    GAME_MSG_RECV(R_1B8, PartyCliRecvValue),
    GAME_MSG_RECV(R_1B9, PartyCliRecvReady),
    GAME_MSG_RECV(R_1BA, PartyCliRecvReady),
    GAME_MSG_RECV(R_1BB, PartyCliRecvText),
    GAME_MSG_RECV(R_1BC, PartyCliRecvValue),
    GAME_MSG_RECV(R_1BD, PartyCliRecvValue),
    GAME_MSG_RECV(R_1BE, PartyCliRecvValue),
    GAME_MSG_RECV(R_1BF, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C0, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C1, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C2, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C3, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C4, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C5, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C6, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C7, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C8, PartyCliRecvParty),
    GAME_MSG_RECV(R_1C9, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CA, PartyCliRecvValue),
    GAME_MSG_RECV(R_1CB, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CC, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CD, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CE, PartyCliRecvParty),
    GAME_MSG_RECV(R_1CF, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D0, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D1, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D2, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D3, PartyCliRecvParty),
    GAME_MSG_RECV(R_1D4, PartyCliRecvText),
    GAME_MSG_RECV(R_1D5, PartyCliRecvValue),
    GAME_MSG_RECV(R_1D6, PartyCliRecvValue),
    GAME_MSG_RECV(R_1D7, PartyCliRecvFormations),
    GAME_MSG_RECV(R_1D8, PartyCliRecvValue),
    GAME_MSG_RECV(R_1D9, PartyCliRecvText),
    GAME_MSG_RECV(R_1DB, PartyCliRecvParty),
    GAME_MSG_RECV(R_1DC, PartyCliRecvSearch),
    GAME_MSG_RECV(R_1DD, PartyCliRecvSearch),
    GAME_MSG_RECV(R_1DE, PartyCliRecvSearch),
    GAME_MSG_RECV(R_1DF, PartyCliRecvSearch),
    GAME_MSG_RECV(R_1E0, PartyCliRecvSearch),
    GAME_MSG_RECV(R_1E1, PartyCliRecvSearch),
    GAME_MSG_RECV(R_1E2, PartyCliRecvSearch),
    GAME_MSG_RECV(R_1E3, PartyCliRecvValue),
    GAME_MSG_RECV(R_1E4, PartyCliRecvText),
    GAME_MSG_RECV(R_1E5, PartyCliRecvValue),
    GAME_MSG_RECV(R_1E6, PartyCliRecvValue),
};
// clang-format on

const GameMsgTable TABLE = {u"PartyCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

}  // namespace

// The table is a constant with static storage, so the pointer stays valid for the whole run and
// callers must not free it.
const GameMsgTable* PartyCliGetMsgTable() { return &TABLE; }
