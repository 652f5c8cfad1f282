// The hardware self-test and the message that ends the program when it fails. The work
// is a fixed chain of double-precision arithmetic over a 4 MB buffer whose every result
// feeds the next indices, so one wrong bit anywhere changes every later seed; each page's
// seed after each pass is compared with the seed a correct machine gets.
#include <cmath>
#include <sys/mman.h>
#include <unistd.h>

#include "Base/Os/Win32/OsSelfTestInternal.h"
#include "Base/Os/Win32/OsSelfTestTestHooks.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Os/Win32/OsTime.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Platform/Window/Window.h"

using namespace IOs;

static double* s_buffer;
static uint32_t s_page;
static uint32_t s_pass = 0xFFFFFFFF;  // starts with the fill
static uint32_t s_seeds[OS_SELF_TEST_PAGES];
static bool s_failed;
static uint32_t s_stepsDone;
static uint32_t s_msSpent;
static const uint32_t* s_expectedSeeds = OS_SELF_TEST_SEEDS;

static char s_appCaption[256] = "The application";

// Reserved and committed at once; the system takes it back when the process ends.
static double* OsSelfTestCommit() {
    size_t bytes = (size_t)OS_SELF_TEST_PAGES * OS_SELF_TEST_PAGE_DOUBLES * sizeof(double);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) MemOutOfMemory(__FILE__, __LINE__);
    return (double*)p;
}

// The upper half of a double's bits: sign, exponent and the top of the mantissa.
static uint32_t OsSelfTestHigh(double value) {
    uint64_t bits;
    MemCopy(&bits, &value, sizeof(bits));
    return (uint32_t)(bits >> 32);
}

// One pass over a page. The indices come from the seed and the values just read, so a
// wrong result also sends the work elsewhere. No step multiplies into an addition, so no
// compiler can fuse one into a multiply-add and change the seeds; without x87 code every
// build and every x86-64 machine computes the same doubles.
static uint32_t OsSelfTestRunPage(double* page, uint32_t seed) {
    constexpr uint32_t MASK = OS_SELF_TEST_PAGE_DOUBLES - 1;
    for (uint32_t n = 0; n < OS_SELF_TEST_ITERATIONS; ++n) {
        uint32_t t = seed + 0x10293841;
        uint32_t i1 = t & MASK;
        t *= OsSelfTestHigh(page[i1]);
        uint32_t i2 = t & MASK;
        t ^= OsSelfTestHigh(page[i2]);
        uint32_t i3 = t & MASK;
        t -= OsSelfTestHigh(page[i3]);
        uint32_t i4 = t & MASK;
        seed = t;

        page[i1] = page[i2] + page[i1];
        page[i2] = page[i3] + page[i2];
        page[i3] = 2 * page[i3];
        double y = page[i4] + page[i1];
        page[i4] = y;
        double z = (page[i1] * page[i2]) / (y + ((page[i1] + page[i2]) + page[i3]));
        // A correct machine never makes an infinity here (it needs at most a few rounds);
        // a faulty one may, and an infinity is kept rather than looped on for ever: the
        // seeds catch it.
        while (z > 4294967295.0 && !std::isinf(z)) z *= 1.0 / 65536.0;
        page[i4] = z;
    }
    return seed;
}

static void OsSelfTestStep() {
    double* page = s_buffer + (size_t)s_page * OS_SELF_TEST_PAGE_DOUBLES;
    if (s_pass >= OS_SELF_TEST_PASSES) {
        for (uint32_t i = 0; i < OS_SELF_TEST_PAGE_DOUBLES; ++i) page[i] = i + 1.0;
        if (++s_page < OS_SELF_TEST_PAGES) return;
        s_page = 0;
        s_pass = 0;
        MemZero(s_seeds, sizeof(s_seeds));
        return;
    }
    s_seeds[s_page] = OsSelfTestRunPage(page, s_seeds[s_page]);
    if (s_seeds[s_page] != s_expectedSeeds[s_pass]) {
        s_failed = true;
        return;
    }
    if (++s_page < OS_SELF_TEST_PAGES) return;
    s_page = 0;
    ++s_pass;
}

// Milliseconds of the monotonic clock. Differences count the millisecond boundaries
// crossed, so calls shorter than a millisecond still add up to the time they took.
static uint32_t OsSelfTestClockMs() { return (uint32_t)OsTimeCounterToMs(OsTimeGetCounter()); }

bool OsHardwareSelfTest(uint32_t budgetMs) {
    if (s_failed) return false;
    if (!s_buffer) s_buffer = OsSelfTestCommit();
    uint64_t steps = OS_SELF_TEST_MIN_STEPS;
    if (s_msSpent) {
        steps = (uint64_t)budgetMs * s_stepsDone / s_msSpent;
        if (steps < OS_SELF_TEST_MIN_STEPS) steps = OS_SELF_TEST_MIN_STEPS;
        if (steps > 0xFFFFFFFF) steps = 0xFFFFFFFF;
    }
    uint32_t startMs = OsSelfTestClockMs();
    uint32_t done = 0;
    while (done < steps && !s_failed) {
        OsSelfTestStep();
        ++done;
    }
    uint32_t ms = OsSelfTestClockMs() - startMs;
    if (s_stepsDone > 0xFFFFFFFF - done || s_msSpent > 0xFFFFFFFF - ms) {
        s_stepsDone = done;
        s_msSpent = ms;
    } else {
        s_stepsDone += done;
        s_msSpent += ms;
    }
    return !s_failed;
}

void OsSetAppCaption(const char* name) {
    ASSERT(name);
    StrCopyA(s_appCaption, name, arrsize(s_appCaption));
}

void OsFatalHardwareError() {
    char text[512];
    StrPrintfA(text, arrsize(text),
               "%s detected a possible hardware malfunction. This may be due to a faulty or overheating "
               "processor or memory chip. The application will now terminate.",
               s_appCaption);
    LogMsgA(LOG_FATAL, "%s", text);
    // Where a message box would show it: its caption, then the text.
    char shown[arrsize(s_appCaption) + arrsize(text) + 2];
    uint32_t n = StrPrintfA(shown, arrsize(shown), "%s\n%s\n", s_appCaption, text);
    for (const char* p = shown; n;) {
        ssize_t written = write(STDERR_FILENO, p, n);
        if (written <= 0) break;
        p += written;
        n -= (uint32_t)written;
    }
    // The player is told in a box of its own, above a full-screen game window.
    WindowHideTopMost();
    OsWindowMessageBox(nullptr, s_appCaption, text);
    // The machine is not to be trusted with exit-time clean-up, nor is a leak report
    // of a program stopped mid-frame of any use.
    MemSkipLeakReport();
    _exit(1);
}

void OsSelfTestGetState(OsSelfTestState* out) {
    out->page = s_page;
    out->pass = s_pass;
    out->stepsDone = s_stepsDone;
    out->msSpent = s_msSpent;
    out->failed = s_failed;
}

void OsSelfTestSetTotals(uint32_t stepsDone, uint32_t msSpent) {
    s_stepsDone = stepsDone;
    s_msSpent = msSpent;
}

double* OsSelfTestGetBuffer() { return s_buffer; }

void OsSelfTestSetExpectedSeeds(const uint32_t* seeds) { s_expectedSeeds = seeds ? seeds : OS_SELF_TEST_SEEDS; }
