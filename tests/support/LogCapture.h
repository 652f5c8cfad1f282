// Keeps every log message written while the object lives, as "<severity> <text>" lines in
// UTF-8. One capture at a time (the log's sinks carry no context); any thread may log.
#pragma once

#include "Base/Rtl/Log.h"
#include "support/CallLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

class CLogCapture {
public:
    CLogCapture() {
        std::lock_guard<std::mutex> lock(Mutex());
        if (Current()) ADD_FAILURE() << "two log captures at once";
        Current() = this;
        LogAddSink(Sink);
    }
    ~CLogCapture() {
        LogRemoveSink(Sink);
        std::lock_guard<std::mutex> lock(Mutex());
        Current() = nullptr;
    }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> lock(Mutex());
        return m_lines;
    }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }
    // True when some line contains `part`.
    bool Contains(const std::string& part) const {
        std::lock_guard<std::mutex> lock(Mutex());
        return ContainsLocked(part);
    }
    // Waits until some line contains `part`, logged by any thread; false when none did
    // within the limit.
    bool WaitFor(const std::string& part, std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
        std::unique_lock<std::mutex> lock(Mutex());
        return Logged().wait_for(lock, limit, [&] { return ContainsLocked(part); });
    }

private:
    bool ContainsLocked(const std::string& part) const {
        for (const std::string& line : m_lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    static std::mutex& Mutex() {
        static std::mutex s_mutex;
        return s_mutex;
    }
    static std::condition_variable& Logged() {
        static std::condition_variable s_logged;
        return s_logged;
    }
    static CLogCapture*& Current() {
        static CLogCapture* s_current = nullptr;
        return s_current;
    }
    static void Sink(uint32_t severity, const char16_t* text) {
        std::lock_guard<std::mutex> lock(Mutex());
        if (!Current()) return;
        Current()->m_lines.push_back(std::to_string(severity) + " " + CallLogUtf8(text));
        Logged().notify_all();
    }

    std::vector<std::string> m_lines;
};
