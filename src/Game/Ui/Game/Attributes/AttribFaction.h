// The attribute window's faction page: the character's standing with each of the four
// factions as a row of icon, name and progress bar, and the rules of which rows show and
// where each stands among them (shared with the title page). Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

constexpr uint32_t ATTRIB_FACTIONS = 4;

// The page (no create parameter): a game view whose page is a frame list of the four rows,
// item code = faction. It re-evaluates which rows show on the stat notification for stats 2
// and 4.
void AttribFactionPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A row (create parameter: the faction index as a value, below ATTRIB_FACTIONS, fatal
// "faction < ATTRIB_FACTIONS").
void AttribFactionRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ATTRIB_FACTION_CHILD_SEPARATOR = 0,
    ATTRIB_FACTION_CHILD_ICON = 1,
    ATTRIB_FACTION_CHILD_BAR = 2,
    ATTRIB_FACTION_CHILD_NAME = 3,
};

// What a faction's row shows: its points stat, icon art, and tooltip text with its stat.
struct AttribFactionInfo {
    uint32_t pointsStat;
    uint32_t iconFile;
    uint32_t tipText;
    uint32_t tipStat;
};
const AttribFactionInfo& AttribFactionGet(uint32_t faction);  // fatal past ATTRIB_FACTIONS
// The row's tooltip: the faction's text with its stat's value (text 3 for a faction without one).
const char16_t* AttribFactionGetTipText(uint32_t faction, uint32_t statValue);

// The rows to show, in order (returns how many): faction 2 always and first; 0, 1 and 3 when
// the mission marks every faction shown or any of the totals (stats 2, 4, 6) is non-zero.
uint32_t AttribFactionGetShown(bool missionShowsAll, uint32_t total0, uint32_t total1, uint32_t total3,
                               uint32_t out[ATTRIB_FACTIONS]);

// A row's place among the shown rows, told with ATTRIB_ROW_MSG_POSITION: bit 0 first, bit 1
// last. A row that is not first keeps a gap at its top; one that is not last a separator.
constexpr uint32_t ATTRIB_ROW_MSG_POSITION = 85;
constexpr uint32_t ATTRIB_ROW_FIRST = 0x1, ATTRIB_ROW_LAST = 0x2;
uint32_t AttribRowGetPosition(uint32_t index, uint32_t count);

// A row's frame of parts: a gap of ATTRIB_ROW_GAP on top unless first; below the content a gap
// and the separator child unless last. The content box gets `content` (left, bottom from the
// frame's bottom-left, width, height) of the height given; returns the row's height.
constexpr float ATTRIB_ROW_GAP = 6.0f;
float AttribRowPlace(uint32_t row, uint32_t position, uint32_t separatorChild, float w, float h, float contentH,
                     bool place, MathRect* content);

// Tells each shown row of the list (in list order) where it stands.
void AttribRowsRefreshPositions(uint32_t listFrame);

struct FrameMeasureMsg;
// A page of rows (the faction and title pages): a scrolled view whose page is the rows' list.
// The page asks for what its view asks for.
void AttribRowPageCreate(uint32_t pageFrame);
uint32_t AttribRowPageList(uint32_t pageFrame);  // 0 before the view is made
void AttribRowPageMeasure(uint32_t pageFrame, const FrameMeasureMsg& m);

constexpr uint32_t ATTRIB_FACTION_TEXT_BAR = 31262;  // the points of the maximum
constexpr uint32_t ATTRIB_FACTION_NAME_COLOR = 0xFFFFEAB8;
// Notifications of the four maximums (factions 0 to 3).
constexpr uint32_t ATTRIB_FACTION_MAX_CHANGED_FIRST = 0x10000068;
