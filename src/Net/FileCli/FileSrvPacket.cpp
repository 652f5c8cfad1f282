/*
 * Splits a file server's byte stream into packets, checks each against a table of lengths and
 * permitted senders, and assembles headers and data into whole files for a callback.
 * FileSrvDispatchPackets takes the input: it joins long packets in the link's own buffer, follows
 * the server's sequence byte and passes whole packets to FileSrvDispatch. When that byte advances,
 * a reply cycle ends, and FileSrvWindowFeed uses its duration to adapt the window. The window in
 * turn decides how many data bytes FileSrvOnData gathers before it acknowledges. FileSrvLinkInit
 * must come before the other link calls.
 */
#include "Net/FileCli/FileSrvPacket.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Net/FileCli/FileCliInternal.h"

namespace IFileCli {

namespace {

// The reply time each window mode expects: a long one for the data check before the
// game, a short one in the game, where downloads must not crowd the game's own traffic.
constexpr uint32_t FILESRV_EXPECTED_MS[FILESRV_WINDOW_MODES] = {10000, 500};
constexpr uint32_t FILESRV_FAST_STREAK = 3;  // more fast replies than this double the window
constexpr uint32_t FILESRV_SLOW_STREAK = 4;  // this many slow ones halve it

// Minimum lengths by type (0: never accepted), and whether only the current server may
// send the type.
struct FileSrvTypeRule {
    uint16_t minLen;
    bool currentOnly;
};
// Each minimum covers the fixed fields read for that type: 32 for the info packet, whose last
// field starts at offset 28, and 5 for file data, which is the header and at least one byte.
constexpr FileSrvTypeRule FILESRV_RULES[16] = {
    {0, false}, {8, false}, {32, false}, {0, false}, {0, false}, {20, true}, {5, true},  {0, false},
    {0, false}, {4, true},  {0, false},  {0, false}, {0, false}, {0, false}, {0, false}, {8, true},
};

// Reports the data bytes gathered since the last acknowledgement and restarts the count. The
// packet carries the current send sequence, so a caller that wants a new cycle must start it
// first.
void SendAck(FileSrvLinkState* link, const FileSrvPacketOps& ops) {
    uint8_t payload[4];
    ByteStoreLe32(payload, link->unacked);
    uint8_t packet[8];
    uint32_t n = FileSrvBuildPacket(link, FILESRV_PACKET_ACK, payload, sizeof(payload), packet);
    ops.send(ops.param, packet, n);
    link->unacked = 0;
}

// Accepts a file only when none is in progress. The fields are read without a length check because
// the type's minimum of 20 bytes already covers them.
bool FileSrvOnHeader(const uint8_t* pkt, FileSrvDownload* download) {
    uint32_t fileId = ByteLoadLe32(pkt + 4);
    uint32_t outputBytes = ByteLoadLe32(pkt + 8);
    uint32_t transferBytes = ByteLoadLe32(pkt + 12);
    if (download->fileId) {
        LogMsgA(LOG_ERROR, "FileSrv: header for file %#x while file %#x is in progress", fileId, download->fileId);
        FileSrvDownloadDrop(download);
        return false;
    }
    // Id 0 is what marks "no file in progress": a file under it would leave the buffer
    // unowned, and the next header would leak it.
    if (fileId == 0) {
        LogMsgA(LOG_ERROR, "FileSrv: header for file id 0");
        return false;
    }
    // The sizes come from the server: bounded here, before they size the buffer or, later,
    // the expansion.
    if (!outputBytes || outputBytes > MAX_FILE_BYTES || !transferBytes || transferBytes > MAX_FILE_BYTES) {
        LogMsgA(LOG_ERROR, "FileSrv: file %#x announces %u:%u bytes", fileId, outputBytes, transferBytes);
        return false;
    }
    download->fileId = fileId;
    download->outputBytes = outputBytes;
    download->transferBytes = transferBytes;
    download->crc = ByteLoadLe32(pkt + 16);
    download->received = 0;
    download->buffer = (uint8_t*)MEM_ALLOC(transferBytes);
    return true;
}

bool FileSrvOnData(FileSrvLinkState* link, const FileSrvPacketOps& ops, uint32_t nowMs, const uint8_t* pkt,
                   uint32_t len, FileSrvDownload* download) {
    uint32_t bytes = len - FILESRV_HEADER_BYTES;
    // received never exceeds transferBytes, so the subtraction cannot wrap, and the test keeps the
    // copy inside the buffer.
    if (!download->fileId || bytes > download->transferBytes - download->received) return false;
    MemCopy(download->buffer + download->received, pkt + FILESRV_HEADER_BYTES, bytes);
    download->received += bytes;
    link->unacked += bytes;
    ops.received(ops.param, bytes);
    bool complete = download->received == download->transferBytes;
    if (complete) {
        // The callback takes the buffer and may leave the caller's lock, so the download is marked
        // empty first and the callback works from a copy. Nothing below may touch download again.
        FileSrvDownload done = *download;
        download->fileId = 0;
        download->buffer = nullptr;
        if (!ops.file(ops.param, done.fileId, done.crc, done.outputBytes, done.transferBytes, done.buffer))
            return false;
    }
    // A finished file with no request in flight is acknowledged at once, without a new cycle.
    // Otherwise the acknowledgement waits for a full window: at 0x4000 and 1456 data bytes per
    // packet, the twelfth packet triggers it with 17472 bytes. The cycle starts before the packet
    // is built so that the packet carries the new sequence.
    if (!ops.outstanding(ops.param) && complete) {
        SendAck(link, ops);
    } else if (link->unacked >= link->window[ops.windowMode(ops.param) & 1]) {
        FileSrvStartCycle(link, nowMs);
        SendAck(link, ops);
    }
    return true;
}

// One whole packet. False closes the link.
bool FileSrvDispatch(FileSrvLinkState* link, const FileSrvPacketOps& ops, uint32_t nowMs, const uint8_t* pkt,
                     uint32_t len) {
    uint32_t type = pkt[1];
    // The range test comes first because it guards the table index; type 16 already lies outside.
    if (type >= arrsize(FILESRV_RULES) || !FILESRV_RULES[type].minLen || len < FILESRV_RULES[type].minLen) {
        LogMsgA(LOG_ERROR, "FileSrv: packet type %u of %u bytes refused", type, len);
        return false;
    }
    FileSrvDownload* download = ops.current(ops.param);
    if (FILESRV_RULES[type].currentOnly && !download) {
        LogMsgA(LOG_ERROR, "FileSrv: packet type %u from a server that is not current", type);
        return false;
    }
    switch (type) {
        case FILESRV_PACKET_HELLO: return true;
        case FILESRV_PACKET_INFO: {
            uint32_t programFileId = ByteLoadLe32(pkt + 28);
            // The field at offset 28 has precedence; 0 there falls back to the one at offset 12.
            if (!programFileId) programFileId = ByteLoadLe32(pkt + 12);
            return ops.info(ops.param, ByteLoadLe32(pkt + 4), ByteLoadLe32(pkt + 8), programFileId);
        }
        case FILESRV_PACKET_FILE_HEADER: return FileSrvOnHeader(pkt, download);
        case FILESRV_PACKET_FILE_DATA: return FileSrvOnData(link, ops, nowMs, pkt, len, download);
        case FILESRV_PACKET_NOTE: return true;
        case FILESRV_PACKET_CANCEL: ops.cancelReply(ops.param, ByteLoadLe32(pkt + 4)); return true;
        default: FATAL_SWITCH(type);
    }
}

}  // namespace

// Keeps the reassembly buffer across connections, so the pointer must be null or a live buffer
// even before the first call. Equal sequences mean that no cycle is open, and the first
// FileSrvStartCycle moves the send side to 0xF2.
void FileSrvLinkInit(FileSrvLinkState* link) {
    uint8_t* reassembly = link->reassembly;
    *link = {};
    link->reassembly = reassembly;
    link->sendSeq = FILESRV_FIRST_SEQ;
    link->recvSeq = FILESRV_FIRST_SEQ;
    link->windowSent = FILESRV_WINDOW_START;
    link->window[0] = FILESRV_WINDOW_START;
    link->window[1] = FILESRV_WINDOW_START_SMALL;
}

void FileSrvLinkFree(FileSrvLinkState* link) {
    MemFree(link->reassembly);
    link->reassembly = nullptr;
    // Without this reset, a later FileSrvDispatchPackets would go on copying a half-received
    // packet through the null pointer.
    link->reassemblyFill = link->reassemblyEnd = 0;
}

void FileSrvDownloadDrop(FileSrvDownload* download) {
    MemFree(download->buffer);
    *download = {};
}

// Only an unbroken run of one kind changes the window. In mode 0, replies up to 10000 ms are fast,
// those from 20000 ms are slow, and those between clear both counts. The fourth fast reply in a
// row turns 0x4000 into 0x8000, the fourth slow one turns it into 0x2000. A reply that breaks the
// opposite run clears it but is not counted itself. At a limit the value stays the same and the
// result is false.
bool FileSrvWindowFeed(FileSrvLinkState* link, uint32_t mode, uint32_t replyMs) {
    ASSERT(mode < FILESRV_WINDOW_MODES);
    uint32_t expected = FILESRV_EXPECTED_MS[mode];
    uint32_t before = link->window[mode];
    if (replyMs < 2 * expected) {
        if (replyMs <= expected && !link->slowCount) {
            if (++link->fastCount > FILESRV_FAST_STREAK) {
                link->window[mode] = before * 2 < FILESRV_WINDOW_MAX ? before * 2 : FILESRV_WINDOW_MAX;
                link->fastCount = link->slowCount = 0;
            }
        } else {
            link->fastCount = link->slowCount = 0;
        }
    } else if (!link->fastCount) {
        if (++link->slowCount >= FILESRV_SLOW_STREAK) {
            link->window[mode] = before / 2 > FILESRV_WINDOW_MIN ? before / 2 : FILESRV_WINDOW_MIN;
            link->fastCount = link->slowCount = 0;
        }
    } else {
        link->fastCount = link->slowCount = 0;
    }
    return link->window[mode] != before;
}

void FileSrvStartCycle(FileSrvLinkState* link, uint32_t nowMs) {
    // The server has not yet answered the open cycle. Returning here keeps the send sequence at
    // most one step ahead and leaves the start time of the running measurement alone.
    if (link->sendSeq != link->recvSeq) return;
    ++link->sendSeq;
    link->cycleStart = nowMs;
}

uint32_t FileSrvBuildPacket(const FileSrvLinkState* link, uint32_t type, const uint8_t* payload, uint32_t payloadBytes,
                            uint8_t* out) {
    uint32_t len = FILESRV_HEADER_BYTES + payloadBytes;
    ASSERT(len <= FILESRV_MAX_PACKET);
    out[0] = link->sendSeq;
    out[1] = (uint8_t)type;
    ByteStoreLe16(out + 2, (uint16_t)len);
    if (payloadBytes) MemCopy(out + FILESRV_HEADER_BYTES, payload, payloadBytes);
    return len;
}

void FileSrvSendWindow(FileSrvLinkState* link, const FileSrvPacketOps& ops, uint32_t mode) {
    uint32_t window = link->window[mode & 1];
    // A new link counts 0x4000 as sent already, so mode 0 sends nothing until its window adapts,
    // while mode 1 with 0x200 does.
    if (window == link->windowSent) return;
    uint8_t payload[8];
    ByteStoreLe32(payload, 4);
    ByteStoreLe32(payload + 4, window);
    uint8_t packet[12];
    uint32_t n = FileSrvBuildPacket(link, FILESRV_PACKET_WINDOW, payload, sizeof(payload), packet);
    ops.send(ops.param, packet, n);
    link->windowSent = window;
}

bool FileSrvDispatchPackets(FileSrvLinkState* link, const FileSrvPacketOps& ops, uint32_t nowMs, const uint8_t* data,
                            uint32_t bytes, uint32_t* consumed) {
    uint32_t pos = 0;
    *consumed = 0;
    while (pos < bytes) {
        // A long packet is drained from the input piece by piece. One of 32772 bytes arriving in
        // pieces of 1460 takes 22 full pieces and 652 bytes of the next; whatever follows in that
        // piece is parsed as usual.
        if (link->reassemblyEnd) {
            uint32_t missing = link->reassemblyEnd - link->reassemblyFill;
            uint32_t take = missing < bytes - pos ? missing : bytes - pos;
            MemCopy(link->reassembly + link->reassemblyFill, data + pos, take);
            link->reassemblyFill += take;
            pos += take;
            if (link->reassemblyFill < link->reassemblyEnd) break;
            uint32_t len = link->reassemblyEnd;
            // Cleared before the dispatch, so the link is ready for its next packet whatever the
            // callbacks do.
            link->reassemblyEnd = link->reassemblyFill = 0;
            if (!FileSrvDispatch(link, ops, nowMs, link->reassembly, len)) {
                *consumed = pos;
                return false;
            }
            continue;
        }
        if (bytes - pos < FILESRV_HEADER_BYTES) break;
        const uint8_t* pkt = data + pos;
        if (pkt[0] != link->recvSeq) {
            // The cast lets the sequence wrap, so 0 is accepted after 0xFF.
            if (pkt[0] != (uint8_t)(link->recvSeq + 1)) {
                LogMsgA(LOG_ERROR, "FileSrv: sequence %u after %u", pkt[0], link->recvSeq);
                *consumed = pos;
                return false;
            }
            // Stored before the packet is known to be complete. If the rest is still to come, the
            // next call sees the same header with a matching sequence and does not time the reply
            // twice.
            link->recvSeq = pkt[0];
            uint32_t mode = ops.windowMode(ops.param) & 1;
            // Unsigned subtraction gives the right duration even when the millisecond clock wraps
            // between the two readings.
            if (FileSrvWindowFeed(link, mode, nowMs - link->cycleStart)) FileSrvSendWindow(link, ops, mode);
        }
        uint32_t len = ByteLoadLe16(pkt + 2);
        if (len < FILESRV_HEADER_BYTES || len > FILESRV_MAX_PACKET) {
            LogMsgA(LOG_ERROR, "FileSrv: packet length %u", len);
            *consumed = pos;
            return false;
        }
        if (len > FILESRV_MAX_IN_PLACE) {
            if (!link->reassembly) link->reassembly = (uint8_t*)MEM_ALLOC(FILESRV_MAX_PACKET);
            link->reassemblyEnd = len;
            link->reassemblyFill = 0;
            // pos has not moved, so the next pass copies the header into the buffer too, and
            // FileSrvDispatch finds it there as in a packet read in place.
            continue;
        }
        if (bytes - pos < len) break;
        pos += len;
        if (!FileSrvDispatch(link, ops, nowMs, pkt, len)) {
            *consumed = pos;
            return false;
        }
    }
    *consumed = pos;
    return true;
}

}  // namespace IFileCli
