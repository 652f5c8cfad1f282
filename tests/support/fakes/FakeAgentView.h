// Knobs of the recording fake of the agent views (FakeAgentView.cpp).
#pragma once

#include <cstdint>
#include <vector>

typedef void (*AvDeferredProc)();

struct FakeAgentViewKnobs {
    uint32_t manualTarget = 0;             // AvSelectGetManual; AvSelectSetManual stores here
    uint32_t modeBits = 0;                 // AvManagerTestMode answers these under its mask
    std::vector<AvDeferredProc> deferred;  // AvCharDeferred's callbacks, not yet run
};

extern FakeAgentViewKnobs g_fakeAgentView;

// Runs the deferred callbacks queued so far, in order, as the views' update would.
void FakeAgentViewRunDeferred();
