// The byte level of a file-server link: parsing what a server sends (packets of
// {u8 seq, u8 type, u16 len} and a payload, len counting the whole packet), the reply
// cycles and the adaptive flow-control window. It keeps no global state: the links give
// it each connection's state and a table of what it calls, so that it also runs on its
// own (the fuzz target). The caller serialises the calls for one link.
#pragma once

#include <cstdint>

namespace IFileCli {

constexpr uint32_t FILESRV_HEADER_BYTES = 4;
constexpr uint32_t FILESRV_MAX_PACKET = 32772;   // 4 + 32768
constexpr uint32_t FILESRV_MAX_IN_PLACE = 1460;  // longer packets are reassembled
constexpr uint8_t FILESRV_FIRST_SEQ = 0xF1;
constexpr uint32_t FILESRV_WINDOW_START = 0x4000;  // mode 0, and the value a connection starts with
constexpr uint32_t FILESRV_WINDOW_START_SMALL = 0x200;
constexpr uint32_t FILESRV_WINDOW_MIN = 0x200;
constexpr uint32_t FILESRV_WINDOW_MAX = 0x8000;
constexpr uint32_t FILESRV_WINDOW_MODES = 2;

// Packet types.
enum FileSrvPacketType : uint32_t {
    FILESRV_PACKET_HELLO = 1,        // server: ignored
    FILESRV_PACKET_INFO = 2,         // server: program and dependency-table file ids
    FILESRV_PACKET_REQUEST = 3,      // client: request list
    FILESRV_PACKET_FILE_HEADER = 5,  // server
    FILESRV_PACKET_FILE_DATA = 6,    // server
    FILESRV_PACKET_ACK = 7,          // client
    FILESRV_PACKET_KEEP_ALIVE = 8,   // client
    FILESRV_PACKET_NOTE = 9,         // server: ignored
    FILESRV_PACKET_CANCEL = 15,      // both ways: cancel, and its reply
    FILESRV_PACKET_WINDOW = 16,      // client
    FILESRV_PACKET_TYPES = 17
};

// One connection's state.
struct FileSrvLinkState {
    uint8_t sendSeq;
    uint8_t recvSeq;
    uint32_t fastCount;
    uint32_t slowCount;
    uint32_t cycleStart;  // ms; when the send sequence last advanced
    uint32_t windowSent;  // the last window value sent
    uint32_t window[FILESRV_WINDOW_MODES];
    uint32_t unacked;     // data bytes since the last acknowledgement
    uint8_t* reassembly;  // FILESRV_MAX_PACKET bytes once a long packet came
    uint32_t reassemblyFill;
    uint32_t reassemblyEnd;  // 0 while no long packet is being reassembled
};

// The file being received from the current server.
struct FileSrvDownload {
    uint32_t fileId;  // 0: none
    uint32_t outputBytes;
    uint32_t transferBytes;
    uint32_t crc;
    uint32_t received;
    uint8_t* buffer;  // transferBytes bytes (MemAlloc)
};

// What the parser calls. Each gets `param`. info, file and cancelReply may leave the
// caller's lock; the parser looks at nothing it was given across them but the link state.
struct FileSrvPacketOps {
    void* param;
    // The link's download state when it is the current server, else null.
    FileSrvDownload* (*current)(void* param);
    // A server info; false when the link is to close.
    bool (*info)(void* param, uint32_t extra, uint32_t dependFileId, uint32_t programFileId);
    // A whole file; takes buffer. False closes the link.
    bool (*file)(void* param, uint32_t fileId, uint32_t crc, uint32_t outputBytes, uint32_t transferBytes,
                 uint8_t* buffer);
    void (*cancelReply)(void* param, uint32_t fileId);
    void (*send)(void* param, const uint8_t* bytes, uint32_t count);
    uint32_t (*windowMode)(void* param);
    bool (*outstanding)(void* param);               // the client has requests in flight
    void (*received)(void* param, uint32_t bytes);  // file data bytes, for the totals
};

// A new connection's state.
void FileSrvLinkInit(FileSrvLinkState* link);
void FileSrvLinkFree(FileSrvLinkState* link);  // the reassembly buffer
void FileSrvDownloadDrop(FileSrvDownload* download);

// Parses what arrived; *consumed is what the socket may drop (a partial packet of at most
// 1460 bytes stays for the next call). False after a protocol violation: the link is to
// close.
bool FileSrvDispatchPackets(FileSrvLinkState* link, const FileSrvPacketOps& ops, uint32_t nowMs, const uint8_t* data,
                            uint32_t bytes, uint32_t* consumed);

// Sending. A new reply cycle starts (the send sequence advances, the cycle start is set)
// only when nothing is outstanding.
void FileSrvStartCycle(FileSrvLinkState* link, uint32_t nowMs);
// Writes one packet's header and payload into out (4 + payloadBytes bytes).
uint32_t FileSrvBuildPacket(const FileSrvLinkState* link, uint32_t type, const uint8_t* payload, uint32_t payloadBytes,
                            uint8_t* out);
// Sends the window of the mode when it differs from the last one sent.
void FileSrvSendWindow(FileSrvLinkState* link, const FileSrvPacketOps& ops, uint32_t mode);

// The adaptive window: one reply time of mode `mode`. Returns whether the window changed.
bool FileSrvWindowFeed(FileSrvLinkState* link, uint32_t mode, uint32_t replyMs);

}  // namespace IFileCli
