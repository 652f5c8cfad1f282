// Network streams against a loopback server: the socket layer's reads, the request the
// file sends, redirections, bodies of every kind, interleaved metadata and the refusals
// that keep credentials and plain-text fetches in check.
#include "Mixer/MixFileNet.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/Loopback.h"
#include "Mixer/MixMem.h"

using namespace IMixer;

namespace {
// Serves `connections` connections in turn: reads each request up to its blank line, keeps
// it, and answers with what the handler makes of it (then closes).
class RawServer {
public:
    typedef std::function<std::string(int index, const std::string& request)> Handler;
    RawServer(int connections, Handler handler) : m_handler(std::move(handler)) {
        m_thread = std::thread([this, connections] {
            for (int i = 0; i < connections; ++i) {
                int fd = m_listener.Accept();
                if (fd < 0) return;
                std::string request;
                char c;
                while (request.find("\r\n\r\n") == std::string::npos && LoopbackRecvAll(fd, &c, 1)) request += c;
                m_requests.push_back(request);
                std::string reply = m_handler(i, request);
                LoopbackSendAll(fd, reply.data(), reply.size());
                shutdown(fd, SHUT_WR);
                std::string rest;
                LoopbackRecvToEnd(fd, &rest);
                close(fd);
            }
        });
    }
    ~RawServer() { Join(); }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(m_listener.port) + path;
    }
    uint16_t Port() const { return m_listener.port; }
    const std::vector<std::string>& Requests() {
        Join();
        return m_requests;
    }

private:
    LoopbackListener m_listener;
    Handler m_handler;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

std::string Ok(const std::string& headers, const std::string& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body;
}

struct Opened {
    MixFileNet* file = MIX_NEW(MixFileNet);
    MIX_RESULT result;
    explicit Opened(const std::string& url) { result = file->Open(url.c_str(), 0, false, nullptr); }
    ~Opened() {
        file->Close();
        MIX_DELETE(file);
    }
};

// Everything the file delivers through the buffered read, and the result that ended it.
std::string ReadAll(MixFile* file, MIX_RESULT* end) {
    std::string out;
    char piece[777];
    for (;;) {
        uint32_t n = 0;
        MIX_RESULT r = file->Read(piece, 1, sizeof piece, &n);
        out.append(piece, n);
        if (r != MIX_OK) {
            *end = r;
            return out;
        }
    }
}

std::string Pattern(size_t bytes) {
    std::string s(bytes, 0);
    for (size_t i = 0; i < bytes; ++i) s[i] = (char)('a' + i % 23);
    return s;
}
}  // namespace

TEST(MixNet, LinesAndShortReads) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const char text[] = "abc\r\nlonger line\n";
    ASSERT_TRUE(LoopbackSendAll(pair[1], text, sizeof text - 1));
    char line[8];
    bool full = false;
    EXPECT_EQ(NetReadLine(pair[0], line, sizeof line, &full), MIX_OK);
    EXPECT_STREQ(line, "abc");
    EXPECT_FALSE(full);
    EXPECT_EQ(NetReadLine(pair[0], line, sizeof line, &full), MIX_OK);  // the first capacity - 1
    EXPECT_STREQ(line, "longer ");
    EXPECT_TRUE(full);
    EXPECT_EQ(NetReadLine(pair[0], line, sizeof line, &full), MIX_OK);  // the rest stayed
    EXPECT_STREQ(line, "line");
    std::string sixty(60, 'x');
    ASSERT_TRUE(LoopbackSendAll(pair[1], sixty.data(), sixty.size()));
    close(pair[1]);
    char buffer[100];
    uint32_t got = 0;
    EXPECT_EQ(NetReceive(pair[0], buffer, 100, &got), MIX_ERR_FILE_END);
    EXPECT_EQ(got, 60u);
    close(pair[0]);

    LoopbackRefusingPort refusing;
    int32_t fd = 0;
    EXPECT_EQ(NetConnect("127.0.0.1", refusing.port, &fd), MIX_ERR_NET_CONNECT);
    EXPECT_EQ(fd, NET_NO_SOCKET);
}

TEST(MixNet, AddressesSplitIntoTheirParts) {
    struct Case {
        const char* text;
        MIX_RESULT result;
        const char *host, *path, *credentials;
        uint16_t port;
    };
    const Case cases[] = {
        {"http://user:secret@radio.example:8000/live/stream", MIX_OK, "radio.example", "/live/stream", "user:secret", 8000},
        {"HTTP:\\\\host\\a\\b.mp3", MIX_OK, "host", "/a/b.mp3", "", 80},
        {"http://host", MIX_OK, "host", "", "", 80},
        {"http://host/path   ", MIX_OK, "host", "/path", "", 80},
        {"ftp://host/x", MIX_ERR_BAD_PARAM, nullptr, nullptr, nullptr, 0},
        {"http://host:99999/x", MIX_ERR_BAD_PARAM, nullptr, nullptr, nullptr, 0},
        {"http://host/a\r\nX-Injected: 1", MIX_ERR_BAD_PARAM, nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MixUrl url;
        ASSERT_EQ(MixUrlParse(c.text, &url), c.result);
        if (c.result != MIX_OK) continue;
        EXPECT_STREQ(url.m_host, c.host);
        EXPECT_STREQ(url.m_path, c.path);
        EXPECT_STREQ(url.m_credentials, c.credentials);
        EXPECT_EQ(url.m_port, c.port);
    }
    std::string longHost = "http://" + std::string(256, 'h') + "/";
    MixUrl url;
    EXPECT_EQ(MixUrlParse(longHost.c_str(), &url), MIX_ERR_BAD_PARAM);
}

TEST(MixNet, RequestCarriesPathHostAndCredentials) {
    RawServer server(2, [](int, const std::string&) { return Ok("Content-Length: 3\r\n", "abc"); });
    // One at a time: the server waits for each client to close before it takes the next.
    {
        std::string url = "http://Aladdin:open sesame@127.0.0.1:" + std::to_string(server.Port()) + "/radio/x.mp3";
        Opened a(url);
        EXPECT_EQ(a.result, MIX_OK);
    }
    {
        Opened b(server.Url(""));
        EXPECT_EQ(b.result, MIX_OK);
    }
    const std::vector<std::string>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], "GET /radio/x.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: QMix/22.2\r\nIcy-MetaData:1\r\n"
                           "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(requests[1], "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: QMix/22.2\r\nIcy-MetaData:1\r\n"
                           "Connection: close\r\n\r\n");
}

TEST(MixNet, SixteenRedirectionsAreFollowedAndTheSeventeenthFails) {
    for (int hops : {16, 17}) {
        SCOPED_TRACE(hops);
        // Either way the file makes 17 requests: 16 hops and the answer, or 17 hops.
        RawServer server(17, [hops](int i, const std::string&) {
            if (i < hops) return "HTTP/1.1 302 Found\r\nServer: x\r\nLocation: /hop" + std::to_string(i + 1) + "\r\n\r\n";
            return Ok("Content-Length: 2\r\n", "ok");
        });
        {
            Opened o(server.Url("/hop0"));
            if (hops == 16) {
                ASSERT_EQ(o.result, MIX_OK);
                MIX_RESULT end = MIX_OK;
                EXPECT_EQ(ReadAll(o.file, &end), "ok");
            } else {
                EXPECT_EQ(o.result, MIX_ERR_HTTP);
            }
        }
        // A relative Location keeps the server and its port.
        const std::vector<std::string>& r = server.Requests();
        ASSERT_EQ(r.size(), 17u);
        EXPECT_EQ(r[16].substr(0, 21), "GET /hop16 HTTP/1.1\r\n");
    }
}

TEST(MixNet, ARedirectionToAnotherHostDropsTheCredentials) {
    RawServer other(1, [](int, const std::string&) { return Ok("Content-Length: 1\r\n", "z"); });
    RawServer first(2, [&other](int i, const std::string&) -> std::string {
        if (i == 0) return "HTTP/1.1 301 Moved\r\nLocation: /same\r\n\r\n";
        return "HTTP/1.1 307 Moved\r\nLocation: " + other.Url("/other", "localhost") + "\r\n\r\n";
    });
    {
        std::string url = "http://user:pw@127.0.0.1:" + std::to_string(first.Port()) + "/start";
        Opened o(url);
        EXPECT_EQ(o.result, MIX_OK);
    }
    const std::vector<std::string>& a = first.Requests();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NE(a[0].find("Authorization: Basic dXNlcjpwdw=="), std::string::npos);
    EXPECT_NE(a[1].find("Authorization: Basic dXNlcjpwdw=="), std::string::npos);  // the same host
    const std::vector<std::string>& b = other.Requests();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].substr(0, 21), "GET /other HTTP/1.1\r\n");
    EXPECT_EQ(b[0].find("Authorization"), std::string::npos);
}

TEST(MixNet, HttpsIsRefusedAndNeverFetchedInTheClear) {
    RawServer server(1, [](int, const std::string&) { return Ok("Content-Length: 1\r\n", "z"); });
    {
        std::string url = "https://user:pw@127.0.0.1:" + std::to_string(server.Port()) + "/x";
        Opened o(url);
        EXPECT_EQ(o.result, MIX_ERR_UNSUPPORTED);
        Opened mms("mms://127.0.0.1/x");
        EXPECT_EQ(mms.result, MIX_ERR_UNSUPPORTED);
    }
    // Nothing reached the server; a redirection to https fails the open as well.
    RawServer redirect(1, [&server](int, const std::string&) {
        return "HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1:" + std::to_string(server.Port()) + "/x\r\n\r\n";
    });
    {
        Opened o(redirect.Url("/"));
        EXPECT_EQ(o.result, MIX_ERR_HTTP);
    }
    int fd = LoopbackConnect(server.Port());
    ASSERT_GE(fd, 0);
    const char probe[] = "probe\r\n\r\n";
    LoopbackSendAll(fd, probe, sizeof probe - 1);
    std::string reply;
    LoopbackRecvToEnd(fd, &reply);
    close(fd);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "probe\r\n\r\n");
}

TEST(MixNet, StatusesAndBrokenHeadersMapToResults) {
    struct Case {
        std::string reply;
        MIX_RESULT result;
    };
    const Case cases[] = {
        {"HTTP/1.1 401 No\r\n\r\n", MIX_ERR_HTTP_ACCESS},
        {"HTTP/1.0 403 No\r\n\r\n", MIX_ERR_HTTP_ACCESS},
        {"HTTP/1.1 404 No\r\n\r\n", MIX_ERR_FILE_NOT_FOUND},
        {"HTTP/1.1 407 No\r\n\r\n", MIX_ERR_HTTP_PROXY_AUTH},
        {"HTTP/1.1 408 No\r\n\r\n", MIX_ERR_HTTP_TIMEOUT},
        {"HTTP/1.1 503 No\r\n\r\n", MIX_ERR_HTTP_SERVER},
        {"HTTP/1.1 418 No\r\n\r\n", MIX_ERR_HTTP},
        {"HTTP/1.1 302 Found\r\n\r\n", MIX_ERR_HTTP},  // no Location
        {"SPDY/3 200 OK\r\n\r\n", MIX_ERR_BAD_PARAM},
        {"ICY 200 OK\r\nicy-name: x\r\n\r\n", MIX_OK},
        {"HTTP/1.1 200 OK\r\nX-Long: " + std::string(9000, 'l') + "\r\n\r\n", MIX_ERR_HTTP},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", MIX_ERR_HTTP},
        {"HTTP/1.1 200 OK\r\n" + [] {
             std::string many;
             for (int i = 0; i < 300; ++i) many += "icy-pub: 1\r\n";
             return many;
         }() + "\r\n",
         MIX_ERR_HTTP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 30));
        RawServer server(1, [&c](int, const std::string&) { return c.reply; });
        Opened o(server.Url("/"));
        EXPECT_EQ(o.result, c.result);
    }
}

TEST(MixNet, BodiesOfKnownUnknownAndChunkedLength) {
    std::string body = Pattern(5000);
    struct Case {
        const char* name;
        std::string reply;
        std::string want;
    };
    const Case cases[] = {
        {"length", Ok("Content-Length: 1000\r\n", body), body.substr(0, 1000)},
        {"until close", Ok("Server: x\r\n", body), body},
        {"chunked", Ok("Transfer-Encoding: chunked\r\n", "3e8\r\n" + body.substr(0, 1000) + "\r\n7;ext=1\r\n" +
                                                             body.substr(1000, 7) + "\r\n0\r\n\r\n"),
         body.substr(0, 1007)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer server(1, [&c](int, const std::string&) { return c.reply; });
        Opened o(server.Url("/a.ogg"));
        ASSERT_EQ(o.result, MIX_OK);
        MIX_RESULT end = MIX_OK;
        EXPECT_EQ(ReadAll(o.file, &end), c.want);
        EXPECT_EQ(end, MIX_ERR_FILE_END);
        EXPECT_EQ(o.file->m_received, c.want.size());
    }
}

TEST(MixNet, MetadataBlocksBecomeTagsAndNeverEnterTheAudio) {
    const uint32_t interval = 8192;
    std::string audio = Pattern(3 * interval);
    auto block = [](const std::string& text) {
        std::string b = text;
        b.resize((text.size() + 15) / 16 * 16, '\0');
        return std::string(1, (char)(b.size() / 16)) + b;
    };
    std::string body = audio.substr(0, interval) + block("StreamTitle='Some Artist - Some Song';StreamUrl='u';") +
                       audio.substr(interval, interval) + block("StreamTitle='Just A Title';") +
                       audio.substr(2 * interval) + block("");
    RawServer server(1, [&](int, const std::string&) {
        return "ICY 200 OK\r\nicy-metaint: 8192\r\nicy-name: Test Radio\r\nice-genre: x\r\n\r\n" + body;
    });
    Opened o(server.Url("/"));
    ASSERT_EQ(o.result, MIX_OK);
    EXPECT_EQ(o.file->m_formatHint, 4);
    std::string got;
    std::vector<std::string> artists;
    for (;;) {
        char piece[10000];
        uint32_t n = 0;
        MIX_RESULT r = o.file->KindRead(piece, sizeof piece, &n);
        EXPECT_LE(n, 4096u);
        // A read stops at a metadata block: no read straddles a multiple of the interval.
        if (n) {
            EXPECT_EQ(got.size() / interval, (got.size() + n - 1) / interval);
        }
        got.append(piece, n);
        MixTagList* tags = nullptr;
        ASSERT_EQ(o.file->GetTags(&tags), MIX_OK);
        MixTag tag;
        if (tags->Get("ARTIST", 0, &tag) == MIX_OK && tag.m_updated) artists.push_back((const char*)tag.m_data);
        if (r != MIX_OK || n == 0) break;
    }
    EXPECT_EQ(got, audio);
    ASSERT_EQ(artists.size(), 2u);
    EXPECT_EQ(artists[0], "Some Artist");
    EXPECT_EQ(artists[1], "Just A Title");
    MixTagList* tags = nullptr;
    ASSERT_EQ(o.file->GetTags(&tags), MIX_OK);
    MixTag tag;
    ASSERT_EQ(tags->Get("TITLE", 0, &tag), MIX_OK);
    EXPECT_STREQ((const char*)tag.m_data, "Some Song");  // the title-only block left it alone
    ASSERT_EQ(tags->Get("icy-name", 0, &tag), MIX_OK);
    EXPECT_STREQ((const char*)tag.m_data, "Test Radio");
    EXPECT_EQ(tag.m_type, MIX_TAG_ICY);
    ASSERT_EQ(tags->Get("ice-genre", 0, &tag), MIX_OK);
    EXPECT_EQ(tag.m_type, MIX_TAG_ICE);
    ASSERT_EQ(tags->Get("StreamUrl", 0, &tag), MIX_OK);
    EXPECT_STREQ((const char*)tag.m_data, "u");
}

TEST(MixNet, StreamsOnlySkipForward) {
    std::string body = Pattern(40000);
    RawServer server(1, [&](int, const std::string&) { return Ok("Content-Length: 40000\r\n", body); });
    Opened o(server.Url("/"));
    ASSERT_EQ(o.result, MIX_OK);
    char piece[100];
    uint32_t n = 0;
    ASSERT_EQ(o.file->KindRead(piece, 100, &n), MIX_OK);
    EXPECT_EQ(o.file->KindSeek(50), MIX_ERR_FILE_SEEK);
    EXPECT_EQ(o.file->KindSeek(100), MIX_OK);
    EXPECT_EQ(o.file->KindSeek(30000), MIX_OK);  // past one skip buffer
    ASSERT_EQ(o.file->KindRead(piece, 10, &n), MIX_OK);
    EXPECT_EQ(std::string(piece, 10), body.substr(30000, 10));
    EXPECT_EQ(o.file->KindSeek(40001), MIX_ERR_FILE_SEEK);
}
