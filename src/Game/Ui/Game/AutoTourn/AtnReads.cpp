// The tournament windows' reads of the mission client's tournament table. The server's record
// words are kept by position; which word carries what is decided here and nowhere else: the
// schedule words (period, limit, progress) are the ones the next-tournament notice reads too.
#include "Engine/Agent/AgApi.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"

namespace IAtn {

namespace {

void FromRecord(const MissionCliTourn& r, Tourn* out) {
    *out = {};
    out->id = r.id;
    out->type = r.kind;
    out->nameText = r.nameTextId;
    out->descText = r.value3;
    out->start = r.start;
    out->second = r.value5;
    out->third = r.value6;
    out->period = r.value8;
    out->progressLimit = r.value9;
    out->progressValue = r.value11;
    out->numberA = r.numberA;
    out->numberB = r.numberC;
    out->instances = r.values[0];
    out->furtherCount = r.values[1];
    out->ticketCount = r.values[2];
    out->ticketType = r.value19;
}

}  // namespace

bool ReadTourn(uint32_t id, Tourn* out) {
    const MissionCliTourn* r = MissionCliTournGet(id);
    if (!r) return false;
    FromRecord(*r, out);
    return true;
}

bool EnumTourn(uint32_t* cursor, Tourn* out) {
    const MissionCliTourn* r = MissionCliTournEnum(cursor);
    if (!r) return false;
    FromRecord(*r, out);
    return true;
}

uint32_t ReadTournCount() { return MissionCliTournGetCount(); }

uint32_t ReadPartyCount(uint32_t tournId, uint32_t instance) {
    return MissionCliTournGetRoundEntryCount(tournId, instance);
}

bool ReadParty(uint32_t tournId, uint32_t instance, uint32_t index, Party* out) {
    const MissionCliStanding* s = MissionCliTournGetStanding(tournId, instance, index);
    if (!s) return false;
    *out = {};
    out->name = s->name;
    out->tag = s->tag;
    out->opponent = (int32_t)s->value3;  // 0xFFFFFFFF: none
    for (uint32_t i = 0; i < 6; ++i) {
        out->results[0][i] = s->values[i];
        out->results[1][i] = s->values[6 + i];
    }
    out->seed = s->values[12];
    out->rank = s->values[13];
    out->status = s->values[14];
    out->active = s->last != 0;
    return true;
}

uint32_t ReadRegisteredInstance(uint32_t tournId) { return MissionCliTicketGetValue(tournId); }

void RequestInstance(uint32_t tournId, uint32_t instance) { MissionCliTournRequestRound(tournId, instance); }

const char16_t* AgentName(uint32_t agent) { return AgentIsValid(agent) ? CharCliAgentGetName(agent) : nullptr; }

}  // namespace IAtn
