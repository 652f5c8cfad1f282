// The standard headers most of the program's sources include, directly or through the
// project's headers, precompiled once per build folder and reused by every module
// (tv_module). Parsing is most of a program source's compile even at -O2 with the
// sanitizers, but these headers are only part of it: the header saves about a tenth of the
// processor time (paired samples of 40 sources), the rest being the project's own headers
// and code generation. Only outside headers belong here: a project header would make every
// source depend on it. Every build uses it, so a source that forgets one of these includes
// compiles alike in all of them.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
