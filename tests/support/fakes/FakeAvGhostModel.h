// Models that the agent views' ghosts hold, for their tests (beside FakeAvNeighbours.h and
// FakeAvComposite.h): real handles on recording objects, so that a ghost may duplicate and
// close them. The scripted part (sequences, lengths, file flags) is a FakeAvModel that the
// neighbours' sequence queries read; the composite model part records placement, plays by id
// and updates. Models made from files are new ones of these, named by their file.
// Game thread; FakeAvGhostReset forgets the knobs.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Base/Rtl/Math.h"
#include "support/fakes/FakeAvComposite.h"
#include "support/fakes/FakeAvNeighbours.h"

struct FakeAvGhostModel : FakeAvCompositeModel {
    FakeAvModel data;
    uint32_t linkPoint = 0;
    float emitterLife = 0;     // what stopping its effects answers
    uint32_t emitterStops = 0;
    float params[4][4] = {};
    std::vector<std::pair<uint32_t, MathVec3>> actionPoints;  // {key, position}
    uint32_t layer = 0;
    uint32_t buildFlags = 0;
    uint32_t skeletonFlags = 0;
    float up[3] = {};  // of the last placement with an up vector
};

struct FakeAvGhostLink {
    uint32_t key;
    uint32_t flags;
};

struct FakeAvGhostKnobs {
    bool preloadReady = true;
    float waterLevel = 0;
    // Given to models made from files.
    float emitterLife = 0;
    uint32_t linkPoint = 0;
    uint32_t fileFlags = 0;
    uint32_t skeletonFlags = 0;
    std::vector<FakeAvGhostLink> links;  // every ModelLink, in order
    FakeAvGhostModel* lastCreated = nullptr;  // by ModelCreateFromFile; valid while it lives
};
extern FakeAvGhostKnobs g_fakeAvGhost;

void FakeAvGhostReset();
// A new model and the caller's handle on it.
HModel FakeAvGhostModelCreate(FakeAvGhostModel** model);
// The scripted part of a model made here, null for any other model.
FakeAvModel* FakeAvHandledModel(HModel model);
