/*
 * Serves feat pages and names from g_fakeFeat and logs page requests; a request does not fill the
 * page, the test does.
 */
#include "support/fakes/FakeFeatReads.h"

#include "Game/Ui/Game/GmFeatReads.h"

FakeFeatKnobs g_fakeFeat;

void FakeFeatReset() { g_fakeFeat = FakeFeatKnobs(); }

namespace IGmFeat {

void DoRequest(uint32_t board, uint32_t page) {
    g_fakeFeat.requests.push_back(std::to_string(board) + "/" + std::to_string(page));
}
const MissionCliFeatEntry* ReadEntry(uint32_t board, uint32_t page, uint32_t index) {
    auto it = g_fakeFeat.pages.find({board, page});
    // Null for a page not installed or an index past its end; otherwise a pointer into the page's
    // vector, which changing that page can invalidate.
    return it != g_fakeFeat.pages.end() && index < it->second.size() ? &it->second[index] : nullptr;
}
uint32_t ReadMissionNameText() { return g_fakeFeat.missionNameText; }
const char16_t* ReadAgentName(uint32_t agent) {
    auto it = g_fakeFeat.agentNames.find(agent);
    return it == g_fakeFeat.agentNames.end() ? nullptr : it->second.c_str();
}

}  // namespace IGmFeat
