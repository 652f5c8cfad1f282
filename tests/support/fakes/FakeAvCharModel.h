// The model calls of the character views' link objects, for their tests: models made from
// files are real handles on recording objects (counted while alive) that note their file,
// scale, layer and where they hang; preloading answers from a knob; the time left of a new
// model's animation comes from a knob and can be changed on the object.
// The map's water level is a knob too (nobody in water by default).
// Game thread; FakeAvLinkReset forgets the knobs.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Rtl/Handle.h"
#include "Engine/Model/Model.h"

struct FakeAvLinkModel : CRefObj {
    FakeAvLinkModel();
    ~FakeAvLinkModel() override;
    std::u16string path;
    float scale = 0;  // 0 until set
    uint32_t layer = 0;
    HModel parent = nullptr;  // linked to, null when not
    uint32_t point = 0;
    uint32_t linkFlags = 0;
    float timeLeft = 0;
};

struct FakeAvLinkKnobs {
    bool preloaded = true;
    float timeLeft = 0;
    uint32_t ownPoint = 0;  // what ModelGetLinkPoint answers
    float waterLevel = 1e9f;  // z grows downwards: below it is under water
};
extern FakeAvLinkKnobs g_fakeAvLink;

void FakeAvLinkReset();
// The recording object of a handle made here, null for any other.
FakeAvLinkModel* FakeAvLinkModelOf(HModel model);
int FakeAvLiveLinkModels();
// Records a scale given to a handle made here (the composite fake's ModelSetScale asks).
bool FakeAvLinkScale(HModel model, float scale);
