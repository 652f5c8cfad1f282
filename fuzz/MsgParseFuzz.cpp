// The message parser over arbitrary bytes from a server: any stream parses, waits for more
// or fails its connection, never a crash, an assertion or a write outside the record.
// Byte 0 picks the table (bit 0) or the handshake packets instead (bit 1), and the size of
// the pieces the stream arrives in (bits 2-7, 0 for whole); the rest is the stream as it
// reads once deciphered (handshake packets are never enciphered).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgCipher.h"
#include "Net/Msg/MsgTestHooks.h"

namespace {

constexpr uint32_t FUZZ_KEY_TYPES = 0x60;   // every field type
constexpr uint32_t FUZZ_KEY_LIMITS = 0x61;  // fields at the receive limits
const uint8_t FUZZ_CIPHER_KEY[20] = {7, 1, 2, 3};

const uint32_t T_WORD[] = {0, MSG_FIELD(MSG_FIELD_WORD, 0, 0), MSG_FIELD(MSG_FIELD_WORD_ALT, 0, 0)};
const uint32_t T_WORDS[] = {1, MSG_FIELD(MSG_FIELD_WORD2, 0, 0), MSG_FIELD(MSG_FIELD_WORD3, 0, 0)};
const uint32_t T_INTS[] = {2, MSG_FIELD(MSG_FIELD_INT, 0, 1), MSG_FIELD(MSG_FIELD_INT, 0, 2),
                           MSG_FIELD(MSG_FIELD_INT_ALT, 0, 3), MSG_FIELD(MSG_FIELD_INT, 0, 4)};
const uint32_t T_BYTES[] = {3, MSG_FIELD(MSG_FIELD_BYTES, 0, 5), MSG_FIELD(MSG_FIELD_BYTES_ALT, 0, 1)};
const uint32_t T_VAR[] = {4, MSG_FIELD(MSG_FIELD_VAR_COUNT, 1, 8), MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0),
                          MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, 3), MSG_FIELD(MSG_FIELD_VAR_BYTES_ALT, 0, 0)};
const uint32_t T_STRING[] = {5, MSG_FIELD(MSG_FIELD_STRING, 1, 8), MSG_FIELD(MSG_FIELD_STRING, 1, 2)};
const uint32_t T_STRUCT[] = {6,
                             MSG_FIELD(MSG_FIELD_WORD, 0, 0),
                             MSG_FIELD(MSG_FIELD_STRUCT, 0, 3),
                             MSG_FIELD(MSG_FIELD_INT, 0, 2),
                             MSG_FIELD(MSG_FIELD_STRING, 1, 4),
                             MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, 4),
                             MSG_FIELD(MSG_FIELD_VAR_BYTES_ALT, 0, 0),
                             MSG_FIELD(MSG_FIELD_BYTES, 0, 3)};
const uint32_t T_EMPTY[] = {7};
const uint32_t T_GAP[] = {9, MSG_FIELD(MSG_FIELD_WORD, 0, 0)};  // 8 stays empty

const uint32_t L_VAR[] = {0, MSG_FIELD(MSG_FIELD_VAR_COUNT, 2, 1024), MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0)};
const uint32_t L_STRING[] = {1, MSG_FIELD(MSG_FIELD_STRING, 1, 2048)};
const uint32_t L_STRUCT[] = {2,
                             MSG_FIELD(MSG_FIELD_STRUCT, 0, 128),
                             MSG_FIELD(MSG_FIELD_STRING, 1, 2),
                             MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, 16),
                             MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0),
                             MSG_FIELD(MSG_FIELD_BYTES, 0, 3)};

// The record bound of each id: the handler reads the record's last byte, so a record
// buffer smaller than its format shows.
const uint32_t RECORD_BOUND[2][10] = {{12, 24, 20, 10, 31, 24, 104, 4, 0, 8}, {4104, 4100, 3491}};
const uint32_t* s_bound;
volatile uint8_t s_sink;

bool FuzzHandler(const void* record, void*) {
    const uint8_t* bytes = (const uint8_t*)record;
    uint32_t id = bytes[0] | bytes[1] << 8;
    s_sink = bytes[s_bound[id] - 1];
    return s_bound[id] <= 4 || bytes[4] != 0xEE;  // some messages fail their handler
}

bool FuzzOnConnect(void*, uint32_t result) { return result == 0; }

#define FUZZ_RECV(fmt) \
    { fmt, (uint32_t)(sizeof(fmt) / sizeof(fmt[0])), FuzzHandler }

void FuzzRegister() {
    static const MsgRecvDef TYPES[] = {FUZZ_RECV(T_WORD),   FUZZ_RECV(T_WORDS), FUZZ_RECV(T_INTS),
                                       FUZZ_RECV(T_BYTES),  FUZZ_RECV(T_VAR),   FUZZ_RECV(T_STRING),
                                       FUZZ_RECV(T_STRUCT), FUZZ_RECV(T_EMPTY), FUZZ_RECV(T_GAP)};
    static const MsgRecvDef LIMITS[] = {FUZZ_RECV(L_VAR), FUZZ_RECV(L_STRING), FUZZ_RECV(L_STRUCT)};
    MsgChannelRegister(FUZZ_KEY_TYPES, nullptr, nullptr, 0, TYPES, sizeof(TYPES) / sizeof(TYPES[0]));
    MsgChannelRegister(FUZZ_KEY_LIMITS, nullptr, nullptr, 0, LIMITS, sizeof(LIMITS) / sizeof(LIMITS[0]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = (FuzzRegister(), true);
    (void)registered;
    if (size < 1) return 0;
    uint32_t table = data[0] & 1;
    bool handshake = data[0] & 2;
    size_t piece = data[0] >> 2;
    std::vector<uint8_t> stream(data + 1, data + size);  // exact size: reads past it are caught
    s_bound = RECORD_BOUND[table];
    MsgConn* conn =
        MsgConnCreate(nullptr, table ? FUZZ_KEY_LIMITS : FUZZ_KEY_TYPES, FuzzOnConnect, 0, nullptr, 0, nullptr);
    if (!handshake) {
        MsgConnTestSetKey(conn, sizeof(FUZZ_CIPHER_KEY), FUZZ_CIPHER_KEY);
        MsgCipher peer;
        MsgCipherInit(&peer, sizeof(FUZZ_CIPHER_KEY), FUZZ_CIPHER_KEY);
        MsgCipherProcess(&peer, (uint32_t)stream.size(), stream.data(), stream.data());
    }
    if (!piece) piece = stream.size();
    for (size_t from = 0; from < stream.size(); from += piece) {
        size_t n = stream.size() - from < piece ? stream.size() - from : piece;
        std::vector<uint8_t> chunk(stream.begin() + from, stream.begin() + from + n);
        if (!MsgConnReceive(conn, chunk.data(), (uint32_t)n, nullptr)) break;
    }
    MsgConnDestroy(conn, false, 0);
    return 0;
}
