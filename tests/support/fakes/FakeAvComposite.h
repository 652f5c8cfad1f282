// What the mannequins ask beyond FakeAvNeighbours.h, for the agent views' tests: player
// composites and their models are real handles on recording objects (counted while alive),
// the composite files of an id are {id * 10, id * 10 + 1}, and download requests are kept.
// Character views get creature composites the same way; a composite's model reads as a
// scripted FakeAvModel named "composite" (FakeAvNeighbours.h) and its nine slots hold items.
// Game thread; FakeAvCompositeReset forgets the requests and the last composite.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Game/Composite/Composite.h"
#include "support/fakes/FakeAvNeighbours.h"

struct FakeAvCompositeModel : CRefObj {
    FakeAvCompositeModel();
    ~FakeAvCompositeModel() override;
    float position[3] = {};
    float forward[3] = {};
    bool placed = false;
    uint32_t sequence = 0;
    uint32_t sequenceFlags = ~0u;
    float scale = 0;
    uint32_t stillUpdates = 0;  // updates at time 0
    uint32_t updates = 0;
    uint32_t updateFlags = 0;  // of the last update
    FakeAvModel script = {u"composite"};
};

struct FakeAvComposite : CRefObj {
    FakeAvComposite();
    ~FakeAvComposite() override;
    uint32_t flags = 0;
    uint32_t resolution = 0;
    uint32_t appearance = 0;
    float position[3] = {};
    std::vector<std::array<uint32_t, 3>> items;  // {composite id, colour, colour extra}
    FakeAvCompositeModel* model = nullptr;       // a reference of its own
    uint32_t agent = 0, classId = 0;             // of a creature composite
    uint32_t slots[9] = {};
    uint32_t slotClassFlags[9] = {};  // what CpsGetSlotClassFlags answers
    // The team colour and tabard it wears (CpsSetTeamColor, CpsSetTabard; CpsClearTeamColor
    // clears both) and how often its geometry was replaced by the agent's parts.
    uint32_t teamColor = 0;
    std::vector<uint32_t> tabard;  // the seven words, then the colour
    uint32_t teamClears = 0;
    uint32_t npcGeometries = 0;
    // The models CpsGetSlotModel shows for the main hand (link 0 and 1); the test owns them.
    HModel mainHand[2] = {};
};

struct FakeAvDownload {
    std::vector<uint32_t> files;
    uint32_t flags;
};

extern std::vector<FakeAvDownload> g_fakeAvDownloads;
// How often the pending composites were built (CpsUpdatePending), since the last reset.
extern uint32_t g_fakeAvPendingBuilds;

void FakeAvCompositeReset();
// The composite made last (null when none or closed since) and the objects alive.
FakeAvComposite* FakeAvLastComposite();
int FakeAvLiveComposites();
int FakeAvLiveCompositeModels();
// The scripted model of a composite model handle, null for any other model.
FakeAvModel* FakeAvCompositeScript(HModel model);
FakeAvComposite* FakeAvCompositeOf(HComposite composite);
// The composite last made the local player's (null: none).
extern FakeAvComposite* g_fakeAvLocalPlayer;
