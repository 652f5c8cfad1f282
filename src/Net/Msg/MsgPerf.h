// Byte-rate counters of the interactive context's message connections: bytes received and
// sent, each with its packet overhead, in 512 ms buckets over the last few seconds, for
// the network graph. Additions come from the game thread, reads from the interface; any
// thread may call either.
#pragma once

#include <cstdint>

enum MsgPerfCounter : uint32_t { MSG_PERF_RECEIVED = 0, MSG_PERF_SENT = 1, MSG_PERF_COUNTERS };

// A counter outside MSG_PERF_COUNTERS is fatal ("counter < arrsize(s_tables)").
void MsgPerfAddBytes(uint32_t counter, uint32_t bytes);
// Bytes per second over the oldest bucket of the last 4 s; 0 until a bucket older than
// the current one exists.
uint32_t MsgPerfGetRate(uint32_t counter);
