// The event loop as the path finder sees it: whether recorded events are being replayed.
#pragma once

extern bool g_fakePathPlayback;
