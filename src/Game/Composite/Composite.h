// The composite-model layer's start and end. Game thread.
#pragma once

void CompositeInitialize();
void CompositeShutdown();
