/*
 * Tests the archive manager against an archive file held in memory. A test usually builds a small
 * archive, closes it, damages bytes or tables on the disk, then reopens it and checks what can
 * still be read. Asynchronous writes and commit notices wait in the disk's queue, so a change
 * reaches the bytes only after RunAll, or after a helper that calls it. Tests that edit tables
 * write them back with correct CRCs, so the damage gets past the checksum and meets the deeper
 * checks. Repairs are observed through progress calls collected in one static pointer, so only one
 * watch may live at a time.
 */
#include "Base/Rtl/Exe/ExeArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/ArchiveMemDisk.h"
#include "Base/Rtl/Log.h"

namespace {

// Turns pairs of hex digits into bytes in memory order, so "20000000" is the little-endian value
// 32. Spaces may stand between pairs but not inside one, and the digit count must be even, because
// each step takes two characters. A pair that does not start with a hex digit makes stoul throw.
std::vector<uint8_t> Hex(const char* text) {
    std::vector<uint8_t> out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back((uint8_t)std::stoul(std::string(p, 2), nullptr, 16));
        p += 2;
    }
    return out;
}

// The caller must make sure that from + count lies within the bytes; nothing is clamped here.
std::vector<uint8_t> Range(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
    return std::vector<uint8_t>(bytes.begin() + from, bytes.begin() + from + count);
}

// The repair's progress calls.
std::vector<std::pair<uint32_t, uint32_t>>* s_progress;
// The progress callback gets no user pointer, so it finds its list through s_progress. A
// RepairWatch must therefore exist before an archive is opened with this callback.
void RecordProgress(uint32_t numerator, uint32_t denominator) { s_progress->push_back({numerator, denominator}); }

// Collects the progress calls of one open. Its constructor points the static at its own list and
// its destructor clears it, so a second watch alive at the same time would take the calls away
// from the first.
struct RepairWatch {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    RepairWatch() { s_progress = &calls; }
    ~RepairWatch() { s_progress = nullptr; }
    // A repair counts as done when the last call has numerator equal to denominator, such as 11 of
    // 11. An open that made no progress call counts as not repaired.
    bool Repaired() const { return !calls.empty() && calls.back().first == calls.back().second; }
};

// An archive with files 100 (two streams), 101 and 102, committed.
void MakeArchive(ArchiveMemDisk* disk) {
    // Each Write below runs the queue dry, so every stream is committed by itself and tables of
    // earlier commits may remain on the disk. The sizes 700, 12, 2000 and 1 all differ, and later
    // tests find a stream's entry by its size. The archive is left open for the caller to close.
    ASSERT_TRUE(disk->Open(true));
    disk->Write(100, 0, std::string(700, 'a'));
    disk->Write(100, 3, "stream three");
    disk->Write(101, 0, std::string(2000, 'b'));
    disk->Write(102, 0, "c");
}

TEST(ArchiveMgr, ANewArchiveHasTheseBytes) {
    ArchiveMemDisk disk;
    ASSERT_TRUE(disk.Open(true));
    disk.RunAll();
    EXPECT_TRUE(ArchiveMgrIsCommitted(disk.mgr));
    // The table starts at 512 and holds 16 entries of 24 bytes: 512 + 384 = 896 bytes written. The
    // end that Close reports below is rounded up to a multiple of 512, hence 1024.
    ASSERT_EQ(disk.bytes.size(), 896u);
    // The header gives the table's offset at byte 16 (0x200) and its size at byte 24 (0x180, or
    // 384); the flags at byte 28 are clear.
    EXPECT_EQ(Range(disk.bytes, 0, 32), Hex("33515A1A 20000000 00020000 294878CC 0002000000000000 80010000 00000000"));
    EXPECT_EQ(Range(disk.bytes, 32, 480), std::vector<uint8_t>(480, 0));
    // Entry 0 is the descriptor, with sequence 1 and count 16. Entry 1 covers the 32 header bytes,
    // entry 2 is the directory, still empty, and entry 3 describes the table itself: offset 512,
    // size 384, and its CRC.
    EXPECT_EQ(Range(disk.bytes, 512, 96), Hex("4D66741A 01000000 00000000 10000000 00000000 00000000"
                                              "0000000000000000 20000000 0000 03 00 00000000 00000000"
                                              "0000000000000000 00000000 0000 03 00 00000000 00000000"
                                              "0002000000000000 80010000 0000 03 00 00000000 9F708633"));
    EXPECT_EQ(Range(disk.bytes, 608, 288), std::vector<uint8_t>(288, 0));
    EXPECT_EQ(disk.Close(), 1024u);
}

TEST(ArchiveMgr, StreamsReadBackAsWritten) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    EXPECT_EQ(disk.Read(100, 0), std::string(700, 'a'));
    EXPECT_EQ(disk.Read(100, 3), "stream three");
    EXPECT_EQ(disk.Read(100, 1), "<none>");
    disk.Write(103, 0, "");
    uint32_t index, size, extra;
    ASSERT_TRUE(ArchiveMgrOpenStream(disk.mgr, 103, 0, &index, &size, &extra));
    EXPECT_EQ(size, 0u);
    disk.Close();
    // Reopened from the disk, everything is there.
    ASSERT_TRUE(disk.Open(false));
    EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
    EXPECT_EQ(disk.Read(103, 0), "");
    disk.Close();
}

TEST(ArchiveMgr, FreedSpaceIsNotReusedBeforeTheCommitAfterTheChange) {
    ArchiveMemDisk disk;
    ASSERT_TRUE(disk.Open(true));
    disk.RunAll();
    // Looks up where the manager has placed a file now, even if its write is still queued. An id
    // that is not listed gives the largest 64-bit value, which lies outside the freed range.
    auto offsetOf = [&](uint32_t id) {
        Array<ArchiveFileRecord> records;
        ArchiveMgrEnumFiles(disk.mgr, &records);
        for (uint32_t i = 0; i < records.Count(); ++i)
            if (records[i].lowestId == id) return records[i].offset;
        return (uint64_t)-1;
    };
    std::string data(8000, 'x');
    uint32_t index;
    disk.Write(7, 0, data);
    const uint64_t freed = offsetOf(7);
    // 8000 bytes rounded up to whole 512-byte blocks are 8192, so this covers the full space that
    // file 7 held.
    auto inFreed = [&](uint32_t id) { return offsetOf(id) >= freed && offsetOf(id) < freed + 8192; };
    // Changed but not committed: the space stays taken.
    ArchiveMgrSetFlushOnChange(disk.mgr, false);
    ASSERT_TRUE(ArchiveMgrDelete(disk.mgr, 7));
    ArchiveMgrWriteStream(disk.mgr, 8, 0, &index, data.data(), 8000, 0);
    EXPECT_FALSE(inFreed(8));
    // Committing, not yet done: still taken.
    ArchiveMgrSetFlushOnChange(disk.mgr, true);
    // RunAll is deliberately not called before the check: the commit has been started, but its
    // queued steps have not completed. Running the queue here would release the space and defeat
    // the check.
    ArchiveMgrWriteStream(disk.mgr, 9, 0, &index, data.data(), 8000, 0);
    EXPECT_FALSE(inFreed(9));
    disk.RunAll();
    // Committed: the space serves again.
    ArchiveMgrWriteStream(disk.mgr, 10, 0, &index, data.data(), 7000, 0);
    EXPECT_TRUE(inFreed(10));
    disk.Close();
}

TEST(ArchiveMgr, DeletingTheLastContentShortensTheFile) {
    ArchiveMemDisk disk;
    ASSERT_TRUE(disk.Open(true));
    disk.RunAll();
    disk.Write(1, 0, std::string(5000, 'x'));
    // The two ends returned by Close are compared, because the memory disk never shrinks its own
    // byte vector.
    uint64_t withFile = disk.Close();
    ASSERT_TRUE(disk.Open(true));
    ASSERT_TRUE(ArchiveMgrDelete(disk.mgr, 1));
    disk.RunAll();
    // The commit after the one that dropped it releases its space, and the tables move down.
    disk.Write(2, 0, "z");
    disk.Write(2, 0, "zz");
    EXPECT_LT(disk.Close(), withFile);
}

TEST(ArchiveMgr, IdsLinkAndDelete) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    uint32_t lowest, highest;
    // Linking to an id that names no content must fail, and 200 must not come into being by it.
    EXPECT_FALSE(ArchiveMgrLink(disk.mgr, 200, 999));
    ASSERT_TRUE(ArchiveMgrLink(disk.mgr, 50, 101));
    // The high bit is set on purpose: compared as signed numbers, this id would be the lowest of
    // the three instead of the highest.
    ASSERT_TRUE(ArchiveMgrLink(disk.mgr, 0x80000065, 101));
    disk.RunAll();
    ASSERT_TRUE(ArchiveMgrGetLinkRange(disk.mgr, 101, &lowest, &highest));
    EXPECT_EQ(lowest, 50u);
    EXPECT_EQ(highest, 0x80000065u);
    // An id leaving a content that keeps other ids leaves it whole.
    ASSERT_TRUE(ArchiveMgrDelete(disk.mgr, 101));
    disk.RunAll();
    EXPECT_EQ(disk.Read(50, 0), std::string(2000, 'b'));
    // Linking an id to the content it names already is a success that changes nothing.
    uint32_t writes = disk.writes;
    EXPECT_TRUE(ArchiveMgrLink(disk.mgr, 50, 50));
    EXPECT_TRUE(ArchiveMgrLink(disk.mgr, 50, 0x80000065));
    // Running the queue makes a commit started by either link show up in the write count.
    disk.RunAll();
    EXPECT_EQ(disk.writes, writes);
    EXPECT_EQ(disk.Read(50, 0), std::string(2000, 'b'));
    // Relinking an id drops its own content when that was its last id.
    ASSERT_TRUE(ArchiveMgrLink(disk.mgr, 102, 50));
    disk.RunAll();
    EXPECT_EQ(disk.Read(102, 0), std::string(2000, 'b'));
    EXPECT_FALSE(ArchiveMgrGetLinkRange(disk.mgr, 999, &lowest, &highest));
    EXPECT_EQ(lowest, 0u);
    disk.Close();
    ASSERT_TRUE(disk.Open(false));
    ASSERT_TRUE(ArchiveMgrGetLinkRange(disk.mgr, 102, &lowest, &highest));
    EXPECT_EQ(lowest, 50u);
    EXPECT_EQ(highest, 0x80000065u);
    disk.Close();
}

TEST(ArchiveMgr, RepairIsForcedByTheHeaderFlagOnly) {
    for (uint32_t flags : {1u, 2u}) {
        SCOPED_TRACE(flags);
        ArchiveMemDisk disk;
        MakeArchive(&disk);
        disk.Close();
        // Byte 28 is the low byte of the header's flags. The tables stay intact, so a repair here
        // can come only from the flag.
        disk.bytes[28] = (uint8_t)flags;
        RepairWatch watch;
        ASSERT_TRUE(disk.Open(true, RecordProgress));
        EXPECT_EQ(watch.Repaired(), flags == 2);
        disk.RunAll();
        // A repair commits, which clears both flags; without one bit 0 stays until a commit.
        EXPECT_EQ(disk.bytes[28], flags == 2 ? 0u : 1u);
        EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
        disk.Close();
    }
}

TEST(ArchiveMgr, AHeaderPastTheEndOfTheFileIsRepairedByTheScan) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    disk.Close();
    // Only the table offset in the header is wrong, one block past the end. The tables themselves
    // are still valid, so a scan of the file can find them.
    ArchiveTables::Put64(disk.bytes.data() + 16, disk.bytes.size() + 512);
    RepairWatch watch;
    ASSERT_TRUE(disk.Open(true, RecordProgress));
    EXPECT_TRUE(watch.Repaired());
    EXPECT_EQ(watch.calls.front(), std::make_pair(0u, 1u + 10u));  // one MiB to scan, ten steps of files
    EXPECT_EQ(disk.Read(100, 3), "stream three");
    EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
    disk.Close();
}

// Only what the tables name stays on the disk: no stale tables of earlier commits.
std::vector<uint8_t> CleanImage(const std::vector<uint8_t>& bytes, const ArchiveTables& tables) {
    // Starts from zeros and copies the header, then the extent of each entry from 2 on. Entry 3 is
    // the table itself, so the current tables survive. Entries 0 and 1 are skipped: the first is
    // the descriptor and the second covers the header, already copied.
    std::vector<uint8_t> clean(bytes.size(), 0);
    std::copy(bytes.begin(), bytes.begin() + 32, clean.begin());
    for (size_t i = 2; i < tables.entries.size(); ++i) {
        const ArchiveTables::Entry& e = tables.entries[i];
        std::copy(bytes.begin() + e.offset, bytes.begin() + e.offset + e.size, clean.begin() + e.offset);
    }
    return clean;
}

TEST(ArchiveMgr, TheScanKeepsTheNewestTables) {
    ArchiveMemDisk made;
    MakeArchive(&made);
    made.Close();
    ArchiveTables tables;
    tables.Read(made.bytes);
    const std::vector<uint8_t> clean = CleanImage(made.bytes, tables);
    // Sequences are compared across the wrap: from 0xFFFFFFFF to 1 the 32-bit difference is 2, so
    // 1 is the newer. The other way round the difference is -2 when read as signed, so the first
    // copy stays. With equal sequences the copy found first is kept.
    struct Case {
        uint32_t firstSequence, secondSequence;
        bool secondBroken;  // fails its CRC
        bool secondWins;
    };
    // The second copy lies later in the file and lacks file 102.
    const Case cases[] = {
        {0xFFFFFFFF, 1, false, true},
        {1, 0xFFFFFFFF, false, false},
        {5, 5, false, false},
        {1, 2, true, false},  // a newer copy that does not load leaves the older one kept
    };
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstSequence << " " << c.secondSequence << " " << c.secondBroken);
        ArchiveMemDisk disk;
        disk.bytes = clean;
        // The second table goes on the next 512-byte boundary after the image, and its directory
        // on the boundary after that table. With 20 entries the table takes 480 bytes, so the
        // directory begins 512 bytes later.
        uint64_t mftAt = (disk.bytes.size() + 511) / 512 * 512;
        uint64_t dirAt = mftAt + (24 * tables.entries.size() + 511) / 512 * 512;
        disk.bytes.resize(dirAt + tables.entries[2].size);
        ArchiveTables first = tables, second = tables;
        first.sequence = c.firstSequence;
        second.sequence = c.secondSequence;
        // Entry 3 must name the place where its own table lies, so it moves together with
        // mftOffset. Both copies share the same file contents; only their tables and directories
        // are separate.
        second.mftOffset = second.entries[3].offset = mftAt;
        second.entries[2].offset = dirAt;
        for (auto& slot : second.slots)
            if (slot.first == 102) slot = {0, 0};
        first.Write(&disk.bytes);
        second.Write(&disk.bytes);
        // Flips a bit in entry 16 after the CRC was computed, so the copy is still recognisable by
        // its start but fails its check.
        if (c.secondBroken) disk.bytes[mftAt + 24 * 16] ^= 1;
        ArchiveTables::Put32(disk.bytes.data() + 24, 0);  // the header names no tables: scan
        RepairWatch watch;
        ASSERT_TRUE(disk.Open(false, RecordProgress));
        EXPECT_TRUE(watch.Repaired());
        // File 102 is the marker: it is missing exactly when the second copy was chosen.
        EXPECT_EQ(disk.Read(102, 0) == "<none>", c.secondWins);
        EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
        disk.Close();
    }
}

TEST(ArchiveMgr, RepairDeletesAFileThatFailsItsCheck) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    disk.Close();
    ArchiveTables tables;
    tables.Read(disk.bytes);
    uint32_t index = 0;
    // Entries below 16 are reserved for the tables' own use, so the search for contents starts at
    // 16. That also lets index 0 mean "not found" in the assertion below.
    for (uint32_t i = 16; i < tables.entries.size(); ++i)
        if (tables.entries[i].size == 12) index = i;  // "stream three"
    ASSERT_TRUE(index);
    // One bit of the stored data changes while the tables and their CRCs stay right, so the load
    // has nothing to object to. The flag set next forces the repair that checks the contents.
    disk.bytes[tables.entries[index].offset] ^= 1;
    disk.bytes[28] = 2;
    RepairWatch watch;
    ASSERT_TRUE(disk.Open(true, RecordProgress));
    disk.RunAll();
    EXPECT_EQ(disk.Read(100, 0), "<none>");  // the whole file goes, not only the stream
    EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
    disk.Close();
}

TEST(ArchiveMgr, RepairKeepsAStreamStoredWithoutACheck) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    disk.Close();
    ArchiveTables tables;
    tables.Read(disk.bytes);
    for (uint32_t i = 16; i < tables.entries.size(); ++i)
        if (tables.entries[i].size == 2000) tables.entries[i].crc = 0;
    // A stored CRC of 0 means that no check was recorded. The tables' own CRCs are recomputed
    // here, so the zero is the only thing the repair meets.
    tables.Write(&disk.bytes);
    disk.bytes[28] = 2;
    ASSERT_TRUE(disk.Open(true));
    EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
    disk.Close();
}

// Moves the MFT to the end of the disk, so that it may hold more entries than before.
void GrowMft(ArchiveMemDisk* disk, ArchiveTables* tables, uint32_t extraEntries) {
    // The new entries are all zero, that is, unused. Only the tables in memory, entry 3 and the
    // header are updated here; the caller must still call tables.Write before opening the disk.
    // Growing in place could run over whatever follows: 20 entries plus 3 take 552 bytes and no
    // longer fit in one 512-byte block.
    tables->entries.resize(tables->entries.size() + extraEntries, ArchiveTables::Entry{});
    uint64_t at = (disk->bytes.size() + 511) / 512 * 512;
    uint32_t bytes = 24 * (uint32_t)tables->entries.size();
    disk->bytes.resize(at + (bytes + 511) / 512 * 512);
    tables->mftOffset = tables->entries[3].offset = at;
    tables->entries[3].size = bytes;
    ArchiveTables::Put64(disk->bytes.data() + 16, at);
    ArchiveTables::Put32(disk->bytes.data() + 24, bytes);
}

TEST(ArchiveMgr, RepairDeletesABadEntryThatNoChainLeadsTo) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    disk.Close();
    ArchiveTables tables;
    tables.Read(disk.bytes);
    GrowMft(&disk, &tables, 1);
    // An orphan: used, not a first stream, named by nothing, its bytes not matching.
    uint64_t at = disk.bytes.size();
    disk.bytes.resize(at + 512, 0x77);
    uint32_t orphan = (uint32_t)tables.entries.size() - 1;
    tables.entries[orphan] = ArchiveTables::Entry{at, 4, 0, 1, 9, 0, 0x12345678};
    tables.Write(&disk.bytes);
    disk.bytes[28] = 2;
    ASSERT_TRUE(disk.Open(true));
    disk.RunAll();
    ArchiveTables after;
    after.Read(disk.bytes);
    // The repair may either clear the entry or write a shorter table without it; both count as
    // deleted.
    EXPECT_TRUE(after.entries.size() <= orphan || !after.entries[orphan].flags);
    EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
    disk.Close();
}

// Two orphan chains that meet would free their shared entry twice in a repair.
TEST(ArchiveMgr, OrphanChainsThatMeetNeverCrashTheRepair) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    disk.Close();
    ArchiveTables tables;
    tables.Read(disk.bytes);
    GrowMft(&disk, &tables, 3);
    uint64_t at = disk.bytes.size();
    disk.bytes.resize(at + 3 * 512, 0x55);
    uint32_t a = (uint32_t)tables.entries.size() - 3;
    // Entries a and a + 1 both continue at a + 2, which ends the chain. None of them is a first
    // stream and no id names them.
    tables.entries[a] = ArchiveTables::Entry{at, 4, 0, 1, 1, a + 2, 1};
    tables.entries[a + 1] = ArchiveTables::Entry{at + 512, 4, 0, 1, 2, a + 2, 1};
    tables.entries[a + 2] = ArchiveTables::Entry{at + 1024, 4, 0, 1, 3, 0, 1};
    tables.Write(&disk.bytes);
    disk.bytes[28] = 2;
    // Refusing the archive is as acceptable as repairing it. If it opens, the sound file must
    // still read back.
    if (disk.Open(true)) {
        EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
        disk.Close();
    }
}

TEST(ArchiveMgr, DirectoryAndMftDisagreementsAreMended) {
    for (bool pastTheEnd : {false, true}) {
        SCOPED_TRACE(pastTheEnd);
        ArchiveMemDisk disk;
        MakeArchive(&disk);
        disk.Close();
        ArchiveTables tables;
        tables.Read(disk.bytes);
        GrowMft(&disk, &tables, 1);
        // Either the index equal to the count, the first one past the table, or the last entry,
        // which GrowMft added and left unused.
        uint32_t unused = (uint32_t)tables.entries.size() - (pastTheEnd ? 0 : 1);
        for (auto& slot : tables.slots)
            if (slot.first == 102) slot.second = unused;  // and 102's content is named by no id
        tables.Write(&disk.bytes);
        // Read-only, the mend stays in memory: every open finds the disagreement again.
        const std::vector<uint8_t> damaged = disk.bytes;
        // The second open would find nothing to mend if the first had written its correction to
        // the disk.
        for (int open = 0; open < 2; ++open) {
            ASSERT_TRUE(disk.Open(false));
            EXPECT_TRUE(ArchiveMgrWasMended(disk.mgr));
            EXPECT_EQ(disk.Read(102, 0), "<none>");
            disk.Close();
        }
        EXPECT_EQ(disk.bytes, damaged);
        // Writable, it is committed at once.
        ASSERT_TRUE(disk.Open(true));
        EXPECT_TRUE(ArchiveMgrWasMended(disk.mgr));
        // Close runs the queue first, so the mend is on the disk before the next open looks for
        // it.
        disk.Close();
        ASSERT_TRUE(disk.Open(true));
        EXPECT_FALSE(ArchiveMgrWasMended(disk.mgr));
        EXPECT_EQ(disk.Read(102, 0), "<none>");
        EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
        disk.Write(102, 0, "again");
        EXPECT_EQ(disk.Read(102, 0), "again");
        disk.Close();
    }
}

TEST(ArchiveMgr, WhatIsNoArchiveIsMadeNewWhenWritable) {
    // The first is shorter than the 32-byte header; the second is long enough but starts with 34
    // where the signature has 33.
    const std::vector<uint8_t> notArchives[] = {
        std::vector<uint8_t>(10, 0x33),
        Hex("34515A1A 20000000 00020000 00000000 0000000000000000 00000000 00000000"),  // signature
    };
    for (const auto& bytes : notArchives) {
        ArchiveMemDisk disk;
        disk.bytes = bytes;
        EXPECT_FALSE(disk.Open(false));
        EXPECT_TRUE(disk.Open(true));
        disk.RunAll();
        EXPECT_EQ(disk.Read(1, 0), "<none>");
        EXPECT_EQ(disk.Close(), 1024u);
        EXPECT_EQ(Range(disk.bytes, 0, 4), Hex("33515A1A"));
    }
}

TEST(ArchiveMgr, SequencesWrapPastZero) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    disk.Close();
    ArchiveTables tables;
    tables.Read(disk.bytes);
    tables.sequence = 0xFFFFFFFF;
    tables.Write(&disk.bytes);
    ASSERT_TRUE(disk.Open(true));
    // The commit of this write follows sequence 0xFFFFFFFF and must end at 1, so 0 is passed over.
    disk.Write(5, 0, "five");
    disk.Close();
    tables.Read(disk.bytes);
    EXPECT_EQ(tables.sequence, 1u);
}

TEST(ArchiveMgr, AReadOnlyArchiveRefusesChanges) {
    ArchiveMemDisk disk;
    MakeArchive(&disk);
    disk.Close();
    std::vector<uint8_t> before = disk.bytes;
    // Without the write callbacks in Io, which stay null, an attempt to write would crash the test
    // instead of passing unnoticed.
    disk.readOnly = true;
    ASSERT_TRUE(disk.Open(false));
    uint32_t index;
    EXPECT_FALSE(ArchiveMgrWriteStream(disk.mgr, 5, 0, &index, "x", 1, 0));
    EXPECT_FALSE(ArchiveMgrDelete(disk.mgr, 101));
    EXPECT_FALSE(ArchiveMgrLink(disk.mgr, 5, 101));
    ArchiveMgrRequestRepair(disk.mgr);
    EXPECT_EQ(disk.Read(101, 0), std::string(2000, 'b'));
    disk.Close();
    EXPECT_EQ(disk.bytes, before);
}

// Damaged tables fail the load or give a usable archive, never a crash: every truncation
// of a valid archive, and chains that would make a content's entries shared or endless.
TEST(ArchiveMgr, DamagedTablesNeverCrashTheLoad) {
    ArchiveMemDisk good;
    MakeArchive(&good);
    good.Close();
    // A step of 37 does not divide 512, so the cuts fall at varying places inside the header, the
    // tables and the contents.
    for (size_t size = 0; size < good.bytes.size(); size += 37) {
        ArchiveMemDisk disk;
        disk.bytes = Range(good.bytes, 0, size);
        if (disk.Open(false)) disk.Close();
    }
    ArchiveTables tables;
    tables.Read(good.bytes);
    // The entries in use, in table order. The damages pick their victims from this list by
    // position, up to u[3], hence the demand for at least four.
    std::vector<uint32_t> used;
    for (uint32_t i = 16; i < tables.entries.size(); ++i)
        if (tables.entries[i].flags) used.push_back(i);
    ASSERT_GE(used.size(), 4u);
    // One way to damage the tables in memory. Each is applied to a fresh copy and written with
    // right CRCs, so the load has to notice the bad chain, extent or id itself.
    struct Damage {
        const char* name;
        void (*apply)(ArchiveTables* t, const std::vector<uint32_t>& used);
    };
    const Damage damages[] = {
        {"cycle", [](ArchiveTables* t, const std::vector<uint32_t>& u) { t->entries[u[1]].next = u[0]; }},
        {"shared", [](ArchiveTables* t, const std::vector<uint32_t>& u) { t->entries[u[3]].next = u[1]; }},
        {"to itself", [](ArchiveTables* t, const std::vector<uint32_t>& u) { t->entries[u[2]].next = u[2]; }},
        {"past the end", [](ArchiveTables* t, const std::vector<uint32_t>&) { t->entries[16].next = 100000; }},
        {"overlap",
         [](ArchiveTables* t, const std::vector<uint32_t>& u) { t->entries[u[2]].offset = t->entries[u[3]].offset; }},
        {"huge", [](ArchiveTables* t, const std::vector<uint32_t>& u) { t->entries[u[2]].size = 0xFFFFFFFF; }},
        {"duplicate id", [](ArchiveTables* t, const std::vector<uint32_t>&) { t->slots[1].first = t->slots[0].first; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        ArchiveMemDisk disk;
        disk.bytes = good.bytes;
        ArchiveTables damaged = tables;
        d.apply(&damaged, used);
        damaged.Write(&disk.bytes);
        // Earlier tables may still be found by the scan; what opens must read cleanly.
        if (!disk.Open(false)) continue;
        // Each listed stream is read with the offset and size that the load accepted, so a bad
        // extent that slipped through would come to light here.
        Array<ArchiveFileRecord> records;
        ArchiveMgrEnumFiles(disk.mgr, &records);
        for (uint32_t i = 0; i < records.Count(); ++i) disk.Read(records[i].lowestId, records[i].stream);
        disk.Close();
    }
}

}  // namespace
