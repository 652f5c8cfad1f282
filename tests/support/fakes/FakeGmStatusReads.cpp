/*
 * Answers the status panel's reads from g_fakeGmStatus. An empty leaderName yields a null name,
 * yet hasLeader alone decides the result, and RequestReady only counts, leaving `ready` as it was.
 */
#include "support/fakes/FakeGmStatusReads.h"

#include "Game/Ui/Game/GmMissionStatusReads.h"

FakeGmStatusKnobs g_fakeGmStatus;

namespace IGmStatus {

bool ReadIsLeader() { return g_fakeGmStatus.leader; }
bool ReadIsReady() { return g_fakeGmStatus.ready; }
bool ReadCanStart() { return g_fakeGmStatus.canStart; }
bool ReadLeaderName(const char16_t** name) {
    *name = g_fakeGmStatus.leaderName.empty() ? nullptr : g_fakeGmStatus.leaderName.c_str();
    return g_fakeGmStatus.hasLeader;
}
uint32_t ReadInstanceMs() { return g_fakeGmStatus.instanceMs; }
void RequestReady() { ++g_fakeGmStatus.readyRequests; }

}  // namespace IGmStatus
