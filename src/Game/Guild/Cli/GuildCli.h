// The guild client: what the game server tells about guilds, kept in slot 15 of the game's
// event context and fed by the guild protocol: the guild records of the instance by guild
// id, the player's own guild, the territory list, the announcement, the member roster, the
// invitations, the event log and the alliance. Every change is announced as a UI
// notification (0x100000c8-0x100000e0). Game thread only.
//
// A guild id of 0 names the player's own guild. Getters never fail: an unknown guild gives
// the default each names. Messages that contradict the tables (an update for a guild without
// a record, a rank or kind past its counters, a collection past its bound) change nothing,
// are logged and fail their handler, so the connection closes.
#pragma once

#include <cstdint>

struct GuildCliContext;
struct GameMsgTable;

// The context of slot 15: created when the game's event context is created (with it current)
// and freed when it is destroyed (null: nothing; the alliance's clear still posts 0x100000ca).
GuildCliContext* GuildCliCreate();
void GuildCliDestroy(GuildCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* GuildCliGetMsgTable();

// Empties the guild state when the player leaves the game world (the mission client before a
// reconnect, and when play ends); posts 0x100000ca and 0x100000cc.
void GuildCliReset();
// The instance changed: the guild records go, the own guild id and rank become 0, the
// alliance entries stay with guild id 0 until the guilds are announced again.
void GuildCliForgetInstance();
// Forgets the player's own guild id and rank when the instance changes.
void GuildCliClearOwnGuild();

// --- Guild records -----------------------------------------------------------------------------

constexpr uint32_t GUILD_NAME_CHARS = 32;
constexpr uint32_t GUILD_TAG_CHARS = 5;
constexpr uint32_t GUILD_CAPE_VALUES = 7;
constexpr uint32_t GUILD_HALL_NONE = 880;   // no map: the mission table's row count
constexpr uint32_t GUILD_FACTION_NONE = 4;  // a guild's faction before one is known
constexpr uint32_t GUILD_VALUE4_NONE = 7;
constexpr uint32_t GUILD_RANK_CAPE = 20;  // a guild's rankValue from which its cape shows
constexpr uint32_t GUILD_RANK_HALL = 40;  // and from which its hall does

uint32_t GuildCliGetOwnGuildId();
const uint8_t* GuildCliGetOwnGuildGuid();  // 16 bytes
uint32_t GuildCliGetPlayerValue();          // the player's member rank in the own guild
// The local character's name as last taken when the own guild was set or left; null when empty.
const char16_t* GuildCliGetOwnGuildText();
const char16_t* GuildCliGetGuildName(uint32_t guildId);  // null
const char16_t* GuildCliGetGuildTag(uint32_t guildId);   // null
uint32_t GuildCliGetGuildRank(uint32_t guildId);         // rankValue, 0
// The seven cape values when the guild's rankValue reaches GUILD_RANK_CAPE, else null.
const uint32_t* GuildCliGetGuildCape(uint32_t guildId);
uint32_t GuildCliGuildHasFlag4(uint32_t guildId);  // flags bit 2
uint32_t GuildCliIsInAlliance(uint32_t guildId);   // flags bit 0
void GuildCliGetFaction(uint32_t guildId, uint32_t* faction, uint32_t* points);  // (4, 0) when unknown
uint32_t GuildCliGetGuildValue1(uint32_t guildId);
uint32_t GuildCliGetGuildValue2(uint32_t guildId);
uint32_t GuildCliGetGuildValue3(uint32_t guildId);
uint32_t GuildCliGetGuildValue4(uint32_t guildId);  // 7 when unknown
uint32_t GuildCliGetSpecialGuildId();
// The hall's map while the own guild's rankValue reaches GUILD_RANK_HALL, else GUILD_HALL_NONE.
uint32_t GuildCliGetHallMap();
uint32_t GuildCliIsRosterReceived();
// The guild value the game server handed over; the mission client passes it with every
// connection.
uint32_t GuildCliGetMaxValue();
const char16_t* GuildCliGetAnnouncementText();
// The author while the announcement is not empty, else the (empty) announcement.
const char16_t* GuildCliGetAnnouncementAuthor();
// The guild client's three texts by index (GUILD_CLI_TEXTS): the announcement, its author and
// the player's own name in the guild; null for an index past them or an empty text.
const char16_t* GuildCliGetTextByIndex(uint32_t index);
enum : uint32_t {
    GUILD_CLI_TEXT_ANNOUNCEMENT = 0,
    GUILD_CLI_TEXT_ANNOUNCEMENT_AUTHOR = 1,
    GUILD_CLI_TEXT_OWN_NAME = 2,
    GUILD_CLI_TEXTS = 3,
};
uint32_t GuildCliGetTerritoryValue();

struct GuildCliTerritory {
    uint32_t value;
    uint32_t faction;  // 0 or 1
    uint32_t amount;
    char16_t name[GUILD_NAME_CHARS];
    char16_t tag[GUILD_TAG_CHARS];
    uint32_t cape[GUILD_CAPE_VALUES];
    uint32_t locationKey;
};
// The row with that location key once the list is complete (sorted); null when none.
const GuildCliTerritory* GuildCliFindTerritory(uint32_t locationKey);

// --- Roster ------------------------------------------------------------------------------------

constexpr uint32_t GUILD_RANKS = 6;  // member ranks 0-5; 5 leads the guild
constexpr uint32_t GUILD_MEMBER_NAME_CHARS = 20;
constexpr uint32_t GUILD_MEMBER_TEXT_CHARS = 64;

// The guild windows get a pointer to `name` and read the fields after it.
struct GuildCliMember {
    char16_t name[GUILD_MEMBER_NAME_CHARS];
    char16_t name2[GUILD_MEMBER_NAME_CHARS];  // the second name, or the name when none came
    char16_t name3[GUILD_MEMBER_NAME_CHARS];
    char16_t text[GUILD_MEMBER_TEXT_CHARS];
    uint32_t status;
    uint32_t statusTime;  // TimeGetMs when the status was last set
    uint32_t memberValue1;
    uint32_t rank;
    uint32_t memberValue2;
    uint32_t slot;
};

const GuildCliMember* GuildCliGetMemberBySlot(uint32_t slot);  // null when outside or empty
// The next member at or after *cursor (start at 0), moving the cursor past it; null at the end.
const GuildCliMember* GuildCliMemberEnum(uint32_t* cursor);
uint32_t GuildCliCountOfficers();  // members of ranks 3 to 5
uint32_t GuildCliGetMemberCount();

// --- Invitations and events --------------------------------------------------------------------

constexpr uint32_t GUILD_INVITE_KINDS = 3;

struct GuildCliInvite {
    char16_t guildName[GUILD_NAME_CHARS];
    char16_t guildTag[GUILD_TAG_CHARS];
    char16_t sender[GUILD_NAME_CHARS];
    uint32_t value2;
    uint32_t time;  // TimeGetMs at arrival
    uint32_t value1;
    uint32_t slot;
    uint32_t kind;
    uint8_t guid[16];
};

const GuildCliInvite* GuildCliGetInvite(uint32_t slot);  // null
const uint8_t* GuildCliGetInviteGuid(uint32_t slot);     // null
const GuildCliInvite* GuildCliEnumInvites(uint32_t* iterator);
uint32_t GuildCliGetInviteCount(uint32_t kind);  // kind < GUILD_INVITE_KINDS, else 0

struct GuildCliEvent {
    uint32_t value;
    char16_t text[GUILD_MEMBER_TEXT_CHARS];
    uint32_t index;
};
const GuildCliEvent* GuildCliGetEvent(uint32_t index);  // null
uint32_t GuildCliGetEventCount();

// --- Alliance ----------------------------------------------------------------------------------

constexpr uint32_t GUILD_ALLIANCE_LEADER = 3;
constexpr uint32_t GUILD_ALLIANCE_MEMBER = 2;

struct GuildCliAllianceEntry {
    uint32_t guildId;  // 0 after an instance change until the guild is announced again
    uint32_t value;
    uint32_t allianceRank;
    uint8_t guid[16];
};

// Null gives the first list entry, or the own entry when the list is empty; an entry gives the
// next one in the list; null at the end.
const GuildCliAllianceEntry* GuildCliAllianceEnum(const GuildCliAllianceEntry* previous);
uint32_t GuildCliGetAllianceLeader();  // guild id; 0 when there is no alliance
uint32_t GuildCliGetAllianceRank(uint32_t guildId);
const uint8_t* GuildCliGetAllianceGuid(uint32_t guildId);
uint32_t GuildCliIsAllianceLeader();
void GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points);

// --- Notification payloads ---------------------------------------------------------------------

struct GuildCliRecordNote {  // 0x100000d0, 0x100000d1
    uint32_t guildId;
    const void* record;
};
struct GuildCliOwnGuildNote {  // 0x100000cb
    const char16_t* name;
    const char16_t* tag;
    uint32_t cape[GUILD_CAPE_VALUES];
};
struct GuildCliMemberNote {  // 0x100000da
    const char16_t* name;
    uint32_t previousStatusTime;
    uint32_t previousValue2;
};
struct GuildCliAnnouncementNote {  // 0x100000dc
    const char16_t* text;
    const char16_t* author;
};

// --- Requests ----------------------------------------------------------------------------------

// The guild transaction window's requests, each with its cookie. A request the player's rank
// does not allow, or one that names no invitation, is refused with 0x100000df {cookie, code}
// and not sent; the server answers the others with 0x132, posted the same way.
constexpr uint32_t GUILD_REFUSED_RANK = 25;
constexpr uint32_t GUILD_REFUSED_NO_INVITE = 17;

void GuildCliSendB3(const char16_t* name, uint32_t cookie);                   // rank above 4
void GuildCliSendB4(const char16_t* name, uint32_t cookie);                   // rank 5
void GuildCliSendB5(const char16_t* guildName, uint32_t kind, uint32_t cookie);  // kind 0: above 4, else above 3
void GuildCliAnswerInviteA(uint32_t slot, uint32_t cookie);
void GuildCliAnswerInviteB(uint32_t slot, uint32_t cookie);
void GuildCliSendB8(const char16_t* name, uint32_t cookie);  // rank above 3
void GuildCliSendB9(uint32_t value, uint32_t cookie);        // rank above 4
void GuildCliSendBA(const char16_t* name, uint32_t cookie);  // rank above 3
void GuildCliSendBB(uint32_t cookie);
// Sent only while the own guild does not lead its alliance; otherwise nothing at all.
void GuildCliLeaveAlliance(uint32_t cookie);
void GuildCliSendBD(const char16_t* name, uint32_t cookie);                      // rank above 3
void GuildCliSetAnnouncement(const char16_t* text, uint32_t cookie);             // rank above 3
void GuildCliSendBF(const char16_t* guildName, uint32_t kind, uint32_t cookie);  // rank above 3
