/*
 * Plays the server end of a file download in two ways. In scripted use the test calls Accept, then
 * SendInfo, then Serve or the finer calls, all working on the single connection in m_fd, with
 * m_seq echoing the client's last sequence. In threaded use a listener thread hands each
 * connection to a thread of its own, which keeps its sequence and descriptor local and shares the
 * file table. m_lock guards the records that the test reads meanwhile, and an eventfd wakes the
 * threads when serving stops.
 */
#include "support/FakeFileServer.h"
#include "support/ByteWriter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include "Base/Compress/CmpApi.h"
#include "Base/Rtl/Byte.h"

namespace {

constexpr uint32_t HELLO_BYTES = 21;

// The codec's form of content (against old when given); raw when coding saves nothing.
std::string Code(const std::string& content, const std::string* old) {
    std::string out(content.size(), 0);
    uint32_t bytes = 0;
    CmpCompress(out.data(), &bytes, content.data(), (uint32_t)content.size(), old ? old->data() : nullptr,
                old ? (uint32_t)old->size() : 0, 0);
    out.resize(bytes);
    return out;
}

// The server info: extra, the dependency table's file id, the program's, 12 reserved bytes
// and a zero word.
std::string InfoPayload(uint32_t programFileId, uint32_t dependFileId, uint32_t extra) {
    return Le32(extra) + Le32(dependFileId) + Le32(programFileId) + std::string(12, 0) + Le32(0);
}

// A file's header packet: its id, its size, the size sent and its CRC.
std::string FileHeader(uint32_t fileId, const std::string& content, const std::string& coded, uint32_t crc) {
    return Le32(fileId) + Le32((uint32_t)content.size()) + Le32((uint32_t)coded.size()) + Le32(crc);
}

}  // namespace

FakeFileServer::FakeFileServer(uint8_t host, uint16_t port) : m_host(host) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = Address();
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    // getsockname fills in the port the system picked when port is 0. If a step fails, m_listen
    // stays -1, which Listening() reports and which makes Accept and ServeOnThread return false.
    if (bind(fd, (sockaddr*)&address, sizeof(address)) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, (sockaddr*)&address, &length) != 0) {
        close(fd);
        return;
    }
    m_listen = fd;
    m_port = ntohs(address.sin_port);
}

FakeFileServer::~FakeFileServer() {
    // Serving stops first, because the listener thread still waits on m_listen until it is joined.
    StopServing();
    StopListening();
    if (m_fd >= 0) close(m_fd);
}

uint32_t FakeFileServer::Address() const { return htonl(0x7F000000u | m_host); }

void FakeFileServer::StopListening() {
    if (m_listen >= 0) close(m_listen);
    m_listen = -1;
}

// Starts afresh for each connection: the old one is closed, and the sequence and the count for
// dropAfterBytes are reset. Packets sent before the client's first packet is read therefore carry
// 0xF1. The result is also false when a client connects but does not send all its connection data.
bool FakeFileServer::Accept() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_seq = 0xF1;
    m_dataSent = 0;
    pollfd entry{m_listen, POLLIN, 0};
    if (m_listen < 0 || poll(&entry, 1, (int)LOOPBACK_WAIT_MS) <= 0) return false;
    m_fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_fd < 0) return false;
    m_hello.assign(HELLO_BYTES, 0);
    return LoopbackRecvAll(m_fd, m_hello.data(), HELLO_BYTES);
}

int FakeFileServer::AcceptAny(const std::vector<FakeFileServer*>& servers) {
    std::vector<pollfd> entries;
    // poll ignores a negative descriptor, so a server that stopped listening may stay in the list
    // and the indexes still hold.
    for (FakeFileServer* server : servers) entries.push_back(pollfd{server->m_listen, POLLIN, 0});
    if (poll(entries.data(), entries.size(), (int)LOOPBACK_WAIT_MS) <= 0) return -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].revents & POLLIN) return servers[i]->Accept() ? (int)i : -1;
    return -1;
}

void FakeFileServer::Drop() {
    if (m_fd < 0) return;
    linger off{1, 0};  // a reset, as the client's own closes are
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &off, sizeof(off));
    close(m_fd);
    m_fd = -1;
}

bool FakeFileServer::WaitClosed() {
    std::string rest;
    int result = LoopbackRecvToEnd(m_fd, &rest);
    return result == 0 || result == ECONNRESET;
}

std::string FakeFileServer::Packet(uint8_t seq, uint8_t type, const std::string& payload) {
    // The length counts the 4 header bytes and goes low byte first: 1024 payload bytes give 1028,
    // sent as 04 04. It has 16 bits, so a payload may hold at most 65531 bytes.
    uint32_t len = 4 + (uint32_t)payload.size();
    std::string out{(char)seq, (char)type, (char)(len & 0xFF), (char)(len >> 8)};
    return out + payload;
}

bool FakeFileServer::SendRaw(const std::string& bytes) {
    if (m_fd < 0) return false;
    size_t piece = writeChunk ? writeChunk : bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece) {
        size_t n = std::min(piece, bytes.size() - at);
        if (!LoopbackSendAll(m_fd, bytes.data() + at, n)) return false;
    }
    return true;
}

bool FakeFileServer::SendPacket(uint8_t type, const std::string& payload) {
    return SendRaw(Packet(m_seq, type, payload));
}

bool FakeFileServer::SendInfo(uint32_t programFileId, uint32_t dependFileId, uint32_t extra) {
    return SendPacket(2, InfoPayload(programFileId, dependFileId, extra));
}

bool FakeFileServer::ReadPacket(FakeFilePacket* packet) {
    uint8_t header[4];
    if (m_fd < 0 || !LoopbackRecvAll(m_fd, header, 4)) return false;
    uint32_t len = header[2] | header[3] << 8;
    // The length includes the header, so a value below 4 cannot be a packet and would make len - 4
    // wrap round.
    if (len < 4) return false;
    packet->seq = header[0];
    packet->type = header[1];
    packet->payload.assign(len - 4, 0);
    if (len > 4 && !LoopbackRecvAll(m_fd, packet->payload.data(), len - 4)) return false;
    // Only a packet read whole moves the sequence that later replies carry.
    m_seq = packet->seq;
    return true;
}

bool FakeFileServer::ReadRequests(std::vector<FakeFileRequest>* list) {
    list->clear();
    FakeFilePacket packet;
    while (ReadPacket(&packet)) {
        if (packet.type != 3) {
            m_seen.push_back(packet);
            continue;
        }
        // Each request is 8 bytes, the file id and then the delta version. Leftover bytes are
        // ignored, so 20 bytes give two requests.
        for (size_t at = 0; at + 8 <= packet.payload.size(); at += 8)
            list->push_back(FakeFileRequest{ByteLoadLe32(packet.payload.data() + at), ByteLoadLe32(packet.payload.data() + at + 4)});
        return true;
    }
    return false;
}

uint32_t FakeFileServer::Crc(uint32_t fileId, const std::string& content) {
    uLong crc = crc32(0, (const Bytef*)content.data(), (uInt)content.size());
    std::string id = Le32(fileId);
    return (uint32_t)crc32(crc, (const Bytef*)id.data(), 4);
}

bool FakeFileServer::SendFile(uint32_t fileId, uint32_t deltaVersion) {
    auto file = m_files.find(fileId);
    if (file == m_files.end()) return false;
    const std::string& content = file->second;
    auto delta = m_deltas.find({fileId, deltaVersion});
    std::string coded;
    // A zero version, or one with no delta in the table, gets the whole file. A delta goes through
    // the codec whatever compress says.
    if (deltaVersion && delta != m_deltas.end()) {
        coded = Code(content, &delta->second);
        m_deltasSent.push_back(fileId);
    } else {
        coded = compress ? Code(content, nullptr) : content;
    }
    uint32_t crc = Crc(fileId, content);
    // The entry counts down, so a value of 2 spoils two copies and the third goes out right.
    if (badCrc[fileId]) {
        --badCrc[fileId];
        crc ^= 0x5A5A5A5A;
    }
    if (!SendPacket(5, FileHeader(fileId, content, coded, crc))) return false;
    for (size_t at = 0; at < coded.size(); at += packetBytes) {
        std::string piece = coded.substr(at, packetBytes);
        // The limit counts data bytes over the whole connection, not per file. With 1024-byte
        // packets and a limit of 1500, the first packet goes whole, the second is cut to 476
        // bytes, and the link is dropped.
        if (dropAfterBytes && m_dataSent + piece.size() >= dropAfterBytes) {
            SendPacket(6, piece.substr(0, dropAfterBytes - m_dataSent));
            Drop();
            return false;
        }
        if (!SendPacket(6, piece)) return false;
        m_dataSent += (uint32_t)piece.size();
    }
    return true;
}

bool FakeFileServer::Serve(std::vector<FakeFileRequest>* served) {
    std::vector<FakeFileRequest> list;
    if (!ReadRequests(&list)) return false;
    for (const FakeFileRequest& request : list)
        if (!SendFile(request.fileId, request.deltaVersion)) return false;
    if (served) *served = list;
    return true;
}

bool FakeFileServer::ServeOnThread(uint32_t programFileId, uint32_t dependFileId) {
    if (m_listen < 0 || m_server.joinable()) return false;
    m_wake = eventfd(0, EFD_CLOEXEC);
    if (m_wake < 0) return false;
    m_programFileId = programFileId;
    m_dependFileId = dependFileId;
    m_server = std::thread([this] {
        while (LoopbackWaitOrWake(m_listen, m_wake)) {
            int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard<std::mutex> hold(m_lock);
            m_connectionFds.push_back(fd);
            m_connections.emplace_back([this, fd] { ServeConnection(fd); });
        }
    });
    return true;
}

void FakeFileServer::StopServing() {
    if (!m_server.joinable()) return;
    // One write is enough for the listener and the connection threads, because they all wait on
    // this eventfd.
    uint64_t one = 1;
    if (write(m_wake, &one, sizeof(one)) != sizeof(one)) abort();  // nothing else would end the threads
    // Once the listener thread is gone nothing more is added to the connection lists, so they can
    // be walked below without the lock.
    m_server.join();
    {
        // A connection thread may be in a send the client no longer reads.
        std::lock_guard<std::mutex> hold(m_lock);
        for (int fd : m_connectionFds) shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& connection : m_connections) connection.join();
    // Closed only after the joins: an earlier close could let the system give the number to
    // another file while a thread still used it.
    for (int fd : m_connectionFds) close(fd);
    m_connections.clear();
    m_connectionFds.clear();
    close(m_wake);
    m_wake = -1;
}

// Serves one connection with a local descriptor and sequence, so connections do not disturb each
// other or m_fd. It reads m_files, compress and packetBytes without the lock, which works only
// while the test leaves them alone. Files go out whole even when the request names a delta
// version.
void FakeFileServer::ServeConnection(int fd) {
    auto receive = [&](void* data, size_t bytes) { return LoopbackRecvAllOrWake(fd, m_wake, data, bytes); };
    uint8_t seq = 0xF1;
    auto send = [&](uint8_t type, const std::string& payload) {
        std::string packet = Packet(seq, type, payload);
        return LoopbackSendAll(fd, packet.data(), packet.size());
    };
    std::string hello(HELLO_BYTES, 0);
    if (!receive(hello.data(), HELLO_BYTES) || !send(2, InfoPayload(m_programFileId, m_dependFileId, 0))) return;
    for (;;) {
        uint8_t header[4];
        if (!receive(header, 4)) return;
        uint32_t len = header[2] | header[3] << 8;
        if (len < 4) return;
        std::string payload(len - 4, 0);
        if (len > 4 && !receive(payload.data(), len - 4)) return;
        seq = header[0];
        if (header[1] != 3) continue;  // only request lists are answered
        for (size_t at = 0; at + 8 <= payload.size(); at += 8) {
            FakeFileRequest request{ByteLoadLe32(payload.data() + at), ByteLoadLe32(payload.data() + at + 4)};
            auto file = m_files.find(request.fileId);
            if (file == m_files.end()) {
                // A real server would not know it either: the link ends.
                std::lock_guard<std::mutex> hold(m_lock);
                m_unknown.push_back(request);
                shutdown(fd, SHUT_RDWR);
                return;
            }
            const std::string& content = file->second;
            std::string coded = compress ? Code(content, nullptr) : content;
            if (!send(5, FileHeader(request.fileId, content, coded, Crc(request.fileId, content)))) return;
            for (size_t piece = 0; piece < coded.size(); piece += packetBytes)
                if (!send(6, coded.substr(piece, packetBytes))) return;
            // Recorded after the last data packet was sent, so a count from WaitServed covers
            // whole files only.
            std::lock_guard<std::mutex> hold(m_lock);
            m_served.push_back(request);
            m_servedChanged.notify_all();
        }
    }
}

std::vector<FakeFileRequest> FakeFileServer::Served() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_served;
}

bool FakeFileServer::WaitServed(size_t count) {
    std::unique_lock<std::mutex> hold(m_lock);
    // The condition is tested before waiting and after each wake-up, so a count already reached
    // returns at once.
    return m_servedChanged.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS),
                                    [&] { return m_served.size() >= count; });
}

std::vector<FakeFileRequest> FakeFileServer::Unknown() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_unknown;
}

size_t FakeFileServer::Connections() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Descriptors stay listed after a client leaves, so this counts every accepted connection
    // until StopServing empties the list.
    return m_connectionFds.size();
}
