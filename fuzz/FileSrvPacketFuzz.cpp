// The file-server packet parser over arbitrary bytes: whatever a server sends is parsed,
// reassembled or refused, never a crash, a read outside the socket's bytes or a size
// trusted unchecked. The first byte picks the read size the bytes arrive in (as a socket
// delivers them, into a 1460-byte buffer) and whether the link is the current server's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Base/Rtl/Mem.h"
#include "Net/FileCli/FileSrvPacket.h"

using namespace IFileCli;

namespace {

struct Link {
    FileSrvLinkState state{};
    FileSrvDownload download{};
    bool current = true;
    uint32_t total = 0;
};

FileSrvPacketOps Ops(Link* link) {
    FileSrvPacketOps ops{};
    ops.param = link;
    ops.current = [](void* p) { return ((Link*)p)->current ? &((Link*)p)->download : nullptr; };
    ops.info = [](void*, uint32_t, uint32_t, uint32_t program) { return program != 0; };
    ops.file = [](void*, uint32_t, uint32_t, uint32_t, uint32_t transfer, uint8_t* buffer) {
        volatile uint8_t sink = buffer[transfer - 1];
        (void)sink;
        MemFree(buffer);
        return true;
    };
    ops.cancelReply = [](void*, uint32_t) {};
    ops.send = [](void*, const uint8_t* bytes, uint32_t n) {
        volatile uint8_t sink = bytes[n - 1];
        (void)sink;
    };
    ops.windowMode = [](void*) { return 1u; };
    ops.outstanding = [](void*) { return true; };
    ops.received = [](void* p, uint32_t n) { ((Link*)p)->total += n; };
    return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    size_t piece = 1 + data[0] % 64 * 23;
    Link link;
    link.current = !(data[0] & 0x80);
    FileSrvLinkInit(&link.state);
    FileSrvPacketOps ops = Ops(&link);
    std::string buffer;
    size_t at = 1;
    uint32_t now = 0;
    while (at < size || !buffer.empty()) {
        size_t take = std::min({piece, (size_t)1460 - buffer.size(), size - at});
        buffer.append((const char*)data + at, take);
        at += take;
        std::string exact = buffer;  // exact size: reads past it are caught
        uint32_t consumed = 0;
        bool ok = FileSrvDispatchPackets(&link.state, ops, now += 97, (const uint8_t*)exact.data(),
                                         (uint32_t)exact.size(), &consumed);
        if (!ok || consumed > exact.size()) break;
        buffer.erase(0, consumed);
        if (at == size && !consumed) break;
    }
    FileSrvLinkFree(&link.state);
    FileSrvDownloadDrop(&link.download);
    return 0;
}
