#include "Base/Os/Win32/ErrMail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/ErrMailTestHooks.h"
#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "support/FakeSmtpServer.h"

// The report mail against a scripted SMTP server on loopback: the exact dialogue and
// message, the reply patterns, and every way a send can fail or be stopped.

namespace {

using Lines = std::vector<std::string>;

constexpr char REPORT[] = "*--> Crash <--*\r\nAssertion: x\r\n";

// Points the mail at the fake and names test mailboxes.
void Configure(const std::string& endpoint, const char* recipients = "a@x.example; b@x.example") {
    ErrMailConfig config = {};
    config.endpointCount = 1;
    StrCopyA(config.endpoints[0].text, endpoint.c_str(), ERR_MAIL_TEXT_CHARS);
    config.endpoints[0].timeoutMs = 60000;
    StrCopyA(config.recipients, recipients, ERR_MAIL_TEXT_CHARS);
    StrCopyA(config.mailDomain, "x.example", ERR_MAIL_TEXT_CHARS);
    StrCopyA(config.noReplyAddress, "noreply@x.example", ERR_MAIL_TEXT_CHARS);
    ErrMailSetConfig(&config);
}

std::string Endpoint(const FakeSmtpServer& server) { return "127.0.0.1:" + std::to_string(server.Port()); }

HErrMail Send(const std::string& endpoint, const char* notes, const char* report = REPORT, bool includeReply = true) {
    return ErrReportMailSend("Tv", endpoint.c_str(), "Assertion", "src/Base/Foo.cpp", 12, notes,
                             (uint32_t)strlen(report) + 1 + ERR_MAIL_TAIL_BYTES + 8, report, false, includeReply);
}

// The send's result once its thread has ended (it ends right after the connection does).
uint32_t ExitCode(HErrMail mail) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    uint32_t code = ErrMailGetExitCode(mail);
    while (code == ERR_MAIL_RUNNING && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
        code = ErrMailGetExitCode(mail);
    }
    ErrMailClose(mail);
    return code;
}

const Lines ACCEPTING = {"220 fake ready\r\n", "250 hello\r\n",    "250 sender ok\r\n", "250 a ok\r\n",
                         "250 b ok\r\n",       "354 go ahead\r\n", "250 queued\r\n",    "221 bye\r\n"};

TEST(ErrMail, TheDialogueAndTheMessageAreExact) {
    Configure("unused");
    ErrSetReportSender(u"player@y.example");
    FakeSmtpServer server(ACCEPTING);
    HErrMail mail = Send(Endpoint(server), "hello");
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(server.Wait());
    EXPECT_EQ(ExitCode(mail), 0u);
    const Lines want = {
        "S: 220 fake ready",
        "C: \bhelo x.example",  // the one-byte mark of a port other than 25 comes first
        "S: 250 hello",
        "C: mail from:<noreply@x.example>",
        "S: 250 sender ok",
        "C: rcpt to:<a@x.example>",
        "S: 250 a ok",
        "C: rcpt to:<b@x.example>",  // only after the first was answered
        "S: 250 b ok",
        "C: data",
        "S: 354 go ahead",
        "C: From: noreply@x.example <noreply@x.example>\r\nTo: a@x.example; b@x.example\r\n"
        "Subject: Error:Assertion Tv (Foo.cpp:12) (notes)\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n"
        "*--> Crash <--*\r\nAssertion: x\r\n\r\n*--> Email from <--*\r\nplayer@y.example\r\n\r\n"
        "User notes:\r\nhello\r\n\r\n.\r\n",
        "S: 250 queued",
        "C: quit",
        "S: 221 bye",
        "C: quit",  // every further positive reply is answered the same way
    };
    EXPECT_EQ(server.Transcript(), want);
    EXPECT_FALSE(server.Pipelined());
}

TEST(ErrMail, WithoutNotesOrReplyTheMessageSaysNothingOfThem) {
    Configure("unused", "a@x.example");
    ErrSetReportSender(u"player@y.example");
    FakeSmtpServer server({"220 ready\r\n", "250 a\r\n", "250 b\r\n", "250 c\r\n", "354 d\r\n", "250 e\r\n"});
    ErrReportMailSend("Tv", Endpoint(server).c_str(), "Deadlock", "C:\\src\\Err.cpp", 7, "", 4096, "R", true, false);
    ASSERT_TRUE(server.Wait());
    Lines t = server.Transcript();
    ASSERT_EQ(t.size(), 12u);
    EXPECT_EQ(t[9],
              "C: From: noreply@x.example <noreply@x.example>\r\nTo: a@x.example\r\n"
              "Subject: Error:Deadlock Tv (Err.cpp:7)\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n"
              "R\r\n*--> Email from <--*\r\nnoreply@x.example\r\n\r\n\r\n.\r\n");
}

TEST(ErrMail, PortTwentyFiveGetsNoLeadingMark) {
    Configure("unused");
    FakeSmtpServer server(ACCEPTING);
    ErrMailTestRedirectPort(ERR_MAIL_SMTP_PORT, server.Port());
    HErrMail mail = Send("127.0.0.1", "");  // no port: 25
    ASSERT_TRUE(server.Wait());
    ErrMailTestRedirectPort(0, 0);
    EXPECT_EQ(ExitCode(mail), 0u);
    EXPECT_EQ(server.Received().substr(0, 15), "helo x.example\r");
}

TEST(ErrMail, AGreetingThatIsNotPositiveIsNeverAnswered) {
    Configure("unused");
    FakeSmtpServer server({"554 not now\r\n"});  // then the server closes
    HErrMail mail = Send(Endpoint(server), "");
    ASSERT_TRUE(server.Wait());
    EXPECT_EQ(ExitCode(mail), 1u);
    EXPECT_EQ(server.Received(), "\b");
}

struct ReplyCase {
    const char* name;
    Lines replies;
    uint32_t exitCode;
    size_t clientLines;  // lines the client sent
};

TEST(ErrMail, RepliesMatchOnlyTheirPattern) {
    const ReplyCase cases[] = {
        // Continuation lines ("220-") and codes without a space are passed over.
        {"continued",
         {"220-first\r\n220 second\r\n", "2500\r\n250 ok\r\n", "250 a\r\n", "250 b\r\n", "250 c\r\n", "354 d\r\n",
          "250 e\r\n", "221 f\r\n"},
         0,
         8},
        // The data command waits for 354 itself: a 250 there is no go-ahead.
        {"no go-ahead", {"220 a\r\n", "250 b\r\n", "250 c\r\n", "250 d\r\n", "250 e\r\n", "250 f\r\n"}, 1, 5},
        // A server that closes after taking the message, without waiting for quit.
        {"closed after the message",
         {"220 a\r\n", "250 b\r\n", "250 c\r\n", "250 d\r\n", "250 e\r\n", "354 f\r\n", "250 g\r\n"},
         0,
         7},
        // One that closes without answering the message may have lost it.
        {"closed on the message", {"220 a\r\n", "250 b\r\n", "250 c\r\n", "250 d\r\n", "250 e\r\n", "354 f\r\n"}, 1, 6},
        {"refused sender", {"220 a\r\n", "250 b\r\n", "550 c\r\n"}, 1, 2},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Configure("unused");
        FakeSmtpServer server(c.replies);
        HErrMail mail = Send(Endpoint(server), "");
        ASSERT_TRUE(server.Wait());
        EXPECT_EQ(ExitCode(mail), c.exitCode);
        size_t lines = 0;
        for (const std::string& line : server.Transcript()) lines += line.rfind("C: ", 0) == 0;
        EXPECT_EQ(lines, c.clientLines);
    }
}

TEST(ErrMail, NoTextCanEndTheMessageEarly) {
    Configure("unused", "a@x.example");
    FakeSmtpServer server({"220 a\r\n", "250 b\r\n", "250 c\r\n", "250 d\r\n", "354 e\r\n", "250 f\r\n", "221 g\r\n"});
    const char report[] = "line\r\n.\r\nquit\r\n.hidden";
    HErrMail mail = Send(Endpoint(server), ".note\r\n.", report);
    ASSERT_TRUE(server.Wait());
    EXPECT_EQ(ExitCode(mail), 0u);
    Lines t = server.Transcript();
    ASSERT_EQ(t.size(), 14u);
    std::string message = t[9];
    EXPECT_NE(message.find("line\r\n..\r\nquit\r\n..hidden\r\n"), std::string::npos) << message;
    EXPECT_NE(message.find("User notes:\r\n..note\r\n..\r\n"), std::string::npos) << message;
    EXPECT_EQ(t[10], "S: 250 f");
    EXPECT_EQ(t[11], "C: quit");
}

TEST(ErrMail, AStoppedSendCutsItsConnection) {
    Configure("unused");
    FakeSmtpServer server({"220 ready\r\n"}, true);  // then nothing, until the client leaves
    HErrMail mail = Send(Endpoint(server), "");
    ASSERT_NE(mail, nullptr);
    // The helo shows the dialogue is under way and waiting for the server.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.Received().find("helo") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ErrMailClose(mail);
    ASSERT_TRUE(server.Wait());  // returns once the client has closed its end
    EXPECT_EQ(server.Transcript(), (Lines{"S: 220 ready", "C: \bhelo x.example"}));
}

TEST(ErrMail, NoServerFailsTheSend) {
    Configure("unused");
    LoopbackRefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    EXPECT_EQ(ExitCode(Send("127.0.0.1:" + std::to_string(refusing.port), "")), 1u);
    EXPECT_EQ(ExitCode(Send("", "")), 1u);
    EXPECT_EQ(ExitCode(Send("no-such-host.invalid:25", "")), 1u);
}

// --- The mail block ----------------------------------------------------------------------------

struct EndpointCase {
    const char* endpoint;
    const char* host;
    uint32_t port;
};

TEST(ErrMailBlock, TheEndpointGivesHostAndPort) {
    const EndpointCase cases[] = {
        {"mail.example:6112", "mail.example", 6112},
        {"mail.example", "mail.example", 25},
        {"mail.example:0x1F90", "mail.example", 8080},
        {"mail.example:010", "mail.example", 8},  // a leading 0 reads octal
    };
    Configure("unused");
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.endpoint);
        ErrMailBlock block = {};
        ErrMailFillBlock(&block, "Tv", c.endpoint, "Exception", "Err.cpp", 1, "", 4096, "", false);
        EXPECT_STREQ(block.host, c.host);
        EXPECT_EQ(block.port, c.port);
    }
    std::string longHost(200, 'h');
    ErrMailBlock block = {};
    ErrMailFillBlock(&block, "Tv", (longHost + ":9").c_str(), "Exception", "Err.cpp", 1, "", 4096, "", false);
    EXPECT_EQ(std::string(block.host), longHost.substr(0, 127));
    EXPECT_EQ(block.port, 9u);
}

TEST(ErrMailBlock, TheReportStopsBeforeTheBuffersTail) {
    alignas(8) static char buffer[3000];
    memset(buffer, 'r', sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = 0;
    ErrMailBlock block = {};
    ErrMailFillBlock(&block, "Tv", "h", "Assertion", "a.cpp", 1, "", sizeof(buffer), buffer, false);
    // The tail starts at (3000 - 2332) rounded down to 8 bytes; the byte before it ends the text.
    EXPECT_EQ(block.reportBytes, 663u);
    ErrMailFillBlock(&block, "Tv", "h", "Assertion", "a.cpp", 1, "", 2000, buffer, false);
    EXPECT_EQ(block.reportBytes, 0u);
}

}  // namespace
