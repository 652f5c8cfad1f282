// Test knobs of the HTTP client stand-in. Set them before the requests they are for.
#pragma once

#include <cstdint>

// Certificates are checked against this PEM file's certificates alone instead of the
// system's store; null returns to the system's store.
void HttpTestSetCaFile(const char* path);
// Connections for host:port go to toHost:toPort instead, while the certificate is still
// checked against host. A null host removes the mapping.
void HttpTestSetConnectTo(const char* host, uint16_t port, const char* toHost, uint16_t toPort);
