// The invitation lists and the senders of invitations, kicks, leaving and travel: parties that
// invited the own party (incoming) and parties it invited (outgoing), each party in at most
// one list.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliInt.h"
#include "Net/Msg/Msg.h"

namespace {

// Counts the whole buffer and equals the string size in the layout of message 0xa1.
constexpr uint32_t PARTY_INVITE_NAME_UNITS = 20;

// Asserts that there is an own party, then tests the leader bit that message 0x1ca sets and
// clears.
bool PartyCliIsLeading() {
    PartyCliContext* context = PartyCliGetContext();
    ASSERT_TEXT(context->own, "m_partyClient");
    return context->flags & PARTY_FLAG_LEADER;
}

// Any value but PARTY_LIST_INCOMING yields the outgoing list, so PARTY_LIST_NONE must not be
// passed.
Array<PartyCliParty*>& PartyCliList(PartyCliContext* context, uint32_t list) {
    return list == PARTY_LIST_INCOMING ? context->incoming : context->outgoing;
}

// The party of a list by id; asserts it is there (the windows name parties they were shown).
void PartyCliAnswer(uint32_t msgId, uint32_t list, uint32_t partyId) {
    // A player who does not lead gets no answer sent and no assert; the list is searched only
    // after this check.
    if (!PartyCliIsLeading()) return;
    const Array<PartyCliParty*>& parties = PartyCliList(PartyCliGetContext(), list);
    bool found = false;
    for (uint32_t i = 0; i < parties.Count() && !found; ++i) found = parties[i]->partyId == partyId;
    ASSERT_TEXT(found, "found");
    PartyCliSend({msgId, partyId});
}

// Appends to `out` without clearing it, in the order of the list.
void PartyCliEnumList(uint32_t list, Array<uint32_t>* out) {
    const Array<PartyCliParty*>& parties = PartyCliList(PartyCliGetContext(), list);
    for (uint32_t i = 0; i < parties.Count(); ++i) out->Add(parties[i]->partyId);
}

}  // namespace

// The first value is the message id. Strings and byte blocks travel as pointers cast to uintptr_t,
// which is why the list is not of u32. Without a connection the message is dropped silently.
void PartyCliSend(std::initializer_list<uintptr_t> values) {
    if (MsgConn* conn = GcSrvGetConn()) MsgSendValues(conn, values.begin(), (uint32_t)values.size());
}

// Adds a party to an invitation list or takes it out. `listed` on the record mirrors the list it
// is in, and both change together; the checks come first, so a refused message changes neither.
bool PartyCliRecvList(uint32_t msgId, uint32_t partyId) {
    PartyCliContext* context = PartyCliGetContext();
    PartyCliParty* party = PartyCliFindParty(partyId);
    if (!party) return PartyCliBroken("PartyCliRecvList", "no such party", partyId, msgId);
    if (msgId == 0x1c4 || msgId == 0x1c5) {
        // The own party neither invites nor is invited by itself; it would be listed as id 0.
        if (party == context->own) return PartyCliBroken("PartyCliRecvList", "the own party", partyId, msgId);
        if (party->listed) return PartyCliBroken("PartyCliRecvList", "the party is listed already", partyId, msgId);
        // 0x1c5 puts the party in the incoming list and 0x1c4 in the outgoing one. Adding at the
        // end keeps the oldest first.
        party->listed = msgId == 0x1c5 ? PARTY_LIST_INCOMING : PARTY_LIST_OUTGOING;
        PartyCliList(context, party->listed).Add(party);
        PartyCliPostWords(msgId == 0x1c5 ? 0x10000120 : 0x10000121, {PartyCliShownId(partyId)});
        return true;
    }
    // 0x1c7 and 0x1c8 leave the incoming list (reasons 0 and 2), 0x1c6 and 0x1c9 the outgoing
    // one (1 and 3).
    uint32_t reason = msgId == 0x1c7 ? 0 : msgId == 0x1c6 ? 1 : msgId == 0x1c8 ? 2 : 3;
    // Even reasons belong to the incoming list and odd ones to the outgoing: 0x1c8 gives reason 2
    // and so incoming, 0x1c9 gives 3 and so outgoing.
    uint32_t list = reason % 2 ? PARTY_LIST_OUTGOING : PARTY_LIST_INCOMING;
    if (party->listed != list) return PartyCliBroken("PartyCliRecvList", "the party is not in that list", partyId, msgId);
    Array<PartyCliParty*>& parties = PartyCliList(context, list);
    for (uint32_t i = 0; i < parties.Count(); ++i) {
        if (parties[i] == party) {
            // Later entries move down one place instead of the last filling the gap, which
            // preserves the order. Removing the second of three moves the third to position 1 and
            // leaves a count of 2.
            for (uint32_t j = i + 1; j < parties.Count(); ++j) parties[j - 1] = parties[j];
            parties.SetCount(parties.Count() - 1);
            break;
        }
    }
    party->listed = PARTY_LIST_NONE;
    // Posted once the list and the mark are updated, so a window that enumerates the list on this
    // notice no longer finds the party.
    PartyCliPostWords(0x10000131, {PartyCliShownId(partyId), reason});
    return true;
}

// Does nothing unless the player leads; the other invitations and the kicks below have the same
// gate.
void PartyCliInviteAgent(uint32_t agentId) {
    if (PartyCliIsLeading()) PartyCliSend({0x9f, agentId});
}

void PartyCliInvitePlayer(uint32_t playerId) {
    if (PartyCliIsLeading()) PartyCliSend({0xa0, playerId});
}

void PartyCliInviteByName(const char16_t* name) {
    if (!PartyCliIsLeading()) return;
    char16_t copy[PARTY_INVITE_NAME_UNITS];
    // A null name is sent as an empty one, and a longer name is limited to the 20 units of the
    // field.
    StrCopy(copy, name ? name : u"", PARTY_INVITE_NAME_UNITS);
    PartyCliSend({0xa1, (uintptr_t)copy});
}

// Accepting and declining need the party in the incoming list, cancelling needs it in the outgoing
// one. The lists themselves change only when the server's message arrives.
void PartyCliAcceptInvite(uint32_t partyId) { PartyCliAnswer(0x9c, PARTY_LIST_INCOMING, partyId); }
void PartyCliDeclineInvite(uint32_t partyId) { PartyCliAnswer(0x9e, PARTY_LIST_INCOMING, partyId); }
void PartyCliCancelInvite(uint32_t partyId) { PartyCliAnswer(0x9d, PARTY_LIST_OUTGOING, partyId); }

void PartyCliKickAgent(uint32_t agentId) {
    if (PartyCliIsLeading()) PartyCliSend({0xa8, agentId});
}

void PartyCliKickPlayer(uint32_t playerId) {
    if (PartyCliIsLeading()) PartyCliSend({0xa9, playerId});
}

void PartyCliEnumIncoming(Array<uint32_t>* out) { PartyCliEnumList(PARTY_LIST_INCOMING, out); }
void PartyCliEnumOutgoing(Array<uint32_t>* out) { PartyCliEnumList(PARTY_LIST_OUTGOING, out); }

// Searches the player rows of each party in the outgoing list, so a player counts as invited when
// any party the own one invited contains them.
bool PartyCliIsPlayerInvited(uint32_t playerId) {
    const Array<PartyCliParty*>& parties = PartyCliGetContext()->outgoing;
    for (uint32_t i = 0; i < parties.Count(); ++i)
        if (PartyCliFindPlayer(parties[i]->partyId, playerId, nullptr)) return true;
    return false;
}

void PartyCliLeave() {
    PartyCliParty* own = PartyCliGetContext()->own;
    ASSERT_TEXT(own, "m_partyClient");
    // Someone alone has no party to leave: one player without henchmen or heroes counts 1 and
    // sends nothing, while one player with one hero counts 2 and sends.
    if (own->players.Count() + own->henchmen.Count() + own->heroes.Count() >= 2) PartyCliSend({0xa2});
}

void PartyCliSetHardMode(uint32_t on) {
    PartyCliContext* context = PartyCliGetContext();
    ASSERT_TEXT(context->own, "m_partyClient");
    // Set at once, without waiting for the server; message 0x1be later overwrites the bit with the
    // server's value.
    context->flags = on ? context->flags | PARTY_FLAG_HARD_MODE : context->flags & ~PARTY_FLAG_HARD_MODE;
    PartyCliSend({0x9b, on});
}

void PartyCliSendPlayerValue(uint32_t value) {
    ASSERT_TEXT(PartyCliGetContext()->own, "m_partyClient");
    PartyCliSend({0xaf, value});
}

// The 16 bytes are passed by pointer, as the BYTES(16) field of message 0xb0 expects.
void PartyCliTravelById(const uint8_t data[16], uint32_t value) { PartyCliSend({0xb0, (uintptr_t)data, value}); }

// The arguments stand in the field order of message 0xb1. Mission id and district are 16-bit
// fields there, the other three 8-bit.
void PartyCliTravelToMap(uint32_t missionId, uint32_t territory, uint32_t district, uint32_t extra, uint32_t value) {
    PartyCliSend({0xb1, missionId, territory, district, extra, value});
}

void PartyCliTravelOther(uint32_t value) { PartyCliSend({0xb2, value}); }
