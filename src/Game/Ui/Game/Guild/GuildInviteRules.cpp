/*
 * Answers the invitation frames' questions from plain values: the table row of an invite type, the
 * time a guest invitation has left, and the outcome of a press. GuildInviteDecide takes its cost
 * from GuildInviteGetRow, and the time from GuildInviteGetTimeLeft selects the text in
 * GuildInviteTimeText. No state is kept between calls.
 */
#include "Game/Ui/Game/Guild/GuildInviteRules.h"

#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"

namespace {

constexpr uint32_t GUEST_INVITE_MINUTES = 480;
constexpr uint32_t TEXT_HOURS_LEFT = 519;    // {1: hours}
constexpr uint32_t TEXT_MINUTES_LEFT = 520;  // {1: minutes}

// Indexed by GuildInviteType, so the rows must stay in the order of that enum.
constexpr GuildInviteRow ROWS[GUILD_INVITE_TYPES] = {
    {1000, 28231, GUILD_NAME_CHARS, TRANSACTION_ALLIANCE_INVITE, 523},
    {100, 28232, GUILD_MEMBER_NAME_CHARS, TRANSACTION_GUEST_INVITE, 524},
    {100, 28233, GUILD_MEMBER_NAME_CHARS, TRANSACTION_MEMBER_INVITE, 525},
};

}  // namespace

const GuildInviteRow* GuildInviteGetRow(uint32_t inviteType) {
    ASSERT(inviteType < GUILD_INVITE_TYPES);
    return &ROWS[inviteType];
}

GuildInviteTimeLeft GuildInviteGetTimeLeft(const GuildCliInvite* invite, uint32_t now) {
    ASSERT(invite);
    // The invitation's minutes as reported, plus those since the report (value2 and time).
    const uint32_t elapsed = invite->value2 + (now - invite->time) / 60000;
    // Tested before subtracting, as the unsigned difference would wrap once 480 minutes have
    // passed.
    const uint32_t remaining = elapsed >= GUEST_INVITE_MINUTES ? 0 : GUEST_INVITE_MINUTES - elapsed;
    GuildInviteTimeLeft left = {};
    // With 61 minutes elapsed 419 remain, and (419 + 59) / 60 gives 7 hours; 59 remaining stay
    // minutes.
    if (remaining >= 60) left.hours = (remaining + 59) / 60;
    else left.minutes = remaining;
    return left;
}

const char16_t* GuildInviteTimeText(GuildInviteTimeLeft left) {
    if (left.hours) return TextCodeFormat(TEXT_HOURS_LEFT, TEXT_PARAM_NUM1, left.hours, TEXT_PARAM_END);
    return TextCodeFormat(TEXT_MINUTES_LEFT, TEXT_PARAM_NUM1, left.minutes, TEXT_PARAM_END);
}

GuildInviteStep GuildInviteDecide(uint32_t inviteType, uint32_t gold) {
    const GuildInviteRow* row = GuildInviteGetRow(inviteType);
    if (gold < row->goldCost) return GUILD_INVITE_STEP_NO_GOLD;
    // Gold equal to the cost passes the test above. A row without a cost or a question has nothing
    // to confirm.
    if (!row->goldCost || !row->confirmText) return GUILD_INVITE_STEP_SEND;
    return GUILD_INVITE_STEP_CONFIRM;
}
