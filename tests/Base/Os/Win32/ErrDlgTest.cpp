/*
 * Drives the crash dialog's state by command and timer calls and checks the captions, the hidden
 * or disabled controls and the result. Configure names the fake servers as endpoints;
 * ErrDlgCommand then starts a send, and repeated ErrDlgTimer calls notice its end, move on to the
 * next endpoint or give up at the deadline. The mail settings belong to no dialog, so a test that
 * sends sets its own first.
 */
#include "Base/Os/Win32/ErrDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "support/FakeSmtpServer.h"
#include "support/InChild.h"

// The crash dialog's behaviour without its window: the user's commands and the send timer
// against scripted SMTP servers on loopback, on a clock the test moves.

namespace {

using namespace IErr;

constexpr char REPORT[] = "*--> Crash <--*\r\n";
// The tick reaches 0 after 4096 ms, and a deadline of T0 + 60000 becomes 55904, a smaller number
// than T0. Time left therefore has to come from a 32-bit difference, not from comparing the two
// ticks.
constexpr uint32_t T0 = 0xFFFFF000;  // the tick wraps during the tests

// One reply for each step of a mail with one recipient: greeting, helo, sender, recipient, data,
// message, quit.
const std::vector<std::string> ACCEPTING = {"220 a\r\n", "250 b\r\n", "250 c\r\n", "250 d\r\n",
                                            "354 e\r\n", "250 f\r\n", "221 g\r\n"};

// One endpoint per server, in order.
void Configure(const std::vector<const FakeSmtpServer*>& servers, uint32_t timeoutMs = 60000) {
    ErrMailConfig config = {};
    config.endpointCount = (uint32_t)servers.size();
    for (size_t i = 0; i < servers.size(); ++i) {
        std::string text = "127.0.0.1:" + std::to_string(servers[i]->Port());
        StrCopyA(config.endpoints[i].text, text.c_str(), ERR_MAIL_TEXT_CHARS);
        config.endpoints[i].timeoutMs = timeoutMs;
    }
    StrCopyA(config.recipients, "a@x.example", ERR_MAIL_TEXT_CHARS);
    StrCopyA(config.mailDomain, "x.example", ERR_MAIL_TEXT_CHARS);
    StrCopyA(config.noReplyAddress, "noreply@x.example", ERR_MAIL_TEXT_CHARS);
    ErrMailSetConfig(&config);
}

struct Dialog {
    Dialog() { ErrDlgInit(&state, "Tv", "Assertion", "Foo.cpp", 12, 4096, REPORT); }
    // Also runs after a test has called ErrDlgDestroy itself, so a second destroy of the same
    // state has to be harmless.
    ~Dialog() { ErrDlgDestroy(&state); }
    // Runs the timer until the send that runs now has ended, keeping the clock at `now`. The
    // send is known by its attempt, not its handle: the next send's handle may well take the
    // closed one's memory, and so its value.
    void TimerUntilSendEnds(uint32_t now) {
        uint32_t running = state.attempts;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Ends when the timer stops, because the mail went out or no endpoint is left, or when
        // attempts shows the next endpoint's send. The limit of 60 real seconds keeps a stuck send
        // from hanging the test.
        while (state.timerRunning && state.attempts == running && std::chrono::steady_clock::now() < until) {
            ErrDlgTimer(&state, now);
            std::this_thread::yield();
        }
    }
    ErrDialogState state;
};

TEST(ErrDlg, ASendLocksTheFormCountsDownAndEndsWithThanks) {
    FakeSmtpServer server(ACCEPTING);
    Configure({&server});
    Dialog d;
    EXPECT_FALSE(d.state.timerRunning);
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "notes", true, T0);
    EXPECT_TRUE(d.state.timerRunning);
    EXPECT_TRUE(d.state.cancelHidden);
    EXPECT_TRUE(d.state.replyHidden);
    EXPECT_TRUE(d.state.replyDisabled);
    EXPECT_TRUE(d.state.notesDisabled);
    EXPECT_STREQ(d.state.sendCaption, "Cancel send:60");
    EXPECT_EQ(d.state.attempts, 1u);
    ASSERT_TRUE(server.Wait());
    d.TimerUntilSendEnds(T0 + 1500);
    EXPECT_FALSE(d.state.timerRunning);
    EXPECT_TRUE(d.state.sendHidden);
    EXPECT_STREQ(d.state.message, "Your error log has been sent to Ostrelan. Your help is appreciated!");
    EXPECT_TRUE(d.state.ended);
    EXPECT_EQ(d.state.result, ERR_DLG_RESULT_SENT);
    // Server and client lines alternate from the greeting at 0, so with one recipient the message
    // is entry 9, after the 354 at 8.
    EXPECT_NE(server.Transcript()[9].find("Subject: Error:Assertion Tv (Foo.cpp:12) (notes)"), std::string::npos);
}

TEST(ErrDlg, TheCountdownShowsWholeSecondsLeft) {
    FakeSmtpServer server({"220 a\r\n"}, true);  // takes the helo and answers nothing more
    Configure({&server});
    Dialog d;
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "", true, T0);
    // What is left is divided by 1000 and the rest dropped: after 1000 ms 59000 are left and show
    // 59, after 1001 ms 58999 show 58. At 59999 one millisecond is left, which shows 0 while the
    // send still runs.
    const std::pair<uint32_t, const char*> steps[] = {
        {999, "Cancel send:59"}, {1000, "Cancel send:59"}, {1001, "Cancel send:58"}, {59999, "Cancel send:0"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        ErrDlgTimer(&d.state, T0 + step.first);
        EXPECT_STREQ(d.state.sendCaption, step.second);
        EXPECT_TRUE(d.state.timerRunning);
    }
    // Has to come before Wait, as this server holds the connection until the client leaves.
    ErrDlgDestroy(&d.state);  // stops the send
    EXPECT_TRUE(server.Wait());
}

TEST(ErrDlg, AFailedEndpointHandsOverToTheNext) {
    FakeSmtpServer refusing({"554 no\r\n"});
    FakeSmtpServer accepting(ACCEPTING);
    Configure({&refusing, &accepting});
    Dialog d;
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "", false, T0);
    ASSERT_TRUE(refusing.Wait());
    // Returns with the timer still running, as attempts going from 1 to 2 ends the loop.
    d.TimerUntilSendEnds(T0 + 10);
    EXPECT_EQ(d.state.attempts, 2u);
    EXPECT_TRUE(d.state.timerRunning);
    EXPECT_STREQ(d.state.sendCaption, "Cancel send:60");  // the new deadline
    ASSERT_TRUE(accepting.Wait());
    d.TimerUntilSendEnds(T0 + 20);
    EXPECT_EQ(d.state.result, ERR_DLG_RESULT_SENT);
}

TEST(ErrDlg, WhenEveryEndpointFailedTheFormComesBackToRetryOrClose) {
    FakeSmtpServer refusing({"554 no\r\n"});
    FakeSmtpServer accepting(ACCEPTING);
    Configure({&refusing});
    Dialog d;
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "first", false, T0);
    ASSERT_TRUE(refusing.Wait());
    d.TimerUntilSendEnds(T0 + 10);
    EXPECT_FALSE(d.state.timerRunning);
    EXPECT_STREQ(d.state.message, "An error prevented your email from being sent to Ostrelan!");
    EXPECT_FALSE(d.state.ended);
    // Both ways out are there again, and the form as before the send.
    EXPECT_FALSE(d.state.sendHidden);
    EXPECT_STREQ(d.state.sendCaption, "");
    EXPECT_FALSE(d.state.cancelHidden);
    EXPECT_FALSE(d.state.replyHidden);
    EXPECT_FALSE(d.state.replyDisabled);
    EXPECT_FALSE(d.state.notesDisabled);
    // A retry starts at the first endpoint again.
    Configure({&accepting});
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "second", true, T0 + 20);
    // attempts counts within one send: the retry begins again at 1 rather than going on from the
    // failed one.
    EXPECT_EQ(d.state.attempts, 1u);
    EXPECT_TRUE(d.state.timerRunning);
    ASSERT_TRUE(accepting.Wait());
    d.TimerUntilSendEnds(T0 + 30);
    EXPECT_EQ(d.state.result, ERR_DLG_RESULT_SENT);
    EXPECT_NE(accepting.Transcript()[9].find("(notes)"), std::string::npos);
}

TEST(ErrDlg, AfterAFailedSendCancelCloses) {
    FakeSmtpServer refusing({"554 no\r\n"});
    Configure({&refusing});
    Dialog d;
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "", false, T0);
    ASSERT_TRUE(refusing.Wait());
    d.TimerUntilSendEnds(T0 + 10);
    ASSERT_FALSE(d.state.ended);
    ErrDlgCommand(&d.state, ERR_DLG_CANCEL, "", false, T0 + 30);
    EXPECT_TRUE(d.state.ended);
    EXPECT_EQ(d.state.result, ERR_DLG_RESULT_CANCELLED);
}

TEST(ErrDlg, APassedDeadlineStopsTheSend) {
    FakeSmtpServer silent({"220 a\r\n"}, true);
    Configure({&silent});
    Dialog d;
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "", false, T0);
    // The deadline itself counts as passed: with 1 ms left the send goes on, at exactly 60000 it
    // is stopped. No endpoint follows, so the failure message appears.
    ErrDlgTimer(&d.state, T0 + 59999);
    EXPECT_TRUE(d.state.timerRunning);
    ErrDlgTimer(&d.state, T0 + 60000);
    EXPECT_TRUE(silent.Wait());  // the stopped send closed its connection
    EXPECT_FALSE(d.state.timerRunning);
    EXPECT_STREQ(d.state.message, "An error prevented your email from being sent to Ostrelan!");
    EXPECT_FALSE(d.state.ended);
}

TEST(ErrDlg, SendPressedAgainEndsTheDialogAndTheSend) {
    FakeSmtpServer silent({"220 a\r\n"}, true);
    Configure({&silent});
    Dialog d;
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "", false, T0);
    // While a send runs the same command means cancel, so the dialog ends with the cancelled
    // result.
    ErrDlgCommand(&d.state, ERR_DLG_SEND, "", false, T0 + 100);
    EXPECT_TRUE(d.state.ended);
    EXPECT_EQ(d.state.result, ERR_DLG_RESULT_CANCELLED);
    ErrDlgDestroy(&d.state);
    EXPECT_TRUE(silent.Wait());
}

// Needs no Configure, since nothing here gets as far as a send: attempts stays 0 and thread null.
TEST(ErrDlg, CancelAndDetailsNeverSend) {
    Dialog d;
    ErrDlgCommand(&d.state, ERR_DLG_DETAILS, "", true, T0);
    EXPECT_TRUE(d.state.detailsShown);
    ErrDlgCommand(&d.state, ERR_DLG_DETAILS, "", true, T0);  // and back
    EXPECT_FALSE(d.state.detailsShown);
    EXPECT_FALSE(d.state.ended);
    ErrDlgCommand(&d.state, ERR_DLG_CANCEL, "", true, T0);
    EXPECT_TRUE(d.state.ended);
    EXPECT_EQ(d.state.result, ERR_DLG_RESULT_CANCELLED);
    EXPECT_EQ(d.state.attempts, 0u);
    EXPECT_EQ(d.state.thread, nullptr);
}

TEST(ErrDlg, TextsFallBackToTheirDefaults) {
    // Runs in a child process because the texts are set outside any dialog and would otherwise
    // carry over to later tests. An empty text gives the default back; index 10 names no text, so
    // setting it has no effect and it reads as empty.
    EXPECT_IN_CHILD({
        EXPECT_STREQ(ErrDlgGetText(ERR_DLG_TEXT_COUNTDOWN), "Cancel send:%u");
        ErrSetDialogText(ERR_DLG_TEXT_SEND, "&Senden");
        ErrSetDialogText(ERR_DLG_TEXT_CANCEL, "");  // no text yet for this language
        ErrSetDialogText(10, "ignored");
        EXPECT_STREQ(ErrDlgGetText(ERR_DLG_TEXT_SEND), "&Senden");
        EXPECT_STREQ(ErrDlgGetText(ERR_DLG_TEXT_CANCEL), "Don't send");
        EXPECT_STREQ(ErrDlgGetText(10), "");
    });
}

TEST(ErrDlg, ADialogThatCannotBeShownReturnsZero) {
    // The child keeps the changed environment away from the other tests.
    EXPECT_IN_CHILD({
        unsetenv("TV_NO_CRASH_DIALOG");
        setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window nobody sees is no dialog
        EXPECT_EQ(ErrShowCrashDialog("Tv", "Assertion", "Foo.cpp", 1, 4096, REPORT), 0);
    });
}

}  // namespace
