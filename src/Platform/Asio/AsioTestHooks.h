// How tests install ASIO drivers and play their part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Asio/Asio.h"

struct AsioTestDriver {
    const char* key;          // its key under "software\asio"
    const char* classId;      // the "clsid" value, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    const char* description;  // null: no "description" value
    bool serverExists;
    bool createFails;          // COM creation answers a failure
    bool initFails;            // Init answers false with the error text "stand-in refused"
    bool outputReadyRefused;   // OutputReady answers an error
    std::vector<int32_t> inputTypes, outputTypes;  // sample type of each channel
    int32_t bufferSize = 256;  // minimum, maximum and preferred
    double rate = 48000.0;
    const char* name = nullptr;  // the driver's own name (default: its key)
};

// Forgets every driver and the call log (no driver may be alive).
void AsioTestReset();
void AsioTestAdd(const AsioTestDriver& driver);
// Runs the buffer switch of the driver with buffers, for half `index`, on this thread.
// False when no driver has buffers.
bool AsioTestBufferSwitch(int32_t index);
// The buffer half `index` of channel `n` (inputs first, as described to CreateBuffers), of
// the driver with buffers; null without.
uint8_t* AsioTestBuffer(int32_t n, int32_t index);
// Sends a message through the callbacks of the driver with buffers.
int32_t AsioTestMessage(int32_t selector, int32_t value);
// Calls so far, one line each ("Init", "CreateBuffers 4 256", "OutputReady").
std::vector<std::string> AsioTestCalls();
// The number of drivers alive (created and not yet released).
int32_t AsioTestLiveDrivers();
