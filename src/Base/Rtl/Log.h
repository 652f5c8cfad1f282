// The log: short messages of four severities from any thread, each handed as one line of
// 16-bit text to the open log files and to the in-memory readers.
#pragma once

#include <cstdarg>
#include <cstdint>

enum LogSeverity : uint32_t { LOG_DEBUG = 0, LOG_PERF = 1, LOG_ERROR = 2, LOG_FATAL = 3, LOG_NUM_LOGTYPES };

struct LogQueue;

// Formats into at most 1023 characters and hands the text to every sink.
void LogMsgA(uint32_t severity, const char* format, ...);
void LogMsg(uint32_t severity, const char16_t* format, ...);
void LogMsgV(uint32_t severity, const char16_t* format, va_list args);

// A 1-based index of the opened file, or 0 when it cannot be opened.
uint32_t LogFileOpen(const char16_t* path);
void LogFileClose(uint32_t index);  // an index outside 1..count does nothing

// A reader over the retained messages: flag bit 0 starts before the oldest one, else only
// messages logged from now on are read. The returned text lives until the next read.
LogQueue* LogQueueCreate(uint32_t flags);
const char16_t* LogQueueRead(LogQueue* reader, uint32_t* severity);  // null and 4 when none
void LogQueueDestroy(LogQueue* reader);
