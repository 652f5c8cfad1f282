/*
 * Tests the event recorder at two levels. The unit tests append events to an in-memory recorder
 * and check the bytes it writes, or feed hand-built bytes to the header and event readers and
 * check where the cursor stops. The session tests run the real executive in child processes, log
 * the dispatched events as text and compare the log of a recording with that of its replay.
 * Children hand their logs back through files, because nothing they change in memory reaches the
 * parent. Handlers find the current log through s_dispatched, which must be set before a session
 * dispatches anything.
 */
#include "Engine/Event/EvtRec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "support/ByteWriter.h"
#include "support/CallLog.h"
#include "support/CrashRun.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// The recorder and the playback file: the packed form byte for byte, reading it back from
// every truncation, and whole sessions on the real executive that are recorded in one
// process and replayed in another.

namespace {

using Bytes = std::vector<uint8_t>;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

std::u16string Wide(const std::string& text) {
    char16_t wide[1024];
    StrUtf8ToUnicode(wide, text.c_str(), 1024);
    return wide;
}

// A folder named after the test: a death-test child runs the test body again up to its
// statement, and must find the same folder as the parent.
// A folder the test and its children share (see TempRunnerId).
struct TempFolder {
    TempFolder() {
        path = testing::TempDir() + "evtrec_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               TempRunnerId();
        mkdir(path.c_str(), 0700);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

Bytes Le32Bytes(uint32_t v) { return CByteWriter().U32(v).Vec(); }

// Joins the parts in order. A part written as {6} is a vector holding the single byte 6, not six
// zeros, because braces prefer the initializer-list constructor; the hand-built files below depend
// on that.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Eight bytes: four magic characters and the build id with its low byte first. For 38092, which is
// 0x94CC, the last four are CC 94 00 00.
Bytes FileHeader(uint32_t buildId) { return Cat({{'r', 't', 'v', 'e'}, Le32Bytes(buildId)}); }

struct Recorder {
    Recorder(uint32_t limit = EVT_REC_FILE_LIMIT) { EvtRecStart(&rec, u"unused.tve", limit); }
    // A test may have stopped the recorder itself, so EvtRecStop has to accept a second call on
    // the same record.
    ~Recorder() { EvtRecStop(&rec); }
    EvtRec rec{};
};

// Appends an application event {code, target, bytes} + text.
bool AppendApp(EvtRec* rec, uint32_t code, const std::string& text, bool source) {
    Bytes payload = Cat({Le32Bytes(code), Le32Bytes(7), Le32Bytes((uint32_t)text.size()), Bytes(text.begin(), text.end())});
    return EvtRecAppend(rec, EVENT_APP, (uint32_t)payload.size(), payload.data(), source);
}

Bytes Written(EvtRec* rec, const std::string& path) {
    EXPECT_TRUE(EvtRecWriteFile(rec, Wide(path).c_str()));
    std::string text = ReadFile(path);
    return Bytes(text.begin(), text.end());
}

TEST(EvtRec, TheFilePinsEveryEventsBytes) {
    TempFolder folder;
    Recorder r;
    uint32_t elapsed = 16;
    ASSERT_TRUE(EvtRecAppend(&r.rec, EVENT_FRAME, 4, &elapsed, false));
    ASSERT_TRUE(EvtRecAppend(&r.rec, EVENT_AFTER_FRAME, 4, &elapsed, false));
    ASSERT_TRUE(AppendApp(&r.rec, 0x21, "ab", true));
    ASSERT_TRUE(EvtRecAppend(&r.rec, EVENT_QUIT, 0, nullptr, false));
    // A frame and an after-frame tick take 5 bytes each, the application event 3 + 12 + 2.
    EXPECT_EQ(r.rec.bytesUsed, 5u + 5u + 17u + 1u);
    // Each event starts with an id byte whose top bit is the source flag, so the application
    // event, id 36 with the flag set, begins with 0xA4. Its size isn't fixed, so a 16-bit length
    // follows, low byte first: 12 bytes of words and 2 of text give 14, 0. The ticks and the quit
    // event have known sizes and carry no length.
    Bytes want = Cat({FileHeader(38092),
                      {0x01},
                      Le32Bytes(16),
                      {0x02},
                      Le32Bytes(16),
                      {0x80 | 36, 14, 0},
                      Le32Bytes(0x21),
                      Le32Bytes(7),
                      Le32Bytes(2),
                      {'a', 'b'},
                      {0x06}});
    EXPECT_EQ(Written(&r.rec, folder.path + "/a.tve"), want);
}

TEST(EvtRec, ChunksOfAnySizeWriteBackInOrder) {
    TempFolder folder;
    Recorder r;
    std::vector<std::string> texts;
    // With the 12 bytes of words in front, the payloads run from 12 to 20012 bytes, and the last
    // is exactly 8192. Each text repeats its own letter, from 'a' to 'f', so bytes out of order or
    // from a neighbouring event show up in the comparison.
    for (uint32_t size : {8000u, 300u, 9000u, 20000u, 0u, 8180u}) {
        std::string text(size, (char)('a' + texts.size()));
        texts.push_back(text);
        ASSERT_TRUE(AppendApp(&r.rec, (uint32_t)texts.size(), text, false));
    }
    Bytes file = Written(&r.rec, folder.path + "/b.tve");
    const uint8_t* cursor = file.data();
    const uint8_t* end = file.data() + file.size();
    uint32_t buildId = 0;
    ASSERT_TRUE(EvtRecReadHeader(&cursor, end, &buildId));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        uint32_t id = 0, bytes = 0;
        bool source = true;
        const uint8_t* payload = (const uint8_t*)EvtRecNext(&cursor, end, &id, &bytes, &source);
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(id, (uint32_t)EVENT_APP);
        EXPECT_FALSE(source);
        ASSERT_EQ(bytes, 12 + texts[i].size());
        EXPECT_EQ(std::string((const char*)payload + 12, texts[i].size()), texts[i]);
    }
    EXPECT_EQ(cursor, end);
}

TEST(EvtRec, AFullRecorderRefusesAndKeepsWhatFit) {
    // Two frame ticks of 5 bytes fill the limit of 10 exactly, which is still allowed. Refusing
    // the quit event leaves the count at 10 and stops the recorder; EvtRecStop then clears the
    // name and the count.
    Recorder r(10);
    uint32_t elapsed = 1;
    EXPECT_TRUE(EvtRecAppend(&r.rec, EVENT_FRAME, 4, &elapsed, false));
    EXPECT_TRUE(EvtRecAppend(&r.rec, EVENT_FRAME, 4, &elapsed, false));
    EXPECT_FALSE(EvtRecAppend(&r.rec, EVENT_QUIT, 0, nullptr, false));  // would pass the limit by 1
    EXPECT_EQ(r.rec.bytesUsed, 10u);
    EXPECT_EQ(r.rec.state, (uint32_t)EVT_REC_STATE_STOPPED);
    EvtRecStop(&r.rec);
    EXPECT_EQ(r.rec.fileName[0], 0);
    EXPECT_EQ(r.rec.bytesUsed, 0u);
}

TEST(EvtRec, AnUnopenableFileIsReportedAsFalse) {
    Recorder r;
    EXPECT_FALSE(EvtRecWriteFile(&r.rec, u"/nonexistent-folder/a.tve"));
}

TEST(EvtRec, ProgramErrorsAreFatal) {
    Recorder r;
    uint32_t word = 0;
    EXPECT_DEATH(EvtRecAppend(&r.rec, 48, 0, nullptr, false), "Assertion: id < arrsize\\(s_sizeof\\)");
    EXPECT_DEATH(EvtRecAppend(&r.rec, EVENT_FRAME, 8, &word, false),
                 "Assertion: s_sizeof\\[id\\] == \\(unsigned\\)-1 \\|\\| s_sizeof\\[id\\] == bytes");
    EXPECT_DEATH(EvtRecWriteFile(&r.rec, nullptr), "Assertion: filename");
}

TEST(EvtRec, SecretBearingEventsAreNeverRecorded) {
    TempFolder folder;
    Recorder r;
    EvtRecMarkSecretApp(0x5EC);
    ASSERT_TRUE(AppendApp(&r.rec, 0x5EC, "hunter2", false));  // taken, but not kept
    uint32_t typed[3] = {'h', 0, 0};
    EvtRecSecretEntryBegin();
    EvtRecSecretEntryBegin();
    EvtRecSecretEntryEnd();  // entries nest: one is still open
    ASSERT_TRUE(EvtRecAppend(&r.rec, EVENT_CHAR, 12, typed, true));
    ASSERT_TRUE(EvtRecAppend(&r.rec, EVENT_KEY_DOWN, 12, typed, true));
    EXPECT_EQ(r.rec.bytesUsed, 0u);
    EvtRecSecretEntryEnd();
    EvtRecSecretEntryEnd();  // one too many changes nothing
    ASSERT_TRUE(EvtRecAppend(&r.rec, EVENT_CHAR, 12, typed, true));
    ASSERT_TRUE(AppendApp(&r.rec, 0x5ED, "public", false));
    // The character event takes 1 + 12 bytes, the application event 3 for id and length and 12 + 6
    // for its payload. The three withheld events add nothing, though each append returned true.
    EXPECT_EQ(r.rec.bytesUsed, 13u + 3u + 18u);
    Bytes written = Written(&r.rec, folder.path + "/c.tve");
    EXPECT_EQ(std::string(written.begin(), written.end()).find("hunter2"), std::string::npos);
}

// --- Reading -------------------------------------------------------------------------------

// The lines that contain `part`.
std::vector<std::string> Containing(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
}

// Three events: a fixed-size one with the source bit, a variable one, and an empty one.
Bytes ThreeEvents() { return Cat({{0x80 | 1}, Le32Bytes(33), {36, 13, 0}, Le32Bytes(1), Le32Bytes(2), Le32Bytes(1), {'x'}, {6}}); }

TEST(EvtRecRead, EveryTruncationGivesTheWholeEventsBeforeIt) {
    Bytes all = ThreeEvents();
    // The middle event takes 16 bytes: an id byte, a 2-byte length and 13 bytes of payload. The
    // ends are thus 5, 21 and 22.
    const size_t ends[] = {5, 5 + 16, 5 + 16 + 1};  // where each event ends
    for (size_t cut = 0; cut <= all.size(); ++cut) {
        SCOPED_TRACE(cut);
        Bytes part(all.begin(), all.begin() + (ptrdiff_t)cut);
        const uint8_t* cursor = part.data();
        const uint8_t* end = part.data() + part.size();
        size_t events = 0;
        uint32_t id, bytes;
        bool source;
        if (!part.empty()) {
            while (EvtRecNext(&cursor, end, &id, &bytes, &source)) ++events;
        }
        size_t want = 0;
        while (want < 3 && ends[want] <= cut) ++want;
        EXPECT_EQ(events, want);
        if (!part.empty()) {
            // An event cut short must leave the cursor at its first byte. At a cut of 20, for
            // example, one event is read and the cursor stays at 5, since the second ends at 21.
            EXPECT_EQ((size_t)(cursor - part.data()), want ? ends[want - 1] : 0);
        }
    }
}

TEST(EvtRecRead, FieldsComeBackAsRecorded) {
    Bytes all = ThreeEvents();
    const uint8_t* cursor = all.data();
    const uint8_t* end = all.data() + all.size();
    uint32_t id = 0, bytes = 0;
    bool source = false;
    const uint8_t* payload = (const uint8_t*)EvtRecNext(&cursor, end, &id, &bytes, &source);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(bytes, 4u);
    EXPECT_TRUE(source);
    EXPECT_EQ(payload[0], 33);
    payload = (const uint8_t*)EvtRecNext(&cursor, end, &id, &bytes, &source);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(id, 36u);
    EXPECT_EQ(bytes, 13u);
    EXPECT_FALSE(source);
    EXPECT_EQ(payload[12], 'x');
}

TEST(EvtRecRead, AnUnknownIdEndsTheReadingWithALogLine) {
    CLogCapture log;
    // A readable event of 5 bytes comes first, then id 48, which lies outside the size table. The
    // cursor must stop on that id byte, at offset 5, and not move past it.
    Bytes bad = Cat({{0x80 | 1}, Le32Bytes(1), {48}, {1}, Le32Bytes(1)});
    const uint8_t* cursor = bad.data();
    uint32_t id, bytes;
    bool source;
    EXPECT_NE(EvtRecNext(&cursor, bad.data() + bad.size(), &id, &bytes, &source), nullptr);
    EXPECT_EQ(EvtRecNext(&cursor, bad.data() + bad.size(), &id, &bytes, &source), nullptr);
    EXPECT_EQ(cursor, bad.data() + 5);
    EXPECT_EQ(Containing(log.Take(), "invalid"), std::vector<std::string>{"2 Event log file invalid"});
}

struct HeaderCase {
    Bytes bytes;
    bool result;
    uint32_t buildId;  // what is reported, when it is
    size_t moved;      // how far the cursor moves
};

TEST(EvtRecRead, TheHeaderNamesTheBuild) {
    // A false result has two forms. With the right magic and another build, the id is reported and
    // the cursor has moved 8 bytes, so a caller can name the build it found; with a wrong magic or
    // fewer than 8 bytes, the id and the cursor are untouched.
    const HeaderCase cases[] = {
        {FileHeader(38092), true, 38092, 8},
        {FileHeader(38091), false, 38091, 8},  // another build: read, but not this program's
        {Cat({{'r', 't', 'v', 'f'}, Le32Bytes(38092)}), false, 0, 0},
        {Bytes{'r', 't', 'v', 'e', 0xCC, 0x94, 0}, false, 0, 0},
        {Bytes(), false, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        const uint8_t* cursor = c.bytes.data();
        uint32_t buildId = 0;
        EXPECT_EQ(EvtRecReadHeader(&cursor, c.bytes.data() + c.bytes.size(), &buildId), c.result);
        EXPECT_EQ(buildId, c.buildId);
        EXPECT_EQ((size_t)(cursor - c.bytes.data()), c.moved);
    }
}

// --- Sessions on the executive --------------------------------------------------------------

// Every dispatched event of a session as "id:payload bytes in hex", in dispatch order.
std::vector<std::string>* s_dispatched;
// Counts the frames of the session in this process and is never reset, so each session that gets
// as far as OnFrame needs a process of its own.
uint32_t s_frames;

// A frame event with an elapsed value of 16 becomes 1:10000000, as the payload bytes are printed
// in memory order, low byte first. An event without payload ends at the colon.
void LogEvent(const EventRecord* event, const void* payload) {
    std::string line = std::to_string(event->id) + ":";
    char hex[3];
    for (uint32_t i = 0; i < event->bytes; ++i) {
        snprintf(hex, sizeof(hex), "%02x", ((const uint8_t*)payload)[i]);
        line += hex;
    }
    s_dispatched->push_back(line);
}

void OnFrame(const EventRecord* event, const void* payload) {
    LogEvent(event, payload);
    ++s_frames;
    // Posts from the game itself: in a replay the recording brings them, so these drop.
    std::string text = "frame " + std::to_string(s_frames);
    EXPECT_TRUE(EventPost(EventContextGetActive(), 0, 100 + s_frames, text.data(), (uint32_t)text.size()));
    if (s_frames == 2) EventPost(EventContextGetActive(), 0, 0x5EC, "hunter2", 7);
    if (s_frames == 6) EventQuit();
}

void SessionStart(const EventRecord* event, const void* payload) {
    // The start event is logged too. A recording gives it the 3 bytes of "abc", while the playback
    // call passes no such data, so the replay can match only if the file supplies them.
    LogEvent(event, payload);
    EventAddHandler(EVENT_FRAME, OnFrame, 0);
    EventAddHandler(EVENT_AFTER_FRAME, LogEvent, 0);
    EventAddHandler(EVENT_APP, LogEvent, 0);
    EventAddHandler(EVENT_QUIT, LogEvent, 0);
    EventSetFrameRate(200);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST(EvtRecSession, ARecordedSessionReplaysWithTheSameDispatches) {
    TempFolder folder;
    std::string recording = folder.path + "/session.tve";
    std::string recordedLog = folder.path + "/recorded.txt";
    // A start, six frames, a post from each, the secret post and the quit make 15 dispatches; the
    // after-frame ticks have to supply the rest of the 20. The vector lives in the child's block,
    // so it outlasts the shutdown and can still be written out afterwards.
    EXPECT_IN_CHILD({
        std::vector<std::string> dispatched;
        s_dispatched = &dispatched;
        EvtRecMarkSecretApp(0x5EC);
        EventCreate(SessionStart, 3, "abc", Wide(recording).c_str());
        IoWaitForQuit();
        ExeIoShutdown();
        std::ofstream(recordedLog) << Joined(dispatched);
        EXPECT_GE(dispatched.size(), 20u);
    });
    std::string recorded = ReadFile(recordedLog);
    ASSERT_FALSE(recorded.empty());
    std::string file = ReadFile(recording);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file.substr(0, 8), std::string((const char*)FileHeader(BuildGetId()).data(), 8));
    EXPECT_EQ(file.find("hunter2"), std::string::npos);  // the secret post is dispatched, never recorded
    // ec 05 00 00 is 0x5EC with its low byte first. Finding it shows that the secret post was
    // dispatched, without which its absence from the file would prove nothing.
    EXPECT_NE(recorded.find("36:ec050000"), std::string::npos);

    std::string replayedLog = folder.path + "/replayed.txt";
    EXPECT_IN_CHILD({
        std::vector<std::string> dispatched;
        s_dispatched = &dispatched;
        EventCreatePlayback(SessionStart, Wide(recording).c_str());
        IoWaitForQuit();
        ExeIoShutdown();
        std::ofstream(replayedLog) << Joined(dispatched);
    });
    // The replay lacks only the secret event.
    std::string want;
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("36:ec050000", 0) != 0) want += line + "\n";
    EXPECT_EQ(ReadFile(replayedLog), want);
}

struct RefusedCase {
    const char* name;
    Bytes bytes;
    std::string logged;  // after the path
};

TEST(EvtRecSession, ABadPlaybackFileIsRefusedAndLogged) {
    TempFolder folder;
    Bytes frame = Cat({{1}, Le32Bytes(16)});
    const RefusedCase cases[] = {
        {"build", Cat({FileHeader(38091), frame}), "': found 38091, expected 38092"},
        {"magic", Cat({{'r', 't', 'v', 'E'}, Le32Bytes(38092), frame}), "'"},
        {"short", Bytes{'r', 't', 'v', 'e', 0xCC, 0x94}, "'"},
        {"empty", Bytes{}, "'"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.path + "/" + c.name + ".tve";
        WriteFile(path, c.bytes);
        // A lone quote in the table means the file isn't recognised as a playback file and the
        // message ends after the path; any other text belongs to the build id message, which goes
        // on with both ids.
        std::string prefix = c.logged == "'" ? "2 Invalid playback file '" : "2 Incorrect build id for playback file '";
        std::string want = prefix + path + c.logged;
        // A refused file must also end the session by itself: no handler runs that could call
        // EventQuit, and otherwise IoWaitForQuit would not return.
        EXPECT_IN_CHILD({
            std::vector<std::string> dispatched;
            s_dispatched = &dispatched;
            CLogCapture log;
            EventCreatePlayback(SessionStart, Wide(path).c_str());
            IoWaitForQuit();
            ExeIoShutdown();
            EXPECT_TRUE(dispatched.empty());  // not even the start
            EXPECT_EQ(Containing(log.Take(), "playback"), std::vector<std::string>{want});
        });
    }
}

TEST(EvtRecSession, AMissingPlaybackFileIsFatal) {
    // A file that can't be opened ends the process with status 1 and an assertion text, whereas
    // one that opens with a bad header, as above, is logged and the session shuts down normally.
    CrashRun run = CrashRunInChild([] {
        EventCreatePlayback(SessionStart, u"/nonexistent-folder/none.tve");
        IoWaitForQuit();
    });
    EXPECT_TRUE(CrashExitedWith(run, 1)) << run.status;
    EXPECT_NE(run.errors.find("Assertion: Failed to open playback file '/nonexistent-folder/none.tve'"),
              std::string::npos)
        << run.errors;
}

TEST(EvtRecSession, AHeaderOnlyFilePlaysBackNothing) {
    TempFolder folder;
    std::string path = folder.path + "/empty.tve";
    // A valid header with no events behind it. The start handler isn't called either, since the
    // start event too has to come from the file, and no playback message is expected.
    WriteFile(path, FileHeader(BuildGetId()));
    EXPECT_IN_CHILD({
        std::vector<std::string> dispatched;
        s_dispatched = &dispatched;
        CLogCapture log;
        EventCreatePlayback(SessionStart, Wide(path).c_str());
        IoWaitForQuit();
        ExeIoShutdown();
        EXPECT_TRUE(dispatched.empty());
        EXPECT_TRUE(Containing(log.Take(), "playback").empty());
    });
}

}  // namespace
