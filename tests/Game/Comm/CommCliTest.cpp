// The comm client: the ring of sent texts and the server's forward requests, chat lines with
// players' names, the result texts and the cinematic skip.
#include "Game/Comm/CommCli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Cinematic/CiMsg.h"
#include "Game/Msg/GameMsg.h"
#include "support/CallLog.h"
#include "support/FakeGameMsg.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeCiCli.h"
#include "support/fakes/FakeCommNeighbours.h"
#include "support/fakes/FakeSocialNeighbours.h"

namespace {

using Calls = std::vector<std::string>;

class CommCliTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The comma expression runs when the static is first initialised, so both tables are
        // registered once per process even if gtest sets up the suite again, as it does with
        // --gtest_repeat.
        static bool registered = (GameMsgRegister(CommCliGetMsgTable()), GameMsgRegister(CiMsgGetMsgTable()), true);
        (void)registered;
    }
    void SetUp() override {
        // The context that was current is kept so that TearDown can put it back after destroying
        // the test's own.
        m_previous = PropContextGet();
        PropContextSet(m_context);
        CommCliReset();
        // Messages the client sends end up in m_conn, where the tests read them with Sent().
        g_fakeSocial.gameConn = m_conn.Conn();
        CallLogTake();
    }
    void TearDown() override {
        // The reset has to come while the test's context is still current. Clearing g_fakeSocial
        // drops its pointer to this fixture's connection and any onNote callback that captured a
        // test's locals.
        CommCliReset();
        g_fakeSocial = {};
        g_fakeComm = {};
        g_fakeCiCli = {};
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

    PropContext* m_previous = nullptr;
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    FakeGameConn m_conn;
};

TEST_F(CommCliTest, TheSeventeenthTextTakesTheFirstSlot) {
    // The texts run from "line b" (i = 1) to "line r" (i = 17). Sixteen fill the ring, then "line
    // r" replaces "line b" in slot 0, while slot 1 still holds "line c".
    for (int i = 1; i <= 17; ++i) CommCliSendText(std::u16string(u"line " + std::u16string(1, u'a' + i)).c_str(), 0);
    ASSERT_TRUE(m_conn.Receive(0x106, {0u}));
    ASSERT_TRUE(m_conn.Receive(0x106, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x106, {16u}));  // past the ring: nothing
    EXPECT_EQ(CallLogTake(), (Calls{"Forward(line r)", "Forward(line c)"}));
    CommCliFreeTexts();
    ASSERT_TRUE(m_conn.Receive(0x106, {1u}));  // freed: nothing
    EXPECT_EQ(CallLogTake(), Calls{});
    // The index stays where it was: the next text lands in slot 1.
    CommCliSendText(u"after", 0);
    ASSERT_TRUE(m_conn.Receive(0x106, {1u}));
    EXPECT_EQ(CallLogTake(), Calls{"Forward(after)"});
}

TEST_F(CommCliTest, ALineGoesOutCutTo137Units) {
    std::u16string text(200, u'x');
    text[0] = u'!';
    CommCliSendText(text.c_str(), 77);
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x64u);
    EXPECT_EQ(sent[0].U32(0), 77u);
    // Of the 200 units only the first 137 are sent; the second argument, 77, travels unchanged in
    // the field before the text.
    EXPECT_EQ(sent[0].Text(1), text.substr(0, 137));
    // The ring keeps the whole text for forwarding.
    ASSERT_TRUE(m_conn.Receive(0x106, {0u}));
    EXPECT_EQ(CallLogTake(), Calls{"Forward(!" + std::string(199, 'x') + ")"});
}

TEST_F(CommCliTest, ChatLinesShowPlayersByName) {
    g_fakeComm.playerNames[3] = u"Ann";
    std::string shown;
    g_fakeSocial.noteWords[0x1000007F] = 1;
    // The callback writes to a local of this test, so it must not be called after the test
    // returns.
    g_fakeSocial.onNote = [&](uint32_t code, void* payload) {
        if (code == 0x1000007F) shown = FrameTestReadableText(((CommCliChatLine*)payload)->codedText);
    };
    // The text carries player number 3, not a name. The name comes from playerNames[3], which is
    // why the readable form shows "Ann" inside the nested text 8.
    CommCliShowCodedMessage(10, TextCodeFormat(1645, TEXT_PARAM_FILTER1, 3u, TEXT_PARAM_STR2, u"hi", TEXT_PARAM_END));
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x1000007f,10)"});
    EXPECT_EQ(shown, "1645{8{\"Ann\"},\"hi\"}");
}

TEST_F(CommCliTest, AServersInvalidTextIsDroppedButTheProgramsOwnIsFatal) {
    const char16_t bad[] = {0x20, 0};  // literal text without a text id
    {
        CLogCapture log;
        EXPECT_FALSE(CommCliShowServerMessage(10, bad));
        EXPECT_TRUE(log.Contains("CommCliShowServerMessage"));
    }
    EXPECT_EQ(CallLogTake(), Calls{});
    // The death test runs the call in a child process, so this process and its call log go on
    // unaffected.
    EXPECT_DEATH(CommCliShowCodedMessage(10, bad), "TextValidateCoded");
}

TEST_F(CommCliTest, ResultCodesMapToTheirTexts) {
    // Several codes share a text, such as 2 and 118 with 1646. Codes 3 and 124 directly follow the
    // mapped codes 2 and 123 and must give 1272, as 0 does, which catches a range that reaches one
    // code too far.
    const uint32_t cases[][2] = {{2, 1646},   {118, 1646}, {21, 501},  {23, 501},  {28, 715},   {31, 1275},
                                 {36, 499},   {37, 500},   {44, 1268}, {52, 1922}, {53, 1920},  {54, 1921},
                                 {55, 1918},  {65, 1924},  {91, 502},  {117, 1919}, {123, 1294}, {0, 1272},
                                 {3, 1272},   {124, 1272}};
    for (const auto& c : cases) EXPECT_EQ(CommCliGetResultText(c[0]), c[1]) << c[0];
}

TEST_F(CommCliTest, TheSkipRequestGoesOutOnlyWhileAScriptIsLoaded) {
    CommCliSkipCinematic();
    EXPECT_TRUE(m_conn.Sent().empty());
    // Only the fake's active flag changes between the two calls, so it alone decides whether the
    // request is sent.
    g_fakeCiCli.active = 1;
    CommCliSkipCinematic();
    std::vector<FakeGameMessage> sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x63u);
    EXPECT_EQ(sent[0].wire.size(), 2u);  // the id alone
}

}  // namespace
