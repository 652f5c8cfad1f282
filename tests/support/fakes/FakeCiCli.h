// Knobs of the recording fake of the cinematic client's message handlers (FakeCiCli.cpp).
// Its context entries are faked with the other game clients' (FakeGameClients.cpp).
#pragma once

#include <cstdint>

struct FakeCiCliKnobs {
    bool answer = true;   // what every message handler returns
    uint32_t active = 0;  // CiCliIsActive
};

extern FakeCiCliKnobs g_fakeCiCli;
