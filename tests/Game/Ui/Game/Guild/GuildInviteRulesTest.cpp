// The invitations' rules: a guest invitation's time left and the invite button's gold check.
#include "Game/Ui/Game/Guild/GuildInviteRules.h"

#include <gtest/gtest.h>

#include "Game/Guild/Cli/GuildCli.h"
#include "support/FrameHarnessText.h"

namespace {

// Two tables give plain records and numbers to the rule functions, with no frames built. The time
// cases pass a record through GuildInviteGetTimeLeft and GuildInviteTimeText and compare the text
// in readable form. The gold cases ask GuildInviteDecide for the next step, and the texts and name
// lengths are then read from the type's row.
constexpr uint32_t NOW = 2000000000;

TEST(GuildInviteRules, GuestTimeLeft) {
    struct Case {
        uint32_t reportedMinutes, msSinceReport;
        const char* shown;
    } cases[] = {
        {7 * 60 + 59, 0, "520{1}"},            // one minute left
        {6 * 60 + 30, 0, "519{2}"},            // 90 minutes round up to 2 hours
        {420, 0, "519{1}"},                    // exactly an hour
        {421, 0, "520{59}"},
        {0, 0, "519{8}"},
        {480, 0, "520{0}"},                    // expired
        {1000, 0, "520{0}"},
        {470, 11 * 60000 + 59999, "520{0}"},   // the minutes since the report count, whole ones
        {470, 9 * 60000 + 59999, "520{1}"},
    };
    for (const Case& c : cases) {
        GuildCliInvite invite = {};
        invite.value2 = c.reportedMinutes;
        // The age is the reported minutes plus the whole minutes since this stamp, out of 480. 470
        // and 9 give 479, so one minute is left; 470 and 11 give 481, which must read 0 instead of
        // wrapping below it.
        invite.time = NOW - c.msSinceReport;
        EXPECT_EQ(FrameTestReadableText(GuildInviteTimeText(GuildInviteGetTimeLeft(&invite, NOW))), c.shown)
            << c.reportedMinutes << " minutes reported " << c.msSinceReport << " ms ago";
    }
}

TEST(GuildInviteRules, TheGoldCheckComesFirst) {
    struct Case {
        uint32_t type, gold;
        GuildInviteStep step;
    } cases[] = {
        {GUILD_INVITE_ALLIANCE, 999, GUILD_INVITE_STEP_NO_GOLD},
        {GUILD_INVITE_ALLIANCE, 1000, GUILD_INVITE_STEP_CONFIRM},
        {GUILD_INVITE_GUEST, 99, GUILD_INVITE_STEP_NO_GOLD},
        {GUILD_INVITE_MEMBER, 100, GUILD_INVITE_STEP_CONFIRM},
    };
    // Holding exactly the cost is enough: 1000 passes for an alliance and 999 does not.
    for (const Case& c : cases) EXPECT_EQ(GuildInviteDecide(c.type, c.gold), c.step) << c.type << " with " << c.gold;
    EXPECT_EQ(GuildInviteGetRow(GUILD_INVITE_ALLIANCE)->noGoldText, 28231u);
    EXPECT_EQ(GuildInviteGetRow(GUILD_INVITE_ALLIANCE)->confirmText, 523u);
    EXPECT_EQ(GuildInviteGetRow(GUILD_INVITE_ALLIANCE)->maxChars, 32u);
    EXPECT_EQ(GuildInviteGetRow(GUILD_INVITE_MEMBER)->maxChars, 20u);
}

}  // namespace
