#include "Net/FileCli/FileCli.h"

uint32_t FileCliGetClientPort() { return 6112; }
