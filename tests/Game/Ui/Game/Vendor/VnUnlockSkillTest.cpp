#include "Game/Ui/Game/Vendor/VnUnlockSkill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Vendor/VnProfessionButton.h"
#include "Game/Ui/Game/Vendor/VnRewardPoints.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// The skill unlock page over a stand-in skill list that keeps its entries and selection: the
// prices by skill, the profession buttons, the server's lists, and the unlock's round trip.

namespace {

// What the page has told its list. The header field counts the header messages and does not keep
// what they held.
struct StandInList {
    std::vector<VnSkillEntry> entries;
    VnSkillEntry selection{};
    uint32_t header = 0;
};
// The frame procedure is a plain function without an object, so it reaches the current test's list
// through this pointer.
StandInList* s_list = nullptr;

void StandInListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        // Clearing drops the selection too, so a page that asks for it after a new list gets an
        // empty entry.
        case VN_SKILL_LIST_MSG_CLEAR:
            s_list->entries.clear();
            s_list->selection = {};
            return;
        // The entry is copied, so the sender's own needs to last only for the call.
        case VN_SKILL_LIST_MSG_ADD: s_list->entries.push_back(*(const VnSkillEntry*)p1); return;
        // Looks at the skill id alone and ignores the flags, so an entry can be removed whatever
        // its state. Only the first match goes, and a skill that is not there changes nothing.
        case VN_SKILL_LIST_MSG_REMOVE: {
            const uint32_t skill = ((const VnSkillEntry*)p1)->skillId;
            auto& e = s_list->entries;
            auto it = std::find_if(e.begin(), e.end(), [&](const VnSkillEntry& x) { return x.skillId == skill; });
            if (it != e.end()) e.erase(it);
            return;
        }
        case VN_SKILL_LIST_MSG_GET_SELECTION: *(VnSkillEntry*)p2 = s_list->selection; return;
        // Here p1 is not a pointer but the skill id itself, and the count goes to p2.
        case VN_SKILL_LIST_MSG_GET_COPY_COUNT:
            *(uint32_t*)p2 =
                (uint32_t)std::count_if(s_list->entries.begin(), s_list->entries.end(),
                                        [&](const VnSkillEntry& x) { return x.skillId == (uint32_t)(uintptr_t)p1; });
            return;
        case VN_SKILL_LIST_MSG_SET_HEADER: ++s_list->header; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Finds the first skill from 1 up that has the wanted elite flag, taking only rows whose
// linkedSkill equals SKILLS. Like the hero search, a miss fails the test but still returns 1.
uint32_t FindSkill(bool elite) {
    for (uint32_t skill = 1; skill < SKILLS; ++skill) {
        const ConstSkill* row = ConstSkillGet(skill);
        if (row->linkedSkill == SKILLS && ((row->flags & SKILLFLAG_ELITE) != 0) == elite) return skill;
    }
    ADD_FAILURE() << "no such skill";
    return 1;
}

class VnUnlockSkillTest : public testing::Test {
protected:
    void SetUp() override {
        s_list = &m_list;
        VnSetSkillListProc(StandInListProc);
    }
    void TearDown() override {
        // The page goes first, while its list can still be sent messages that read s_list; only
        // then are the procedure and the pointer taken away.
        if (m_page) FrameDestroy(m_page);
        VnSetSkillListProc(nullptr);
        s_list = nullptr;
    }
    void Open() {
        // Filled on every Open, because one test opens the page twice.
        m_record = {CHAR_TRANSACTION_UNLOCK_SKILL, 9, 0, 1};
        m_page = FrameCreate(0, 0, 4, VnUnlockSkillProc, &m_record, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    void Select(uint32_t skill, uint32_t flags) {
        m_list.selection = {skill, flags};
        FrameNotifyParent(Child(VN_UNLOCK_CHILD_LIST), VN_SKILL_LIST_NOTIFY_SELECTED, &m_list.selection, nullptr);
    }
    // Unlocked skills go in the first pair of count and pointer and locked ones in the second; the
    // page learns a skill's state only from the half it came in.
    void Lists(std::vector<uint32_t> unlocked, std::vector<uint32_t> locked,
               uint32_t kind = CHAR_TRANSACTION_UNLOCK_SKILL) {
        CharCliNoteValueLists note = {
            kind, {(uint32_t)unlocked.size(), unlocked.data(), (uint32_t)locked.size(), locked.data()}};
        FrameBroadcastMsg(UI_MSG_VENDOR_SKILL_LISTS, &note, nullptr);
    }
    bool CanUnlock() const { return FrameIsEnabled(Child(VN_UNLOCK_CHILD_UNLOCK)); }
    // Notifies the page directly, so the click arrives even when the button is disabled.
    void Click(uint32_t code) { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    uint32_t Checked(uint32_t code) const {
        uint32_t checked = 0;
        FrameSendMsg(Child(code), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        return checked;
    }

    VnTestKit m_k;
    StandInList m_list;
    VnServiceRecord m_record{};
    uint32_t m_page = 0;
};

}  // namespace

TEST(VnUnlockSkillRules, PricesByEliteFlag) {
    uint32_t kind = 0;
    EXPECT_EQ(VnUnlockSkillPrice(FindSkill(true), &kind), 3000u);
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(VnUnlockSkillPrice(FindSkill(false), &kind), 1000u);
    EXPECT_EQ(kind, 2u);
    EXPECT_EQ(VnProfessionButtonImage(0, false), 20u);
    EXPECT_EQ(VnProfessionButtonImage(11, true), 21u);
    EXPECT_EQ(VnProfessionButtonImage(9, false), 18u);
}

TEST_F(VnUnlockSkillTest, ThePlayersProfessionStartsCheckedAndAChoiceAsksTheServer) {
    g_fakeVn.profession = 10;
    Open();
    // The button codes do not follow the profession numbers at a fixed distance: profession 10 has
    // code 16, but profession 4 has code 11.
    EXPECT_EQ(Checked(16), 1u);  // profession 10's button
    EXPECT_EQ(m_list.header, 1u);
    FrameSendMsg(Child(11), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
    FrameNotifyParent(Child(11), CTL_BTN_NOTIFY_CHECKED, nullptr, nullptr);  // profession 4
    EXPECT_EQ(CallLogText(CallLogTake()), "DialogChoice(268697600)\n");      // 0x10000000 | 4 << 16
    EXPECT_EQ(m_list.header, 2u);
}

TEST_F(VnUnlockSkillTest, NoProfessionChecksNoButtonAndShowsNoHeader) {
    // Both values lie outside the professions that have a button, one below and one above.
    for (uint32_t profession : {0u, 11u}) {
        SCOPED_TRACE(profession);
        g_fakeVn.profession = profession;
        m_list.header = 0;
        Open();
        for (uint32_t code = VN_UNLOCK_CHILD_PROFESSION_FIRST; code <= VN_UNLOCK_CHILD_PROFESSION_LAST; ++code)
            EXPECT_EQ(Checked(code), 0u);
        EXPECT_EQ(m_list.header, 0u);
        // The page is destroyed within the loop so that each value gets a fresh one. The id is
        // then cleared so that TearDown does not destroy it a second time.
        FrameDestroy(m_page);
        m_page = 0;
    }
}

TEST_F(VnUnlockSkillTest, ServerListsAndAnUnlockInPlace) {
    const uint32_t locked = FindSkill(false), unlocked = FindSkill(true);
    Open();
    Lists({unlocked, SKILLS + 5}, {locked, 0});  // out-of-range ids are left out
    // Four ids were sent; SKILLS + 5 and 0 are dropped, which leaves one unlocked and one locked
    // entry in that order.
    ASSERT_EQ(m_list.entries.size(), 2u);
    EXPECT_EQ(m_list.entries[0].flags, VN_SKILL_ENTRY_UNLOCKED);
    EXPECT_EQ(m_list.entries[1].flags, VN_SKILL_ENTRY_LOCKED);
    Lists({}, {}, CHAR_TRANSACTION_UNLOCK_ITEM);  // another page's list
    EXPECT_EQ(m_list.entries.size(), 2u);

    // Another profession's skill changes nothing; the shown one moves to unlocked.
    const uint32_t other = FindSkill(false) + 1;
    FrameBroadcastMsg(UI_MSG_VENDOR_SKILL_UNLOCKED, (void*)&other, nullptr);
    EXPECT_EQ(m_list.entries.size(), 2u);
    FrameBroadcastMsg(UI_MSG_VENDOR_SKILL_UNLOCKED, (void*)&locked, nullptr);
    ASSERT_EQ(m_list.entries.size(), 2u);
    EXPECT_EQ(m_list.entries[1].skillId, locked);
    EXPECT_EQ(m_list.entries[1].flags, VN_SKILL_ENTRY_UNLOCKED);
}

TEST_F(VnUnlockSkillTest, PriceAndUnlockRoundTrip) {
    const uint32_t elite = FindSkill(true);
    g_fakeVn.points = 2999;
    Open();
    Lists({}, {elite});
    const uint32_t price = Child(VN_UNLOCK_CHILD_PRICE);
    EXPECT_FALSE(FrameIsShown(price));
    Select(elite, 0);
    EXPECT_TRUE(FrameIsShown(price));
    EXPECT_EQ(VnCodedText(FrameGetChild(price, REWARD_POINTS_CHILD_TEXT)), "1081{3000}");
    EXPECT_FALSE(CanUnlock());  // one point short
    g_fakeVn.points = 3000;
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)11, nullptr);
    EXPECT_TRUE(CanUnlock());

    // An unlocked selection shows no price and cannot be unlocked.
    Select(elite, VN_SKILL_ENTRY_UNLOCKED);
    EXPECT_FALSE(FrameIsShown(price));
    EXPECT_FALSE(CanUnlock());
    // Back to the locked state, since the click below needs a selection that can be bought.
    Select(elite, 0);

    Click(VN_UNLOCK_CHILD_UNLOCK);
    // The skill is added in the low bits, while a profession's choice uses the bits from 16 up, so
    // the two kinds of choice stay apart under the same leading value.
    EXPECT_EQ(CallLogText(CallLogTake()), "DialogChoice(" + std::to_string(0x10000000 + elite) + ")\n");
    EXPECT_FALSE(CanUnlock());
    // A refusal re-enables the page and shows its error box; a result of another kind is not ours.
    const uint32_t otherFailure[2] = {CHAR_TRANSACTION_UNLOCK_ITEM, 5};
    // The unlock is still pending afterwards, so the button must stay disabled.
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)otherFailure, nullptr);
    EXPECT_FALSE(CanUnlock());
    const uint32_t failure[2] = {CHAR_TRANSACTION_UNLOCK_SKILL, 5};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failure, nullptr);
    EXPECT_TRUE(CanUnlock());
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",3,1085{},modeless)\n");

    Click(VN_UNLOCK_CHILD_UNLOCK);
    // Drops the second request's choice, so that the sound is the only call left to compare.
    CallLogTake();
    const uint32_t done[1] = {CHAR_TRANSACTION_UNLOCK_SKILL};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "Sound(144759)\n");
    EXPECT_TRUE(CanUnlock());  // until the server reports the skill unlocked
}

TEST_F(VnUnlockSkillTest, AListReplacedUnderTheButtonSendsNothing) {
    const uint32_t skill = FindSkill(false);
    g_fakeVn.points = 5000;
    Open();
    Lists({}, {skill});
    Select(skill, 0);
    ASSERT_TRUE(CanUnlock());
    // Changed without a notification, so the page does not know and its button is still enabled.
    // The click must therefore ask the list again and not rely on the entry it was last told
    // about.
    m_list.selection = {};  // the server's new list cleared the selection
    Click(VN_UNLOCK_CHILD_UNLOCK);
    EXPECT_TRUE(CallLogTake().empty());
    // Finding nothing selected, the page sends no choice and also brings its button up to date.
    EXPECT_FALSE(CanUnlock());
}
