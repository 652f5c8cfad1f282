/*
 * Runs the registration page under a parent that counts its requests to close. The page shows a
 * form to a player without a guild and a membership text to one who has a guild, and swaps them
 * when the guild is left. Registering needs a valid name, a valid tag, enough gold and no founding
 * under way. Broadcasts bring gold changes, results and guild changes, while the call log shows
 * what was sent and which error boxes opened.
 */
#include "Game/Ui/Game/Vendor/VnGuildRegister.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/Pregame/UiNameCreator.h"
#include "VnTestKit.h"
#include "support/fakes/FakeUiNeighbours.h"

// The guild registration page under a recording parent, with the real name creators over the
// name rules of territory 0 (guild names 3 to 31 characters, tags 2 to 4): the fee against
// the gold, the founding's round trip and the member's view.

namespace {

// Goes into the offer record and the gold limits; the expected call log line spells it out as
// 100000, so the two must change together.
constexpr uint32_t FEE = 100000;

std::string MarkedUpCodedText(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextMlGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
}

class VnGuildRegisterTest : public testing::Test {
protected:
    void SetUp() override {
        // The page closes by notifying its parent, so it needs a real one. This parent only counts
        // the requests and leaves the page open, which lets a test go on checking it.
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        m_k.h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            if (((const FrameNotifyMsg*)p1)->notifyId == VN_PAGE_NOTIFY_CLOSE) ++m_closes;
        });
    }
    void TearDown() override { FrameDestroy(m_parent); }
    void Open() {
        m_page = FrameCreate(m_parent, 0, 4, VnGuildRegisterProc, &m_record, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    // The name and tag creators sit two levels down, on the page inside the form's view, and exist
    // only while the form does.
    uint32_t Creator(uint32_t code) const { return FrameGetChild(CtlViewGetPage(Child(VN_REGISTER_CHILD_FORM)), code); }
    void Type(uint32_t creatorCode, const std::u16string& text) {
        const uint32_t edit = FrameGetChild(Creator(creatorCode), UI_NAME_CREATOR_EDIT);
        CtlEditSetText(edit, text.c_str());
        FrameNotifyParent(edit, 7, nullptr, nullptr);
    }
    void Fill() {
        Type(VN_REGISTER_FORM_NAME, u"Lantern Keepers");
        Type(VN_REGISTER_FORM_TAG, u"LK");
    }
    bool CanRegister() const { return FrameIsEnabled(Child(VN_REGISTER_CHILD_REGISTER)); }
    void Click(uint32_t code) { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    // Sends a refusal of this page's own kind; the page acts on it only while a founding is
    // pending.
    void Fail(uint32_t code) {
        const uint32_t failure[2] = {CHAR_TRANSACTION_GUILD_REGISTER, code};
        FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failure, nullptr);
    }

    VnTestKit m_k;
    VnServiceRecord m_record{CHAR_TRANSACTION_GUILD_REGISTER, 9, FEE, 1};
    uint32_t m_parent = 0, m_page = 0, m_closes = 0;
};

}  // namespace

TEST_F(VnGuildRegisterTest, NameAndTagMustKeepTheirRulesAndTheGoldCoverTheFee) {
    // Gold exactly equal to the fee is enough, so in the table below only the name and tag decide.
    g_fakeVn.gold = FEE;
    Open();
    EXPECT_FALSE(CanRegister());
    const struct {
        std::u16string name, tag;
        bool valid;
    } cases[] = {
        {u"Lantern Keepers", u"LK", true},
        {u"A B", u"LKVE", true},                                 // name shortest, tag longest
        {u"Ab", u"LK", false},                                   // name too short
        {u"Lantern Keepers Of The Far Nort", u"LK", true},       // name longest
        {u"Lantern Keepers Of The Far North", u"LK", false},     // name too long
        {u"Lantern Keepers", u"L", false},                       // tag too short
        {u"Lantern Keepers", u"LKVEA", false},                   // tag too long
    };
    // The rows sit on both sides of the limits: a name of 31 characters passes and one of 32
    // fails, a tag of 4 passes and one of 5 fails.
    for (const auto& c : cases) {
        // Narrowing character by character is enough for the trace, as these names are plain
        // ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()) + "/" + std::string(c.tag.begin(), c.tag.end()));
        Type(VN_REGISTER_FORM_NAME, c.name);
        Type(VN_REGISTER_FORM_TAG, c.tag);
        EXPECT_EQ(CanRegister(), c.valid);
    }
    // The last row left a tag that is too long; with valid entries back in place, only the gold
    // can turn the button off.
    Fill();
    g_fakeVn.gold = FEE - 1;
    FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    EXPECT_FALSE(CanRegister());
    g_fakeVn.gold = FEE;
    FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    EXPECT_TRUE(CanRegister());
}

TEST_F(VnGuildRegisterTest, OneFoundingAtATimeAndItsRefusals) {
    g_fakeVn.gold = FEE;
    Open();
    Type(VN_REGISTER_FORM_NAME, u"Lantern Keepers");
    Type(VN_REGISTER_FORM_TAG, u"LK");
    Click(VN_REGISTER_CHILD_REGISTER);
    EXPECT_EQ(CallLogText(CallLogTake()), "RegisterGuild(100000,Lantern Keepers,LK)\n");
    // A gold rise while the founding is pending offers no second fee.
    g_fakeVn.gold = 2 * FEE;
    FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    EXPECT_FALSE(CanRegister());
    // Sent past the disabled button, so the page itself must refuse a second founding.
    Click(VN_REGISTER_CHILD_REGISTER);
    EXPECT_EQ(CallLogText(CallLogTake()), "");

    // The name taken: the entered name, quoted for the marked-up text.
    Fail(14);
    EXPECT_TRUE(CanRegister());
    EXPECT_EQ(CallLogText(CallLogTake()),
              "ErrorBox(" + std::to_string(m_page) + ",5,1034{\"<quote=15>Lantern Keepers\"},modeless)\n");
    Fail(2);  // nothing pending
    EXPECT_EQ(CallLogText(CallLogTake()), "");
    Click(VN_REGISTER_CHILD_REGISTER);
    CallLogTake();
    // Code 2 has a text that depends on the kind: a founding shows 1033, where a plain purchase
    // shows 1084.
    Fail(2);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",5,1033{},modeless)\n");

    // The refusal ended the pending state, so a new request must go out before a success is
    // accepted.
    Click(VN_REGISTER_CHILD_REGISTER);
    const uint32_t done[1] = {CHAR_TRANSACTION_GUILD_REGISTER};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    EXPECT_EQ(m_closes, 1u);
}

TEST_F(VnGuildRegisterTest, AMemberSeesTheGuildUntilLeavingIt) {
    g_fakeVn.guildId = 3;
    g_fakeVn.guildNames[3] = u"<b>Keepers";
    g_fakeVn.gold = FEE;
    Open();
    // For a member the form is not merely hidden: it does not exist, and its child id is 0.
    EXPECT_FALSE(Child(VN_REGISTER_CHILD_FORM));
    // The quote covers 10 characters, the three of the bold tag included, so the guild's name
    // cannot change the text's formatting.
    EXPECT_EQ(MarkedUpCodedText(Child(VN_REGISTER_CHILD_MEMBER)), "1032{\"<quote=10><b>Keepers\"}");
    g_fakeVn.guildId = 0;
    FrameBroadcastMsg(UI_MSG_VENDOR_GUILD_LEFT, nullptr, nullptr);
    EXPECT_FALSE(Child(VN_REGISTER_CHILD_MEMBER));
    ASSERT_TRUE(Child(VN_REGISTER_CHILD_FORM));
    // The form was only just created, so its fields start without a name or tag; filling them
    // shows that the new creators reach the button's rule.
    Fill();
    EXPECT_TRUE(CanRegister());
    // Joining a guild closes the page.
    FrameBroadcastMsg(UI_MSG_VENDOR_GUILD_JOINED, nullptr, nullptr);
    EXPECT_EQ(m_closes, 1u);
}
