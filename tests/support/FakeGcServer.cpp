/*
 * Plays the server end of an enciphered client connection for tests. A scripted test calls Accept,
 * ReadRaw for the preamble, Handshake, then Send and Recv; ServeOnThread runs the same steps on a
 * thread and lets Answer choose the replies. Handshake starts one cipher state per direction, and
 * both are running streams, so bytes must pass through them once and in wire order. While the
 * thread serves, it owns the socket and the ciphers, and tests read what it recorded under m_lock.
 */
#include "support/FakeGcServer.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Net/Msg/MsgKeyData.h"

namespace {

// What the client sends, by channel and message id: w u32, iN an N-byte integer, bN N
// bytes, s a string, cN a u16 count of N-byte elements and the elements.
const std::map<uint32_t, const char*> AUTH_CLIENT_FORMATS = {
    {0, "w"},
    {1, "s s"},
    {2, "w b16"},
    {4, "w"},
    {5, "w w b20 b20 s"},
    {7, "w s"},
    {9, "w s c1"},
    {10, "w s"},
    {11, "w w w w"},
    {12, "w w b16"},
    {13, "w"},
    {14, "w"},
    {17, "s"},
    {22, "w"},
    {23, "w"},
    {24, "w s"},
    {25, "w w b20 b20"},
    {26, "w w s s"},
    {27, "w b16 s"},
    {32, "w c1"},
    {33, "w w"},
    {35, "w"},
    {37, "w w w w w b16"},
    {38, "i1"},
    {39, "w"},
    {41, "w w w w w w"},
    {42, "w s s"},
    {44, "w b8 w c4 c4"},
    {45, "w"},
    {55, "w s s"},
    {56, "w b16 b16 s s"},
};
// An empty format is a message of nothing but its id, which Recv accepts. An id that is absent
// makes Recv fail, because the wire carries no overall length and the format alone tells where a
// message ends.
const std::map<uint32_t, const char*> GAME_CLIENT_FORMATS = {
    {8, ""},
    {9, "w w"},
    {10, "b16 w w w b12 w w w w w w w s s"},
    {11, "b16 w w w w s s"},
};

}  // namespace

// Writes the low byte of each unit first whatever the host's byte order, so u"A" becomes 41 00. A
// character outside the basic plane is two units and takes four bytes.
std::string FakeGcText(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes += (char)(unit & 0xFF);
        bytes += (char)(unit >> 8);
    }
    return bytes;
}

FakeGcWriter::FakeGcWriter(uint16_t id) { Int(id, 2); }

FakeGcWriter& FakeGcWriter::U32(uint32_t value) { return Int(value, 4); }

// Takes the low bytes first and drops what does not fit: 0x0102 in 2 bytes is 02 01, and 0x10002
// in 2 bytes is 02 00. A fifth byte would shift a 32-bit value by 32, which C++ leaves undefined.
FakeGcWriter& FakeGcWriter::Int(uint32_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) wire += (char)(value >> (8 * i));
    return *this;
}

FakeGcWriter& FakeGcWriter::Bytes(const std::string& bytes) {
    wire += bytes;
    return *this;
}

// The length counts UTF-16 units, not bytes: u"Hi" is 02 00 48 00 69 00. It has to fit in 16 bits,
// since Int keeps just the low two bytes.
FakeGcWriter& FakeGcWriter::Text(const std::u16string& text) {
    Int((uint32_t)text.size(), 2);
    wire += FakeGcText(text);
    return *this;
}

// The count is a division, so bytes must be a whole number of elements: 8 bytes of 4-byte elements
// give count 2. A remainder would be written but not counted, and the reader would take it for the
// next field.
FakeGcWriter& FakeGcWriter::Counted(const std::string& bytes, uint32_t elementBytes) {
    Int((uint32_t)(bytes.size() / elementBytes), 2);
    wire += bytes;
    return *this;
}

// The generator that fills the private value also supplies the session keys in Handshake, so one
// seed repeats the same keys in every run.
FakeGcServer::FakeGcServer(uint32_t seed, uint32_t channel) : m_channel(channel), m_rng(seed) {
    for (uint8_t& byte : m_private) byte = (uint8_t)m_rng();
    MakeKeyRecord();
}

// The seed still matters here: it gives the session keys, whose first bytes are now the
// generator's first draws.
FakeGcServer::FakeGcServer(uint32_t seed, uint32_t channel, const uint8_t (&privateValue)[64])
    : m_channel(channel), m_rng(seed) {
    memcpy(m_private, privateValue, sizeof(m_private));
    MakeKeyRecord();
}

FakeGcServer::FakeGcServer(uint32_t seed, uint32_t channel, const uint8_t (&privateValue)[64], uint8_t host,
                           uint16_t port)
    : m_channel(channel), m_listener(host, port), m_rng(seed) {
    memcpy(m_private, privateValue, sizeof(m_private));
    MakeKeyRecord();
}

// Needs m_private filled first. The record holds the generator at byte 4 (4 bytes), the modulus at
// 8 (64 bytes) and the public value at 72 (64 bytes), which ends it at 136.
void FakeGcServer::MakeKeyRecord() {
    memcpy(m_record, MSG_KEY_RECORD, sizeof(m_record));
    // The same group, this server's public value: g^private mod n.
    FakePowMod(m_record + 4, 4, m_private, sizeof(m_private), m_record + 8, m_record + 72);
}

// The thread uses m_fd and other members, so it is joined before the socket is closed and the
// members go. Destroying a thread that is still joinable would end the program.
FakeGcServer::~FakeGcServer() {
    StopServing();
    Close();
}

// Polls until fd is readable, the deadline passes or serving stops. A hang-up or socket error also
// counts as ready, so the caller's recv or accept is what reports it.
bool FakeGcServer::Wait(int fd) const {
    constexpr int STEP_MS = 10;  // between two idle steps
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_waitMs);
    uint64_t progress = m_progress ? m_progress() : 0;
    int bounds = 1;
    for (;;) {
        if (std::chrono::steady_clock::now() >= until) {
            // Without a measure, now equals progress and the first deadline is final. With one,
            // the comparison is with the value at the start of the current bound: at 1000 ms a
            // bound, a client that keeps moving gets about 5000 ms before the fifth deadline fails
            // it.
            const uint64_t now = m_progress ? m_progress() : progress;
            if (now == progress || bounds >= FAKE_GC_PROGRESS_BOUNDS) return false;
            progress = now;
            ++bounds;
            until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_waitMs);
        }
        pollfd entries[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // With an idle step the poll is cut to 10 ms so that the step runs often; without one the
        // thread can sleep for the whole bound. When not serving, the wake entry is left out and
        // its revents stays 0.
        int ready = poll(entries, m_wake >= 0 ? 2 : 1, m_idle ? STEP_MS : (int)m_waitMs);
        // The wake descriptor wins when both are ready, so a stop also interrupts a half-read
        // message.
        if (ready > 0) return !(entries[1].revents & POLLIN);
        if (ready < 0 && errno != EINTR) return false;
        if (m_idle) m_idle();
    }
}

// Each piece that arrives starts a new wait, so the bound limits the silence between pieces and
// not the whole read. Zero bytes succeed without touching the socket.
bool FakeGcServer::ReadExact(void* data, size_t bytes) {
    char* next = (char*)data;
    while (bytes) {
        if (!Wait(m_fd)) return false;
        // Readiness from poll is no promise that data is still there. The non-blocking read turns
        // such a case into EAGAIN and another bounded wait, where a blocking one could hang the
        // test.
        ssize_t got = recv(m_fd, next, bytes, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        next += got;
        bytes -= (size_t)got;
    }
    return true;
}

bool FakeGcServer::Accept() {
    Close();
    if (!Wait(m_listener.fd)) return false;
    // Close-on-exec keeps the descriptor out of programs the test starts. A copy held there would
    // keep the connection open after Close.
    m_fd = accept4(m_listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    return m_fd >= 0;
}

// Leaves m_recv alone, so it suits the clear bytes before Handshake. Used later, it would put the
// cipher out of step with the stream.
bool FakeGcServer::ReadRaw(size_t bytes, std::string* raw) {
    raw->assign(bytes, '\0');
    return ReadExact(raw->data(), bytes);
}

// The client's packet is a type byte 0, a length byte that includes the two header bytes, and its
// public value: length 66 means 64 value bytes. A length below 2 is refused, since the subtraction
// would wrap.
bool FakeGcServer::Handshake() {
    uint8_t header[2];
    if (!ReadExact(header, 2) || header[0] != 0 || header[1] < 2) return false;
    std::string value(header[1] - 2u, '\0');
    if (!value.empty() && !ReadExact(value.data(), value.size())) return false;
    uint8_t shared[64];
    // Raising the client's public value to this server's private value gives the number the client
    // gets from KeyRecord's public value and its own private one.
    FakePowMod((const uint8_t*)value.data(), value.size(), m_private, sizeof(m_private), m_record + 8, shared);
    uint8_t key[20];
    for (uint8_t& byte : key) byte = (uint8_t)m_rng();
    std::string answer = {1, 22};
    // The first 20 of the 64 shared bytes mask the key. The answer's length byte 22 is the 2
    // header bytes plus these 20.
    for (int i = 0; i < 20; ++i) answer += (char)(key[i] ^ shared[i]);
    FakeCipherInit(&m_recv, key, sizeof(key));
    // Both directions start from the same state and then advance separately, each by the bytes of
    // its own direction.
    m_send = m_recv;
    return LoopbackSendAll(m_fd, answer.data(), answer.size());
}

// Enciphers a copy, so the caller can send the same message again. m_send moves on even when the
// socket fails, so a failed send leaves the connection unusable.
bool FakeGcServer::Send(const FakeGcWriter& message) {
    std::string wire = message.wire;
    FakeCipherProcess(&m_send, (uint8_t*)wire.data(), wire.size());
    return LoopbackSendAll(m_fd, wire.data(), wire.size());
}

// Deciphers once all bytes are in. After a failure some bytes may be consumed while m_recv has not
// moved, so the stream cannot be resumed.
bool FakeGcServer::RecvPlain(size_t bytes, std::string* plain) {
    plain->assign(bytes, '\0');
    if (bytes && !ReadExact(plain->data(), bytes)) return false;
    FakeCipherProcess(&m_recv, (uint8_t*)plain->data(), bytes);
    return true;
}

// Walks the id's format and sorts fields by kind, so their order across kinds is lost.
// Authentication message 44, "w b8 w c4 c4", yields values {word, word, count, count} and bytes {8
// bytes, first array, second array}. After false the position in the stream is lost, and message
// may be partly filled.
bool FakeGcServer::Recv(FakeGcMessage* message) {
    *message = FakeGcMessage{};
    auto read = [&](size_t bytes, std::string* out) {
        if (!RecvPlain(bytes, out)) return false;
        message->wire += *out;
        return true;
    };
    auto number = [](const std::string& bytes) {
        uint32_t value = 0;
        for (size_t i = 0; i < bytes.size(); ++i) value |= (uint32_t)(uint8_t)bytes[i] << (8 * i);
        return value;
    };
    std::string field;
    if (!read(2, &field)) return false;
    // The top bit is dropped before the lookup, so 0x8009 is found as 9; wire keeps the two bytes
    // as they came.
    message->id = number(field) & 0x7FFF;
    const std::map<uint32_t, const char*>& formats =
        m_channel == FAKE_GC_AUTH ? AUTH_CLIENT_FORMATS : GAME_CLIENT_FORMATS;
    auto format = formats.find(message->id);
    if (format == formats.end()) return false;
    // Takes a letter, then its decimal size, then spaces: "b16" is kind b with size 16, while w
    // and s have size 0 and do not use it.
    for (const char* code = format->second; *code;) {
        char kind = *code++;
        uint32_t size = 0;
        while (*code >= '0' && *code <= '9') size = size * 10 + (uint32_t)(*code++ - '0');
        while (*code == ' ') ++code;
        switch (kind) {
            case 'w':
            case 'i':
                if (!read(kind == 'w' ? 4 : size, &field)) return false;
                message->values.push_back(number(field));
                break;
            case 'b':
                if (!read(size, &field)) return false;
                message->bytes.push_back(field);
                break;
            case 's': {
                if (!read(2, &field)) return false;
                uint32_t units = number(field);
                if (!read(2 * units, &field)) return false;
                std::u16string text;
                for (uint32_t i = 0; i < units; ++i)
                    text += (char16_t)((uint8_t)field[2 * i] | (uint8_t)field[2 * i + 1] << 8);
                message->texts.push_back(text);
                break;
            }
            case 'c': {
                if (!read(2, &field)) return false;
                uint32_t count = number(field);
                // The count is kept as a value too, which shifts the index of later values. A
                // count of 3 under c4 then reads 12 bytes.
                message->values.push_back(count);
                if (!read(count * size, &field)) return false;
                message->bytes.push_back(field);
                break;
            }
            default: return false;
        }
    }
    return true;
}

// Throws away whatever still arrives and waits again, so false means the client fell silent
// without closing, or serving stopped.
bool FakeGcServer::WaitClosed() {
    char buffer[4096];
    for (;;) {
        if (!Wait(m_fd)) return false;
        ssize_t got = recv(m_fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return true;  // the end, or the reset of an abortive close
    }
}

// Can be called repeatedly. Resetting to -1 keeps a second call from closing a descriptor that has
// since been given the same number.
void FakeGcServer::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

// --- Serving on a thread of its own --------------------------------------------------------

namespace {

// Ids are separate for each direction: 17 is the login reply when sent but a handed-on text when
// received.
constexpr uint16_t FAKE_GC_SEND_KEEP_ALIVE = 0, FAKE_GC_SEND_HELLO = 1, FAKE_GC_SEND_RESULT = 3;
constexpr uint16_t FAKE_GC_SEND_CHARACTER = 7, FAKE_GC_SEND_LOGIN = 17, FAKE_GC_SEND_AUTH_DATA = 22;
constexpr uint16_t FAKE_GC_SEND_PLAY = 9;
constexpr uint32_t FAKE_GC_PLAY_CONNECTION = 71;  // the value the game connection hands back
constexpr uint32_t FAKE_GC_RECV_KEEP_ALIVE = 0, FAKE_GC_RECV_LOGIN = 56;
constexpr uint32_t FAKE_GC_RECV_SELECT = 10, FAKE_GC_RECV_PLAY = 41;
// A text handed on for a game server, and a whisper {value, sender, text}.
constexpr uint32_t FAKE_GC_RECV_TEXT = 17;
constexpr uint16_t FAKE_GC_SEND_WHISPER = 12;
constexpr uint32_t FAKE_GC_RECV_DATA_HEADER = 33, FAKE_GC_RECV_DATA_CHUNK = 32;  // the account's stored data
// The in-game store's session, catalogue and checkout.
constexpr uint32_t FAKE_GC_RECV_SHOP_INIT = 4, FAKE_GC_RECV_SHOP_CATALOG = 39, FAKE_GC_RECV_SHOP_CHECKOUT = 44,
                   FAKE_GC_RECV_SHOP_END = 45;
constexpr uint16_t FAKE_GC_SEND_SHOP_STATUS = 28, FAKE_GC_SEND_SHOP_CATALOG = 29, FAKE_GC_SEND_SHOP_ITEM = 35;
constexpr size_t FAKE_GC_PREAMBLE_BYTES = 16;

}  // namespace

// Refuses a game channel, whose ids Answer does not serve, and a second thread while one runs.
// Connections are served one after another, so a second client waits until the first one's
// connection ends.
bool FakeGcServer::ServeOnThread(const FakeGcLoginAnswers& login, uint32_t challenge) {
    if (m_channel != FAKE_GC_AUTH || m_server.joinable()) return false;
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) return false;
    // The answers are copied into the thread, so the caller's object may change or go away while
    // serving runs.
    m_server = std::thread([this, login, challenge] {
        while (LoopbackWaitOrWake(m_listener.fd, m_wake)) ServeConnection(login, challenge);
        Close();
    });
    return true;
}

void FakeGcServer::StopServing() {
    if (!m_server.joinable()) return;
    // An eventfd takes 8-byte writes. Nothing reads the counter back, so it stays readable and
    // stops every later wait of the thread, not just the current one.
    uint64_t one = 1;
    if (write(m_wake, &one, sizeof(one)) != sizeof(one)) abort();  // nothing else would end the thread
    // The thread still polls m_wake until it ends, so the join comes before the close.
    m_server.join();
    close(m_wake);
    m_wake = -1;
}

// A failure at any step just returns, and the thread goes on to the next connection. The socket
// stays open until then or until serving ends.
void FakeGcServer::ServeConnection(const FakeGcLoginAnswers& login, uint32_t challenge) {
    Close();
    m_fd = accept4(m_listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_fd < 0) return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Counted before the key exchange, so a connection that fails it is included.
        ++m_connections;
    }
    std::string preamble;
    if (!ReadRaw(FAKE_GC_PREAMBLE_BYTES, &preamble) || !Handshake()) return;
    if (!Send(FakeGcWriter(FAKE_GC_SEND_HELLO).U32(challenge).U32(77))) return;
    FakeGcMessage message;
    while (LoopbackWaitOrWake(m_fd, m_wake) && Recv(&message)) {
        {
            // The message is recorded before it is answered, so a client that has the reply
            // implies a record that tests can read. The reverse does not hold: WaitReceived can
            // return before the answer is sent. The lock is released first so that a slow send
            // does not hold up the test.
            std::lock_guard<std::mutex> hold(m_lock);
            m_received.push_back(message.id);
            if (!message.values.empty()) m_lastTransIds[message.id] = message.values[0];
            m_lastMessages[message.id] = message;
            m_receivedChanged.notify_all();
        }
        Answer(message, login);
    }
}

// Replies repeat the request's first value, by which the client can match them. Messages without a
// branch are recorded but get no reply. Send's result is ignored, as a broken connection ends the
// serving loop at its next read.
void FakeGcServer::Answer(const FakeGcMessage& message, const FakeGcLoginAnswers& login) {
    if (message.id == FAKE_GC_RECV_KEEP_ALIVE && !message.values.empty()) {
        Send(FakeGcWriter(FAKE_GC_SEND_KEEP_ALIVE).U32(message.values[0]));
        return;
    }
    // The account's stored data, {transId, bytes} and then chunks {transId, count, bytes}: once
    // all of it came, the transaction succeeds (a client waits for that before its next).
    if (message.id == FAKE_GC_RECV_DATA_HEADER && message.values.size() >= 2) {
        // An empty upload has no chunks to complete it, so it is answered at once; otherwise the
        // bytes still due are noted under the transaction.
        if (message.values[1] == 0) Send(FakeGcWriter(FAKE_GC_SEND_RESULT).U32(message.values[0]).U32(0));
        else m_uploads.push_back({message.values[0], message.values[1]});
        return;
    }
    if (message.id == FAKE_GC_RECV_DATA_CHUNK && message.values.size() >= 2) {
        for (auto upload = m_uploads.begin(); upload != m_uploads.end(); ++upload) {
            if (upload->first != message.values[0]) continue;
            // The minimum keeps the unsigned remainder from wrapping. With 1500 bytes due, chunks
            // of 1024 and 476 leave 476 and then 0, which sends the success; a chunk of 8 with 5
            // due also leaves 0.
            upload->second -= std::min(upload->second, message.values[1]);
            if (upload->second) return;
            Send(FakeGcWriter(FAKE_GC_SEND_RESULT).U32(upload->first).U32(0));
            m_uploads.erase(upload);
            return;
        }
        return;
    }
    if ((message.id == FAKE_GC_RECV_SHOP_INIT || message.id == FAKE_GC_RECV_SHOP_END) && !message.values.empty()) {
        Send(FakeGcWriter(FAKE_GC_SEND_RESULT).U32(message.values[0]).U32(0));
        return;
    }
    // The catalogue's products, then its currency, which ends the request.
    if (message.id == FAKE_GC_RECV_SHOP_CATALOG && !message.values.empty()) {
        for (const auto& [code, bytes] : login.shopItems)
            Send(FakeGcWriter(FAKE_GC_SEND_SHOP_ITEM).U32(message.values[0]).U32(code).Bytes(bytes));
        Send(FakeGcWriter(FAKE_GC_SEND_SHOP_CATALOG).U32(message.values[0]).U32(login.shopCurrency));
        return;
    }
    if (message.id == FAKE_GC_RECV_SHOP_CHECKOUT && !message.values.empty()) {
        Send(FakeGcWriter(FAKE_GC_SEND_SHOP_STATUS).U32(message.values[0]).U32(login.shopCheckoutStatus));
        Send(FakeGcWriter(FAKE_GC_SEND_RESULT).U32(message.values[0]).U32(login.shopCheckoutError));
        return;
    }
    if (message.id == FAKE_GC_RECV_TEXT && !message.texts.empty() && !login.whisperReply.empty()) {
        const std::u16string& text = message.texts[0];
        const size_t comma = text.find(u',');
        // For "\"Bob,hi" the comma is at 4, so the name is the 3 units from 1. A comma at 1 would
        // mean an empty name and gets no answer.
        if (text.size() > 1 && text[0] == u'"' && comma != std::u16string::npos && comma > 1)
            Send(FakeGcWriter(FAKE_GC_SEND_WHISPER).U32(0).Text(text.substr(1, comma - 1)).Text(login.whisperReply));
        return;
    }
    if (message.id == FAKE_GC_RECV_SELECT && !message.values.empty()) {
        Send(FakeGcWriter(FAKE_GC_SEND_RESULT).U32(message.values[0]).U32(0));
        return;
    }
    // {transId, game type, mission, district, territory, ...}
    if (message.id == FAKE_GC_RECV_PLAY && message.values.size() >= 3 && !login.playAddress.empty()) {
        const uint32_t transId = message.values[0];
        // The address is written without a length, so it has to be exactly the size the client
        // expects or the connection value after it is misread.
        Send(FakeGcWriter(FAKE_GC_SEND_PLAY)
                 .U32(transId)
                 .U32(login.playServerValue)
                 .U32(message.values[2])
                 .Bytes(login.playAddress)
                 .U32(FAKE_GC_PLAY_CONNECTION));
        Send(FakeGcWriter(FAKE_GC_SEND_RESULT).U32(transId).U32(0));
        return;
    }
    if (message.id != FAKE_GC_RECV_LOGIN || message.values.empty()) return;
    // The login's name and other fields are not checked, so any login succeeds. The result goes
    // last because it completes the transaction, after the characters and account data have
    // arrived.
    const uint32_t transId = message.values[0];
    for (const FakeGcCharacter& character : login.characters)
        Send(FakeGcWriter(FAKE_GC_SEND_CHARACTER)
                 .U32(transId)
                 .Bytes(character.id)
                 .U32(0)
                 .Text(character.name)
                 .Counted(character.summary));
    // The first character is the current one. With none, 16 zero bytes keep the field's width.
    const std::string current = login.characters.empty() ? std::string(16, '\0') : login.characters[0].id;
    Send(FakeGcWriter(FAKE_GC_SEND_LOGIN)
             .U32(transId)
             .U32(login.territory)
             .U32(0)
             .Bytes(std::string(16, '\0'))  // the two rights words
             .Bytes(login.accountId)
             .Bytes(current)
             .U32(0)
             .Counted("", 4)  // no features
             .Int(login.eulaVersion, 1)
             .U32(0));
    Send(FakeGcWriter(FAKE_GC_SEND_AUTH_DATA).U32(transId).Counted(""));  // no stored preferences
    Send(FakeGcWriter(FAKE_GC_SEND_RESULT).U32(transId).U32(0));
}

std::vector<uint32_t> FakeGcServer::Received() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_received;
}

// The condition is tested before sleeping, so a message that has already come counts. With seen at
// 2 it waits for the third, so take the count before triggering the client. The lock is free
// during the wait, which lets the serving thread record.
bool FakeGcServer::WaitReceived(uint32_t id, size_t seen, uint32_t ms) {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_receivedChanged.wait_for(hold, std::chrono::milliseconds(ms), [&] {
        return (size_t)std::count(m_received.begin(), m_received.end(), id) > seen;
    });
}

// A 0 can also be the message's real first value, or mean that its format has no values; Received
// tells these from a message that never came.
uint32_t FakeGcServer::LastTransId(uint32_t id) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_lastTransIds.find(id);
    return found == m_lastTransIds.end() ? 0 : found->second;
}

bool FakeGcServer::LastMessage(uint32_t id, FakeGcMessage* message) {
    std::lock_guard<std::mutex> hold(m_lock);
    auto found = m_lastMessages.find(id);
    if (found == m_lastMessages.end()) return false;
    *message = found->second;
    return true;
}

size_t FakeGcServer::Connections() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_connections;
}
