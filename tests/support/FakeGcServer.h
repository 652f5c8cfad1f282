// The network client's servers on loopback, written from their protocols alone: an
// authentication server (channel 3) or a game server (channel 0) that accepts the client's
// connection, reads its preamble, answers the key exchange with a key pair of its own and
// then exchanges enciphered messages, reading the client's by the client's formats and
// writing its own. Hand the client KeyRecord() (GcTestSetKeyRecord), which carries this
// server's public value. Blocking calls on the test's thread, each bounded by the loopback
// wait. When the client runs on the same thread, SetIdle gives a step of it (its events,
// its flush) that every wait runs while nothing has arrived. Or the authentication server
// serves on a thread of its own (ServeOnThread) while the test does something else, such as
// running the client program.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/FakeMsgServer.h"
#include "support/Loopback.h"

constexpr uint32_t FAKE_GC_GAME = 0;
constexpr uint32_t FAKE_GC_AUTH = 3;

// One message from the client, field by field.
struct FakeGcMessage {
    uint32_t id = 0;
    std::vector<uint32_t> values;       // u32 fields, small integers and element counts, in order
    std::vector<std::string> bytes;     // fixed and counted byte fields, in order
    std::vector<std::u16string> texts;  // strings, in order
    std::string wire;                   // the deciphered message as it came
};

// One message to the client.
class FakeGcWriter {
public:
    explicit FakeGcWriter(uint16_t id);
    FakeGcWriter& U32(uint32_t value);
    FakeGcWriter& Int(uint32_t value, uint32_t bytes);  // 1 to 4 bytes, low first
    FakeGcWriter& Bytes(const std::string& bytes);
    FakeGcWriter& Text(const std::u16string& text);  // u16 length, then the units
    // A u16 count of elements of elementBytes, then the bytes.
    FakeGcWriter& Counted(const std::string& bytes, uint32_t elementBytes = 1);

    std::string wire;
};

// What the serving authentication server answers to a login: each character, the login
// reply, no stored preferences, and success.
struct FakeGcCharacter {
    std::string id;  // 16 bytes
    std::u16string name;
    std::string summary;  // the summary codec's bytes
};
struct FakeGcLoginAnswers {
    std::vector<FakeGcCharacter> characters;
    uint32_t territory = 2;
    std::string accountId = std::string(16, 'A');
    uint8_t eulaVersion = 0;  // the agreement version the account has accepted
    // A play request (the character's travel) is answered with an instance of the mission
    // it asked for on the game server at this address (an ExeAddr's 24 bytes); empty: not
    // answered. A character selection is answered with success.
    std::string playAddress;
    uint32_t playServerValue = 70;
    // The in-game store: its session opens and ends with success, a catalogue request gets
    // these products (a product code and its 16 bytes, word 1 the price) in this currency, and
    // a checkout gets this status and then this result.
    std::vector<std::pair<uint32_t, std::string>> shopItems;
    uint32_t shopCurrency = 1;
    uint32_t shopCheckoutStatus = 0;
    uint32_t shopCheckoutError = 0;
    // A text the client hands on for a game server (a whisper, "\"Name,words") is answered by
    // a whisper back from that name with this text; empty: not answered.
    std::u16string whisperReply;
};

constexpr int FAKE_GC_PROGRESS_BOUNDS = 5;

class FakeGcServer {
public:
    FakeGcServer(uint32_t seed, uint32_t channel);
    // With this private value in place of a seeded one: a program that carries its public
    // value (the test key pair, fakes/FakeMsgKeyData.h) needs no key record handed in.
    FakeGcServer(uint32_t seed, uint32_t channel, const uint8_t (&privateValue)[64]);
    // The same, listening on 127.0.0.host at `port` rather than on 127.0.0.1 at a free one.
    FakeGcServer(uint32_t seed, uint32_t channel, const uint8_t (&privateValue)[64], uint8_t host, uint16_t port);
    ~FakeGcServer();

    const uint8_t* KeyRecord() const { return m_record; }
    void SetIdle(std::function<void()> idle) { m_idle = std::move(idle); }
    // The bound of each wait for the client (LOOPBACK_WAIT_MS unless set): a client that
    // loads a whole map between two messages needs a longer one.
    void SetWaitMs(uint32_t ms) { m_waitMs = ms; }
    // A measure of the client's progress (the processor time of its process, say): a wait
    // whose bound ran out while the measure moved goes on for another bound, so a client that
    // is still loading on a loaded machine is not taken for a stuck one. A client that stood
    // still for a whole bound fails the wait as before, and so does one that took
    // FAKE_GC_PROGRESS_BOUNDS bounds in all.
    void SetProgress(std::function<uint64_t()> progress) { m_progress = std::move(progress); }
    uint16_t Port() const { return m_listener.port; }

    // The next connection (the previous one is closed).
    bool Accept();
    bool ReadRaw(size_t bytes, std::string* raw);
    // The client's public value, then the key answer with a fresh key: the connection is
    // enciphered from here on.
    bool Handshake();
    bool Send(const FakeGcWriter& message);
    bool Recv(FakeGcMessage* message);
    // Exactly `bytes` of the client's stream, deciphered: for readers with formats of their own.
    bool RecvPlain(size_t bytes, std::string* plain);
    bool IsQuiet() const { return LoopbackIsQuiet(m_fd); }
    // True once the client closed the connection (nothing more to read).
    bool WaitClosed();
    void Close();

    // Serving on a thread of its own (authentication channel): each connection in turn gets
    // the key answer and the server hello; keep-alives are answered with the same value and
    // a login with `login`'s answers. The scripted calls above are not used meanwhile.
    bool ServeOnThread(const FakeGcLoginAnswers& login, uint32_t challenge = 0x5A5A0001);
    void StopServing();  // also at destruction
    // Ids of the client's messages since serving began, in order, and a wait for one more
    // of `id` than `seen` (at most `ms`).
    std::vector<uint32_t> Received();
    bool WaitReceived(uint32_t id, size_t seen = 0, uint32_t ms = LOOPBACK_WAIT_MS);
    size_t Connections();  // accepted while serving
    // The first word (the transaction) of the last message of `id` received while serving;
    // 0 before any.
    uint32_t LastTransId(uint32_t id);
    // The last message of `id` received while serving, field by field (false before any).
    bool LastMessage(uint32_t id, FakeGcMessage* message);

private:
    void MakeKeyRecord();
    bool Wait(int fd) const;  // readable, running the idle step meanwhile; false once serving stops
    void ServeConnection(const FakeGcLoginAnswers& login, uint32_t challenge);
    void Answer(const FakeGcMessage& message, const FakeGcLoginAnswers& login);
    bool ReadExact(void* data, size_t bytes);

    std::function<void()> m_idle;
    std::function<uint64_t()> m_progress;
    uint32_t m_channel;
    LoopbackListener m_listener;
    int m_fd = -1;
    std::mt19937 m_rng;
    uint8_t m_private[64];
    uint8_t m_record[136];
    FakeCipher m_recv{};
    FakeCipher m_send{};
    int m_wake = -1;  // an eventfd: readable once serving stops
    uint32_t m_waitMs = LOOPBACK_WAIT_MS;
    std::thread m_server;
    std::mutex m_lock;  // what was received, the connection count
    std::condition_variable m_receivedChanged;
    std::vector<uint32_t> m_received;
    size_t m_connections = 0;
    std::map<uint32_t, uint32_t> m_lastTransIds;  // by message id
    std::map<uint32_t, FakeGcMessage> m_lastMessages;  // by message id
    std::vector<std::pair<uint32_t, uint32_t>> m_uploads;  // account data being sent: {transId, bytes still due}
};

// Text as wire bytes (words go through Le32 of support/ByteWriter.h).
std::string FakeGcText(const std::u16string& text);  // the units' bytes, no length
