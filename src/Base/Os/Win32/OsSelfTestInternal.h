// The hardware self-test's shape, shared by its code, its table of expected seeds and its
// tests.
#pragma once

#include <cstdint>

namespace IOs {

// 8 pages of 65536 doubles: 4 MB, more than the processor caches hold, so the memory
// chips are exercised too.
constexpr uint32_t OS_SELF_TEST_PAGES = 8;
constexpr uint32_t OS_SELF_TEST_PAGE_DOUBLES = 65536;
// Passes over every page in one cycle (the seed table's size), and iterations per pass
// step; a cycle is OS_SELF_TEST_PAGES fill steps and then PASSES x PAGES pass steps.
constexpr uint32_t OS_SELF_TEST_PASSES = 1024;
constexpr uint32_t OS_SELF_TEST_ITERATIONS = 1024;
// Steps of a call before the test has timed itself, and at least on every call.
constexpr uint32_t OS_SELF_TEST_MIN_STEPS = 10;

// The seed every page holds after each pass on a correct machine (OsSelfTestSeeds.cpp).
extern const uint32_t OS_SELF_TEST_SEEDS[OS_SELF_TEST_PASSES];

}  // namespace IOs
