/*
 * Serves the attribute reads from g_fakeCharAttrib and records rank requests as text in its calls
 * list. Reads look at the knobs as they stand at the time of the call, and a raise or lower
 * changes no rank or points, so a test sets any new state itself.
 */
#include "support/fakes/FakeCharAttribReads.h"

#include "Game/Ui/Game/GmCharAttribReads.h"

FakeCharAttribKnobs g_fakeCharAttrib;

void FakeCharAttribReset() { g_fakeCharAttrib = FakeCharAttribKnobs(); }

namespace IGmCharAttrib {

bool ReadAttrib(uint32_t agent, uint32_t attrib, CharCliAttribEntry* out) {
    auto it = g_fakeCharAttrib.attribs.find({agent, attrib});
    // A miss leaves out untouched.
    if (it == g_fakeCharAttrib.attribs.end()) return false;
    *out = it->second;
    return true;
}
int32_t ReadPointsAvailable(uint32_t agent) {
    auto it = g_fakeCharAttrib.points.find(agent);
    return it == g_fakeCharAttrib.points.end() ? 0 : it->second;
}
bool ReadOnOutpost() { return g_fakeCharAttrib.onOutpost; }
bool ReadGameReady() { return g_fakeCharAttrib.gameReady; }
uint32_t ReadStat(uint32_t stat) { return stat < 15 ? g_fakeCharAttrib.stats[stat] : 0; }
uint32_t ReadMissionFlags() { return g_fakeCharAttrib.missionFlags; }
void ReadExperienceStep(uint32_t experience, uint32_t* start, uint32_t* next) {
    *start = 0;
    *next = 0;
    // Relies on ascending steps. With steps 100 and 300, experience 150 gives start 100 and next
    // 300; exactly 300 gives start 300 and next 0, since no step lies above it.
    for (uint32_t step : g_fakeCharAttrib.experienceSteps) {
        if (step > experience) {
            *next = step;
            return;
        }
        *start = step;
    }
}
void ReadAttribIds(uint32_t agent, Array<uint32_t>* out) {
    out->SetCount(0);
    // The map sorts by agent and then attribute, which gives the ids in ascending order.
    for (const auto& [key, entry] : g_fakeCharAttrib.attribs)
        if (key.first == agent) out->Add(key.second);
}
void DoRaise(uint32_t agent, uint32_t attrib) {
    g_fakeCharAttrib.calls.push_back("Raise(" + std::to_string(agent) + "," + std::to_string(attrib) + ")");
}
void DoLower(uint32_t agent, uint32_t attrib) {
    g_fakeCharAttrib.calls.push_back("Lower(" + std::to_string(agent) + "," + std::to_string(attrib) + ")");
}

}  // namespace IGmCharAttrib
