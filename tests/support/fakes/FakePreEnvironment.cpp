// The pre-game chapters as empty scenes (FakePreChapters.cpp) for UI tests that run without
// the model engine, water and post-processing, and the post-processing reset their lifecycle
// makes below the UI, which changes nothing here (the model fake sets the level-of-detail
// viewpoint).
#include "Engine/Services/PostProc/PostProc.h"

void PostProcReset() {}
