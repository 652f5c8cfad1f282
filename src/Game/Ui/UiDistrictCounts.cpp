/*
 * Caches district counts per mission and region, so that opening a list need not send a query each
 * time. DistrictCountsRequest adds a record and sends the query, OnAppEvent unpacks the reply, and
 * OnAnswer stores it and broadcasts UI_MSG_DISTRICT_COUNTS. Callers look at DistrictCountsGetState
 * before and after a request to decide whether to wait for that broadcast. UiDistrictCountsCreate
 * has to run before records are looked up, since Context asserts that the list exists.
 */
#include <cstring>
#include <list>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"

// One record per (mission, region) asked for, kept until the account changes or the game
// connection ends; the answers come back as the network client's result 27.

namespace {

constexpr uint32_t DISTRICT_FRESH_MS = 31000;
constexpr uint32_t DISTRICT_EXPIRE_MS = 301000;
constexpr uint32_t DISTRICT_NEVER = 0xFFFFFFFF;

struct QueryRecord {
    uint32_t mission;
    uint32_t region;
    uint32_t districtCounts[NET_DISTRICT_INDEXES];
    uint32_t valid;
    uint32_t pending;
    uint32_t answerTime;  // DISTRICT_NEVER before the first answer
};

std::list<QueryRecord>* s_context;

std::list<QueryRecord>& Context() {
    ASSERT_TEXT(s_context, "DistrictCounts::s_context");
    return *s_context;
}

QueryRecord* Find(uint32_t mission, uint32_t region) {
    for (QueryRecord& r : Context())
        if (r.mission == mission && r.region == region) return &r;
    return nullptr;
}

// valid is tested first because answerTime holds no real time until an answer has come.
bool Fresh(const QueryRecord& r) { return r.valid && TimeGetMs() - r.answerTime < DISTRICT_FRESH_MS; }

void OnAnswer(const NetDistrictResult& result) {
    QueryRecord* r = s_context ? Find(result.mission, result.region) : nullptr;
    if (!r) return;  // expired or cleared while the request was out
    memcpy(r->districtCounts, result.counts, sizeof(r->districtCounts));
    r->valid = 1;
    r->pending = 0;
    r->answerTime = TimeGetMs();
    // The district selector and its dialog pass a territory as the region and compare it with the
    // second word here.
    uint32_t note[2] = {result.mission, result.region};
    FrameBroadcastMsg(UI_MSG_DISTRICT_COUNTS, note, nullptr);
}

// Application event 36: {u32 code, u32 target, u32 bytes, the network client's record}.
void OnAppEvent(const EventRecord* event, const void* payload) {
    if (event->bytes < 12) return;
    const uint8_t* p = (const uint8_t*)payload;
    if (ByteLoadLe32(p) != NET_RESULT_DISTRICT_COUNTS) return;
    uint32_t bytes = ByteLoadLe32(p + 8);
    // The subtraction cannot wrap, as events under 12 bytes were turned away above. With
    // event->bytes at 100, a record of up to 88 bytes passes if it also holds a whole
    // NetDistrictResult.
    if (bytes > event->bytes - 12 || bytes < sizeof(NetDistrictResult)) return;
    NetDistrictResult result;
    memcpy(&result, p + 12, sizeof(result));
    if (!result.error) OnAnswer(result);
}

}  // namespace

void UiDistrictCountsCreate() {
    ASSERT_TEXT(!s_context, "!DistrictCounts::s_context");
    s_context = new std::list<QueryRecord>;
    EventAddHandler(EVENT_APP, OnAppEvent, 0);
}

void UiDistrictCountsDestroy() {
    // The handler goes first, so that no event arrives for a list being deleted.
    EventRemoveHandler(EVENT_APP, OnAppEvent);
    delete s_context;
    s_context = nullptr;
}

// The record must exist already; until its first answer the counts read as zero.
uint32_t DistrictCountsGet(uint32_t mission, uint32_t region, uint32_t language) {
    const QueryRecord* r = Find(mission, region);
    ASSERT_TEXT(r, "queryRecord");
    ASSERT_TEXT(language < NET_DISTRICT_INDEXES, "language < marrsize(DistrictCounts::QueryRecord, districtCounts)");
    return r->districtCounts[language];
}

// Returns 0 for no record, 1 while the first answer is out or the last one is fresh, and 2 for an
// older answer. An answer aged 30999 ms gives 1, one aged 31000 ms gives 2.
uint32_t DistrictCountsGetState(uint32_t mission, uint32_t region) {
    const QueryRecord* r = Find(mission, region);
    if (!r) return 0;
    return !r->valid || Fresh(*r) ? 1 : 2;
}

void DistrictCountsRequest(uint32_t mission, uint32_t region) {
    uint32_t kind = UiGameGetConnectKind(mission);
    // Leaving before a record is made keeps the state at 0, which tells callers not to wait.
    if (kind == UI_CONNECT_KIND_NONE) {
        LogMsgA(LOG_ERROR, "DistrictCountsRequest: mission %u has no connect kind; not asked", mission);
        return;
    }
    QueryRecord* r = Find(mission, region);
    if (!r) {
        Context().push_back(QueryRecord{mission, region, {}, 0, 0, DISTRICT_NEVER});
        r = &Context().back();
    }
    if (r->pending || Fresh(*r)) return;
    if (!NetGameClientHasPortalSession()) NetGameClientPortalLogin(nullptr, nullptr, nullptr);
    NetGameClientQueryDistrictCounts(kind, mission, region);
    r->pending = 1;
}

void DistrictCountsExpire() {
    const uint32_t now = TimeGetMs();
    // Unsigned arithmetic keeps ages right across a clock wrap: 0x100 - 0xFFFFFF00 is 512 ms. For
    // DISTRICT_NEVER the difference is now + 1, so a record without an answer goes once the clock
    // reads 300999 or more.
    Context().remove_if([now](const QueryRecord& r) { return now - r.answerTime >= DISTRICT_EXPIRE_MS; });
}

void DistrictCountsClear() { Context().clear(); }
