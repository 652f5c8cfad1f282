// Driver work-arounds of Direct3D 9 adapters: which vendor and chip family an adapter
// belongs to, which rules apply to it on this system and driver, and the settings its
// family is suggested to start with. Pure functions over fixed tables (Dx9CompatTables.cpp),
// except IDxCompatDetect (Dx9Internal.h), which asks the adapter who it is. Any thread.
#pragma once

#include <cstdint>

namespace IDx9 {

// A driver version as one 64-bit number: product.version.subversion.build, 16 bits each.
constexpr uint64_t DX_DRIVER(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return (uint64_t)a << 48 | (uint64_t)b << 32 | (uint64_t)c << 16 | d;
}

struct DxCompatClass {
    uint32_t vendorClass;  // 0: unknown vendor
    uint32_t chipClass;    // 0: unknown device
};
// The vendor class is the last table row of the vendor's; the chip class the first row of
// the vendor whose device range (inclusive) holds the id.
DxCompatClass IDxCompatClassify(uint32_t vendorId, uint32_t deviceId);
// The OS code of a version word (major version in the low byte, minor in the high byte);
// 0 for versions the rules do not name.
uint32_t IDxCompatOsCode(uint32_t versionWord);
// The flags of every rule that applies: classes and OS equal or 0 in the rule, driver
// version in [from, below).
uint32_t IDxCompatRuleFlags(uint32_t vendorClass, uint32_t chipClass, uint32_t osCode, uint64_t driver);
// Suggested settings A and B of a chip class; (2, 2) when the class has no row.
void IDxCompatSuggested(uint32_t chipClass, uint32_t* a, uint32_t* b);
// The vendor class's name, "" for none.
const char* IDxCompatVendorName(uint32_t vendorClass);

// --- Tables (Dx9CompatTables.cpp) ---
struct DxCompatDevice {
    uint32_t vendorId, firstId, lastId, vendorClass, chipClass;
};
struct DxCompatRule {
    uint32_t vendorClass, chipClass, osCode;
    uint64_t from, below;
    uint32_t flags;
};
struct DxCompatDefaults {
    uint32_t chipClass, a, b;
};
extern const DxCompatDevice DX_COMPAT_DEVICES[135];
extern const DxCompatRule DX_COMPAT_RULES[63];
extern const DxCompatDefaults DX_COMPAT_DEFAULTS[34];

}  // namespace IDx9
