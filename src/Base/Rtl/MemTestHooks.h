// Test knobs of the memory API.
#pragma once

// Sets the out-of-memory flag as a first thread does when it starts its report, so a test
// can watch what a second thread running out of memory does.
void MemTestSetOutOfMemory();
