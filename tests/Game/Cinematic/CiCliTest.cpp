/*
 * Sends protocol messages through a fake connection and checks the answer, the log and
 * CiCliIsActive. The fixture registers the module slots and message tables once for the suite,
 * then makes a property context and a log capture for each test. One table of messages serves two
 * tests: first its rows arrive with no script and must be logged and dropped, then the same rows
 * arrive after a script exists. The last test fills the script data to its bound and adds one more
 * byte.
 */
#include "Game/Cinematic/Cli/CiCli.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Game/Modules/GameModules.h"
#include "support/FakeGameMsg.h"
#include "support/LogCapture.h"

// The cinematic client's order rules, through the cinematic protocol's stubs and the real
// modules on a connection without a socket: a message that needs a script is dropped
// without one (logged; the connection stays), and takes effect with one.

namespace {

class CiCliTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        GameModulesRegisterSlots();
        GameModulesRegisterTables();
    }
    // gtest builds a new fixture for each test, so the member initialiser has made the context
    // before it becomes current here.
    void SetUp() override { PropContextSet(m_context); }
    void TearDown() override { PropContextDestroy(m_context); }

    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    CLogCapture m_log;
};

struct NeedsScriptCase {
    uint32_t id;
    FakeGameFields fields;
    const char* logged;
};

// The value in each logged text is the message's first field: 9 for {9, 4, "Ann"}, and 0 where the
// message has no fields.
const NeedsScriptCase NEEDS_SCRIPT[] = {
    {0x100, {3u}, "2 CiCliOnPlayTrack: no cinematic script is loaded (value 3)"},
    {0x102, {9u, 4u, u"Ann"}, "2 CiCliOnBindCharacter: no cinematic script is loaded (value 9)"},
    {0x103, {}, "2 CiCliOnStartScript: no cinematic script is loaded (value 0)"},
    {0x105, {}, "2 CiCliOnEnd: no cinematic script is loaded (value 0)"},
};

TEST_F(CiCliTest, AMessageThatNeedsAScriptIsDroppedWithoutOne) {
    for (const NeedsScriptCase& c : NEEDS_SCRIPT) {
        SCOPED_TRACE(c.logged);
        FakeGameConn conn;
        EXPECT_TRUE(conn.Receive(c.id, c.fields));
        EXPECT_TRUE(m_log.Contains(c.logged));
        EXPECT_EQ(CiCliIsActive(), 0u);
    }
}

struct StartCase {
    const char* name;
    std::vector<std::pair<uint32_t, FakeGameFields>> messages;
};

const StartCase STARTS[] = {
    {"script data in pieces", {{0x104, {FakeGameBytes("\x01\x0a")}}, {0x104, {FakeGameBytes("")}}}},
    {"a blank start", {{0x101, {0u}}}},
};

TEST_F(CiCliTest, AScriptFromItsPiecesOrABlankStartTakesTheMessagesThatNeedOne) {
    for (const StartCase& c : STARTS) {
        SCOPED_TRACE(c.name);
        FakeGameConn conn;
        for (const auto& [id, fields] : c.messages) ASSERT_TRUE(conn.Receive(id, fields));
        EXPECT_EQ(CiCliIsActive(), 1u);
        // Rows go in table order, so the end message 0x105 comes after the others have used the
        // script.
        for (const NeedsScriptCase& needs : NEEDS_SCRIPT) EXPECT_TRUE(conn.Receive(needs.id, needs.fields)) << needs.id;
        // The first piece of the next script ends the cinematic that runs.
        EXPECT_TRUE(conn.Receive(0x104, {FakeGameBytes("\x01")}));
        EXPECT_EQ(CiCliIsActive(), 0u);
        // Both cases run in the fixture's one context, so the client is reset before the next case
        // starts.
        CiCliReset();
    }
}

TEST_F(CiCliTest, ScriptDataStopsAtItsBound) {
    FakeGameConn conn;
    FakeGameValue piece = FakeGameBytes(std::string(1024, '\x5a'));
    // 1048576 / 1024 gives 1024 full pieces, which reach the bound exactly; the single byte after
    // them is the first to pass it.
    for (uint32_t i = 0; i < CI_CLI_SCRIPT_MAX_BYTES / 1024; ++i) ASSERT_TRUE(conn.Receive(0x104, {piece})) << i;
    EXPECT_TRUE(conn.Receive(0x104, {FakeGameBytes("\x01")}));
    EXPECT_TRUE(m_log.Contains("2 CiCliOnScriptData: 1 more bytes after 1048576 pass the script bound; dropped"));
}

}  // namespace
