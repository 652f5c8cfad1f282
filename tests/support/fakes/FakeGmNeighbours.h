// Fakes of what the game view's HUD frames read below them (FakeGmNeighbours.cpp): the
// mission client's mission, map and developer flag, the character client's mission bits,
// completions and players' chat names, the guild client's own guild, its record and territory
// holders, the mission's kind and region,
// the sound statistics and the message layer's rates, and who may be observed (the observer
// flag, the user's player, the controlled agent, agents' players and the user's party), and the
// chat lines shown (kept in `chat`). Requests are logged:
// "FriendAdd(character,friend,category)". One-shot event timers are kept here too, for a test
// to read and run (link it in place of the event module's timers).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Base/Rtl/BitArray.h"
#include "Engine/Event/Event.h"
#include "Game/Guild/Cli/GuildCli.h"

struct FakeGmGuild {
    std::u16string name, tag;
};

struct FakeGmKnobs {
    uint32_t mission = 880;  // MissionCliGetMissionId (880: none)
    uint32_t map = 0;        // MissionCliGetMap (0: an outpost)
    bool developer = false;  // MissionCliIsDeveloper
    BitArray normal, hard, other;            // the mission bit sets
    std::map<uint32_t, uint32_t> completed;  // CharCliMissionGetCompletion
    std::map<uint32_t, std::u16string> chatNames;  // CharCliPlayerGetPlainNameForChat
    uint32_t ownGuild = 0;                         // GuildCliGetOwnGuildId
    std::map<uint32_t, FakeGmGuild> guilds;        // GuildCliGetGuildName / Tag
    std::map<uint32_t, FakeGmGuild> holders;       // GuildCliFindTerritory by location key
    uint32_t soundStats[5] = {};                   // SndGetStat
    // Who is who: the observer flag, the user's player, the controlled agent and whether it
    // is dead, each agent's player, and the members of the user's party.
    bool observer = false;                    // MissionCliIsObserver
    uint32_t player = 0;                      // MissionCliGetPlayerId
    uint32_t controlled = 0;                  // CharCliAgentGetControlled
    bool dead = false;                        // CharCliVitalGet(controlled)->status
    std::map<uint32_t, uint32_t> agentPlayers;  // AvCharGetPlayerId
    std::vector<uint32_t> partyPlayers, partyAgents;  // PartyCliFindPlayer, PartyCliFindAgentMember
    std::vector<std::pair<uint32_t, std::u16string>> chat;  // CommCliShowCodedMessage: channel, coded text
    // The guild window's reads: the guild data's arrival, the own guild's rank value, flag
    // bit 2, identifier and values 1-4, the alliance's faction and points, the player's rank;
    // the mission's kind and region, and the mission played last (read while observing).
    bool guildReady = false;         // GuildCliIsRosterReceived
    uint32_t guildRankValue = 0;     // GuildCliGetGuildRank(0)
    bool guildFlag4 = false;         // GuildCliGuildHasFlag4(0)
    uint8_t guildGuid[16] = {};      // GuildCliGetOwnGuildGuid
    uint32_t guildValues[4] = {0, 0, 0, 7};  // GuildCliGetGuildValue1-4(0)
    uint32_t allianceFaction = 4, alliancePoints = 0;  // GuildCliGetAllianceFaction
    uint32_t playerRank = 0;         // GuildCliGetPlayerValue
    uint32_t missionKind = 0;        // MissionCliGetMissionKind
    uint32_t missionRegion = 0;      // MissionCliGetMissionRegion
    uint32_t playedMission = 880;    // MissionCliGetPlayedMissionId
    // The roster's reads: the members by key (their slot), the own guild's cape (none while
    // empty), whether the own guild leads its alliance and the alliance's entries, and the
    // player's character name as the guild client keeps it.
    std::vector<GuildCliMember> members;       // GuildCliMemberEnum, GuildCliGetMemberBySlot
    std::vector<uint32_t> cape;                // GuildCliGetGuildCape(0)
    bool allianceLeader = false;               // GuildCliIsAllianceLeader
    std::vector<GuildCliAllianceEntry> alliance;  // GuildCliAllianceEnum
    std::u16string ownName = u"Me";           // GuildCliGetOwnGuildText
    // The status page's reads: the message of the day and its author, and the history events;
    // a message set goes to the call log as "GuildCliSetAnnouncement(text,cookie)".
    std::u16string motd, motdAuthor;           // GuildCliGetAnnouncementText / Author
    std::vector<GuildCliEvent> events;         // GuildCliGetEvent
    std::vector<GuildCliInvite> invites;       // GuildCliEnumInvites, GuildCliGetInvite(Guid) by slot
    // Other guilds' rank values (GuildCliGetGuildRank of a non-zero id) and factions
    // (GuildCliGetFaction, {faction, points}; (4, 0) when absent). The alliance's leader, kinds
    // and identifiers come from `alliance`.
    std::map<uint32_t, uint32_t> guildRanks;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> factions;
};
// A member record for the knobs: names as given (the character name also the member name).
GuildCliMember FakeGmMember(uint32_t key, const char16_t* name, uint32_t rank, uint32_t status = 0,
                            uint32_t minutesOffline = 0);
extern FakeGmKnobs g_fakeGm;
// Sets every knob back.
void FakeGmReset();

// The event timers added and not yet run or removed, in order, with their seconds.
struct FakeGmTimer {
    float seconds;
    EventHandler handler;
    uintptr_t param;
};
const std::vector<FakeGmTimer>& FakeGmTimers();
// Runs the timers pending now (those they add wait for the next call); returns how many ran.
uint32_t FakeGmRunTimers();
