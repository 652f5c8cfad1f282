/*
 * Exercises a log that sends each message to the open text files and to in-memory readers, each
 * with its own position. The tests log through the narrow and the wide calls, then read the files
 * back or drain a reader. Files, readers and the clock outlast a single test, so each test closes
 * or destroys what it opened, and the throttle test resets the clock with null.
 */
#include "Base/Rtl/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Base/Rtl/LogTestHooks.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"
#include "support/TempDir.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Widens each char on its own, which is right for ASCII only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Reads every message a reader holds, as "severity:text" lines.
std::string Drain(LogQueue* reader) {
    std::string out;
    uint32_t severity;
    while (const char16_t* text = LogQueueRead(reader, &severity))
        out += std::to_string(severity) + ":" + CallLogUtf8(text) + "\n";
    // The read that finds nothing still writes the severity: 4, one past LOG_FATAL.
    EXPECT_EQ(severity, 4u);
    return out;
}

TEST(Log, FilesReceiveIdenticalLines) {
    CTempDir dir;
    std::string a = dir.Path("log_a.txt"), b = dir.Path("log_b.txt");
    uint32_t first = LogFileOpen(Wide(a).c_str());
    uint32_t second = LogFileOpen(Wide(b).c_str());
    // Ids are positions counted from 1, which leaves 0 to report a file that could not be opened.
    ASSERT_EQ(first, 1u);
    ASSERT_EQ(second, 2u);
    // In the narrow call %s takes narrow text and %S wide text; in the wide call below %s takes
    // wide text.
    LogMsgA(LOG_ERROR, "%s %u%% %S", "disk", 95u, u"full");
    LogFileClose(1);  // the former second file takes position 1
    LogMsg(LOG_DEBUG, u"only %s", u"b");
    LogFileClose(1);
    LogFileClose(1);  // nothing left: ignored
    EXPECT_EQ(ReadFile(a), "Error: disk 95% full\n");
    EXPECT_EQ(ReadFile(b), "Error: disk 95% full\nDebug: only b\n");
    EXPECT_EQ(LogFileOpen(u"/nonexistent/dir/log.txt"), 0u);
}

TEST(Log, ReadersSeeRetainedMessagesInOrder) {
    LogQueue* late = LogQueueCreate(0);
    EXPECT_EQ(Drain(late), "");  // nothing logged since it was created
    LogMsgA(LOG_PERF, "one");
    LogMsg(LOG_FATAL, u"two %s", u"100%");  // arguments holding '%' pass unchanged
    // With 1 the reader starts at the oldest retained message, with 0 only at what is logged after
    // its creation.
    LogQueue* all = LogQueueCreate(1);
    LogMsgA(LOG_DEBUG, "three");
    EXPECT_EQ(Drain(late), "1:one\n3:two 100%\n0:three\n");
    EXPECT_EQ(Drain(all), "1:one\n3:two 100%\n0:three\n");
    LogMsgA(LOG_DEBUG, "four");
    EXPECT_EQ(Drain(all), "0:four\n");
    LogQueueDestroy(all);
    LogQueueDestroy(late);
}

TEST(Log, LongMessagesAreCut) {
    LogQueue* reader = LogQueueCreate(0);
    std::string longText(5000, 'x');
    LogMsgA(LOG_DEBUG, "%s", longText.c_str());
    uint32_t severity;
    const char16_t* text = LogQueueRead(reader, &severity);
    ASSERT_TRUE(text);
    // One place of LOG_MESSAGE_CHARS goes to the terminator.
    EXPECT_EQ(StrLen(text), LOG_MESSAGE_CHARS - 1);
    LogQueueDestroy(reader);
}

TEST(Log, RetainedMessagesAreCappedKeepingTheLatest) {
    LogQueue* reader = LogQueueCreate(0);
    for (uint32_t i = 0; i < LOG_MAX_RETAINED + 10; ++i) LogMsgA(LOG_DEBUG, "%u", i);
    uint32_t severity;
    // The ten messages beyond the cap push out "0" to "9", so an unread reader moves on to "10".
    EXPECT_EQ(CallLogUtf8(LogQueueRead(reader, &severity)), "10");
    LogQueueDestroy(reader);
}

// The clock hook is a plain function, so the time it reports has to live outside the test.
uint32_t s_now;
uint32_t FakeClock() { return s_now; }

TEST(Log, ThrottleDropsRepeatsFromOnePlaceForTenSeconds) {
    LogTestSetClock(FakeClock);
    LogQueue* reader = LogQueueCreate(0);
    // The wrap is 4096 ms away. The second call at +3000 is still before it; the one at +11000
    // reads 6904, so only an unsigned difference gives the true 11 seconds.
    s_now = 0xFFFFF000;  // the clock wraps in between
    // Fixes file and line, so that each call counts as the same place and only the text varies.
    auto here = [](const char16_t* text) { LogMsgOnce(LOG_ERROR, "File.cpp", 10, u"%s", text); };
    here(u"same");
    s_now += 3000;
    here(u"same");                                   // dropped
    LogMsgOnce(LOG_ERROR, "File.cpp", 11, u"same");  // another line: emitted
    here(u"other");                                  // other text: emitted
    s_now += 8000;                                   // 11 s after the first
    here(u"same");
    LogMsgOnceA(LOG_ERROR, "File.cpp", 12, "%s", "narrow");
    // Dropped too: the narrow form is throttled like the wide one.
    LogMsgOnceA(LOG_ERROR, "File.cpp", 12, "%s", "narrow");
    EXPECT_EQ(Drain(reader), "2:same\n2:same\n2:other\n2:same\n2:narrow\n");
    LogQueueDestroy(reader);
    LogTestSetClock(nullptr);
}

TEST(LogDeathTest, BadArgumentsAreFatal) {
    EXPECT_DEATH(LogMsgA(4, "x"), "severity >= 0 && severity < LOG_NUM_LOGTYPES");
    EXPECT_DEATH(LogMsg(LOG_DEBUG, nullptr), "Assertion: format");
    EXPECT_DEATH(LogQueueDestroy(nullptr), "Assertion: logQ");
}

}  // namespace
