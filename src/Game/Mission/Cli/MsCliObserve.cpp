// The observer game list: the running games an observer may watch, sent on request and
// replaced whole when the server says the list is complete.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Net/Cli/NetGameClient.h"

using namespace IMissionCli;

namespace {

// A repeat request inside these 15 seconds is answered from the list already held, without going
// to the server.
constexpr uint32_t MS_OBSERVE_REQUEST_MS = 15000;
constexpr uint32_t MS_OBSERVE_NAME_UNITS = 48;

}  // namespace

// observeByKey holds plain pointers into observeGames, so it is emptied before the games are
// freed. A request time of 0 means that none was sent, so the next list request goes out at once.
void IMissionCli::ObserveReset(MissionCliContext* context) {
    context->observeByKey.clear();
    context->observeGames.clear();
    context->observePending.clear();
    context->observerRequestTime = 0;
}

// Builds one game from its message and parks it in observePending, where the getters do not look.
// OnObserveDone later puts the whole batch in place of the shown list.
bool IMissionCli::OnObserveGame(const void* record) {
    CMsCliIn in(record);
    auto game = std::make_unique<MsObserveGame>();
    MissionCliObserveGameInfo& info = game->info;
    info = {};
    info.gameKey = in.U32();
    info.a = in.U32();
    info.b = in.U32();
    info.c = in.U32();
    info.d = in.U32();
    info.e = in.U32();
    info.teamCount = in.U32();  // the message layer holds it to the array's 2
    // Both team names share one buffer, each with a 0 behind it. Appending can move that buffer,
    // so the loop notes offsets and not pointers: "Red" and "Blue" start at 0 and 4.
    size_t offsets[2] = {};
    for (uint32_t t = 0; t < info.teamCount; ++t) {
        MissionCliObserveTeam& team = info.teams[t];
        uint32_t flags = in.U32();
        team.bit0 = flags & 1;
        team.bit1 = (flags >> 1) & 1;
        team.value = in.U32();
        for (uint32_t& value : team.values) value = in.U32();
        offsets[t] = game->names.size();
        game->names += in.Str(MS_OBSERVE_NAME_UNITS);
        game->names.push_back(0);
    }
    // The names are all in: pointers into the buffer hold from here on.
    for (uint32_t t = 0; t < info.teamCount; ++t) info.teams[t].name = game->names.c_str() + offsets[t];
    // Moving the unique_ptr hands over ownership but leaves the game at its address, so the name
    // pointers set above stay good.
    Get()->observePending.push_back(std::move(game));
    return true;
}

// Makes the pending games the shown list. Pointers handed out by the getters for the old list end
// here.
bool IMissionCli::OnObserveDone(const void*) {
    MissionCliContext* context = Get();
    // The index goes first, since the assignment below frees the games it points to.
    context->observeByKey.clear();
    context->observeGames = std::move(context->observePending);
    context->observePending.clear();
    for (const std::unique_ptr<MsObserveGame>& game : context->observeGames)
        context->observeByKey.emplace(game->info.gameKey, game.get());
    FrameBroadcastMsg(MISSION_NOTIFY_OBSERVE_LIST, nullptr, nullptr);
    return true;
}

// Either way the caller can wait for MISSION_NOTIFY_OBSERVE_LIST: it comes at once for a recent
// request, otherwise when OnObserveDone runs.
void MissionCliObserveRequestList() {
    MissionCliContext* context = Get();
    uint32_t now = TimeGetMs();
    // The unsigned difference stays right when the millisecond clock wraps: last 0xFFFFFFF0 and
    // now 5 give 21.
    if (context->observerRequestTime && now - context->observerRequestTime < MS_OBSERVE_REQUEST_MS) {
        FrameBroadcastMsg(MISSION_NOTIFY_OBSERVE_LIST, nullptr, nullptr);
        return;
    }
    MissionCliSendObserveListRequest();
    context->observerRequestTime = now;
}

uint32_t MissionCliObserveGetGameCount() { return (uint32_t)Get()->observeGames.size(); }

const MissionCliObserveGameInfo* MissionCliObserveGetGame(uint32_t index) {
    MissionCliContext* context = Get();
    return index < context->observeGames.size() ? &context->observeGames[index]->info : nullptr;
}

const MissionCliObserveGameInfo* MissionCliObserveFindGame(uint32_t gameKey) {
    MissionCliContext* context = Get();
    auto found = context->observeByKey.find(gameKey);
    return found != context->observeByKey.end() ? &found->second->info : nullptr;
}

// The flag is cleared before the broadcast, so a listener that asks to observe again from inside
// it does not lose its new flag.
void IMissionCli::ObserveAnswered(MissionCliContext* context) {
    if (!context->observeAsked) return;
    context->observeAsked = false;
    FrameBroadcastMsg(MISSION_NOTIFY_OBSERVE_DONE, nullptr, nullptr);
}

// The key must be one of the shown list. observeAsked then stays set until ObserveAnswered turns
// it into a single MISSION_NOTIFY_OBSERVE_DONE.
void MissionCliObserveGame(uint32_t gameKey) {
    ASSERT_TEXT(MissionCliObserveFindGame(gameKey), "context->observeTable.Find(gameKey)");
    // Without a connection nothing goes out, so nothing will answer.
    if (!GcSrvGetConn()) return;
    SendObserveGame(gameKey);
    Get()->observeAsked = true;
}
