/*
 * Drives the client's network API against fake servers on loopback and checks what goes over the
 * wire, which results are posted and what account state remains. In a full login, Start and
 * Connect bring up the authentication connection, PortalResult hands in the web gate's results,
 * Next reads the client's login request and the test answers it under the request's transaction
 * id. NET_RESULT_LOGIN then reports the outcome. Tests that start a client run in a child process
 * and shut the client down at their end.
 */
#include "Game/Net/Cli/NetGameClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "Base/Compress/CmpApi.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Crc.h"
#include "Engine/Event/EvtRec.h"
#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "GcTestSupport.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/fakes/FakePortalWeb.h"

using namespace GcTest;

namespace {

// The bytes all differ, so a token field packed in the wrong byte order shows in the wire
// comparison.
const uint8_t TOKEN[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                           0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};
// Both ids are exactly 16 characters long because they travel as 16 raw bytes, without a length or
// a terminator.
const std::string ACCOUNT_ID = "ACCOUNT-ID-16-BY";
const std::string CHARACTER_ID = "CHARACTER-ID-16B";

// The web gate's results, handed to the client as the web login would.
template <typename Record>
void PortalResult(uint32_t operation, const Record& record) {
    // The event is pumped before returning because the next step of a login depends on this result
    // having been handled.
    GcApiOnPortalEvent(operation, sizeof(record), &record, nullptr);
    FakeAppPump();
}

PortalWebTokenResult TokenResult(PortalWebError error) {
    PortalWebTokenResult result{error, {}};
    // The first byte is the lowest: A0 A1 A2 A3 become 0xA3A2A1A0, which a little-endian machine
    // stores in TOKEN's order again. The cast is needed because 0xA3 shifted left by 24 does not
    // fit a signed int.
    result.token.data1 = TOKEN[0] | TOKEN[1] << 8 | TOKEN[2] << 16 | (uint32_t)TOKEN[3] << 24;
    result.token.data2 = (uint16_t)(TOKEN[4] | TOKEN[5] << 8);
    result.token.data3 = (uint16_t)(TOKEN[6] | TOKEN[7] << 8);
    memcpy(result.token.data4, TOKEN + 8, 8);
    return result;
}

// The web gate's steps of a login, up to the login request the client then sends.
void WebLoginSteps() {
    // Empties the log so that the comparison at the end sees only the three web gate calls.
    CallLogTake();
    NetGameClientPortalLogin(u"me@example.com", u"hunter2", u"Hero");
    // Has to be read here, since the token step below wipes the password and later checks expect
    // zeros in its place.
    EXPECT_EQ(std::u16string(g_fakePortalPassword), u"hunter2");
    PortalResult(PORTAL_NOTIFY_LOGIN, PortalWebError{});
    // Exactly one game account lets the login go on to the token; with two it ends in
    // NET_ERROR_SEVERAL_GAME_ACCOUNTS.
    const char16_t* aliases[1] = {u"HeroAccount"};
    PortalResult(PORTAL_NOTIFY_GAME_ACCOUNTS, PortalWebAccountsResult{{}, aliases, 1});
    PortalResult(PORTAL_NOTIFY_TOKEN, TokenResult({}));
    EXPECT_EQ(CallLogTake(),
              (std::vector<std::string>{"PortalWebLogin(me@example.com)", "PortalWebGetGameAccounts(tv1)",
                                        "PortalWebGetToken(tv1,HeroAccount)"}));
}

// Logs in through the web gate up to the login request; returns it.
FakeGcMessage LoginUpToTheRequest(FakeGcServer* auth) {
    // Next reads the server's side on this thread, so this helper is for tests that script the
    // answers themselves. With a server on its own thread, use WebLoginSteps and
    // FramesUntilReceived instead.
    WebLoginSteps();
    return Next(auth);
}

// Runs the client's frames until a server on its own thread has had one more message of
// this id than `seen`.
bool FramesUntilReceived(FakeGcServer* auth, uint32_t id, size_t seen = 0) {
    constexpr uint32_t STEP_MS = 10;  // between two frames
    // The limit counts the waiting steps and not the clock, so the time spent in the frames comes
    // on top of LOOPBACK_WAIT_MS.
    for (uint32_t waited = 0; waited < LOOPBACK_WAIT_MS; waited += STEP_MS) {
        // With `seen` 0 the first message of this id is enough; with 1 it takes a second one. The
        // wait comes before the frame, so a message that is already there costs no further frame.
        if (auth->WaitReceived(id, seen, STEP_MS)) return true;
        Frame();
    }
    return false;
}

// The request's wire text starts with 0x38 0x80, the little-endian word 0x8038: id 56 with the top
// bit set. The transaction id, user id and token follow, then each name after its character count,
// 4 for Hero and 6 for Portal. In the reply, a feature has its id in the low half and its count in
// the high half, so 7 | 70 << 16 is feature 7 with count 70. The rights are eight little-endian
// bytes, so 01, six zeros and 80 read as 0x8000000000000001.
TEST(GcApi, LoginThroughTheWebGateSendsTheKeyAndPostsTheLoginRecord) {
    // One long run, because the later checks need the state the login leaves. Message 7 brings the
    // character before message 17 names it, and 20, 22 and 27 follow before the result is awaited.
    // The entry is filled with 0x5A before the lookup of a missing character, so the zeros
    // afterwards prove that the failing call clears it. In the game server's 64-byte preamble the
    // account id takes bytes 24 to 39 and the character id bytes 40 to 55.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        FakeGcServer game(SERVER_SEED, FAKE_GC_GAME);
        for (int i = 0; i < 16; ++i) g_fakePortal.userId[i] = (uint8_t)(0x10 + i);
        Start(auth, auth.Port(), game.Port());
        Connect(&auth);
        FakeGcMessage login = LoginUpToTheRequest(&auth);
        ASSERT_EQ(login.id, 56u);
        uint32_t transId = login.values[0];
        std::string wire = "\x38\x80" + Le32(transId) + std::string((const char*)g_fakePortal.userId, 16) +
                           std::string((const char*)TOKEN, 16) + std::string("\x04\x00", 2) + FakeGcText(u"Hero") +
                           std::string("\x06\x00", 2) + FakeGcText(u"Portal");
        EXPECT_EQ(login.wire, wire);
        // The password was wiped once the token came.
        EXPECT_EQ(std::u16string(g_fakePortalPassword, NET_PASSWORD_CHARS), std::u16string(NET_PASSWORD_CHARS, 0));

        std::string summary = "\x01\x02\x03";
        ASSERT_TRUE(auth.Send(FakeGcWriter(7).U32(transId).Bytes(CHARACTER_ID).U32(9).Text(u"Hero").Counted(summary)));
        std::string features = Le32(7 | 70u << 16) + Le32(2 | 20u << 16);  // {id, count}, unsorted
        ASSERT_TRUE(auth.Send(FakeGcWriter(17)
                                  .U32(transId)
                                  .U32(2)                                         // territory
                                  .U32(0x111)                                     // value
                                  .Bytes(std::string("\x01\0\0\0\0\0\0\x80", 8))  // rights 1
                                  .Bytes(std::string("\x02\0\0\0\0\0\0\0", 8))    // rights 2
                                  .Bytes(ACCOUNT_ID)
                                  .Bytes(CHARACTER_ID)
                                  .U32(0x222)
                                  .Counted(features, 4)
                                  .Int(0x33, 1)
                                  .U32(44)));  // counter
        ASSERT_TRUE(auth.Send(FakeGcWriter(20).U32(transId).U32(2)));
        ASSERT_TRUE(auth.Send(FakeGcWriter(22).U32(transId).Counted("prefs")));
        ASSERT_TRUE(auth.Send(FakeGcWriter(27).U32(transId).U32(501).U32(502).U32(0)));

        FakeAppEvent result;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN, &result));
        ASSERT_EQ(result.payload.size(), 480u);
        NetLoginRecord record;
        memcpy(&record, result.payload.data(), sizeof(record));
        EXPECT_EQ(record.error, 0u);
        EXPECT_EQ(std::u16string(record.loginKind), u"Portal");
        EXPECT_EQ(std::u16string(record.loginName), u"HeroAccount");
        EXPECT_EQ(std::u16string(record.characterName), u"Hero");
        EXPECT_EQ(record.territory, 2u);
        EXPECT_EQ(record.loginValue, 0x111u);
        EXPECT_EQ(record.loginValue2, 0x222u);
        EXPECT_EQ(std::string((const char*)record.accountId, 16), ACCOUNT_ID);
        EXPECT_EQ(std::string((const char*)record.characterId, 16), CHARACTER_ID);
        EXPECT_EQ(record.accountValue, 2u);
        EXPECT_EQ(record.rights1, 0x8000000000000001ull);
        EXPECT_EQ(record.rights2, 2u);
        EXPECT_EQ(record.eulaVersion, 0x33u);
        EXPECT_EQ(std::u16string(record.email), u"me@example.com");
        EXPECT_EQ(record.counter, 44u);
        EXPECT_EQ(record.values[0], 501u);
        EXPECT_EQ(record.values[1], 502u);
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN_VALUE, &result));
        EXPECT_EQ(result.payload, Le32(2));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN_STATE, &result));
        EXPECT_EQ(result.payload, Le32(1));

        // The account state the login established.
        EXPECT_EQ(NetGameClientGetLoginKind(), 1u);
        EXPECT_EQ(NetGameClientIsPlaying(), 1u);
        EXPECT_EQ(NetGameClientGetAccountFeatureCount(2), 20u);
        EXPECT_EQ(NetGameClientGetAccountFeatureCount(7), 70u);
        EXPECT_EQ(NetGameClientGetAccountFeatureCount(3), 0u);
        NetCharacterEntry entry;
        ASSERT_EQ(NetGameClientGetCharacterAt(0, &entry), 1u);
        EXPECT_EQ(std::u16string(entry.name), u"Hero");
        EXPECT_EQ(entry.summaryBytes, 3u);
        EXPECT_EQ(entry.value, 9u);
        memset(&entry, 0x5A, sizeof(entry));
        EXPECT_EQ(NetGameClientGetCharacterAt(1, &entry), 0u);
        EXPECT_EQ(entry.deleteMark | entry.summaryBytes | entry.value, 0u);
        Array<uint8_t> data;
        NetGameClientGetAuthData(&data);
        EXPECT_EQ(std::string((const char*)data.Ptr(), data.Count()), "prefs");
        EXPECT_EQ(NetGameClientSendAuthData(5, "prefs"), 1u);  // unchanged: nothing goes out

        // A character was named: the client goes online.
        FakeGcMessage online = Next(&auth);
        EXPECT_EQ(online.id, 14u);
        EXPECT_EQ(online.values, (std::vector<uint32_t>{1}));
        Frame();
        EXPECT_TRUE(auth.IsQuiet());

        // The game server learns the account and the character from the preamble.
        ExeAddr address = {};
        address.family = EXE_ADDR_FAMILY_IPV4;
        address.address = htonl(0x7F000001);
        NetGameClientConnectGame(1, 2, &address, 3, 4, 5);
        RunClientWhileWaiting(&game);
        std::string preamble;
        ASSERT_TRUE(game.Accept());
        ASSERT_TRUE(game.ReadRaw(64, &preamble));
        EXPECT_EQ(preamble.substr(24, 16), ACCOUNT_ID);
        EXPECT_EQ(preamble.substr(40, 16), CHARACTER_ID);
        NetGameClientShutdown();
    });
}

// The authentication connection serves requests once it is logged in, and stops the moment
// the server closes it.
// The login reply of LoginUpToTheRequest's transaction with that territory.
FakeGcWriter LoginReply(uint32_t transId, uint32_t territory) {
    // The transaction id has to come from the request the client sent, since the reply answers
    // that request.
    FakeGcWriter reply(17);
    // The sixteen zero bytes fill both eight-byte rights values, which the full login test sends
    // one by one.
    reply.U32(transId).U32(territory).U32(0).Bytes(std::string(16, '\0')).Bytes(ACCOUNT_ID).Bytes(CHARACTER_ID);
    // An empty feature list with four-byte elements, then the agreement version 25 in a single
    // byte, then a counter of 0. A test that reads the login record back expects that 25 as
    // eulaVersion.
    reply.U32(0).Counted("", 4).Int(25, 1).U32(0);
    return reply;
}

// The screens after the login index the license agreement's rows by the account territory:
// a reply with a territory past them fails, is logged, and closes its connection, so the
// login ends in an error and the client keeps no such territory.
TEST(GcApi, ALoginReplyWithATerritoryPastTheAgreementsFails) {
    // The reply's limit and the agreement table's size are separate constants; if only one of them
    // grows, the build stops here.
    static_assert(NET_TERRITORIES == CONST_EULA_TERRITORIES, "a territory has an agreement row");
    // NET_TERRITORIES is the first number past the end, 7 where 0 to 6 are valid. The log text
    // spells these numbers out and has to change with the constant. The reply is the only message
    // sent, so nothing else can have closed the connection. The game server's port is just 1
    // because the test never connects to a game server.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        FakeGcMessage login = LoginUpToTheRequest(&auth);
        ASSERT_EQ(login.id, 56u);
        ASSERT_TRUE(auth.Send(LoginReply(login.values[0], NET_TERRITORIES)));
        EXPECT_TRUE(auth.WaitClosed());
        FakeAppEvent result;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN, &result));
        EXPECT_NE(ErrorOf(result), 0u);
        EXPECT_NE(NetGameClientGetAccountTerritory(), NET_TERRITORIES);
        EXPECT_TRUE(Log().Contains(std::to_string(LOG_ERROR) + " RecvAuthSrv_Login: territory 7 outside 0 to 6"));
        NetGameClientShutdown();
    });
}

// The unknown territory is no index and passes.
TEST(GcApi, ALoginReplyWithTheUnknownTerritoryLogsIn) {
    // After the reply only message 3 with a zero is sent, and the login still ends without an
    // error, so the messages 7, 20, 22 and 27 of the full login are not needed for it. The
    // record's agreement version 25 comes from LoginReply and shows that the reply was taken over,
    // not just tolerated.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        FakeGcMessage login = LoginUpToTheRequest(&auth);
        ASSERT_EQ(login.id, 56u);
        uint32_t transId = login.values[0];
        ASSERT_TRUE(auth.Send(LoginReply(transId, NET_TERRITORY_UNKNOWN)));
        ASSERT_TRUE(auth.Send(FakeGcWriter(3).U32(transId).U32(0)));
        FakeAppEvent result;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN, &result));
        NetLoginRecord record;
        memcpy(&record, result.payload.data(), sizeof(record));
        EXPECT_EQ(record.error, 0u);
        EXPECT_EQ(record.eulaVersion, 25u);
        EXPECT_EQ(NetGameClientGetAccountTerritory(), NET_TERRITORY_UNKNOWN);
        NetGameClientShutdown();
    });
}

// The region is the server hello's value, known only while a connection is current.
// The authentication server serving on its own thread, as whole-program runs use it: the
// client gets through the key exchange and the server hello, its keep-alive is answered on
// the connection it keeps, and a login gets the login's answers.
TEST(GcApi, AServerOnItsOwnThreadTakesTheClientThroughTheHandshakeAndTheLogin) {
    // Serving starts before the client does, so the first connection already finds its answers.
    // The test then never reads the server's messages itself: it runs frames and waits for ids 0,
    // 35 and 56 to arrive. The connection count of 1 at the end would be higher had the client
    // reconnected in between. The client is shut down before the thread stops, so the server
    // answers for as long as the client runs.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        FakeGcLoginAnswers answers;
        answers.accountId = ACCOUNT_ID;
        answers.characters.push_back({CHARACTER_ID, u"Hero", "\x01\x02\x03"});
        ASSERT_TRUE(auth.ServeOnThread(answers));
        Start(auth, auth.Port(), 1);
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_SERVER_HELLO));
        int32_t region = -1;
        EXPECT_EQ(NetGameClientGetRegion(&region), 0);
        EXPECT_EQ(region, 77);
        ASSERT_TRUE(FramesUntilReceived(&auth, 0));   // the first keep-alive
        ASSERT_TRUE(FramesUntilReceived(&auth, 35));  // the account data file's CRC

        WebLoginSteps();
        ASSERT_TRUE(FramesUntilReceived(&auth, 56));
        FakeAppEvent result;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN, &result));
        NetLoginRecord record;
        ASSERT_EQ(result.payload.size(), sizeof(record));
        memcpy(&record, result.payload.data(), sizeof(record));
        EXPECT_EQ(record.error, 0u);
        EXPECT_EQ(std::u16string(record.characterName), u"Hero");
        EXPECT_EQ(std::string((const char*)record.accountId, 16), ACCOUNT_ID);
        EXPECT_EQ(std::string((const char*)record.characterId, 16), CHARACTER_ID);
        EXPECT_TRUE(NetGameClientIsAuthConnected());
        EXPECT_EQ(auth.Connections(), 1u);  // the keep-alive's answer kept the connection
        NetGameClientShutdown();
        auth.StopServing();
    });
}

// Without a connection the call returns -1 and also writes -1.
TEST(GcApi, TheRegionComesWithTheServerHello) {
    // The region starts as 5, a value neither outcome gives, so the first check proves that the
    // failing call writes to it. After the hello the return value is 0 and the region 77.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        int32_t region = 5;
        EXPECT_EQ(NetGameClientGetRegion(&region), -1);
        EXPECT_EQ(region, -1);
        Connect(&auth);  // hello value 77
        EXPECT_EQ(NetGameClientGetRegion(&region), 0);
        EXPECT_EQ(region, 77);
        NetGameClientShutdown();
    });
}

// A web account with several game accounts fails the login; their names stay readable.
TEST(GcApi, TheWebLoginsGameAccountsStayReadable) {
    // Connect is not called because this login ends at the web gate, before a login request is
    // due. The second login gets no result at all, so the count of 0 shows that the names are
    // dropped when a login starts and not when its accounts arrive.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        NetGameClientPortalLogin(u"me@example.com", u"hunter2", nullptr);
        PortalResult(PORTAL_NOTIFY_LOGIN, PortalWebError{});
        const char16_t* aliases[2] = {u"First", u"Second"};
        PortalResult(PORTAL_NOTIFY_GAME_ACCOUNTS, PortalWebAccountsResult{{}, aliases, 2});
        EXPECT_EQ(WaitError(NET_RESULT_LOGIN), NET_ERROR_SEVERAL_GAME_ACCOUNTS);
        NetGameAccounts accounts{};
        NetGameClientGetGameAccounts(&accounts);
        ASSERT_EQ(accounts.count, 2u);
        EXPECT_EQ(std::u16string(accounts.names[0]), u"First");
        EXPECT_EQ(std::u16string(accounts.names[1]), u"Second");
        // A new login forgets them.
        NetGameClientPortalLogin(u"me@example.com", u"hunter2", nullptr);
        NetGameClientGetGameAccounts(&accounts);
        EXPECT_EQ(accounts.count, 0u);
        NetGameClientShutdown();
    });
}

// Accounts are made on the web gate's site: the request answers at once and sends nothing.
TEST(GcApi, AccountCreationIsRefusedWithoutAMessage) {
    // The client is connected first, so the silence cannot come from a missing connection. The
    // frame after the result gives the client its chance to send before the server is found quiet.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        NetGameClientAccountCreate(u"new@example.com", u"secret");
        EXPECT_EQ(WaitError(NET_RESULT_ACCOUNT_CREATE), NET_ERROR_ACCOUNT_CREATE);
        Frame();
        EXPECT_TRUE(auth.IsQuiet());
        NetGameClientShutdown();
    });
}

// The answer changes twice: it is false before and after connecting, true once the login is
// through, and false again when the server closes.
TEST(GcApi, TheAuthConnectionCountsFromTheLoginUntilItIsLost) {
    // The state result is awaited before each of the last two checks because the client learns of
    // the login's end, and of the closed connection, only while it runs. Its payload is 1 for the
    // login and 0 for the loss.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        EXPECT_FALSE(NetGameClientIsAuthConnected());
        Connect(&auth);
        EXPECT_FALSE(NetGameClientIsAuthConnected());  // connected, not yet logged in
        FakeGcMessage login = LoginUpToTheRequest(&auth);
        ASSERT_EQ(login.id, 56u);
        uint32_t transId = login.values[0];
        ASSERT_TRUE(auth.Send(FakeGcWriter(7).U32(transId).Bytes(CHARACTER_ID).U32(9).Text(u"Hero").Counted("\x01")));
        ASSERT_TRUE(auth.Send(FakeGcWriter(17)
                                  .U32(transId)
                                  .U32(2)
                                  .U32(0)
                                  .Bytes(std::string(16, '\0'))
                                  .Bytes(ACCOUNT_ID)
                                  .Bytes(CHARACTER_ID)
                                  .U32(0)
                                  .Counted("", 4)
                                  .Int(0, 1)
                                  .U32(0)));
        ASSERT_TRUE(auth.Send(FakeGcWriter(20).U32(transId).U32(2)));
        ASSERT_TRUE(auth.Send(FakeGcWriter(22).U32(transId).Counted("")));
        ASSERT_TRUE(auth.Send(FakeGcWriter(27).U32(transId).U32(0).U32(0).U32(0)));
        FakeAppEvent result;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN_STATE, &result));
        EXPECT_EQ(result.payload, Le32(1));
        EXPECT_TRUE(NetGameClientIsAuthConnected());

        auth.Close();
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN_STATE, &result));
        EXPECT_EQ(result.payload, Le32(0));
        EXPECT_FALSE(NetGameClientIsAuthConnected());
        NetGameClientShutdown();
    });
}

// The web error reaches the login record twice: code 42 selects NET_ERROR_WEB_42 as the record's
// error, and the code and line are also kept as they came in webError.
TEST(GcApi, AFailedTokenStepPostsTheWebErrorAndForgetsThePassword) {
    // The failed token is handed in without the two steps before it, and no server connection is
    // made. The password is compared over all NET_PASSWORD_CHARS characters, so text left behind a
    // leading zero would be found too.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        NetGameClientPortalLogin(u"me@example.com", u"hunter2", nullptr);
        PortalResult(PORTAL_NOTIFY_TOKEN, TokenResult({42, 3, 7, 0xFFFF}));
        FakeAppEvent result;
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_LOGIN, &result));
        NetLoginRecord record;
        memcpy(&record, result.payload.data(), sizeof(record));
        EXPECT_EQ(record.error, NET_ERROR_WEB_42);
        EXPECT_EQ(record.webError.code, 42u);
        EXPECT_EQ(record.webError.line, 0xFFFFu);
        EXPECT_EQ(std::u16string(g_fakePortalPassword, NET_PASSWORD_CHARS), std::u16string(NET_PASSWORD_CHARS, 0));
        EXPECT_EQ(LogCount(u"Portal login failure"), 1u);
        NetGameClientShutdown();
    });
}

TEST(GcApi, TheSavedLoginsEventIsSecret) {
    // The payload is put together by hand in the event's layout: the result id, a zero word, the
    // record's size and the record itself. The size comes from sizeof, so it follows any change to
    // NetSavedLogin.
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        std::string payload = Le32(NET_RESULT_SAVED_LOGIN_READ) + Le32(0) +
                              Le32(sizeof(NetSavedLogin)) + std::string(sizeof(NetSavedLogin), '\0');
        EXPECT_TRUE(EvtRecIsSecret(EVENT_APP, (uint32_t)payload.size(), payload.data()));
        NetGameClientShutdown();
    });
}

// The account data stream (message 23) as the server sends it, in pieces of at most 4096
// bytes, then the empty piece that ends it.
void SendStream(FakeGcServer* auth, const std::string& stream) {
    // The longest stream in the cases is 8 + 0x8001 = 32777 bytes and goes out as eight pieces of
    // 4096 and one of 9. For an empty stream the loop does not run and only the ending piece is
    // sent.
    for (size_t at = 0; at < stream.size(); at += 4096)
        ASSERT_TRUE(auth->Send(FakeGcWriter(23).Counted(stream.substr(at, 4096))));
    // ASSERT_TRUE needs a function returning void and leaves only that function, so the calling
    // test goes on after a failed send.
    ASSERT_TRUE(auth->Send(FakeGcWriter(23).Counted("")));
}

std::string AccountFile() {
    char16_t path[3];
    // The account data lives in the archive under file number 10.
    MakeArchiveFilePath(10, path);
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_READ, &error);
    // A text that the test data can never equal, so a missing file is told apart from one with
    // other contents.
    if (!file) return "(none)";
    uint32_t bytes = 0;
    const void* data = FileLockData(file, &bytes);
    // The bytes are copied while the lock is held, because the pointer belongs to the lock; then
    // the lock is given back and the file closed, in that order.
    std::string copy((const char*)data, bytes);
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    return copy;
}

// The header is eight bytes, the expanded size and the CRC, so the five bytes of "12345" are too
// short to hold one.
std::string Stream(uint32_t expanded, uint32_t crc, const std::string& compressed) {
    return Le32(expanded) + Le32(crc) + compressed;
}

std::string Compressed(const std::string& data) {
    // A stream with more compressed than expanded bytes is refused, so a buffer as large as the
    // input is enough for a valid one.
    std::string out(data.size(), '\0');
    uint32_t bytes = 0;
    CmpCompress(out.data(), &bytes, data.data(), (uint32_t)data.size(), nullptr, 0, 0);
    // Cuts the buffer down to the bytes the compressor reports, or the zeros behind them would be
    // sent as compressed data.
    return out.substr(0, bytes);
}

// UNCHANGED still finishes the stream and posts NET_RESULT_ACCOUNT_FILE, but leaves the file
// alone; FAILS ends the connection without that result.
enum StreamOutcome { WRITTEN, UNCHANGED, FAILS };

struct StreamCase {
    const char* name;
    std::string stream;
    StreamOutcome outcome;  // FAILS: the connection is closed and file 10 unchanged
};

TEST(GcApi, AccountDataStreamsReplaceTheFileOnlyWhenWholeAndBadSizesFailTheConnection) {
    std::string data(3000, 'x');
    // Every seventh byte becomes a letter that depends on its place: a at 0, h at 7, o at 14, and
    // c at 28, since 28 % 26 is 2. Data expanded to the wrong place would therefore differ.
    for (size_t i = 0; i < data.size(); i += 7) data[i] = (char)('a' + i % 26);
    // The CRC covers the expanded data, not the compressed bytes that are sent.
    uint32_t crc = Crc32(0, data.data(), data.size());
    // The sizes are tested at the edge. An expanded size of 0x8000 is accepted and that stream
    // fails only at expanding, which keeps the connection, while 0x8001 closes it. In the same
    // way, 11 compressed bytes for 10 expanded is one too many.
    const StreamCase cases[] = {
        {"a whole stream", Stream(3000, crc, Compressed(data)), WRITTEN},
        {"a CRC that does not match", Stream(3000, crc ^ 1, Compressed(data)), UNCHANGED},
        {"data that does not expand", Stream(0x8000, crc, std::string(20, '\xEE')), UNCHANGED},
        {"an empty stream", "", UNCHANGED},
        {"shorter than its header", "12345", FAILS},
        {"more than 32 KB expanded", Stream(0x8001, crc, Compressed(data)), FAILS},
        {"more compressed than expanded", Stream(10, crc, std::string(11, 'x')), FAILS},
        {"longer than any account data", Stream(0x8000, crc, std::string(0x8001, 'x')), FAILS},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own process and archive, so AccountFile gives "(none)" unless this
        // very stream wrote the file.
        EXPECT_IN_CHILD({
            Archive archive;
            FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
            Start(auth, auth.Port(), 1);
            Connect(&auth);
            EXPECT_EQ(NetGameClientIsMotdPending(), 1u);
            SendStream(&auth, c.stream);
            if (c.outcome == FAILS) {
                EXPECT_TRUE(auth.WaitClosed());
                // Waiting for the close first means that the check for no file result is made
                // after the client has dealt with the bad stream.
                ASSERT_TRUE(FakeAppWaitFor(GC_APP_CLOSE));
                EXPECT_TRUE(FakeAppDelivered(NET_RESULT_ACCOUNT_FILE).empty());
                EXPECT_EQ(AccountFile(), "(none)");
            } else {
                // This result comes whether or not the file was replaced, so the file itself has
                // to be read to tell the two outcomes apart.
                ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_ACCOUNT_FILE));
                EXPECT_EQ(AccountFile(), c.outcome == WRITTEN ? data : "(none)");
            }
            // The message of the day waits for the file the stream brings.
            EXPECT_EQ(NetGameClientIsMotdPending(), c.outcome == WRITTEN ? 0u : 1u);
            NetGameClientShutdown();
        });
    }
}

}  // namespace

// A login the server ended without the account data it sends with it leaves the account
// with none: asking for it is no fault of the program.
TEST(GcApi, AccountDataAskedForBeforeTheServerSentItIsNone) {
    // No client is started here; the reset alone puts the account into the state before any login.
    GcApiResetAccount();
    Array<uint8_t> data;
    // The array starts with one element, so a count of 0 proves that the call empties it and does
    // not merely leave it alone.
    data.Add(7);
    NetGameClientGetAuthData(&data);
    EXPECT_EQ(data.Count(), 0u);
}
