/*
 * Checks how host names are built from a prefix, a number, an index and a base domain. Build wraps
 * the call with a local buffer, and Domain recovers the base domain from a built name. That keeps
 * the expected names independent of the configured domains.
 */
#include "Base/Services/Dns.h"

#include <gtest/gtest.h>

#include <string>

// Base domains are deployment values; "{}" stands for the base domain in the cases.

namespace {

// The buffer is fixed, so dstChars must not exceed 128.
std::u16string Build(int32_t base, const char16_t* prefix, uint32_t number, uint32_t index, uint32_t flags,
                     uint32_t dstChars = 128, uint32_t* written = nullptr) {
    char16_t dst[128];
    uint32_t n = DnsNameBuild(base, prefix, number, index, dstChars, dst, flags);
    if (written) *written = n;
    return dst;
}

// The name starts with "X1.", whose three units are cut off. Index 1 without flags adds no part of
// its own.
std::u16string Domain(int32_t base) { return Build(base, u"X", 1, 1, 0).substr(3); }

struct NameCase {
    const char16_t* prefix;
    uint32_t number;
    uint32_t index;
    uint32_t flags;
    const char16_t* want;  // before the domain
    const char16_t* after;
};
constexpr NameCase NAME_CASES[] = {
    {u"File", 3, 1, 0, u"File3.", u""},
    {u"File", 3, 2, 0, u"File3.2.", u""},
    {u"File", 3, 1, DNS_NAME_FLAG_FQDN, u"File3.", u"."},
    {u"File", 3, 1, DNS_NAME_FLAG_INDEX, u"File3.1.", u""},
    {u"File", 12, 0, DNS_NAME_FLAG_FQDN | DNS_NAME_FLAG_INDEX, u"File12.0.", u"."},
    {u"File", 3, 123, 0, u"File3.12.", u""},  // the index suffix holds at most 3 characters
    {u"Auth", 1, 1, DNS_NAME_FLAG_FQDN, u"Auth1.", u"."},
};

}  // namespace

TEST(Dns, NamesJoinPrefixNumberIndexAndDomain) {
    std::u16string domain = Domain(DNS_BASE_SYSTEM);
    ASSERT_FALSE(domain.empty());
    for (const NameCase& c : NAME_CASES) {
        SCOPED_TRACE(testing::Message() << c.number << " index " << c.index << " flags " << c.flags);
        uint32_t written;
        std::u16string name = Build(DNS_BASE_SYSTEM, c.prefix, c.number, c.index, c.flags, 128, &written);
        EXPECT_EQ(name, c.want + domain + c.after);
        EXPECT_EQ(written, name.size());
    }
}

TEST(Dns, TheTwoBasesDiffer) { EXPECT_NE(Domain(DNS_BASE_SYSTEM), Domain(DNS_BASE_PLATFORM)); }

// Six units hold five characters and the terminator, so "File3.2." ends after "File3"; the
// returned count leaves the terminator out.
TEST(Dns, NameIsCutToTheBuffer) {
    uint32_t written;
    EXPECT_EQ(Build(DNS_BASE_SYSTEM, u"File", 3, 2, 0, 6, &written), u"File3");
    EXPECT_EQ(written, 5u);
}

// The cast turns -1 into a huge value, so one comparison catches both ends.
TEST(DnsDeath, BaseOutsideTheTable) {
    EXPECT_DEATH(Build(2, u"File", 1, 1, 0), "Assertion: \\(unsigned\\)dnsBase < arrsize\\(s_dnsBaseNames\\)\n");
    EXPECT_DEATH(Build(-1, u"File", 1, 1, 0), "Assertion: \\(unsigned\\)dnsBase < arrsize\\(s_dnsBaseNames\\)\n");
}
