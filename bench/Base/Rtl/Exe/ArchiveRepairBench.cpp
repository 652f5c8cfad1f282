// The repair of an archive whose header names no tables: the scan of the whole file for
// the newest file table, then the check of every stored stream, for an archive that grew
// by a file per commit as downloads fill it, and for one whose file holds many whole older
// copies of its tables. All in memory: the archive manager's own work, no disk.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Exe/ExeArchive.h"

namespace {

struct MemFile {
    std::vector<uint8_t> bytes;
    std::deque<std::pair<uint64_t, std::vector<uint8_t>>> writes;  // offset; empty data: flush or notify
    std::deque<uint32_t> kinds;
    ArchiveMgr* mgr = nullptr;
};

void Put(MemFile* file, uint64_t offset, const void* data, uint32_t bytes) {
    if (file->bytes.size() < offset + bytes) file->bytes.resize(offset + bytes);
    memcpy(file->bytes.data() + offset, data, bytes);
}
void Read(void* user, uint64_t offset, void* buffer, uint32_t bytes) {
    memcpy(buffer, ((MemFile*)user)->bytes.data() + offset, bytes);
}
void WriteSync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    Put((MemFile*)user, offset, data, bytes);
}
void WriteAsync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    MemFile* file = (MemFile*)user;
    file->writes.push_back({offset, std::vector<uint8_t>((const uint8_t*)data, (const uint8_t*)data + bytes)});
    file->kinds.push_back(ARCHIVE_NOTIFY_WRITE);
}
void Flush(void* user) {
    ((MemFile*)user)->writes.push_back({});
    ((MemFile*)user)->kinds.push_back(ARCHIVE_NOTIFY_FLUSH);
}
void Notify(void* user) {
    ((MemFile*)user)->writes.push_back({});
    ((MemFile*)user)->kinds.push_back(ARCHIVE_NOTIFY_QUEUED);
}

void Complete(MemFile* file) {
    while (!file->writes.empty()) {
        auto write = std::move(file->writes.front());
        uint32_t kind = file->kinds.front();
        file->writes.pop_front();
        file->kinds.pop_front();
        if (kind == ARCHIVE_NOTIFY_WRITE) Put(file, write.first, write.second.data(), (uint32_t)write.second.size());
        else ArchiveMgrOnNotify(file->mgr, kind);
    }
}

ArchiveMgrIo Io(bool writable) {
    ArchiveMgrIo io{};
    io.readAsync = Read;
    io.readSync = Read;
    if (writable) {
        io.flush = Flush;
        io.queueNotify = Notify;
        io.writeAsync = WriteAsync;
        io.writeSync = WriteSync;
    }
    return io;
}

// `files` files of 256 to 2047 bytes, each added by a commit of its own; then the header's
// table size is cleared, so that opening must scan. Freed tables are soon written over by
// newer ones, so the file holds few old copies.
const std::vector<uint8_t>& GrownArchive(uint32_t files) {
    static std::vector<uint8_t> image;
    static uint32_t made;
    if (made == files) return image;
    MemFile file;
    ArchiveMgrCreate(0, true, Io(true), nullptr, &file, &file.mgr);
    Complete(&file);
    std::mt19937 rng(files);
    std::vector<uint8_t> data(2048);
    for (uint32_t id = 1; id <= files; ++id) {
        for (uint8_t& b : data) b = (uint8_t)rng();
        uint32_t index;
        ArchiveMgrWriteStream(file.mgr, id, 0, &index, data.data(), 256 + rng() % 1792, 0);
        Complete(&file);
    }
    uint64_t end;
    ArchiveMgrDestroy(file.mgr, &end);
    file.bytes.resize(end);
    memset(file.bytes.data() + 24, 0, 4);
    image = std::move(file.bytes);
    made = files;
    return image;
}

uint32_t Get32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | (uint32_t)at[3] << 24; }
void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = (uint8_t)(value >> (8 * i));
}

// The grown archive of 4000 files with `copies` more whole copies of its tables after it,
// each newer than the one before, as an archive leaves them when its tables keep going to
// fresh space at the end: every copy is a candidate that loads.
const std::vector<uint8_t>& ArchiveWithCopies(uint32_t copies) {
    static std::vector<uint8_t> image;
    static uint32_t made = ~0u;
    if (made == copies) return image;
    image = GrownArchive(4000);
    uint64_t mftAt = Get32(image.data() + 16) | (uint64_t)Get32(image.data() + 20) << 32;
    const uint8_t* entry2 = image.data() + mftAt + 2 * 24;
    uint64_t dirAt = Get32(entry2) | (uint64_t)Get32(entry2 + 4) << 32;
    uint32_t mftBytes = Get32(image.data() + mftAt + 12) * 24;
    std::vector<uint8_t> mft(image.begin() + mftAt, image.begin() + mftAt + mftBytes);
    std::vector<uint8_t> dir(image.begin() + dirAt, image.begin() + dirAt + Get32(entry2 + 8));
    for (uint32_t i = 1; i <= copies; ++i) {
        uint64_t newDir = (image.size() + 511) / 512 * 512;
        uint64_t newMft = (newDir + dir.size() + 511) / 512 * 512;
        Put32(mft.data() + 4, Get32(mft.data() + 4) + 1);
        Put32(mft.data() + 2 * 24, (uint32_t)newDir);
        Put32(mft.data() + 2 * 24 + 4, (uint32_t)(newDir >> 32));
        Put32(mft.data() + 3 * 24, (uint32_t)newMft);
        Put32(mft.data() + 3 * 24 + 4, (uint32_t)(newMft >> 32));
        uint32_t crc = Crc32(0, mft.data(), 3 * 24);
        Put32(mft.data() + 3 * 24 + 20, Crc32(crc, mft.data() + 4 * 24, mft.size() - 4 * 24));
        image.resize(newMft + mft.size());
        memcpy(image.data() + newDir, dir.data(), dir.size());
        memcpy(image.data() + newMft, mft.data(), mft.size());
    }
    made = copies;
    return image;
}

void ProgressSink(uint32_t, uint32_t) {}

void RepairScan(benchmark::State& state, const std::vector<uint8_t>& image) {
    MemFile file;
    file.bytes = image;
    for (auto _ : state) {
        ArchiveMgrCreate(file.bytes.size(), false, Io(false), ProgressSink, &file, &file.mgr);
        if (!file.mgr) {
            state.SkipWithError("the archive did not load");
            break;
        }
        ArchiveMgrDestroy(file.mgr, nullptr);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.bytes.size());
}

void BM_ArchiveRepairGrown(benchmark::State& state) { RepairScan(state, GrownArchive((uint32_t)state.range(0))); }
void BM_ArchiveRepairTableCopies(benchmark::State& state) {
    RepairScan(state, ArchiveWithCopies((uint32_t)state.range(0)));
}

}  // namespace

BENCHMARK(BM_ArchiveRepairGrown)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveRepairTableCopies)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);
