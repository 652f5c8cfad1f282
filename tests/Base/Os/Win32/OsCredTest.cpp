#include "Base/Os/Win32/OsCred.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Rtl/MemClear.h"
#include "Platform/Secret/Secret.h"
#include "support/CallLog.h"
#include "support/InChild.h"

// Link-time fake: sees every wipe. The call log gets "wipe" with whether the range held
// the secret the last callback was shown, and the memory is cleared as the real one does.
static const uint8_t* s_shownSecret;
static uint32_t s_shownBytes;
static std::string s_shownCopy;

void MemClearBytes(void* buffer, size_t bytes) {
    uint8_t* p = (uint8_t*)buffer;
    bool covers = s_shownSecret && s_shownSecret >= p && s_shownSecret + s_shownBytes <= p + bytes &&
                  std::string((const char*)s_shownSecret, s_shownBytes) == s_shownCopy;
    CallLogAdd(covers ? "wipe shown secret" : "wipe");
    for (size_t i = 0; i < bytes; ++i) p[i] = 0;
}

namespace {

// "login <user> <secret bytes in hex>" or "login none".
void RecordLogin(const OsCredLogin* login, void*) {
    if (!login) {
        CallLogAdd("login none");
        return;
    }
    s_shownSecret = (const uint8_t*)login->secret;
    s_shownBytes = login->secretBytes;
    s_shownCopy.assign((const char*)login->secret, login->secretBytes);
    std::string hex;
    for (uint32_t i = 0; i < login->secretBytes; ++i) {
        char b[4];
        snprintf(b, sizeof(b), "%02X", s_shownSecret[i]);
        hex += b;
    }
    CallLogAdd("login " + CallLogUtf8(login->userName) + " " + hex);
}

void RecordResult(bool success, void*) { CallLogAdd(success ? "result ok" : "result failed"); }

std::string Calls() { return CallLogText(CallLogTake()); }

class OsCred : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SecretSelect("fake"));
        SecretDelete("Torvane");
        CallLogTake();
        s_shownSecret = nullptr;
    }
    void TearDown() override { SecretSelect(nullptr); }
};

TEST_F(OsCred, WriteThenReadThenDelete) {
    EXPECT_TRUE(OsCredWrite(u"ann", u"p\u00E4\u20AC", nullptr, nullptr));
    SecretLogin stored;
    ASSERT_EQ(SecretRead("Torvane", &stored), SECRET_OK);  // saved under the product name
    EXPECT_STREQ(stored.user, "ann");
    EXPECT_EQ(stored.secretBytes, 6u);  // UTF-16LE, no terminator
    EXPECT_EQ(Calls(), "wipe\n");       // the write's own copy
    OsCredRead(RecordLogin, nullptr);
    EXPECT_EQ(Calls(), "login ann 7000E400AC20\nwipe shown secret\n");
    OsCredDelete(RecordResult, nullptr);
    OsCredRead(RecordLogin, nullptr);
    // Deleting again finds nothing: nothing is saved, as asked.
    OsCredDelete(RecordResult, nullptr);
    EXPECT_EQ(Calls(), "result ok\nwipe\nlogin none\nresult ok\n");
}

TEST_F(OsCred, SecretsOfOddOrZeroSizeAreNoLogin) {
    struct RecordCase {
        const char* secret;
        uint32_t bytes;
        const char* calls;
    };
    const RecordCase CASES[] = {
        {"abc", 3, "wipe\nlogin none\n"},
        {"", 0, "wipe\nlogin none\n"},
        {"ab", 2, "login bob 6162\nwipe shown secret\n"},
    };
    for (const RecordCase& c : CASES) {
        SCOPED_TRACE(c.bytes);
        ASSERT_EQ(SecretWrite("Torvane", "bob", c.secret, c.bytes), SECRET_OK);
        OsCredRead(RecordLogin, nullptr);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(OsCred, WriteReportsThroughItsCallback) {
    EXPECT_TRUE(OsCredWrite(u"ann", u"pw", RecordResult, nullptr));
    std::u16string tooLong(SECRET_MAX_BYTES / 2 + 1, u'x');
    EXPECT_FALSE(OsCredWrite(u"ann", tooLong.c_str(), RecordResult, nullptr));
    EXPECT_EQ(Calls(), "wipe\nresult ok\nresult failed\n");
    OsCredRead(RecordLogin, nullptr);  // the failed write left the saved login alone
    EXPECT_EQ(Calls(), "login ann 70007700\nwipe shown secret\n");
}

// With no Secret Service reachable nothing is saved and nothing is read.
TEST(OsCredNoStore, EveryCallReportsFailure) {
    EXPECT_IN_CHILD({
        ASSERT_TRUE(SecretSelect(nullptr));
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        CallLogTake();
        EXPECT_FALSE(OsCredWrite(u"ann", u"pw", RecordResult, nullptr));
        OsCredRead(RecordLogin, nullptr);
        OsCredDelete(RecordResult, nullptr);
        EXPECT_EQ(Calls(), "wipe\nresult failed\nwipe\nlogin none\nresult failed\n");
    });
}

}  // namespace
