// A record of calls, in order, for tests that check the order in which a module drives
// its neighbours. Fakes append; tests read and compare.
#pragma once

#include <string>
#include <vector>

void CallLogAdd(const std::string& call);
std::vector<std::string> CallLogTake();                          // returns and clears the record
std::string CallLogText(const std::vector<std::string>& calls);  // one call a line
std::string CallLogUtf8(const char16_t* text);
