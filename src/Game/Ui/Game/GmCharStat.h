// The character stat control: a labelled value of one of the player's character stats with a
// tooltip, kept current with the character client's stat notification. Used by the attribute
// panel. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The frame class; create parameter: the stat number (below CHAR_STATS, "m_charStat <
// CHAR_STATS"). Child 0 is the toolkit's stat line (UiCtlStatProc). A stat without a label of
// its own shows text 3 and logs so once per creation.
void GmCharStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t GM_CHAR_STAT_COUNT = 15;

// The label and tooltip texts of the stats that have them.
constexpr uint32_t GM_CHAR_STAT_TEXT_NONE = 3;
constexpr uint32_t GM_CHAR_STAT_TEXT_9 = 768, GM_CHAR_STAT_TIP_9 = 769;
constexpr uint32_t GM_CHAR_STAT_TEXT_13 = 772, GM_CHAR_STAT_TIP_13 = 773;

// The tooltip's coded text for the stat (scratch): stat 13 names what is left to stat 14.
const char16_t* GmCharStatGetTipText(uint32_t stat);
