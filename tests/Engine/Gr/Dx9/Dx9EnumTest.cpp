/*
 * Exercises the path from loading Direct3D 9 to adapter records, capability words and the two
 * enumeration commands, over a scripted machine instead of real hardware. A test describes a
 * machine, installs it, then either binds the library and reads a record through Load, or sends a
 * command and checks its result code. Both the installed machine and the bound library outlive a
 * single call, so cases that change the machine unload the library before the next one starts.
 * Expected values are literal bit patterns, so a changed bit or rule shows up as a failing row.
 */
#include "Engine/Gr/Dx9/Dx9Internal.h"

#include <gtest/gtest.h>

#include <string>

#include "Dx9TestKit.h"
#include "Platform/D3d9/D3d9TestHooks.h"

// Loading Direct3D 9, the adapter records and the enumeration commands, over the stand-in.

using namespace IDx9;
using namespace Dx9Test;

namespace {

class Dx9Enum : public testing::Test {
protected:
    // The library is released while the machine it was loaded from is still installed, and only
    // then is the machine removed. This runs after failed tests too, so no binding leaks into the
    // next one.
    void TearDown() override {
        IDxBindUnload();
        D9TestUninstall();
    }
    // Loads the library over `machine` and answers adapter `index`'s record.
    DxAdapter Load(const D9TestMachine& machine, uint32_t index = 0) {
        // The machine has to be in place before the bind, because the bind looks for Direct3D on
        // whatever is installed at that moment.
        D9TestInstall(machine);
        EXPECT_NE(IDxBindGetD3D(), nullptr);
        DxAdapter a{};
        EXPECT_EQ(IDxEnumGetAdapter(index, &a), 1u);
        return a;
    }
};

// Sends the adapter probe and returns its result code. Callers that only want the code pass null
// for the three outputs and 0 for the name length.
uint32_t AdapterInfo(uint32_t adapter, char16_t* name, uint32_t chars, uint32_t* caps, uint32_t* memory) {
    return Send(DdiCmdEnumAdapters{{0, DDI_CMD_ENUM_ADAPTERS}, adapter, chars, name, caps, memory});
}

// One row: `edit` alters the default caps, `compat` is the work-around word passed in, `word` is
// the capability word expected back. `vsVersion` is what the in/out vertex shader version must
// hold afterwards, which can differ from the caps.
struct CapsCase {
    const char* what;
    void (*edit)(D9Caps* caps);
    uint32_t compat;
    uint32_t word;
    uint32_t vsVersion;
};
// The default adapter: HAL with rasterization and transform, gamma, anisotropy 16, linear
// and cube mipmaps, shader model 3, textures of any size.
constexpr uint32_t FULL = 0x8000000 | 0x40 | 0x80 | 0x100 | 0x20 | 0x2 | 0x4 | 0x8 | 0x10 | 0x1 | 0x8000 | 0x10000 |
                          0x20000 | 0x40000 | 0x2000000 | 0x4000;
// Each row starts from fresh default caps, so its expected word is FULL minus the bits that one
// change costs. Anisotropy 8 loses only 0x8, for example, while losing anisotropy altogether
// clears 0x2, 0x4 and 0x8 together (mask 0xE).
const CapsCase CAPS_CASES[] = {
    {"everything", [](D9Caps*) {}, 0, FULL, 0xFFFE0300},
    {"anisotropy not reported", [](D9Caps*) {}, 0x10, FULL & ~0xEu, 0xFFFE0300},
    {"anisotropy 8", [](D9Caps* c) { c->maxAnisotropy = 8; }, 0, FULL & ~0x8u, 0xFFFE0300},
    {"no anisotropic minification", [](D9Caps* c) { c->textureFilterCaps &= ~D9_PTFILTERCAPS_MINFANISOTROPIC; }, 0,
     FULL & ~0xEu, 0xFFFE0300},
    {"pixel shader 1.1 and vertex shaders switched off", [](D9Caps*) {}, 0x10800, FULL & ~0x2008000u, 0xFFFE0300},
    {"vertex shaders need pixel shader 1.1", [](D9Caps* c) { c->pixelShaderVersion = 0; }, 0,
     FULL & ~(0x8000u | 0x10000 | 0x20000 | 0x40000 | 0x2000000), 0xFFFE0300},
    {"pixel shader 1.4 only", [](D9Caps* c) { c->pixelShaderVersion = 0xFFFF0104; }, 0,
     FULL & ~(0x20000u | 0x40000), 0xFFFE0300},
    {"forced vertex shader 1.1", [](D9Caps* c) {
         // Both the shader version and hardware transform are taken away, yet the word stays FULL
         // and the version comes back as 1.1: the compat word overrides what the caps say.
         c->vertexShaderVersion = 0;
         c->devCaps &= ~D9_DEVCAPS_HWTRANSFORMANDLIGHT;
     },
     0x4000040, FULL, 0xFFFE0101},
    {"power-of-two textures", [](D9Caps* c) { c->textureCaps = D9_PTEXTURECAPS_POW2; }, 0, FULL & ~0x4000u,
     0xFFFE0300},
    {"power of two unless conditional", [](D9Caps* c) {
         c->textureCaps = D9_PTEXTURECAPS_POW2 | D9_PTEXTURECAPS_NONPOW2CONDITIONAL;
     },
     0, FULL, 0xFFFE0300},
    {"no gamma, no transform", [](D9Caps* c) {
         c->caps2 = 0;
         c->devCaps = D9_DEVCAPS_HWRASTERIZATION;
     },
     0, FULL & ~(0x20u | 0x100), 0xFFFE0300},
};

}  // namespace

TEST_F(Dx9Enum, TheCapabilityWordFollowsCapsAndWorkArounds) {
    for (const CapsCase& c : CAPS_CASES) {
        SCOPED_TRACE(c.what);
        D9Caps caps = D9TestDefaultAdapter(0x1002, 0x7000).caps;
        c.edit(&caps);
        // Seeded from the edited caps because the call reads and may rewrite it; the check below
        // is on the value it leaves behind.
        uint32_t vs = caps.vertexShaderVersion;
        EXPECT_EQ(IDxEnumCapsWord(caps, D9_DEVTYPE_HAL, c.compat, &vs), c.word) << std::hex
                                                                               << IDxEnumCapsWord(caps, D9_DEVTYPE_HAL, c.compat, &vs);
        EXPECT_EQ(vs, c.vsVersion);
    }
}

TEST_F(Dx9Enum, AnAdapterRecordCarriesIdsFlagsLimitsAndTexts) {
    D9TestMachine machine = OneAdapter(0x10DE, 0x031A);  // NVIDIA chip 46
    D9TestAdapter& a = machine.adapters[0];
    // Each 32-bit half packs two 16-bit fields: 0x0006 and 0x000E give 6.14, 0x000A and 0x1620
    // give 10.5664.
    a.identifier.driverVersionHigh = 0x0006000E;  // 6.14.10.5664: inside two rules' windows
    a.identifier.driverVersionLow = 0x000A1620;
    // Chosen below the record's floor of 96 so that the clamp is exercised.
    a.caps.maxVertexShaderConst = 64;
    a.caps.maxTextureBlendStages = 4;
    DxAdapter r = Load(machine);
    EXPECT_EQ(r.vendorId, 0x10DEu);
    EXPECT_EQ(r.deviceId, 0x031Au);
    EXPECT_EQ(r.compatFlags, 0x1400208u | 0x1) << std::hex << r.compatFlags;
    EXPECT_EQ(r.suggestedA, 1u);
    EXPECT_EQ(r.suggestedB, 1u);
    EXPECT_EQ(r.vsConstants, 96u);  // clamped up
    EXPECT_EQ(r.vsSlots, 128u);
    EXPECT_EQ(r.textureStages, 4u);
    EXPECT_EQ(r.caps & 0x1000000, 0x1000000u);
    EXPECT_EQ(std::u16string(r.vendorName), u"NVIDIA");
    EXPECT_EQ(std::u16string(r.driverVersion), u"6.14.10.5664");
    EXPECT_EQ(std::u16string(r.description), u"Stand-in Adapter (DXGI)");  // the information factory's
}

TEST_F(Dx9Enum, AdaptersWithoutHardwareRasterizationAreSkipped) {
    D9TestMachine machine = OneAdapter();
    // Inserted in front so the unusable adapter takes ordinal 0. Record index 0 must then carry
    // ordinal 1, which shows that record indices and Direct3D ordinals are different numberings.
    machine.adapters.insert(machine.adapters.begin(), D9TestDefaultAdapter(0x1002, 0x7001));
    machine.adapters[0].caps.devCaps = 0;
    DxAdapter r = Load(machine);
    EXPECT_EQ(r.ordinal, 1u);
    EXPECT_EQ(IDxEnumAdapterCount(), 1u);
}

// Each row removes or zeroes one source so the next has to answer. The 3 + 2 GiB row would not fit
// in 32 bits, and is held at 0xDFFFFFFF, one byte under 3.5 GiB; with no source at all the result
// is 512 MiB.
TEST_F(Dx9Enum, VideoMemoryComesFromTheFactoryThenTheOlderInterfaceThenADefault) {
    struct Case {
        const char* what;
        bool dxgi;
        uint64_t dedicated, shared;
        uint32_t ddraw;
        uint32_t compat;  // via the device id: Intel chip 26 reports 16 MiB
        uint32_t want;
    } cases[] = {
        {"dedicated plus shared", true, 256u << 20, 64u << 20, 0, 0, 320u << 20},
        {"limited below 3.5 GiB", true, 3ull << 30, 2ull << 30, 0, 0, 0xDFFFFFFF},
        {"no factory entry", false, 0, 0, 96u << 20, 0, 96u << 20},
        {"a factory that says 0", true, 0, 0, 96u << 20, 0, 96u << 20},
        {"nothing answers", false, 0, 0, 0, 0, 0x20000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D9TestMachine machine = OneAdapter();
        machine.adapters[0].hasDxgi = c.dxgi;
        machine.adapters[0].dxgi.dedicatedVideoMemory = c.dedicated;
        machine.adapters[0].dxgi.sharedSystemMemory = c.shared;
        machine.adapters[0].ddrawTotal = c.ddraw;
        EXPECT_EQ(Load(machine).videoMemory, c.want);
        // Drops the binding so the next row's Load starts from the machine it installs, not from
        // this one.
        IDxBindUnload();
    }
    // A work-around overrides whatever was found.
    EXPECT_EQ(Load(OneAdapter(0x8086, 0x7800)).videoMemory, 0x1000000u);
}

// Sample counts 2, 3, 4 and 8 map to bits 0x400, 0x800, 0x1000 and 0x2000. Qualities of the
// non-maskable type matter only when no sample count is supported, which is why the row with {3}
// and 4 qualities yields just 0x800.
TEST_F(Dx9Enum, AntialiasingLevelsFromSampleCountsOrNonMaskableQualities) {
    struct Case {
        const char* what;
        uint32_t vendor;
        std::vector<uint32_t> samples;
        uint32_t qualities;
        uint32_t levels;  // capability bits 0x400..0x2000
        uint32_t nonMaskable;
    } cases[] = {
        {"2, 4 and 8 samples", 0x1002, {2, 4, 8}, 0, 0x400 | 0x1000 | 0x2000, 0},
        {"sample counts win over qualities", 0x1002, {3}, 4, 0x800, 0},
        {"one quality: level 1 only", 0x10DE, {}, 1, 0x400, 1},
        {"other vendors: level 3 needs two qualities", 0x1002, {}, 2, 0x400 | 0x800 | 0x1000, 1},
        {"NVIDIA: level 2 needs two qualities", 0x10DE, {}, 2, 0x400 | 0x800, 1},
        {"NVIDIA: level 3 needs three", 0x10DE, {}, 3, 0x400 | 0x800 | 0x1000, 1},
        {"none", 0x1002, {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D9TestMachine machine = OneAdapter(c.vendor, 0x7000);
        machine.adapters[0].multiSamples = c.samples;
        machine.adapters[0].nonMaskableQualities = c.qualities;
        DxAdapter r = Load(machine);
        EXPECT_EQ(r.caps & 0x3C00, c.levels);
        EXPECT_EQ(r.nonMaskable, c.nonMaskable);
        if (c.nonMaskable) {
            // Level 2 uses quality 1 on NVIDIA and quality 0 elsewhere. A quality index must be
            // below the reported count, so NVIDIA needs two qualities for the level that others
            // reach with one.
            EXPECT_EQ(r.qualityTable[2], c.vendor == 0x10DE ? 1u : 0u);
        }
        IDxBindUnload();
    }
    // A work-around that forbids antialiasing does not probe.
    D9TestMachine machine = OneAdapter(0x10DE, 0x0300);  // chip 46 on a driver in the 0x200 window
    machine.adapters[0].identifier.driverVersionHigh = 0x0006000E;
    machine.adapters[0].identifier.driverVersionLow = 0x000A1620;
    DxAdapter r = Load(machine);
    EXPECT_EQ(r.caps & 0x3C00, 0u);
    // Zero level bits alone could also mean a probe that found nothing; the empty call log shows
    // that none was made.
    EXPECT_TRUE(D9TestCallsStarting("D3D.CheckDeviceMultiSampleType").empty());
}

TEST_F(Dx9Enum, TheProbeDescribesAnAdapterOrSaysWhyNot) {
    // Without the library: no Direct3D.
    EXPECT_EQ(AdapterInfo(0, nullptr, 0, nullptr, nullptr), DDI_RESULT_NO_API);
    D9TestMachine machine = OneAdapter();
    machine.adapters[0].dxgi.dedicatedVideoMemory = 128u << 20;
    D9TestInstall(machine);
    // Room for seven characters and the terminator, so the description has to be cut.
    char16_t name[8];
    uint32_t caps = 0, memory = 0;
    EXPECT_EQ(AdapterInfo(0, name, 8, &caps, &memory), DDI_RESULT_OK);
    EXPECT_EQ(std::u16string(name), u"Stand-i");  // the identifier's description, cut to the buffer
    EXPECT_EQ(caps & 0x80000, 0u);
    EXPECT_EQ(caps & 0x8000000, 0x8000000u);
    EXPECT_EQ(memory, 128u << 20);
    EXPECT_EQ(AdapterInfo(1, nullptr, 0, nullptr, nullptr), DDI_RESULT_NO_DEVICE);
    // A machine whose library has no entry point, or whose entry answers nothing.
    IDxBindUnload();
    machine.exportsCreate = false;
    D9TestInstall(machine);
    EXPECT_EQ(AdapterInfo(0, nullptr, 0, nullptr, nullptr), DDI_RESULT_NO_API);
    // The entry point is restored so that its null answer is the only reason left to fail.
    machine.exportsCreate = true;
    machine.createReturnsNull = true;
    D9TestInstall(machine);
    EXPECT_EQ(AdapterInfo(0, nullptr, 0, nullptr, nullptr), DDI_RESULT_NO_API);
}

TEST_F(Dx9Enum, ModesAreListedInTheDesktopFormat) {
    D9TestInstall(OneAdapter());
    uint32_t width = 0, height = 0, bits = 0, refresh = 0;
    // Writes into the four locals by reference, so the checks after a successful call read that
    // call's mode.
    auto mode = [&](uint32_t adapter, uint32_t index) {
        return Send(DdiCmdEnumModes{{0, DDI_CMD_ENUM_MODES}, adapter, index, &width, &height, &bits, &refresh});
    };
    EXPECT_EQ(mode(0, 2), DDI_RESULT_OK);
    EXPECT_EQ(width, 1920u);
    EXPECT_EQ(height, 1080u);
    EXPECT_EQ(bits, 24u);
    EXPECT_EQ(refresh, 60u);
    // Adapter 0 has three modes, so index 3 is the first past the end. That result differs from
    // the one for a missing adapter, which lets a caller stop listing modes without taking the
    // adapter for lost.
    EXPECT_EQ(mode(0, 3), DDI_RESULT_OUT_OF_RANGE);
    EXPECT_EQ(mode(1, 0), DDI_RESULT_NO_DEVICE);
}
