// A link-time fake of the pre-game chapter scenes for UI tests that run without the model
// engine, water and post-processing: the scenes' real lifecycle (PreEnvironment.cpp) over
// chapters that are all empty scenes, which load, render nothing and keep no character spot,
// and the post-processing reset that lifecycle makes below the UI, which changes nothing
// here (the model fake sets the level-of-detail viewpoint).
#include "Engine/Services/PostProc/PostProc.h"
#include "Game/Ui/Pregame/PreEnvironment.h"

void PostProcReset() {}

namespace {
class FakeEmptyScene final : public PreEnvironment {};
}  // namespace

PreEnvironment* PreChapter1Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter2Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter3Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter4Create() { return new FakeEmptyScene; }
