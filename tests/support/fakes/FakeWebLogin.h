// Knobs of the web login's neighbour fakes: the security package (FakeSspi.cpp), which
// plays an NTLM exchange, and the portal port parameter (FakeParam.cpp). Set them before
// the login that uses them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeSspiKnobs {
    uint32_t acquireResult = 0;
    std::vector<std::string> tokens;  // the output of each Step in turn; then none
    // What the login asked for.
    std::string user;
    std::string domain;
    bool passwordGiven = false;
    std::string package;
    std::vector<std::string> inputs;  // each Step's input token
    uint32_t live = 0;                // contexts not yet deleted
};

extern FakeSspiKnobs g_fakeSspi;
extern uint32_t g_fakePortalPort;  // ParamGetValue(PARAM_VALUE_PORTAL_PORT)
