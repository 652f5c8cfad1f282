/*
 * Checks what channel registration accepts and what stops the program with an assertion: field
 * formats, size limits, duplicate ids, incomplete definitions and late tables. Refusals are death
 * tests, whose statement runs in a child process, so a refused call leaves no channel behind in
 * the test process. Calls that succeed do change the process-wide set of channels. Tests therefore
 * use their own keys and unregister what they registered.
 */
#include "Net/Msg/Msg.h"

#include <gtest/gtest.h>

#include "MsgTestTables.h"

using namespace MsgTest;

namespace {

// A receive definition must name a handler, so this one fills the slot; no test here receives a
// message, so it is not called.
bool NoHandler(const void*, void*) { return true; }

// One format, registered alone for sending or for receiving, and the assertion it fails.
struct FormatCase {
    const char* name;
    // The first word is the message id, the rest are field commands in record order.
    std::vector<uint32_t> format;
    // Picks the direction, and with it the limit: on this ownerless key a field may take 512 bytes
    // when sent and 4096 when received.
    bool receive;
    // Plain assertion text full of characters that mean something in a regex, so it goes through
    // AssertionRegex before EXPECT_DEATH sees it.
    const char* text;
};

// Each format should break the one rule whose assertion it names, so the sizes are chosen to get
// past the other checks. The var count over the limit is 129 elements of 1 << 2 bytes, 516 against
// 512. The long string has 258 characters where 512 / 2 = 256 fit, and is even so that it does not
// trip the odd-length rule, which 7 does. A var count must be followed directly by its var field,
// hence the same assertion for a word after it and for the end of the format.
const std::vector<FormatCase> BAD_FORMATS = {
    {"int of 0 bytes", {1, MSG_FIELD(MSG_FIELD_INT, 0, 0)}, false, "cmdBytes && (cmdBytes <= maxFieldBytes)"},
    {"int of 5 bytes", {1, MSG_FIELD(MSG_FIELD_INT_ALT, 0, 5)}, false, "cmdBytes <= sizeof(dword)"},
    {"no bytes", {1, MSG_FIELD(MSG_FIELD_BYTES, 0, 0)}, false, "cmdBytes && (cmdBytes <= maxFieldBytes)"},
    {"sent bytes over 512",
     {1, MSG_FIELD(MSG_FIELD_BYTES_ALT, 0, 513)},
     false,
     "cmdBytes && (cmdBytes <= maxFieldBytes)"},
    {"received bytes over 4096",
     {1, MSG_FIELD(MSG_FIELD_BYTES, 0, 4097)},
     true,
     "cmdBytes && (cmdBytes <= maxFieldBytes)"},
    {"var count of nothing",
     {1, MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, 0), MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0)},
     false,
     "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)"},
    {"var count over the limit",
     {1, MSG_FIELD(MSG_FIELD_VAR_COUNT, 2, 129), MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0)},
     false,
     "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)"},
    {"var count before a word",
     {1, MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, 4), MSG_FIELD(MSG_FIELD_WORD, 0, 0)},
     false,
     "!lastFieldMaxVarBytes"},
    {"var count at the end", {1, MSG_FIELD(MSG_FIELD_VAR_COUNT, 0, 4)}, false, "!lastFieldMaxVarBytes"},
    {"var bytes without a count",
     {1, MSG_FIELD(MSG_FIELD_VAR_BYTES_ALT, 0, 4)},
     false,
     "lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes)"},
    {"string of bytes",
     {1, MSG_FIELD(MSG_FIELD_STRING, 0, 8)},
     false,
     "1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar)"},
    {"empty string",
     {1, MSG_FIELD(MSG_FIELD_STRING, 1, 0)},
     false,
     "strChars && (strChars <= maxFieldBytes / sizeof(wchar))"},
    {"string over the limit",
     {1, MSG_FIELD(MSG_FIELD_STRING, 1, 258)},
     false,
     "strChars && (strChars <= maxFieldBytes / sizeof(wchar))"},
    {"odd string", {1, MSG_FIELD(MSG_FIELD_STRING, 1, 7)}, false, "! (strChars & (sizeof(dword) / sizeof(wchar) - 1))"},
    {"two structs",
     {1, MSG_FIELD(MSG_FIELD_STRUCT, 0, 2), MSG_FIELD(MSG_FIELD_WORD, 0, 0), MSG_FIELD(MSG_FIELD_STRUCT, 0, 2),
      MSG_FIELD(MSG_FIELD_WORD, 0, 0)},
     false,
     "!structCmdStartBytes"},
    {"struct of none",
     {1, MSG_FIELD(MSG_FIELD_STRUCT, 0, 0), MSG_FIELD(MSG_FIELD_WORD, 0, 0)},
     false,
     "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)"},
    {"struct of 129",
     {1, MSG_FIELD(MSG_FIELD_STRUCT, 0, 129), MSG_FIELD(MSG_FIELD_WORD, 0, 0)},
     false,
     "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)"},
    {"struct without fields",
     {1, MSG_FIELD(MSG_FIELD_WORD, 0, 0), MSG_FIELD(MSG_FIELD_STRUCT, 0, 2)},
     false,
     "structItemBytes"},
    // 8 + 129 x 64 bytes: the bound counts one element more than the record holds.
    {"record over 8192",
     {1, MSG_FIELD(MSG_FIELD_STRUCT, 0, 128), MSG_FIELD(MSG_FIELD_BYTES, 0, 64)},
     false,
     "bytes <= MSG_MAX_BUFFER_SIZE"},
    {"type 13", {1, 13}, true, "No valid case for switch variable 'cmds[i]'"},
};

}  // namespace

TEST(MsgChannel, FormatsThatBreakTheRulesAreFatal) {
    for (const FormatCase& c : BAD_FORMATS) {
        SCOPED_TRACE(c.name);
        MsgSendDef send = {c.format.data(), (uint32_t)c.format.size()};
        MsgRecvDef recv = {c.format.data(), (uint32_t)c.format.size(), NoHandler};
        // Only the direction under test gets a table; the other is null with count 0. Key 0x41 can
        // serve every case because the registration happens in the child process.
        EXPECT_DEATH(c.receive ? MsgChannelRegister(0x41, nullptr, nullptr, 0, &recv, 1)
                               : MsgChannelRegister(0x41, nullptr, &send, 1, nullptr, 0),
                     AssertionRegex(c.text));
    }
}

TEST(MsgChannel, LimitsAtTheirBoundsAreAccepted) {
    // 512 bytes sent and 4096 received per field on the client's channels; 8192 per record.
    static const uint32_t SEND512[] = {0, MSG_FIELD(MSG_FIELD_BYTES, 0, 512), MSG_FIELD(MSG_FIELD_STRING, 1, 256)};
    // The var field holds 1024 elements of 1 << 2 bytes, exactly 4096. The struct declares 119
    // elements but the bound counts 120, so it adds 4080 bytes and the record comes to exactly
    // 8192. Declaring 120 would count 121 x 34 = 4114 and go over.
    static const uint32_t RECV4096[] = {0,
                                        MSG_FIELD(MSG_FIELD_VAR_COUNT, 2, 1024),
                                        MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0),
                                        MSG_FIELD(MSG_FIELD_BYTES, 0, 4),
                                        MSG_FIELD(MSG_FIELD_STRUCT, 0, 119),
                                        MSG_FIELD(MSG_FIELD_BYTES, 0, 34)};
    MsgSendDef send = {SEND512, 3};
    MsgRecvDef recv = {RECV4096, 6, NoHandler};
    MsgChannelRegister(0x42, nullptr, &send, 1, &recv, 1);
    uint32_t maxRecvBytes = 0;
    MsgChannel* channel = MsgChannelAcquire(0x42, nullptr, &maxRecvBytes);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(maxRecvBytes, MSG_MAX_BUFFER_SIZE);  // 4 + 4 + 4096 + 4 + 4 + 120 x 34
    // Give back the acquired reference before unregistering, so the channel is not kept alive by
    // this test.
    MsgChannelRelease(channel);
    MsgChannelUnregister(0x42, nullptr);
}

TEST(MsgChannel, AnIdTwiceInOneDirectionIsFatal) {
    // A and B share id 5 but differ in format, so it is the id alone that clashes.
    static const uint32_t A[] = {5, MSG_FIELD(MSG_FIELD_WORD, 0, 0)};
    static const uint32_t B[] = {5};
    MsgSendDef sendA = {A, 2}, sendB = {B, 1};
    MsgRecvDef recvA = {A, 2, NoHandler}, recvB = {B, 1, NoHandler};
    // Once each way is fine.
    MsgChannelRegister(0x43, nullptr, &sendA, 1, &recvB, 1);
    EXPECT_DEATH(MsgChannelRegister(0x43, nullptr, &sendB, 1, nullptr, 0), AssertionRegex("!dst->count"));
    EXPECT_DEATH(MsgChannelRegister(0x43, nullptr, nullptr, 0, &recvA, 1), AssertionRegex("!dst->count"));
    // Under a fresh key, the clash must be found inside a single table too, not just against an
    // earlier registration.
    MsgSendDef twice[] = {sendB, sendA};
    EXPECT_DEATH(MsgChannelRegister(0x44, nullptr, twice, 2, nullptr, 0), AssertionRegex("!dst->count"));
    MsgChannelUnregister(0x43, nullptr);
}

TEST(MsgChannel, DefinitionsNeedWordsAndHandlers) {
    static const uint32_t A[] = {1};
    // A count of 0 leaves a definition without even its id word.
    MsgSendDef empty = {A, 0};
    MsgRecvDef noHandler = {A, 1, nullptr};
    EXPECT_DEATH(MsgChannelRegister(0x45, nullptr, &empty, 1, nullptr, 0), AssertionRegex("msgs[i].count"));
    EXPECT_DEATH(MsgChannelRegister(0x45, nullptr, nullptr, 0, &noHandler, 1), AssertionRegex("src->dispatch"));
}

TEST(MsgChannel, TablesAreRegisteredBeforeConnectionsHoldTheChannel) {
    Register(0x46);
    // The connection takes its own reference on the channel, which breaks the count of 1 that
    // registration insists on.
    MsgConn* conn = MsgConnCreate(nullptr, 0x46, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_NE(conn, nullptr);
    static const uint32_t LATE[] = {20};
    MsgSendDef late = {LATE, 1};
    EXPECT_DEATH(MsgChannelRegister(0x46, nullptr, &late, 1, nullptr, 0),
                 AssertionRegex("channel->GetRefCount() == 1"));
    // Unregistered, the channel lives on for its connection; a new connection finds none.
    MsgChannelUnregister(0x46, nullptr);
    EXPECT_EQ(MsgConnCreate(nullptr, 0x46, nullptr, 0, nullptr, 0, nullptr), nullptr);
    // Starts at 7 so that the 0 written by a failed acquire can be told from a value left
    // untouched.
    uint32_t maxRecvBytes = 7;
    EXPECT_EQ(MsgChannelAcquire(0x46, nullptr, &maxRecvBytes), nullptr);
    EXPECT_EQ(maxRecvBytes, 0u);
    // The connection still works on the unregistered channel, so it is destroyed last.
    MsgConnDestroy(conn, false, 0);
}

TEST(MsgChannel, OwnersAndKeysSetTheFieldLimits) {
    // With an owner, received fields are held to 512 unless bit 7 of the key is set, and
    // sent fields may take 4096.
    static const uint32_t BIG[] = {0, MSG_FIELD(MSG_FIELD_BYTES, 0, 4096)};
    static const uint32_t MID[] = {0, MSG_FIELD(MSG_FIELD_BYTES, 0, 513)};
    // Only the address of this int is used, to stand for an owner; unregistering needs the same
    // address and key again.
    int owner = 0;
    MsgSendDef sendBig = {BIG, 2};
    MsgRecvDef recvMid = {MID, 2, NoHandler};
    MsgChannelRegister(0x47, &owner, &sendBig, 1, nullptr, 0);
    // 0xC7 is 0x47 with bit 7 set, so the 513-byte receive field accepted here is refused under
    // 0x47 just below.
    MsgChannelRegister(0xC7, &owner, nullptr, 0, &recvMid, 1);
    EXPECT_DEATH(MsgChannelRegister(0x47, &owner, nullptr, 0, &recvMid, 1),
                 AssertionRegex("cmdBytes && (cmdBytes <= maxFieldBytes)"));
    MsgSendDef sendMid = {MID, 2};
    EXPECT_DEATH(MsgChannelRegister(0x48, nullptr, &sendMid, 1, nullptr, 0),
                 AssertionRegex("cmdBytes && (cmdBytes <= maxFieldBytes)"));
    // Without an owner, bit 7 lifts the limit for sent fields: 513 bytes fail under 0x48 and pass
    // under 0x88.
    MsgChannelRegister(0x88, nullptr, &sendMid, 1, nullptr, 0);
    MsgChannelUnregister(0x47, &owner);
    MsgChannelUnregister(0xC7, &owner);
    MsgChannelUnregister(0x88, nullptr);
}
