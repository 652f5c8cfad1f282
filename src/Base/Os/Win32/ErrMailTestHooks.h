// Test knob of the report mail.
#pragma once

#include <cstdint>

// Sends to port `to` whenever a block names port `from` (0 ends the redirection), so a test
// can stand in for a server on a port it cannot listen on. The block's own port still
// decides the dialogue (the one-byte mark is left out for port 25).
void ErrMailTestRedirectPort(uint16_t from, uint16_t to);
