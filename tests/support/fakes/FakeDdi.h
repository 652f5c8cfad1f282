// Link-time fakes of the render back ends' entries (Dx9DdiEntry, GlDdiEntry) for tests of
// the graphics device front end: every buffer handed to them is kept, split into records,
// and answered from the knobs. The stub entry is the real one.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Engine/Gr/Ddi/GrDdi.h"

struct FakeDdiCall {
    uint32_t interfaceId;
    uint32_t deviceIndex;
    std::vector<std::vector<uint8_t>> records;  // each record's bytes, a batch whole
};

struct FakeDdiKnobs {
    // The answer of a buffer, by interface id; the hook, when set, answers instead.
    uint32_t answer[4] = {};
    // What each interface writes to an adapter probe's capability word.
    uint32_t adapterCaps[4] = {};
    // What the back end gives as its window (command 8).
    WindowHandle* window = nullptr;
    // Called with each buffer before it is kept (a test may write into the queues here).
    std::function<uint32_t(uint32_t interfaceId, uint32_t deviceIndex, const uint8_t* bytes, uint32_t count)> hook;
};

extern FakeDdiKnobs g_fakeDdi;
extern std::vector<FakeDdiCall> g_fakeDdiCalls;
// The query table of the last create command, so that a test can act as the back end.
extern const DdiQueryTable* g_fakeDdiQuery;

// Empties the record of calls and resets the knobs.
void FakeDdiReset();
