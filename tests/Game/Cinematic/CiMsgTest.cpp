#include "Game/Cinematic/CiMsg.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/fakes/FakeCiCli.h"

// The cinematic protocol's stubs against the recording cinematic client: each message's
// fields, read by the real parser from the wire, reach the client's handler as they were
// sent, and the client's answer is the connection's.

namespace {

class CiMsgTest : public testing::Test {
protected:
    static void SetUpTestSuite() { GameMsgRegister(CiMsgGetMsgTable()); }
    void SetUp() override {
        g_fakeCiCli = {};
        CallLogTake();
    }
};

struct StubCase {
    uint32_t id;
    FakeGameFields fields;
    std::string call;
};

const std::u16string LONGEST_NAME(79, u'n');  // the field holds fewer than 80 units

const StubCase STUBS[] = {
    {0xfe, {}, "CiCliOnCameraStop()"},
    {0xff, {3u, 255u}, "CiCliOnSkipCount(3,255)"},
    {0x100, {7u}, "CiCliOnPlayTrack(7)"},
    {0x101, {1u}, "CiCliOnStartBlank(1)"},
    {0x102, {0x01020304u, 0xffffu, u"Ann"}, "CiCliOnBindCharacter(16909060,65535,Ann)"},
    {0x102, {1u, 2u, LONGEST_NAME}, "CiCliOnBindCharacter(1,2," + std::string(79, 'n') + ")"},
    {0x103, {}, "CiCliOnStartScript()"},
    {0x104, {FakeGameBytes(std::string("\x01\x00\xff", 3))}, "CiCliOnScriptData(3,[0100ff])"},
    {0x104, {FakeGameBytes("")}, "CiCliOnScriptData(0,[])"},
    {0x105, {}, "CiCliOnEnd()"},
};

TEST_F(CiMsgTest, EachMessageReachesItsHandlerWithItsFields) {
    for (const StubCase& c : STUBS) {
        SCOPED_TRACE(c.call);
        FakeGameConn conn;
        EXPECT_TRUE(conn.Receive(c.id, c.fields));
        EXPECT_EQ(CallLogTake(), std::vector<std::string>{c.call});
    }
}

TEST_F(CiMsgTest, AMessageTheClientRefusesFailsTheConnection) {
    FakeGameConn conn;
    g_fakeCiCli.answer = false;
    EXPECT_FALSE(conn.Receive(0x105, {}));
    // Nothing after it is parsed.
    g_fakeCiCli.answer = true;
    EXPECT_FALSE(conn.Receive(0xfe, {}));
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"CiCliOnEnd()"});
}

}  // namespace
