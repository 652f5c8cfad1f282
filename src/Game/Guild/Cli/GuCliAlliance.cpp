// The alliance of guilds the own guild belongs to: the list (leaders at its head), the own
// entry beside it, and the alliance's faction.
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Guild/Cli/GuildCliInt.h"

using GuildClient::Guild;

namespace {

void GuildCliPostEntry(const GuildCliAllianceEntry* entry) { FrameBroadcastMsg(0x100000c8, (void*)entry, nullptr); }

// The list position of the entry with that GUID; the list's count when none.
uint32_t GuildCliAllianceIndex(const GuildCliContext* context, const uint8_t guid[16]) {
    // Entries are matched by GUID because their guild id can be 0 after GuildCliAllianceForget.
    for (uint32_t i = 0; i < context->alliance.Count(); ++i)
        if (memcmp(context->alliance[i]->guid, guid, 16) == 0) return i;
    return context->alliance.Count();
}

// Closes the gap without changing the order, which keeps a leader at the head. The entry itself is
// not freed: the caller deletes it. The index must be below the count.
void GuildCliAllianceErase(GuildCliContext* context, uint32_t index) {
    Array<GuildCliAllianceEntry*>& list = context->alliance;
    for (uint32_t i = index + 1; i < list.Count(); ++i) list[i - 1] = list[i];
    list.SetCount(list.Count() - 1);
}

// An entry by guild id (0: the own guild): the list, then the own entry.
const GuildCliAllianceEntry* GuildCliAllianceFind(uint32_t guildId) {
    GuildCliContext* context = GuildCliGetContext();
    if (!guildId) guildId = context->ownGuildId;
    for (uint32_t i = 0; i < context->alliance.Count(); ++i)
        if (context->alliance[i]->guildId == guildId) return context->alliance[i];
    const GuildCliAllianceEntry* own = context->ownAllianceEntry;
    return own && own->guildId == guildId ? own : nullptr;
}

}  // namespace

// Adds or replaces the entry of a guild that already has a record. An unknown guild is logged and
// still answers true; false means the list is full.
bool GuildCliAllianceAdd(uint32_t guildId, const uint8_t guid[16], uint32_t rank, uint32_t value) {
    GuildCliContext* context = GuildCliGetContext();
    Guild* guild = GuildCliFindGuild(context, guildId);
    // Id 0 needs its own test, because GuildCliFindGuild would resolve it to the own guild.
    if (!guildId || !guild) {
        LogMsgA(LOG_ERROR, "Guild: %d Rank: %d", (int)guildId, (int)rank);
        return true;
    }
    if (rank == GUILD_ALLIANCE_MEMBER) GuildCliDropInvites(context, 0, true);
    uint32_t index = GuildCliAllianceIndex(context, guid);
    // An entry with the same GUID is replaced, not doubled. It goes before the limit is tested, so
    // a full list still takes an update of one of its guilds.
    if (index < context->alliance.Count()) {
        delete context->alliance[index];
        GuildCliAllianceErase(context, index);
    }
    if (context->alliance.Count() >= GUILD_ALLIANCE_MAX) {
        LogMsg(LOG_ERROR, u"GuildCliRecv116: guild %u past %u alliance entries", guildId, GUILD_ALLIANCE_MAX);
        return false;
    }
    GuildCliAllianceEntry* entry = new GuildCliAllianceEntry{guildId, value, rank, {}};
    memcpy(entry->guid, guid, 16);
    Array<GuildCliAllianceEntry*>& list = context->alliance;
    if (rank == GUILD_ALLIANCE_LEADER) {
        // The code is the one GuildCliAllianceRemove posts for an entry that goes. Here it names
        // the own entry, which stays in the context while the list takes over.
        if (context->ownAllianceEntry) GuildCliPost(0x100000c9, context->ownAllianceEntry->guildId);
        list.Add(nullptr);
        // Opens the head by moving entries back from the end: A, B, null becomes A, A, B, and the
        // leader then overwrites the first. Walking forward would copy A over everything.
        for (uint32_t i = list.Count() - 1; i > 0; --i) list[i] = list[i - 1];
        list[0] = entry;
    } else {
        list.Add(entry);
    }
    GuildCliPostEntry(entry);
    // Kept on the guild record so that GuildCliIsInAlliance need not search the list.
    guild->flags |= GUILD_FLAG_ALLIANCE;
    return true;
}

void GuildCliAllianceRemove(const uint8_t guid[16]) {
    GuildCliContext* context = GuildCliGetContext();
    auto record = context->guildsByGuid.find(GuildCliGuidKey(guid));
    // The flag is cleared even if no entry turns up below.
    if (record != context->guildsByGuid.end()) record->second->flags &= ~GUILD_FLAG_ALLIANCE;
    uint32_t index = GuildCliAllianceIndex(context, guid);
    GuildCliAllianceEntry* own = context->ownAllianceEntry;
    GuildCliAllianceEntry* entry = index < context->alliance.Count() ? context->alliance[index] : nullptr;
    // The own entry is a fallback for when the list has no entry with this GUID.
    if (!entry && own && memcmp(own->guid, guid, 16) == 0) entry = own;
    if (!entry) return;
    if (entry->guildId == context->ownGuildId) {
        // The own guild left its alliance: the list goes, the own entry stays.
        for (uint32_t i = 0; i < context->alliance.Count(); ++i) delete context->alliance[i];
        // The entry found above may have been one of those just deleted, so it is not touched
        // again in this branch.
        context->alliance.Free();
        FrameBroadcastMsg(0x100000ca, nullptr, nullptr);
        if (own) GuildCliPostEntry(own);
        return;
    }
    if (entry == own) return;  // only the own guild's id names the own entry
    // Unlinked first and deleted last: its id and rank are still read for the notices in between.
    GuildCliAllianceErase(context, index);
    GuildCliPost(0x100000c9, entry->guildId);
    // With the leader gone the own entry is announced again, the reverse of what
    // GuildCliAllianceAdd posts when a leader arrives.
    if (entry->allianceRank == GUILD_ALLIANCE_LEADER && own) GuildCliPostEntry(own);
    delete entry;
}

// Replaces the own entry; id 0 just removes it. The new one has leader rank and value 0, so a
// guild with no alliance list counts as its own leader.
void GuildCliAllianceSetOwn(GuildCliContext* context, uint32_t guildId) {
    delete context->ownAllianceEntry;
    context->ownAllianceEntry = nullptr;
    if (!guildId) return;
    const Guild* guild = GuildCliFindGuild(context, guildId);
    ASSERT_TEXT(guild, "guild");  // the caller checked the record
    GuildCliAllianceEntry* own = new GuildCliAllianceEntry{guildId, 0, GUILD_ALLIANCE_LEADER, {}};
    memcpy(own->guid, guild->guid, 16);
    context->ownAllianceEntry = own;
}

// Frees the list and the own entry alike, unlike the own guild's branch in GuildCliAllianceRemove,
// which keeps the latter.
void GuildCliAllianceClear(GuildCliContext* context) {
    for (uint32_t i = 0; i < context->alliance.Count(); ++i) delete context->alliance[i];
    context->alliance.Free();
    delete context->ownAllianceEntry;
    context->ownAllianceEntry = nullptr;
    FrameBroadcastMsg(0x100000ca, nullptr, nullptr);
}

// Drops the ids but keeps the entries and their GUIDs, by which GuildCliAllianceOnRecord can
// attach new ids later.
void GuildCliAllianceForget(GuildCliContext* context) {
    for (uint32_t i = 0; i < context->alliance.Count(); ++i) context->alliance[i]->guildId = 0;
    if (context->ownAllianceEntry) context->ownAllianceEntry->guildId = 0;
}

// Gives the entries of this GUID the id the record came with: an entry left at 0 by
// GuildCliAllianceForget takes 12 when its guild's record arrives as 12. The result tells
// GuildCliRecvRecord to set the alliance flag.
bool GuildCliAllianceOnRecord(GuildCliContext* context, const uint8_t guid[16], uint32_t guildId) {
    bool matched = false;
    uint32_t index = GuildCliAllianceIndex(context, guid);
    if (index < context->alliance.Count()) {
        context->alliance[index]->guildId = guildId;
        matched = true;
    }
    // No early return above, since the own guild can be in the list and in the own entry at once.
    GuildCliAllianceEntry* own = context->ownAllianceEntry;
    if (own && memcmp(own->guid, guid, 16) == 0) {
        own->guildId = guildId;
        matched = true;
    }
    return matched;
}

// Null starts the walk and a null result ends it. With an empty list the walk yields the own entry
// alone: passed back in, it is not found in the list. An entry removed during the walk ends it the
// same way.
const GuildCliAllianceEntry* GuildCliAllianceEnum(const GuildCliAllianceEntry* previous) {
    GuildCliContext* context = GuildCliGetContext();
    const Array<GuildCliAllianceEntry*>& list = context->alliance;
    if (!previous) return list.Count() ? list[0] : context->ownAllianceEntry;
    for (uint32_t i = 0; i + 1 < list.Count(); ++i)
        if (list[i] == previous) return list[i + 1];
    return nullptr;
}

// Falls back to the own entry's guild when the head of the list is no leader; 0 means there is
// neither, or that the id has been forgotten.
uint32_t GuildCliGetAllianceLeader() {
    GuildCliContext* context = GuildCliGetContext();
    if (context->alliance.Count() && context->alliance[0]->allianceRank == GUILD_ALLIANCE_LEADER)
        return context->alliance[0]->guildId;
    return context->ownAllianceEntry ? context->ownAllianceEntry->guildId : 0;
}

uint32_t GuildCliGetAllianceRank(uint32_t guildId) {
    const GuildCliAllianceEntry* entry = GuildCliAllianceFind(guildId);
    return entry ? entry->allianceRank : 0;
}

// Points into the entry, so the result is good only while that entry exists.
const uint8_t* GuildCliGetAllianceGuid(uint32_t guildId) {
    const GuildCliAllianceEntry* entry = GuildCliAllianceFind(guildId);
    return entry ? entry->guid : nullptr;
}

uint32_t GuildCliIsAllianceLeader() {
    GuildCliContext* context = GuildCliGetContext();
    // The highest rank value is the top one. The own id must be nonzero, or 0 would equal the 0
    // that GuildCliGetAllianceLeader returns for no leader.
    return context->ownRank == GUILD_RANKS - 1 && context->ownGuildId &&
                   GuildCliGetAllianceLeader() == context->ownGuildId
               ? 1
               : 0;
}

void GuildCliGetAllianceFaction(uint32_t* faction, uint32_t* points) {
    GuildCliContext* context = GuildCliGetContext();
    *faction = GUILD_FACTION_NONE;
    *points = 0;
    const Array<GuildCliAllianceEntry*>& list = context->alliance;
    // Without a list the own guild's record alone supplies both values.
    if (!list.Count()) {
        const GuildCliAllianceEntry* own = context->ownAllianceEntry;
        const Guild* guild = own && own->guildId ? GuildCliFindGuild(context, own->guildId) : nullptr;
        if (guild) {
            *faction = guild->faction;
            *points = guild->factionPoints;
        }
        return;
    }
    // The id is tested first because 0 would make GuildCliFindGuild return the own guild's record.
    const Guild* head = list[0]->guildId ? GuildCliFindGuild(context, list[0]->guildId) : nullptr;
    if (!head) return;
    *faction = head->faction;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const Guild* guild = list[i]->guildId ? GuildCliFindGuild(context, list[i]->guildId) : nullptr;
        // Counts guilds ranked above 1 that share the head's faction: ranks 3, 2 and 1 with 500,
        // 300 and 200 points give 800. Guilds without a record add nothing.
        if (list[i]->allianceRank > 1 && guild && guild->faction == head->faction) *points += guild->factionPoints;
    }
}
