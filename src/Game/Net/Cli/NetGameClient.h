// The network client's start, end and authentication-server override. Game thread.
#pragma once

#include <cstdint>

// 1 on success, 0 when a required part fails.
int NetGameClientInit(uint32_t defaultPort);
void NetGameClientShutdown();
// A dotted IPv4 address with an optional ":port" (default 6112) replaces the looked-up
// authentication servers; any other text clears the override.
void NetGameClientSetAuthServer(const char16_t* text);

// The account's territory from the login; 0 until then.
uint32_t NetGameClientGetAccountTerritory();
// Sends the account data block (bytes <= 2048) to the authentication server: 1 when sent
// or unchanged since the last send, 0 when not possible now (not logged in).
int NetGameClientSendAuthData(uint32_t bytes, const void* data);
