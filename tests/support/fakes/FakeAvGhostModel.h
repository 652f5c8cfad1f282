// Models that the agent views make from files (ghosts, link objects), for their tests (beside
// FakeAvNeighbours.h and FakeAvComposite.h): real handles on recording objects, so that a view
// may duplicate and close them. The scripted part (sequences, lengths, file flags) is a
// FakeAvModel that the neighbours' sequence queries read; the composite model part records
// placement, plays by id and updates; the link part notes where the model hangs and how much
// of its animation is left. Models made from files are new ones of these, named by their file.
// The map's water level is a knob too (nobody in water by default).
// Game thread; FakeAvGhostReset and FakeAvLinkReset forget their knobs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Base/Rtl/Math.h"
#include "support/fakes/FakeAvComposite.h"
#include "support/fakes/FakeAvNeighbours.h"

struct FakeAvGhostModel : FakeAvCompositeModel {
    FakeAvGhostModel();
    ~FakeAvGhostModel() override;
    FakeAvModel data;
    uint32_t linkPoint = 0;
    float emitterLife = 0;     // what stopping its effects answers
    uint32_t emitterStops = 0;
    float params[4][4] = {};
    std::vector<std::pair<uint32_t, MathVec3>> actionPoints;  // {key, position}
    uint32_t layer = 0;
    uint32_t buildFlags = 0;
    uint32_t skeletonFlags = 0;
    bool ready = true;  // ModelIsReady
    // Where it hangs (ModelLink), null parent when it does not.
    std::u16string path;
    HModel parent = nullptr;
    uint32_t point = 0;
    uint32_t linkFlags = 0;
    float timeLeft = 0;  // of its animation
    float up[3] = {};  // of the last placement with an up vector
};

struct FakeAvGhostLink {
    uint32_t key;
    uint32_t flags;
    std::u16string path;   // the child's file, when the child was made here
    const void* parent;    // the object under the parent's handle
};

struct FakeAvGhostKnobs {
    bool preloadReady = true;
    std::vector<std::u16string> preloads;  // every file asked to be preloaded, in order
    // Given to models made from files.
    float emitterLife = 0;
    uint32_t linkPoint = 0;
    uint32_t fileFlags = 0;
    uint32_t skeletonFlags = 0;
    std::vector<std::u16string> unready;  // files whose models are not ready (ModelIsReady)
    std::vector<FakeAvGhostLink> links;  // every ModelLink, in order
    FakeAvGhostModel* lastCreated = nullptr;  // by ModelCreateFromFile; valid while it lives
};
extern FakeAvGhostKnobs g_fakeAvGhost;

void FakeAvGhostReset();
// A new model and the caller's handle on it.
HModel FakeAvGhostModelCreate(FakeAvGhostModel** model);
// The scripted part of a model made here, null for any other model.
FakeAvModel* FakeAvHandledModel(HModel model);

// The link objects' names for the same models and their knobs.
using FakeAvLinkModel = FakeAvGhostModel;
struct FakeAvLinkKnobs {
    float timeLeft = 0;       // given to models made from files
    float waterLevel = 1e9f;  // z grows downwards: below it is under water
    uint32_t waterMode = 0;   // the water kind
};
extern FakeAvLinkKnobs g_fakeAvLink;
void FakeAvLinkReset();
// The recording object of a handle made here, null for any other.
FakeAvLinkModel* FakeAvLinkModelOf(HModel model);
int FakeAvLiveLinkModels();  // models made here and still alive
// Records a scale given to a handle made here (the composite fake's ModelSetScale asks).
bool FakeAvLinkScale(HModel model, float scale);
