/*
 * Formats messages into fixed-size stack buffers and hands the text to the registered sinks on the
 * calling thread. The file sink is registered with the first open file and removed with the last,
 * and the memory sink likewise follows the queue readers. That sink appends messages to one
 * circular list in which readers are nodes too, so a reader's position is simply its place among
 * the messages. One recursive lock guards the files, the list, the throttle and changes to the
 * sinks.
 */
#include "Base/Rtl/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/LogTestHooks.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"

namespace {

const char* const s_types[LOG_NUM_LOGTYPES] = {"Debug", "Perf", "Error", "Fatal"};
const uint32_t LOG_READER_KIND = LOG_NUM_LOGTYPES;  // marks a reader's place in the list
const uint32_t LOG_THROTTLE_MS = 10000;

// A node of the message list: a message, or a reader's position (kind 4).
struct LogNode {
    LogNode* prev;
    LogNode* next;
    uint32_t kind;          // severity, or LOG_READER_KIND
    uint32_t lastReturned;  // readers: the message right after was returned by the last read
    char16_t text[1];       // messages: the text, allocated to its length
};

struct ThrottleEntry {
    ThrottleEntry* next;
    const char* file;
    int line;
    uint32_t time;
    char16_t text[1];
};

// Recursive because LogFileOpen, LogFileClose and the queue functions call LogAddSink or
// LogRemoveSink while holding it.
std::recursive_mutex s_lock;
std::atomic<LogSink> s_sinks[4];
Array<FILE*> s_files;
// Counts as a reader that has returned nothing, so LogCapRetained can look at the predecessor of
// the first message without a special case.
LogNode s_list = {&s_list, &s_list, LOG_READER_KIND, 0, {0}};  // sentinel
uint32_t s_readers;
uint32_t s_retained;
ThrottleEntry* s_throttle;
uint32_t (*s_clock)() = TimeGetMs;

void LogLink(LogNode* node, LogNode* before) {
    node->next = before;
    node->prev = before->prev;
    before->prev->next = node;
    before->prev = node;
}

void LogUnlink(LogNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
}

void LogFreeMessage(LogNode* node) {
    LogUnlink(node);
    MemFree(node);
    --s_retained;
}

// Frees the messages before the first reader: no reader will read them.
void LogPrune() {
    while (s_list.next != &s_list && s_list.next->kind != LOG_READER_KIND) LogFreeMessage(s_list.next);
}

// Keeps the retained messages bounded: drops the oldest one that no reader holds as the
// text it returned last.
void LogCapRetained() {
    for (LogNode* node = s_list.next; s_retained > LOG_MAX_RETAINED && node != &s_list;) {
        LogNode* next = node->next;
        // A reader that returned a message stands directly before it with lastReturned set, so
        // looking at the predecessor is enough to tell that its text may still be in use.
        if (node->kind != LOG_READER_KIND && !(node->prev->kind == LOG_READER_KIND && node->prev->lastReturned))
            LogFreeMessage(node);
        node = next;
    }
}

void LogMemorySink(uint32_t severity, const char16_t* text) {
    uint32_t chars = StrLen(text);
    // text[1] already has room for the terminator, so only the characters are added: a 5-character
    // text adds 10 bytes.
    LogNode* node = (LogNode*)MEM_ALLOC(sizeof(LogNode) + chars * sizeof(char16_t));
    node->kind = severity;
    node->lastReturned = 0;
    MemCopy(node->text, text, (chars + 1) * sizeof(char16_t));
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    LogLink(node, &s_list);
    ++s_retained;
    LogCapRetained();
}

void LogFileSink(uint32_t severity, const char16_t* text) {
    ASSERT_TEXT(severity < arrsize(s_types), "severity < arrsize(s_types)");
    // Allows three bytes per text character, plus 16 for the severity prefix (7 bytes for "Debug:
    // "), the newline and the terminator.
    char line[LOG_MESSAGE_CHARS * 3 + 16];
    StrPrintfA(line, arrsize(line), "%s: %S\n", s_types[severity], text);
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    for (uint32_t i = 0; i < s_files.Count(); ++i) {
        fputs(line, s_files[i]);
        fflush(s_files[i]);
    }
}

void LogEmit(uint32_t severity, const char16_t* text) {
    // Reads the slots without the lock, which is why they are atomic; the sinks of this file take
    // the lock themselves.
    for (std::atomic<LogSink>& slot : s_sinks)
        if (LogSink sink = slot.load()) sink(severity, text);
}

void LogCheck(uint32_t severity, const void* format) {
    ASSERT(format);
    ASSERT_TEXT(severity < LOG_NUM_LOGTYPES, "severity >= 0 && severity < LOG_NUM_LOGTYPES");
}

// True when the throttle drops the message.
bool LogThrottled(const char* file, int line, const char16_t* text) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    uint32_t now = s_clock();
    // Entries are appended in time order, so expired ones are at the front. The unsigned
    // difference survives a wrap of the clock: from 0xFFFFF000 to 0x2000 is 12288 ms, which has
    // expired.
    while (s_throttle && now - s_throttle->time >= LOG_THROTTLE_MS) {
        ThrottleEntry* old = s_throttle;
        s_throttle = old->next;
        MemFree(old);
    }
    ThrottleEntry** tail = &s_throttle;
    for (ThrottleEntry* e = s_throttle; e; e = e->next) {
        // Compares the file by address, so callers must pass a lasting string such as __FILE__. A
        // repeat does not renew the entry's time: a text let through at 5000 is dropped at 14999
        // and passes again at 15000.
        if (e->file == file && e->line == line && !StrCmp(e->text, text)) return true;
        tail = &e->next;
    }
    uint32_t chars = StrLen(text);
    ThrottleEntry* e = (ThrottleEntry*)MEM_ALLOC(sizeof(ThrottleEntry) + chars * sizeof(char16_t));
    *e = ThrottleEntry{nullptr, file, line, now, {0}};
    MemCopy(e->text, text, (chars + 1) * sizeof(char16_t));
    *tail = e;
    return false;
}

// `out` must have room for LOG_MESSAGE_CHARS characters. The text is formatted narrow first and
// then widened.
void LogFormatA(char16_t* out, const char* format, va_list args) {
    char text[LOG_MESSAGE_CHARS];
    StrPrintfVA(text, arrsize(text), format, args);
    OsStrToUnicode(out, text, LOG_MESSAGE_CHARS);
}

}  // namespace

void LogAddSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    for (std::atomic<LogSink>& slot : s_sinks) {
        if (!slot.load()) {
            slot.store(sink);
            return;
        }
    }
}

void LogRemoveSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    // Clears every slot that holds the sink, so one call undoes repeated adds.
    for (std::atomic<LogSink>& slot : s_sinks)
        if (slot.load() == sink) slot.store(nullptr);
}

void LogMsgA(uint32_t severity, const char* format, ...) {
    LogCheck(severity, format);
    char16_t text[LOG_MESSAGE_CHARS];
    va_list args;
    va_start(args, format);
    LogFormatA(text, format, args);
    va_end(args);
    LogEmit(severity, text);
}

void LogMsgV(uint32_t severity, const char16_t* format, va_list args) {
    LogCheck(severity, format);
    char16_t text[LOG_MESSAGE_CHARS];
    StrPrintfV(text, arrsize(text), format, args);
    LogEmit(severity, text);
}

void LogMsg(uint32_t severity, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    LogMsgV(severity, format, args);
    va_end(args);
}

void LogMsgOnceA(uint32_t severity, const char* file, int line, const char* format, ...) {
    LogCheck(severity, format);
    char16_t text[LOG_MESSAGE_CHARS];
    va_list args;
    va_start(args, format);
    LogFormatA(text, format, args);
    va_end(args);
    // The throttle test also records a new text, so it must run exactly once per message.
    if (!LogThrottled(file, line, text)) LogEmit(severity, text);
}

void LogMsgOnce(uint32_t severity, const char* file, int line, const char16_t* format, ...) {
    LogCheck(severity, format);
    char16_t text[LOG_MESSAGE_CHARS];
    va_list args;
    va_start(args, format);
    StrPrintfV(text, arrsize(text), format, args);
    va_end(args);
    if (!LogThrottled(file, line, text)) LogEmit(severity, text);
}

uint32_t LogFileOpen(const char16_t* path) {
    char name[260 * 3];
    OsStrToAnsi(name, path, arrsize(name));
    FILE* f = fopen(name, "w");
    if (!f) return 0;
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (!s_files.Count()) LogAddSink(LogFileSink);
    // The handle is the index plus one, leaving 0 to report that the file could not be opened.
    return s_files.Add(f) + 1;
}

void LogFileClose(uint32_t index) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    if (index < 1 || index > s_files.Count()) return;
    FILE* f = s_files[index - 1];
    s_files.RemoveSwap(index - 1);
    fclose(f);
    if (!s_files.Count()) LogRemoveSink(LogFileSink);
}

LogQueue* LogQueueCreate(uint32_t flags) {
    LogNode* reader = (LogNode*)MEM_ALLOC_ZERO(sizeof(LogNode));
    reader->kind = LOG_READER_KIND;
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    // With bit 0 set the reader starts ahead of the oldest retained message and sees the backlog;
    // otherwise it starts at the tail and sees only what is logged later.
    LogLink(reader, (flags & 1) ? s_list.next : &s_list);
    // Messages are kept in memory only while a reader exists.
    if (!s_readers++) LogAddSink(LogMemorySink);
    return (LogQueue*)reader;
}

// Returns the next message, or null with severity LOG_NUM_LOGTYPES when there is none. The text
// stays valid until this reader reads again or is destroyed. With the list R a b, the first read
// returns a and leaves R before it; the second skips a, returns b and leaves a R b, after which a
// is freed unless another reader stands before it.
const char16_t* LogQueueRead(LogQueue* logQ, uint32_t* severity) {
    LogNode* reader = (LogNode*)logQ;
    ASSERT(logQ);
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    LogNode* found = nullptr;
    for (LogNode* node = reader->next; node != &s_list; node = node->next) {
        if (node->kind == LOG_READER_KIND) continue;
        // The first message after the reader is the one it returned last time; it is skipped once.
        if (reader->lastReturned) {
            reader->lastReturned = 0;
            continue;
        }
        found = node;
        break;
    }
    LogUnlink(reader);
    // The reader goes before the found message, not past it, since LogPrune frees whatever
    // precedes the first reader. With nothing found it moves to the tail and gives up its last
    // text.
    LogLink(reader, found ? found : &s_list);
    reader->lastReturned = found ? 1 : 0;
    LogPrune();
    if (severity) *severity = found ? found->kind : LOG_NUM_LOGTYPES;
    return found ? found->text : nullptr;
}

void LogQueueDestroy(LogQueue* logQ) {
    ASSERT(logQ);
    LogNode* reader = (LogNode*)logQ;
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    LogUnlink(reader);
    MemFree(reader);
    // The departing reader may have been the one holding back old messages; when it was the last
    // reader, this empties the list.
    LogPrune();
    if (!--s_readers) LogRemoveSink(LogMemorySink);
}

void LogTestSetClock(uint32_t (*clock)()) {
    std::lock_guard<std::recursive_mutex> lock(s_lock);
    // Null brings back the real clock.
    s_clock = clock ? clock : TimeGetMs;
}
