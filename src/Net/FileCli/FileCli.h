// The file client: fetches data files from the file servers into the archive.
#pragma once

#include <cstdint>

// The file servers' port (from the client profile, 6112 by default).
uint32_t FileCliGetClientPort();
