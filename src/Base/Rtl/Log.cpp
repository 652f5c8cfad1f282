#include "Base/Rtl/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

// Log files only for now; the readers keep nothing until the memory sink is in place.

static const char* const s_types[LOG_NUM_LOGTYPES] = {"Debug", "Perf", "Error", "Fatal"};
static std::recursive_mutex s_lock;
static std::vector<FILE*> s_files;

struct LogQueue {
    uint32_t flags;
};

static void LogEmit(uint32_t severity, const char16_t* text) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (s_files.empty()) return;
    char line[4096];
    StrPrintfA(line, arrsize(line), "%s: %S\n", s_types[severity], text);
    for (FILE* f : s_files) {
        fputs(line, f);
        fflush(f);
    }
}

void LogMsgA(uint32_t severity, const char* format, ...) {
    ASSERT(format);
    ASSERT_TEXT(severity < LOG_NUM_LOGTYPES, "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    char text[1024];
    va_list args;
    va_start(args, format);
    StrPrintfVA(text, arrsize(text), format, args);
    va_end(args);
    char16_t wide[1024];
    OsStrToUnicode(wide, text, arrsize(wide));
    LogEmit(severity, wide);
}

void LogMsgV(uint32_t severity, const char16_t* format, va_list args) {
    ASSERT(format);
    ASSERT_TEXT(severity < LOG_NUM_LOGTYPES, "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    char16_t text[1024];
    StrPrintfV(text, arrsize(text), format, args);
    LogEmit(severity, text);
}

void LogMsg(uint32_t severity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogMsgV(severity, format, args);
    va_end(args);
}

uint32_t LogFileOpen(const char16_t* path) {
    char name[1040];
    OsStrToAnsi(name, path, arrsize(name));
    FILE* f = fopen(name, "w");
    if (!f) return 0;
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    s_files.push_back(f);
    return (uint32_t)s_files.size();
}

void LogFileClose(uint32_t index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (index < 1 || index > s_files.size()) return;
    FILE* f = s_files[index - 1];
    s_files[index - 1] = s_files.back();
    s_files.pop_back();
    fclose(f);
}

LogQueue* LogQueueCreate(uint32_t flags) { return new LogQueue{flags}; }

const char16_t* LogQueueRead(LogQueue*, uint32_t* severity) {
    if (severity) *severity = LOG_NUM_LOGTYPES;
    return nullptr;
}

void LogQueueDestroy(LogQueue* reader) {
    ASSERT_TEXT(reader, "logQ");
    delete reader;
}
