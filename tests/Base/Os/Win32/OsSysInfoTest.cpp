#include "Base/Os/Win32/OsSysInfo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "Base/Os/Win32/OsSelfTestInternal.h"
#include "Base/Os/Win32/OsSelfTestTestHooks.h"
#include "Base/Os/Win32/OsWindowTestHooks.h"
#include "support/InChild.h"

using namespace IOs;

// The record's fields at the offsets the reports read them from.
struct FieldCase {
    const char* name;
    size_t offset;
    size_t size;
    size_t wantOffset;
    size_t wantSize;
};
#define FIELD(f, off, bytes) \
    { #f, offsetof(OsSysInfo, f), sizeof(OsSysInfo::f), off, bytes }
const FieldCase FIELD_CASES[] = {
    FIELD(version, 0, 1),
    FIELD(size, 2, 2),
    FIELD(logicalProcessors, 4, 2),
    FIELD(processorFeatures, 6, 2),
    FIELD(processorMhz, 8, 2),
    FIELD(processorSignature, 10, 2),
    FIELD(processorVendor, 12, 12),
    FIELD(osMajor, 24, 1),
    FIELD(osMinor, 25, 1),
    FIELD(osBuild, 28, 4),
    FIELD(physicalMemoryMb, 32, 4),
    FIELD(directXLevel, 36, 2),
    FIELD(graphicsDeviceId, 40, 4),
    FIELD(graphicsVendorId, 44, 4),
    FIELD(videoMemoryMb, 48, 4),
    FIELD(graphicsDescription, 52, 64),
    FIELD(graphicsDriverVersion, 116, 20),
    FIELD(soundDeviceName, 136, 24),
    FIELD(soundDriverName, 160, 16),
    FIELD(soundSettings, 176, 4),
};
#undef FIELD

// A text field's bytes: the text, then zeros to the field's size.
static std::vector<uint8_t> TextField(const char* text, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    memcpy(bytes.data(), text, strlen(text) < size ? strlen(text) : size);
    return bytes;
}

static std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const std::vector<uint8_t>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

static std::vector<uint8_t> RecordBytes() {
    OsSysInfo info;
    OsGetSystemInfo(&info);
    std::vector<uint8_t> bytes(sizeof(info));
    memcpy(bytes.data(), &info, sizeof(info));
    return bytes;
}

TEST(OsSysInfo, FillsWhatTheCrashReportReads) {
    OsSysInfo info;
    memset(&info, 0xCD, sizeof(info));
    OsGetSystemInfo(&info);
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.size, 180);
    EXPECT_EQ(info.logicalProcessors, (uint16_t)sysconf(_SC_NPROCESSORS_ONLN));
    for (char c : info.processorVendor) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << (int)c;
    EXPECT_NE(info.processorSignature, 0);
    EXPECT_LT(info.processorSignature, 0x1000);
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    char* end = nullptr;
    EXPECT_EQ(info.osMajor, strtoul(names.release, &end, 10));
    EXPECT_EQ(info.osMinor, strtoul(end + 1, nullptr, 10));
    struct sysinfo si;
    ASSERT_EQ(sysinfo(&si), 0);
    EXPECT_EQ(info.physicalMemoryMb, (uint64_t)si.totalram * si.mem_unit >> 20);
    EXPECT_EQ(info.directXLevel, 0);
    // Fields the crash report does not read stay 0 until their sources hand them in.
    EXPECT_EQ(info.graphicsVendorId, 0u);
    EXPECT_EQ(info.soundSettings, 0u);
}

TEST(OsSysInfo, ReportsTheProcessorsFeatures) {
    OsSysInfo info;
    OsGetSystemInfo(&info);
    // Every x86-64 processor has these.
    for (uint16_t feature : {OS_CPU_CMOV, OS_CPU_MMX, OS_CPU_SSE, OS_CPU_SSE2, OS_CPU_TSC}) {
        SCOPED_TRACE(feature);
        EXPECT_TRUE(info.processorFeatures & feature);
    }
    if (memcmp(info.processorVendor, "AuthenticAMD", 12) != 0) {
        EXPECT_FALSE(info.processorFeatures & OS_CPU_3DNOW);
    }
    EXPECT_EQ(info.processorFeatures & 0xFC00, 0);
    // Measured, since the counter exists; how fast is not this test's business.
    EXPECT_NE(info.processorMhz, 0);
}

TEST(OsSysInfo, KeepsTheReportsLayout) {
    for (const FieldCase& c : FIELD_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.offset, c.wantOffset);
        EXPECT_EQ(c.size, c.wantSize);
    }
    std::vector<uint8_t> bytes = RecordBytes();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{3, 0, 180, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 36, bytes.begin() + 40), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(OsSysInfo, CarriesTheDeviceValuesHandedIn) {
    EXPECT_IN_CHILD({
        OsSetGraphicsInfo(0x10DE, 0x2484, 8192, "NVIDIA GeForce RTX 3070", 0x001F00000F000E27ull);
        OsSetSoundInfo("Speakers", "alsa", 1, 2, 3);
        std::vector<uint8_t> bytes = RecordBytes();
        std::vector<uint8_t> want = Concat({
            {0x84, 0x24, 0, 0},  // device id
            {0xDE, 0x10, 0, 0},  // vendor id
            {0x00, 0x20, 0, 0},  // video memory in MB
            TextField("NVIDIA GeForce RTX 3070", 64),
            TextField("31.0.3840.3623", 20),
            TextField("Speakers", 24),
            TextField("alsa", 16),
            {0x13, 0x00, 0x02, 0x00},  // 3 | ((1 | 2 << 12) << 4)
        });
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()), want);

        // Graphics again: the sound values stay.
        OsSetGraphicsInfo(1, 2, 3, nullptr, 0);
        bytes = RecordBytes();
        want = Concat({{2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0},
                       TextField("", 64),
                       TextField("0.0.0.0", 20),
                       TextField("Speakers", 24),
                       TextField("alsa", 16),
                       {0x13, 0x00, 0x02, 0x00}});
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.end()), want);
    });
}

TEST(OsSysInfo, CutsDeviceTextsToTheirFields) {
    EXPECT_IN_CHILD({
        std::string longText(100, 'x');
        OsSetGraphicsInfo(0, 0, 0, longText.c_str(), 0xFFFFFFFFFFFFFFFFull);
        OsSetSoundInfo(longText.c_str(), longText.c_str(), 0, 0, 0);
        OsSysInfo info;
        OsGetSystemInfo(&info);
        // A text as long as its field fills it without a terminator.
        EXPECT_EQ(std::string(info.graphicsDescription, 64), std::string(64, 'x'));
        EXPECT_EQ(std::string(info.soundDeviceName, 24), std::string(24, 'x'));
        EXPECT_EQ(std::string(info.soundDriverName, 16), std::string(16, 'x'));
        // The driver version keeps 16 characters: the field stays terminated.
        EXPECT_EQ(std::string(info.graphicsDriverVersion, 20), std::string("65535.65535.6553\0\0\0\0", 20));
    });
}

// Sets the locale variables for one test and puts back what was there.
class OsLocale : public testing::Test {
protected:
    static constexpr const char* VARIABLES[] = {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};
    void SetUp() override {
        for (const char* v : VARIABLES) {
            const char* value = getenv(v);
            m_saved.emplace_back(value != nullptr, value ? value : "");
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < m_saved.size(); ++i)
            Set(VARIABLES[i], m_saved[i].first ? m_saved[i].second.c_str() : nullptr);
    }
    static void Set(const char* variable, const char* value) {
        if (value) setenv(variable, value, 1);
        else unsetenv(variable);
    }
    static void SetAll(const char* all, const char* messages, const char* ctype, const char* lang) {
        Set("LC_ALL", all);
        Set("LC_MESSAGES", messages);
        Set("LC_CTYPE", ctype);
        Set("LANG", lang);
    }
    std::vector<std::pair<bool, std::string>> m_saved;
};

// One locale (in LANG) through the three questions.
struct LocaleCase {
    const char* lang;  // null: unset
    uint32_t language;
    uint32_t codePageClass;
    int32_t countryGroup;
};
// clang-format off
const LocaleCase LOCALE_CASES[] = {
    {"ko_KR.UTF-8",   1,  2,  1},
    {"fr_FR.UTF-8",   2,  1, -1},
    {"fr_CA.UTF-8",   2,  1,  0},
    {"de_DE@euro",    3,  1, -1},
    {"it_IT",         4,  1, -1},
    {"es_ES.UTF-8",   5,  1, -1},
    {"es_419",        5,  1, -1},  // a territory of three digits
    {"es_PR",         5,  1,  0},
    {"ca_ES",         5,  1, -1},
    {"eu_ES",         5,  1, -1},
    {"gl_ES",         5,  1, -1},
    {"zh_TW.UTF-8",   6,  3, -1},
    {"zh_HK",         6,  3, -1},
    {"zh_MO",         6,  3, -1},
    {"zh_CN.GB18030", 7,  4, -1},
    {"zh_SG",         7,  4, -1},
    {"zh",            0,  0, -1},
    {"zh_MY",         0,  0, -1},
    {"ja_JP.UTF-8",   8,  5, -1},
    {"pl_PL",         9,  6, -1},
    {"cs_CZ",         0,  6, -1},
    {"ru_RU.KOI8-R", 10,  7, -1},
    {"uk_UA",         0,  7, -1},
    {"en_US.UTF-8",   0,  1,  0},
    {"en_GB",         0,  1, -1},
    {"el_GR",         0,  0, -1},
    {"kok_IN",        0,  0, -1},  // Konkani, not Korean
    {"ko_kr",         1,  2, -1},  // no territory
    {"C.UTF-8",       0,  1, -1},
    {"POSIX",         0,  1, -1},
    {"",              0,  1, -1},
    {nullptr,         0,  1, -1},
    {"Korean",        0,  1, -1},  // no locale name: the C locale
};
// clang-format on

TEST_F(OsLocale, AnswersFromTheLocale) {
    for (const LocaleCase& c : LOCALE_CASES) {
        SCOPED_TRACE(c.lang ? c.lang : "(unset)");
        SetAll(nullptr, nullptr, nullptr, c.lang);
        EXPECT_EQ(OsGetUserLanguage(), c.language);
        EXPECT_EQ(OsGetCodePageClass(), c.codePageClass);
        EXPECT_EQ(OsGetCountryGroup(), c.countryGroup);
    }
}

// Which variable each question reads.
struct PrecedenceCase {
    const char* all;
    const char* messages;
    const char* ctype;
    const char* lang;
    uint32_t language;
    uint32_t codePageClass;
    int32_t countryGroup;
};
const PrecedenceCase PRECEDENCE_CASES[] = {
    {"fr_CA", "de_DE", "ru_RU", "ko_KR", 2, 1, 0},   // LC_ALL above all
    {"", "de_DE", "ru_RU", "ko_KR", 3, 7, -1},       // an empty value is unset
    {nullptr, "ko_KR", "ja_JP", "en_US", 1, 5, 1},   // the category above LANG
    {nullptr, nullptr, "zh_TW", "it_IT", 4, 3, -1},  // messages from LANG
    {nullptr, "zh_TW", nullptr, "en_US", 6, 1, -1},  // the code page from LANG
};

TEST_F(OsLocale, ReadsEachCategorysVariables) {
    for (const PrecedenceCase& c : PRECEDENCE_CASES) {
        SCOPED_TRACE(testing::Message() << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
                                        << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-"));
        SetAll(c.all, c.messages, c.ctype, c.lang);
        EXPECT_EQ(OsGetUserLanguage(), c.language);
        EXPECT_EQ(OsGetCodePageClass(), c.codePageClass);
        EXPECT_EQ(OsGetCountryGroup(), c.countryGroup);
    }
}

// Runs exactly `steps` steps (at least 10) in one call of the self-test.
static bool RunSteps(uint32_t steps) {
    OsSelfTestSetTotals(steps, 1);
    return OsHardwareSelfTest(1);
}

static OsSelfTestState SelfTestState() {
    OsSelfTestState state;
    OsSelfTestGetState(&state);
    return state;
}

constexpr uint32_t CYCLE_STEPS = OS_SELF_TEST_PAGES + OS_SELF_TEST_PASSES * OS_SELF_TEST_PAGES;

TEST(OsSelfTest, KeepsTheKnownSeeds) {
    const std::pair<uint32_t, uint32_t> KNOWN[] = {
        {0, 0x4C3CDF18}, {1, 0x8DCF1A5B}, {2, 0x14E7F9A7}, {3, 0x5E5CF95F}, {1023, 0xDE704B71},
    };
    for (const auto& [pass, seed] : KNOWN) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(OS_SELF_TEST_SEEDS[pass], seed);
    }
}

TEST(OsSelfTest, FirstCallFillsThePagesAndStartsThePasses) {
    for (uint32_t budget : {0u, 5u, 100000u}) {
        SCOPED_TRACE(budget);
        EXPECT_IN_CHILD({
            EXPECT_EQ(OsSelfTestGetBuffer(), nullptr);
            EXPECT_TRUE(OsHardwareSelfTest(budget));
            OsSelfTestState state = SelfTestState();
            EXPECT_EQ(state.stepsDone, 10u);
            EXPECT_EQ(state.pass, 0u);
            EXPECT_EQ(state.page, 2u);
            // The last page is filled and not yet worked on.
            const double* last = OsSelfTestGetBuffer() + 7 * OS_SELF_TEST_PAGE_DOUBLES;
            for (uint32_t i : {0u, 1u, 4660u, 65535u}) EXPECT_EQ(last[i], i + 1.0);
        });
    }
}

TEST(OsSelfTest, TimesItsSteps) {
    struct StepsCase {
        uint32_t stepsDone, msSpent, budgetMs;
        uint32_t wantSteps;  // steps the call runs
        uint32_t wantTotal;  // steps done afterwards
    };
    const StepsCase CASES[] = {
        {1000, 100, 5, 50, 1050},
        {1000, 100, 0, 10, 1010},             // at least 10
        {0, 0, 100000, 10, 10},               // nothing measured yet
        {0xFFFFFFFA, 0xFFFFFF00, 1, 10, 10},  // the totals start over from this call's
    };
    EXPECT_IN_CHILD({
        EXPECT_TRUE(OsHardwareSelfTest(1));  // past the fill, so every step below is a pass step
        for (const StepsCase& c : CASES) {
            SCOPED_TRACE(c.wantTotal);
            OsSelfTestState before = SelfTestState();
            OsSelfTestSetTotals(c.stepsDone, c.msSpent);
            EXPECT_TRUE(OsHardwareSelfTest(c.budgetMs));
            OsSelfTestState after = SelfTestState();
            EXPECT_EQ(after.stepsDone, c.wantTotal);
            uint32_t stepsBefore = before.pass * OS_SELF_TEST_PAGES + before.page;
            uint32_t stepsAfter = after.pass * OS_SELF_TEST_PAGES + after.page;
            EXPECT_EQ(stepsAfter - stepsBefore, c.wantSteps);
        }
    });
}

TEST(OsSelfTest, PassesWholeCyclesOnThisMachine) {
    EXPECT_IN_CHILD({
        for (uint32_t cycle = 0; cycle < 2; ++cycle) {
            SCOPED_TRACE(cycle);
            EXPECT_TRUE(RunSteps(CYCLE_STEPS));
            // Every pass done: the next step fills page 0 again.
            OsSelfTestState state = SelfTestState();
            EXPECT_EQ(state.pass, OS_SELF_TEST_PASSES);
            EXPECT_EQ(state.page, 0u);
            EXPECT_FALSE(state.failed);
        }
        EXPECT_TRUE(RunSteps(10));
    });
}

TEST(OsSelfTest, FailsOnAWrongSeedForGood) {
    for (uint32_t pass : {0u, 3u, 1023u}) {
        SCOPED_TRACE(pass);
        EXPECT_IN_CHILD({
            std::vector<uint32_t> seeds(OS_SELF_TEST_SEEDS, OS_SELF_TEST_SEEDS + OS_SELF_TEST_PASSES);
            seeds[pass] ^= 0x00010000;
            OsSelfTestSetExpectedSeeds(seeds.data());
            // Fills, every page of the passes before, and page 0 of this pass.
            uint32_t wantSteps = OS_SELF_TEST_PAGES + pass * OS_SELF_TEST_PAGES + 1;
            EXPECT_FALSE(RunSteps(wantSteps < 10 ? 10 : wantSteps));
            OsSelfTestState state = SelfTestState();
            EXPECT_TRUE(state.failed);
            EXPECT_EQ(state.pass, pass);
            EXPECT_EQ(state.page, 0u);
            EXPECT_EQ(state.stepsDone - (wantSteps < 10 ? 10 : wantSteps), wantSteps);  // stopped at once
            // Sticky, even with the right seeds back.
            OsSelfTestSetExpectedSeeds(nullptr);
            EXPECT_FALSE(OsHardwareSelfTest(5));
            EXPECT_EQ(SelfTestState().stepsDone, state.stepsDone);
        });
    }
}

TEST(OsSelfTest, FailsWhenMemoryChanges) {
    struct FlipCase {
        uint32_t page, index, bit;
    };
    // The seeds are built from the upper halves of the values, where every flip shows. A
    // flip in the lowest mantissa bits can be rounded away by the arithmetic before it
    // reaches them, so those are not promised.
    const FlipCase FLIPS[] = {
        {2, 0, 32},      // the lowest bit read, on a page not yet worked on
        {0, 12345, 51},  // the top mantissa bit, on a page just worked on
        {7, 65535, 62},  // the exponent's top bit
        {1, 1, 63},      // the sign
    };
    for (const FlipCase& f : FLIPS) {
        SCOPED_TRACE(testing::Message() << f.page << ":" << f.index << ":" << f.bit);
        EXPECT_IN_CHILD({
            EXPECT_TRUE(OsHardwareSelfTest(1));
            double* value = OsSelfTestGetBuffer() + f.page * OS_SELF_TEST_PAGE_DOUBLES + f.index;
            uint64_t bits;
            memcpy(&bits, value, sizeof(bits));
            bits ^= 1ull << f.bit;
            memcpy(value, &bits, sizeof(bits));
            EXPECT_FALSE(RunSteps(CYCLE_STEPS - 10));
        });
    }
}

TEST(OsSelfTest, FatalErrorNamesTheApplication) {
    struct CaptionCase {
        const char* caption;  // null: never set
        const char* wantName;
    };
    const std::string longName(300, 'x');
    const std::string cutName(255, 'x');
    const CaptionCase CASES[] = {
        {nullptr, "The application"},
        {"Torvane", "Torvane"},
        {longName.c_str(), cutName.c_str()},
    };
    for (const CaptionCase& c : CASES) {
        SCOPED_TRACE(c.wantName);
        std::string text = std::string(c.wantName) +
                           " detected a possible hardware malfunction\\. This may be due to a faulty or overheating "
                           "processor or memory chip\\. The application will now terminate\\.";
        // On the error output, then in its message box (captured here) before the end.
        std::string want = "^" + std::string(c.wantName) + "\n" + text + "\nbox " + c.wantName + ": " + text + "\n$";
        EXPECT_EXIT(
            {
                if (c.caption) OsSetAppCaption(c.caption);
                OsWindowTestSetMessageBoxProc(
                    [](const char* caption, const char* shown) { fprintf(stderr, "box %s: %s\n", caption, shown); });
                OsFatalHardwareError();
            },
            testing::ExitedWithCode(1), want);
    }
}
