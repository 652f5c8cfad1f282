// The explored-map messages from a game server (0x8b size, 0x8a chunks of the run-length
// blocks, 0x8c cells), through the real protocol table, stubs and character client, on a
// keyed connection without a socket: whatever the sizes and runs, the map is taken or the
// message fails its connection, never a crash, an assertion or a write outside the bits.
//
// Input: u8 width (bit 7 set: the byte itself, else 32 times it modulo 9), u8 height, u8 words
// per chunk (1 + it modulo 64), u8 flags (bit 0: a stray chunk before the size; bit 1: the
// announced count is the byte's double, so chunks run short or over), u8 cell count n (modulo
// 16) and n (x, y) byte pairs, then the encoded bytes. Missing bytes read as 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Base/Rtl/Prop.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Msg/GameMsg.h"
#include "support/FakeGameMsg.h"

namespace {

constexpr uint32_t CHAR_MSG_EXPLORED_DATA = 0x8a;
constexpr uint32_t CHAR_MSG_EXPLORED_SIZE = 0x8b;
constexpr uint32_t CHAR_MSG_EXPLORED_CELL = 0x8c;

void FuzzSetUp() {
    GameMsgRegister(CharMsgGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS));
    PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
}

uint8_t Byte(const uint8_t* data, size_t size, size_t* at) { return *at < size ? data[(*at)++] : 0; }

FakeGameValue Chunk(const uint8_t* bytes, size_t count) {
    std::string words(reinterpret_cast<const char*>(bytes), count);
    words.resize((count + 3) / 4 * 4, '\0');
    return FakeGameBytes(words);
}

void FuzzExplored(const uint8_t* data, size_t size) {
    size_t at = 0;
    const uint8_t widthByte = Byte(data, size, &at);
    const uint32_t width = widthByte & 0x80 ? widthByte : 32u * (widthByte % 9);
    const uint32_t height = Byte(data, size, &at);
    const size_t chunkBytes = 4 * (1 + Byte(data, size, &at) % 64);
    const uint8_t flags = Byte(data, size, &at);
    uint32_t cells[16][2];
    const uint32_t cellCount = Byte(data, size, &at) % 16;
    for (uint32_t i = 0; i < cellCount; ++i) {
        cells[i][0] = Byte(data, size, &at);
        cells[i][1] = Byte(data, size, &at);
    }
    const uint8_t* encoded = data + std::min(at, size);
    const size_t encodedBytes = size - std::min(at, size);
    FakeGameConn conn;
    if (flags & 1 && !conn.Receive(CHAR_MSG_EXPLORED_DATA, {Chunk(encoded, std::min(encodedBytes, chunkBytes))})) return;
    const uint32_t announced = (uint32_t)(flags & 2 ? 2 * encodedBytes : encodedBytes);
    if (!conn.Receive(CHAR_MSG_EXPLORED_SIZE, {width, height, announced})) return;
    for (size_t sent = 0; sent < encodedBytes; sent += chunkBytes)
        if (!conn.Receive(CHAR_MSG_EXPLORED_DATA, {Chunk(encoded + sent, std::min(chunkBytes, encodedBytes - sent))}))
            return;
    for (uint32_t i = 0; i < cellCount; ++i)
        if (!conn.Receive(CHAR_MSG_EXPLORED_CELL, {cells[i][0], cells[i][1]})) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    FuzzExplored(data, size);
    CharCliReset();
    return 0;
}
