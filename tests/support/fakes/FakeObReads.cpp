/*
 * Keeps the observe table as a list that the test fills, and answers the windows' reads from it.
 * The requests leave only traces, a count and a list of keys, for the test to check. The pointers
 * the reads hand out lead into the list's own entries, so they hold until that game is removed or
 * the table is reset.
 */
#include "support/fakes/FakeObReads.h"

#include <new>

#include "Game/Ui/Game/Observe/ObInternal.h"

FakeObKnobs g_fakeOb;

void FakeObReset() {
    // Destroying and rebuilding in place brings back each knob's default, so a field added to the
    // struct needs no line here.
    g_fakeOb.~FakeObKnobs();
    new (&g_fakeOb) FakeObKnobs();
}

FakeObGame& FakeObAddGame(uint32_t key, uint32_t gameType, uint32_t eventId, uint32_t mission, uint32_t minutes,
                          const char16_t* team1, const char16_t* team2) {
    // The entry goes into the list before it is filled, because the team pointers below lead into
    // its own strings and would dangle if it were copied.
    FakeObGame& g = g_fakeOb.games.emplace_back();
    g.info.gameKey = key;
    g.info.a = mission;
    g.info.b = minutes;
    g.info.c = gameType;
    g.info.d = eventId;
    const char16_t* names[2] = {team1, team2};
    // Stops at the first null name: with team1 null, team2 is ignored and the count stays as it
    // was.
    for (uint32_t t = 0; t < 2 && names[t]; ++t) {
        g.names[t] = names[t];
        g.info.teams[t].name = g.names[t].c_str();
        g.info.teamCount = t + 1;
    }
    return g;
}

void FakeObRemoveGame(uint32_t key) {
    for (auto it = g_fakeOb.games.begin(); it != g_fakeOb.games.end(); ++it)
        if (it->info.gameKey == key) {
            // The erase invalidates the iterator, so the loop must end here.
            g_fakeOb.games.erase(it);
            return;
        }
}

namespace IOb {

uint32_t ReadGameCount() { return (uint32_t)g_fakeOb.games.size(); }
const MissionCliObserveGameInfo* ReadGame(uint32_t index) {
    // Counts the index down to reach the entry: index 2 passes two games and answers the third,
    // and an index past the end falls through to null.
    for (const FakeObGame& g : g_fakeOb.games)
        if (index-- == 0) return &g.info;
    return nullptr;
}
const MissionCliObserveGameInfo* FindGame(uint32_t gameKey) {
    for (const FakeObGame& g : g_fakeOb.games)
        if (g.info.gameKey == gameKey) return &g.info;
    return nullptr;
}
void RequestList() { ++g_fakeOb.listRequests; }
void ObserveGame(uint32_t gameKey) { g_fakeOb.observed.push_back(gameKey); }

}  // namespace IOb
