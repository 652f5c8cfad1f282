// The event loop's handler list for binaries without one: the friend list only joins and
// leaves it.
#include "Engine/Event/Event.h"

void EventAddHandler(uint32_t, EventHandler, int32_t) {}
void EventRemoveHandler(uint32_t, EventHandler) {}
