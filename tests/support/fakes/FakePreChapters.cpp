// A link-time fake of the pre-game chapters for UI tests without the model engine, water and
// post-processing, or without a graphics device: every chapter is an empty scene under the
// scenes' real lifecycle (PreEnvironment.cpp), which loads, renders nothing and keeps no
// character spot.
#include "Game/Ui/Pregame/PreEnvironment.h"

namespace {
class FakeEmptyScene final : public PreEnvironment {};
}  // namespace

PreEnvironment* PreChapter1Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter2Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter3Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter4Create() { return new FakeEmptyScene; }
