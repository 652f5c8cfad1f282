// GameWindowsFuzz's seed writer (GameWindowsFuzzSeeds.cpp).
#pragma once

#include <string>

#include "support/FakeGameMsg.h"

// Writes the seeds into `folder`; a seed whose values do not fit its messages' formats ends
// the process with the reason.
void GameWindowsFuzzWriteSeeds(const FakeGameFormats& formats, const std::string& folder);
