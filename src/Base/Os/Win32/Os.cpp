#include "Base/Os/Win32/Os.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

static Array<char16_t> s_commandLine;
static char16_t s_userDataDir[260];
static std::mutex s_userDataLock;

static bool OsArgNeedsQuotes(const char* arg) {
    if (!*arg) return true;
    for (; *arg; ++arg)
        if (*arg == ' ' || *arg == '\t') return true;
    return false;
}

// glibc hands argc and argv to the functions of .init_array, so the command line is
// captured before any other static initialiser may ask for it.
static void OsCaptureCommandLine(int argc, char** argv, char**) {
    s_commandLine.Free();
    for (int i = 0; i < argc; ++i) {
        bool quote = OsArgNeedsQuotes(argv[i]);
        if (i) s_commandLine.Add(u' ');
        if (quote) s_commandLine.Add(u'"');
        uint32_t bytes = StrLenA(argv[i]) + 1;
        uint32_t at = s_commandLine.Count();
        s_commandLine.SetCount(at + bytes);
        uint32_t n = StrUtf8ToUnicode(s_commandLine.Ptr() + at, argv[i], bytes);
        s_commandLine.SetCount(at + n);
        if (quote) s_commandLine.Add(u'"');
    }
    s_commandLine.Add(0);
}

__attribute__((section(".init_array"), used)) static void (*s_captureCommandLine)(int, char**,
                                                                                  char**) = OsCaptureCommandLine;

const char16_t* OsGetCommandLine() { return s_commandLine.Count() ? s_commandLine.Ptr() : u""; }

void OsTestSetCommandLine(const char16_t* commandLine) {
    s_commandLine.Free();
    s_commandLine.SetCount(StrLen(commandLine) + 1);
    StrCopy(s_commandLine.Ptr(), commandLine, s_commandLine.Count());
}

void OsSetUserDataDir(const char16_t* path) {
    std::lock_guard<std::mutex> lock(s_userDataLock);
    if (s_userDataDir[0]) return;
    StrCopy(s_userDataDir, path, arrsize(s_userDataDir));
    PathCreateDirectory(s_userDataDir, PATH_CREATE_PARENTS);
}

void OsGetUserDataDir(uint32_t chars, char16_t* dst) {
    std::lock_guard<std::mutex> lock(s_userDataLock);
    if (!s_userDataDir[0]) {
        PathGetExeDir(s_userDataDir, arrsize(s_userDataDir));
        PathCreateDirectory(s_userDataDir, PATH_CREATE_PARENTS);
    }
    StrCopy(dst, s_userDataDir, chars);
}

uint32_t OsGetUserLanguage() {
    // The locale's language from LANG; everything not listed is English.
    const char* lang = getenv("LC_ALL");
    if (!lang || !*lang) lang = getenv("LC_MESSAGES");
    if (!lang || !*lang) lang = getenv("LANG");
    if (!lang) return 0;
    struct Map {
        const char* prefix;
        uint32_t language;
    };
    static const Map MAP[] = {
        {"ko", 1},    {"fr", 2},    {"de", 3},    {"it", 4}, {"es", 5}, {"ca", 5}, {"eu", 5},  {"gl", 5},
        {"zh_TW", 6}, {"zh_HK", 6}, {"zh_MO", 6}, {"zh", 7}, {"ja", 8}, {"pl", 9}, {"ru", 10},
    };
    for (const Map& m : MAP)
        if (!StrCmpA(lang, m.prefix, StrLenA(m.prefix))) return m.language;
    return 0;
}

bool OsIsDebuggerPresent() {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool traced = false;
    while (fgets(line, sizeof(line), f)) {
        if (!StrCmpA(line, "TracerPid:", 10)) {
            traced = StrToIntA(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    fclose(f);
    return traced;
}

void NoOp() {}
