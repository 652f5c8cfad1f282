#include "Game/Net/Cli/NetGameClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/Event/Event.h"
#include "GcTestSupport.h"
#include "support/FakeSecretService.h"
#include "support/InChild.h"

// The saved login through the real credential store, as the login screens ask for it:
// without a Secret Service the three results carry 254, 255 and 256; against the tests' own
// Secret Service what one start of the client saves, the next start reads back, and a
// delete leaves nothing. The password never reaches the log.

using namespace GcTest;

namespace {

const char16_t PASSWORD[] = u"Known-Passw0rd";

// The saved login's event is wiped once its handlers ran: a handler of the test's keeps a copy.
NetSavedLogin s_read;

void KeepSavedLogin(const EventRecord* event, const void* payload) {
    const uint8_t* bytes = (const uint8_t*)payload;
    if (event->bytes == 12 + sizeof(NetSavedLogin) && ByteLoadLe32(bytes) == NET_RESULT_SAVED_LOGIN_READ)
        memcpy(&s_read, bytes + 12, sizeof(s_read));
}

NetSavedLogin ReadResult() {
    EventAddHandler(EVENT_APP, KeepSavedLogin, 0);
    memset(&s_read, 0xEE, sizeof(s_read));
    FakeAppEvent event;
    EXPECT_TRUE(FakeAppWaitFor(NET_RESULT_SAVED_LOGIN_READ, &event));
    EXPECT_EQ(event.payload, "(wiped)");  // nothing keeps the password after its handlers
    EventRemoveHandler(EVENT_APP, KeepSavedLogin);
    return s_read;
}

std::string ErrorResult(uint32_t code) {
    FakeAppEvent event;
    EXPECT_TRUE(FakeAppWaitFor(code, &event));
    return event.payload;
}

void ExpectNoPasswordLogged() {
    for (const std::string& line : Log().Lines()) EXPECT_EQ(line.find("Known-Passw0rd"), std::string::npos) << line;
}

}  // namespace

TEST(GcCred, WithoutASecretServiceNothingIsSaved) {
    EXPECT_IN_CHILD({
        CTempDir bus;
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus.Path("none")).c_str(), 1);
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        NetGameClientCredWrite(u"ann", PASSWORD);
        EXPECT_EQ(ErrorResult(NET_RESULT_SAVED_LOGIN_WRITTEN), Le32(NET_ERROR_SAVED_LOGIN_WRITE));
        NetGameClientCredRead();
        const NetSavedLogin login = ReadResult();
        EXPECT_EQ(login.error, NET_ERROR_NO_SAVED_LOGIN);
        EXPECT_EQ(std::u16string(login.password, NET_PASSWORD_CHARS), std::u16string(NET_PASSWORD_CHARS, 0));
        NetGameClientCredDelete();
        EXPECT_EQ(ErrorResult(NET_RESULT_SAVED_LOGIN_DELETED), Le32(NET_ERROR_SAVED_LOGIN_DELETE));
        ExpectNoPasswordLogged();
        NetGameClientShutdown();
    });
}

TEST(GcCred, SavedLoginLivesInTheSecretService) {
    CFakeSecretService service;
    ASSERT_FALSE(service.Address().empty());
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        NetGameClientCredWrite(u"ann", PASSWORD);
        EXPECT_EQ(ErrorResult(NET_RESULT_SAVED_LOGIN_WRITTEN), Le32(0));
        ExpectNoPasswordLogged();
        NetGameClientShutdown();
    });
    // The client started again.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        NetGameClientCredRead();
        NetSavedLogin login = ReadResult();
        EXPECT_EQ(login.error, 0u);
        EXPECT_EQ(std::u16string(login.userName), u"ann");
        EXPECT_EQ(std::u16string(login.password), PASSWORD);
        NetGameClientCredDelete();
        EXPECT_EQ(ErrorResult(NET_RESULT_SAVED_LOGIN_DELETED), Le32(0));
        NetGameClientCredRead();
        login = ReadResult();
        EXPECT_EQ(login.error, NET_ERROR_NO_SAVED_LOGIN);
        // Deleting again finds nothing: nothing is saved, as asked, and that is no failure.
        NetGameClientCredDelete();
        EXPECT_EQ(ErrorResult(NET_RESULT_SAVED_LOGIN_DELETED), Le32(0));
        ExpectNoPasswordLogged();
        NetGameClientShutdown();
    });
}
