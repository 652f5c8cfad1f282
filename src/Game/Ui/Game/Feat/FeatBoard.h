// The feat board: one of the server's ranking boards in three pages of entries (rank, score,
// name), the first three ranks with medals and entries with details carrying a tooltip of
// their members. It asks the mission client for the shown page when a board opens, when the
// player switches pages and every FEAT_POLL_SECONDS, and refills the page when it arrives.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

struct MissionCliFeatEntry;

// The window (floating dialog "FeatBoard"; no create parameter). Children below; it follows
// UI_MSG_FEAT_BOARD_OPEN and the mission client's page notification.
void FeatBoardProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    FEAT_BOARD_CHILD_DESCRIPTION = 0,
    FEAT_BOARD_CHILD_PAGES = 1,
};
constexpr float FEAT_POLL_SECONDS = 30.0f;
constexpr uint32_t FEAT_POLL_TIMER = 0;
constexpr uint32_t FEAT_PAGES = 3;
constexpr uint32_t FEAT_BOARD_NONE = 13;  // the board index until one is shown

// A ranking page (create parameter: the page code as a value): child 0 the heading, child 1
// the list of entry rows (item code = rank).
void FeatPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    FEAT_PAGE_CHILD_HEADING = 0,
    FEAT_PAGE_CHILD_LIST = 1,
    FEAT_PAGE_MSG_ADD_ENTRY = 85,  // p1 -> MissionCliFeatEntry
    FEAT_PAGE_MSG_CLEAR = 86,
};
// The ranking page of a page code inside the window; 0 when none.
uint32_t FeatBoardGetPage(uint32_t boardFrame, uint32_t page);

// An entry row (create parameter: the entry).
void FeatEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    FEAT_ENTRY_CHILD_RANK = 0,
    FEAT_ENTRY_CHILD_SCORE = 1,
    FEAT_ENTRY_CHILD_NAME = 2,
    FEAT_ENTRY_CHILD_MEDAL = 3,
};
constexpr uint32_t FEAT_MEDALS = 3;  // ranks 0 to 2
constexpr uint32_t FEAT_BAND_COLOR = 0x20FFFFFF;
// Whether a row of this rank carries the flat band (every other row from rank 0).
inline bool FeatEntryHasBand(uint32_t rank) { return rank % 2 == 0; }

// An entry's tooltip (create parameter FeatDetailCreate): child 0 the medal, 1 the score line,
// 2 the mission name, i + 2 the member name i (1 to FEAT_DETAIL_NAMES), i + 10 the bullet
// after name i.
struct FeatDetailCreate {
    uint32_t board;
    uint32_t page;
    uint32_t rank;
};
void FeatDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    FEAT_DETAIL_CHILD_MEDAL = 0,
    FEAT_DETAIL_CHILD_SCORE = 1,
    FEAT_DETAIL_CHILD_MISSION = 2,
    FEAT_DETAIL_CHILD_NAME_BASE = 2,    // + i, i from 1
    FEAT_DETAIL_CHILD_BULLET_BASE = 10,  // + i
};
// The names a tooltip places: a ninth name's child code would be the first bullet's, so at
// most eight (the rest is logged and left out).
constexpr uint32_t FEAT_DETAIL_NAMES = 8;
uint32_t FeatDetailGetNameCount(uint32_t serverCount);
// The tooltip's medal picture for a rank (four pictures, the last for every rank from 3).
inline uint32_t FeatDetailGetMedal(uint32_t rank) { return rank < 3 ? rank : 3; }

// The flowing line of member names: each name after the previous one with a gap of 2, a 7 x 7
// bullet and another gap; a name that would pass the right edge (its width + 7 + 2) starts a
// new line without a bullet before it. Fills the name origins (x, line) and the bullet x
// (negative: none before this name); returns the number of lines.
struct FeatNamePlace {
    float x;
    uint32_t line;
    float bulletX;  // the bullet before this name, or -1
};
uint32_t FeatDetailFlowNames(const float* widths, uint32_t count, float lineWidth, FeatNamePlace* out);

constexpr uint32_t FEAT_TEXT_RANK = 27505;      // with rank + 1
constexpr uint32_t FEAT_TEXT_NUMBER = 4;        // the score
constexpr uint32_t FEAT_TEXT_SCORE_LINE = 34034;
constexpr uint32_t FEAT_TEXT_NAME = 8;          // a member name as literal parameter
constexpr uint32_t FEAT_MEDAL_ART = 193161;     // 128 x 32: three 32 x 32 medals
constexpr uint32_t FEAT_DETAIL_MEDAL_ART = 193163;  // 256 x 128: four 64 x 96 medals
