// The guild records of the instance, the own guild, the territory list and the announcement.
#include <algorithm>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Guild/Cli/GuildCliInt.h"
#include "Game/Guild/Cli/GuildCliMission.h"

using GuildClient::Guild;

namespace {

constexpr uint32_t GUILD_TEXT_ANNOUNCEMENT = 532;
constexpr uint32_t GUILD_CHAT_ANNOUNCEMENT = 10;
// Guild ids travel as 16 bits: the table never grows past them.
constexpr uint32_t GUILD_ID_LIMIT = 0x10000;

// Lookup for the getters below; through GuildCliFindGuild they all take 0 as the own guild.
const Guild* Find(uint32_t guildId) { return GuildCliFindGuild(GuildCliGetContext(), guildId); }

void GuildCliRefreshOwnName(GuildCliContext* context) {
    GuildCliCopy(context->ownName, MissionCliGetCharacterName(), GUILD_MEMBER_NAME_CHARS);
}

// The record for an update message; null, logged, when the guild has none.
Guild* GuildCliNeedGuild(uint32_t guildId, const char* operation, uint32_t value) {
    Guild* guild = GuildCliFindGuild(GuildCliGetContext(), guildId);
    if (!guild) LogMsg(LOG_ERROR, u"%S: guild %u has no record (value %u)", operation, guildId, value);
    return guild;
}

}  // namespace

// Id 0 stands for the own guild. If there is none the id stays 0 and the result is null, as it is
// for an id past the table or an empty slot.
Guild* GuildCliFindGuild(const GuildCliContext* context, uint32_t guildId) {
    if (!guildId) guildId = context->ownGuildId;
    return guildId && guildId < context->guilds.Count() ? context->guilds[guildId] : nullptr;
}

// The GUID map holds the same pointers as the table and owns nothing, so it has to be emptied
// along with it.
void GuildCliFreeRecords(GuildCliContext* context) {
    for (uint32_t i = 0; i < context->guilds.Count(); ++i) delete context->guilds[i];
    context->guilds.Free();
    context->guildsByGuid.clear();
}

// Stores a guild's record in the slot of its id, in a full or a short form. The slot's object is
// reused if there is one, so pointers to it stay good but may come to describe another guild. The
// GUID map and the alliance entries are brought in line before the notice goes out.
bool GuildCliRecvRecord(const GuildCliRecordMsg& msg, bool full) {
    GuildCliContext* context = GuildCliGetContext();
    if (msg.guildId >= GUILD_ID_LIMIT) return false;
    // The id is the index, so the table grows to id + 1: with 5 slots, id 9 makes 10 and slots 5
    // to 9 are set to null. GuildCliFindGuild and GuildCliFreeRecords read every slot as a
    // pointer.
    if (context->guilds.Count() <= msg.guildId) {
        uint32_t old = context->guilds.Count();
        context->guilds.SetCount(msg.guildId + 1);
        for (uint32_t i = old; i < context->guilds.Count(); ++i) context->guilds[i] = nullptr;
    }
    Guild* guild = context->guilds[msg.guildId];
    if (!guild) {
        guild = new Guild{};
        guild->guildValue4 = GUILD_VALUE4_NONE;  // unknown until a full record
        context->guilds[msg.guildId] = guild;
    } else if (memcmp(guild->guid, msg.guid, 16) != 0) {
        // Another guild now uses the id: the old one's key goes, and the short form forgets
        // the values only the full form brings.
        auto old = context->guildsByGuid.find(GuildCliGuidKey(guild->guid));
        // The key may already lead to another record: if a guild moved from id 3 to id 7, its key
        // points at record 7 while record 3 still holds the GUID. Reusing id 3 must then leave the
        // key alone.
        if (old != context->guildsByGuid.end() && old->second == guild) context->guildsByGuid.erase(old);
        if (!full) {
            guild->flags = 0;
            guild->guildValue2 = 0;
            guild->guildValue3 = 0;
            guild->guildValue4 = GUILD_VALUE4_NONE;
        }
    }
    // Must follow the comparison and the removal of the old key, which both need the previous
    // GUID.
    memcpy(guild->guid, msg.guid, 16);
    guild->rankValue = msg.rankValue;
    guild->guildId = msg.guildId;
    guild->faction = msg.faction;
    guild->factionPoints = msg.factionPoints;
    memcpy(guild->cape, msg.cape, sizeof(guild->cape));
    GuildCliCopy(guild->name, msg.name, GUILD_NAME_CHARS);
    GuildCliCopy(guild->tag, msg.tag, GUILD_TAG_CHARS);
    if (full) {
        guild->guildValue4 = msg.guildValue4;
        guild->guildValue1 = msg.guildValue1;
        guild->guildValue3 = msg.guildValue3;
        guild->guildValue2 = msg.guildValue2;
        // An assignment, so the full form wipes the earlier bits and the lines below set them
        // anew. The short form keeps the bits of an unchanged guild and adds to them.
        guild->flags = GUILD_FLAG_FULL;
    } else {
        guild->guildValue1 = 0;
    }
    if (msg.flagsByte & 1) guild->flags |= GUILD_FLAG_4;
    if (msg.flagsByte & 2) guild->flags |= GUILD_FLAG_SPECIAL;
    // Entered under the new GUID; this also redirects a key that led to the guild's record under
    // an earlier id.
    context->guildsByGuid[GuildCliGuidKey(guild->guid)] = guild;
    if (guild->flags & GUILD_FLAG_SPECIAL) context->specialGuildId = msg.guildId;
    // Besides answering whether the guild is in the alliance, the call writes the new id into the
    // matching entries, so it is needed even when the flag is already set.
    if (GuildCliAllianceOnRecord(context, guild->guid, msg.guildId)) guild->flags |= GUILD_FLAG_ALLIANCE;
    // The note is a local that points at the live record, so a receiver must not keep its address.
    GuildCliRecordNote note = {msg.guildId, guild};
    FrameBroadcastMsg(full ? 0x100000d0 : 0x100000d1, &note, nullptr);
    return true;
}

// Writes one value of an existing record. The three numbered values are announced only for the own
// guild and without an id; a rank is announced for any guild, together with its id. False means
// there was no record.
bool GuildCliSetField(uint32_t guildId, GuildCliField field, uint32_t value, const char* operation) {
    Guild* guild = GuildCliNeedGuild(guildId, operation, value);
    if (!guild) return false;
    bool own = guildId == GuildCliGetContext()->ownGuildId;
    switch (field) {
        case GUILD_FIELD_VALUE1:
            guild->guildValue1 = value;
            if (own) GuildCliPost(0x100000d2, value);
            break;
        case GUILD_FIELD_VALUE2:
            guild->guildValue2 = value;
            if (own) GuildCliPost(0x100000dd, value);
            break;
        case GUILD_FIELD_VALUE3:
            guild->guildValue3 = value;
            if (own) GuildCliPost(0x100000de, value);
            break;
        case GUILD_FIELD_RANK:
            guild->rankValue = value;
            GuildCliPost2(0x100000d7, guildId, value);
            break;
    }
    return true;
}

bool GuildCliSetFaction(uint32_t guildId, uint32_t faction, uint32_t points) {
    Guild* guild = GuildCliNeedGuild(guildId, "GuildCliRecv122", faction);
    if (!guild) return false;
    guild->faction = faction;
    guild->factionPoints = points;
    // Other guilds' factions change without a notice.
    if (guildId == GuildCliGetContext()->ownGuildId) GuildCliPost2(0x100000d4, faction, points);
    return true;
}

// Makes a guild with a known record the own guild. Everything is checked before the first write,
// so a refused call leaves the earlier own guild as it was.
bool GuildCliSetOwnGuild(uint32_t guildId, const uint8_t guid[16], uint32_t rank) {
    GuildCliContext* context = GuildCliGetContext();
    // Reads the slot directly, since GuildCliFindGuild would turn id 0 into the current own guild.
    Guild* guild = guildId < context->guilds.Count() ? context->guilds[guildId] : nullptr;
    if (!guild || rank >= GUILD_RANKS) {
        LogMsg(LOG_ERROR, u"GuildCliRecv118: guild %u (record %u), rank %u", guildId, guild ? 1u : 0u, rank);
        return false;
    }
    context->ownGuildId = guildId;
    memcpy(context->ownGuildGuid, guid, 16);
    context->ownRank = rank;
    GuildCliDropInvites(context, 2, false);
    GuildCliRefreshOwnName(context);
    // Relies on the record check above: GuildCliAllianceSetOwn asserts that the guild has one.
    GuildCliAllianceSetOwn(context, guildId);
    GuildCliOwnGuildNote note = {guild->name, guild->tag, {}};
    memcpy(note.cape, guild->cape, sizeof(note.cape));
    FrameBroadcastMsg(0x100000cb, &note, nullptr);
    return true;
}

// Clears what belongs to the own guild; the guild records and the territories stay. With gone set,
// the invites and maxValue go too; otherwise they are kept and the own name is read again.
void GuildCliLeave(bool gone) {
    GuildCliContext* context = GuildCliGetContext();
    memset(context->ownGuildGuid, 0, sizeof(context->ownGuildGuid));
    // Zeroed before GuildCliAllianceClear, which broadcasts on its own: a handler asking for the
    // own guild then already gets 0.
    context->ownGuildId = 0;
    context->ownRank = 0;
    context->announcement[0] = 0;
    context->announcementAuthor[0] = 0;
    context->guildHallMap = GUILD_HALL_NONE;
    GuildCliAllianceClear(context);
    GuildCliClearEvents(context);
    GuildCliClearMembers(context);
    if (gone) {
        context->maxValue = 0;
        GuildCliClearInvites(context);
    } else {
        GuildCliRefreshOwnName(context);
    }
    // Sent last, when the state above has been cleared.
    FrameBroadcastMsg(0x100000cc, nullptr, nullptr);
}

// Collects one row of the territory list. Rows arrive one call at a time and
// GuildCliEndTerritories closes the list; until then they are not sorted.
bool GuildCliAddTerritory(const GuildCliTerritory& row) {
    GuildCliContext* context = GuildCliGetContext();
    // The faction indexes the two counters below, so only 0 and 1 may pass.
    if (row.faction > 1) {
        LogMsg(LOG_ERROR, u"GuildCliRecv11A: territory %u has faction %u", row.locationKey, row.faction);
        return false;
    }
    // The first row after a closed list starts a new one. Clearing here and not at the end keeps
    // the finished list readable in between.
    if (context->territoryComplete) {
        context->territories.Free();
        context->factionCounts[0] = context->factionCounts[1] = 0;
        context->territoryComplete = 0;
    }
    if (context->territories.Count() >= GUILD_TERRITORIES_MAX) {
        LogMsg(LOG_ERROR, u"GuildCliRecv11A: territory %u past %u rows", row.locationKey, GUILD_TERRITORIES_MAX);
        return false;
    }
    context->territories.Add(row);
    ++context->factionCounts[row.faction];
    return true;
}

void GuildCliEndTerritories(uint32_t total, uint32_t value) {
    GuildCliContext* context = GuildCliGetContext();
    context->territoryTotal = total;
    context->territoryComplete = 1;
    context->territoryValue = value;
    GuildCliTerritory* rows = context->territories.Ptr();
    // GuildCliFindTerritory searches by halves and needs the rows in ascending key order.
    std::sort(rows, rows + context->territories.Count(),
              [](const GuildCliTerritory& a, const GuildCliTerritory& b) { return a.locationKey < b.locationKey; });
    FrameBroadcastMsg(0x100000cd, nullptr, nullptr);
}

// Stores the text and its author, both cut to their buffers, and shows a chat line if the text is
// not empty. The notice goes out either way, so receivers also learn that the announcement was
// emptied.
void GuildCliRecvAnnouncement(const char16_t* text, const char16_t* author) {
    GuildCliContext* context = GuildCliGetContext();
    GuildCliCopy(context->announcement, text, GUILD_ANNOUNCEMENT_CHARS);
    GuildCliCopy(context->announcementAuthor, author, GUILD_MEMBER_NAME_CHARS);
    if (context->announcement[0]) {
        CommCliShowCodedMessage(GUILD_CHAT_ANNOUNCEMENT,
                                TextCodeFormat(GUILD_TEXT_ANNOUNCEMENT, TEXT_PARAM_STR1, context->announcementAuthor,
                                               TEXT_PARAM_STR2, context->announcement, TEXT_PARAM_END));
    }
    GuildCliAnnouncementNote note = {context->announcement, GuildCliGetAnnouncementAuthor()};
    FrameBroadcastMsg(0x100000dc, &note, nullptr);
}

// --- Getters -----------------------------------------------------------------------------------

uint32_t GuildCliGetOwnGuildId() { return GuildCliGetContext()->ownGuildId; }
// The result is not null without a guild: it then points at the 16 zero bytes left by
// GuildCliLeave or a reset.
const uint8_t* GuildCliGetOwnGuildGuid() { return GuildCliGetContext()->ownGuildGuid; }
uint32_t GuildCliGetPlayerValue() { return GuildCliGetContext()->ownRank; }

const char16_t* GuildCliGetOwnGuildText() {
    const char16_t* name = GuildCliGetContext()->ownName;
    // An empty name is reported as null, so callers have one case to test.
    return name[0] ? name : nullptr;
}

// Points into the record, so it must not be kept past GuildCliFreeRecords, and a new record for
// the same id changes the text behind it.
const char16_t* GuildCliGetGuildName(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->name : nullptr;
}

const char16_t* GuildCliGetGuildTag(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->tag : nullptr;
}

uint32_t GuildCliGetGuildRank(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->rankValue : 0;
}

// Null below the rank GUILD_RANK_CAPE, even though the record holds cape data for every guild.
const uint32_t* GuildCliGetGuildCape(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild && guild->rankValue >= GUILD_RANK_CAPE ? guild->cape : nullptr;
}

uint32_t GuildCliGuildHasFlag4(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild && (guild->flags & GUILD_FLAG_4) ? 1 : 0;
}

uint32_t GuildCliIsInAlliance(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild && (guild->flags & GUILD_FLAG_ALLIANCE) ? 1 : 0;
}

// Both outputs are written in every case and must not be null; a missing record gives
// GUILD_FACTION_NONE and 0 points.
void GuildCliGetFaction(uint32_t guildId, uint32_t* faction, uint32_t* points) {
    const Guild* guild = Find(guildId);
    *faction = guild ? guild->faction : GUILD_FACTION_NONE;
    *points = guild ? guild->factionPoints : 0;
}

// 0 is ambiguous: there may be no record, or the last one came in the short form, which resets
// this value.
uint32_t GuildCliGetGuildValue1(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->guildValue1 : 0;
}

uint32_t GuildCliGetGuildValue2(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->guildValue2 : 0;
}

uint32_t GuildCliGetGuildValue3(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->guildValue3 : 0;
}

// GUILD_VALUE4_NONE covers both a missing record and one for which no full form has come.
uint32_t GuildCliGetGuildValue4(uint32_t guildId) {
    const Guild* guild = Find(guildId);
    return guild ? guild->guildValue4 : GUILD_VALUE4_NONE;
}

uint32_t GuildCliGetSpecialGuildId() { return GuildCliGetContext()->specialGuildId; }

uint32_t GuildCliGetHallMap() {
    const Guild* own = Find(0);
    // The stored map is given out only while the own guild's record exists and its rank reaches
    // GUILD_RANK_HALL.
    return own && own->rankValue >= GUILD_RANK_HALL ? GuildCliGetContext()->guildHallMap : GUILD_HALL_NONE;
}

uint32_t GuildCliIsRosterReceived() { return GuildCliGetContext()->rosterReceived; }
uint32_t GuildCliGetMaxValue() { return GuildCliGetContext()->maxValue; }
const char16_t* GuildCliGetAnnouncementText() { return GuildCliGetContext()->announcement; }

const char16_t* GuildCliGetAnnouncementAuthor() {
    GuildCliContext* context = GuildCliGetContext();
    // Without a message this returns the empty announcement buffer, so the result is an empty
    // string and not null; GuildCliGetTextByIndex returns null in that case.
    return context->announcement[0] ? context->announcementAuthor : context->announcement;
}

// Null stands for an unknown index as well as for an empty text.
const char16_t* GuildCliGetTextByIndex(uint32_t index) {
    const GuildCliContext* context = GuildCliGetContext();
    const char16_t* text = nullptr;
    switch (index) {
        case GUILD_CLI_TEXT_ANNOUNCEMENT: text = context->announcement; break;
        case GUILD_CLI_TEXT_ANNOUNCEMENT_AUTHOR: text = context->announcementAuthor; break;
        case GUILD_CLI_TEXT_OWN_NAME: text = context->ownName; break;
        default: return nullptr;
    }
    // An author outlives no announcement: without the message there is nothing it wrote.
    if (index == GUILD_CLI_TEXT_ANNOUNCEMENT_AUTHOR && !context->announcement[0]) return nullptr;
    return text[0] ? text : nullptr;
}

uint32_t GuildCliGetTerritoryValue() { return GuildCliGetContext()->territoryValue; }

const GuildCliTerritory* GuildCliFindTerritory(uint32_t locationKey) {
    const Array<GuildCliTerritory>& rows = GuildCliGetContext()->territories;
    const GuildCliTerritory* begin = rows.Ptr();
    const GuildCliTerritory* end = begin + rows.Count();
    // Finds the first row whose key is not below the wanted one. With keys 10, 20 and 30, key 20
    // stops at its row; key 25 stops at 30, fails the comparison below and gives null. The order
    // comes from GuildCliEndTerritories, and the pointer is good only until the list changes.
    const GuildCliTerritory* found = std::lower_bound(
        begin, end, locationKey, [](const GuildCliTerritory& row, uint32_t key) { return row.locationKey < key; });
    return found != end && found->locationKey == locationKey ? found : nullptr;
}
