// The roster's rules without frames: the order of the rank categories and of the members in
// a category, a category's title, its hint and invite box, and its counts of members and of
// members online. Game thread only.
#pragma once

#include <cstdint>

struct GuildCliMember;

// The sort key of a category in the outer list: leader, officers, members, invited, guests,
// then any other rank.
uint32_t GuildCategorySortKey(uint32_t rank);

// The category's title with its counts (scratch coded text).
const char16_t* GuildCategoryTitle(uint32_t rank, uint32_t online, uint32_t total);

// Whether lhs sorts after rhs: online members first, then members with a reported offline
// time by its largest whole unit and count, then by character name. now is TimeGetMs.
bool GuildMemberCompare(const GuildCliMember* lhs, const GuildCliMember* rhs, uint32_t now);

// The hint and invite box of the invited (1) and guest (2) categories for the player's rank
// and the own guild's rank value; no other category has them, and none shows while observing.
struct GuildCategoryExtras {
    uint32_t hintText;     // 0: no hint
    bool inviteShown;
    uint32_t inviteType;   // the invite box's type: 2 members, 1 guests
};
GuildCategoryExtras GuildCategoryGetExtras(uint32_t rank, uint32_t ownRank, uint32_t guildRankValue, bool observer);

// A category's counts. The server's reports may disagree with them (an invited person
// reported online, a change for an entry the count never saw as online): the online count
// always stays within the total, and a removal from an empty count changes nothing (logged).
struct GuildCategoryCounts {
    uint32_t total;
    uint32_t online;
};
void GuildCategoryCountAdd(GuildCategoryCounts* counts, uint32_t status);
void GuildCategoryCountRemove(GuildCategoryCounts* counts, uint32_t status);
void GuildCategoryCountChange(GuildCategoryCounts* counts, uint32_t oldStatus, uint32_t newStatus);
