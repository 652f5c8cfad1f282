// Host names of the system's servers, built from a role word, a server number and one of
// two base domains. No state: any thread.
#pragma once

#include <cstdint>

// The base domains.
enum DnsBase : int32_t {
    DNS_BASE_SYSTEM,    // the system's own servers
    DNS_BASE_PLATFORM,  // the publisher's platform servers
    DNS_BASES
};

// DnsNameBuild flags.
constexpr uint32_t DNS_NAME_FLAG_FQDN = 0x1;   // a final '.': the name is fully qualified
constexpr uint32_t DNS_NAME_FLAG_INDEX = 0x2;  // name the index even when it is 1

// "<prefix><number>[.<index>].<base domain>[.]" into dst, cut to dstChars - 1 characters
// and terminated; returns the characters written. The index is named when it is not 1 or
// DNS_NAME_FLAG_INDEX is given (as '.' and at most two digits). Fatal: a base outside
// DNS_BASES.
uint32_t DnsNameBuild(int32_t dnsBase, const char16_t* prefix, uint32_t number, uint32_t index, uint32_t dstChars,
                      char16_t* dst, uint32_t flags);
