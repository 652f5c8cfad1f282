// The other process of the single-instance tests.
//   own NAME           takes the guard, prints "owned", then prints "asked" each time a
//                      later start asks it; ends when its standard input closes
//   wait NAME WAIT_MS  a later start with the given bound; exit code 10 × result + failed
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base/Os/Win32/OsSingleInstance.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Rtl/Str.h"

static void Say(const char* line) {
    ssize_t ignored = write(STDOUT_FILENO, line, strlen(line));
    (void)ignored;
}

static void SayAsked(bool) { Say("asked\n"); }

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    char16_t name[256];
    StrUtf8ToUnicode(name, argv[2], 256);
    uint32_t failed = 0;
    if (!strcmp(argv[1], "own")) {
        OsTestSetSingleInstanceAskProc(SayAsked);
        if (OsSingleInstanceWait(name, &failed) != 0) return 3;
        Say("owned\n");
        char c;
        while (read(STDIN_FILENO, &c, 1) > 0) {
        }
        return 0;
    }
    if (!strcmp(argv[1], "wait") && argc == 4) {
        OsTestSetSingleInstanceWaitMs((uint32_t)strtoul(argv[3], nullptr, 10));
        uint32_t result = OsSingleInstanceWait(name, &failed);
        return (int)(result * 10 + failed);
    }
    return 2;
}
