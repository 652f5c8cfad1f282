// What the agent views ask of the character client that it does not track yet.
#include <cstdint>

// The client keeps no allegiance of its agents yet: every character counts as an ally (1)
// until the server's allegiance reaches the views through AvCharSetAllegiance.
uint32_t CharCliGetAllegiance(uint32_t) { return 1; }

