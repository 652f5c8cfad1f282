// Address records and their text.
#include "Base/Os/Win32/Exe/ExeSock.h"

#include <arpa/inet.h>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// Converts between address text and ExeAddr records, which keep address and port in network byte
// order; parser and formatter use host order only for their arithmetic, and the port accessors
// swap for their callers. The format number indexes this table: 0 gives the address alone, 1
// appends the port.
static const char16_t* const s_fmts[] = {u"%S", u"%S:%u"};
static_assert(arrsize(s_fmts) == EXE_ADDR_FORMATS, "one format per address format");

constexpr uint32_t EXE_ADDR_PARTS = 4;
constexpr uint32_t EXE_ADDR_PART_MAX = 255;
constexpr uint32_t EXE_ADDR_PORT_MAX = 65535;

static bool ExeAddrIsBlank(char16_t ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

bool ExeAddrFromString(ExeAddr* addr, const char16_t* text, uint16_t defaultPort) {
    ASSERT(addr);
    ASSERT_TEXT(text, "str");
    MemZero(addr, sizeof(*addr));
    const char16_t* p = text;
    while (ExeAddrIsBlank(*p)) ++p;
    uint32_t parts[EXE_ADDR_PARTS] = {};
    for (uint32_t i = 0;; ++i) {
        if (*p < '0' || *p > '9') return false;
        const char16_t* end;
        parts[i] = StrToUnsigned(p, &end, 0);
        if (parts[i] > EXE_ADDR_PART_MAX) return false;
        p = end;
        if (!*p || *p == ':' || ExeAddrIsBlank(*p)) break;
        if (*p != '.' || i + 1 == EXE_ADDR_PARTS) return false;
        ++p;
    }
    uint32_t address = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
    if (!address) return false;
    uint32_t port = defaultPort;
    if (*p == ':') port = StrToUnsigned(p + 1, nullptr, 0);
    // With a default port of 0, a text without its own port is refused here.
    if (port < 1 || port > EXE_ADDR_PORT_MAX) return false;
    addr->family = EXE_ADDR_FAMILY_IPV4;
    addr->port = htons((uint16_t)port);
    addr->address = htonl(address);
    return true;
}

void ExeAddrToString(const ExeAddr* addr, char16_t* dst, uint32_t dstChars, uint32_t format) {
    ASSERT_TEXT(dst, "str");
    ASSERT_TEXT(format < arrsize(s_fmts), "format < arrsize(s_fmts)");
    uint32_t address = ntohl(addr->address);
    char dotted[16];
    StrPrintfA(dotted, arrsize(dotted), "%u.%u.%u.%u", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF,
               address & 0xFF);
    StrPrintf(dst, dstChars, s_fmts[format], dotted, (unsigned)ntohs(addr->port));
}

int ExeAddrCompare(const ExeAddr* a, const ExeAddr* b) {
    if (a->address != b->address) return a->address < b->address ? -1 : 1;
    if (a->port != b->port) return a->port < b->port ? -1 : 1;
    return 0;
}

bool ExeAddrEqualIp(const ExeAddr* a, const ExeAddr* b) { return a->address == b->address; }

uint16_t ExeAddrGetPort(const ExeAddr* addr) { return ntohs(addr->port); }

void ExeAddrSetPort(ExeAddr* addr, uint16_t port) { addr->port = htons(port); }
