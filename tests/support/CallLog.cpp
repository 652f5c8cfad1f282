/*
 * Keeps one process-wide list of call strings behind a mutex, appended to and emptied under the
 * lock; the text helpers use no shared state.
 */
#include "support/CallLog.h"

#include <mutex>

static std::mutex s_lock;
static std::vector<std::string> s_calls;

void CallLogAdd(const std::string& call) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_calls.push_back(call);
}

std::vector<std::string> CallLogTake() {
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<std::string> calls;
    // Swapping under the lock reads and clears in one step, so a call added by another thread is
    // never lost between.
    calls.swap(s_calls);
    return calls;
}

std::string CallLogText(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& c : calls) text += c + "\n";
    return text;
}

std::string CallLogUtf8(const char16_t* text) {
    std::string out;
    // A null pointer gives an empty string.
    for (; text && *text; ++text) {
        char16_t c = *text;
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            // For example 0x00E9 becomes 0xC3 0xA9.
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}
