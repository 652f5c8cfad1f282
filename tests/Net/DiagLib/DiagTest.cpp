/*
 * Checks the network diagnostics at three levels: DiagExecRun with real shell commands, whole runs
 * that end in a log file, and the dialog state fed with messages by hand. In a whole run MapHosts
 * first points the lookups, the address query and the command runner at local replacements; then
 * the run starts, reports its progress to a listener, and the log text is compared. The cancel
 * tests play the dialog's thread: they press the button, then take posted messages and hand them
 * to the state until it has ended. The runner and the test share the s_ variables within one child
 * process.
 */
#include "Net/DiagLib/DiagLib.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Net/DiagLib/DiagInternal.h"
#include "Net/DiagLib/DiagTestHooks.h"
#include "support/InChild.h"
#include "support/Loopback.h"
#include "support/TempDir.h"

// The diagnostics on the real executive: child processes, the report of a whole run with
// an injected command runner and hosts mapped to loopback, the cancel, and the dialog's
// modes. The executive lives once per process, so runs go in children.

namespace {

using namespace IDiag;

// Reads without taking the text's lock, so call it only once DiagExecRun has returned or its
// thread is joined.
std::string Text(DiagText* text) { return std::string(text->text.Ptr(), text->text.Count()); }

// A file that cannot be opened gives an empty string, so a missing log shows up as missing text in
// the caller's checks.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Widens char by char without decoding, which is right for ASCII paths, host names and port
// numbers only.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Waits, bounded, until `done` holds; false when it never did.
template <typename Done>
bool WaitFor(Done done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The condition is tested before the clock, so it runs at least once. Callers rely on its side
    // effects too: some drain the dialog's messages in it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// --- Child processes ---------------------------------------------------------------------------

TEST(DiagExec, OutputErrorsAndTheExitCodeAreReported) {
    DiagText out;
    const char* argv[] = {"sh", "-c", "printf 'one\\ntwo\\n'; printf 'err\\n' >&2; printf tail; exit 3", nullptr};
    DiagExecRun(argv, &out, -1);
    std::string text = Text(&out);
    // The echoed command is the arguments joined by spaces, without quoting. The \\n here is a
    // backslash and an n, which the shell's printf turns into a line end; the echo still shows the
    // two characters.
    const std::string command = "sh -c printf 'one\\ntwo\\n'; printf 'err\\n' >&2; printf tail; exit 3";
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("*--> " + command + " <--*\n", 0), 0u) << text;
    EXPECT_NE(text.find("one\ntwo\n"), std::string::npos) << text;
    // Standard output and standard error arrive through separate pipes, so the place of this line
    // among the others is not fixed and only its presence is checked.
    EXPECT_NE(text.find("err\n"), std::string::npos) << text;
    // No line end is added after unfinished output: the exit code report follows "tail" directly.
    EXPECT_NE(text.find("tail'" + command + "' exit code 3"), std::string::npos) << text;
}

// An unfinished last line waits for the end of all output: written when its own pipe closes,
// it would run into the other pipe's next line.
TEST(DiagExec, AnUnfinishedLineWaitsForTheEndOfAllOutput) {
    DiagText out;
    // The shell closes its standard output after "tail" while standard error stays open. Starting
    // /bin/true then takes some time, so the reader can notice the closed pipe before "err" is
    // written.
    const char* argv[] = {"sh", "-c", "printf tail; exec >&-; /bin/true; printf 'err\\n' >&2; exit 3", nullptr};
    DiagExecRun(argv, &out, -1);
    std::string text = Text(&out);
    const std::string command = "sh -c printf tail; exec >&-; /bin/true; printf 'err\\n' >&2; exit 3";
    // "err" comes before "tail" although it was printed later, because "tail" has no line end and
    // is held back. The whole text is compared, so nothing else may slip in.
    EXPECT_EQ(text, "*--> " + command + " <--*\nerr\ntail'" + command + "' exit code 3");
}

TEST(DiagExec, ArgumentsReachTheProgramUntouched) {
    DiagText out;
    // The program printf repeats its format for each remaining argument, so every argument comes
    // back followed by a bar. A shell in between would have run $(echo no) and `id` and split at
    // the semicolon. Exit code 0 adds no report after the output.
    const char* argv[] = {"printf", "%s|", "a b", "$(echo no)", ";false", "`id`", nullptr};
    DiagExecRun(argv, &out, -1);
    EXPECT_EQ(Text(&out), "*--> printf %s| a b $(echo no) ;false `id` <--*\na b|$(echo no)|;false|`id`|");
}

TEST(DiagExec, LongOutputWithoutLineEndsArrivesWhole) {
    DiagText out;
    const char* argv[] = {"sh", "-c", "head -c 20000 /dev/zero | tr '\\000' x", nullptr};
    DiagExecRun(argv, &out, -1);
    std::string text = Text(&out);
    // The first line end closes the echoed command, so what follows it is the program's output
    // alone. If that line end is at index 50, a text of 20051 characters leaves 20051 - 50 - 1 =
    // 20000.
    EXPECT_EQ(text.size() - text.find('\n') - 1, 20000u);
}

TEST(DiagExec, AProgramThatCannotStartIsReported) {
    DiagText out;
    const char* argv[] = {"no-such-program-of-torvane", nullptr};
    DiagExecRun(argv, &out, -1);
    // 2 is ENOENT, and the next line is the system's text for it. No exit code is reported, since
    // no program ran.
    EXPECT_EQ(Text(&out), "*--> no-such-program-of-torvane <--*\nExec() failed 2\nNo such file or directory");
}

struct CancelCase {
    const char* name;
    const char* script;
};

TEST(DiagExec, TheCancelEndsTheProcessWithoutSayingItFailedToEnd) {
    const CancelCase cases[] = {
        {"running", "echo started; exec sleep 60"},
        {"output closed", "echo started; exec >&- 2>&-; sleep 60"},  // still runs without pipes
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cancel is signalled by making this descriptor readable. EFD_CLOEXEC keeps the
        // started program from inheriting it.
        int cancelFd = eventfd(0, EFD_CLOEXEC);
        DiagText out;
        const char* argv[] = {"sh", "-c", c.script, nullptr};
        // DiagExecRun blocks until the process is over, so it needs a thread of its own while the
        // test watches the output and cancels.
        std::thread run([&] { DiagExecRun(argv, &out, cancelFd); });
        EXPECT_TRUE(WaitFor([&] {
            // The run is still appending on its thread, so the text is read here under its lock.
            std::lock_guard<std::mutex> hold(out.lock);
            return std::string(out.text.Ptr(), out.text.Count()).find("started\n") != std::string::npos;
        }));
        // An eventfd takes exactly an eight-byte counter; adding 1 makes it readable.
        uint64_t one = 1;
        EXPECT_EQ(write(cancelFd, &one, sizeof(one)), 8);
        // The run uses both the descriptor and the text, so it must be over before the one is
        // closed and the other read.
        run.join();
        close(cancelFd);
        std::string text = Text(&out);
        EXPECT_EQ(text.find("failed to end"), std::string::npos) << text;
        // A cancelled process is reported with exit code 1, the same form as a program that failed
        // by itself.
        EXPECT_NE(text.find("' exit code 1"), std::string::npos) << text;
    }
}

// --- Whole runs --------------------------------------------------------------------------------

std::mutex s_lock;
std::vector<std::string> s_commands;  // every argument vector the runner got, joined by '|'
bool s_runnerWaits;                   // "ss" waits for the cancel
bool s_runnerEntered;

// Takes the place of starting programs in whole runs. What it writes lands in the report below the
// echoed command, and its result is treated as the exit code: 0 adds nothing, 2 gives "exit code
// 2".
int32_t Runner(const char* const* argv, DiagText* out) {
    std::string joined;
    // The bar keeps arguments apart: {"ss", "-tan", null} becomes "ss|-tan", which the comparisons
    // below expect.
    for (const char* const* a = argv; *a; ++a) joined += (a == argv ? "" : "|") + std::string(*a);
    {
        // The cancel test polls s_runnerEntered from its own thread, hence the lock. It is
        // released before the wait below; held through it, it would block that poll until the wait
        // timed out.
        std::lock_guard<std::mutex> hold(s_lock);
        s_commands.push_back(joined);
        if (joined == "ss|-tan") s_runnerEntered = true;
    }
    if (joined == "ip|addr") DiagTestWrite(out, "1: lo: <LOOPBACK,UP>\n");
    if (joined == "ss|-tan") {
        DiagTestWrite(out, "State Recv-Q Send-Q\n");
        // Returns 1 when the cancel came and 0 when the 60 seconds ran out, so the exit code in
        // the log tells which of the two happened.
        if (s_runnerWaits) return DiagTestWaitCancel(60000) ? 1 : 0;
    }
    // Comparing with a std::string compares the characters, not the pointers. The vector is
    // {"tracepath", "-n", address}, so argv[2] is the address traced.
    if (argv[0] == std::string("tracepath")) {
        DiagTestWrite(out, " 1:  ");
        DiagTestWrite(out, argv[2]);
        DiagTestWrite(out, "\n");
        return 2;
    }
    return 0;
}

// A web server that answers one request with `reply` and closes.
struct FakeWeb {
    explicit FakeWeb(std::string reply) {
        // The thread starts in the constructor's body, when the listener and the request string
        // already exist. The reply is captured by value because the parameter is gone once the
        // constructor returns.
        thread = std::thread([this, reply] {
            int fd = listener.Accept();
            if (fd < 0) return;
            char buffer[1024];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends its headers. If the peer closes early, the reply is still sent.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
                if (n <= 0) break;
                request.append(buffer, (size_t)n);
            }
            LoopbackSendAll(fd, reply.data(), reply.size());
            close(fd);
        });
    }
    // Joining waits until a client has been answered or Accept has failed. It comes before the
    // members are destroyed, as the thread uses the listener and the request.
    ~FakeWeb() { thread.join(); }
    LoopbackListener listener;
    std::string request;
    std::thread thread;
};

// The address is held in network byte order, hence htonl: 0x7F000001 is 127.0.0.1.
const ExeAddr LOOPBACK = {EXE_ADDR_FAMILY_IPV4, 0, htonl(0x7F000001), {}};

// Maps the test hosts: the address server to the web server's port, servers 0 and 1 to
// loopback, server 2 to nothing, server 3 and the trace host to two loopback addresses.
std::u16string s_addressServer;
const char16_t* const SERVERS[4] = {u"diag.test", u"file.test", u"auth.test", u"gate.test"};

void MapHosts(uint16_t webPort) {
    // The port is part of the server's name here, while the override below is for the bare name.
    // The string is static so that the pointer given to DiagTestSetHosts stays valid after this
    // function returns.
    s_addressServer = u"whatismyaddress.test:" + Wide(std::to_string(webPort));
    ExeTestSetHostOverride(u"whatismyaddress.test", &LOOPBACK, 1);
    ExeTestSetHostOverride(u"diag.test", &LOOPBACK, 1);
    ExeTestSetHostOverride(u"file.test", &LOOPBACK, 1);
    ExeTestSetHostOverride(u"auth.test", nullptr, 0);
    ExeAddr two[2] = {LOOPBACK, LOOPBACK};
    two[1].address = htonl(0x7F000002);
    ExeTestSetHostOverride(u"gate.test", two, 2);
    ExeTestSetHostOverride(u"trace.test", two, 2);
    DiagTestSetHosts(s_addressServer.c_str(), SERVERS, u"trace.test");
    DiagTestSetRunner(Runner);
}

// A log the test and its children share (see TempRunnerId).
std::string LogPath(const char* name) { return testing::TempDir() + "diag_" + name + "_" + TempRunnerId() + ".log"; }

TEST(DiagRun, AWholeRunWithoutAScreenWritesTheReport) {
    std::string log = LogPath("whole");
    EXPECT_IN_CHILD({
        setenv("SDL_VIDEODRIVER", "dummy", 1);  // nobody to see a dialog: the run goes on without one
        FakeWeb web("HTTP/1.1 200 OK\r\n\r\n<html><BODY>203.0.113.7</Body></html>");
        MapHosts(web.listener.port);
        EXPECT_EQ(DiagRun(Wide(log).c_str()), DIAG_RESULT_NONE);
        EXPECT_EQ(web.request, "GET /index.html HTTP/1.1\r\nHost: whatismyaddress.test\r\n\r\n");
        ExeIoShutdown();
    });
    std::string text = ReadFile(log);
    unlink(log.c_str());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const std::string rule(78, '=');
    EXPECT_EQ(text.rfind("Ostrelan diagnostic utility [38092]\n\nWindows version: ", 0), 0u) << text;
    // The gaps between these parts hold what differs from run to run: the seconds taken and the
    // results of the connection attempts.
    const std::vector<std::string> inOrder = {
        "\n\n" + rule + "\n= Gathering adapter settings\n" + rule +
            "\n*--> ip addr <--*\n1: lo: <LOOPBACK,UP>\n"
            "Completed in ",
        " seconds\n\n\n" + rule + "\n= Detecting network connections\n" + rule +
            "\n*--> ss -tan <--*\nState Recv-Q Send-Q\nCompleted in ",
        "= Discovering external address\n" + rule + "\n203.0.113.7\n\nCompleted in ",
        "= Checking server connectivity\n" + rule + "\ndiag.test\n",
        "file.test\n",
        "auth.test - address lookup failed\ngate.test\n",
        "= Tracing network paths\n" + rule +
            "\n*--> tracepath -n 127.0.0.1 <--*\n 1:  127.0.0.1\n"
            "'tracepath -n 127.0.0.1' exit code 2*--> tracepath -n 127.0.0.2 <--*\n 1:  127.0.0.2\n"
            "'tracepath -n 127.0.0.2' exit code 2Completed in ",
        "= Running DirectX diagnostic\n" + rule + "\nDirectX diagnostic is not available on this system\n",
        "\n\n" + rule + "\n= Result\n" + rule + "\nTest complete\n<EOF>\n",
    };
    // Each search starts behind the previous match, so a part that occurs only earlier counts as
    // missing. After a miss the position stays, and the later parts are still checked.
    size_t at = 0;
    for (const std::string& part : inOrder) {
        size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order:\n" << part << "\n--- in:\n" << text;
        if (found != std::string::npos) at = found + part.size();
    }
    // The expected ending is 21 characters long: 1 + 13 + 1 + 5 + 1. Nothing may follow the end
    // mark.
    EXPECT_EQ(text.substr(text.size() - 21), "\nTest complete\n<EOF>\n");
    // Each address of a looked-up server is tried on both ports.
    for (const char* line : {"      127.0.0.1:6112 - connect ", "        127.0.0.1:80 - connect ",
                             "      127.0.0.2:6112 - connect ", "        127.0.0.2:80 - connect "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

struct WebCase {
    const char* reply;  // null: nothing listens
    const char* want;
};

TEST(DiagRun, TheAddressQueryReadsTheBodyOrSaysWhatFailed) {
    const WebCase cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n<body>198.51.100.1</body>", "\n198.51.100.1\n\nCompleted in "},
        {"HTTP/1.1 200 OK\r\n\r\n<p>no body here</p>", "\nInvalid http response\nCompleted in "},
        {nullptr, "\nConnect failed\nCompleted in "},
    };
    for (const WebCase& c : cases) {
        SCOPED_TRACE(c.want);
        std::string log = LogPath("web");
        EXPECT_IN_CHILD({
            uint16_t port;
            FakeWeb* web = nullptr;
            LoopbackRefusingPort refusing;
            if (c.reply) {
                // Created only when there is a reply to give: its destructor waits for a
                // connection, and with the refusing port none would come.
                web = new FakeWeb(c.reply);
                port = web->listener.port;
            } else {
                port = refusing.port;
            }
            MapHosts(port);
            std::atomic<bool> finished{false};
            DiagListener listener = {[](void*, uint32_t, bool) {},
                                     [](void* p, bool) { ((std::atomic<bool>*)p)->store(true); }, &finished};
            DiagTestsStart(Wide(log).c_str(), &listener);
            EXPECT_TRUE(WaitFor([&] { return finished.load(); }));
            DiagTestsStop();
            delete web;
            std::string text = ReadFile(log);
            EXPECT_NE(text.find("= Discovering external address\n" + std::string(78, '=') + c.want), std::string::npos)
                << text;
        });
        unlink(log.c_str());
    }
}

// --- The cancel and the dialog -------------------------------------------------------------------

TEST(DiagRun, ACancelDuringATestEndsTheRunAndTheDialog) {
    std::string log = LogPath("cancel");
    // s_runnerWaits is set before the start, so the run cannot get past "ss" before the cancel.
    // Seeing s_runnerEntered then proves that the second test is under way when the button is
    // pressed.
    EXPECT_IN_CHILD({
        MapHosts(1);
        s_runnerWaits = true;
        DiagDlgState state;
        DiagDlgInit(&state);
        DiagListener listener = DiagDlgListener();
        DiagTestsStart(Wide(log).c_str(), &listener);
        ASSERT_TRUE(WaitFor([] {
            std::lock_guard<std::mutex> hold(s_lock);
            return s_runnerEntered;
        }));
        DiagDlgButton(&state);  // the user cancels while "ss" runs
        EXPECT_EQ(state.mode, (uint32_t)DIAG_DLG_CANCELLING);
        EXPECT_STREQ(state.buttonText, "Canceling");
        EXPECT_TRUE(state.buttonDisabled);
        DiagDlgButton(&state);  // pressed again while cancelling: nothing
        EXPECT_FALSE(state.ended);
        EXPECT_TRUE(WaitFor([&] {
            // Empties the queue on each poll. The state changes only through these calls on the
            // test's thread, so it needs no lock.
            uint32_t message, a, b;
            while (DiagDlgTake(&message, &a, &b)) DiagDlgOnMessage(&state, message, a, b);
            return state.ended;
        }));
        EXPECT_EQ(state.result, DIAG_RESULT_CANCELLED);  // closed without offering the results
        EXPECT_STREQ(state.rowState[1], "Complete");
        EXPECT_STREQ(state.rowState[2], "");
        DiagTestsStop();
    });
    std::string text = ReadFile(log);
    unlink(log.c_str());
    // The runner returned 1 because of the cancel, and the interrupted test still gets its closing
    // time line.
    EXPECT_NE(text.find("'ss -tan' exit code 1Completed in "), std::string::npos) << text;
    EXPECT_EQ(text.find("= Discovering external address"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.find("= Result")), "= Result\n" + std::string(78, '=') + "\nTest canceled\n<EOF>\n");
}

void HoldLookupsAtTheServerTest(void*, uint32_t test, bool done) {
    // Lookups are held before the row message is posted, so once the dialog shows row 3 as
    // started, the server test's lookups cannot finish by themselves.
    if (test == 3 && !done) ExeTestHoldLookups(true);
    DiagDlgPost(DIAG_MSG_ROW, test, done);
}

TEST(DiagRun, ACancelDuringTheServerTestCancelsItsLookups) {
    std::string log = LogPath("lookups");
    EXPECT_IN_CHILD({
        MapHosts(1);
        ExeTestSetHostOverride(u"whatismyaddress.test", nullptr, 0);  // the address test fails at once
        DiagDlgState state;
        DiagDlgInit(&state);
        DiagListener listener = DiagDlgListener();
        listener.rowState = HoldLookupsAtTheServerTest;
        DiagTestsStart(Wide(log).c_str(), &listener);
        ASSERT_TRUE(WaitFor([&] {
            // Messages are taken until row 3 has a text, which means the server test has begun.
            uint32_t message, a, b;
            while (DiagDlgTake(&message, &a, &b)) DiagDlgOnMessage(&state, message, a, b);
            return !std::string(state.rowState[3]).empty();
        }));
        // The first server's lookup, the run's second, is under way (and held) when the user
        // cancels.
        ASSERT_TRUE(WaitFor([] { return IoPerfCounterGet(IOPERF_LOOKUPS) >= 2; }));
        DiagDlgButton(&state);
        EXPECT_TRUE(WaitFor([&] {
            uint32_t message, a, b;
            while (DiagDlgTake(&message, &a, &b)) DiagDlgOnMessage(&state, message, a, b);
            return state.ended;
        }));
        DiagTestsStop();
        ExeTestHoldLookups(false);
    });
    std::string text = ReadFile(log);
    unlink(log.c_str());
    // The held lookup is ended by the cancel and reported as failed, and the servers after it are
    // not tried.
    EXPECT_NE(text.find("\ndiag.test - address lookup failed\nCompleted in "), std::string::npos) << text;
    EXPECT_EQ(text.find("file.test"), std::string::npos) << text;
    EXPECT_NE(text.find("Test canceled\n<EOF>\n"), std::string::npos) << text;
}

TEST(DiagDlg, TheButtonFollowsTheMode) {
    DiagDlgState state;
    DiagDlgInit(&state);
    EXPECT_STREQ(state.buttonText, "&Cancel");
    // The last value is the done flag: 0 shows the row as running, 1 as complete.
    DiagDlgOnMessage(&state, DIAG_MSG_ROW, 4, 0);
    EXPECT_STREQ(state.rowState[4], "Testing...");
    DiagDlgOnMessage(&state, DIAG_MSG_ROW, 4, 1);
    EXPECT_STREQ(state.rowState[4], "Complete");
    DiagDlgOnMessage(&state, DIAG_MSG_ROW, 6, 1);  // no such row
    DiagDlgOnMessage(&state, DIAG_MSG_MODE, DIAG_DLG_FINISHED, 0);
    EXPECT_STREQ(state.buttonText, "&View results");
    EXPECT_FALSE(state.buttonDisabled);
    EXPECT_FALSE(state.ended);
    // The button's effect depends on the mode: after the finish it closes the dialog and asks for
    // the report, whereas during a run it starts the cancel.
    DiagDlgButton(&state);
    EXPECT_TRUE(state.ended);
    EXPECT_EQ(state.result, DIAG_RESULT_VIEW);
    EXPECT_EQ(std::u16string(DiagGetLogName()), u"NetworkDiag.log");
}

TEST(DiagDlg, TheSystemsQuitCancelsARunAndNeverOpensTheReport) {
    DiagDlgState state;
    DiagDlgInit(&state);
    DiagDlgOnMessage(&state, DIAG_MSG_MODE, DIAG_DLG_FINISHED, 0);
    // In this same finished mode the button would give DIAG_RESULT_VIEW; a quit gives the
    // cancelled result instead.
    DiagDlgQuit(&state);
    EXPECT_TRUE(state.ended);
    EXPECT_EQ(state.result, DIAG_RESULT_CANCELLED);
}

}  // namespace
