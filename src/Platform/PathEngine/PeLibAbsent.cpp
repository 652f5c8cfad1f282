#include "Platform/PathEngine/PeLib.h"

// No system this client runs on carries the library: it is never found.

PeLibModule* PeLibLoadLibrary(const char*) { return nullptr; }
PeLibEntry PeLibGetEntry(PeLibModule*, uint32_t) { return nullptr; }
void PeLibFreeLibrary(PeLibModule*) {}
