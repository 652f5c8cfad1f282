/*
 * Works out what a member entry offers and says from ranks, status and times alone.
 * GuildMemberBuildMenu turns a GuildMenuState into a list of actions, and GuildMemberConfirmText
 * finds the question for the one chosen. The duration from GuildMemberOfflineDuration is worded by
 * GuildMemberOfflineText. Nothing is remembered between calls.
 */
#include "Game/Ui/Game/Guild/GuildMemberRules.h"

#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"

namespace {

constexpr uint32_t RANK_INVITED = 1, RANK_GUEST = 2, RANK_MEMBER = 3, RANK_OFFICER = 4, RANK_LEADER = 5;
constexpr uint32_t TEXT_OFFLINE_NOW = 493;

// SECTION_FRESH marks a menu without entries, so its value must differ from the real sections.
enum Section : uint32_t { SECTION_OWN, SECTION_CONVERSATION, SECTION_RANK, SECTION_INVITED, SECTION_FRESH = 4 };

struct MenuBuilder {
    GuildMenuEntry* entries;
    uint32_t count = 0;
    uint32_t section = SECTION_FRESH;

    void Add(uint32_t inSection, uint32_t action, uint32_t text, bool named, bool enabled = true) {
        ASSERT(count < GUILD_MENU_ENTRIES);
        // The first entry gets no separator. A kick after a conversation gets one, and a further
        // rank action after the kick does not.
        const bool separator = section != SECTION_FRESH && section != inSection;
        section = inSection;
        entries[count++] = {action, enabled, separator, text, named};
    }
};

struct Confirm {
    uint32_t action, text;
    bool named;
};
// Searched by action, so the order is free; an action missing here starts without a question.
constexpr Confirm CONFIRMS[] = {
    {TRANSACTION_MEMBER_DEMOTE, 608, true},  {TRANSACTION_MEMBER_MAKE_LEADER, 609, true},
    {TRANSACTION_GUILD_LEAVE_LAST, 640, false}, {TRANSACTION_GUEST_REMOVE, 611, true},
    {TRANSACTION_MEMBER_KICK, 613, true},    {TRANSACTION_GUILD_LEAVE, 614, false},
    {TRANSACTION_MEMBER_PROMOTE, 615, true}, {TRANSACTION_MEMBER_INVITE_CANCEL, 616, true},
};

}  // namespace

// The order of the tests is the order of the menu. A leader viewing an online officer gets
// conversation, kick, make leader and demote: four entries, with a separator before the kick.
uint32_t GuildMemberBuildMenu(const GuildMenuState* s, GuildMenuEntry* entries) {
    MenuBuilder menu{entries};
    if (s->self) {
        if (s->ownRank == RANK_LEADER) {
            // The leader's leave entry is enabled only when no other guild is in the alliance and
            // officerCount is below 2; otherwise it appears disabled with a text of its own.
            if (s->leadsAllianceWithOthers) menu.Add(SECTION_OWN, TRANSACTION_GUILD_LEAVE_LAST, 1852, true, false);
            else if (s->officerCount < 2) menu.Add(SECTION_OWN, TRANSACTION_GUILD_LEAVE_LAST, 567, false);
            else menu.Add(SECTION_OWN, TRANSACTION_GUILD_LEAVE_LAST, 641, true, false);
        } else if (s->ownRank >= RANK_MEMBER) {
            menu.Add(SECTION_OWN, TRANSACTION_GUILD_LEAVE, 564, false);
        }
        return menu.count;
    }
    if (s->memberOnline) menu.Add(SECTION_CONVERSATION, GUILD_ACTION_CONVERSATION, 443, true);
    // Below officer rank, a conversation is all that another member's entry can offer.
    if (s->ownRank < RANK_OFFICER) return menu.count;
    if (s->memberRank == RANK_INVITED) {
        menu.Add(SECTION_INVITED, TRANSACTION_MEMBER_INVITE_CANCEL, 548, true);
        return menu.count;
    }
    if (s->memberRank == RANK_MEMBER) menu.Add(SECTION_RANK, TRANSACTION_MEMBER_PROMOTE, 568, true);
    // Removal needs a strictly higher rank: one officer cannot kick another, as 4 < 4 fails.
    if (s->memberRank < s->ownRank) {
        if (s->memberRank == RANK_GUEST) menu.Add(SECTION_RANK, TRANSACTION_GUEST_REMOVE, 563, true);
        else if (s->memberRank == RANK_MEMBER || s->memberRank == RANK_OFFICER)
            menu.Add(SECTION_RANK, TRANSACTION_MEMBER_KICK, 562, true);
    }
    if (s->ownRank == RANK_LEADER && s->memberRank > RANK_GUEST) {
        menu.Add(SECTION_RANK, TRANSACTION_MEMBER_MAKE_LEADER, 561, true);
        if (s->memberRank == RANK_OFFICER) menu.Add(SECTION_RANK, TRANSACTION_MEMBER_DEMOTE, 560, true);
    }
    return menu.count;
}

uint32_t GuildMemberConfirmText(uint32_t action, bool* named) {
    for (const Confirm& c : CONFIRMS) {
        if (c.action != action) continue;
        *named = c.named;
        return c.text;
    }
    *named = false;
    return 0;
}

uint32_t GuildMemberStatusTextId(uint32_t status) {
    switch (status) {
        case 0: return 493;
        case 1: return 494;
        case 2: return 492;
        case 3: return 491;
        default: return 0;
    }
}

TimeDuration GuildMemberOfflineDuration(const GuildCliMember* member, uint32_t now) {
    TimeDuration offline = {TIME_UNIT_MINUTE, 0};
    // With 5 reported minutes and 90000 ms since, 390 seconds are split, giving 6 minutes. With
    // none reported, the zero duration above stands.
    if (member->memberValue1) TimeSplitDuration((now - member->statusTime) / 1000 + member->memberValue1 * 60, &offline);
    return offline;
}

const char16_t* GuildMemberOfflineText(const TimeDuration& offline) {
    // A count of 0 takes the same text as status 0.
    return offline.count ? ConstTimeFormatElapsedDesc(offline) : TextCode(TEXT_OFFLINE_NOW);
}
