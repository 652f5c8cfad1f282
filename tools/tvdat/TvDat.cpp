// tvdat: a small command-line tool over the program's own archive modules, for people
// who work with data archives and for test fixtures. It creates archives, adds, gets and
// lists files, checks (and repairs) archives, and runs plain files through the codec.
// Exit codes: 0 done, 1 the operation failed or the check found damage, 2 bad usage.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Compress/CmpApi.h"
#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

namespace {

const char USAGE[] =
    "usage: tvdat <command> ...\n"
    "  create ARCHIVE                        make a new, empty archive (the file must not exist)\n"
    "  add ARCHIVE FILE|- [ID [STREAM]] [--raw]\n"
    "                                        store a file (or standard input) as file id ID\n"
    "                                        (default: one above the highest), stream STREAM\n"
    "                                        (default 0); --raw stores it uncompressed\n"
    "  get ARCHIVE ID [STREAM] [OUT|-]       write a file's data to OUT (default: standard output);\n"
    "                                        an OUT named by digits needs the STREAM before it\n"
    "  list ARCHIVE                          list every file: ids, stream, size, stored size\n"
    "                                        (from the tables: check reads the data)\n"
    "  check ARCHIVE [--repair]              read every file and check it; --repair mends the\n"
    "                                        archive and deletes damaged files\n"
    "  compress IN OUT [--old OLD]           code a plain file with the codec (against OLD)\n"
    "  expand IN OUT [--old OLD]             expand what compress wrote\n"
    "IDs and streams are decimal or 0x-prefixed hexadecimal.\n";

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

struct Failure {
    int code;
};

[[noreturn]] void Fail(int code, const std::string& message) {
    fprintf(stderr, "tvdat: %s\n", message.c_str());
    throw Failure{code};
}

std::string Quoted(const char* arg) { return std::string("'") + arg + "'"; }
std::string ErrorCode(uint32_t error) { return " (error " + std::to_string(error) + ")"; }

void LogToStderr(uint32_t severity, const char16_t* text) {
    if (severity < LOG_ERROR) return;
    char line[LOG_MESSAGE_CHARS * 3];
    StrUnicodeToUtf8(line, text, sizeof(line));
    fprintf(stderr, "tvdat: %s\n", line);
}

std::u16string FullPath(const char* arg) {
    char16_t wide[PATH_MAX_CHARS];
    if (strlen(arg) >= PATH_MAX_CHARS) Fail(EXIT_USAGE, "path too long: " + Quoted(arg));
    StrUtf8ToUnicode(wide, arg, PATH_MAX_CHARS);
    char16_t full[PATH_MAX_CHARS];
    if (!*arg || !PathFromString(full, wide, PATH_MAX_CHARS)) Fail(EXIT_USAGE, "not a usable path: " + Quoted(arg));
    return full;
}

uint32_t Number(const char* arg, uint32_t lowest, uint32_t highest, const char* what) {
    const char* end = nullptr;
    bool hex = arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X');
    bool digits = hex ? arg[2] != 0 : (arg[0] >= '0' && arg[0] <= '9');
    int64_t value = digits ? StrToInt64A(hex ? arg + 2 : arg, &end, hex ? 16 : 10) : -1;
    if (!digits || *end || value < lowest || value > highest)
        Fail(EXIT_USAGE, std::string("bad ") + what + ": " + Quoted(arg));
    return (uint32_t)value;
}

// Plain files through the program's own file objects; "-" is standard input or output.
std::vector<uint8_t> ReadInput(const char* arg) {
    std::vector<uint8_t> data;
    if (!strcmp(arg, "-")) {
        uint8_t chunk[65536];
        for (size_t n; (n = fread(chunk, 1, sizeof(chunk), stdin)) > 0;) {
            data.insert(data.end(), chunk, chunk + n);
            if (data.size() > EXE_FILE_MAX_BYTES) Fail(EXIT_FAILED, "standard input is too large to store");
        }
        return data;
    }
    uint32_t error = 0, bytes = 0;
    HFile file = FileOpen(FullPath(arg).c_str(), FILE_OPEN_READ, &error);
    if (!file) Fail(EXIT_FAILED, "cannot read " + Quoted(arg) + ErrorCode(error));
    const uint8_t* locked = (const uint8_t*)FileLockData(file, &bytes);
    data.assign(locked, locked + bytes);
    FileUnlockData(file, locked);
    HandleClose(HandleOf(file));
    return data;
}

void WriteOutput(const char* arg, const void* data, uint32_t bytes) {
    if (!strcmp(arg, "-")) {
        if (bytes && fwrite(data, 1, bytes, stdout) != bytes) Fail(EXIT_FAILED, "cannot write standard output");
        return;
    }
    uint32_t error = 0;
    HFile file = FileOpen(FullPath(arg).c_str(), FILE_OPEN_WRITE | FILE_OPEN_SAFE, &error);
    if (!file) Fail(EXIT_FAILED, "cannot write " + Quoted(arg) + ErrorCode(error));
    FileWrite(file, bytes ? data : "", bytes);
    HandleClose(HandleOf(file));
}

// An archive held for the length of a command.
class CArchive {
public:
    // Existing archives only: a file that is no archive is never made into one.
    CArchive(const char* arg, bool writable) {
        std::u16string path = FullPath(arg);
        if (!PathIsFile(path.c_str())) Fail(EXIT_FAILED, "no such archive: " + Quoted(arg));
        uint32_t error = 0;
        m_archive = ExeArchiveOpen(path.c_str(), EXE_ARCHIVE_OPEN_READ_ONLY, &error, RepairProgress);
        if (!m_archive) Fail(EXIT_FAILED, "not a data archive (or not readable): " + Quoted(arg));
        if (!writable) return;
        ExeArchiveRelease(m_archive);
        m_archive = ExeArchiveOpen(path.c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, RepairProgress);
        if (!m_archive) Fail(EXIT_FAILED, "cannot open " + Quoted(arg) + " for writing" + ErrorCode(error));
    }
    ~CArchive() { ExeArchiveRelease(m_archive); }
    ExeFileArchive* Get() const { return m_archive; }

    static bool s_repaired;

private:
    static void RepairProgress(uint32_t numerator, uint32_t denominator) {
        if (numerator == denominator) s_repaired = true;
    }
    ExeFileArchive* m_archive;
};
bool CArchive::s_repaired;

// The size a stream is stored with (trailer included), from the archive's records; 0 when
// it is absent.
uint32_t StoredBytes(ExeFileArchive* archive, uint32_t fileId, uint32_t stream) {
    uint32_t lowest, highest;
    if (!ExeFileGetLinkRange(archive, fileId, &lowest, &highest)) return 0;
    Array<ArchiveFileRecord> records;
    ExeArchiveEnumFiles(archive, &records);
    for (uint32_t i = 0; i < records.Count(); ++i)
        if (records[i].highestId == highest && records[i].stream == stream) return records[i].bytes;
    return 0;
}

// A stream's data, expanded; false when it does not exist. *corrupt when it reads as
// damaged, that is as no bytes where bytes are stored.
bool ReadStream(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, std::vector<uint8_t>* data, bool* corrupt,
                uint32_t storedBytes) {
    bool opened = false;
    if (!ExeFileOpen(archive, fileId, stream, EXE_FILE_OPEN_READ, &opened)) return false;
    uint32_t bytes;
    const uint8_t* locked = (const uint8_t*)ExeFileLockData(archive, fileId, stream, &bytes);
    data->assign(locked, locked + bytes);
    ExeFileUnlockData(locked);
    ExeFileClose(archive, fileId, stream, &opened);
    *corrupt = !bytes && storedBytes;  // stored bytes never expand to nothing
    return true;
}

int Create(int argc, char** argv) {
    if (argc != 1) Fail(EXIT_USAGE, "create takes one archive path");
    std::u16string path = FullPath(argv[0]);
    if (access(argv[0], F_OK) == 0) Fail(EXIT_FAILED, Quoted(argv[0]) + " exists already");
    uint32_t error = 0;
    ExeFileArchive* archive = ExeArchiveOpen(path.c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
    if (!archive) Fail(EXIT_FAILED, "cannot create " + Quoted(argv[0]) + ErrorCode(error));
    ExeArchiveRelease(archive);
    return 0;
}

int Add(int argc, char** argv) {
    bool raw = argc && !strcmp(argv[argc - 1], "--raw");
    if (raw) --argc;
    if (argc < 2 || argc > 4) Fail(EXIT_USAGE, "add takes an archive, a file and optionally an id and a stream");
    CArchive archive(argv[0], true);
    uint32_t fileId;
    if (argc >= 3) {
        fileId = Number(argv[2], 1, 0xFFFFFFFF, "file id");
    } else {
        Array<ArchiveFileRecord> records;
        ExeArchiveEnumFiles(archive.Get(), &records);
        uint32_t highest = 0;
        for (uint32_t i = 0; i < records.Count(); ++i)
            if (records[i].highestId > highest) highest = records[i].highestId;
        if (highest == 0xFFFFFFFF) Fail(EXIT_FAILED, "no free file id above the highest; give one");
        fileId = highest + 1;
    }
    uint32_t stream = argc == 4 ? Number(argv[3], 0, 255, "stream") : 0;
    std::vector<uint8_t> data = ReadInput(argv[1]);
    bool opened = false;
    ExeFileWrite(archive.Get(), fileId, stream, data.data(), (uint32_t)data.size(), raw ? EXE_FILE_WRITE_RAW : 0,
                 &opened);
    ExeFileClose(archive.Get(), fileId, stream, &opened);
    printf("%u\n", fileId);
    return 0;
}

int Get(int argc, char** argv) {
    if (argc < 2 || argc > 4) Fail(EXIT_USAGE, "get takes an archive, an id, optionally a stream and an output");
    CArchive archive(argv[0], false);
    uint32_t fileId = Number(argv[1], 1, 0xFFFFFFFF, "file id");
    // The stream may be left out before the output: a number there is a stream.
    bool hasStream = argc == 4 || (argc == 3 && argv[2][0] >= '0' && argv[2][0] <= '9');
    uint32_t stream = hasStream ? Number(argv[2], 0, 255, "stream") : 0;
    const char* out = argc == 2 + hasStream + 1 ? argv[argc - 1] : "-";
    std::vector<uint8_t> data;
    bool corrupt;
    std::string name = "file " + std::to_string(fileId) + " stream " + std::to_string(stream);
    if (!ReadStream(archive.Get(), fileId, stream, &data, &corrupt, StoredBytes(archive.Get(), fileId, stream)))
        Fail(EXIT_FAILED, "no " + name + " in the archive");
    // Nothing is written for a damaged stream: an empty output would pass for its contents.
    if (corrupt) Fail(EXIT_FAILED, name + " is damaged (tvdat check --repair deletes it)");
    WriteOutput(out, data.data(), (uint32_t)data.size());
    return 0;
}

std::string Ids(const ArchiveFileRecord& record) {
    std::string ids = std::to_string(record.lowestId);
    if (record.highestId != record.lowestId) ids += ".." + std::to_string(record.highestId);
    return ids;
}

int List(int argc, char** argv) {
    if (argc != 1) Fail(EXIT_USAGE, "list takes one archive");
    CArchive archive(argv[0], false);
    Array<ArchiveFileRecord> records;
    ExeArchiveEnumFiles(archive.Get(), &records);
    printf("%-24s %6s %12s %12s\n", "ids", "stream", "bytes", "stored");
    for (uint32_t i = 0; i < records.Count(); ++i) {
        // Sizes from the tables and the trailers alone: the data is read by check.
        uint32_t bytes = 0;
        bool damaged = false;
        ExeFileGetSize(archive.Get(), records[i].highestId, records[i].stream, &bytes, &damaged);
        // The record weighs a stream as its stored bytes plus its trailer's length: a stream
        // that expands to another size carries the 8-byte trailer.
        uint32_t stored = records[i].bytes;
        if (!damaged && bytes != stored) stored -= EXE_FILE_TRAILER_BYTES;
        printf("%-24s %6u %12s %12u\n", Ids(records[i]).c_str(), records[i].stream,
               damaged ? "damaged" : std::to_string(bytes).c_str(), stored);
    }
    return 0;
}

// Damage is found through a read-only open and mended through a writable one afterwards,
// never by reading through a writable open: damage read there asks the archive for a
// repair at its next open, and a reopen in this process can be handed the same archive,
// still open while its last commit completes, without loading or repairing anything.
int Check(int argc, char** argv) {
    bool repair = argc && !strcmp(argv[argc - 1], "--repair");
    if (repair) --argc;
    if (argc != 1) Fail(EXIT_USAGE, "check takes one archive and optionally --repair");
    std::vector<uint32_t> damaged;  // an id of each damaged file
    uint32_t files;
    bool tables;  // opening repaired or mended the tables
    {
        CArchive archive(argv[0], false);
        Array<ArchiveFileRecord> records;
        ExeArchiveEnumFiles(archive.Get(), &records);
        files = records.Count();
        for (uint32_t i = 0; i < records.Count(); ++i) {
            std::vector<uint8_t> data;
            bool corrupt = false;
            ReadStream(archive.Get(), records[i].highestId, records[i].stream, &data, &corrupt, records[i].bytes);
            if (!corrupt) continue;
            damaged.push_back(records[i].lowestId);
            fprintf(stderr, "tvdat: ids %s stream %u are damaged\n", Ids(records[i]).c_str(), records[i].stream);
        }
        tables = CArchive::s_repaired || ExeArchiveWasMended(archive.Get());
    }
    if (repair && (tables || !damaged.empty())) {
        // Opening for writing repairs or mends the tables again, now committing them.
        CArchive archive(argv[0], true);
        // A file goes with every id that names it; the repair may have deleted it already.
        for (uint32_t id : damaged) {
            uint32_t lowest, highest;
            while (ExeFileGetLinkRange(archive.Get(), id, &lowest, &highest)) ExeFileDelete(archive.Get(), highest);
        }
    }
    printf("%u files, %zu damaged%s%s\n", files, damaged.size(), repair && !damaged.empty() ? " and deleted" : "",
           tables ? (repair ? "; the tables were repaired" : "; the tables need a repair") : "");
    if (repair) return 0;
    return !damaged.empty() || tables ? EXIT_FAILED : 0;
}

// The codec's output with the archive's trailer after it, which gives the size to expand to.
int Compress(int argc, char** argv, bool expand) {
    const char* old = nullptr;
    if (argc == 4 && !strcmp(argv[argc - 2], "--old")) {
        old = argv[argc - 1];
        argc -= 2;
    }
    if (argc != 2)
        Fail(EXIT_USAGE, std::string(expand ? "expand" : "compress") + " takes IN and OUT, optionally --old OLD");
    std::vector<uint8_t> in = ReadInput(argv[0]);
    std::vector<uint8_t> oldData;
    if (old) oldData = ReadInput(old);
    const uint8_t* oldPtr = old ? oldData.data() : nullptr;
    if (!expand) {
        if (in.size() > EXE_FILE_MAX_BYTES) Fail(EXIT_FAILED, Quoted(argv[0]) + " is too large");
        std::vector<uint8_t> out(in.size() + EXE_FILE_TRAILER_BYTES);
        uint32_t packed = 0;
        CmpCompress(out.data(), &packed, in.data(), (uint32_t)in.size(), oldPtr, (uint32_t)oldData.size(), 0);
        uint32_t size = (uint32_t)in.size();
        uint8_t* trailer = out.data() + packed;
        ByteStoreLe16(trailer, (uint16_t)EXE_FILE_TRAILER_BYTES);
        ByteStoreLe16(trailer + 2, EXE_FILE_TRAILER_EXPANDED);
        ByteStoreLe32(trailer + 4, size);
        WriteOutput(argv[1], out.data(), packed + EXE_FILE_TRAILER_BYTES);
        return 0;
    }
    if (in.size() < EXE_FILE_TRAILER_BYTES) Fail(EXIT_FAILED, Quoted(argv[0]) + " was not written by tvdat compress");
    const uint8_t* trailer = in.data() + in.size() - EXE_FILE_TRAILER_BYTES;
    if (ByteLoadLe16(trailer) != EXE_FILE_TRAILER_BYTES || ByteLoadLe16(trailer + 2) != EXE_FILE_TRAILER_EXPANDED)
        Fail(EXIT_FAILED, Quoted(argv[0]) + " was not written by tvdat compress");
    uint32_t size = ByteLoadLe32(trailer + 4);
    uint32_t packed = (uint32_t)in.size() - EXE_FILE_TRAILER_BYTES;
    if (size > EXE_FILE_MAX_BYTES || packed > size) Fail(EXIT_FAILED, Quoted(argv[0]) + " names an impossible size");
    std::vector<uint8_t> out(size);
    if (!CmpDecompress(out.data(), size, in.data(), packed, oldPtr, (uint32_t)oldData.size()))
        Fail(EXIT_FAILED, Quoted(argv[0]) + " is damaged, or needs the old copy it was made against");
    WriteOutput(argv[1], out.data(), size);
    return 0;
}

int Run(int argc, char** argv) {
    if (argc < 2 || !strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")) {
        fputs(USAGE, argc < 2 ? stderr : stdout);
        return argc < 2 ? EXIT_USAGE : 0;
    }
    std::string command = argv[1];
    argc -= 2;
    argv += 2;
    if (command == "create") return Create(argc, argv);
    if (command == "add") return Add(argc, argv);
    if (command == "get") return Get(argc, argv);
    if (command == "list") return List(argc, argv);
    if (command == "check") return Check(argc, argv);
    if (command == "compress") return Compress(argc, argv, false);
    if (command == "expand") return Compress(argc, argv, true);
    Fail(EXIT_USAGE, "unknown command " + Quoted(command.c_str()) + " (tvdat -h lists them)");
}

}  // namespace

int main(int argc, char** argv) {
    NtRegister();  // the archive reads and writes through the executive
    LogAddSink(LogToStderr);
    try {
        return Run(argc, argv);
    } catch (const Failure& failure) {
        return failure.code;
    }
}
