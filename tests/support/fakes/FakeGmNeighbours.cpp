/*
 * Stands in for several client modules at once, answering guild, mission, character and party
 * queries from one global knob object. Sends such as a friend request or a guild announcement go
 * to the shared call log, while coded chat messages are kept in the knobs. Some lookups fill a
 * single static object and return its address, so a result holds until the next call of the same
 * function. Timers sit in a separate list and wait until the test runs them, which keeps time
 * under the test's control.
 */
#include "support/fakes/FakeGmNeighbours.h"

#include <algorithm>
#include <new>

#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Comm/CommCli.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Engine/Sound/Snd.h"
#include "Net/Msg/MsgPerf.h"
#include "support/CallLog.h"

FakeGmKnobs g_fakeGm;

namespace {

// Timers are kept in the order they were added, outside the knobs, so a reset has to clear them
// separately.
std::vector<FakeGmTimer> s_timers;
CharCliVital s_vital;
// This member is not filled in; its address just tells callers that an agent is in the party.
PartyCliMember s_member;

bool Has(const std::vector<uint32_t>& list, uint32_t id) { return std::find(list.begin(), list.end(), id) != list.end(); }
GuildCliTerritory s_holder;

// A missing key gives null, while an entry with empty text gives an empty string, so tests can set
// up both cases.
const char16_t* Found(const std::map<uint32_t, std::u16string>& table, uint32_t key) {
    auto at = table.find(key);
    return at == table.end() ? nullptr : at->second.c_str();
}

}  // namespace

// The knobs are rebuilt at the same address. Clearing the timers as well stops a handler left by
// one test from firing in the next.
void FakeGmReset() {
    g_fakeGm.~FakeGmKnobs();
    new (&g_fakeGm) FakeGmKnobs();
    s_timers.clear();
}

uint32_t MissionCliGetMissionId() { return g_fakeGm.mission; }
uint32_t MissionCliGetMap() { return g_fakeGm.map; }
bool MissionCliIsDeveloper() { return g_fakeGm.developer; }

const BitArray* CharCliGetMissionBitsNormal() { return &g_fakeGm.normal; }
const BitArray* CharCliMissionGetCompletionBits() { return &g_fakeGm.hard; }
const BitArray* CharCliGetMissionBitsOther() { return &g_fakeGm.other; }
uint32_t CharCliMissionGetCompletion(uint32_t mission) {
    auto at = g_fakeGm.completed.find(mission);
    return at == g_fakeGm.completed.end() ? 0 : at->second;
}
const char16_t* CharCliPlayerGetPlainNameForChat(uint32_t playerId) { return Found(g_fakeGm.chatNames, playerId); }

void FriendAdd(const char16_t* characterName, const char16_t* friendName, uint32_t category) {
    CallLogAdd("FriendAdd(" + CallLogUtf8(characterName) + "," + CallLogUtf8(friendName) + "," +
               std::to_string(category) + ")");
}

uint32_t GuildCliGetOwnGuildId() { return g_fakeGm.ownGuild; }
const char16_t* GuildCliGetGuildName(uint32_t guildId) {
    auto at = g_fakeGm.guilds.find(guildId);
    return at == g_fakeGm.guilds.end() ? nullptr : at->second.name.c_str();
}
const char16_t* GuildCliGetGuildTag(uint32_t guildId) {
    auto at = g_fakeGm.guilds.find(guildId);
    return at == g_fakeGm.guilds.end() ? nullptr : at->second.tag.c_str();
}
// The result is a shared copy: a second successful lookup overwrites the first, so a caller
// comparing two territories must copy one. Names are cut to the record's sizes, and a failed
// lookup leaves the previous result intact.
const GuildCliTerritory* GuildCliFindTerritory(uint32_t locationKey) {
    auto at = g_fakeGm.holders.find(locationKey);
    if (at == g_fakeGm.holders.end()) return nullptr;
    s_holder = {};
    StrCopy(s_holder.name, at->second.name.c_str(), GUILD_NAME_CHARS);
    StrCopy(s_holder.tag, at->second.tag.c_str(), GUILD_TAG_CHARS);
    s_holder.locationKey = locationKey;
    return &s_holder;
}

bool MissionCliIsObserver() { return g_fakeGm.observer; }
uint32_t MissionCliGetMissionKind() { return g_fakeGm.missionKind; }
uint32_t MissionCliGetMissionRegion() { return g_fakeGm.missionRegion; }
uint32_t MissionCliGetPlayedMissionId() { return g_fakeGm.playedMission; }

uint32_t GuildCliIsRosterReceived() { return g_fakeGm.guildReady; }
// Guild id 0 takes its rank from `guildRankValue`; other ids are looked up in the table and read
// as 0 when absent.
uint32_t GuildCliGetGuildRank(uint32_t guildId) {
    if (!guildId) return g_fakeGm.guildRankValue;
    auto at = g_fakeGm.guildRanks.find(guildId);
    return at == g_fakeGm.guildRanks.end() ? 0 : at->second;
}
// A guild with no entry reports faction 4 with 0 points, and both outputs are written either way.
void GuildCliGetFaction(uint32_t guildId, uint32_t* faction, uint32_t* points) {
    auto at = g_fakeGm.factions.find(guildId);
    *faction = at == g_fakeGm.factions.end() ? 4 : at->second.first;
    *points = at == g_fakeGm.factions.end() ? 0 : at->second.second;
}
// Id 0 finds nothing, even if a test put an entry with guild id 0 in the list. The rank and guid
// reads below turn that into 0 and null.
static const GuildCliAllianceEntry* FakeGmAllianceEntry(uint32_t guildId) {
    for (const GuildCliAllianceEntry& entry : g_fakeGm.alliance)
        if (guildId && entry.guildId == guildId) return &entry;
    return nullptr;
}
uint32_t GuildCliGetAllianceRank(uint32_t guildId) {
    const GuildCliAllianceEntry* entry = FakeGmAllianceEntry(guildId);
    return entry ? entry->allianceRank : 0;
}
// The first entry holding the leader rank is taken; without one the result is 0.
uint32_t GuildCliGetAllianceLeader() {
    for (const GuildCliAllianceEntry& entry : g_fakeGm.alliance)
        if (entry.allianceRank == GUILD_ALLIANCE_LEADER) return entry.guildId;
    return 0;
}
const uint8_t* GuildCliGetAllianceGuid(uint32_t guildId) {
    const GuildCliAllianceEntry* entry = FakeGmAllianceEntry(guildId);
    return entry ? entry->guid : nullptr;
}
uint32_t GuildCliGetInviteCount(uint32_t kind) {
    return (uint32_t)std::count_if(g_fakeGm.invites.begin(), g_fakeGm.invites.end(),
                                   [kind](const GuildCliInvite& invite) { return invite.kind == kind; });
}
uint32_t GuildCliGuildHasFlag4(uint32_t guildId) { return !guildId && g_fakeGm.guildFlag4; }
const uint8_t* GuildCliGetOwnGuildGuid() { return g_fakeGm.guildGuid; }
// These value reads use id 0 for the knob values. Other ids get fixed answers: 0 for the first
// three values and 7 for the fourth.
uint32_t GuildCliGetGuildValue1(uint32_t guildId) { return guildId ? 0 : g_fakeGm.guildValues[0]; }
uint32_t GuildCliGetGuildValue2(uint32_t guildId) { return guildId ? 0 : g_fakeGm.guildValues[1]; }
uint32_t GuildCliGetGuildValue3(uint32_t guildId) { return guildId ? 0 : g_fakeGm.guildValues[2]; }
uint32_t GuildCliGetGuildValue4(uint32_t guildId) { return guildId ? 7 : g_fakeGm.guildValues[3]; }
void GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
    *faction = g_fakeGm.allianceFaction;
    *points = g_fakeGm.alliancePoints;
}
uint32_t GuildCliGetPlayerValue() { return g_fakeGm.playerRank; }

// Builds a member row for a test to add to the knobs. The name fills both name fields, and the key
// becomes the slot that GuildCliGetMemberBySlot searches for.
GuildCliMember FakeGmMember(uint32_t key, const char16_t* name, uint32_t rank, uint32_t status, uint32_t minutesOffline) {
    GuildCliMember member = {};
    StrCopy(member.name, name, GUILD_MEMBER_NAME_CHARS);
    StrCopy(member.name2, name, GUILD_MEMBER_NAME_CHARS);
    member.rank = rank;
    member.status = status;
    member.memberValue1 = minutesOffline;
    // The status time is the moment of this call, so any time elapsed since then counts from when
    // the test made the row.
    member.statusTime = TimeGetMs();
    member.slot = key;
    return member;
}
// The cursor is an index that advances with each row returned, and it stays at the end once the
// result is null.
const GuildCliMember* GuildCliMemberEnum(uint32_t* cursor) {
    return *cursor < g_fakeGm.members.size() ? &g_fakeGm.members[(*cursor)++] : nullptr;
}
const GuildCliMember* GuildCliGetMemberBySlot(uint32_t slot) {
    for (const GuildCliMember& member : g_fakeGm.members)
        if (member.slot == slot) return &member;
    return nullptr;
}
// Ranks from 3 upward count: members ranked 1, 3 and 4 give 2.
uint32_t GuildCliCountOfficers() {
    return (uint32_t)std::count_if(g_fakeGm.members.begin(), g_fakeGm.members.end(),
                                   [](const GuildCliMember& m) { return m.rank >= 3; });
}
// A cape is given for id 0 alone, and an empty knob reads as null.
const uint32_t* GuildCliGetGuildCape(uint32_t guildId) {
    return guildId || g_fakeGm.cape.empty() ? nullptr : g_fakeGm.cape.data();
}
uint32_t GuildCliIsAllianceLeader() { return g_fakeGm.allianceLeader; }
// The previous entry itself serves as the cursor: its distance from the start of the list gives
// the next index, and null starts at 0. It must therefore point into the knobs' own list, not at a
// copy, and the list must not be resized during a walk.
const GuildCliAllianceEntry* GuildCliAllianceEnum(const GuildCliAllianceEntry* previous) {
    const std::vector<GuildCliAllianceEntry>& list = g_fakeGm.alliance;
    const size_t next = previous ? (size_t)(previous - list.data()) + 1 : 0;
    return next < list.size() ? &list[next] : nullptr;
}
const char16_t* GuildCliGetAnnouncementText() { return g_fakeGm.motd.c_str(); }
// With no announcement the author is empty too, even if the test set one.
const char16_t* GuildCliGetAnnouncementAuthor() {
    return g_fakeGm.motd.empty() ? g_fakeGm.motd.c_str() : g_fakeGm.motdAuthor.c_str();
}
void GuildCliSetAnnouncement(const char16_t* text, uint32_t cookie) {
    CallLogAdd("GuildCliSetAnnouncement(" + CallLogUtf8(text) + "," + std::to_string(cookie) + ")");
}
const GuildCliEvent* GuildCliGetEvent(uint32_t index) {
    return index < g_fakeGm.events.size() ? &g_fakeGm.events[index] : nullptr;
}
// This walk goes by position, whereas GuildCliGetInvite searches by the `slot` field, so the two
// numbers need not agree.
const GuildCliInvite* GuildCliEnumInvites(uint32_t* iterator) {
    return *iterator < g_fakeGm.invites.size() ? &g_fakeGm.invites[(*iterator)++] : nullptr;
}
const GuildCliInvite* GuildCliGetInvite(uint32_t slot) {
    for (const GuildCliInvite& invite : g_fakeGm.invites)
        if (invite.slot == slot) return &invite;
    return nullptr;
}
const uint8_t* GuildCliGetInviteGuid(uint32_t slot) {
    const GuildCliInvite* invite = GuildCliGetInvite(slot);
    return invite ? invite->guid : nullptr;
}
// An empty own name reads as null, unlike the announcement text, which can be an empty string.
const char16_t* GuildCliGetOwnGuildText() { return g_fakeGm.ownName.empty() ? nullptr : g_fakeGm.ownName.c_str(); }
uint32_t MissionCliGetPlayerId() { return g_fakeGm.player; }
uint32_t CharCliAgentGetControlled() { return g_fakeGm.controlled; }
// Just the controlled agent has vitals, and agent 0 has none even when nothing is controlled. The
// shared row is zeroed on each successful call, so flipping `dead` shows at the next read.
const CharCliVital* CharCliVitalGet(uint32_t agent) {
    if (!agent || agent != g_fakeGm.controlled) return nullptr;
    s_vital = {};
    s_vital.status = g_fakeGm.dead ? CHAR_STATUS_DEAD : 0;
    return &s_vital;
}
uint32_t AvCharGetPlayerId(uint32_t agent) {
    auto at = g_fakeGm.agentPlayers.find(agent);
    return at == g_fakeGm.agentPlayers.end() ? 0 : at->second;
}
uint32_t PartyCliGetOwnPartyId() { return 1; }
// The index is set to 0 whether or not the player is found, so the return value alone tells
// membership. Party 1 is the one party known here, matching PartyCliGetOwnPartyId.
bool PartyCliFindPlayer(uint32_t partyId, uint32_t playerId, uint32_t* index) {
    if (index) *index = 0;
    return partyId == 1 && Has(g_fakeGm.partyPlayers, playerId);
}
const PartyCliMember* PartyCliFindAgentMember(uint32_t partyId, uint32_t agentId) {
    return partyId == 1 && Has(g_fakeGm.partyAgents, agentId) ? &s_member : nullptr;
}

void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText) {
    g_fakeGm.chat.push_back({commType, codedText});
}

// Five statistics, 0 to 4, come from the knobs; higher numbers read as 0.
uint32_t SndGetStat(uint32_t which) { return which < 5 ? g_fakeGm.soundStats[which] : 0; }
uint32_t MsgPerfGetRate(uint32_t) { return 0; }

// The delay is stored for tests to inspect and is not waited for. Adding the same handler and
// parameter twice keeps two timers.
void EventTimerAdd(float seconds, EventHandler handler, uintptr_t param) {
    s_timers.push_back(FakeGmTimer{seconds, handler, param});
}
// Handler and parameter must both match. The earliest match goes, so a timer added twice still has
// one entry left, and removing an unknown timer does nothing.
void EventTimerRemove(EventHandler handler, uintptr_t param) {
    auto at = std::find_if(s_timers.begin(), s_timers.end(),
                           [&](const FakeGmTimer& t) { return t.handler == handler && t.param == param; });
    if (at != s_timers.end()) s_timers.erase(at);
}

// This is the live list, so it changes as timers are added, removed or run.
const std::vector<FakeGmTimer>& FakeGmTimers() { return s_timers; }

uint32_t FakeGmRunTimers() {
    std::vector<FakeGmTimer> due;
    // Swapping the list out before any handler runs fixes the batch. A handler that adds itself
    // again lands in the emptied list and waits for the next run, so the loop ends and its
    // iterators stay valid. With two timers, one of them re-adding itself, the result is 2 and one
    // timer stays pending.
    due.swap(s_timers);
    for (const FakeGmTimer& t : due) t.handler(nullptr, nullptr);
    return (uint32_t)due.size();
}
