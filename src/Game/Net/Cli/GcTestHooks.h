// Test knobs of the network client: the servers' key record (a fake server holds its own
// key pair), the channel tables a fuzz target parses with, and the web login's notify
// procedure, which a test calls in the web gate's place.
#pragma once

#include <cstdint>

#include "Net/Msg/MsgTypes.h"

// Connections created from now on use this record (136 bytes, kept by the caller); null
// restores the servers' own.
void GcTestSetKeyRecord(const void* record, uint32_t bytes);

// The receive tables this client registers: channel 3 (the authentication server) and its
// own part of channel 0 (the game commands).
void GcTestGetRecvTables(uint32_t key, const MsgRecvDef** defs, uint32_t* count);

// The game server's port that the network client's start is given (the file client's, 6112
// without file servers) is replaced by this one from the next start on (0: as given): a
// whole program in a test reaches a fake game server on a port of the test's own.
void GcTestSetDefaultPort(uint16_t port);

// The game-connect transaction the client is connecting now, 0 when none: a fake game server
// answers a connection some module started with that transaction's result.
uint32_t GcTestGetGameConnectId();

// The web login's results (any thread): operation, record bytes, record, parameter.
void GcApiOnPortalEvent(uint32_t operation, uint32_t bytes, const void* record, void* param);

// The state the client's start leaves with the authentication server's name still being
// looked up: lookup `index` chosen and in flight, so a request that needs the server waits
// for it, and no lookup or connection is started. For a target that drives the modules'
// handlers without the client's start.
void GcTestSetLookupPending(uint32_t index);

// Replaces the account's character list and its current character (null: none), as a login
// reply's would (game thread): a whole-program test shows the select screen without an
// authentication server.
struct NetCharacterEntry;
void GcTestSetCharacters(uint32_t count, const NetCharacterEntry* entries, const char16_t* current);
