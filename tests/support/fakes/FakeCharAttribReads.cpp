#include "support/fakes/FakeCharAttribReads.h"

#include "Game/Ui/Game/GmCharAttribReads.h"

FakeCharAttribKnobs g_fakeCharAttrib;

void FakeCharAttribReset() { g_fakeCharAttrib = FakeCharAttribKnobs(); }

namespace IGmCharAttrib {

bool ReadAttrib(uint32_t agent, uint32_t attrib, CharCliAttribEntry* out) {
    auto it = g_fakeCharAttrib.attribs.find({agent, attrib});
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

}  // namespace IGmCharAttrib
