// Messages of the game-server channel (channel 0) as tests speak them: an id and its field
// values. The formats come from the channel as registered (what the client parses and sends
// by), read once; the encoding and decoding here are this file's own, written from the wire
// form alone (u16 id, then each field little-endian without padding), so a mistake of the
// message layer is not copied into its tests.
//
// Field values, in format order:
// - a word or an integer field of 1 to 4 bytes: one number (a float is taken by its bits);
//   a field of two or three words (a position) takes two or three numbers;
// - a string: text (any length, so a test can send one past its maximum);
// - fixed bytes: FakeGameBytes of exactly that many bytes;
// - a counted field: FakeGameWords / FakeGameHalves / FakeGameBytes of whole elements (the
//   count is what they hold, also past the maximum);
// - an array: FakeGameItems, each element the values of the codes after the array code.
// Decoded client messages come back in the same form, counted fields as bytes.
//
// FakeGameConn feeds those messages to a connection without a socket, keyed at once, through
// the real parser, and reads back what was sent on it: for handler tests that need no server.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/FakeMsgServer.h"

struct MsgConn;

constexpr uint32_t FAKE_GAME_CHANNEL = 0;

class FakeGameValue {
public:
    enum Kind { NUMBER, TEXT, BYTES, ITEMS };

    FakeGameValue(uint32_t value) : kind(NUMBER), number(value) {}
    FakeGameValue(int32_t value) : kind(NUMBER), number((uint32_t)value) {}
    FakeGameValue(float value);  // its bits: NaN payloads and signed zeros travel as they are
    FakeGameValue(double value) : FakeGameValue((float)value) {}
    FakeGameValue(const char16_t* value) : kind(TEXT), text(value) {}
    FakeGameValue(std::u16string value) : kind(TEXT), text(std::move(value)) {}

    bool operator==(const FakeGameValue& other) const;
    std::string Describe() const;  // for failure messages: 7, u"text", [0a0b], {..}

    Kind kind;
    uint32_t number = 0;
    std::u16string text;
    std::string bytes;
    std::vector<std::vector<FakeGameValue>> items;
};

using FakeGameFields = std::vector<FakeGameValue>;

FakeGameValue FakeGameBytes(std::string bytes);
FakeGameValue FakeGameWords(std::initializer_list<uint32_t> words);    // u32 elements
FakeGameValue FakeGameHalves(std::initializer_list<uint16_t> halves);  // u16 elements
FakeGameValue FakeGameItems(std::vector<FakeGameFields> items);
FakeGameValue FakeGameFloatBits(uint32_t bits);  // a float given by its bits
float FakeGameFloat(uint32_t bits);

std::string FakeGameDescribe(const FakeGameFields& fields);

// One message the client sent, decoded by its send format.
struct FakeGameMessage {
    uint32_t id = 0;
    FakeGameFields fields;
    std::string wire;  // as it came, deciphered, the id's flag bit included

    uint32_t U32(size_t field) const;  // a number field
    float Float(size_t field) const;   // a number field read as a float
    const std::u16string& Text(size_t field) const;
};

// The channel's formats, by direction and id, as registered when this object was made.
class FakeGameFormats {
public:
    explicit FakeGameFormats(uint32_t channel = FAKE_GAME_CHANNEL);

    // The format (id first, then the field codes), or null when the id has none.
    const std::vector<uint32_t>* Send(uint32_t id) const;
    const std::vector<uint32_t>* Recv(uint32_t id) const;
    std::vector<uint32_t> SendIds() const;  // ascending
    std::vector<uint32_t> RecvIds() const;

    // A server message as wire bytes (u16 id and fields) by its receive format; false with the
    // reason when the values do not fit the format.
    bool Encode(uint32_t id, const FakeGameFields& fields, std::string* wire, std::string* error) const;
    // One client message read through `read` (exact byte counts) by its send format; false at
    // the end of the input or with a reason in *error when it is no message of the channel.
    using Reader = std::function<bool(size_t bytes, std::string* out)>;
    bool Decode(const Reader& read, FakeGameMessage* message, std::string* error) const;

    // The size of a format's message record: 4 for the id; 4 per integer or word (two or
    // three for a position); n units of 2 bytes for a string of fewer than n; n for fixed
    // bytes; a u32 count and room for the maximum for a counted field or an array.
    static uint32_t RecordBytes(const std::vector<uint32_t>& format);

private:
    std::vector<std::vector<uint32_t>> m_send;  // by id; empty where none
    std::vector<std::vector<uint32_t>> m_recv;
};

// A connection of the channel without a socket, enciphered from the start with a fixed key,
// on the calling thread. Receive hands one message through the real parser to its handler;
// Sent decodes what senders wrote on it since the last call (read it before 1460 bytes
// gather: a full send buffer would go to the missing socket).
class FakeGameConn {
public:
    FakeGameConn();
    ~FakeGameConn();
    FakeGameConn(const FakeGameConn&) = delete;
    FakeGameConn& operator=(const FakeGameConn&) = delete;

    MsgConn* Conn() const { return m_conn; }
    const FakeGameFormats& Formats() const { return m_formats; }

    // True when the parser and the handler took the message; false once the connection failed
    // (a handler refused a message, or the bytes are no message of the channel).
    bool Receive(uint32_t id, const FakeGameFields& fields);
    // The id and then raw bytes, for messages no format describes.
    bool ReceiveRaw(uint32_t id, const std::string& body);
    std::vector<FakeGameMessage> Sent();

private:
    bool ReceiveWire(std::string wire);

    FakeGameFormats m_formats;
    MsgConn* m_conn = nullptr;
    FakeCipher m_cipher{};
    size_t m_sentRead = 0;
};
