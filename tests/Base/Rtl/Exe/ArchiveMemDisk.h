// An archive file in memory for the archive manager's tests: synchronous operations act
// at once, asynchronous ones wait in issue order until the test runs them, as the real
// file completes them. Also a reader and writer of the tables on the "disk", for tests
// that damage an archive in a chosen way.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ExeArchive.h"

struct ArchiveMemDisk {
    struct Op {
        enum Kind { WRITE, READ, FLUSH, NOTIFY } kind;
        uint64_t offset;
        std::vector<uint8_t> data;
        void* buffer;
    };
    std::vector<uint8_t> bytes;
    std::deque<Op> queue;
    ArchiveMgr* mgr = nullptr;
    uint32_t writes = 0;  // writes that reached the disk
    bool readOnly = false;

    static ArchiveMemDisk* Of(void* user) { return (ArchiveMemDisk*)user; }
    void Put(uint64_t offset, const void* data, uint32_t n) {
        if (bytes.size() < offset + n) bytes.resize(offset + n);
        memcpy(bytes.data() + offset, data, n);
        ++writes;
    }
    static void Flush(void* user) { Of(user)->queue.push_back({Op::FLUSH, 0, {}, nullptr}); }
    static void QueueNotify(void* user) { Of(user)->queue.push_back({Op::NOTIFY, 0, {}, nullptr}); }
    static void ReadAsync(void* user, uint64_t offset, void* buffer, uint32_t n) {
        Of(user)->queue.push_back({Op::READ, offset, std::vector<uint8_t>(n), buffer});
    }
    static void ReadSync(void* user, uint64_t offset, void* buffer, uint32_t n) {
        ArchiveMemDisk* disk = Of(user);
        if (offset + n > disk->bytes.size()) abort();  // the manager reads only what it checked
        memcpy(buffer, disk->bytes.data() + offset, n);
    }
    static void WriteAsync(void* user, uint64_t offset, const void* data, uint32_t n) {
        Of(user)->queue.push_back(
            {Op::WRITE, offset, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + n), nullptr});
    }
    static void WriteSync(void* user, uint64_t offset, const void* data, uint32_t n) { Of(user)->Put(offset, data, n); }

    ArchiveMgrIo Io() const {
        ArchiveMgrIo io{};
        io.readAsync = ReadAsync;
        io.readSync = ReadSync;
        if (!readOnly) {
            io.flush = Flush;
            io.queueNotify = QueueNotify;
            io.writeAsync = WriteAsync;
            io.writeSync = WriteSync;
        }
        return io;
    }
    bool Open(bool writable, ArchiveProgressProc progress = nullptr) {
        ArchiveMgrCreate(bytes.size(), writable, Io(), progress, this, &mgr);
        return mgr != nullptr;
    }
    // Completes the oldest queued operation; false when none is left.
    bool Step() {
        if (queue.empty()) return false;
        Op op = std::move(queue.front());
        queue.pop_front();
        switch (op.kind) {
            case Op::WRITE: Put(op.offset, op.data.data(), (uint32_t)op.data.size()); break;
            case Op::READ: memcpy(op.buffer, bytes.data() + op.offset, op.data.size()); break;
            case Op::FLUSH: ArchiveMgrOnNotify(mgr, ARCHIVE_NOTIFY_FLUSH); break;
            case Op::NOTIFY: ArchiveMgrOnNotify(mgr, ARCHIVE_NOTIFY_QUEUED); break;
        }
        return true;
    }
    void RunAll() {
        while (Step()) {
        }
    }
    uint64_t Close() {
        RunAll();
        uint64_t end = 0;
        ArchiveMgrDestroy(mgr, &end);
        mgr = nullptr;
        return end;
    }
    // Writes a stream and commits it.
    void Write(uint32_t fileId, uint32_t stream, const std::string& data) {
        uint32_t index;
        ArchiveMgrWriteStream(mgr, fileId, stream, &index, data.data(), (uint32_t)data.size(), 0);
        RunAll();
    }
    // The stored bytes of a stream.
    std::string Read(uint32_t fileId, uint32_t stream) {
        uint32_t index, size, extra, crc;
        if (!ArchiveMgrOpenStream(mgr, fileId, stream, &index, &size, &extra)) return "<none>";
        std::string data(size, '\0');
        if (size) ArchiveMgrReadStream(mgr, index, data.data(), &crc);
        RunAll();
        return data;
    }
};

// The tables on the disk, field by field, to damage them on purpose and write them back
// with their CRCs made right again.
struct ArchiveTables {
    struct Entry {
        uint64_t offset;
        uint32_t size;
        uint16_t extra;
        uint8_t flags;
        uint8_t stream;
        uint32_t next;
        uint32_t crc;
    };
    uint64_t mftOffset;
    uint32_t sequence;
    std::vector<Entry> entries;  // entry 0 unused here: the descriptor is `sequence` and the count
    std::vector<std::pair<uint32_t, uint32_t>> slots;

    static uint32_t Get32(const uint8_t* p) { return ByteLoadLe32(p); }
    static void Put32(uint8_t* p, uint32_t v) { ByteStoreLe32(p, v); }
    static uint64_t Get64(const uint8_t* p) { return ByteLoadLe64(p); }
    static void Put64(uint8_t* p, uint64_t v) { ByteStoreLe64(p, v); }

    // The tables at the MFT `at` (the header's when 0).
    void Read(const std::vector<uint8_t>& disk, uint64_t at = 0) {
        mftOffset = at ? at : Get64(disk.data() + 16);
        const uint8_t* mft = disk.data() + mftOffset;
        sequence = Get32(mft + 4);
        uint32_t count = Get32(mft + 12);
        entries.resize(count);
        for (uint32_t i = 1; i < count; ++i) {
            const uint8_t* p = mft + 24 * i;
            entries[i] = {Get64(p),      Get32(p + 8), (uint16_t)(p[12] | p[13] << 8), p[14], p[15],
                          Get32(p + 16), Get32(p + 20)};
        }
        slots.clear();
        for (uint32_t i = 0; i < entries[2].size / 8; ++i) {
            const uint8_t* p = disk.data() + entries[2].offset + 8 * i;
            slots.push_back({Get32(p), Get32(p + 4)});
        }
    }
    // Writes them back in place (same sizes), CRCs recomputed.
    void Write(std::vector<uint8_t>* disk) {
        std::vector<uint8_t> dir(8 * slots.size());
        for (size_t i = 0; i < slots.size(); ++i) {
            Put32(dir.data() + 8 * i, slots[i].first);
            Put32(dir.data() + 8 * i + 4, slots[i].second);
        }
        if (!dir.empty()) memcpy(disk->data() + entries[2].offset, dir.data(), dir.size());
        entries[2].crc = Crc32(0, dir.data(), dir.size());
        std::vector<uint8_t> mft(24 * entries.size());
        Put32(mft.data(), 0x1A74664D);
        Put32(mft.data() + 4, sequence);
        Put32(mft.data() + 12, (uint32_t)entries.size());
        for (size_t i = 1; i < entries.size(); ++i) {
            uint8_t* p = mft.data() + 24 * i;
            const Entry& e = entries[i];
            Put64(p, e.offset);
            Put32(p + 8, e.size);
            p[12] = (uint8_t)e.extra;
            p[13] = (uint8_t)(e.extra >> 8);
            p[14] = e.flags;
            p[15] = e.stream;
            Put32(p + 16, e.next);
            Put32(p + 20, e.crc);
        }
        uint32_t crc = Crc32(0, mft.data(), 72);
        crc = Crc32(crc, mft.data() + 96, mft.size() - 96);
        Put32(mft.data() + 3 * 24 + 20, crc);
        memcpy(disk->data() + mftOffset, mft.data(), mft.size());
    }
};
