// The archive load and check over arbitrary file bytes: any input opens as a usable
// archive or fails, never a crash, a read outside the file or an unbounded allocation.
// The bytes are opened read-only and every stream is read, its trailer walked and small
// ones expanded; then opened writable, changed and committed, after which the result
// must open again without any repair.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "Base/Compress/CmpApi.h"
#include "Base/Rtl/Exe/ExeArchive.h"
#include "Base/Rtl/Exe/ExeFileInternal.h"

namespace {

constexpr uint32_t EXPAND_LIMIT = 1 << 20;  // larger sizes are only checked, for speed

struct Disk {
    std::vector<uint8_t> bytes;
    std::deque<std::pair<int, std::vector<uint8_t>>> queue;  // kind (-1 flush, -2 notify) or a write's offset
    std::deque<uint64_t> offsets;
    ArchiveMgr* mgr = nullptr;
    bool repaired = false;
};

Disk* s_disk;

void Read(void* user, uint64_t offset, void* buffer, uint32_t bytes) {
    Disk* disk = (Disk*)user;
    if (offset > disk->bytes.size() || bytes > disk->bytes.size() - offset) abort();  // read what it never checked
    memcpy(buffer, disk->bytes.data() + offset, bytes);
}
void Flush(void* user) { ((Disk*)user)->queue.push_back({-1, {}}); }
void Notify(void* user) { ((Disk*)user)->queue.push_back({-2, {}}); }
void WriteSync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    Disk* disk = (Disk*)user;
    if (offset + bytes > disk->bytes.size()) disk->bytes.resize(offset + bytes);
    memcpy(disk->bytes.data() + offset, data, bytes);
}
void WriteAsync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    Disk* disk = (Disk*)user;
    disk->queue.push_back({0, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + bytes)});
    disk->offsets.push_back(offset);
}
void Progress(uint32_t numerator, uint32_t denominator) {
    if (numerator > denominator) abort();
    if (numerator == denominator) s_disk->repaired = true;
}

void RunQueue(Disk* disk) {
    while (!disk->queue.empty()) {
        auto op = std::move(disk->queue.front());
        disk->queue.pop_front();
        if (op.first == -1) {
            ArchiveMgrOnNotify(disk->mgr, ARCHIVE_NOTIFY_FLUSH);
        } else if (op.first == -2) {
            ArchiveMgrOnNotify(disk->mgr, ARCHIVE_NOTIFY_QUEUED);
        } else {
            WriteSync(disk, disk->offsets.front(), op.second.data(), (uint32_t)op.second.size());
            disk->offsets.pop_front();
        }
    }
}

bool Open(Disk* disk, bool writable) {
    ArchiveMgrIo io{};
    io.readAsync = Read;
    io.readSync = Read;
    if (writable) {
        io.flush = Flush;
        io.queueNotify = Notify;
        io.writeAsync = WriteAsync;
        io.writeSync = WriteSync;
    }
    s_disk = disk;
    disk->repaired = false;
    ArchiveMgrCreate(disk->bytes.size(), writable, io, Progress, disk, &disk->mgr);
    return disk->mgr != nullptr;
}

// Reads every stream as the file manager would.
void ReadAll(Disk* disk) {
    Array<ArchiveFileRecord> records;
    ArchiveMgrEnumFiles(disk->mgr, &records);
    for (uint32_t i = 0; i < records.Count(); ++i) {
        uint32_t index, size, extra, crc;
        if (!ArchiveMgrOpenStream(disk->mgr, records[i].highestId, records[i].stream, &index, &size, &extra)) abort();
        if (!size || size > EXE_FILE_MAX_BYTES) continue;
        std::vector<uint8_t> stored(size);
        ArchiveMgrReadStream(disk->mgr, index, stored.data(), &crc);
        uint32_t expanded;
        if (!IExeFile::TrailerParse(stored.data(), size, extra, &expanded)) continue;
        uint32_t packed = size - extra;
        if (!expanded || expanded > EXPAND_LIMIT || packed > expanded) continue;
        std::vector<uint8_t> plain(expanded);
        CmpDecompress(plain.data(), expanded, stored.data(), packed, nullptr, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (8u << 20)) return 0;
    Disk disk;
    disk.bytes.assign(data, data + size);
    if (Open(&disk, false)) {
        ReadAll(&disk);
        ArchiveMgrDestroy(disk.mgr, nullptr);
    }
    // Writable: loaded, repaired or made anew, then changed.
    Disk writable;
    writable.bytes.assign(data, data + size);
    if (!Open(&writable, true)) abort();  // a writable open always ends with an archive
    RunQueue(&writable);
    uint32_t index;
    ArchiveMgrWriteStream(writable.mgr, 0x1234, 1, &index, "fuzz", 4, 0);
    ArchiveMgrLink(writable.mgr, 0x1235, 0x1234);
    Array<ArchiveFileRecord> records;
    ArchiveMgrEnumFiles(writable.mgr, &records);
    if (records.Count()) ArchiveMgrDelete(writable.mgr, records[0].lowestId);
    RunQueue(&writable);
    uint64_t end;
    ArchiveMgrDestroy(writable.mgr, &end);
    writable.bytes.resize(end);  // the file is cut to the archive at close
    // What was committed opens as it is: nothing to repair, nothing to mend.
    Disk again;
    again.bytes = writable.bytes;
    if (!Open(&again, false) || again.repaired || ArchiveMgrWasMended(again.mgr)) abort();
    ReadAll(&again);
    ArchiveMgrDestroy(again.mgr, nullptr);
    return 0;
}
