#include "Base/Rtl/Err.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "Base/Rtl/Str.h"

// The report is written to standard error; the crash log, the system sections and the
// crash window come with the crash reporter.

static const char* s_dialogText[10];
static char16_t s_logDir[260];

void ErrAssertFailed(const char* expression, const char* file, int line) {
    char text[1024];
    int n = snprintf(text, sizeof(text), "Assertion: %s\n%s(%d)\n", expression ? expression : "",
                     file ? file : __FILE__, line);
    if (n > 0) {
        size_t len = (size_t)n < sizeof(text) ? (size_t)n : sizeof(text) - 1;
        ssize_t ignored = write(STDERR_FILENO, text, len);
        (void)ignored;
    }
    _exit(1);
}

void ErrSetDialogText(unsigned index, const char* text) {
    if (index < arrsize(s_dialogText)) s_dialogText[index] = text;
}

void ErrSetLogDir(const char16_t* path) {
    if (s_logDir[0] || !path) return;
    StrCopy(s_logDir, path, arrsize(s_logDir));
}
