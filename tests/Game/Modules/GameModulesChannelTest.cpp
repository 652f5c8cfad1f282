/*
 * Compares the modules' message tables and the formats of the whole channel with ids, counts and
 * layouts written out by hand. The first test reads each table through its getter and needs no
 * server; the second starts a fake server in a child process and looks up the formats it reports.
 * Ids are compared as sets, so their order in a table does not matter.
 */
#include "Game/Modules/GameModules.h"

#include <gtest/gtest.h>

#include <set>

#include "Engine/Agent/AgMsg.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/CharMsg.h"
#include "Game/Cinematic/CiMsg.h"
#include "Game/Comm/CommCli.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Net/Msg/MsgTypes.h"
#include "support/CallLog.h"
#include "support/FakeGameServer.h"
#include "support/InChild.h"

// The game-server channel as the game modules, the agent engine and the network client
// register it: which ids exist, which table owns them, how big their records are and how a
// few of them are laid out, with the layouts typed here from the protocol descriptions.

namespace {

using Ids = std::set<uint32_t>;

// The ids first..last, without `except`.
Ids Range(uint32_t first, uint32_t last, Ids except = {}) {
    Ids ids;
    // Both ends are included, so `last` must stay below the largest uint32_t or the loop would not
    // end. Range(0x0e, 0x62, {0x2d}) gives 85 ids less one, 84.
    for (uint32_t id = first; id <= last; ++id)
        if (!except.count(id)) ids.insert(id);
    return ids;
}

Ids Join(Ids a, const Ids& b) {
    // `a` is the function's own copy, so the caller's set stays as it was. Ids in both sets are
    // kept once.
    a.insert(b.begin(), b.end());
    return a;
}

// A template because send and receive definitions are different types; all it needs is that
// format[0] holds the message id.
template <typename Def>
Ids IdsOf(const Def* defs, uint32_t count) {
    Ids ids;
    for (uint32_t i = 0; i < count; ++i) ids.insert(defs[i].format[0]);
    return ids;
}

// The counts stand beside the id sets because a set would hide an id that a table holds twice.
struct TableCase {
    const GameMsgTable* (*table)();
    uint32_t sendCount;
    Ids send;
    uint32_t recvCount;
    Ids recv;
};

// Sending and receiving number their messages separately: 0x00 is in both columns of the trade
// row. Within one direction no two rows share an id. A row's count can be worked out from its
// ranges: CharMsg receives 0x30 to 0xfd, 206 ids, less the three left out, which gives 203.
const TableCase TABLES[] = {
    {TradeCliGetMsgTable, 8, Range(0x00, 0x07), 10, Range(0x00, 0x09)},
    {AcctCliGetMsgTable, 0, {}, 15, Range(0x0f, 0x1d)},
    {CharMsgGetMsgTable, 86, Join(Range(0x0e, 0x62, {0x2d}), {0xc0, 0xc1}), 203, Range(0x30, 0xfd, {0x4f, 0x55, 0x7f})},
    {CiMsgGetMsgTable, 1, {0x63}, 8, Range(0xfe, 0x105)},
    {CommCliGetMsgTable, 1, {0x64}, 1, {0x106}},
    {GadgetCliGetMsgTable, 0, {}, 15, Range(0x107, 0x115)},
    {GuildCliGetMsgTable, 13, Range(0xb3, 0xbf), 31, Range(0x116, 0x134)},
    {ItemCliGetMsgTable, 34, Range(0x65, 0x87, {0x76}), 56, Range(0x135, 0x16d, {0x14a})},
    {MissionCliGetMsgTable, 15, Range(0x88, 0x96), 68, Range(0x16e, 0x1b1)},
    {PartyCliGetMsgTable, 27, Range(0x98, 0xb2), 52, Range(0x1b2, 0x1e6, {0x1da})},
};

TEST(GameModulesChannel, EachTableHoldsItsCountOfMessagesInItsIdRanges) {
    for (const TableCase& c : TABLES) {
        const GameMsgTable* table = c.table();
        SCOPED_TRACE(CallLogUtf8(table->name));
        EXPECT_EQ(table->sendCount, c.sendCount);
        EXPECT_EQ(table->recvCount, c.recvCount);
        EXPECT_EQ(IdsOf(table->send, table->sendCount), c.send);
        EXPECT_EQ(IdsOf(table->recv, table->recvCount), c.recv);
    }
    // The agent engine hands its table out through four out parameters instead of a GameMsgTable,
    // so it has no row in TABLES. Its receive range 0x1e to 0x2f is 18 ids.
    const MsgSendDef* send;
    const MsgRecvDef* recv;
    uint32_t sendCount, recvCount;
    AgMsgGetTable(&send, &sendCount, &recv, &recvCount);
    EXPECT_EQ(IdsOf(send, sendCount), (Ids{0x0c, 0x0d}));
    EXPECT_EQ(recvCount, 18u);
    EXPECT_EQ(IdsOf(recv, recvCount), Range(0x1e, 0x2f));
}

// Field codes as the descriptions give them.
constexpr uint32_t U8 = 0x104, U16 = 0x204, U32 = 0x404, ID = 0x10, POS = 0x12, VAR = 0x06;

// The direction is part of the key, since the same id can mean one message to send and another to
// receive.
struct LayoutCase {
    bool send;
    std::vector<uint32_t> format;  // id first
};

const LayoutCase LAYOUTS[] = {
    {false, {0x02, U8, U32}},  // trade
    {true, {0x05, U32, U8}},
    {false, {0x19, U16, U8, 0x400c, U32}},                               // account: an unlock and up to 64 codes
    {false, {0x49, U32, POS, U16, U16, U32, 0x817, 0x817, 0x817, U16}},  // character
    {false, {0x89, U8, 0x03, POS}},
    {true, {0x4d, U8, U32, 0x102b, VAR, 0x100b, VAR, U32, 0x102b, VAR, 0x100b, VAR}},
    {false, {0x102, U32, U16, 0x5017}},  // cinematic
    {false, {0x104, 0x4000b, VAR}},
    {true, {0x64, U32, 0x8a17}},                                                     // communication
    {false, {0x107, ID, U32, U32, U8, 0x2017}},                                      // gadget
    {false, {0x11a, U16, U8, U8, U32, 0x2017, 0x617, U8, U8, U8, U8, U8, U16, U8}},  // guild
    {true, {0xbf, U32, U8, 0x2017}},
    {false, {0x15c, U16, 0x70c, U8, U16, U8, U16, U16, U16, U16}},  // item
    {true, {0x86, U16, U16, 0x41b, VAR, U8, U8, U8}},
    {false, {0x195, U32, 0x50, 0x50, U16, U8, U8, 0x805}},  // mission
    {true, {0x8b, 0x1417, 0x805, U32}},
    {false, {0x1d7, 0x101b, VAR, 0x100c, U32, U32, U32}},  // party
    {true, {0xb1, U16, U8, U16, U8, U8}},
    {false, {0x20, U32, U32, U8,  U8,  0x12, U16, 0x2,  U8,  0x21, 0x1,  U32,
             U32,  U32, U32, U32, U32, U32,  0x2, 0x12, U16, U32,  0x12, U16}},  // agent
    {false, {0x2e, U32, U32, U32}},
};

// The whole channel also holds ids that neither TABLES nor the agent engine's table has: 0x08 to
// 0x0b to send and 0x0a to 0x0e to receive. They are the network client's own part, which is why
// the ranges here run on without those gaps.
TEST(GameModulesChannel, TheChannelHasEveryIdItsTablesGiveWithTheirLayouts) {
    EXPECT_IN_CHILD({
        FakeGameServer server;  // the network client registers its own part of the channel
        const FakeGameFormats& formats = server.Formats();
        std::vector<uint32_t> send = formats.SendIds(), recv = formats.RecvIds();
        EXPECT_EQ(Ids(send.begin(), send.end()), Range(0x00, 0xc1, {0x2d, 0x76, 0x97}));
        EXPECT_EQ(Ids(recv.begin(), recv.end()), Range(0x00, 0x1e6, {0x4f, 0x55, 0x7f, 0x14a, 0x1da}));

        // The records of the client's system report and of the character's item offer.
        for (auto [id, bytes] : {std::pair{0x0au, 240u}, {0x0bu, 324u}, {0x4au, 152u}}) {
            // The lookup gives a pointer that the next line dereferences, so a null one has to end
            // the test here.
            ASSERT_TRUE(formats.Send(id));
            EXPECT_EQ(FakeGameFormats::RecordBytes(*formats.Send(id)), bytes) << id;
        }
        for (const LayoutCase& c : LAYOUTS) {
            SCOPED_TRACE(c.format[0]);
            const std::vector<uint32_t>* format = c.send ? formats.Send(c.format[0]) : formats.Recv(c.format[0]);
            ASSERT_TRUE(format);
            // Compares the id, the number of fields and their order in one go, because the id is
            // the first element on both sides.
            EXPECT_EQ(*format, c.format);
        }
    });
}

}  // namespace
