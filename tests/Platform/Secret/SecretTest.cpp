/*
 * Checks the store for logins through two back ends: an in-memory fake and libsecret, which talks
 * to a Secret Service over the session bus. The chosen back end is state of the whole process, so
 * a test that selects the fake ends by selecting nullptr, which brings the default back. The
 * libsecret tests run their calls in child processes, which keeps environment and timeout changes
 * out of this one and lets one process read what another stored.
 */
#include "Platform/Secret/Secret.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Secret/SecretTestHooks.h"
#include "support/FakeSecretService.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

TEST(Secret, BackEndsArePickedByNameAndTheFakeNeverByDefault) {
    EXPECT_STREQ(SecretGetBackendName(), "libsecret");
    // An unknown name is refused and leaves the current choice as it was.
    EXPECT_FALSE(SecretSelect("plaintext"));
    EXPECT_STREQ(SecretGetBackendName(), "libsecret");
    EXPECT_TRUE(SecretSelect("fake"));
    EXPECT_STREQ(SecretGetBackendName(), "fake");
    EXPECT_TRUE(SecretSelect(nullptr));
    EXPECT_STREQ(SecretGetBackendName(), "libsecret");
}

TEST(Secret, FakeKeepsOneLoginPerTarget) {
    ASSERT_TRUE(SecretSelect("fake"));
    SecretLogin login;
    EXPECT_EQ(SecretRead("T1", &login), SECRET_NOT_FOUND);
    EXPECT_EQ(SecretWrite("T1", "ann", "abcd", 4), SECRET_OK);
    EXPECT_EQ(SecretWrite("T1", "bob", "xyz", 3), SECRET_OK);  // replaces ann's
    // An empty secret is still a stored login: reading T2 later gives SECRET_OK with 0 bytes, not
    // SECRET_NOT_FOUND.
    EXPECT_EQ(SecretWrite("T2", "cy", "", 0), SECRET_OK);
    ASSERT_EQ(SecretRead("T1", &login), SECRET_OK);
    EXPECT_STREQ(login.user, "bob");
    // Built from the byte count, since a secret is raw bytes and not a terminated string.
    EXPECT_EQ(std::string((const char*)login.secret, login.secretBytes), "xyz");
    EXPECT_EQ(SecretDelete("T1"), SECRET_OK);
    EXPECT_EQ(SecretDelete("T1"), SECRET_NOT_FOUND);
    EXPECT_EQ(SecretRead("T1", &login), SECRET_NOT_FOUND);
    // The same variable held bob's 3 bytes before; a failed read must clear it so that an old
    // secret is not taken for a new one.
    EXPECT_EQ(login.secretBytes, 0u);
    ASSERT_EQ(SecretRead("T2", &login), SECRET_OK);
    EXPECT_EQ(login.secretBytes, 0u);
    EXPECT_EQ(SecretDelete("T2"), SECRET_OK);
    SecretSelect(nullptr);
}

TEST(Secret, OversizedArgumentsFailBeforeAnyBackEnd) {
    ASSERT_TRUE(SecretSelect("fake"));
    // Static, so the large array stays off the stack. Its one extra byte allows a write just over
    // the limit.
    static char big[SECRET_MAX_BYTES + 1];
    // A user name of exactly SECRET_USER_BYTES characters is already too long, because its
    // terminator needs a place too.
    std::string longUser(SECRET_USER_BYTES, 'u');
    EXPECT_EQ(SecretWrite("T", "u", big, SECRET_MAX_BYTES + 1), SECRET_FAILED);
    EXPECT_EQ(SecretWrite("T", longUser.c_str(), "s", 1), SECRET_FAILED);
    // The limit itself is accepted, which shows that the first failure above was due to the one
    // extra byte.
    EXPECT_EQ(SecretWrite("T", "u", big, SECRET_MAX_BYTES), SECRET_OK);
    EXPECT_EQ(SecretDelete("T"), SECRET_OK);
    SecretSelect(nullptr);
}

// A session bus address that fails at once, and one that accepts and never answers: in
// both the Secret Service back end reports no store, the second within the bound.
TEST(Secret, LibsecretWithoutAServiceReportsUnavailable) {
    struct BusCase {
        const char* name;
        bool silentBus;
    };
    // In the first case no socket exists at the path, so connecting fails at once. In the second
    // it does, and only the time limit can end the call.
    const BusCase CASES[] = {{"no bus", false}, {"silent bus", true}};
    for (const BusCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // The bus address and the 300 ms limit set inside end with the child, as does the
        // listening socket.
        EXPECT_IN_CHILD({
            CTempDir dir;
            std::string socketPath = dir.Path("bus");
            if (c.silentBus) {
                int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                struct sockaddr_un addr = {};
                addr.sun_family = AF_UNIX;
                strcpy(addr.sun_path, socketPath.c_str());
                // Binding creates the socket file that the bus address points to.
                ASSERT_EQ(bind(fd, (struct sockaddr*)&addr, sizeof(addr)), 0);
                ASSERT_EQ(listen(fd, 4), 0);  // connections wait in the backlog, unanswered
            }
            setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socketPath).c_str(), 1);
            SecretTestSetTimeoutMs(300);
            SecretLogin login;
            EXPECT_EQ(SecretRead("Torvane", &login), SECRET_UNAVAILABLE);
            EXPECT_EQ(login.secretBytes, 0u);
            EXPECT_EQ(SecretWrite("Torvane", "u", "ab", 2), SECRET_UNAVAILABLE);
            EXPECT_EQ(SecretDelete("Torvane"), SECRET_UNAVAILABLE);
        });
    }
}

// The libsecret back end against a Secret Service on a private bus: what one client process
// stores, the next reads back; a second write replaces the login; a delete leaves nothing.
TEST(Secret, LibsecretStoresReadsBackAfterARestartAndDeletes) {
    CFakeSecretService service;
    ASSERT_FALSE(service.Address().empty());
    // Eight bytes with a zero and a non-UTF-8 byte among them, so storage that stops at a
    // terminator or converts text would fail. The literal is split because "\xffc" would be read
    // as one longer hex escape.
    const std::string secret("s\0e\xff" "cret", 8);
    // Stores under two targets, so the later children can tell whether replacing or deleting one
    // touches the other.
    EXPECT_IN_CHILD({
        EXPECT_STREQ(SecretGetBackendName(), "libsecret");
        EXPECT_EQ(SecretWrite("Torvane", "ann", secret.data(), (uint32_t)secret.size()), SECRET_OK);
        EXPECT_EQ(SecretWrite("Other", "zed", "zz", 2), SECRET_OK);
    });
    // A new process has nothing in memory from the first, so this login must come from the
    // service.
    EXPECT_IN_CHILD({
        SecretLogin login;
        ASSERT_EQ(SecretRead("Torvane", &login), SECRET_OK);
        EXPECT_STREQ(login.user, "ann");
        EXPECT_EQ(std::string((const char*)login.secret, login.secretBytes), secret);
        EXPECT_EQ(SecretWrite("Torvane", "bob", "pw", 2), SECRET_OK);
        ASSERT_EQ(SecretRead("Torvane", &login), SECRET_OK);
        EXPECT_STREQ(login.user, "bob");
        EXPECT_EQ(std::string((const char*)login.secret, login.secretBytes), "pw");
    });
    // Starts after bob replaced ann. One delete must be enough: had the second write added an
    // entry instead of replacing it, a login would still be found here.
    EXPECT_IN_CHILD({
        EXPECT_EQ(SecretDelete("Torvane"), SECRET_OK);
        SecretLogin login;
        EXPECT_EQ(SecretRead("Torvane", &login), SECRET_NOT_FOUND);
        EXPECT_EQ(login.secretBytes, 0u);
        EXPECT_EQ(SecretDelete("Torvane"), SECRET_NOT_FOUND);
        ASSERT_EQ(SecretRead("Other", &login), SECRET_OK);  // another target's login stays
        EXPECT_STREQ(login.user, "zed");
    });
}

}  // namespace
