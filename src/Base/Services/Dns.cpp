#include "Base/Services/Dns.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

namespace {

// Deployment domains, under the reserved ".example" domain until the service has its
// real ones (tests map the names they build to the loopback address).
constexpr const char* s_dnsBaseNames[DNS_BASES] = {
    "torvane.example",   // DNS_BASE_SYSTEM
    "ostrelan.example",  // DNS_BASE_PLATFORM
};

// '.' and the decimal index, cut to this many characters with the terminator.
constexpr uint32_t DNS_INDEX_SUFFIX_CHARS = 4;

}  // namespace

uint32_t DnsNameBuild(int32_t dnsBase, const char16_t* prefix, uint32_t number, uint32_t index, uint32_t dstChars,
                      char16_t* dst, uint32_t flags) {
    ASSERT((unsigned)dnsBase < arrsize(s_dnsBaseNames));
    char16_t suffix[DNS_INDEX_SUFFIX_CHARS] = {};
    if (index != 1 || (flags & DNS_NAME_FLAG_INDEX)) StrPrintf(suffix, arrsize(suffix), u".%u", index);
    return StrPrintf(dst, dstChars, u"%s%u%s.%S%s", prefix, number, suffix, s_dnsBaseNames[dnsBase],
                     (flags & DNS_NAME_FLAG_FQDN) ? u"." : u"");
}
