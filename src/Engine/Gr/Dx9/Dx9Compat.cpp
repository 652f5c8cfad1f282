/*
 * Turns an adapter's vendor id, device id and driver version into work-around flags and two
 * suggested settings. IDxCompatDetect runs the steps in order: it asks Direct3D for the
 * identifier, classifies it, matches the classes and the packed driver version against the rule
 * table, then looks up the settings and the vendor name. The other functions keep no state and
 * work only from their arguments and fixed tables.
 */
#include "Engine/Gr/Dx9/Dx9Compat.h"

#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// Which work-arounds an adapter needs, from its vendor and device ids, the system version
// and its driver version.

namespace IDx9 {

DxCompatClass IDxCompatClassify(uint32_t vendorId, uint32_t deviceId) {
    DxCompatClass result = {0, 0};
    for (const DxCompatDevice& row : DX_COMPAT_DEVICES) {
        if (row.vendorId != vendorId) continue;
        // Set on every row of the vendor that is passed, so a device id outside all ranges still
        // gets a vendor class, with chipClass left at 0.
        result.vendorClass = row.vendorClass;
        // Ranges of one vendor overlap; the earlier row is the more precise one.
        if (deviceId >= row.firstId && deviceId <= row.lastId) {
            result.chipClass = row.chipClass;
            break;
        }
    }
    return result;
}

uint32_t IDxCompatOsCode(uint32_t versionWord) {
    static const struct {
        uint16_t word;
        uint32_t code;
    } OS_CODES[] = {{0x0004, 1}, {0x0A04, 2}, {0x5A04, 3}, {0x0005, 4}, {0x0105, 5}, {0x0006, 6}};
    // Only the low 16 bits count: 0x0105 is major 5, minor 1 and yields 5.
    for (const auto& os : OS_CODES)
        if (os.word == (versionWord & 0xFFFF)) return os.code;
    return 0;
}

uint32_t IDxCompatRuleFlags(uint32_t vendorClass, uint32_t chipClass, uint32_t osCode, uint64_t driver) {
    uint32_t flags = 0;
    for (const DxCompatRule& rule : DX_COMPAT_RULES) {
        // A zero in the rule matches anything, but a zero argument does not: osCode 0 fails every
        // rule that names a system.
        if (rule.vendorClass && rule.vendorClass != vendorClass) continue;
        if (rule.chipClass && rule.chipClass != chipClass) continue;
        if (rule.osCode && rule.osCode != osCode) continue;
        if (driver < rule.from || driver >= rule.below) continue;
        flags |= rule.flags;
    }
    return flags;
}

void IDxCompatSuggested(uint32_t chipClass, uint32_t* a, uint32_t* b) {
    *a = *b = 2;
    // There is no early exit, so if a class had two rows the later one would win.
    for (const DxCompatDefaults& row : DX_COMPAT_DEFAULTS)
        if (row.chipClass == chipClass) {
            *a = row.a;
            *b = row.b;
        }
}

const char* IDxCompatVendorName(uint32_t vendorClass) {
    static const char* const NAMES[] = {"", "", "3dlabs", "AMD", "Intel", "matrox", "NVIDIA", "Qualcomm", "s3", "sis"};
    return vendorClass < sizeof(NAMES) / sizeof(NAMES[0]) ? NAMES[vendorClass] : "";
}

void IDxCompatDetect(D9Direct3D* d3d, DxAdapter* adapter) {
    adapter->compatFlags = 0;
    adapter->suggestedA = adapter->suggestedB = 2;
    // Other device types keep the defaults just set; their ids, description and names are not
    // written here.
    if (adapter->deviceType != D9_DEVTYPE_HAL) return;
    D9AdapterIdentifier id;
    DX_CHECK(d3d->GetAdapterIdentifier(adapter->ordinal, 0, &id));
    adapter->deviceId = id.deviceId;
    adapter->vendorId = id.vendorId;
    id.description[sizeof(id.description) - 1] = 0;
    StrUtf8ToUnicode(adapter->description, id.description, 128);
    StrPrintf(adapter->driverVersion, 20, u"%u.%u.%u.%u", id.driverVersionHigh >> 16, id.driverVersionHigh & 0xFFFF,
              id.driverVersionLow >> 16, id.driverVersionLow & 0xFFFF);
    DxCompatClass classes = IDxCompatClassify(id.vendorId, id.deviceId);
    // The rules' OS codes name old Windows releases; no version of this system is one of
    // them, so only rules for any system apply.
    uint32_t osCode = 0;
    // Packed as DX_DRIVER packs it, so versions compare as plain numbers: 6.14.10.1234 arrives as
    // high 0x0006000E and low 0x000A04D2.
    uint64_t driver = (uint64_t)id.driverVersionHigh << 32 | id.driverVersionLow;
    adapter->compatFlags = IDxCompatRuleFlags(classes.vendorClass, classes.chipClass, osCode, driver);
    adapter->compatFlags |= COMPAT_NO_CLIP_PLANES;
    IDxCompatSuggested(classes.chipClass, &adapter->suggestedA, &adapter->suggestedB);
    StrUtf8ToUnicode(adapter->vendorName, IDxCompatVendorName(classes.vendorClass), 32);
}

}  // namespace IDx9
