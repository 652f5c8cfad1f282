#include "Game/Net/Cli/GcAuthCmd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GcTestSupport.h"
#include "support/InChild.h"

using namespace GcTest;

namespace {

const uint8_t FRIEND_ID[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const uint8_t DESTINATION[16] = {0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
                                 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
const uint8_t CHARACTER_ID[16] = {0xC0};
const uint8_t SUMMARY[3] = {7, 8, 9};

std::string Bytes(const uint8_t* bytes, size_t count) { return std::string((const char*)bytes, count); }

// A request of the client's API and the message it must send: its id and, in the order of
// its send table, its u32 fields and counts after the transaction id, its strings and its
// byte fields. A transaction's request is ended by the final reply.
struct RequestCase {
    const char* name;
    std::function<void()> request;
    uint32_t id;
    bool transaction;
    std::vector<uint32_t> values;
    std::vector<std::u16string> texts;
    std::vector<std::string> bytes;
};

}  // namespace

// The senders and the tables name each message once: every request goes out under its own
// id with the fields it was given, in the order the server reads them.
TEST(GcAuthCmd, EveryRequestSendsItsMessage) {
    const RequestCase CASES[] = {
        {"resend e-mail", [] { NetGameClientAccountResendEmail(); }, 23, true, {}, {}, {}},
        {"reset password", [] { NetGameClientAccountResetPass(u"someone"); }, 24, true, {}, {u"someone"}, {}},
        {"create",
         [] { NetGameClientCharacterCreate(u"Ann", CHARACTER_ID, 3, SUMMARY); },
         9,
         true,
         {3},
         {u"Ann"},
         {Bytes(SUMMARY, 3)}},
        {"select", [] { NetGameClientCharacterSelect(u"Ann"); }, 10, true, {}, {u"Ann"}, {}},
        {"rename", [] { NetGameClientCharacterRename(u"Ann", u"Bea"); }, 42, true, {}, {u"Ann", u"Bea"}, {}},
        {"paid rename", [] { NetGameClientCharacterPaidRename(u"Bea", u"Cid"); }, 55, true, {}, {u"Bea", u"Cid"}, {}},
        {"delete", [] { NetGameClientCharacterDelete(u"Cid"); }, 7, true, {}, {u"Cid"}, {}},
        {"play",
         [] { NetGameClientPlay(5, 6, 7, 8, u"Ann", CHARACTER_ID, DESTINATION, 9); },
         41,
         true,
         {5, 6, 7, 8, 9},
         {},
         {}},
        // The game type that names a destination sends it in place of the extra value.
        {"play to a destination",
         [] { NetGameClientPlay(2 | 32, 6, 7, 8, u"Ann", CHARACTER_ID, DESTINATION, 9); },
         37,
         true,
         {34, 6, 7, 8},
         {},
         {Bytes(DESTINATION, 16)}},
        // A negative first value is no game type: the plain request.
        {"play a mission",
         [] { NetGameClientPlay(-2, 6, 7, 8, u"Ann", CHARACTER_ID, DESTINATION, 9); },
         41,
         true,
         {0xFFFFFFFE, 6, 7, 8, 9},
         {},
         {}},
        // The message carries the region before the mission.
        {"district counts", [] { NetGameClientQueryDistrictCounts(1, 2, 3); }, 11, true, {1, 3, 2}, {}, {}},
        {"friend update", [] { NetGameClientFriendUpdate(u"Ann", u"Pal", 2); }, 26, true, {2}, {u"Ann", u"Pal"}, {}},
        {"friend update by id",
         [] { NetGameClientFriendUpdateById(FRIEND_ID, u"Pal", 1); },
         12,
         true,
         {1},
         {},
         {Bytes(FRIEND_ID, 16)}},
        {"friend lookup",
         [] { NetGameClientFriendLookup(FRIEND_ID, u"Pal"); },
         27,
         true,
         {},
         {u"Pal"},
         {Bytes(FRIEND_ID, 16)}},
        {"store init", [] { NetGameClientShopInit(); }, 4, true, {}, {}, {}},
        {"store catalog", [] { NetGameClientShopGetCatalog(); }, 39, true, {}, {}, {}},
        {"store end", [] { NetGameClientShopEnd(); }, 45, true, {}, {}, {}},
        {"online status", [] { NetGameClientSetOnlineStatus(3); }, 14, false, {3}, {}, {}},
        {"language", [] { NetGameClientSetLanguage(4); }, 22, false, {4}, {}, {}},
        {"agreement accepted", [] { NetGameClientAcceptEula(25); }, 38, false, {25}, {}, {}},
    };
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        Connect(&auth);
        for (const RequestCase& c : CASES) {
            SCOPED_TRACE(c.name);
            c.request();
            FakeGcMessage message = Next(&auth);
            EXPECT_EQ(message.id, c.id);
            std::vector<uint32_t> values = message.values;
            if (c.transaction && !values.empty()) values.erase(values.begin());
            EXPECT_EQ(values, c.values);
            EXPECT_EQ(message.texts, c.texts);
            EXPECT_EQ(message.bytes, c.bytes);
            if (c.transaction) {
                ASSERT_FALSE(message.values.empty());
                ASSERT_TRUE(auth.Send(FakeGcWriter(3).U32(message.values[0]).U32(0)));
            }
        }
        NetGameClientShutdown();
    });
}
