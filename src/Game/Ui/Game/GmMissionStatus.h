// The mission status panel: item 0 of the game view's placement container 91. It carries the
// score boxes (child 0) and up to two of three status rows: the redirect notice (or the notice
// naming the leader a member waits for), the party-wait notice with its buttons, and the game
// clock. Client modules drive it through UI notifications; a third row asked for while two
// exist replaces the older of them (logged). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmMissionStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One status row (a child of the panel); message 85 sets it from a GmStatusRowData.
void GmStatusRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    GM_STATUS_CHILD_SCORE = 0,
    GM_STATUS_CHILD_REDIRECT = 1,
    GM_STATUS_CHILD_PARTY_WAIT = 2,
    GM_STATUS_CHILD_CLOCK = 3,
};
// Message 85 to the panel: the leader notice with p1 = state.
constexpr uint32_t GM_STATUS_MSG_LEADER_NOTICE = 85;

// A row's message 85.
constexpr uint32_t GM_STATUS_ROW_MSG_SET = 85;
enum GmStatusTimer : uint32_t {
    GM_STATUS_TIMER_NONE = 0,
    GM_STATUS_TIMER_DOWN = 1,      // from the clock seconds to 0
    GM_STATUS_TIMER_UP = 2,        // from 0
    GM_STATUS_TIMER_INSTANCE = 3,  // the instance's clock
    GM_STATUS_TIMERS
};
struct GmStatusRowData {
    uint32_t clockSeconds;  // 0 unless a timer is given
    uint32_t flags;         // GM_STATUS_ROW_*
    const char16_t* text;   // coded, null or empty: none
    uint32_t timer;         // GmStatusTimer
    uint32_t value;         // what the row's buttons carry back
};
constexpr uint32_t GM_STATUS_ROW_START = 0x02;        // button 0 (text 1210)
constexpr uint32_t GM_STATUS_ROW_START_FLASH = 0x04;  // button 0 flashes
constexpr uint32_t GM_STATUS_ROW_READY = 0x08;        // button 1 (text 24)
constexpr uint32_t GM_STATUS_ROW_TIP = 0x10;          // the tooltip-style background
constexpr uint32_t GM_STATUS_ROW_LEADER = 0x20;       // the leader notice
constexpr uint32_t GM_STATUS_ROW_TOURNAMENT = 0x40;   // button 2 (text 63139)
enum : uint32_t {
    GM_STATUS_ROW_CHILD_START = 0,
    GM_STATUS_ROW_CHILD_READY = 1,
    GM_STATUS_ROW_CHILD_TOURNAMENT = 2,
    GM_STATUS_ROW_CHILD_CLOCK = 3,
    GM_STATUS_ROW_CHILD_TEXT = 4,
};
// A countdown with button 0 flashes it from this many seconds left.
constexpr uint32_t GM_STATUS_FLASH_SECONDS = 30;
