// The crash dialog's texts and its entry. There is no native dialog yet: the entry names
// the failure on standard error, where the report's kind and position can be seen.
#include <unistd.h>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

static const char* s_dialogText[10];
static char s_replyAddress[128];

void ErrSetDialogText(unsigned index, const char* text) {
    if (index < arrsize(s_dialogText)) s_dialogText[index] = text;
}

void ErrSetReportSender(const char16_t* address) {
    if (address) OsStrToAnsi(s_replyAddress, address, arrsize(s_replyAddress));
}

int ErrShowCrashDialog(const char*, const char* kind, const char* file, int line, uint32_t, const char*) {
    char text[1024];
    uint32_t n = StrPrintfA(text, arrsize(text), "Crash report (%s): %s(%d)\n", kind, file, line);
    ssize_t ignored = write(STDERR_FILENO, text, n);
    (void)ignored;
    return 0;
}
