/*
 * Works out what the status page shows, with no frames and no stored state: the author line, the
 * state of the message buttons and the text of a history line. The text functions return scratch
 * coded text, so callers use it at once.
 */
#include "Game/Ui/Game/Guild/GuildStatusRules.h"

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Guild/Cli/GuildCli.h"

namespace {

constexpr uint32_t RANK_OFFICER = 4;
constexpr uint32_t TEXT_AUTHOR = 579;        // {7: author}
constexpr uint32_t TEXT_HISTORY_LINE = 31279;  // {10: date, 11: event}
constexpr uint32_t DATE_SHORT = 1;

}  // namespace

const char16_t* GuildMotdAuthorLine(const char16_t* author) {
    if (!author || !author[0]) return TextCode(TEXT_ID_EMPTY);
    return TextCodeFormat(TEXT_AUTHOR, TEXT_PARAM_STR1, author, TEXT_PARAM_END);
}

GuildMotdButtons GuildMotdGetButtons(bool editing, uint32_t ownRank) {
    const bool officer = ownRank >= RANK_OFFICER;
    GuildMotdButtons b = {};
    // Visibility follows rank alone. A rank 4 player who is editing sees all three buttons, with
    // submit and cancel enabled and edit disabled; at rank 3 every field stays false.
    b.submitShown = b.cancelShown = b.editShown = officer;
    b.editEnabled = officer && !editing;
    b.submitEnabled = b.cancelEnabled = officer && editing;
    return b;
}

const char16_t* GuildHistoryLineText(const GuildCliEvent* event) {
    ASSERT(event);
    // The builder stands an invalid coded text for the empty one and logs it.
    return TextCodeFormat(TEXT_HISTORY_LINE, TEXT_PARAM_CODED1, ConstTimeFormatDate(OsTimeFromDayMinute(event->value), DATE_SHORT),
                          TEXT_PARAM_CODED2, event->text, TEXT_PARAM_END);
}
