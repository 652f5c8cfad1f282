/*
 * Checks the archive and standalone file layer from both sides: through its calls, and by reading
 * or damaging the bytes it leaves on the disk. A typical test writes streams with Write, releases
 * the archive, waits until the file is closed, edits the image with the help of StoredEntry, then
 * opens it again and calls Read. That order matters, since an image taken before the close may
 * lack what was written. The data helpers are repeatable, so a test builds its expected bytes a
 * second time instead of keeping them. The last test hands made-up trailers straight to the parser
 * and needs no file.
 */
#include "Base/Rtl/Exe/ExeFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Base/Compress/CmpApi.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Exe/ArchiveMemDisk.h"
#include "Base/Rtl/Exe/ExeFileInternal.h"
#include "Base/Rtl/Exe/ExeFileTestHooks.h"
#include "Base/Rtl/Log.h"
#include "Platform/Aio/AioTestHooks.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Each char is widened by itself, so this holds for ASCII alone: the UTF-8 pair C3 A9 would become
// two units, not one character.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The test's folder, with the file helpers these tests use.
struct TempDir : CTempDir {
    // Path(name) below hides the base's Path(), so the folder is fetched once by its qualified
    // name and kept for Native.
    std::string dir = CTempDir::Path();
    std::string Native(const char* name) const { return dir + "/" + name; }
    std::u16string Path(const char* name) const { return Wide(Native(name)); }
    // A file that cannot be opened gives an empty vector, just as an empty file does, so a test
    // that indexes into the result needs the file to be there.
    std::vector<uint8_t> Get(const char* name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // Opening for output truncates, so the old file is replaced whole. The temporary stream closes
    // at the end of the statement, which puts the bytes in the file before the archive is opened
    // again.
    void Put(const char* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(Native(name), std::ios::binary).write((const char*)bytes.data(), bytes.size());
    }
};

// Repeats one phrase with a changing number, which packs well. The result depends on the size
// alone, so a second call with the same size gives the expected data.
std::string Compressible(size_t bytes) {
    std::string data;
    while (data.size() < bytes) data += "the quick brown fox " + std::to_string(data.size() % 97) + "; ";
    // The loop adds whole phrases and usually overshoots; the cut makes the length exact.
    data.resize(bytes);
    return data;
}

// Keeps the low byte of each generator output, which leaves nothing for the compressor to gain.
// The same size and seed always give the same bytes.
std::string Noise(size_t bytes, uint32_t seed) {
    std::mt19937 random(seed);
    std::string data(bytes, 0);
    for (char& c : data) c = (char)random();
    return data;
}

// A failed open is only recorded and the null pointer is still returned. Each successful call
// needs its own ExeArchiveRelease, even when the path is already open.
ExeFileArchive* OpenArchive(const TempDir& temp, uint32_t flags = EXE_ARCHIVE_OPEN_WRITABLE) {
    uint32_t error = 99;
    ExeFileArchive* archive = ExeArchiveOpen(temp.Path("Tv.dat").c_str(), flags, &error, nullptr);
    EXPECT_TRUE(archive);
    return archive;
}

// The write needs no ExeFileOpen before it. The opened flag carries the state from the write to
// the close, so both calls must get the same variable.
void Write(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, const std::string& data, uint32_t flags = 0) {
    bool opened = false;
    ExeFileWrite(archive, fileId, stream, data.data(), (uint32_t)data.size(), flags, &opened);
    ExeFileClose(archive, fileId, stream, &opened);
}

// The stream's data as a reader sees it ("<none>" when absent).
std::string Read(ExeFileArchive* archive, uint32_t fileId, uint32_t stream) {
    bool opened = false;
    if (!ExeFileOpen(archive, fileId, stream, EXE_FILE_OPEN_READ, &opened)) return "<none>";
    uint32_t bytes;
    const void* data = ExeFileLockData(archive, fileId, stream, &bytes);
    // The bytes are copied while the lock is held, because the pointer is given back on the next
    // line.
    std::string copy((const char*)data, bytes);
    ExeFileUnlockData(data);
    ExeFileClose(archive, fileId, stream, &opened);
    return copy;
}

// The entry of a stream in the archive file on the disk.
ArchiveTables::Entry StoredEntry(const std::vector<uint8_t>& disk, uint32_t fileId, uint32_t stream,
                                 ArchiveTables* tablesOut = nullptr) {
    ArchiveTables tables;
    tables.Read(disk);
    // The caller gets its own copy of the tables, to change and write back into the image. The
    // entry returned below is a copy too, so changing that one would not reach the tables.
    if (tablesOut) *tablesOut = tables;
    // A slot pairs a file id with the index of its first entry. Further streams of the file hang
    // on the next links, and index 0 ends the chain.
    for (const auto& slot : tables.slots) {
        if (slot.first != fileId) continue;
        for (uint32_t index = slot.second; index; index = tables.entries[index].next)
            if (tables.entries[index].stream == stream) return tables.entries[index];
    }
    // A stream that is not found gives a default entry rather than a failure, so a caller has to
    // check a field it relies on, as the damage tests do with extra.
    return ArchiveTables::Entry{};
}

// One stream to store; compressed is the expected outcome, not a request.
struct StoreCase {
    const char* name;
    std::string data;
    uint32_t flags;
    bool compressed;
};

// Packing costs an 8-byte trailer, so it has to win that back. The 7 bytes of "1234567" can never
// do so, noise does not shrink, and the raw flag turns packing off even for data that would. All
// four streams must still read back the same, whichever way they were stored.
TEST(ExeFile, DataIsStoredCompressedWithATrailerWhenThatSavesEightBytes) {
    const StoreCase cases[] = {
        {"compressible", Compressible(5000), 0, true},
        {"noise", Noise(5000, 1), 0, false},
        {"short", "1234567", 0, false},
        {"raw asked", Compressible(5000), EXE_FILE_WRITE_RAW, false},
    };
    EXPECT_IN_CHILD({
        TempDir temp;
        ExeFileArchive* archive = OpenArchive(temp);
        for (uint32_t i = 0; i < arrsize(cases); ++i) Write(archive, 10 + i, 0, cases[i].data, cases[i].flags);
        for (uint32_t i = 0; i < arrsize(cases); ++i) EXPECT_EQ(Read(archive, 10 + i, 0), cases[i].data) << i;
        ExeArchiveRelease(archive);
        ExeIoShutdown();
        std::vector<uint8_t> disk = temp.Get("Tv.dat");
        for (uint32_t i = 0; i < arrsize(cases); ++i) {
            const StoreCase& c = cases[i];
            SCOPED_TRACE(c.name);
            ArchiveTables::Entry entry = StoredEntry(disk, 10 + i, 0);
            // An unpacked stream has no trailer: the entry's offset and size frame exactly the
            // caller's bytes.
            if (!c.compressed) {
                EXPECT_EQ(entry.extra, 0u);
                EXPECT_EQ(std::string((const char*)disk.data() + entry.offset, entry.size), c.data);
                continue;
            }
            // extra counts the trailer bytes at the end of the stream, and size includes them. The
            // trailer therefore starts at offset + size - 8.
            EXPECT_EQ(entry.extra, 8u);
            EXPECT_LE(entry.size, c.data.size());
            const uint8_t* trailer = disk.data() + entry.offset + entry.size - 8;
            uint32_t size = (uint32_t)c.data.size();
            // The trailer is one little-endian record: length 8, type 0x8001, then the expanded
            // size in four bytes. For 5000, which is 0x1388, those are 88 13 00 00. The two fixed
            // zeros at the end limit this check to sizes below 65536.
            EXPECT_EQ(std::vector<uint8_t>(trailer, trailer + 8),
                      (std::vector<uint8_t>{8, 0, 1, 0x80, (uint8_t)size, (uint8_t)(size >> 8), 0, 0}));
        }
    });
}

// An empty stream exists, unlike a missing one: it opens, is ready without a wait and sets bytes
// from 99 to 0. Opening a missing stream for writing returns true but leaves opened false, and the
// stream still does not exist afterwards, so the return value alone does not show that there is
// data.
TEST(ExeFile, AZeroByteStreamIsReadyAtOnceAndLocksEmpty) {
    EXPECT_IN_CHILD({
        TempDir temp;
        ExeFileArchive* archive = OpenArchive(temp);
        Write(archive, 3, 7, "");
        ExeArchiveRelease(archive);
        archive = OpenArchive(temp);
        bool opened = false;
        EXPECT_TRUE(ExeFileOpen(archive, 3, 7, EXE_FILE_OPEN_READ, &opened));
        EXPECT_TRUE(opened);
        EXPECT_TRUE(ExeFileIsReady(archive, 3, 7));
        uint32_t bytes = 99;
        const void* data = ExeFileLockData(archive, 3, 7, &bytes);
        EXPECT_EQ(bytes, 0u);
        ExeFileUnlockData(data);
        ExeFileClose(archive, 3, 7, &opened);
        EXPECT_FALSE(opened);
        // A missing stream: false, unless it is going to be written.
        EXPECT_FALSE(ExeFileOpen(archive, 3, 8, EXE_FILE_OPEN_READ, &opened));
        EXPECT_TRUE(ExeFileOpen(archive, 3, 8, EXE_FILE_OPEN_READ | EXE_FILE_OPEN_WRITE, &opened));
        EXPECT_FALSE(opened);
        EXPECT_TRUE(ExeFileExists(archive, 3, 7));
        EXPECT_FALSE(ExeFileExists(archive, 3, 8));
        ExeArchiveRelease(archive);
        ExeIoShutdown();
    });
}

// A stream still being written when its file is deleted must not lend its buffer to the
// next file that gets its place in the tables.
TEST(ExeFile, AFileDeletedWhileItsWriteRunsLeavesNothingBehind) {
    EXPECT_IN_CHILD({
        TempDir temp;
        ExeFileArchive* archive = OpenArchive(temp);
        for (uint32_t round = 0; round < 20; ++round) {
            // The write is followed by the delete with no wait between them, which gives the write
            // a chance to be still running when the entry goes away.
            Write(archive, 100 + round, 0, Noise(3000, round));
            ASSERT_TRUE(ExeFileDelete(archive, 100 + round));
            // The new file differs from the deleted one in both length and content, 2003 bytes of
            // text against 3000 of noise in round 3, so a buffer left over from the old file would
            // show in the comparison.
            Write(archive, 200 + round, 0, Compressible(2000 + round));
            EXPECT_EQ(Read(archive, 200 + round, 0), Compressible(2000 + round));
            // Ids are not reused between rounds, so the deleted one has to stay missing. The reads
            // after the reopen then check that the new files also reached the archive intact.
            EXPECT_EQ(Read(archive, 100 + round, 0), "<none>");
        }
        ExeArchiveRelease(archive);
        archive = OpenArchive(temp, 0);
        for (uint32_t round = 0; round < 20; ++round)
            EXPECT_EQ(Read(archive, 200 + round, 0), Compressible(2000 + round));
        ExeArchiveRelease(archive);
        ExeIoShutdown();
    });
}

// Damage to a stored stream; the entry's CRC is made to fit, so only the reader's checks
// of the trailer and the expansion stand between the bytes and memory.
struct Damage {
    const char* name;
    // Gets the whole stored stream, trailer included, so size - 8 is the first byte of the
    // trailer.
    void (*apply)(uint8_t* stored, uint32_t size);
    // False leaves the old CRC in the entry, so the damage is caught by the CRC itself.
    bool fixCrc;
};

// Each kind of damage must give an empty read and a log line, leave the neighbouring file 6
// readable, and set a flag in the archive header that asks for a repair. The next open then
// carries it out: a stream with a bad CRC is gone, while one whose CRC was made to fit stays.
TEST(ExeFile, ACorruptStreamLocksEmptyAndAsksForRepair) {
    // Counted from the end, n - 8 is the low byte of the record length, n - 6 that of the type,
    // and n - 4 to n - 1 hold the expanded size. Setting n - 1 to 0xF0 turns 5000 into 0xF0001388,
    // and writing 1 and 0 at n - 4 and n - 3 makes it 1. The last case leaves the trailer alone
    // and changes the packed data.
    const Damage damages[] = {
        {"bad crc", [](uint8_t* s, uint32_t) { s[0] ^= 0x40; }, false},
        {"record shorter than its header", [](uint8_t* s, uint32_t n) { s[n - 8] = 2; }, true},
        {"record past the end", [](uint8_t* s, uint32_t n) { s[n - 8] = 12; }, true},
        {"unknown type", [](uint8_t* s, uint32_t n) { s[n - 6] = 2; }, true},
        {"huge expanded size", [](uint8_t* s, uint32_t n) { s[n - 1] = 0xF0; }, true},
        {"expanded size below the stored size", [](uint8_t* s, uint32_t n) { s[n - 4] = 1, s[n - 3] = 0; }, true},
        {"unknown coding method", [](uint8_t* s, uint32_t) { s[3] |= 0xF0; }, true},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Every case starts with a new folder and archive, so the repair flag left by one cannot
        // affect the next.
        EXPECT_IN_CHILD({
            CLogCapture log;
            TempDir temp;
            ExeFileArchive* archive = OpenArchive(temp);
            Write(archive, 5, 0, Compressible(5000));
            Write(archive, 6, 0, "kept");
            ExeArchiveRelease(archive);
            ExeFileTestWaitAllClosed();
            std::vector<uint8_t> disk = temp.Get("Tv.dat");
            ArchiveTables tables;
            ArchiveTables::Entry entry = StoredEntry(disk, 5, 0, &tables);
            ASSERT_EQ(entry.extra, 8u);
            d.apply(disk.data() + entry.offset, entry.size);
            if (d.fixCrc) {
                // The entry at hand is a copy, so its original is found again by offset and size.
                // The CRC covers all stored bytes, trailer included, and has to be computed after
                // the damage is done.
                for (auto& e : tables.entries)
                    if (e.offset == entry.offset && e.size == entry.size)
                        e.crc = Crc32(0, disk.data() + e.offset, e.size);
                // This changes the image in memory only; the Put that follows brings both the data
                // and the tables to the disk.
                tables.Write(&disk);
            }
            temp.Put("Tv.dat", disk);
            archive = OpenArchive(temp);
            EXPECT_EQ(Read(archive, 5, 0), "");
            EXPECT_TRUE(log.Contains("File 0x5 stream 0x0 is corrupt"));
            EXPECT_EQ(Read(archive, 6, 0), "kept");
            ExeArchiveRelease(archive);
            ExeFileTestWaitAllClosed();
            EXPECT_EQ(temp.Get("Tv.dat")[28] & 2, 2);  // a repair at the next open
            // The repair deletes the stream only when its stored bytes fail their check.
            archive = OpenArchive(temp);
            EXPECT_EQ(ExeFileExists(archive, 5, 0), d.fixCrc);
            EXPECT_EQ(Read(archive, 6, 0), "kept");
            ExeArchiveRelease(archive);
            ExeIoShutdown();
        });
    }
}

// A small stream is read when it is opened, a large one in the background: both are checked
// against their CRC all the same, and come back exactly as stored.
TEST(ExeFile, StreamsReadAtOnceOrInTheBackgroundAreChecked) {
    const size_t SIZES[] = {5000, 300000};  // either side of the size read at once
    // Raw storage keeps the stream exactly size bytes long with no trailer, so offset + size - 1
    // is its last byte. Flipping a bit there also catches a check that stops before the end.
    // Stream 2 is left whole and must still come back unchanged.
    for (size_t size : SIZES) {
        SCOPED_TRACE(size);
        EXPECT_IN_CHILD({
            CLogCapture log;
            TempDir temp;
            ExeFileArchive* archive = OpenArchive(temp);
            Write(archive, 1, 0, Noise(size, 1), EXE_FILE_WRITE_RAW);
            Write(archive, 2, 0, Noise(size, 2), EXE_FILE_WRITE_RAW);
            ExeArchiveRelease(archive);
            ExeFileTestWaitAllClosed();
            std::vector<uint8_t> disk = temp.Get("Tv.dat");
            disk[StoredEntry(disk, 1, 0).offset + size - 1] ^= 1;
            temp.Put("Tv.dat", disk);
            archive = OpenArchive(temp, EXE_ARCHIVE_OPEN_READ_ONLY);
            EXPECT_EQ(Read(archive, 1, 0), "");
            EXPECT_TRUE(log.Contains("File 0x1 stream 0x0 is corrupt"));
            EXPECT_TRUE(Read(archive, 2, 0) == Noise(size, 2));
            ExeArchiveRelease(archive);
            ExeIoShutdown();
        });
    }
}

// Sizes come from the tables and the trailers: right for every kind of stream, in memory or
// on the disk; a damaged trailer shows, damaged data does not (its CRC is not read).
TEST(ExeFile, SizesComeFromTheTablesAndTrailers) {
    // File 1 is packed, so its 5000 must come from the trailer and not from the smaller stored
    // size; files 2 and 5 have no trailer and file 3 is empty. The same table is checked before
    // the release and again after the reopen. File 4 is left out of it because its trailer gets
    // damaged: it is still found, but with damaged set and a size of 0.
    EXPECT_IN_CHILD({
        TempDir temp;
        ExeFileArchive* archive = OpenArchive(temp);
        Write(archive, 1, 0, Compressible(5000));
        Write(archive, 2, 0, Noise(3000, 1));
        Write(archive, 3, 4, "");
        Write(archive, 4, 0, Compressible(6000));
        Write(archive, 5, 0, Compressible(7000), EXE_FILE_WRITE_RAW);
        auto check = [&](const char* when) {
            SCOPED_TRACE(when);
            // File 5 expects damaged to be false even in the second pass, after one of its data
            // bytes was changed. The last row is a missing stream of a file that does exist.
            const struct {
                uint32_t fileId, stream, bytes;
                bool exists, damaged;
            } cases[] = {{1, 0, 5000, true, false}, {2, 0, 3000, true, false}, {3, 4, 0, true, false},
                         {5, 0, 7000, true, false}, {1, 1, 0, false, false}};
            for (const auto& c : cases) {
                SCOPED_TRACE(c.fileId);
                // Both start with values that no row expects, so a call that leaves its outputs
                // untouched fails the test.
                uint32_t bytes = 99;
                bool damaged = true;
                EXPECT_EQ(ExeFileGetSize(archive, c.fileId, c.stream, &bytes, &damaged), c.exists);
                // For a missing stream only the return value counts; the outputs are not looked
                // at.
                if (!c.exists) continue;
                EXPECT_EQ(bytes, c.bytes);
                EXPECT_EQ(damaged, c.damaged);
            }
        };
        check("just written");
        ExeArchiveRelease(archive);
        ExeFileTestWaitAllClosed();
        std::vector<uint8_t> disk = temp.Get("Tv.dat");
        ArchiveTables::Entry four = StoredEntry(disk, 4, 0), five = StoredEntry(disk, 5, 0);
        disk[four.offset + four.size - 6] = 2;  // an unknown trailer type
        disk[five.offset] ^= 1;                 // data that fails its CRC
        temp.Put("Tv.dat", disk);
        archive = OpenArchive(temp, EXE_ARCHIVE_OPEN_READ_ONLY);
        check("on the disk");
        uint32_t bytes = 99;
        bool damaged = false;
        EXPECT_TRUE(ExeFileGetSize(archive, 4, 0, &bytes, &damaged));
        EXPECT_TRUE(damaged);
        EXPECT_EQ(bytes, 0u);
        ExeArchiveRelease(archive);
        ExeIoShutdown();
    });
}

// An entry whose trailer is longer than its stream: read as corrupt, copied as empty.
TEST(ExeFile, ATrailerLongerThanItsStreamIsCorrupt) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        TempDir temp;
        ExeFileArchive* archive = OpenArchive(temp);
        Write(archive, 5, 0, Compressible(5000));
        ExeArchiveRelease(archive);
        ExeFileTestWaitAllClosed();
        std::vector<uint8_t> disk = temp.Get("Tv.dat");
        ArchiveTables tables;
        ArchiveTables::Entry entry = StoredEntry(disk, 5, 0, &tables);
        for (auto& e : tables.entries)
            if (e.offset == entry.offset && e.size == entry.size) e.extra = (uint16_t)(entry.size + 1);
        tables.Write(&disk);
        temp.Put("Tv.dat", disk);
        archive = OpenArchive(temp);
        EXPECT_EQ(Read(archive, 5, 0), "");
        EXPECT_TRUE(log.Contains("File 0x5 stream 0x0 is corrupt"));
        uint32_t error;
        ExeFileArchive* copy =
            ExeArchiveOpen(temp.Path("copy.dat").c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
        Array<ArchiveFileRecord> files;
        ExeArchiveEnumFiles(archive, &files);
        bool canceled;
        ExeArchiveCopyFiles(archive, copy, &files, nullptr, nullptr, &canceled);
        EXPECT_EQ(Read(copy, 5, 0), "");
        ExeArchiveRelease(copy);
        ExeArchiveRelease(archive);
        ExeIoShutdown();
    });
}

// Covers the three forms text is stored in. Little-endian text with its mark passes through,
// big-endian text is swapped, and UTF-8 without a mark is converted and given one.
TEST(ExeFile, TextComesBackLittleEndianWithItsMark) {
    EXPECT_IN_CHILD({
        TempDir temp;
        ExeFileArchive* archive = OpenArchive(temp);
        struct {
            // The explicit length of 6 is needed because the bytes contain zeros, at which a plain
            // literal would end.
            std::string stored;
            // The converted UTF-8 text is expected with a closing zero that counts towards its
            // length: mark, three characters and the zero make 5 units, or 10 bytes. The other two
            // come back as 3 units, without one.
            std::u16string text;
        } cases[] = {
            {std::string("\xFF\xFE"
                         "a\0b\0",
                         6),
             u"\xFEFF"
             u"ab"},
            {std::string("\xFE\xFF\0a\0b", 6),
             u"\xFEFF"
             u"ab"},
            {"h\xC3\xA9!", std::u16string(u"\xFEFF"
                                          u"h\u00E9!") +
                               std::u16string(1, u'\0')},
        };
        for (uint32_t i = 0; i < arrsize(cases); ++i) {
            Write(archive, 20 + i, 0, cases[i].stored);
            bool opened = false;
            ASSERT_TRUE(ExeFileOpen(archive, 20 + i, 0, EXE_FILE_OPEN_READ, &opened));
            uint32_t bytes, outBytes;
            const void* data = ExeFileLockData(archive, 20 + i, 0, &bytes);
            // The text call takes over the lock on data, which must not be used or unlocked after
            // this; only text is.
            const char16_t* text = ExeFileLockText(data, bytes, &outBytes);
            EXPECT_EQ(std::u16string(text, outBytes / 2), cases[i].text) << i;
            ExeFileUnlockData(text);
            ExeFileClose(archive, 20 + i, 0, &opened);
        }
        ExeArchiveRelease(archive);
        ExeIoShutdown();
    });
}

// A second open of the same path returns the same pointer, and each open is paired with a release.
// While a path is open as one kind, opening it as the other fails with error 5, and so does
// deleting it as a standalone file. The 10 junk bytes fail a read-only open with error 6, but a
// writable one replaces them with a new archive of 1024 bytes, measured after the shutdown.
TEST(ExeFile, AnOpenPathIsSharedAndKeepsItsKind) {
    EXPECT_IN_CHILD({
        TempDir temp;
        ExeFileArchive* archive = OpenArchive(temp);
        ExeFileArchive* again = OpenArchive(temp);
        EXPECT_EQ(again, archive);
        uint32_t error = 0;
        EXPECT_FALSE(ExeStandaloneOpen(temp.Path("Tv.dat").c_str(), EXE_FILE_OPEN_READ, &error));
        EXPECT_EQ(error, 5u);
        EXPECT_FALSE(ExeStandaloneDelete(temp.Path("Tv.dat").c_str(), &error));
        EXPECT_EQ(error, 5u);
        ExeArchiveRelease(again);
        ExeArchiveRelease(archive);
        ExeStandaloneFile* file = ExeStandaloneOpen(temp.Path("plain").c_str(), EXE_FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        EXPECT_FALSE(ExeArchiveOpen(temp.Path("plain").c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr));
        EXPECT_EQ(error, 5u);
        ExeStandaloneRelease(file);
        EXPECT_TRUE(ExeStandaloneDelete(temp.Path("plain").c_str(), &error));
        // What cannot be an archive: a read-only open fails, a writable one makes a new archive.
        temp.Put("junk", std::vector<uint8_t>(10, 'j'));
        EXPECT_FALSE(ExeArchiveOpen(temp.Path("junk").c_str(), 0, &error, nullptr));
        EXPECT_EQ(error, 6u);
        archive = ExeArchiveOpen(temp.Path("junk").c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
        ASSERT_TRUE(archive);
        ExeArchiveRelease(archive);
        ExeIoShutdown();
        EXPECT_EQ(temp.Get("junk").size(), 1024u);
    });
}

// Standalone files.
void WriteStandalone(const TempDir& temp, const std::string& data, bool safe) {
    // The file need not exist, as opening it for writing creates it. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    uint32_t error;
    ExeStandaloneFile* file =
        ExeStandaloneOpen(temp.Path("s").c_str(), EXE_FILE_OPEN_READ | EXE_FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    ExeStandaloneWrite(file, data.data(), (uint32_t)data.size(), safe);
    ExeStandaloneRelease(file);
}

std::string ReadStandalone(const TempDir& temp) {
    uint32_t error, bytes;
    ExeStandaloneFile* file = ExeStandaloneOpen(temp.Path("s").c_str(), EXE_FILE_OPEN_READ, &error);
    if (!file) return "<none>";
    const void* data = ExeStandaloneLockData(file, &bytes);
    std::string copy((const char*)data, bytes);
    // Standalone data is unlocked by the same call as archive data, and before the file is
    // released.
    ExeFileUnlockData(data);
    ExeStandaloneRelease(file);
    return copy;
}

// The lengths go from 14 to 30 and then down to 5, so both growing and shrinking are covered. If
// the last write did not cut the file, it would read "short to be longer than before".
TEST(ExeStandalone, FilesAreReadAndRewrittenWhole) {
    for (bool safe : {false, true}) {
        SCOPED_TRACE(safe);
        EXPECT_IN_CHILD({
            TempDir temp;
            EXPECT_EQ(ReadStandalone(temp), "<none>");
            WriteStandalone(temp, "first contents", safe);
            EXPECT_EQ(ReadStandalone(temp), "first contents");
            WriteStandalone(temp, "grown to be longer than before", safe);
            EXPECT_EQ(ReadStandalone(temp), "grown to be longer than before");
            WriteStandalone(temp, "short", safe);
            EXPECT_EQ(ReadStandalone(temp), "short");
            ExeIoShutdown();
        });
    }
}

// A safe rewrite that grows the file puts the new tail on the disk before the new head,
// so a crash in between leaves the old contents with new bytes after them.
TEST(ExeStandalone, ASafeRewriteWritesTheTailBeforeTheHead) {
    EXPECT_IN_CHILD({
        TempDir temp;
        std::ofstream(temp.Native("s")) << "AAAA";
        pid_t pid = fork();
        if (!pid) {
            // From here on this is the forked process, which is meant to die in the middle of the
            // rewrite while its parent looks at what is left.
            uint32_t error;
            ExeStandaloneFile* file =
                ExeStandaloneOpen(temp.Path("s").c_str(), EXE_FILE_OPEN_READ | EXE_FILE_OPEN_WRITE, &error);
            // Set after the open, so that the count starts with the rewrite: the first write gets
            // through and the second one kills the process. With the tail going first that leaves
            // "AAAABBBB"; had the head gone first, the file would hold "BBBB".
            AioTestKillAtWrite(2, false);
            ExeStandaloneWrite(file, "BBBBBBBB", 8, true);
            // The write may still be running when the call returns, so the process waits here for
            // the kill and never falls through into the rest of the test.
            for (;;) pause();
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        std::ifstream in(temp.Native("s"));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "AAAABBBB");
    });
}

// Copies between archives.
struct CopyWatch {
    // Shared between the test and CopyProgress through its void pointer; the test sets cancelAt
    // before the copy and reads the rest after it.
    uint32_t calls = 0;
    uint32_t cancelAt = 0;  // 0: never
    uint64_t lastDone = 0, total = 0;
};
// Returning false cancels the copy. The count is raised before it is compared, so cancelAt 1 stops
// at the first call and 0 never matches. The amount done may stay the same between calls but must
// not go back.
bool CopyProgress(void* param, uint64_t done, uint64_t total) {
    CopyWatch* watch = (CopyWatch*)param;
    ++watch->calls;
    EXPECT_GE(done, watch->lastDone);
    watch->lastDone = done;
    watch->total = total;
    return watch->calls != watch->cancelAt;
}

// File 1 has two streams, file 2 is shared with id 9 through a link, and file 4 is already in the
// target and must keep its own data, canceled or not. The canceled flag starts as true, so a
// complete copy has to clear it.
TEST(ExeFile, CopiesGoBetweenArchivesWithTheirIds) {
    for (uint32_t cancelAt : {0u, 1u}) {
        SCOPED_TRACE(cancelAt);
        EXPECT_IN_CHILD({
            TempDir temp;
            uint32_t error;
            ExeFileArchive* src =
                ExeArchiveOpen(temp.Path("src.dat").c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
            ExeFileArchive* dst =
                ExeArchiveOpen(temp.Path("dst.dat").c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
            ASSERT_TRUE(src && dst);
            Write(src, 1, 0, Compressible(3000));
            Write(src, 1, 2, "side");
            Write(src, 2, 0, Noise(4000, 2));
            ASSERT_TRUE(ExeFileLink(src, 9, 2));
            Write(src, 4, 0, "four");
            Write(dst, 4, 0, "dst has four");  // present: not copied
            Array<ArchiveFileRecord> files;
            ExeArchiveEnumFiles(src, &files);
            CopyWatch watch;
            watch.cancelAt = cancelAt;
            bool canceled = true;
            ExeArchiveCopyFiles(src, dst, &files, CopyProgress, &watch, &canceled);
            EXPECT_EQ(canceled, cancelAt != 0);
            if (!cancelAt) {
                EXPECT_EQ(watch.calls, 3u);
                EXPECT_EQ(watch.lastDone, watch.total);
                EXPECT_EQ(Read(dst, 1, 0), Compressible(3000));
                EXPECT_EQ(Read(dst, 1, 2), "side");
                EXPECT_EQ(Read(dst, 2, 0), Noise(4000, 2));
                uint32_t lowest, highest;
                // The link has to survive the copy: asking about id 9 gives the range 2 to 9, both
                // ids of the one file.
                ASSERT_TRUE(ExeFileGetLinkRange(dst, 9, &lowest, &highest));
                EXPECT_EQ(lowest, 2u);
                EXPECT_EQ(highest, 9u);
                // A finished copy must leave nothing behind under the id marked with this flag.
                EXPECT_FALSE(ExeFileExists(dst, 9 | ARCHIVE_FILE_ID_OLD, 0));
            } else {
                // The copy stops after the very first report, before file 2 has become visible in
                // the target.
                EXPECT_EQ(watch.calls, 1u);
                EXPECT_FALSE(ExeFileExists(dst, 2, 0));  // nothing linked yet
            }
            EXPECT_EQ(Read(dst, 4, 0), "dst has four");
            ExeArchiveRelease(src);
            ExeArchiveRelease(dst);
            ExeIoShutdown();
        });
    }
}

// A record is a 16-bit length that includes its own 4-byte header, a 16-bit type and the payload.
// These cases show that an unknown type is skipped when its top bit is clear, such as 0x0005, and
// makes the trailer invalid when it is set, such as 0x8002.
TEST(ExeFile, TrailerRecordsAreWalkedToTheEnd) {
    struct Case {
        const char* name;
        std::vector<uint8_t> trailer;
        bool valid;
        uint32_t expanded;
    };
    // The size record must be exactly 8 bytes long, and 10 27 00 00 reads as 0x2710, or 10000. A
    // trailer without one is valid and gives 0. A length below 4 is refused, as 0 would never move
    // the walk forward, and so are leftover bytes too few for a header.
    const Case cases[] = {
        {"size", {8, 0, 1, 0x80, 0x10, 0x27, 0, 0}, true, 10000},
        {"skipped record first", {6, 0, 5, 0, 9, 9, 8, 0, 1, 0x80, 1, 0, 0, 0}, true, 1},
        {"only a skipped record", {4, 0, 0x7F, 0x7F}, true, 0},
        {"record of 2 bytes", {2, 0, 5, 0, 8, 0, 1, 0x80, 1, 0, 0, 0}, false, 0},
        {"record of 0 bytes", {0, 0, 5, 0}, false, 0},
        {"size record of 12", {12, 0, 1, 0x80, 1, 0, 0, 0, 0, 0, 0, 0}, false, 0},
        {"unknown type", {4, 0, 2, 0x80}, false, 0},
        {"past the end", {8, 0, 1, 0x80, 1, 0, 0}, false, 0},
        {"three bytes left", {4, 0, 5, 0, 1, 2, 3}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler stands for the stream's data. With 16 bytes of it and a trailer of 8, the
        // parser gets 24 bytes and has to start at 24 - 8 = 16.
        std::vector<uint8_t> stored(16, 0xAA);
        stored.insert(stored.end(), c.trailer.begin(), c.trailer.end());
        uint32_t expanded = 99;
        EXPECT_EQ(IExeFile::TrailerParse(stored.data(), (uint32_t)stored.size(), (uint32_t)c.trailer.size(), &expanded),
                  c.valid);
        // The expanded size has a meaning only when the parse succeeds.
        if (c.valid) {
            EXPECT_EQ(expanded, c.expanded);
        }
    }
    uint32_t expanded;
    EXPECT_FALSE(IExeFile::TrailerParse((const uint8_t*)"abcd", 4, 8, &expanded));  // longer than the stream
}

}  // namespace
