#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSlider.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The tabard page with a stand-in doll that keeps what it was told: its two modes, the random
// and the current design, Accept's rule and the purchase's round trip; the colour and emblem
// editors it drives.

namespace {

using Design = std::array<uint32_t, VN_TABARD_WORDS>;

std::vector<Design> s_worn;          // every design the doll was dressed in
std::vector<uint32_t> s_poses;       // every framing kind
std::vector<uint32_t> s_closeNotes;  // who asked the parent to close

// Copies the design out of p1, since the words belong to the sender. The two doll messages end
// here, and whatever else arrives goes on to FrameDefProc.
void StandInDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == VN_DOLL_MSG_SET_TABARD && p1) {
        Design d;
        std::copy((const uint32_t*)p1, (const uint32_t*)p1 + VN_TABARD_WORDS, d.begin());
        s_worn.push_back(d);
        return;
    }
    if (hdr->msgId == VN_DOLL_MSG_POSE && p1) {
        s_poses.push_back(((const VnDollPose*)p1)->kind);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// Records the child code of whichever child sent the close notice. Open creates the page with code
// 4, which is why the tests expect a 4 here. The notice still goes on to FrameDefProc.
void StandInParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && p1 && ((const FrameNotifyMsg*)p1)->notifyId == VN_PAGE_NOTIFY_CLOSE)
        s_closeNotes.push_back(((const FrameNotifyMsg*)p1)->childCode);
    FrameDefProc(hdr, p1, p2);
}

class VnGuildTabardPageTest : public testing::Test {
protected:
    void SetUp() override {
        const VnTabardControls controls = {StandInDollProc, nullptr};
        VnSetTabardControls(&controls);
        s_worn.clear();
        s_poses.clear();
        s_closeNotes.clear();
        // A fixed seed makes the random designs the same on each run, so the check that two rolls
        // differ cannot fail by chance on some runs.
        RandSeed(7, 11);
        // These values let a purchase through: a non-zero guild, rank 5 and 2000 gold against the
        // record's price of 1500. A test then breaks one condition at a time.
        g_fakeVn.guildId = 3;
        g_fakeVn.guildRank = 5;
        g_fakeVn.gold = 2000;
    }
    void TearDown() override {
        // m_parent is 0 when a test never called Open or destroyed the frames itself. Destroying
        // the parent is enough for the page, which is its child.
        if (m_parent) FrameDestroy(m_parent);
        VnSetTabardControls(nullptr);
    }
    // Set the knobs before calling this, as the page takes its first design while it is created.
    // The call log is emptied last, so later checks see only what happened after opening.
    void Open() {
        m_parent = FrameCreate(0, 0, 3, StandInParentProc, nullptr, nullptr);
        m_page = FrameCreate(m_parent, 0, 4, VnGuildTabardProc, &m_record, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    // Sends the button's click notice to its parent without any mouse input. The helper does not
    // look at the enabled state, so a test can also click a disabled Accept.
    void Click(uint32_t code) { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    bool CanBuy() const { return FrameIsEnabled(Child(VN_TABARD_CHILD_ACCEPT)); }
    // Gives an all-zero design when the doll was never dressed, so tests check the size of s_worn
    // as well.
    Design Worn() const { return s_worn.empty() ? Design{} : s_worn.back(); }
    void Broadcast(uint32_t msg, const void* payload = nullptr) { FrameBroadcastMsg(msg, (void*)payload, nullptr); }

    VnTestKit m_k;
    // The third value, 1500, is the price: it turns up in the BuyTabard call, and 1499 gold is one
    // too few.
    VnServiceRecord m_record = {CHAR_TRANSACTION_GUILD_TABARD, 9, 1500, 1};
    uint32_t m_parent = 0, m_page = 0;
};

}  // namespace

TEST_F(VnGuildTabardPageTest, TheCurrentCapeIsWornAndCannotBeBoughtUnchanged) {
    // The words are three colours, then pattern 4, variant 17, emblem 33 and flags 2. Word 1 is
    // the pattern's colour and word 2 the emblem's.
    g_fakeVn.cape = {0x18, 0x2F, 0x93, 4, 17, 33, 2};
    Open();
    EXPECT_EQ(s_worn.size(), 1u);
    EXPECT_EQ(Worn(), (Design{0x18, 0x2F, 0x93, 4, 17, 33, 2}));
    EXPECT_EQ(s_poses, std::vector<uint32_t>{1});
    EXPECT_FALSE(CanBuy());
    // The editors start from the cape: one step of the pattern changes only the variant.
    g_fakeVn.capeFlags = 2;
    FrameNotifyParent(FrameGetChild(Child(VN_TABARD_CHILD_PATTERN), VN_TABARD_PATTERN_CHILD_RIGHT), CTL_BTN_NOTIFY_CLICK,
                      nullptr, nullptr);
    // Word 4 goes from 17 to 18 while the last word stays 2, the value put in capeFlags, so the
    // variant alone turns Accept on.
    EXPECT_EQ(Worn(), (Design{0x18, 0x2F, 0x93, 4, 18, 33, 2}));
    EXPECT_TRUE(CanBuy());
    FrameNotifyParent(FrameGetChild(Child(VN_TABARD_CHILD_PATTERN), VN_TABARD_PATTERN_CHILD_LEFT), CTL_BTN_NOTIFY_CLICK,
                      nullptr, nullptr);
    EXPECT_FALSE(CanBuy());  // back to the cape
    // Zoom is a toggle: the page opens with framing kind 1, the first click poses the doll with 6
    // and the second returns it to 1.
    Click(VN_TABARD_CHILD_ZOOM);
    Click(VN_TABARD_CHILD_ZOOM);
    EXPECT_EQ(s_poses, (std::vector<uint32_t>{1, 6, 1}));
}

// Without a cape, or with one the editors cannot show, the design starts at random and
// Accept follows the rank, the gold and the guild alone.
TEST_F(VnGuildTabardPageTest, WithoutAUsableCapeTheDesignStartsAtRandom) {
    // No cape at all, emblem 172 where 171 is the last, and colour 256 where 255 is the highest.
    const std::vector<uint32_t> capes[] = {{}, {0, 0, 0, 0, 0, 172, 0}, {256, 0, 0, 0, 0, 0, 0}};
    for (const std::vector<uint32_t>& cape : capes) {
        SCOPED_TRACE(cape.size());
        g_fakeVn.cape = cape;
        // Each pass opens a new page that dresses the doll once, so designs from the pass before
        // must go or the size check would fail.
        s_worn.clear();
        Open();
        ASSERT_EQ(s_worn.size(), 1u);
        const Design d = Worn();
        EXPECT_TRUE(VnGuildTabardCapeValid(d.data()));
        EXPECT_TRUE(CanBuy());
        // Changing a knob tells the page nothing; Accept follows only once the notice is
        // broadcast. Rank 4 is one below the rank needed.
        g_fakeVn.guildRank = 4;
        Broadcast(UI_MSG_VENDOR_GUILD_RANK);
        EXPECT_FALSE(CanBuy());
        // The rank is restored without a rank notice. Accept can only come back below if the gold
        // notice makes the page read the rank again too.
        g_fakeVn.guildRank = 5;
        g_fakeVn.gold = 1499;
        Broadcast(UI_MSG_VENDOR_GOLD_CHANGED);
        EXPECT_FALSE(CanBuy());
        g_fakeVn.gold = 2000;
        Broadcast(UI_MSG_VENDOR_GOLD_CHANGED);
        EXPECT_TRUE(CanBuy());
        Click(VN_TABARD_CHILD_RANDOM);
        EXPECT_EQ(s_worn.size(), 2u);
        EXPECT_NE(Worn(), d);
        // The next pass opens its own frames, and the zero keeps TearDown from destroying this
        // parent a second time.
        FrameDestroy(m_parent);
        m_parent = 0;
    }
}

TEST_F(VnGuildTabardPageTest, APurchaseRoundTrip) {
    g_fakeVn.cape = {1, 2, 3, 4, 5, 6, 7};
    Open();
    // The page opens on the guild's own cape, which cannot be bought unchanged, so the design has
    // to differ before Accept works.
    Click(VN_TABARD_CHILD_RANDOM);
    const Design d = Worn();
    Click(VN_TABARD_CHILD_ACCEPT);
    std::string words;
    // Joins the words with commas, as in 1,2,3, to match how the call log prints the design.
    for (uint32_t w : d) words += (words.empty() ? "" : ",") + std::to_string(w);
    EXPECT_EQ(CallLogText(CallLogTake()), "BuyTabard(1500,[" + words + "])\n");
    EXPECT_FALSE(CanBuy());
    g_fakeVn.gold = 90000;  // a gold change while pending sends no second fee
    Broadcast(UI_MSG_VENDOR_GOLD_CHANGED);
    EXPECT_FALSE(CanBuy());
    // This click arrives while the first purchase is still pending and must not log a second
    // BuyTabard.
    Click(VN_TABARD_CHILD_ACCEPT);
    EXPECT_EQ(CallLogText(CallLogTake()), "");

    // A failure's box has a code of its own (the help text is child 0) and replaces the last.
    const uint32_t failure[2] = {CHAR_TRANSACTION_GUILD_TABARD, 3};
    // The payload names the service and then the error; error 3 shows as text 1083. The failure
    // ends the pending state, so Accept is enabled again.
    Broadcast(UI_MSG_VENDOR_TRANSACTION_FAILED, failure);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",10,1083{},modeless)\n");
    EXPECT_NE(Child(VN_TABARD_CHILD_HELP), 0u);
    EXPECT_TRUE(CanBuy());
    Broadcast(UI_MSG_VENDOR_TRANSACTION_FAILED, failure);  // nothing pending
    EXPECT_EQ(CallLogText(CallLogTake()), "");

    // Buys again so that a purchase is pending when the done notices arrive.
    Click(VN_TABARD_CHILD_ACCEPT);
    CallLogTake();
    const uint32_t other[1] = {CHAR_TRANSACTION_GUILD_REGISTER};
    // A done notice for another service must not close the page; only the tabard's own does.
    Broadcast(UI_MSG_VENDOR_TRANSACTION_DONE, other);
    EXPECT_TRUE(s_closeNotes.empty());
    const uint32_t done[1] = {CHAR_TRANSACTION_GUILD_TABARD};
    Broadcast(UI_MSG_VENDOR_TRANSACTION_DONE, done);
    EXPECT_EQ(s_closeNotes, std::vector<uint32_t>{4});
}

TEST_F(VnGuildTabardPageTest, JoiningAndLeavingAGuildRebuildThePage) {
    g_fakeVn.guildId = 0;
    Open();
    EXPECT_EQ(VnCodedText(Child(VN_TABARD_CHILD_HELP)), "1037{}");
    EXPECT_NE(Child(VN_TABARD_CHILD_CANCEL), 0u);
    EXPECT_EQ(Child(VN_TABARD_CHILD_ACCEPT), 0u);
    // Neither notice may add an Accept button to the guildless page: the first finds no button to
    // update, the second reports a departure that changes nothing.
    Broadcast(UI_MSG_VENDOR_GOLD_CHANGED);
    Broadcast(UI_MSG_VENDOR_GUILD_LEFT);
    EXPECT_EQ(Child(VN_TABARD_CHILD_ACCEPT), 0u);
    g_fakeVn.guildId = 3;
    Broadcast(UI_MSG_VENDOR_GUILD_JOINED);
    EXPECT_EQ(VnCodedText(Child(VN_TABARD_CHILD_HELP)), "1027{}");
    EXPECT_TRUE(CanBuy());
    // The count of one covers the whole test so far: the guildless page never dressed the doll,
    // and the full page did so once.
    EXPECT_EQ(s_worn.size(), 1u);
    Broadcast(UI_MSG_VENDOR_GUILD_JOINED);  // already full
    EXPECT_EQ(s_worn.size(), 1u);
    g_fakeVn.guildId = 0;
    Broadcast(UI_MSG_VENDOR_GUILD_LEFT);
    EXPECT_EQ(VnCodedText(Child(VN_TABARD_CHILD_HELP)), "1037{}");
    EXPECT_EQ(Child(VN_TABARD_CHILD_ACCEPT), 0u);
    Click(VN_TABARD_CHILD_CANCEL);
    EXPECT_EQ(s_closeNotes, std::vector<uint32_t>{4});
}

TEST_F(VnGuildTabardPageTest, TheColourEditorStartsOnTheEmblemsColour) {
    const uint32_t cape[VN_TABARD_WORDS] = {0x18, 0x2F, 0x93, 0, 0, 0, 0};
    const uint32_t editor = FrameCreate(0, 0, 4, VnGuildTabardColorProc, (void*)cape, nullptr);
    uint32_t checked = 0;
    FrameSendMsg(FrameGetChild(editor, VN_TABARD_COLOR_CHILD_EMBLEM), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);
    EXPECT_EQ(CtlSliderGetValue(FrameGetChild(editor, VN_TABARD_COLOR_CHILD_BRIGHTNESS)), 3);  // 0x93: brightness 3
    const uint32_t slider = FrameGetChild(editor, VN_TABARD_COLOR_CHILD_BRIGHTNESS);
    // The slider's 12 replaces the low four bits of the emblem's colour: 0x93 becomes 0x9C.
    FrameNotifyParent(slider, CTL_SLIDER_NOTIFY_CHANGE, (void*)12, nullptr);
    Design d{};
    FrameSendMsg(editor, VN_TABARD_EDITOR_MSG_WRITE, nullptr, d.data());
    EXPECT_EQ(d, (Design{0x18, 0x2F, 0x9C, 0, 0, 0, 0}));  // the emblem's colour is word 2
    // Choosing the pattern loads its colour, 0x2F, into the controls, so the slider moves to 15,
    // the low four bits.
    FrameNotifyParent(FrameGetChild(editor, VN_TABARD_COLOR_CHILD_PATTERN), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(CtlSliderGetValue(slider), 15);
    // The picked 5 replaces the high four bits, turning 0x2F into 0x5F. The emblem's 0x9C has to
    // survive the switch between the two colours.
    FrameNotifyParent(FrameGetChild(editor, VN_TABARD_COLOR_CHILD_PICK), VN_COLOR_PICK_NOTIFY_PICKED, (void*)5, nullptr);
    FrameSendMsg(editor, VN_TABARD_EDITOR_MSG_WRITE, nullptr, d.data());
    EXPECT_EQ(d, (Design{0x18, 0x5F, 0x9C, 0, 0, 0, 0}));
    FrameDestroy(editor);
}

TEST_F(VnGuildTabardPageTest, ARandomEmblemNeverRepeatsTheCurrentOne) {
    const uint32_t cape[VN_TABARD_WORDS] = {0, 0, 0, 0, 0, 171, 0};
    const uint32_t editor = FrameCreate(0, 0, 4, VnGuildTabardEmblemProc, (void*)cape, nullptr);
    EXPECT_EQ(VnGuildTabardEmblemGetSelected(editor), 171);
    // Each roll is compared with the one just before it, starting from 171, the last emblem. The
    // signed result lets the range check catch a negative selection.
    for (uint32_t i = 0; i < 400; ++i) {
        const int32_t before = VnGuildTabardEmblemGetSelected(editor);
        FrameSendMsg(editor, VN_TABARD_EDITOR_MSG_RANDOMIZE, nullptr, nullptr);
        const int32_t after = VnGuildTabardEmblemGetSelected(editor);
        ASSERT_NE(after, before);
        ASSERT_GE(after, 0);
        ASSERT_LT(after, 172);
    }
    FrameDestroy(editor);
}
