// Mannequins: player figures that the server stands in the world without an agent, by index
// 0 to 63 (the entry points are in AgentView.h). The manager draws them in its animation
// pass; the views' shutdown ends them. Game thread only.
#pragma once

#include "Base/Rtl/Array.h"
#include "Engine/Model/Model.h"

// Appends (new handles) the models of the mannequins closer than 5000 to the point, each
// posed still.
void AvMannequinAnimate(const float* point, float elapsed, Array<HModel>* models);
// Closes every mannequin's composite and model and forgets the records.
void AvMannequinShutdown();
