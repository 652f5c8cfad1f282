// The roster's rules: member order, category order and titles, the invited and guest
// categories' hints and invite boxes, and counts that stay sound whatever the server reports.
#include "Game/Ui/Game/Guild/GuildRosterRules.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Str.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t NOW = 1000000000;
constexpr uint32_t HOUR = 60, DAY = 24 * 60;

// A member of that character name, offline for `minutes` as reported at `reportedAgoMs`
// before NOW (0 minutes: no time reported), or online.
GuildCliMember Member(const char16_t* name, uint32_t status, uint32_t minutes = 0, uint32_t reportedAgoMs = 0) {
    GuildCliMember member = {};
    StrCopy(member.name2, name, GUILD_MEMBER_NAME_CHARS);
    member.status = status;
    member.memberValue1 = minutes;
    member.statusTime = NOW - reportedAgoMs;
    return member;
}

TEST(GuildRosterRules, MemberOrder) {
    struct Case {
        const char* why;
        GuildCliMember first, second;  // first sorts before second
    } cases[] = {
        {"online before offline", Member(u"Zed", 1), Member(u"Amy", 0, 5)},
        {"a reported time before none", Member(u"Zed", 0, 5), Member(u"Amy", 0)},
        {"3 days before 5", Member(u"Zed", 0, 3 * DAY), Member(u"Amy", 0, 5 * DAY)},
        {"hours before days", Member(u"Zed", 0, 23 * HOUR), Member(u"Amy", 0, 1 * DAY)},
        {"3 h 10 and 3 h 50 are both 3 hours: by name", Member(u"Amy", 0, 3 * HOUR + 50),
         Member(u"Bob", 0, 3 * HOUR + 10)},
        {"the time since the report counts", Member(u"Zed", 0, 50, 0), Member(u"Amy", 0, 50, 20 * 60 * 1000)},
        {"both online: by name", Member(u"Amy", 3), Member(u"Bob", 1)},
        {"by code unit, not letter case", Member(u"Zed", 1), Member(u"amy", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(GuildMemberCompare(&c.first, &c.second, NOW));
        EXPECT_TRUE(GuildMemberCompare(&c.second, &c.first, NOW));
    }
    GuildCliMember same = Member(u"Amy", 0, 3 * HOUR);
    EXPECT_FALSE(GuildMemberCompare(&same, &same, NOW));
}

TEST(GuildRosterRules, CategoryOrderAndTitles) {
    EXPECT_LT(GuildCategorySortKey(5), GuildCategorySortKey(4));
    EXPECT_LT(GuildCategorySortKey(4), GuildCategorySortKey(3));
    EXPECT_LT(GuildCategorySortKey(3), GuildCategorySortKey(1));
    EXPECT_LT(GuildCategorySortKey(1), GuildCategorySortKey(2));
    EXPECT_LT(GuildCategorySortKey(2), GuildCategorySortKey(0));
    struct Case {
        uint32_t rank, online, total;
        const char* title;
    } cases[] = {
        {1, 0, 2, "33692{35881{},2}"}, {1, 0, 0, "35881{}"},      {2, 1, 3, "35880{36692{},1,3}"},
        {3, 0, 0, "36696{}"},          {4, 2, 2, "35880{36699{},2,2}"}, {5, 1, 1, "36697{}"},
        {7, 0, 1, "35880{100298{},0,1}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameTestReadableText(GuildCategoryTitle(c.rank, c.online, c.total)), c.title) << "rank " << c.rank;
}

TEST(GuildRosterRules, HintsAndInviteBoxes) {
    struct Case {
        uint32_t rank, ownRank, rankValue;
        bool observer;
        uint32_t hint;
        bool invite;
        uint32_t type;
    } cases[] = {
        {1, 3, 40, false, 36693, false, 2}, {1, 4, 0, false, 516, true, 2},
        {2, 3, 40, false, 36694, false, 1}, {2, 4, 39, false, 36695, false, 1},
        {2, 5, 40, false, 515, true, 1},    {2, 5, 40, true, 0, false, 0},
        {3, 5, 40, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.rank << ", own rank " << c.ownRank << ", rank value "
                                        << c.rankValue << (c.observer ? ", observing" : ""));
        GuildCategoryExtras extras = GuildCategoryGetExtras(c.rank, c.ownRank, c.rankValue, c.observer);
        EXPECT_EQ(extras.hintText, c.hint);
        EXPECT_EQ(extras.inviteShown, c.invite);
        EXPECT_EQ(extras.inviteType, c.type);
    }
}

// The online count stays within the total: an entry counted online whose removal reports it
// offline, a change of status the count never saw, a removal from an empty count.
TEST(GuildRosterRules, CountsStaySound) {
    CLogCapture log;
    GuildCategoryCounts counts = {};
    GuildCategoryCountAdd(&counts, 1);  // an invited person reported online
    GuildCategoryCountRemove(&counts, 0);  // its entry reports no status
    EXPECT_EQ(counts.total, 0u);
    EXPECT_EQ(counts.online, 0u);
    GuildCategoryCountAdd(&counts, 0);
    GuildCategoryCountChange(&counts, 0, 2);
    GuildCategoryCountChange(&counts, 0, 2);  // came online twice over
    EXPECT_EQ(counts.online, 1u);
    GuildCategoryCountChange(&counts, 1, 0);
    GuildCategoryCountChange(&counts, 1, 0);
    EXPECT_EQ(counts.online, 0u);
    EXPECT_TRUE(log.Take().empty());
    GuildCategoryCountRemove(&counts, 0);
    GuildCategoryCountRemove(&counts, 0);
    EXPECT_EQ(counts.total, 0u);
    EXPECT_EQ(log.Take().size(), 1u);
}

}  // namespace
