#include "Game/Composite/Composite.h"

// Nothing is cached until composite models are built.
void CompositeInitialize() {}
void CompositeShutdown() {}
