// Fake of the mission client's lookup in the server's named values. It answers as the
// real one does, from the values the test set, and logs each lookup with its default.
#include <map>
#include <string>

#include "Game/Mission/Cli/MissionCli.h"
#include "support/CallLog.h"
#include "support/fakes/FakeMissionCli.h"

namespace {

std::map<std::string, uint32_t> s_values;

}  // namespace

void FakeMissionCliSetValue(const char* name, uint32_t value) { s_values[name] = value; }
void FakeMissionCliClearValues() { s_values.clear(); }

uint32_t MissionCliGetFeatureFlag(const char* name, uint32_t defaultValue) {
    CallLogAdd("MissionCliGetFeatureFlag(" + std::string(name) + "," + std::to_string(defaultValue) + ")");
    auto found = s_values.find(name);
    return found == s_values.end() ? defaultValue : found->second != 0;
}
