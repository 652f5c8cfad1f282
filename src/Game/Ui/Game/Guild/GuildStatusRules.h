// The status page's rules without frames: the message of the day's author line and buttons,
// and a history event's line. Game thread only.
#pragma once

#include <cstdint>

struct GuildCliEvent;

// Text 579 with the author as a literal, or the empty text when there is none (scratch).
const char16_t* GuildMotdAuthorLine(const char16_t* author);

// The message of the day's buttons: the panel edits exactly while cancel is enabled, and only
// officers (rank above 3) edit.
struct GuildMotdButtons {
    bool submitShown, submitEnabled;
    bool cancelShown, cancelEnabled;
    bool editShown, editEnabled;
};
GuildMotdButtons GuildMotdGetButtons(bool editing, uint32_t ownRank);

// Text 31279 with the event's date and its server-composed coded text; a coded text that is not
// valid shows as empty and is logged (scratch).
const char16_t* GuildHistoryLineText(const GuildCliEvent* event);
