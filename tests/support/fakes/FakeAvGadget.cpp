// The gadget view's neighbours (FakeAvGadget.h).
#include "support/fakes/FakeAvGadget.h"

#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"

// Answers the gadget view with one scripted record whatever the kind, and counts the capes drawn.
FakeAvGadgetKnobs g_fakeAvGadget;

void FakeAvGadgetReset() { g_fakeAvGadget = FakeAvGadgetKnobs{}; }

const GadgetCliRecord* GadgetCliGetRecord(uint32_t) {
    // Set afresh at each call, because a reset leaves this pointer null and changing the modelFile
    // string can move its characters.
    g_fakeAvGadget.record.modelFile = g_fakeAvGadget.modelFile.c_str();
    return &g_fakeAvGadget.record;
}
const char16_t* GadgetCliGetName(uint32_t) { return u"Chest"; }

uint32_t MissionCliFindTeamParty(uint32_t, uint32_t) { return g_fakeAvGadget.party; }
uint32_t MissionCliGetPartyTeamColor(uint32_t) { return 1; }
const uint32_t* MissionCliGetPartyGuildCape(uint32_t) { return nullptr; }
void CpsDrawCape(HGrTexture, uint32_t, const uint32_t*, uint32_t) { ++g_fakeAvGadget.tints; }
void ModelUpdateBlitTexture(HModel, uint32_t) {}
