// The OS input pump in its least form until the input layer comes: there is no window, so
// there is nothing to pump.
#include "Engine/Event/EvtInternal.h"

void EvtOsPump(EvtQueue*) {}
