// The network file's response reader over arbitrary bytes: the status line and headers
// (with redirections and their Location), then the body as a stream reader takes it, with
// chunk sizes and interleaved metadata blocks followed, and the tags handed over. The
// bytes come through a local socket pair, so the reader meets them exactly as a server's.
// Never a crash, a read outside a buffer, a wait on bytes that cannot come, or memory kept.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Mixer/MixFileNet.h"
#include "Mixer/MixMem.h"

using namespace IMixer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Small enough to sit whole in the socket pair's buffer, so one thread can write it all
    // and close before the reader starts.
    if (size > 65536) return 0;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) abort();
    int bufferBytes = 1 << 18;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof bufferBytes);
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    uint32_t sent = 0;
    if (size && NetSend(pair[1], data, (uint32_t)size, &sent) != MIX_OK) abort();
    close(pair[1]);

    uint32_t before = MixMem().BytesInUse();
    {
        MixFileNet file;
        file.m_socket = pair[0];
        char location[NETFILE_LINE_CHARS + 1];
        MIX_RESULT r = file.ReadResponse(location, sizeof location);
        if (r == MIX_OK && file.m_status == 200) {
            // As an opened stream: the hint picks how metadata blocks are read.
            file.m_formatHint = 4;
            if (file.m_metaInterval) {
                file.m_metaCountdown = file.m_metaInterval;
                file.m_metadata = (char*)MIX_CALLOC(NETFILE_METADATA_BYTES);
                if (!file.m_metadata) abort();
            }
            char piece[1000];
            for (int32_t reads = 0; reads < 100000; ++reads) {
                uint32_t got = 0;
                r = file.KindRead(piece, sizeof piece, &got);
                if (got > sizeof piece) abort();
                if (r != MIX_OK || got == 0) break;
            }
            MixTagList* tags = nullptr;
            file.GetTags(&tags);
        }
        file.KindClose();  // closes the socket and frees the metadata block
    }
    if (MixMem().BytesInUse() != before) abort();
    return 0;
}
