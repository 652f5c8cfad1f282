/*
 * Answers whether events are being replayed from the test's flag.
 */
#include "support/fakes/FakePathNeighbours.h"

#include "Engine/Event/Event.h"

bool g_fakePathPlayback;

bool EventIsPlayback() { return g_fakePathPlayback; }
