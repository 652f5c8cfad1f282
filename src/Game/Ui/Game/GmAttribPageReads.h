// What the attribute window's faction and title pages read of the client modules below them,
// and the title display requests they make (GmAttribPageReads.cpp; the tests link their own
// knobs). The character client's names for these: CharCliNamedRowNext and CharCliNamedRowGet
// are the title progress cursor and rows (CharCliGetRow2076Next, CharCliGetNamedRow), their two
// texts the progress and next-tier formats; CharCliTitleGet is the tier record
// (CharCliTitleGetTier); CharCliFormatTitleValue formats points (CharCliTitleFormatPoints);
// CharCliGetFactionMax1/3/11/5 are the maximums of factions 0 to 3; CharCliPlayerGetExtraValue
// is the player's displayed title tier (CharCliPlayerGetValue48). Every read answers for
// indexes the server named past a table instead of asserting there. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

namespace IGmAttribPage {

constexpr uint32_t TITLE_END = 0xFFFFFFFF;

// The next title index with progress after the cursor (moved past it); TITLE_END at the end.
uint32_t ReadTitleNext(uint32_t* cursor);
// A title's progress row and its two coded formats; false when the title has no row.
constexpr uint32_t TITLE_WORDS = 9;  // flags, points, tier, start, -, next tier, next points, -, first shown
struct TitleRow {
    uint32_t words[TITLE_WORDS];
    const char16_t* progressFormat;  // null while unset
    const char16_t* nextTierFormat;  // null while unset
};
bool ReadTitle(uint32_t title, TitleRow* out);
// The count word of a tier record (non-zero when the tier has a name); 0 past the table.
uint32_t ReadTierCount(uint32_t tier);
// The tier's name as the local player's sex reads it; null past the table.
const char16_t* ReadTierName(uint32_t tier);
uint32_t ReadDisplayedTier();  // the local player's displayed title tier, 0 without a row
// The maximum points of faction 0 to 3.
uint32_t ReadFactionMax(uint32_t faction);
// The current mission's client record marks it as showing every faction (its second word 2).
bool ReadMissionShowsFactions();

// --- The window around the pages (CharCliGetAccountNameRecord is the account record,
// CharCliGetAccount) ---------------------------------------------------------------------------

uint32_t ReadControlledAgent();              // 0 while none
const char16_t* ReadAgentName(uint32_t agent);  // coded
void ReadProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary);
// The experience bounds of the level the experience lies in; end 0xFFFFFFFF at the last level.
void ReadLevelBounds(uint32_t experience, uint32_t* start, uint32_t* end);
// The account record: its leading name (null or empty while none) and its six value words
// (words 1 to 6); false before the server sent it.
struct Account {
    const char16_t* name;
    uint32_t words[6];
};
bool ReadAccount(Account* out);
bool ReadMobileHud();
// The local player's badge value (CharCliPlayerGetBadge of the mission's player).
uint32_t ReadPlayerBadge();
// The classes of the window's header panes, which live beside these reads: the agent doll, the
// badge list and the deck builder (its panes on the mobile HUD).
FrameProc DollProc();
FrameProc BadgeProc();
FrameProc DeckPaneProc();

void DoSetDisplayed(uint32_t title);
void DoClearDisplayed();

}  // namespace IGmAttribPage
