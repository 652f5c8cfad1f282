/*
 * Answers the tournament windows' reads from tables that a test fills in. The FakeAtnAdd functions
 * write into g_fakeAtn, the IAtn reads look things up there, and RequestInstance appends to its
 * request list for the test to inspect. FakeAtnReset replaces the whole state.
 */
#include "support/fakes/FakeAtnReads.h"

FakeAtnKnobs g_fakeAtn;

void FakeAtnReset() { g_fakeAtn = FakeAtnKnobs(); }

// Adding an id again starts it over. The returned reference lets the test adjust the entry and
// holds until a reset.
IAtn::Tourn& FakeAtnAddTourn(uint32_t id, uint32_t start, uint32_t instances) {
    IAtn::Tourn& t = g_fakeAtn.tourns[id];
    t = {};
    t.id = id;
    t.nameText = 5000 + id;
    t.descText = 100298;
    t.start = start;
    t.period = 2;
    t.progressLimit = 3;
    t.instances = instances;
    return t;
}

// The reference points into a vector, so finish with it before adding another party to the same
// instance.
FakeAtnParty& FakeAtnAddParty(uint32_t tournId, uint32_t instance, const char16_t* name, int32_t opponent,
                              uint32_t status, bool active) {
    std::vector<FakeAtnParty>& list = g_fakeAtn.parties[{tournId, instance}];
    list.emplace_back();
    FakeAtnParty& p = list.back();
    p.name = name;
    p.party.opponent = opponent;
    p.party.status = status;
    p.party.active = active;
    return p;
}

namespace IAtn {

bool ReadTourn(uint32_t id, Tourn* out) {
    const auto found = g_fakeAtn.tourns.find(id);
    if (found == g_fakeAtn.tourns.end()) return false;
    *out = found->second;
    return true;
}

// The cursor is the lowest id still wanted. With ids 3 and 7, cursor 0 yields 3 and becomes 4,
// then yields 7 and becomes 8, then the call returns false.
bool EnumTourn(uint32_t* cursor, Tourn* out) {
    const auto next = g_fakeAtn.tourns.lower_bound(*cursor);
    if (next == g_fakeAtn.tourns.end()) return false;
    *out = next->second;
    *cursor = next->first + 1;
    return true;
}

uint32_t ReadTournCount() { return (uint32_t)g_fakeAtn.tourns.size(); }

uint32_t ReadPartyCount(uint32_t tournId, uint32_t instance) {
    const auto found = g_fakeAtn.parties.find({tournId, instance});
    return found == g_fakeAtn.parties.end() ? 0 : (uint32_t)found->second.size();
}

// The name and tag point into the stored strings, so they last only as long as that party stays
// unchanged.
bool ReadParty(uint32_t tournId, uint32_t instance, uint32_t index, Party* out) {
    const auto found = g_fakeAtn.parties.find({tournId, instance});
    if (found == g_fakeAtn.parties.end() || index >= found->second.size()) return false;
    const FakeAtnParty& p = found->second[index];
    *out = p.party;
    out->name = p.name.c_str();
    out->tag = p.tag.c_str();
    return true;
}

// 0 is also the answer for a tournament with no registration.
uint32_t ReadRegisteredInstance(uint32_t tournId) {
    const auto found = g_fakeAtn.registered.find(tournId);
    return found == g_fakeAtn.registered.end() ? 0 : found->second;
}

void RequestInstance(uint32_t tournId, uint32_t instance) { g_fakeAtn.requests.push_back({tournId, instance}); }

const char16_t* AgentName(uint32_t agent) {
    const auto found = g_fakeAtn.agents.find(agent);
    return found == g_fakeAtn.agents.end() ? nullptr : found->second.c_str();
}

}  // namespace IAtn
