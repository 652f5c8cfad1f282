// The data archive against the system's own ways with the same files: 10,000 files of 1 to
// 4 KiB of text, once as plain files in a folder and once as the streams of an archive.
//   Reads: every stream opened, locked, unlocked and closed through the file objects,
//   against a loop that opens, reads and closes each plain file; raw and compressed.
//   Adds: the files stored raw into a new archive (read from the folder, committed once at
//   the end, as an archive being filled commits), against `cp -r` and `tar cf`.
//   Listing: `tvdat list` against `tar tf`.
// Times are wall-clock: the work of the archive's own threads and of the commands counts.
// Files live in a fresh folder under $TMPDIR (or /tmp), made at the first use; the system
// cache holds them warm after that first pass, so the figures measure the code paths.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"

extern char** environ;

namespace {

constexpr uint32_t BENCH_FILES = 10000;

struct BenchSet {
    std::string dir;                 // the folder of everything
    std::vector<std::string> paths;  // the plain files
    uint64_t bytes = 0;
    std::string rawArchive, packedArchive, tarFile;
};

std::u16string BenchWide(const std::string& path) {
    std::vector<char16_t> wide(path.size() + 1);
    StrUtf8ToUnicode(wide.data(), path.c_str(), (uint32_t)wide.size());
    return wide.data();
}

// Runs a command with an argument vector, output to /dev/null; false unless it exits 0.
bool BenchRun(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Text from a small vocabulary: compresses about as well as the game's text files.
std::string BenchText(std::mt19937* rng, size_t bytes) {
    static const char* const WORDS[] = {"the", "harbour", "lantern", "stone", "of", "a", "gate", "north",
                                        "player", "moves", "quietly", "through", "seven", "open", "and"};
    std::string s;
    while (s.size() < bytes) {
        s += WORDS[(*rng)() % 15];
        s += (*rng)() % 9 ? ' ' : '\n';
    }
    s.resize(bytes);
    return s;
}

// The same texts as the plain files (same seeds), one commit at the end.
void BenchFillArchive(const std::string& path, uint32_t flags) {
    uint32_t error = 0;
    ExeFileArchive* archive = ExeArchiveOpen(BenchWide(path).c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
    if (!archive) fprintf(stderr, "cannot make %s\n", path.c_str()), abort();
    ExeArchiveSetFlushOnChange(archive, false);
    for (uint32_t i = 0; i < BENCH_FILES; ++i) {
        std::mt19937 fileRng(i);
        std::string text = BenchText(&fileRng, 1024 + fileRng() % 3072);
        bool opened = false;
        ExeFileWrite(archive, i + 1, 0, text.data(), (uint32_t)text.size(), flags, &opened);
        ExeFileClose(archive, i + 1, 0, &opened);
    }
    ExeArchiveSetFlushOnChange(archive, true);
    ExeArchiveRelease(archive);
}

const BenchSet& BenchGetSet() {
    static BenchSet set;
    if (!set.paths.empty()) return set;
    NtRegister();  // the archive reads and writes through the executive, as in the program
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tv-archive-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) perror("mkdtemp"), abort();
    set.dir = pattern;
    std::string files = set.dir + "/files";
    mkdir(files.c_str(), 0777);
    for (uint32_t i = 0; i < BENCH_FILES; ++i) {
        std::mt19937 fileRng(i);
        std::string text = BenchText(&fileRng, 1024 + fileRng() % 3072);
        std::string path = files + "/" + std::to_string(i + 1) + ".txt";
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
        set.paths.push_back(path);
        set.bytes += text.size();
    }
    set.rawArchive = set.dir + "/raw.dat";
    set.packedArchive = set.dir + "/packed.dat";
    set.tarFile = set.dir + "/files.tar";
    BenchFillArchive(set.rawArchive, EXE_FILE_WRITE_RAW);
    BenchFillArchive(set.packedArchive, 0);
    if (!BenchRun({"tar", "cf", set.tarFile, "-C", set.dir, "files"})) fprintf(stderr, "tar failed\n"), abort();
    atexit([] { BenchRun({"rm", "-rf", set.dir}); });
    return set;
}

void BenchLabel(benchmark::State& state, const BenchSet& set) {
    state.SetItemsProcessed((int64_t)state.iterations() * BENCH_FILES);
    state.SetBytesProcessed((int64_t)(state.iterations() * set.bytes));
}

// Reads ---------------------------------------------------------------------------------

void BM_PlainFileLoop(benchmark::State& state) {
    const BenchSet& set = BenchGetSet();
    std::vector<uint8_t> buffer(8192);
    for (auto _ : state) {
        for (const std::string& path : set.paths) {
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            fstat(fd, &st);
            if (read(fd, buffer.data(), (size_t)st.st_size) != st.st_size) abort();
            close(fd);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    BenchLabel(state, set);
}

void BenchArchiveRead(benchmark::State& state, const std::string& path) {
    const BenchSet& set = BenchGetSet();
    uint32_t error = 0;
    HArchive archive = ArchiveOpen(BenchWide(path).c_str(), FILE_OPEN_READ | FILE_OPEN_READ_ONLY, &error, nullptr);
    if (!archive) abort();
    uint64_t total = 0;
    for (auto _ : state) {
        for (uint32_t id = 1; id <= BENCH_FILES; ++id) {
            HFile file = FileOpenInArchive(archive, id, 0, FILE_OPEN_READ, &error);
            uint32_t bytes = 0;
            const void* data = FileLockData(file, &bytes);
            total += bytes;
            FileUnlockData(file, data);
            HandleClose(HandleOf(file));
        }
    }
    if (total != state.iterations() * set.bytes) abort();
    HandleClose(HandleOf(archive));
    BenchLabel(state, set);
}

void BM_ArchiveReadRaw(benchmark::State& state) { BenchArchiveRead(state, BenchGetSet().rawArchive); }
void BM_ArchiveReadCompressed(benchmark::State& state) { BenchArchiveRead(state, BenchGetSet().packedArchive); }

// Adds ----------------------------------------------------------------------------------

void BM_ArchiveAddRaw(benchmark::State& state) {
    const BenchSet& set = BenchGetSet();
    std::string path = set.dir + "/added.dat";
    std::vector<uint8_t> buffer(8192);
    for (auto _ : state) {
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
        uint32_t error = 0;
        ExeFileArchive* archive = ExeArchiveOpen(BenchWide(path).c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
        ExeArchiveSetFlushOnChange(archive, false);
        for (uint32_t i = 0; i < BENCH_FILES; ++i) {
            int fd = open(set.paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            ssize_t n = read(fd, buffer.data(), buffer.size());
            close(fd);
            bool opened = false;
            ExeFileWrite(archive, i + 1, 0, buffer.data(), (uint32_t)n, EXE_FILE_WRITE_RAW, &opened);
            ExeFileClose(archive, i + 1, 0, &opened);
        }
        ExeArchiveSetFlushOnChange(archive, true);  // the one commit
        ExeArchiveRelease(archive);
    }
    BenchLabel(state, set);
}

void BM_CpR(benchmark::State& state) {
    const BenchSet& set = BenchGetSet();
    std::string copy = set.dir + "/copy";
    for (auto _ : state) {
        state.PauseTiming();
        BenchRun({"rm", "-rf", copy});
        state.ResumeTiming();
        if (!BenchRun({"cp", "-r", set.dir + "/files", copy})) abort();
    }
    BenchLabel(state, set);
}

void BM_TarCreate(benchmark::State& state) {
    const BenchSet& set = BenchGetSet();
    std::string tar = set.dir + "/made.tar";
    for (auto _ : state)
        if (!BenchRun({"tar", "cf", tar, "-C", set.dir, "files"})) abort();
    BenchLabel(state, set);
}

// Listing -------------------------------------------------------------------------------

void BM_TvdatList(benchmark::State& state) {
    const BenchSet& set = BenchGetSet();
    for (auto _ : state)
        if (!BenchRun({TV_BENCH_TVDAT, "list", set.packedArchive})) abort();
    BenchLabel(state, set);
}

void BM_TarList(benchmark::State& state) {
    const BenchSet& set = BenchGetSet();
    for (auto _ : state)
        if (!BenchRun({"tar", "tf", set.tarFile})) abort();
    BenchLabel(state, set);
}

}  // namespace

BENCHMARK(BM_PlainFileLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveReadRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveReadCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArchiveAddRaw)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CpR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TarCreate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TvdatList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TarList)->Unit(benchmark::kMillisecond)->UseRealTime();
