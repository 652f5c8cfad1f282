// The loaded modules and the machine's names for the crash report's header.
#include <arpa/inet.h>
#include <cstring>
#include <link.h>
#include <netdb.h>
#include <unistd.h>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"

namespace {

// Gathers what the report header says about the running program and its machine. The module
// queries go through dl_iterate_phdr, whose visitors share one base calculation and get their
// state through the void pointer: a ModuleWalk for the full listing, a bare uint64_t for the
// executable's base. The name queries write into the caller's buffer and leave it terminated
// whenever it has room for one character.
struct ModuleWalk {
    ErrDumpModuleProc proc;
    void* param;
    uint32_t index;
};

// Where the module's first loaded segment lies: its ELF header, the module's base address.
uint64_t ErrDumpModuleBase(const dl_phdr_info* info) {
    // dlpi_addr is only the load bias, so the segment's own address is added: bias 0 and p_vaddr
    // 0x400000 give 0x400000.
    for (uint32_t i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD) return (uint64_t)info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
    return (uint64_t)info->dlpi_addr;
}

int ErrDumpVisitModule(dl_phdr_info* info, size_t, void* param) {
    ModuleWalk* walk = (ModuleWalk*)param;
    const char* name = info->dlpi_name && info->dlpi_name[0] ? info->dlpi_name : nullptr;
    char exePath[4096];
    // The loader lists the executable first, without a name.
    if (!walk->index++ && !name && ErrDumpGetExePath(exePath, sizeof(exePath))) name = exePath;
    // A module left without a name reaches proc as null. exePath ends with this call, so proc must
    // copy a name it keeps.
    walk->proc(walk->param, ErrDumpModuleBase(info), name);
    return 0;
}

int ErrDumpVisitExe(dl_phdr_info* info, size_t, void* param) {
    *(uint64_t*)param = ErrDumpModuleBase(info);
    // Non-zero ends the walk at its first entry, the executable.
    return 1;
}

}  // namespace

void ErrDumpForEachModule(ErrDumpModuleProc proc, void* param) {
    ModuleWalk walk = {proc, param, 0};
    dl_iterate_phdr(ErrDumpVisitModule, &walk);
}

uint64_t ErrDumpGetExeBase() {
    uint64_t base = 0;
    dl_iterate_phdr(ErrDumpVisitExe, &base);
    return base;
}

bool ErrDumpGetExePath(char* dst, uint32_t dstBytes) {
    if (!dstBytes) return false;
    ssize_t n = readlink("/proc/self/exe", dst, dstBytes - 1);
    if (n <= 0) {
        dst[0] = 0;
        return false;
    }
    dst[n] = 0;
    return true;
}

bool ErrDumpGetComputerName(char* dst, uint32_t dstChars) {
    if (!dstChars) return false;
    char name[256];
    if (gethostname(name, sizeof(name)) != 0 || !name[0]) {
        dst[0] = 0;
        return false;
    }
    // A truncated host name may come back unterminated.
    name[sizeof(name) - 1] = 0;
    size_t len = strnlen(name, dstChars - 1);
    memcpy(dst, name, len);
    dst[len] = 0;
    return true;
}

void ErrDumpGetHostAddresses(const char* host, char* dst, uint32_t dstChars) {
    if (!dstChars) return;
    dst[0] = 0;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0) return;
    size_t used = 0;
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET_ADDRSTRLEN];
        if (!inet_ntop(AF_INET, &((const sockaddr_in*)a->ai_addr)->sin_addr, text, sizeof(text))) continue;
        size_t len = strlen(text);
        size_t need = (used ? 1 : 0) + len;
        // Only whole addresses go in: after one of 8 characters, another of 8 needs 9 with its
        // space, so 18 characters hold both and 17 just the first.
        if (used + need + 1 > dstChars) break;
        if (used) dst[used++] = ' ';
        memcpy(dst + used, text, len + 1);
        used += len;
    }
    freeaddrinfo(list);
}
