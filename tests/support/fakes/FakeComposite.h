// Knobs of the recording fake of the composite models' entry points (FakeComposite.cpp).
// The layer's start and end are faked with the other game modules' (FakeGame.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Composite/Composite.h"

struct FakeCompositeKnobs {
    uint32_t summaryResult = 0;   // CpsPlayerGetSummary's result
    CpsSummary summary = {};      // and the summary it fills
    std::vector<uint32_t> files;  // what each manifest query appends
};

extern FakeCompositeKnobs g_fakeComposite;
