// The agent views' log lines about one agent. Game thread.
#pragma once

#include <cstdarg>

// The coded text of such a line: text 1864 with the agent's name (a coded text) and the
// formatted message, cut at 255 characters. Scratch (Engine/Text).
const char16_t* AvLogAgentCodeV(const char16_t* agentName, const char* format, va_list args);
