// A member entry's rules: the action menu by own and member rank, the confirmations, and
// the status text of a member offline for under a minute.
#include "Game/Ui/Game/Guild/GuildMemberRules.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Guild/Cli/GuildCli.h"
#include "support/FrameHarnessText.h"

namespace {

// The menu as "action[text]" with "-" for a disabled entry and "|" before a separator.
std::string Menu(const GuildMenuState& state) {
    // The builder is given no length, so the array must have room for GUILD_MENU_ENTRIES. Only the
    // returned count of entries is read.
    GuildMenuEntry entries[GUILD_MENU_ENTRIES];
    uint32_t count = GuildMemberBuildMenu(&state, entries);
    std::string out;
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].separatorBefore) out += "| ";
        out += std::to_string(entries[i].action) + "[" + std::to_string(entries[i].text) + "]";
        // Every entry ends in a space, which is why the expected menus do too; an empty menu gives
        // "".
        out += entries[i].enabled ? " " : "- ";
    }
    return out;
}

// The first three rows differ only in the last two values. With 1 and no alliance the leader gets
// action 3 enabled as text 567; a 2, or the alliance flag, keeps the action but disables it under
// another text.
TEST(GuildMemberRules, TheActionMenuByOwnAndMemberRank) {
    struct Case {
        const char* who;
        GuildMenuState state;
        const char* menu;
    } cases[] = {
        {"the leader alone", {true, 5, 5, true, false, 1}, "3[567] "},
        {"the leader of a guild", {true, 5, 5, true, false, 2}, "3[641]- "},
        {"the leader of an alliance", {true, 5, 5, true, true, 1}, "3[1852]- "},
        {"an officer himself", {true, 4, 4, true, false, 5}, "15[564] "},
        {"a guest himself", {true, 2, 2, true, false, 5}, ""},
        {"an officer on the leader", {false, 4, 5, false, false, 5}, ""},
        {"the leader on an online officer", {false, 5, 4, true, false, 5}, "19[443] | 13[562] 2[561] 1[560] "},
        {"the leader on a member", {false, 5, 3, false, false, 5}, "16[568] 13[562] 2[561] "},
        {"an officer on a guest", {false, 4, 2, false, false, 5}, "11[563] "},
        {"an officer on an invited person", {false, 4, 1, false, false, 5}, "18[548] "},
        {"a member on an online member", {false, 3, 3, true, false, 5}, "19[443] "},
        {"a member on an invited person", {false, 3, 1, false, false, 5}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Menu(c.state), c.menu) << c.who;
}

TEST(GuildMemberRules, Confirmations) {
    bool named = false;
    EXPECT_EQ(GuildMemberConfirmText(13, &named), 613u);
    EXPECT_TRUE(named);
    // The flag is still true from the call before, so this also proves that it is written as false
    // and not just left alone.
    EXPECT_EQ(GuildMemberConfirmText(3, &named), 640u);
    EXPECT_FALSE(named);
    // Text 0 means that the action needs no confirmation.
    EXPECT_EQ(GuildMemberConfirmText(GUILD_ACTION_CONVERSATION, &named), 0u);
}

TEST(GuildMemberRules, StatusTexts) {
    EXPECT_EQ(GuildMemberStatusTextId(1), 494u);
    EXPECT_EQ(GuildMemberStatusTextId(3), 491u);
    // A status beyond the known ones yields 0 rather than a neighbouring text.
    EXPECT_EQ(GuildMemberStatusTextId(4), 0u);
    // Under a minute the server reports no minutes: text 493.
    GuildCliMember member = {};
    // From 1000 to 50000 ms is 49 seconds, which adds no whole minute to the reported 0.
    member.statusTime = 1000;
    TimeDuration offline = GuildMemberOfflineDuration(&member, 50000);
    EXPECT_EQ(offline.count, 0u);
    EXPECT_EQ(FrameTestReadableText(GuildMemberOfflineText(offline)), "493{}");
    // 4320 minutes come out as exactly 3 in the day unit, not as 72 hours.
    member.memberValue1 = 3 * 24 * 60;
    offline = GuildMemberOfflineDuration(&member, 50000);
    EXPECT_EQ(offline.unit, (uint32_t)TIME_UNIT_DAY);
    EXPECT_EQ(offline.count, 3u);
}

}  // namespace
