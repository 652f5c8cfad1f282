// The playback file reader in its least form until playback comes: there is never a
// recording to read, so a playback context ends on its first run.
#include "Engine/Event/EvtRec.h"

EvtPlaybackReader* EvtFileCreateReader(const char16_t*) { return nullptr; }
