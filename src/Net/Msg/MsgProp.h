// The per-player connection table: a context's message connections by player id, kept in
// the context's message slot, created empty with the context and freed with it. Used by
// that context's thread only.
#pragma once

#include <cstdint>

struct MsgConn;

// Clears the entry of playerId. The context must have a table ("prop"), the id must be in
// it ("index < m_count") and its entry must be conn ("prop->msgConns[playerId] == msgConn").
void MsgPropRemove(MsgConn* conn, uint32_t playerId);
