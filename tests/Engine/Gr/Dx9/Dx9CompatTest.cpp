/*
 * Runs tables of inputs through the compat lookups and compares the results; no device or context
 * is needed. Vendor and device ids give two class numbers, and these, with a system code and a
 * packed driver version, select the rule rows whose flags are combined. Each lookup is fed literal
 * numbers rather than the result of the one before, so a failure points to a single table.
 */
#include "Engine/Gr/Dx9/Dx9Compat.h"

#include <gtest/gtest.h>

// Which family an adapter belongs to and which work-arounds its driver needs.

using namespace IDx9;

namespace {

struct ClassCase {
    uint32_t vendorId, deviceId;
    // 0 stands for unknown in either class.
    uint32_t vendorClass, chipClass;
};
// Both ends of a range belong to it, so 0x0324 lies in two ranges and the earlier one decides.
// Reordering the rows can therefore change an adapter's class.
constexpr ClassCase CLASS_CASES[] = {
    {0x1002, 0x4337, 3, 10},           // in two ranges: the earlier row wins
    {0x10DE, 0x031A, 6, 46},           // likewise, not 48
    {0x10DE, 0x0324, 6, 47},           // last id of one range, first of the next
    {0x10DE, 0x0321, 6, 47},           // first id of a range
    {0x8086, 0x2582, 4, 30},           // a single-id row
    {0x4D4F4351, 0x41333830, 7, 53},   // ids wider than 16 bits
    {0x10DE, 0x7FFF, 6, 0},            // a known vendor's unknown device
    {0x1023, 0x9850, 10, 0},           // the row that only names its vendor
    {0x1023, 0x9800, 10, 0},
    {0x1234, 0x0001, 0, 0},            // an unknown vendor
};

struct RuleCase {
    const char* what;
    uint32_t vendorClass, chipClass, osCode;
    uint64_t driver;
    // The flags of all matching rows, or-ed together.
    uint32_t flags;
};
// Neighbouring rows differ by one bound. Build 6177 gives 0x1000000 and 6176 gives 0x1400000, so
// the row adding 0x400000 ends just below 6177. For chip class 46, 0x208 is present at 5664 and
// gone at 5673.
const RuleCase RULE_CASES[] = {
    {"NVIDIA on a current driver: the vendor-wide row only", 6, 0, 0, DX_DRIVER(6, 14, 10, 6177), 0x1000000},
    {"one build older is below the exclusive bound", 6, 0, 0, DX_DRIVER(6, 14, 10, 6176), 0x1400000},
    {"a lower bound is inclusive", 6, 46, 0, DX_DRIVER(6, 14, 10, 5664), 0x1400208},
    {"an upper bound is exclusive", 6, 46, 0, DX_DRIVER(6, 14, 10, 5673), 0x1400000},
    {"a single-build window", 6, 0, 0, DX_DRIVER(4, 13, 1, 1240), 0x1804100},
    {"just past it", 6, 0, 0, DX_DRIVER(4, 13, 1, 1241), 0x1804000},
    {"chip rows need the chip", 4, 30, 0, 0, 0x80 | 0x4000040 | 0x10000000},
    {"an OS row needs the OS", 3, 13, 0, DX_DRIVER(4, 14, 1, 512), 0x10},
    {"OS code 2 with the AMD driver bound", 3, 13, 2, DX_DRIVER(4, 14, 1, 512), 0x10 | 0x10800},
    {"an unknown adapter on OS code 1", 0, 0, 1, 0, 0x10800},
    {"an unknown adapter on a newer system", 0, 0, 0, 0, 0},
    {"NVIDIA on OS code 2", 6, 0, 2, DX_DRIVER(6, 14, 10, 7000), 0x1000002 | 0x10800},
    {"NVIDIA on OS code 6", 6, 0, 6, DX_DRIVER(6, 14, 10, 7000), 0x1002000},
    {"Qualcomm", 7, 55, 0, 0, 0x20000},
};

}  // namespace

TEST(Dx9Compat, VendorAndChipClassesFollowTheFirstContainingRow) {
    for (const ClassCase& c : CLASS_CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendorId << ":" << c.deviceId);
        DxCompatClass got = IDxCompatClassify(c.vendorId, c.deviceId);
        EXPECT_EQ(got.vendorClass, c.vendorClass);
        EXPECT_EQ(got.chipClass, c.chipClass);
    }
}

TEST(Dx9Compat, RulesMatchClassesSystemAndDriverBounds) {
    for (const RuleCase& c : RULE_CASES) {
        SCOPED_TRACE(c.what);
        // Compares the full value, so a row that matches when it should not fails the test too.
        // The second call runs only on failure, to print the flags in hex.
        EXPECT_EQ(IDxCompatRuleFlags(c.vendorClass, c.chipClass, c.osCode, c.driver), c.flags)
            << std::hex << IDxCompatRuleFlags(c.vendorClass, c.chipClass, c.osCode, c.driver);
    }
}

TEST(Dx9Compat, SystemVersionsMapToTheirCodes) {
    // The low byte is the major version and the high byte the minor one: 0x0A04 is 4.10 and gives
    // 2, 0x0105 is 5.1 and gives 5. Versions without a code of their own, such as 6.1, give 0.
    const uint32_t words[][2] = {{0x0004, 1}, {0x0A04, 2}, {0x5A04, 3}, {0x0005, 4},
                                 {0x0105, 5}, {0x0006, 6}, {0x0106, 0}, {0x020A, 0}};
    for (const auto& w : words) EXPECT_EQ(IDxCompatOsCode(w[0]), w[1]) << std::hex << w[0];
}

TEST(Dx9Compat, SuggestedSettingsComeFromTheChipRowElseTwo) {
    const uint32_t cases[][3] = {{13, 1, 0}, {45, 0, 1}, {52, 2, 2}, {26, 0, 0}, {12, 2, 2}, {0, 2, 2}};
    for (const auto& c : cases) {
        // No case expects 9, so an output left unwritten is noticed.
        uint32_t a = 9, b = 9;
        IDxCompatSuggested(c[0], &a, &b);
        EXPECT_EQ(a, c[1]) << c[0];
        EXPECT_EQ(b, c[2]) << c[0];
    }
}

// Outside that range the name is an empty string and not null, which EXPECT_STREQ tells apart.
// Class 10 matters, as classification can return it.
TEST(Dx9Compat, VendorNamesExistForClassesTwoToNine) {
    EXPECT_STREQ(IDxCompatVendorName(6), "NVIDIA");
    EXPECT_STREQ(IDxCompatVendorName(2), "3dlabs");
    EXPECT_STREQ(IDxCompatVendorName(9), "sis");
    EXPECT_STREQ(IDxCompatVendorName(1), "");
    EXPECT_STREQ(IDxCompatVendorName(10), "");
    EXPECT_STREQ(IDxCompatVendorName(0), "");
}
