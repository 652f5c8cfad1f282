// The reconnect record (archive file 11) as it may lie on disk: the first 8 bytes pick the
// build and the minute of the check, the rest is the file. The reader accepts or refuses,
// never reads outside the bytes, and what it accepts encodes back to the same 73 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/Mission/Cli/MsCliRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 256) return 0;
    uint32_t build, minutes;
    memcpy(&build, data, 4);
    memcpy(&minutes, data + 4, 4);
    std::vector<uint8_t> bytes(data + 8, data + size);
    MsConnRecord conn;
    uint8_t appearance[16];
    if (!MsCliReconnectDecode(bytes.data(), (uint32_t)bytes.size(), build, minutes, &conn, appearance)) return 0;
    uint8_t again[MS_RECONNECT_BYTES];
    uint32_t written = (uint32_t)(bytes[65] | bytes[66] << 8 | bytes[67] << 16 | (uint32_t)bytes[68] << 24);
    MsCliReconnectEncode(conn, appearance, build, written, again);
    if (memcmp(again, bytes.data(), MS_RECONNECT_BYTES)) abort();
    return 0;
}
