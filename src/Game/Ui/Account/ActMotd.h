// The message-of-the-day window of the login frame: announcements of the profile file in the
// data archive (file 10) filtered by the player's language and region, the seasonal calendar
// and this week's two rotating announcements, each a header that opens to its body. The
// window is rebuilt whole, and stays faded out while it lists nothing or the region is not
// known yet. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Services/Profile.h"
#include "Engine/Frame/Frame.h"

// The window (a game controller). Its parent is the login frame, which makes it as child 4
// "Motd".
void ActMotdProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One announcement in the window's list (create parameter: const ActMotdEntry*).
void ActMotdEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Flag tokens of a section's "exact" or "partial" value, separated by blanks or tabs (a
// quoted token may hold them). True when every token is known, its bits in *flags; false
// after logging the first unknown one.
bool ActMotdParseFlags(const char16_t* text, uint32_t* flags);

// The match mask of a region code (-1, not known yet, counts as 0) and a text language.
uint32_t ActMotdMask(int32_t region, uint32_t language);

// An entry's texts: a text id of ACT_MOTD_TEXT_LITERAL shows the literal text beside it.
constexpr uint32_t ACT_MOTD_TEXT_LITERAL = 100298;
struct ActMotdEntry {
    const char16_t* header;  // literal header, shown as plain text
    const char16_t* body;    // literal body, read as markup
    uint32_t headerText;
    uint32_t bodyText;
    uint32_t first;  // 1: opened at once
};

// Hands every announcement of the profile that matches the mask to add, in file order:
// "ChatFilter" is not one, and a section with an unknown token is dropped alone. The texts
// live while the profile does.
typedef void (*ActMotdAddFunc)(void* param, const ActMotdEntry& entry);
void ActMotdReadProfile(HProfile profile, uint32_t mask, ActMotdAddFunc add, void* param);

// The calendar rows shown at `now` (seconds since 2001-01-01 UTC; the rows' dates are in
// its UTC year), in row order, into rows (room for ACT_MOTD_CALENDAR_ROWS); returns how many.
constexpr uint32_t ACT_MOTD_CALENDAR_ROWS = 14;
uint32_t ActMotdCalendarShown(uint32_t now, uint32_t* rows);
// A calendar row's header and body text ids ("row < ACT_MOTD_CALENDAR_ROWS").
void ActMotdCalendarTexts(uint32_t row, uint32_t* headerText, uint32_t* bodyText);
// The announcement of a weekly rotation's value (rotation 0 or 1); false for a value
// without one.
bool ActMotdRotationTexts(uint32_t rotation, uint32_t value, uint32_t* headerText, uint32_t* bodyText);

// Flag bits of the tokens: a language's bit is 1 << language id, a region's 0x10000 << its
// code.
constexpr uint32_t ACT_MOTD_LANG_BIT = 0x1;
constexpr uint32_t ACT_MOTD_REGION_BIT = 0x10000;
