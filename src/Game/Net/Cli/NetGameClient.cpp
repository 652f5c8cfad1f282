#include "Game/Net/Cli/NetGameClient.h"

#include "Base/Rtl/Log.h"

// Nothing connects until the server connections exist.

int NetGameClientInit(uint32_t) { return 1; }

void NetGameClientShutdown() {}

void NetGameClientSetAuthServer(const char16_t* text) { LogMsg(LOG_PERF, u"AuthSrv (%s)", text); }

uint32_t NetGameClientGetAccountTerritory() { return 0; }

int NetGameClientSendAuthData(uint32_t, const void*) { return 0; }
