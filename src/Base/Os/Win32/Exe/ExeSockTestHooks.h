// Test knobs of the socket layer and the host lookup.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"

// Host-name overrides: a lookup of `name` (compared ignoring case, after its ":port" is
// taken off) answers with these addresses (their ports replaced by the lookup's) without
// asking the system; count 0 makes the name fail. A later call for the same name replaces
// it; ExeTestClearHostOverrides forgets them all.
void ExeTestSetHostOverride(const char16_t* name, const ExeAddr* addresses, uint32_t count);
void ExeTestClearHostOverrides();
// While held, no name is resolved; cancelled lookups still get their call.
void ExeTestHoldLookups(bool hold);
// A blocked name (one of the overrides) keeps its resolver waiting until it is unblocked,
// as a slow name server would. ExeTestWaitBlockedResolvers returns once exactly `count`
// resolvers wait so.
void ExeTestBlockHost(const char16_t* name, bool block);
void ExeTestWaitBlockedResolvers(uint32_t count);

// Wakes the "NtListen" thread and returns once it has made one full pass (accepts, the
// connect time-out sweep, the listen-set rebuild) that began after this call. False, at
// once, when the thread does not run.
bool ExeTestSockListenPass();
// Connects waiting for their time-out sweep (s_connectList).
uint32_t ExeTestSockPendingConnects();
// The port a listening socket got (host order), for one opened on port 0.
uint16_t ExeTestListenPort(HListen port);

// The protocol table that claims accepted sockets without a procedure: an entry matches
// first bytes naming `protocol` (and word2; word1 too when exactWord1). Entries must be
// removed before the engine shuts down.
void ExeTestSockAddProtocol(uint8_t protocol, uint32_t word1, uint32_t word2, bool exactWord1,
                            SockNotifyProc notifyProc);
void ExeTestSockRemoveProtocols();
