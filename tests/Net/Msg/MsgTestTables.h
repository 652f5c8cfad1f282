// The protocol table the message tests register, one message per field type, and the
// messages of each with their values, send record and exact wire bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgCipher.h"
#include "Net/Msg/MsgTestHooks.h"

namespace MsgTest {

// A channel of the client's shape (no owner, bit 7 of the key clear): 512 bytes per sent
// field, 4096 per received one.
constexpr uint32_t KEY = 0x40;

// Ids 0 to 7 both ways; 9 receive only and 10 send only, so 8 is an empty entry both ways.
inline const uint32_t FMT_WORD[] = {0, MSG_FIELD(MSG_FIELD_WORD, 0, 0)};
inline const uint32_t FMT_WORDS[] = {1, MSG_FIELD(MSG_FIELD_WORD_ALT, 0, 0), MSG_FIELD(MSG_FIELD_WORD2, 0, 0),
                                     MSG_FIELD(MSG_FIELD_WORD3, 0, 0)};
inline const uint32_t FMT_INTS[] = {2, MSG_FIELD(MSG_FIELD_INT, 0, 1), MSG_FIELD(MSG_FIELD_INT, 0, 2),
                                    MSG_FIELD(MSG_FIELD_INT_ALT, 0, 3), MSG_FIELD(MSG_FIELD_INT, 0, 4)};
inline const uint32_t FMT_BYTES[] = {3, MSG_FIELD(MSG_FIELD_BYTES, 0, 5), MSG_FIELD(MSG_FIELD_BYTES_ALT, 0, 1)};
inline const uint32_t FMT_VAR[] = {4, MSG_FIELD(MSG_FIELD_VAR_COUNT, 1, 8), MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0)};
inline const uint32_t FMT_STRING[] = {5, MSG_FIELD(MSG_FIELD_STRING, 1, 8)};
inline const uint32_t FMT_STRUCT[] = {6,
                                      MSG_FIELD(MSG_FIELD_WORD, 0, 0),
                                      MSG_FIELD(MSG_FIELD_STRUCT, 0, 3),
                                      MSG_FIELD(MSG_FIELD_INT, 0, 2),
                                      MSG_FIELD(MSG_FIELD_STRING, 1, 4),
                                      MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, 4),
                                      MSG_FIELD(MSG_FIELD_VAR_BYTES_ALT, 0, 0)};
inline const uint32_t FMT_EMPTY[] = {7};
inline const uint32_t FMT_RECV_ONLY[] = {9, MSG_FIELD(MSG_FIELD_WORD, 0, 0)};
// Send only: up to 2 + 1 + 128 x 18 bytes on the wire.
inline const uint32_t FMT_BIG[] = {10, MSG_FIELD(MSG_FIELD_STRUCT, 0, 128), MSG_FIELD(MSG_FIELD_BYTES, 0, 18)};

// Record bytes (send form) of each id.
inline const uint32_t RECORD_BYTES[] = {8, 28, 20, 10, 24, 20, 72, 4, 0, 8};

// What the receive handler saw: each record, cut to its send-form size.
struct Capture {
    std::vector<std::string> records;
    uint32_t failId = 0xFFFFFFFF;  // the handler fails this id
};

inline bool CaptureHandler(const void* record, void* userParam) {
    Capture* capture = (Capture*)userParam;
    uint32_t id;
    memcpy(&id, record, 4);
    capture->records.emplace_back((const char*)record, RECORD_BYTES[id]);
    return id != capture->failId;
}

#define MSG_TEST_DEF(fmt) \
    { fmt, (uint32_t)(sizeof(fmt) / sizeof(fmt[0])) }
#define MSG_TEST_RECV(fmt) \
    { fmt, (uint32_t)(sizeof(fmt) / sizeof(fmt[0])), CaptureHandler }

inline void Register(uint32_t key = KEY) {
    static const MsgSendDef SEND[] = {MSG_TEST_DEF(FMT_WORD),   MSG_TEST_DEF(FMT_WORDS), MSG_TEST_DEF(FMT_INTS),
                                      MSG_TEST_DEF(FMT_BYTES),  MSG_TEST_DEF(FMT_VAR),   MSG_TEST_DEF(FMT_STRING),
                                      MSG_TEST_DEF(FMT_STRUCT), MSG_TEST_DEF(FMT_EMPTY), MSG_TEST_DEF(FMT_BIG)};
    static const MsgRecvDef RECV[] = {
        MSG_TEST_RECV(FMT_WORD),   MSG_TEST_RECV(FMT_WORDS), MSG_TEST_RECV(FMT_INTS),
        MSG_TEST_RECV(FMT_BYTES),  MSG_TEST_RECV(FMT_VAR),   MSG_TEST_RECV(FMT_STRING),
        MSG_TEST_RECV(FMT_STRUCT), MSG_TEST_RECV(FMT_EMPTY), MSG_TEST_RECV(FMT_RECV_ONLY)};
    MsgChannelRegister(key, nullptr, SEND, 9, RECV, 9);
}

// The tables on KEY, once per process.
inline void EnsureRegistered() {
    static bool registered = (Register(), true);
    (void)registered;
}

// A little-endian record or wire builder.
struct Bytes {
    std::string b;
    Bytes& U8(uint32_t v) { return b += (char)v, *this; }
    Bytes& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
    Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Bytes& Raw(const void* p, size_t n) { return b.append((const char*)p, n), *this; }
    Bytes& Zero(size_t n) { return b.append(n, '\0'), *this; }
    // A record's string field: the text, its terminator, zeros up to `chars` units.
    Bytes& Text(const char16_t* s, size_t chars) {
        size_t n = 0;
        for (; s[n]; ++n) U16(s[n]);
        return Zero(2 * (chars - n));
    }
};

struct WireCase {
    const char* name;
    std::vector<uintptr_t> values;
    std::string record;      // send form
    std::string wire;        // as sent, id bit 15 set
    std::string recvRecord;  // parsed back, when it differs from the record
};

inline const uint8_t BYTES5[] = {'A', 'B', 'C', 'D', 'E'};
inline const uint8_t BYTES1[] = {'Z'};
inline const uint8_t VAR6[] = {1, 2, 3, 4, 5, 6};
inline const uint8_t VAR2[] = {9, 8};
inline const char16_t TEXT_HI[] = u"Hi\u00e9";
inline const char16_t TEXT_AB[] = u"ab";
inline const char16_t TEXT_EMPTY[] = u"";

inline std::vector<WireCase> Cases() {
    std::vector<WireCase> cases;
    cases.push_back(
        {"word", {0, 0x11223344}, Bytes().U32(0).U32(0x11223344).b, Bytes().U16(0x8000).U32(0x11223344).b, ""});
    cases.push_back({"words",
                     {1, 0xA1A2A3A4, 1, 2, 3, 4, 5},
                     Bytes().U32(1).U32(0xA1A2A3A4).U32(1).U32(2).U32(3).U32(4).U32(5).b,
                     Bytes().U16(0x8001).U32(0xA1A2A3A4).U32(1).U32(2).U32(3).U32(4).U32(5).b,
                     ""});
    // Only the low count bytes go out; they come back zero-extended.
    cases.push_back({"ints",
                     {2, 0x1FF, 0x12345, 0xABCDEF, 0xDEADBEEF},
                     Bytes().U32(2).U32(0x1FF).U32(0x12345).U32(0xABCDEF).U32(0xDEADBEEF).b,
                     "\x02\x80\xFF\x45\x23\xEF\xCD\xAB\xEF\xBE\xAD\xDE",
                     Bytes().U32(2).U32(0xFF).U32(0x2345).U32(0xABCDEF).U32(0xDEADBEEF).b});
    cases.push_back({"bytes",
                     {3, (uintptr_t)BYTES5, (uintptr_t)BYTES1},
                     Bytes().U32(3).Raw("ABCDEZ", 6).b,
                     Bytes().U16(0x8003).Raw("ABCDEZ", 6).b,
                     ""});
    cases.push_back({"var bytes",
                     {4, 3, (uintptr_t)VAR6},
                     Bytes().U32(4).U32(3).Raw(VAR6, 6).Zero(10).b,
                     Bytes().U16(0x8004).U16(3).Raw(VAR6, 6).b,
                     ""});
    cases.push_back({"string",
                     {5, (uintptr_t)TEXT_HI},
                     Bytes().U32(5).Text(TEXT_HI, 8).b,
                     Bytes().U16(0x8005).U16(3).U16('H').U16('i').U16(0xE9).b,
                     ""});
    cases.push_back({"struct",
                     {6, 7, 2, 0x0102, (uintptr_t)TEXT_AB, 2, (uintptr_t)VAR2, 0x0304, (uintptr_t)TEXT_EMPTY, 0, 0},
                     Bytes()
                         .U32(6)
                         .U32(7)
                         .U32(2)
                         .U32(0x0102)
                         .Text(TEXT_AB, 4)
                         .U32(2)
                         .Raw(VAR2, 2)
                         .Zero(2)
                         .U32(0x0304)
                         .Text(TEXT_EMPTY, 4)
                         .U32(0)
                         .Zero(4)
                         .Zero(20)
                         .b,
                     Bytes()
                         .U16(0x8006)
                         .U32(7)
                         .U8(2)
                         .U16(0x0102)
                         .U16(2)
                         .U16('a')
                         .U16('b')
                         .U16(2)
                         .Raw(VAR2, 2)
                         .U16(0x0304)
                         .U16(0)
                         .U16(0)
                         .b,
                     ""});
    cases.push_back(
        {"empty struct", {6, 5, 0}, Bytes().U32(6).U32(5).U32(0).Zero(60).b, Bytes().U16(0x8006).U32(5).U8(0).b, ""});
    cases.push_back({"no fields", {7}, Bytes().U32(7).b, Bytes().U16(0x8007).b, ""});
    for (WireCase& c : cases)
        if (c.recvRecord.empty()) c.recvRecord = c.record;
    return cases;
}

// The received form of a wire message: the id's bit 15 is the sender's, not the parser's.
inline std::string ReceivedWire(const std::string& wire) {
    std::string plain = wire;
    plain[1] = (char)(plain[1] & 0x7F);
    return plain;
}

inline const uint8_t TEST_KEY[20] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x01, 0x23,
                                     0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x0F, 0x1E, 0x2D, 0x3C};

// A socketless connection keyed with TEST_KEY, and what the peer enciphers for it.
inline MsgConn* NewConn(uint32_t key = KEY) {
    EnsureRegistered();
    MsgConn* conn = MsgConnCreate(nullptr, key, nullptr, 0, nullptr, 0, nullptr);
    if (conn) MsgConnTestSetKey(conn, sizeof(TEST_KEY), TEST_KEY);
    return conn;
}

inline std::string Encipher(const std::string& plain) {
    MsgCipher state;
    MsgCipherInit(&state, sizeof(TEST_KEY), TEST_KEY);
    std::string out(plain.size(), '\0');
    MsgCipherProcess(&state, (uint32_t)plain.size(), plain.data(), out.data());
    return out;
}

inline std::string Pending(const MsgConn* conn) {
    uint32_t bytes = 0;
    const uint8_t* data = MsgConnTestGetPending(conn, &bytes);
    return std::string((const char*)data, bytes);
}

inline std::string AssertionRegex(const std::string& text) {
    std::string out = "Assertion: ";
    for (char ch : text) {
        if (strchr("\\^$.|?*+()[]{}", ch)) out += '\\';
        out += ch;
    }
    return out + "\n";
}

}  // namespace MsgTest
