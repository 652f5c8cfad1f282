// Fatal assertions. Every checked condition of the program ends here when it fails:
// the failure is reported with its expression text, source file and line, and the
// process ends with exit code 1. Checks are never compiled out.
// Any thread may fail an assertion; the report runs on the failing thread.
#pragma once

// Never returns. A null file stands for this module's own source file.
[[noreturn]] void ErrAssertFailed(const char* expression, const char* file, int line);

// The ten texts of the crash-report window; indexes 10 and above are ignored.
void ErrSetDialogText(unsigned index, const char* text);

// Sets the folder of the crash dump once; later calls change nothing.
void ErrSetLogDir(const char16_t* path);

// The condition's own text is the message, so keep it spelled as the report should read.
#define ASSERT(cond)                                             \
    do {                                                         \
        if (!(cond)) ErrAssertFailed(#cond, __FILE__, __LINE__); \
    } while (0)

// For a message that is not the condition's text.
#define ASSERT_TEXT(cond, text)                                 \
    do {                                                        \
        if (!(cond)) ErrAssertFailed(text, __FILE__, __LINE__); \
    } while (0)

// The default branch of a switch that must match one of its cases.
#define FATAL_SWITCH(var) ErrAssertFailed("No valid case for switch variable '" #var "'", __FILE__, __LINE__)

#define arrsize(a) (sizeof(a) / sizeof((a)[0]))
