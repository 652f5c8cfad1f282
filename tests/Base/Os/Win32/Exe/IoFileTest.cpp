/*
 * Exercises asynchronous and synchronous transfers, truncation, sharing between processes and the
 * assertions that stop misuse of a file handle. The working tests run in a child process and end
 * with ExeIoShutdown, which fails while a file is still open, so handles are closed first.
 * Requests return ids that retire in issue order, so waiting for a late id covers the earlier
 * ones. Notifications are made on worker threads and gathered in a Heard, whose own wait is needed
 * because the tests do not take a finished IoFileWait as proof that the procedure has run.
 */
#include "Base/Os/Win32/Exe/IoFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Platform/Aio/AioTestHooks.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

// Widens byte by byte, which is right for ASCII only: a byte of a multi-byte character would
// become a unit of its own.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A fresh folder, removed at the end. Paths come back canonical, as IoFileOpen wants them.
// The test's folder, with the file helpers these tests use.
struct TempDir : CTempDir {
    // The call is qualified because Path(name) below hides the base's Path. The base is
    // constructed before this member, so its folder exists by now.
    std::string dir = CTempDir::Path();
    std::string Native(const char* name) const { return dir + "/" + name; }
    std::u16string Path(const char* name) const { return Wide(Native(name)); }
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the next call opens it. Binary mode keeps them unchanged, and an existing file
    // is replaced.
    void Put(const char* name, const std::string& bytes) const {
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so a missing file shows up as a
    // difference in content.
    std::string Get(const char* name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// What the notification procedure heard, in order.
struct Heard {
    // Guards the three vectors, which grow together: the same index in each describes one
    // notification. The tests read them without the lock, so they first wait for as many
    // notifications as they expect.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<uint32_t> kinds;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> bytes;

    // Notifications that came before the call count too, since the condition is checked before
    // sleeping. There is no time limit: if fewer than count ever arrive, the test hangs rather
    // than fails.
    void WaitFor(size_t count) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return kinds.size() >= count; });
    }
};

// userValue points to the place where the file keeps the user pointer, hence the extra dereference
// to reach the Heard given at the open. The fields are copied out during the call, so the record
// is not needed afterwards.
void HearProc(HIoFile, uint32_t kind, const IoFileNotify* record, void** userValue) {
    Heard* heard = (Heard*)*userValue;
    std::lock_guard<std::mutex> hold(heard->lock);
    heard->kinds.push_back(kind);
    heard->ids.push_back(record->ioId);
    heard->bytes.push_back(record->bytes);
    heard->changed.notify_all();
}

// Used for opens without a Heard. HearProc would dereference the null user pointer there.
void IgnoreProc(HIoFile, uint32_t, const IoFileNotify*, void**) {}

// The user pointer also chooses the procedure, so a non-null one has to be a Heard that outlives
// the file.
HIoFile Open(const std::u16string& path, uint32_t flags, uint32_t* error, void* user = nullptr) {
    return IoFileOpen(path.c_str(), user ? HearProc : IgnoreProc, error, flags, user, nullptr, nullptr);
}

// A process that holds the file with flock until it is told to go.
struct FlockHolder {
    pid_t pid = -1;
    // The child waits on this pipe. It inherits the write end as well, so closing the parent's end
    // would not wake it; the destructor has to write a byte.
    int go[2];
    // Returns only after the child has reported 'y', so the lock is held before the test's next
    // open. The child opens the file itself, which gives its flock an open file description
    // separate from any in the parent. Without LOCK_NB in how, flock blocks if something else
    // holds the file.
    FlockHolder(const std::string& path, int how) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
        pid = fork();
        if (!pid) {
            int fd = open(path.c_str(), O_RDONLY);
            char c = flock(fd, how) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            (void)!read(go[0], &c, 1);
            // Unlike exit, this skips the exit handlers and stream buffers copied from the parent
            // by fork. The end of the process closes fd and so drops the lock.
            _exit(0);
        }
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'y');
        close(ready[0]);
        close(ready[1]);
    }
    // Waiting for the child matters as much as waking it: once waitpid returns, the lock is gone
    // and the test's next open cannot meet it.
    ~FlockHolder() {
        (void)!write(go[1], "x", 1);
        waitpid(pid, nullptr, 0);
        close(go[0]);
        close(go[1]);
    }
};

// Issues 200 reads without waiting in between. After the wait for ids[100], ids 0 to 100 must
// answer a wait of 0 ms with true. The notifications must then carry the ids in the order of
// issue, and each buffer must match the content at its own offset.
TEST(IoFile, ReadsCompleteAndNotifyInIssueOrder) {
    EXPECT_IN_CHILD({
        TempDir temp;
        std::string content;
        for (int i = 0; i < 64 * 1024; ++i) content.push_back((char)(i * 7));
        temp.Put("data", content);
        Heard heard;
        uint32_t error = 99;
        uint64_t size = 0;
        HIoFile file = IoFileOpen(temp.Path("data").c_str(), HearProc, &error, 0, &heard, &size, nullptr);
        ASSERT_TRUE(file);
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(size, content.size());
        constexpr uint32_t READS = 200;
        std::vector<std::vector<char>> buffers(READS);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; i < READS; ++i) {
            // Sizes run from 1 to 4000 and offsets stay below 60000, so the furthest possible end
            // is 59999 + 4000 = 63999, inside the 65536 bytes of the file. For i = 1 this reads
            // 332 bytes at offset 997.
            uint32_t bytes = 1 + (i * 331) % 4000;
            // The outer vector already has its 200 elements and each buffer is sized once, before
            // its read is issued, so the pointers stay valid while the reads run.
            buffers[i].resize(bytes);
            ids.push_back(IoFileRead(file, buffers[i].data(), (i * 997) % 60000, bytes, IO_FILE_RW_NOTIFY, nullptr));
        }
        // A later id is done only once every earlier one is.
        EXPECT_TRUE(IoFileWait(file, ids[READS / 2], 0xFFFFFFFF));
        for (uint32_t i = 0; i <= READS / 2; ++i) EXPECT_TRUE(IoFileWait(file, ids[i], 0));
        EXPECT_TRUE(IoFileWait(file, ids.back(), 0xFFFFFFFF));
        heard.WaitFor(READS);
        EXPECT_EQ(heard.ids, ids);
        for (uint32_t i = 0; i < READS; ++i)
            EXPECT_EQ(std::string(buffers[i].begin(), buffers[i].end()),
                      content.substr((i * 997) % 60000, buffers[i].size()));
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

// The four requests share offset 0 and are issued with no wait between them, so only their order
// decides what the reads see: "aaaa" in before, "bbbb" in after. Waiting for the last id is enough
// for both buffers.
TEST(IoFile, TransfersReachTheDiskInIssueOrder) {
    EXPECT_IN_CHILD({
        TempDir temp;
        uint32_t error;
        HIoFile file = Open(temp.Path("new"), IO_FILE_OPEN_WRITABLE, &error);
        ASSERT_TRUE(file);
        char before[4] = {}, after[4] = {};
        IoFileWrite(file, "aaaa", 0, 4, 0, nullptr);
        IoFileRead(file, before, 0, 4, 0, nullptr);
        IoFileWrite(file, "bbbb", 0, 4, 0, nullptr);
        uint32_t last = IoFileRead(file, after, 0, 4, 0, nullptr);
        EXPECT_TRUE(IoFileWait(file, last, 0xFFFFFFFF));
        EXPECT_EQ(std::string(before, 4), "aaaa");
        EXPECT_EQ(std::string(after, 4), "bbbb");
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

// A synchronous transfer runs on its caller's thread when nothing of the file is under way,
// and waits its turn behind what is: either way it takes its place in the order.
TEST(IoFile, SynchronousTransfersTakeTheirPlaceInTheOrder) {
    // The buffers of the synchronous reads are checked with no wait, since such a call returns
    // when its transfer is done. The 4 MB write makes it likely that the first read meets a busy
    // file, but the expected bytes are the same if it does not. The last pair goes back to
    // asynchronous requests after the synchronous ones.
    EXPECT_IN_CHILD({
        TempDir temp;
        uint32_t error;
        HIoFile file = Open(temp.Path("new"), IO_FILE_OPEN_WRITABLE, &error);
        ASSERT_TRUE(file);
        std::string big(4 << 20, 'a');
        char got[4] = {};
        IoFileWrite(file, big.data(), 0, (uint32_t)big.size(), 0, nullptr);  // still running, most likely
        IoFileRead(file, got, 0, 4, IO_FILE_RW_SYNC, nullptr);
        EXPECT_EQ(std::string(got, 4), "aaaa");
        IoFileWrite(file, "cccc", 0, 4, IO_FILE_RW_SYNC, nullptr);  // the file is idle now
        IoFileRead(file, got, 0, 4, IO_FILE_RW_SYNC, nullptr);
        EXPECT_EQ(std::string(got, 4), "cccc");
        IoFileWrite(file, "dddd", 0, 4, 0, nullptr);
        uint32_t last = IoFileRead(file, got, 0, 4, 0, nullptr);
        EXPECT_TRUE(IoFileWait(file, last, 0xFFFFFFFF));
        EXPECT_EQ(std::string(got, 4), "dddd");
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

// 4096 bytes are written, cut to 100, and ten more are written at 200, which leaves 100 'a', a gap
// of 100 zeros and the ten 'b': 210 bytes. Five notifications are awaited: two writes, the
// truncation, the read and the queued one. Only the first and last have a fixed place in the
// checks.
TEST(IoFile, AWriteAfterATruncationWaitsForIt) {
    EXPECT_IN_CHILD({
        TempDir temp;
        Heard heard;
        uint32_t error;
        HIoFile file = Open(temp.Path("cut"), IO_FILE_OPEN_WRITABLE, &error, &heard);
        ASSERT_TRUE(file);
        std::string big(4096, 'a');
        IoFileWrite(file, big.data(), 0, (uint32_t)big.size(), IO_FILE_RW_NOTIFY, nullptr);
        IoFileTruncate(file, true, 100, nullptr);
        IoFileWrite(file, "bbbbbbbbbb", 200, 10, IO_FILE_RW_NOTIFY, nullptr);
        char early[4] = {};
        uint32_t read = IoFileRead(file, early, 0, 4, IO_FILE_RW_NOTIFY, nullptr);
        uint32_t last = IoFileQueueNotify(file, true, nullptr);
        EXPECT_TRUE(IoFileWait(file, last, 0xFFFFFFFF));
        EXPECT_TRUE(IoFileWait(file, read, 0));
        heard.WaitFor(5);
        // Had the second write gone first, the truncation would have cut it off.
        EXPECT_EQ(temp.Get("cut"), std::string(100, 'a') + std::string(100, '\0') + "bbbbbbbbbb");
        EXPECT_EQ(heard.kinds[0], IO_FILE_NOTIFY_WRITE);
        EXPECT_EQ(heard.kinds[4], IO_FILE_NOTIFY_QUEUED);
        // Both the truncation and the write it held are reported. Their reports may come in
        // either order: the held write is issued before the truncation's report is made, and
        // the two run on different workers; the file's contents above show the real order.
        EXPECT_EQ(std::count(heard.kinds.begin(), heard.kinds.end(), (uint32_t)IO_FILE_NOTIFY_TRUNCATE), 1);
        EXPECT_EQ(std::count(heard.kinds.begin(), heard.kinds.end(), (uint32_t)IO_FILE_NOTIFY_WRITE), 2);
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

// The size is rounded up to whole sectors, as an unbuffered read requires: 5000 bytes become 8192
// with sectors of 4096, or 5120 with sectors of 512. The buffer starts as 0x55, so zeros after
// byte 5000 must come from the read. The notification gives the full rounded size, not 5000.
TEST(IoFile, ReadingTheLastPartialSectorOfAnUnbufferedFileFillsZeros) {
    EXPECT_IN_CHILD({
        TempDir temp;
        temp.Put("tail", std::string(5000, 'x'));
        Heard heard;
        uint32_t error;
        HIoFile file = Open(temp.Path("tail"), IO_FILE_OPEN_UNBUFFERED, &error, &heard);
        ASSERT_TRUE(file);
        uint32_t sector = IoFileGetSectorSize(file);
        uint32_t bytes = (5000 + sector - 1) / sector * sector;
        void* buffer = aligned_alloc(sector, bytes);
        memset(buffer, 0x55, bytes);
        uint32_t id = IoFileRead(file, buffer, 0, bytes, IO_FILE_RW_NOTIFY, nullptr);
        EXPECT_TRUE(IoFileWait(file, id, 0xFFFFFFFF));
        heard.WaitFor(1);
        EXPECT_EQ(heard.bytes[0], bytes);
        EXPECT_EQ(std::string((char*)buffer, 5000), std::string(5000, 'x'));
        EXPECT_EQ(std::string((char*)buffer + 5000, bytes - 5000), std::string(bytes - 5000, '\0'));
        free(buffer);
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

// The byte value changes every 4093 bytes and repeats after 1047808, which is not a round
// megabyte, so a part moved to the wrong offset shows in the comparison. The read does not ask for
// a notification; the one that is heard belongs to the write and gives the full 9437184 bytes,
// however many parts were moved.
TEST(IoFile, ARequestThatMeetsAShortageIsMovedInPartsAndReportedOnce) {
    EXPECT_IN_CHILD({
        TempDir temp;
        Heard heard;
        uint32_t error;
        HIoFile file = Open(temp.Path("big"), IO_FILE_OPEN_WRITABLE, &error, &heard);
        ASSERT_TRUE(file);
        std::string data(9 * 1024 * 1024, 0);
        for (size_t i = 0; i < data.size(); ++i) data[i] = (char)(i / 4093);
        AioTestFailWithShortage(2);  // the whole request, then its first part
        uint32_t write = IoFileWrite(file, data.data(), 0, (uint32_t)data.size(), IO_FILE_RW_NOTIFY, nullptr);
        EXPECT_TRUE(IoFileWait(file, write, 0xFFFFFFFF));
        std::string back(data.size(), 0);
        AioTestFailWithShortage(1);
        uint32_t id = IoFileRead(file, back.data(), 0, (uint32_t)back.size(), IO_FILE_RW_SYNC, nullptr);
        EXPECT_TRUE(IoFileWait(file, id, 0xFFFFFFFF));
        heard.WaitFor(1);
        EXPECT_EQ(heard.kinds, std::vector<uint32_t>{IO_FILE_NOTIFY_WRITE});
        EXPECT_EQ(heard.bytes[0], data.size());
        EXPECT_TRUE(back == data);
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

// The queued notification is issued after the read, so once it is done the read's id has retired
// too, and a wait of 0 ms on it must succeed. Closing with 2 as the size cuts "abcd" to "ab"; the
// content is read after the shutdown.
TEST(IoFile, WaitingForARetiredIdReturnsAtOnce) {
    EXPECT_IN_CHILD({
        TempDir temp;
        temp.Put("f", "abcd");
        uint32_t error;
        HIoFile file = Open(temp.Path("f"), 0, &error);
        char buffer[4];
        uint32_t id = IoFileRead(file, buffer, 0, 4, IO_FILE_RW_SYNC, nullptr);
        EXPECT_TRUE(IoFileWait(file, IoFileQueueNotify(file, false, nullptr), 0xFFFFFFFF));
        EXPECT_TRUE(IoFileWait(file, id, 0));
        IoFileClose(file, 2);
        ExeIoShutdown();
        EXPECT_EQ(temp.Get("f"), "ab");
    });
}

// Open failures and their error classes.
struct OpenCase {
    const char* name;
    uint32_t flags;
    bool opens;
    uint32_t error;
};

// A writable open creates a missing file unless IO_FILE_OPEN_EXISTING is given, but it does not
// create a missing folder. The same folder gives two classes: not found with flags 0, access when
// writing is asked for.
TEST(IoFile, OpenFailuresGiveTheirErrorClass) {
    EXPECT_IN_CHILD({
        TempDir temp;
        temp.Put("file", "x");
        mkdir(temp.Native("dir").c_str(), 0755);
        struct {
            const char* path;
            uint32_t flags;
            uint32_t error;
        } cases[] = {
            {"missing", 0, IO_ERROR_NOT_FOUND},
            {"missing", IO_FILE_OPEN_WRITABLE | IO_FILE_OPEN_EXISTING, IO_ERROR_NOT_FOUND},
            {"nofolder/x", IO_FILE_OPEN_WRITABLE, IO_ERROR_NOT_FOUND},
            {"file/x", 0, IO_ERROR_PATH},    // a file where a folder should be
            {"dir", 0, IO_ERROR_NOT_FOUND},  // not a disk file
            {"dir", IO_FILE_OPEN_WRITABLE, IO_ERROR_ACCESS},
        };
        for (const auto& c : cases) {
            // The flags are part of the trace because "missing" and "dir" each appear twice.
            SCOPED_TRACE(std::string(c.path) + " flags " + std::to_string(c.flags));
            // Set to a value that no case expects, so an open that leaves the error untouched
            // fails the comparison.
            uint32_t error = 99;
            EXPECT_FALSE(Open(temp.Path(c.path), c.flags, &error));
            EXPECT_EQ(error, c.error);
        }
        ExeIoShutdown();
    });
}

// A returned handle does not mean that the error is 0: with flags 0, an open that cannot have
// write access falls back to read-only and gives the reason in error. Against LOCK_EX even that
// fallback is refused. The holders live in inner blocks, so their locks are gone before the opens
// inside one process are tried.
TEST(IoFile, SharingIsRefusedThroughFlock) {
    EXPECT_IN_CHILD({
        TempDir temp;
        temp.Put("shared", "x");
        uint32_t error = 99;
        {
            FlockHolder writer(temp.Native("shared"), LOCK_EX);
            EXPECT_FALSE(Open(temp.Path("shared"), IO_FILE_OPEN_WRITABLE, &error));
            EXPECT_EQ(error, IO_ERROR_SHARING);
            EXPECT_FALSE(Open(temp.Path("shared"), 0, &error));
            EXPECT_EQ(error, IO_ERROR_SHARING);
        }
        {
            // A reader elsewhere: read-write access is refused, the read-only open says why.
            FlockHolder reader(temp.Native("shared"), LOCK_SH);
            HIoFile file = Open(temp.Path("shared"), 0, &error);
            ASSERT_TRUE(file);
            EXPECT_EQ(error, IO_ERROR_SHARING);
            IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        }
        // Inside the process too: an exclusive open keeps a second one out until it closes.
        HIoFile first = Open(temp.Path("shared"), IO_FILE_OPEN_WRITABLE, &error);
        ASSERT_TRUE(first);
        EXPECT_FALSE(Open(temp.Path("shared"), IO_FILE_OPEN_READ_ONLY, &error));
        EXPECT_EQ(error, IO_ERROR_SHARING);
        IoFileClose(first, IO_FILE_DONT_TRUNCATE);
        HIoFile reader = Open(temp.Path("shared"), IO_FILE_OPEN_READ_ONLY, &error);
        ASSERT_TRUE(reader);
        EXPECT_EQ(error, IO_ERROR_SHARING);  // read-only was asked for
        HIoFile second = Open(temp.Path("shared"), IO_FILE_OPEN_READ_ONLY, &error);
        EXPECT_TRUE(second);
        IoFileClose(reader, IO_FILE_DONT_TRUNCATE);
        IoFileClose(second, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

// Mode 0444 allows reading only. Flags 0 therefore give a read-only handle with IO_ERROR_ACCESS,
// while IO_FILE_OPEN_WRITABLE has no fallback and gives no handle.
TEST(IoFile, AccessDeniedIsItsOwnClass) {
    if (!geteuid()) GTEST_SKIP() << "permissions do not bind the superuser";
    EXPECT_IN_CHILD({
        TempDir temp;
        temp.Put("locked", "x");
        chmod(temp.Native("locked").c_str(), 0444);
        uint32_t error = 99;
        HIoFile file = Open(temp.Path("locked"), 0, &error);
        ASSERT_TRUE(file);
        EXPECT_EQ(error, IO_ERROR_ACCESS);
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        EXPECT_FALSE(Open(temp.Path("locked"), IO_FILE_OPEN_WRITABLE, &error));
        EXPECT_EQ(error, IO_ERROR_ACCESS);
        ExeIoShutdown();
    });
}

// Misuse.
void Unaligned(const TempDir& temp, int which) {
    temp.Put("u", std::string(8192, 'u'));
    uint32_t error;
    // Case 3 is opened buffered, so that its 10 bytes do not trip the sector checks before the
    // check on the flags.
    HIoFile file = Open(temp.Path("u"), which == 3 ? IO_FILE_OPEN_WRITABLE : IO_FILE_OPEN_UNBUFFERED, &error);
    // Aligned to 4096 so that the address is in order and just the offset or size under test is
    // wrong.
    static char buffer[8192] __attribute__((aligned(4096)));
    switch (which) {
        case 0: IoFileRead(file, buffer, 1, 4096, 0, nullptr); break;
        case 1: IoFileRead(file, buffer, 0, 100, 0, nullptr); break;
        // The assertion lets IO_FILE_DONT_TRUNCATE through without a check; a real size such as
        // 100 must be a multiple of the sector.
        case 2: IoFileTruncate(file, false, 100, nullptr); break;
        // A request may ask for a notification or be synchronous, not both.
        case 3: IoFileRead(file, buffer, 0, 10, IO_FILE_RW_NOTIFY | IO_FILE_RW_SYNC, nullptr); break;
    }
}

// No EXPECT_IN_CHILD is needed, because EXPECT_DEATH runs its statement in a process of its own.
// The backslashes keep the parentheses and bars of the assertion texts from acting as regular
// expression operators.
TEST(IoFileDeathTest, MisuseFails) {
    TempDir temp;
    EXPECT_DEATH(Unaligned(temp, 0), "Assertion: ! \\(offset & file->sectorSizeMask\\)");
    EXPECT_DEATH(Unaligned(temp, 1), "Assertion: ! \\(bytes & file->sectorSizeMask\\)");
    EXPECT_DEATH(Unaligned(temp, 2), "IO_FILE_DONT_TRUNCATE\\) \\|\\| !\\(truncateSize & file->sectorSizeMask\\)");
    EXPECT_DEATH(Unaligned(temp, 3), "Assertion: \\(flags & \\(IO_FILE_RW_NOTIFY\\|IO_FILE_RW_SYNC\\)\\) != ");
    // Both arguments are wrong here, and the message shows that the error pointer is checked
    // before the flags.
    EXPECT_DEATH(Open(temp.Path("x"), IO_FILE_OPEN_WRITABLE | IO_FILE_OPEN_READ_ONLY, nullptr), "Assertion: error");
    uint32_t error;
    EXPECT_DEATH(Open(temp.Path("x"), IO_FILE_OPEN_WRITABLE | IO_FILE_OPEN_READ_ONLY, &error),
                 "Assertion: \\(flags & FLAGS\\) != FLAGS");
    // "/./x" names the same file as "/x" but is not the canonical spelling, and the open compares
    // the path with its full form.
    EXPECT_DEATH(Open(Wide(temp.dir + "/./x"), IO_FILE_OPEN_WRITABLE, &error),
                 "Assertion: !StrCmpI\\(fullPath, temp\\)");
}

// Has the shape of a posted procedure. The timeout is 0, so the wait could not block; it is
// refused for the thread it is made on.
void WaitOnAWorker(void* file) { IoFileWait((HIoFile)file, 1, 0); }

// The assertion fails on a worker, so the main thread has to stay in pause until that ends the
// process. If the statement returned first, the death test would fail.
TEST(IoFileDeathTest, AWorkerMustNotWaitForAFile) {
    TempDir temp;
    EXPECT_DEATH(
        {
            uint32_t error;
            HIoFile file = Open(temp.Path("w"), IO_FILE_OPEN_WRITABLE, &error);
            ExeTestPostProc(WaitOnAWorker, file);
            for (;;) pause();
        },
        "Assertion: AssertCanWait");
}

// The handle is dropped on purpose. The message has to name the file, which the pattern finds by
// the end of its path.
TEST(IoFileDeathTest, AFileLeftOpenAtShutdownIsFatal) {
    TempDir temp;
    EXPECT_DEATH(
        {
            uint32_t error;
            Open(temp.Path("left"), IO_FILE_OPEN_WRITABLE, &error);
            ExeIoShutdown();
        },
        "Assertion: Error: file '.*left' still open");
}

}  // namespace
