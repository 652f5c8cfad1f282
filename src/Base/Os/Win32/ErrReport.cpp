// The crash report's text: its buffer, sections and the crash log it is appended to.
// Memory of the failed process is read only through ErrDumpReadMemory, which cannot fault.
// Register and trace values are 64-bit here and written with 16 hexadecimal digits.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#include "Base/Os/Win32/ErrInternal.h"
#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"
#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

namespace {

// Builds one crash report as text in a fixed-size block and hands it to the crash log and the
// dialog. A report is created first, then filled by the header, thread, log and extra-section
// writers in the order the caller picks, and finally appended to the log, shown and released. Text
// enters the buffer through ErrReportPrintf, which tracks the fill level and drops what no longer
// fits, so the writers need no error handling. Titled sections added beforehand live in a
// process-wide string under a lock, outside any single report.
constexpr uint32_t MAX_MODULES = 1024;
constexpr uint32_t MEMORY_ROW_BYTES = 16;
// Must stay a multiple of MEMORY_ROW_BYTES: 1024 / 16 gives 64 rows of stack.
constexpr uint32_t STACK_DUMP_BYTES = 1024;
constexpr uint32_t COMPUTER_NAME_CHARS = 128;
constexpr uint32_t HOST_ADDRESSES_CHARS = 256;

// Guards s_extraSections, which any thread may extend while another is writing a report.
std::mutex s_extraLock;
// Holds the sections already formatted, title line and body, in the order they were added; it is
// never emptied, so each later report repeats them.
Array<char> s_extraSections;

// The dump folder, made by the first ErrSetLogDir. No dump is written on this system, so
// the report names none ("DumpFile: none") rather than a file that is not there.
char16_t s_logDir[PATH_MAX_CHARS];
// Set by the first ErrSetLogDir call with a non-null path; the atomic exchange lets exactly one of
// several racing callers write s_logDir.
std::atomic<bool> s_logDirClaimed;
constexpr char ERR_REPORT_NO_DUMP[] = "none";

void ErrReportTitle(IErr::Report* report, const char* title) {
    IErr::ErrReportPrintf(report, "*--> %s <--*\r\n", title);
}

// The subtraction is unsigned, so `used` must never pass REPORT_TEXT_BYTES, or the room would wrap
// to a huge number.
uint32_t ErrRoomLeft(const IErr::Report* report) { return IErr::REPORT_TEXT_BYTES - report->used; }

// A row's bytes as characters, when the report has room for all of them.
void ErrReportWriteRowText(IErr::Report* report, const uint8_t* row) {
    if (ErrRoomLeft(report) < MEMORY_ROW_BYTES) return;
    char text[MEMORY_ROW_BYTES + 1];
    // Only printable ASCII is kept, so the bytes 41 00 7F come out as "A..". Control bytes from
    // raw memory would otherwise break the row layout.
    for (uint32_t i = 0; i < MEMORY_ROW_BYTES; ++i) text[i] = row[i] >= 0x20 && row[i] <= 0x7E ? (char)row[i] : '.';
    text[MEMORY_ROW_BYTES] = 0;
    IErr::ErrReportPrintf(report, "%s", text);
}

// Expects a full ERR_DUMP_REGS array. For a context captured by ErrDump, ds and es print as zero,
// because 64-bit mode does not save them.
void ErrReportWriteRegisters(IErr::Report* report, const uint64_t* r) {
    // uint64_t is unsigned long on this platform, so the values are cast to the type that %llx
    // names.
    typedef unsigned long long ull;
    IErr::ErrReportPrintf(report, "rax=%016llx rbx=%016llx rcx=%016llx rdx=%016llx rsi=%016llx rdi=%016llx\r\n",
                          (ull)r[ERR_DUMP_REG_RAX], (ull)r[ERR_DUMP_REG_RBX], (ull)r[ERR_DUMP_REG_RCX],
                          (ull)r[ERR_DUMP_REG_RDX], (ull)r[ERR_DUMP_REG_RSI], (ull)r[ERR_DUMP_REG_RDI]);
    IErr::ErrReportPrintf(report, "rip=%016llx rsp=%016llx rbp=%016llx\r\n", (ull)r[ERR_DUMP_REG_RIP],
                          (ull)r[ERR_DUMP_REG_RSP], (ull)r[ERR_DUMP_REG_RBP]);
    IErr::ErrReportPrintf(report,
                          "r8=%016llx r9=%016llx r10=%016llx r11=%016llx r12=%016llx r13=%016llx r14=%016llx "
                          "r15=%016llx\r\n",
                          (ull)r[ERR_DUMP_REG_R8], (ull)r[ERR_DUMP_REG_R9], (ull)r[ERR_DUMP_REG_R10],
                          (ull)r[ERR_DUMP_REG_R11], (ull)r[ERR_DUMP_REG_R12], (ull)r[ERR_DUMP_REG_R13],
                          (ull)r[ERR_DUMP_REG_R14], (ull)r[ERR_DUMP_REG_R15]);
    IErr::ErrReportPrintf(report, "cs=%04lx ss=%04lx ds=%04lx es=%04lx fs=%04lx gs=%04lx efl=%08lx\r\n\r\n",
                          (uint32_t)r[ERR_DUMP_REG_CS], (uint32_t)r[ERR_DUMP_REG_SS], (uint32_t)r[ERR_DUMP_REG_DS],
                          (uint32_t)r[ERR_DUMP_REG_ES], (uint32_t)r[ERR_DUMP_REG_FS], (uint32_t)r[ERR_DUMP_REG_GS],
                          (uint32_t)r[ERR_DUMP_REG_EFL]);
}

// The memory around the six registers that most often hold data pointers.
void ErrReportDumpMemory(IErr::Report* report, const uint64_t* r) {
    struct Named {
        const char* name;
        uint32_t reg;
    };
    static const Named REGS[] = {
        {"rax", ERR_DUMP_REG_RAX}, {"rbx", ERR_DUMP_REG_RBX}, {"rcx", ERR_DUMP_REG_RCX},
        {"rdx", ERR_DUMP_REG_RDX}, {"rsi", ERR_DUMP_REG_RSI}, {"rdi", ERR_DUMP_REG_RDI},
    };
    for (const Named& reg : REGS) {
        // Rounds down to a multiple of 4 so that the rows show aligned words: 0x1007 becomes
        // 0x1004, and the rows then start at 0xFE4 and end with the one at 0x1034.
        uint64_t base = r[reg.reg] & ~(uint64_t)3;
        for (int offset = -32; offset <= 48; offset += (int)MEMORY_ROW_BYTES) {
            // The sign extension makes -32 wrap to base - 32. For a null register the address
            // wraps to the top of the address space, where the read fails and the row is skipped.
            uint64_t address = base + (uint64_t)(int64_t)offset;
            uint8_t row[MEMORY_ROW_BYTES];
            // Many registers hold plain numbers rather than pointers, so an unreadable row is
            // normal and only that row is left out.
            if (!ErrDumpReadMemory(address, row, sizeof(row))) continue;
            IErr::ErrReportPrintf(report, "%s%+ 3d %p  %08x %08x %08x %08x ", reg.name, offset, (void*)address,
                                  ByteLoadLe32(row), ByteLoadLe32(row + 4), ByteLoadLe32(row + 8),
                                  ByteLoadLe32(row + 12));
            IErr::ErrReportPrintf(report, "\r\n");
        }
    }
}

void ErrReportWriteCode(IErr::Report* report, uint64_t pc) {
    ErrReportTitle(report, "Code");
    for (uint32_t i = 0; i < 6; ++i) {
        // Six rows cover pc - 32 up to pc + 63, so the instruction at pc opens the third row.
        uint64_t address = pc - 32 + i * MEMORY_ROW_BYTES;
        uint8_t b[MEMORY_ROW_BYTES];
        // Goes on rather than stopping: when pc lies at the start of a mapping, the rows before it
        // are unreadable but those from pc onwards still matter.
        if (!ErrDumpReadMemory(address, b, sizeof(b))) continue;
        IErr::ErrReportPrintf(report, "%p  %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x %02x%02x%02x%02x ",
                              (void*)address, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                              b[12], b[13], b[14], b[15]);
        ErrReportWriteRowText(report, b);
        IErr::ErrReportPrintf(report, "\r\n");
    }
    IErr::ErrReportPrintf(report, "\r\n");
}

// Each frame with the four stack words above its frame address, where a caller's stack
// arguments would lie.
void ErrReportWriteTrace(IErr::Report* report, const ErrDumpContext* context) {
    typedef unsigned long long ull;
    ErrReportTitle(report, "Trace");
    for (uint32_t i = 0; i < context->frameCount; ++i) {
        const ErrDumpFrame& f = context->frames[i];
        // A frame's return address is the pc of the next outer frame, so with three frames frame 0
        // shows the pc of frame 1, and the last frame shows 0.
        uint64_t next = i + 1 < context->frameCount ? context->frames[i + 1].pc : 0;
        uint64_t args[4] = {};
        // A failed read may have filled some of the words already, so all four are cleared again
        // and a partial result never looks like arguments.
        if (!ErrDumpReadMemory(f.frame, args, sizeof(args))) args[0] = args[1] = args[2] = args[3] = 0;
        IErr::ErrReportPrintf(report, "Pc:%016llx Fr:%016llx Rt:%016llx Arg:%016llx %016llx %016llx %016llx \r\n",
                              (ull)f.pc, (ull)f.frame, (ull)next, (ull)args[0], (ull)args[1], (ull)args[2],
                              (ull)args[3]);
    }
    IErr::ErrReportPrintf(report, "\r\n");
}

void ErrReportWriteStack(IErr::Report* report, uint64_t sp) {
    ErrReportTitle(report, "Stack");
    for (uint32_t offset = 0; offset < STACK_DUMP_BYTES; offset += MEMORY_ROW_BYTES) {
        uint64_t address = sp + offset;
        uint8_t row[MEMORY_ROW_BYTES];
        // The dump climbs from the stack pointer towards the stack's upper end, so the first
        // unreadable row ends it, unlike the code and register dumps, which skip such rows.
        if (!ErrDumpReadMemory(address, row, sizeof(row))) break;
        IErr::ErrReportPrintf(report, "%p  %08x %08x %08x %08x ", (void*)address, ByteLoadLe32(row),
                              ByteLoadLe32(row + 4), ByteLoadLe32(row + 8), ByteLoadLe32(row + 12));
        ErrReportWriteRowText(report, row);
        IErr::ErrReportPrintf(report, "\r\n");
    }
    IErr::ErrReportPrintf(report, "\r\n");
}

// Carries the report and the running count through the untyped parameter of ErrDumpForEachModule.
struct ModuleList {
    IErr::Report* report;
    uint32_t count;
};

void ErrReportListModule(void* param, uint64_t base, const char* name) {
    ModuleList* list = (ModuleList*)param;
    // The callback cannot stop the walk, so modules after the first 1024 are still visited but
    // write nothing.
    if (list->count++ >= MAX_MODULES) return;
    if (name) IErr::ErrReportPrintf(list->report, "%p - %s\r\n", (void*)base, name);
    else IErr::ErrReportPrintf(list->report, "(unnamed module %p\r\n)", (void*)base);
}

}  // namespace

namespace IErr {

// Takes the report's memory straight from the system, not from the heap, whose lock another thread
// may hold. Returns null when the mapping is refused; otherwise the caller owns the report and
// gives it back with ErrReportRelease. The zeroed block already is a valid empty report: nothing
// used and an empty log ring.
Report* ErrReportCreate() {
    void* block = mmap(nullptr, sizeof(Report), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    Report* report = (Report*)block;  // the mapping comes zeroed
    char16_t dir[PATH_MAX_CHARS];
    OsGetUserDataDir(arrsize(dir), dir);
    // The path is worked out now, so that ErrReportAppendToLog only has to convert and open it.
    PathCombine(report->logPath, dir, u"Ostrelan.log", arrsize(report->logPath));
    return report;
}

void ErrReportRelease(Report* report) {
    if (report) munmap(report, sizeof(Report));
}

// Appends formatted text at `used`; once the buffer is full, further calls do nothing. Foreign
// text such as log lines must be passed as an argument, never as the format.
void ErrReportPrintf(Report* report, const char* format, ...) {
    uint32_t room = ErrRoomLeft(report);
    if (!room) return;
    va_list args;
    va_start(args, format);
    uint32_t start = report->used;
    // The extra byte is for the terminator, which `used` does not count, so the next call
    // overwrites it. The code relies on the result being the number of characters stored.
    uint32_t written = StrPrintfVA(report->text + start, room + 1, format, args);
    va_end(args);
    char* text = report->text;
    // Keeps "\r\n" as the report's only line break: a lone '\n' turns into a space, so a log
    // message "a\nb" stays on one line as "a b". The look back may reach the last character of the
    // previous call, and at index 0 there is none to look at.
    for (uint32_t i = start; i < start + written; ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) text[i] = ' ';
    report->used = start + written;
}

// Pass lookUpAddresses as false in a signal handler, since the lookup allocates and may wait for
// the resolver. The module list and the base address take the dynamic loader's lock, so a paused
// thread holding that lock would block this function.
void ErrReportWriteHeader(Report* report, bool lookUpAddresses) {
    char app[32];
    OsStrToAnsi(app, ProductGetShortName(), arrsize(app));
    time_t now = time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    // tm counts months from 0 and years from 1900, so tm_mon 11 and tm_year 100 print as 12 and
    // 2000.
    ErrReportPrintf(report,
                    "App: %s\r\nBaseAddr: %p\r\nProgramId: %u\r\nBuild: %u\r\nWhen: %d/%d/%d %02d:%02d:%02d\r\n"
                    "Flags: %#x\r\nDumpFile: %s\r\n\r\n",
                    app, (void*)ErrDumpGetExeBase(), ProductGetProgramId(), BuildGetId(), local.tm_mon + 1,
                    local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, 0u,
                    ERR_REPORT_NO_DUMP);

    ErrReportTitle(report, "System");
    char name[COMPUTER_NAME_CHARS + 1];
    bool named = ErrDumpGetComputerName(name, arrsize(name));
    // The placeholder is no host name, so the address lookup is skipped as well and IpAddr stays
    // empty.
    if (!named) StrCopyA(name, "*unknown*", arrsize(name));
    char addresses[HOST_ADDRESSES_CHARS] = "";
    if (named && lookUpAddresses) ErrDumpGetHostAddresses(name, addresses, arrsize(addresses));
    OsSysInfo info;
    OsGetSystemInfo(&info);
    // The vendor is printed with its field size as the limit, so it needs no terminator. The
    // signature is split into its three lowest hex digits, highest first: 0x6A7 prints as 6:10:7.
    ErrReportPrintf(report,
                    "Name: %s\r\nIpAddr: %s\r\nProcessors: %u [%.*s:%d:%d:%d]\r\nOSVersion: %d.%d (%s bit)\r\n\r\n",
                    name, addresses, (uint32_t)info.logicalProcessors, (int)sizeof(info.processorVendor),
                    info.processorVendor, (info.processorSignature >> 8) & 0xF, (info.processorSignature >> 4) & 0xF,
                    info.processorSignature & 0xF, (int)info.osMajor, (int)info.osMinor, "64");

    ErrReportTitle(report, "DllList");
    ModuleList list = {report, 0};
    ErrDumpForEachModule(ErrReportListModule, &list);
    ErrReportPrintf(report, "\r\n");
}

// Writes one thread's part of the report. No space is put between the name and "Thread", so a name
// that needs one must end with it.
void ErrReportWriteThread(Report* report, const char16_t* name, uint32_t handle, const ErrDumpContext* context,
                          bool registerMemory) {
    ErrReportPrintf(report, "*--> %SThread %#x <--*\r\n", name, handle);
    // A thread that did not answer a pause request has no context (ErrDumpPauseWait gives null);
    // its title still shows that it exists.
    if (!context) {
        ErrReportPrintf(report, "\r\n");
        return;
    }
    ErrReportWriteRegisters(report, context->regs);
    if (registerMemory) ErrReportDumpMemory(report, context->regs);
    ErrReportPrintf(report, "\r\n");
    ErrReportWriteCode(report, context->regs[ERR_DUMP_REG_RIP]);
    ErrReportWriteTrace(report, context);
    ErrReportWriteStack(report, context->regs[ERR_DUMP_REG_RSP]);
}

void ErrReportWriteLogs(Report* report) {
    ErrReportTitle(report, "Error Logs");
    // The report drains a reader of its own until the first null; repeated messages are dropped in
    // ErrReportWriteLogMessage.
    LogQueue* reader = LogQueueCreate(1);
    uint32_t severity = 0;
    while (const char16_t* text = LogQueueRead(reader, &severity)) ErrReportWriteLogMessage(report, severity, text);
    LogQueueDestroy(reader);
    ErrReportPrintf(report, "\r\n");
}

// Every log line passes here on its way into a report, so a filter for lines that must
// not leave the machine belongs here.
void ErrReportWriteLogMessage(Report* report, uint32_t severity, const char16_t* text) {
    for (uint32_t i = 0; i < report->logRingFilled; ++i)
        if (!StrCmp(report->logRing[i], text, LOG_TEXT_CHARS)) return;
    // Overwrites the oldest entry once the ring is full, so a repeat is dropped only while its
    // first copy is among the last LOG_RING messages written. Severity plays no part in the
    // comparison.
    StrCopy(report->logRing[report->logRingNext], text, LOG_TEXT_CHARS);
    report->logRingNext = (report->logRingNext + 1) % LOG_RING;
    if (report->logRingFilled < LOG_RING) ++report->logRingFilled;
    ErrReportPrintf(report, "(%u) %S\r\n", severity, text);
}

void ErrReportWriteExtraSections(Report* report) {
    // A fault inside ErrReportAddSection holds the lock on this very thread: skipping the
    // sections beats reading an array in the middle of a move.
    if (!s_extraLock.try_lock()) return;
    // The sections go through "%s" so that a percent sign in them is not read as a format. The
    // count is checked first because nothing may have been added yet.
    if (s_extraSections.Count()) ErrReportPrintf(report, "%s", s_extraSections.Ptr());
    s_extraLock.unlock();
}

// There is no minidump writer on this system: as with a missing helper library, no dump is
// written and nothing is reported.
void ErrWriteMiniDump() {}

void ErrReportAppendToLog(Report* report) {
    // A UTF-16 unit needs at most three bytes in UTF-8; a surrogate pair needs four for its two
    // units.
    char path[PATH_MAX_CHARS * 3];
    if (!PathToNative(report->logPath, path, sizeof(path))) return;
    // O_APPEND puts each write at the file's current end, so earlier reports are kept.
    int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const char* text = report->text;
    uint32_t left = report->used;
    // write may take only part of the text: of 100 bytes it may accept 60, and the loop goes on
    // with the other 40. An interrupted call is repeated; any other error or a zero result gives
    // up, leaving what was written so far.
    while (left) {
        ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text += n;
        left -= (uint32_t)n;
    }
    close(fd);
}

// Works without a report too: after a failed ErrReportCreate the dialog gets an empty text.
void ErrReportShow(const Report* report, const char* kind, const char* file, int line) {
    char exe[PATH_MAX_CHARS * 3];
    ErrDumpGetExePath(exe, sizeof(exe));
    const char* slash = StrRChrA(exe, '/');
    // The title is the part after the last slash, so "/opt/app/game" gives "game"; an unreadable
    // path leaves it empty.
    ErrShowCrashDialog(slash ? slash + 1 : exe, kind, file, line, REPORT_TEXT_BYTES, report ? report->text : "");
}

}  // namespace IErr

void ErrReportAddSection(const char* title, const char* body) {
    // One lock spans both appends, so sections added by two threads at once cannot mix their
    // titles and bodies.
    std::lock_guard<std::mutex> lock(s_extraLock);
    StrAppendfA(&s_extraSections, "*--> %s <--*\r\n", title);
    StrAppendfA(&s_extraSections, "%s\r\n", body);
}

void ErrSetLogDir(const char16_t* path) {
    // Null is tested before the exchange, so a null path does not use up the single call. An empty
    // path does: s_logDir then stays empty, no folder is made and later calls are ignored.
    if (!path || s_logDirClaimed.exchange(true)) return;
    // A path starting with neither slash counts as relative, so "dumps" lands under the
    // executable's folder while "/var/dumps" is taken as given.
    if (path[0] && path[0] != u'/' && path[0] != u'\\') {
        char16_t exeDir[PATH_MAX_CHARS];
        PathGetExeDir(exeDir, arrsize(exeDir));
        PathCombine(s_logDir, exeDir, path, arrsize(s_logDir));
    } else if (path[0]) {
        PathFromString(s_logDir, path, arrsize(s_logDir));
    }
    if (s_logDir[0]) PathCreateDirectory(s_logDir, PATH_CREATE_PARENTS);
}
