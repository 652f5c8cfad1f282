#include "Base/Os/Win32/Install/In.h"

// The installation's registry values are not kept yet: no territory is ever recorded.
int32_t InGetTerritory() { return -1; }
