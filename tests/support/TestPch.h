// What nearly every test file includes, precompiled once per build folder and reused by every
// test binary: GoogleTest's headers cost more to compile than most test files themselves.
// Only outside headers belong here; a project header would make every test depend on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
