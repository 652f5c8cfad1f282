// The event recorder's secret-entry switch as a count: an edit that takes typed secrets opens
// an entry while it holds the focus (the recorder itself is tested with the event loop).
#pragma once

#include <cstdint>

// Entries begun and not yet ended.
int32_t FakeEvtRecSecretEntriesOpen();
