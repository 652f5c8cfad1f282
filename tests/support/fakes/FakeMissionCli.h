// Knobs of the fake mission client (FakeMissionCli.cpp): the table of named values the
// game server has sent. Empty until a test sets a value.
#pragma once

#include <cstdint>

void FakeMissionCliSetValue(const char* name, uint32_t value);
void FakeMissionCliClearValues();
