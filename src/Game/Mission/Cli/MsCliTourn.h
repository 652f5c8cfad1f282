// Inside the mission client: the tournament tables, tickets and pending standings of its
// context.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Mission/Cli/MissionCli.h"

struct MsCliTournRound {
    uint32_t time = 0;  // ms of the last request or commit; 0 never
    uint32_t value = 0;
    std::vector<MissionCliStanding> entries;
};

struct MsCliTournRecord {
    MissionCliTourn record = {};
    std::map<uint32_t, MsCliTournRound> rounds;
};

struct MsCliTicket {
    uint32_t key;
    uint32_t value;
    uint32_t type;
    std::u16string name;
};

struct MsCliTourns {
    // Two tables by tournament id: the getters read `shown`, messages write `filling`; they
    // differ while a batch is open.
    std::map<uint32_t, std::unique_ptr<MsCliTournRecord>> tables[2];
    uint32_t shown = 0;
    uint32_t filling = 0;
    uint32_t noticeFlags = 0;
    std::vector<MsCliTicket> tickets;
    std::vector<MissionCliStanding> pending;
    std::u16string noticeText;
};

struct MissionCliContext;
// Empties the tables, tickets, pending standings and notice flags.
void MissionCliTournReset(MissionCliContext* context);
// The handler of messages 0x16f to 0x179.
bool MissionCliRecvTourn(const void* record, void*);
