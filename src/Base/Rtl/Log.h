// The log: short messages of four severities from any thread, each handed as one line of
// 16-bit text to up to four sinks. Two sinks are built in: the log-file sink writes every
// message to each open log file, the memory sink keeps messages for readers such as the
// crash report. Secrets (passwords, keys, tokens) are never logged: callers pass none.
#pragma once

#include <cstdarg>
#include <cstdint>

enum LogSeverity : uint32_t { LOG_DEBUG = 0, LOG_PERF = 1, LOG_ERROR = 2, LOG_FATAL = 3, LOG_NUM_LOGTYPES };

// Characters of one message, terminator included; longer messages are cut.
constexpr uint32_t LOG_MESSAGE_CHARS = 1024;
// Messages retained for readers at most; beyond it the oldest unread ones are dropped.
constexpr uint32_t LOG_MAX_RETAINED = 4096;

struct LogQueue;
typedef void (*LogSink)(uint32_t severity, const char16_t* text);  // text valid during the call

// Formats into at most 1023 characters and hands the text to every sink. Any thread.
void LogMsgA(uint32_t severity, const char* format, ...);
void LogMsg(uint32_t severity, const char16_t* format, ...);
void LogMsgV(uint32_t severity, const char16_t* format, va_list args);
// The same, but a message already logged from the same file and line with the same text
// within the last 10 seconds is dropped. `file` is compared as a pointer.
void LogMsgOnceA(uint32_t severity, const char* file, int line, const char* format, ...);
void LogMsgOnce(uint32_t severity, const char* file, int line, const char16_t* format, ...);

#define LOG_ONCE(severity, format, ...) LogMsgOnce((severity), __FILE__, __LINE__, (format), ##__VA_ARGS__)
#define LOG_ONCE_A(severity, format, ...) LogMsgOnceA((severity), __FILE__, __LINE__, (format), ##__VA_ARGS__)

// Sink slots: a registration takes the first free slot of four (none free: dropped).
void LogAddSink(LogSink sink);
void LogRemoveSink(LogSink sink);

// Opens a log file, created or emptied; returns its 1-based position, or 0 when it cannot
// be opened. Closing moves the last file into the closed one's position.
uint32_t LogFileOpen(const char16_t* path);
void LogFileClose(uint32_t index);  // an index outside 1..count does nothing

// A reader over the retained messages: flag bit 0 starts before the oldest one, else only
// messages logged from now on are read. A read returns the next message and its severity,
// or null and severity 4; the text stays valid until the reader's next read or its close.
LogQueue* LogQueueCreate(uint32_t flags);
const char16_t* LogQueueRead(LogQueue* reader, uint32_t* severity);
void LogQueueDestroy(LogQueue* reader);
