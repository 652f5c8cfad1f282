/*
 * Decides how the guild roster is ordered and labelled, working only from the values passed in and
 * keeping no state. Categories sort by a key derived from their rank, members by a pairwise
 * comparison that needs the caller's clock, and titles are built from a category's two counts. The
 * caller owns those counts and reports each entry added, removed or changed; the three count
 * functions keep online from rising above total.
 */
#include "Game/Ui/Game/Guild/GuildRosterRules.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Text/Text.h"
#include "Game/Guild/Cli/GuildCli.h"

namespace {

constexpr uint32_t RANK_INVITED = 1, RANK_GUEST = 2, RANK_MEMBER = 3, RANK_OFFICER = 4, RANK_LEADER = 5;
constexpr uint32_t HALL_RANK_VALUE = 40;  // guests come to the guild's hall, which starts here
constexpr uint32_t TEXT_NONE = 100298;
constexpr uint32_t TEXT_COUNT_TOTAL = 33692;   // {10: title, 1: total}
constexpr uint32_t TEXT_COUNT_ONLINE = 35880;  // {10: title, 1: online, 2: total}
constexpr uint32_t INVITE_GUEST = 1, INVITE_MEMBER = 2;

uint32_t GuildCategoryTitleText(uint32_t rank) {
    switch (rank) {
        case RANK_INVITED: return 35881;
        case RANK_GUEST: return 36692;
        case RANK_MEMBER: return 36696;
        case RANK_OFFICER: return 36699;
        case RANK_LEADER: return 36697;
        default: return TEXT_NONE;
    }
}

// The largest whole unit of the time since the member was last seen.
TimeDuration GuildMemberOffline(const GuildCliMember* member, uint32_t now) {
    // The unsigned difference stays right when the millisecond clock wraps. memberValue1 is taken
    // as minutes: 90000 ms since statusTime and a memberValue1 of 5 give 90 + 300 = 390 seconds.
    const uint32_t seconds = (now - member->statusTime) / 1000 + member->memberValue1 * 60;
    TimeDuration duration;
    TimeSplitDuration(seconds, &duration);
    return duration;
}

}  // namespace

uint32_t GuildCategorySortKey(uint32_t rank) {
    switch (rank) {
        case RANK_LEADER: return 0;
        case RANK_OFFICER: return 1;
        case RANK_MEMBER: return 2;
        case RANK_INVITED: return 3;
        case RANK_GUEST: return 4;
        default: return 5;
    }
}

const char16_t* GuildCategoryTitle(uint32_t rank, uint32_t online, uint32_t total) {
    const uint32_t title = GuildCategoryTitleText(rank);
    if (rank == RANK_LEADER || !total) return TextCode(title);
    if (rank == RANK_INVITED)
        return TextCodeFormat(TEXT_COUNT_TOTAL, TEXT_PARAM_CODED1, TextCode(title), TEXT_PARAM_NUM1, total, TEXT_PARAM_END);
    return TextCodeFormat(TEXT_COUNT_ONLINE, TEXT_PARAM_CODED1, TextCode(title), TEXT_PARAM_NUM1, online, TEXT_PARAM_NUM2,
                          total, TEXT_PARAM_END);
}

bool GuildMemberCompare(const GuildCliMember* lhs, const GuildCliMember* rhs, uint32_t now) {
    ASSERT(lhs);
    ASSERT(rhs);
    // True puts lhs below rhs, so an offline lhs against an online rhs gives true. Only zero
    // against nonzero counts: two different nonzero statuses go on to the name.
    if ((lhs->status != 0) != (rhs->status != 0)) return rhs->status != 0;
    if (!lhs->status) {
        const bool lhsTime = lhs->memberValue1 != 0, rhsTime = rhs->memberValue1 != 0;
        if (lhsTime != rhsTime) return rhsTime;
        if (lhsTime) {
            const TimeDuration l = GuildMemberOffline(lhs, now), r = GuildMemberOffline(rhs, now);
            // Members with the same unit and count fall through to the name, even when their
            // seconds differ.
            if (l.unit != r.unit) return l.unit > r.unit;
            if (l.count != r.count) return l.count > r.count;
        }
    }
    // The strict test gives false for equal names in both directions, which a sort needs.
    return StrCmp(lhs->name2, rhs->name2) > 0;
}

GuildCategoryExtras GuildCategoryGetExtras(uint32_t rank, uint32_t ownRank, uint32_t guildRankValue, bool observer) {
    GuildCategoryExtras extras = {};
    if (observer) return extras;
    if (rank == RANK_INVITED) {
        extras.hintText = ownRank < RANK_OFFICER ? 36693 : 516;
        extras.inviteShown = ownRank >= RANK_OFFICER;
        extras.inviteType = INVITE_MEMBER;
    } else if (rank == RANK_GUEST) {
        // For an officer, a guild value of 39 gives hint 36695 and no invite box, while 40 gives
        // hint 515 and the box.
        extras.hintText = ownRank <= RANK_MEMBER ? 36694 : guildRankValue < HALL_RANK_VALUE ? 36695 : 515;
        extras.inviteShown = ownRank >= RANK_OFFICER && guildRankValue >= HALL_RANK_VALUE;
        extras.inviteType = INVITE_GUEST;
    }
    return extras;
}

void GuildCategoryCountAdd(GuildCategoryCounts* counts, uint32_t status) {
    ++counts->total;
    if (status) ++counts->online;
}

void GuildCategoryCountRemove(GuildCategoryCounts* counts, uint32_t status) {
    if (!counts->total) {
        LogMsg(LOG_ERROR, u"GuildCategoryCountRemove: an entry removed from an empty count");
        return;
    }
    --counts->total;
    if (status && counts->online) --counts->online;
    // Needed when an entry counted as online is removed with status 0: 3 of 3 online becomes total
    // 2, and online is cut from 3 to 2.
    if (counts->online > counts->total) counts->online = counts->total;
}

void GuildCategoryCountChange(GuildCategoryCounts* counts, uint32_t oldStatus, uint32_t newStatus) {
    // Only a move between zero and nonzero counts; a change from one nonzero status to another
    // leaves online alone.
    if (!oldStatus && newStatus && counts->online < counts->total) ++counts->online;
    if (oldStatus && !newStatus && counts->online) --counts->online;
}
