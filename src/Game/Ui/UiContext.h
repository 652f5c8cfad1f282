// The UI context: the logged-in account's key and the minute play began, which outlive the
// screens (the played-time reminder reads them). One, from the UI start to the UI stop.
// Beside it the district counts: per mission and region, how many players are in each
// language's districts, as the server last told. Interactive thread only.
#pragma once

#include <cstdint>

struct UiContext {
    uint8_t m_accountKey[16];       // zero until an account's characters were listed
    uint32_t m_startMinute;         // when the context began or the account changed
    uint32_t m_lastReminderMinute;  // of the last played-time reminder
};

// Fatal "!s_context" for a second one; it makes the district counts and the game view's
// context with it.
void UiContextCreate();
void UiContextDestroy();    // none: nothing
UiContext* UiContextGet();  // fatal "s_context" without one
// Another account: the district counts are cleared, the game view's context is reset, the
// key stored and both minutes are now.
void UiContextSetAccount(const uint8_t key[16]);

// The district counts. An answer is fresh for 31 s: a request within that time, or while one
// is under way, sends nothing. The old counts stay readable while a new request is out.
// The count of a language (0 to 10) of a pair that has a record (fatal "queryRecord" without).
uint32_t DistrictCountsGet(uint32_t mission, uint32_t region, uint32_t language);
// 0 no record; 1 asked and unanswered, or answered less than 31 s ago; 2 answered longer ago.
uint32_t DistrictCountsGetState(uint32_t mission, uint32_t region);
// Asks the server (the portal login first when the network client has no session) unless a
// request is out or the answer is fresh. A mission past the table is logged and not asked.
void DistrictCountsRequest(uint32_t mission, uint32_t region);
// Drops the records answered 301 s ago or longer, and those never answered (a late answer to
// one is then ignored); the game root calls it when the game connection ends.
void DistrictCountsExpire();
void DistrictCountsClear();
// Broadcast when an answer arrived: p1 -> {mission, region}.
constexpr uint32_t UI_MSG_DISTRICT_COUNTS = 0x10000173;
// The district counts' own start and end, which the context's creation and destruction run
// (fatal "!DistrictCounts::s_context" for a second start); the answers' handler comes and goes
// with them.
void UiDistrictCountsCreate();
void UiDistrictCountsDestroy();
