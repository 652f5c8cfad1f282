// Inside the guild client: the context of slot 15 and the operations its protocol drives.
// Game thread only. Operations that return bool return false, logged with `operation` and
// the values, when the message breaks a contract; nothing has changed then.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "Base/Rtl/Array.h"
#include "Game/Guild/Cli/GuildCli.h"

// Collections the server grows a message at a time stop here: far past what a guild holds.
constexpr uint32_t GUILD_MEMBERS_MAX = 4096;
constexpr uint32_t GUILD_INVITES_MAX = 1024;
constexpr uint32_t GUILD_EVENTS_MAX = 4096;
constexpr uint32_t GUILD_TERRITORIES_MAX = 4096;
constexpr uint32_t GUILD_ALLIANCE_MAX = 1024;
constexpr uint32_t GUILD_ANNOUNCEMENT_CHARS = 256;

constexpr uint32_t GUILD_FLAG_ALLIANCE = 0x1;
constexpr uint32_t GUILD_FLAG_FULL = 0x2;
constexpr uint32_t GUILD_FLAG_4 = 0x4;
constexpr uint32_t GUILD_FLAG_SPECIAL = 0x8;

namespace GuildClient {

struct Guild {
    uint8_t guid[16];
    uint32_t guildId;
    uint32_t guildValue2;
    uint32_t rankValue;
    char16_t name[GUILD_NAME_CHARS];
    uint32_t guildValue3;
    uint32_t faction;
    uint32_t factionPoints;
    uint32_t guildValue1;
    char16_t tag[GUILD_TAG_CHARS];
    uint32_t flags;
    uint32_t cape[GUILD_CAPE_VALUES];
    uint32_t guildValue4;
};

}  // namespace GuildClient

// The fields of a guild record message (0x120 short, 0x121 full) in one shape.
struct GuildCliRecordMsg {
    uint32_t guildId;
    uint8_t guid[16];
    char16_t name[GUILD_NAME_CHARS];
    char16_t tag[GUILD_TAG_CHARS];
    uint32_t rankValue;
    uint32_t guildValue4;
    uint32_t cape[GUILD_CAPE_VALUES];
    uint32_t faction;
    uint32_t factionPoints;
    uint32_t guildValue1;
    uint32_t guildValue3;
    uint32_t guildValue2;
    uint32_t flagsByte;
};

struct GuildCliPendingUpdate {
    uint32_t flags = 0;  // bit 0 name2, bit 1 text, bit 2 status and memberValue2, bit 3 rank
    char16_t name2[GUILD_MEMBER_NAME_CHARS] = {};
    char16_t text[GUILD_MEMBER_TEXT_CHARS] = {};
    uint32_t status = 0;
    uint32_t rank = 0;
    uint32_t memberValue2 = 0;
};

struct GuildCliContext {
    // Alliance: the own entry (never in the list), the list in arrival order (leaders first).
    GuildCliAllianceEntry* ownAllianceEntry = nullptr;
    Array<GuildCliAllianceEntry*> alliance{8};
    char16_t ownName[GUILD_MEMBER_NAME_CHARS] = {};
    uint32_t rosterReceived = 0;
    uint32_t ownGuildId = 0;
    uint8_t ownGuildGuid[16] = {};
    uint32_t guildHallMap = 0;
    char16_t announcement[GUILD_ANNOUNCEMENT_CHARS] = {};
    char16_t announcementAuthor[GUILD_MEMBER_NAME_CHARS] = {};
    uint32_t ownRank = 0;
    uint32_t maxValue = 0;
    Array<GuildCliTerritory> territories{2};
    uint32_t factionCounts[2] = {};
    uint32_t territoryValue = 0;
    uint32_t territoryComplete = 1;  // the first row starts a fresh list
    uint32_t territoryTotal = 0;
    Array<GuildCliEvent*> events{64};
    uint32_t specialGuildId = 0;
    Array<GuildClient::Guild*> guilds{64};  // by guild id; empty slots null
    std::unordered_map<std::string, GuildClient::Guild*> guildsByGuid;
    Array<GuildCliInvite*> invites{64};  // slot 0 reserved
    uint32_t kindCounts[GUILD_INVITE_KINDS] = {};
    Array<uint32_t> inviteFreeSlots{64};
    Array<GuildCliMember*> members{64};  // slot 0 reserved
    uint32_t memberCount = 0;
    uint32_t rankCounts[GUILD_RANKS] = {};
    Array<uint32_t> memberFreeSlots{64};
    std::unordered_map<std::u16string, GuildCliMember*> membersByName;
    GuildCliPendingUpdate* memberUpdate = nullptr;
};

GuildCliContext* GuildCliGetContext();

// A slot from the free list (the most recently freed), else the next one at the end.
template <typename T>
uint32_t GuildCliTakeSlot(Array<T*>* slots, Array<uint32_t>* freeSlots) {
    uint32_t slot;
    if (freeSlots->Count()) {
        slot = (*freeSlots)[freeSlots->Count() - 1];
        freeSlots->SetCount(freeSlots->Count() - 1);
    } else {
        slot = slots->Count();
        slots->Add(nullptr);
    }
    return slot;
}
GuildClient::Guild* GuildCliFindGuild(const GuildCliContext* context, uint32_t guildId);  // 0: the own guild
std::string GuildCliGuidKey(const uint8_t guid[16]);
// Copies at most chars - 1 units of text and terminates.
void GuildCliCopy(char16_t* out, const char16_t* text, uint32_t chars);
void GuildCliPost(uint32_t code, uint32_t value);
void GuildCliPost2(uint32_t code, uint32_t first, uint32_t second);

// Records (GuCliApi.cpp).
bool GuildCliRecvRecord(const GuildCliRecordMsg& msg, bool full);
enum GuildCliField { GUILD_FIELD_VALUE1, GUILD_FIELD_VALUE2, GUILD_FIELD_VALUE3, GUILD_FIELD_RANK };
bool GuildCliSetField(uint32_t guildId, GuildCliField field, uint32_t value, const char* operation);
bool GuildCliSetFaction(uint32_t guildId, uint32_t faction, uint32_t points);
bool GuildCliSetOwnGuild(uint32_t guildId, const uint8_t guid[16], uint32_t rank);
void GuildCliLeave(bool gone);
bool GuildCliAddTerritory(const GuildCliTerritory& row);
void GuildCliEndTerritories(uint32_t total, uint32_t value);
void GuildCliRecvAnnouncement(const char16_t* text, const char16_t* author);
void GuildCliFreeRecords(GuildCliContext* context);

// Roster (GuCliMember.cpp).
bool GuildCliAddMember(const char16_t* name, const char16_t* name2, const char16_t* name3, const char16_t* text,
                       uint32_t status, uint32_t value1, uint32_t value2, uint32_t rank);
void GuildCliRemoveMember(const char16_t* name);
GuildCliPendingUpdate* GuildCliPending();
bool GuildCliApplyUpdate(const char16_t* name);
void GuildCliClearMembers(GuildCliContext* context);

// Invitations and events (GuCliInvite.cpp, GuCliEvent.cpp).
bool GuildCliAddInvite(const uint8_t guid[16], const char16_t* name, const char16_t* tag, const char16_t* sender,
                       uint32_t value1, uint32_t value2, uint32_t kind);
bool GuildCliRemoveInvite(const uint8_t guid[16], uint32_t kind);
// Every invitation of the kind: with a notification each, or silently.
void GuildCliDropInvites(GuildCliContext* context, uint32_t kind, bool notify);
void GuildCliClearInvites(GuildCliContext* context);
bool GuildCliAddEvent(uint32_t value, const char16_t* text);
void GuildCliClearEvents(GuildCliContext* context);

// Alliance (GuCliAlliance.cpp).
bool GuildCliAllianceAdd(uint32_t guildId, const uint8_t guid[16], uint32_t rank, uint32_t value);
void GuildCliAllianceRemove(const uint8_t guid[16]);
// The own entry for the id (0: none); the guild record must exist for a non-zero id.
void GuildCliAllianceSetOwn(GuildCliContext* context, uint32_t guildId);
void GuildCliAllianceClear(GuildCliContext* context);
void GuildCliAllianceForget(GuildCliContext* context);
// A guild record arrived: entries with its GUID take its id. True when one did.
bool GuildCliAllianceOnRecord(GuildCliContext* context, const uint8_t guid[16], uint32_t guildId);
