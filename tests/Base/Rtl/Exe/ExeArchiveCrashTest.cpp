// Crash safety of the archive: a writer process changes an archive and commits, again and
// again, and is killed with SIGKILL at its nth write to the file, for every n until it
// finishes, once with the write not started and once torn halfway. The archive it leaves
// must open as it is (no repair, no new archive) and hold every file it had committed.
#include "Base/Rtl/Exe/ExeFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Exe/ExeFileTestHooks.h"
#include "Base/Rtl/Log.h"
#include "Platform/Aio/AioTestHooks.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

constexpr uint32_t ROUNDS = 4;

// Version v of file id's contents: compressible for even ids, noise for odd ones.
std::string Contents(uint32_t id, uint32_t version) {
    std::string data;
    size_t bytes = 600 * id + 900 * version + 100;
    std::mt19937 random(id * 31 + version);
    while (data.size() < bytes) {
        if (id % 2) data.push_back((char)random());
        else data += "file " + std::to_string(id) + " version " + std::to_string(version) + ", ";
    }
    data.resize(bytes);
    return data;
}

// What file id holds once round k has committed: absent, or a version.
int Expected(uint32_t id, uint32_t round) {
    if (id > round) return -1;
    if (id + 3 <= round) return -1;  // deleted in round id + 3
    return id + 2 <= round ? 1 : 0;  // rewritten in round id + 2
}

// Round k: file k written, file k - 2 rewritten, file k - 3 deleted; each change commits.
// Reports 0 once the new archive is committed, then each round once it is.
[[noreturn]] void Writer(const std::u16string& path, uint32_t killAt, bool torn, int report) {
    uint32_t error;
    ExeFileArchive* archive = ExeArchiveOpen(path.c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
    if (!archive) _exit(3);
    ExeFileTestWaitCommitted(archive);
    AioTestKillAtWrite(killAt, torn);
    uint32_t done = 0;
    (void)!write(report, &done, sizeof(done));
    for (uint32_t round = 1; round <= ROUNDS; ++round) {
        auto put = [&](uint32_t id, uint32_t version) {
            std::string data = Contents(id, version);
            bool opened = false;
            ExeFileWrite(archive, id, 0, data.data(), (uint32_t)data.size(), 0, &opened);
            ExeFileClose(archive, id, 0, &opened);
        };
        put(round, 0);
        if (round >= 3) put(round - 2, 1);
        if (round >= 4) ExeFileDelete(archive, round - 3);
        ExeFileTestWaitCommitted(archive);
        (void)!write(report, &round, sizeof(round));
    }
    ExeArchiveRelease(archive);
    _exit(0);
}

// Opens what the writer left, without the right to repair or remake it, and checks every
// file against the last committed round and the one that may have been under way.
void Check(const std::u16string& path, int committed) {
    CLogCapture log;
    uint32_t error = 99;
    ExeFileArchive* archive = ExeArchiveOpen(path.c_str(), 0, &error, nullptr);
    if (committed < 0) {  // killed while the new archive was made: nothing to keep
        if (archive) ExeArchiveRelease(archive);
        return;
    }
    ASSERT_TRUE(archive) << "error " << error;
    for (uint32_t id = 1; id <= ROUNDS; ++id) {
        SCOPED_TRACE(id);
        int before = Expected(id, committed);
        int after = Expected(id, committed + 1);
        bool opened = false;
        if (!ExeFileOpen(archive, id, 0, EXE_FILE_OPEN_READ, &opened)) {
            EXPECT_TRUE(before < 0 || after < 0) << "a committed file was lost";
            continue;
        }
        uint32_t bytes;
        const void* data = ExeFileLockData(archive, id, 0, &bytes);
        std::string got((const char*)data, bytes);
        ExeFileUnlockData(data);
        ExeFileClose(archive, id, 0, &opened);
        bool matches = (before >= 0 && got == Contents(id, before)) || (after >= 0 && got == Contents(id, after));
        EXPECT_TRUE(matches) << got.size() << " bytes that are no version of it";
    }
    ExeArchiveRelease(archive);
    ExeIoShutdown();
    EXPECT_FALSE(log.Contains("corrupt"));
}

TEST(ExeArchiveCrash, EveryCommittedFileSurvivesAKillAtAnyWrite) {
    CTempDir dir;
    std::string native = dir.Path("Tv.dat");
    std::u16string path(native.begin(), native.end());
    uint32_t kills = 0;
    for (bool torn : {false, true}) {
        for (uint32_t killAt = 1;; ++killAt) {
            SCOPED_TRACE((torn ? "torn write " : "write ") + std::to_string(killAt));
            std::filesystem::remove(native);
            int report[2];
            ASSERT_EQ(pipe(report), 0);
            pid_t pid = fork();
            if (!pid) {
                close(report[0]);
                Writer(path, killAt, torn, report[1]);
            }
            close(report[1]);
            int committed = -1;
            for (uint32_t round; read(report[0], &round, sizeof(round)) == sizeof(round);) committed = (int)round;
            close(report[0]);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << "status " << status;
            // Checked in a process of its own, as the client would open it after the crash.
            pid_t checker = fork();
            if (!checker) InChild::Run([&] { Check(path, committed); });
            ASSERT_EQ(waitpid(checker, &status, 0), checker);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check failed (above)";
            if (finished) break;
            ++kills;
        }
    }
    EXPECT_GT(kills, 40u);
}

}  // namespace
