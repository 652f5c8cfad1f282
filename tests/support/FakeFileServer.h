// A file server on loopback for the file client's tests, written from the file-server
// protocol alone: it listens on one address of the loopback range (several servers share a
// port on different addresses, as the client's servers do), takes the client's 21-byte
// connection data, answers with a server info and serves request lists from its own table
// of files, whole (coded or raw) or as deltas. Knobs set the data packet size, the write
// pieces, dropped links and bad CRCs. Scripted from the test's thread; every wait is
// bounded by the loopback wait. Or it serves on a thread of its own (ServeOnThread) while
// the test does something else, such as running the client program: every connection gets
// the server info and the files of each request list it sends, until it closes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/Loopback.h"

struct FakeFilePacket {
    uint8_t seq = 0;
    uint8_t type = 0;
    std::string payload;  // after the 4-byte header
};

struct FakeFileRequest {
    uint32_t fileId;
    uint32_t deltaVersion;
};

class FakeFileServer {
public:
    // Listens on 127.0.0.<host>:port (port 0: a free one).
    explicit FakeFileServer(uint8_t host, uint16_t port = 0);
    ~FakeFileServer();
    FakeFileServer(const FakeFileServer&) = delete;
    FakeFileServer& operator=(const FakeFileServer&) = delete;

    bool Listening() const { return m_listen >= 0; }
    uint16_t Port() const { return m_port; }
    uint32_t Address() const;  // network order
    void StopListening();

    bool Accept();  // the client's connection and its connection data (Hello())
    // Accepts on whichever server the client reaches first: its index, or -1.
    static int AcceptAny(const std::vector<FakeFileServer*>& servers);
    const std::string& Hello() const { return m_hello; }
    void Drop();        // closes the connection abortively
    bool WaitClosed();  // the client closed the connection
    bool IsQuiet() const { return LoopbackIsQuiet(m_fd); }

    // Packets, stamped with the sequence of the client's last packet read.
    static std::string Packet(uint8_t seq, uint8_t type, const std::string& payload);
    bool SendPacket(uint8_t type, const std::string& payload);
    bool SendInfo(uint32_t programFileId, uint32_t dependFileId, uint32_t extra = 0);
    bool SendRaw(const std::string& bytes);  // in pieces of writeChunk bytes
    bool ReadPacket(FakeFilePacket* packet);
    // Reads up to the next request list (other packets are kept in Seen()).
    bool ReadRequests(std::vector<FakeFileRequest>* list);
    const std::vector<FakeFilePacket>& Seen() const { return m_seen; }

    // Files. The CRC covers the content followed by the file id's four bytes.
    void AddFile(uint32_t fileId, const std::string& content) { m_files[fileId] = content; }
    // A delta of fileId against oldContent, sent when the client offers oldFileId.
    void AddDelta(uint32_t fileId, uint32_t oldFileId, const std::string& oldContent) {
        m_deltas[{fileId, oldFileId}] = oldContent;
    }
    static uint32_t Crc(uint32_t fileId, const std::string& content);
    // Header and data of one file; false when the file is unknown or the link dropped.
    bool SendFile(uint32_t fileId, uint32_t deltaVersion);
    // Reads one request list and sends every file of it.
    bool Serve(std::vector<FakeFileRequest>* served = nullptr);
    std::vector<uint32_t> m_deltasSent;  // file ids sent as deltas

    // Every stream-0 file of a data archive (each id that names it), read through the
    // archive layer: the executive's I/O engine must be registered. False when the archive
    // does not open.
    bool AddArchiveFiles(const std::string& archivePath);
    std::vector<uint32_t> FileIds() const {
        std::vector<uint32_t> ids;
        for (const auto& file : m_files) ids.push_back(file.first);
        return ids;
    }

    // Serving on a thread of its own, from the file table and the knobs as they are now (the
    // test changes neither until StopServing; bad CRCs and dropped links are for scripted
    // runs). Each connection is served on a thread of its own, as the client may open several
    // and keep one. The scripted calls above are not used meanwhile.
    bool ServeOnThread(uint32_t programFileId, uint32_t dependFileId);
    void StopServing();  // closes every connection and the listener's thread; also at destruction
    // Every request served so far, in the order served, and a wait for at least `count`.
    std::vector<FakeFileRequest> Served();
    bool WaitServed(size_t count);
    std::vector<FakeFileRequest> Unknown();  // asked for but not in the table: each ended its link
    size_t Connections();  // accepted while serving

    // Knobs.
    uint32_t packetBytes = 1024;          // file bytes per data packet; above 1456 the client reassembles
    uint32_t writeChunk = 0;              // writes go out in pieces of this many bytes (0: whole)
    std::map<uint32_t, uint32_t> badCrc;  // file id -> copies still to send with a wrong CRC
    bool compress = true;                 // whole files coded by the codec, else raw
    uint32_t dropAfterBytes = 0;          // the link drops once this many data bytes went (0: never)

private:
    void ServeConnection(int fd);

    int m_listen = -1;
    int m_wake = -1;  // an eventfd: readable once serving stops
    std::thread m_server;
    std::vector<std::thread> m_connections;
    std::vector<int> m_connectionFds;
    std::mutex m_lock;  // the served list, the connections
    std::condition_variable m_servedChanged;
    std::vector<FakeFileRequest> m_served;
    std::vector<FakeFileRequest> m_unknown;
    uint32_t m_programFileId = 0, m_dependFileId = 0;
    int m_fd = -1;
    uint16_t m_port = 0;
    uint8_t m_host;
    uint8_t m_seq = 0xF1;
    uint32_t m_dataSent = 0;
    std::string m_hello;
    std::vector<FakeFilePacket> m_seen;
    std::map<uint32_t, std::string> m_files;
    std::map<std::pair<uint32_t, uint32_t>, std::string> m_deltas;
};
