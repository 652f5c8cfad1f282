// The call log of the map components' stand-ins (FakeMapComponents.cpp).
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_mapCalls;  // "create Terrain", "destroy Props", "wire Zones Terrain", ...
extern std::string g_mapFailing;             // the component whose load or import gives null
