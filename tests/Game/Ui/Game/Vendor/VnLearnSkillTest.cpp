#include "Game/Ui/Game/Vendor/VnLearnSkill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/Game/Vendor/VnUnlockSkill.h"
#include "VnTestKit.h"

// The skill trainer over a stand-in skill list that keeps its entries and selection, and knobs
// for the character (skill points, gold, known skills, a PvP map): which skills can be
// learned, the price by skills bought, the PvP versions and the learn's round trip.

namespace {

struct StandInList {
    std::vector<VnSkillEntry> entries;
    VnSkillEntry selection{};
};
// Points at the running fixture's list. SetUp sets it before a page exists, and TearDown clears it
// only after the page is destroyed, as the proc may be called until then.
StandInList* s_list = nullptr;

void StandInListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static std::vector<VnSkillEntry> none;
    auto& e = s_list ? s_list->entries : none;
    switch (hdr->msgId) {
        case VN_SKILL_LIST_MSG_ADD: e.push_back(*(const VnSkillEntry*)p1); return;
        case VN_SKILL_LIST_MSG_REMOVE: {
            const uint32_t skill = ((const VnSkillEntry*)p1)->skillId;
            // Matches by skill id alone and erases the first hit; an id that is not listed changes
            // nothing.
            auto it = std::find_if(e.begin(), e.end(), [&](const VnSkillEntry& x) { return x.skillId == skill; });
            if (it != e.end()) e.erase(it);
            return;
        }
        case VN_SKILL_LIST_MSG_GET_SELECTION: *(VnSkillEntry*)p2 = s_list->selection; return;
        // The skill id is the value of p1, and the number of entries with that id goes out through
        // p2.
        case VN_SKILL_LIST_MSG_GET_COPY_COUNT:
            *(uint32_t*)p2 = (uint32_t)std::count_if(
                e.begin(), e.end(), [&](const VnSkillEntry& x) { return x.skillId == (uint32_t)(uintptr_t)p1; });
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// A skill with a PvP version: {normal, version}.
std::pair<uint32_t, uint32_t> FindPvpPair() {
    for (uint32_t skill = 1; skill < SKILLS; ++skill) {
        const ConstSkill* row = ConstSkillGet(skill);
        // A linkedSkill below SKILLS means there is a linked row. Rows with bit 0x400000 are
        // passed over, so the first id of the pair comes from a row without it.
        if (row->linkedSkill < SKILLS && !(row->flags & 0x400000)) return {skill, row->linkedSkill};
    }
    ADD_FAILURE() << "no skill with a PvP version";
    // ADD_FAILURE does not stop the test, so an id still has to be returned.
    return {1, 1};
}

// Searches upwards from the id after the given one, so passing an earlier result yields a
// different skill. A linkedSkill equal to SKILLS means the row has no link.
uint32_t FindPlainSkill(uint32_t after) {
    for (uint32_t skill = after + 1; skill < SKILLS; ++skill) {
        const ConstSkill* row = ConstSkillGet(skill);
        if (row->linkedSkill == SKILLS && !(row->flags & 0x10)) return skill;
    }
    ADD_FAILURE() << "no plain skill";
    return 1;
}

class VnLearnSkillTest : public testing::Test {
protected:
    void SetUp() override {
        s_list = &m_list;
        VnSetSkillListProc(StandInListProc);
        g_fakeVn.gold = 500;
        g_fakeVn.stats[IVnReads::VN_STAT_SKILL_POINTS] = 1;
        g_fakeVn.stats[IVnReads::VN_STAT_SKILL_POINTS_EARNED] = 4;  // three bought
    }
    void TearDown() override {
        if (m_page) FrameDestroy(m_page);
        VnSetSkillListProc(nullptr);
        s_list = nullptr;
    }
    // The pairs are flat, a skill id followed by its flag, so the offer's count is half the size.
    // They are kept in m_pairs because the offer only points at them, and the argument is gone
    // when this returns.
    void Open(std::vector<uint32_t> pairs) {
        m_pairs = pairs;
        m_offer = {CHAR_TRANSACTION_LEARN_SKILL, 9, 0, 1, {(uint32_t)m_pairs.size() / 2}, m_pairs.data(), nullptr, 0};
        m_page = FrameCreate(0, 0, 4, VnLearnSkillProc, &m_offer, nullptr);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    // A skill that is not listed leaves the selection zeroed. It is stored before the notice goes
    // out, so the page finds it both in the payload and by asking the list.
    void Select(uint32_t skill) {
        m_list.selection = {};
        for (const VnSkillEntry& e : m_list.entries)
            if (e.skillId == skill) m_list.selection = e;
        FrameNotifyParent(Child(VN_LEARN_CHILD_LIST), VN_SKILL_LIST_NOTIFY_SELECTED, &m_list.selection, nullptr);
    }
    bool CanLearn() const { return FrameIsEnabled(Child(VN_LEARN_CHILD_ACCEPT)); }
    void Learn() { FrameNotifyParent(Child(VN_LEARN_CHILD_ACCEPT), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    std::string Cost() const {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(Child(VN_LEARN_CHILD_COST), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    }
    // Returns 0xFFFFFFFF for a skill that is not listed, which keeps it apart from 0, the flags of
    // a plain learnable entry.
    uint32_t Flags(uint32_t skill) const {
        for (const VnSkillEntry& e : m_list.entries)
            if (e.skillId == skill) return e.flags;
        return 0xFFFFFFFF;
    }

    VnTestKit m_k;
    StandInList m_list;
    std::vector<uint32_t> m_pairs;
    CharCliNoteCombat m_offer{};
    uint32_t m_page = 0;
};

}  // namespace

TEST_F(VnLearnSkillTest, AKnownSkillStaysDisabledAndThePriceFollowsTheSkillsBought) {
    const uint32_t fresh = FindPlainSkill(0), known = FindPlainSkill(fresh);
    g_fakeVn.knownSkills = {known};
    Open({fresh, 0, known, 1});
    EXPECT_EQ(Flags(fresh), 0u);
    // The pair's 1 gives the flagged part and knownSkills the known part.
    EXPECT_EQ(Flags(known), VN_LEARN_ENTRY_FLAGGED + VN_LEARN_ENTRY_KNOWN);
    Select(known);
    EXPECT_FALSE(CanLearn());
    Select(fresh);
    EXPECT_TRUE(CanLearn());
    // Four points earned less one unspent makes three bought, and the price shown for that is 103.
    EXPECT_NE(Cost().find("7000{103}"), std::string::npos) << Cost();  // index 3

    // The 21st skill and all after it take the table's last price.
    g_fakeVn.stats[IVnReads::VN_STAT_SKILL_POINTS_EARNED] = 40;
    // Now 40 earned less 1 unspent makes 39 bought, well past the table, and the price stays at
    // 120.
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)IVnReads::VN_STAT_SKILL_POINTS, nullptr);
    EXPECT_NE(Cost().find("7000{120}"), std::string::npos) << Cost();
    // One less than the price of 120.
    g_fakeVn.gold = 119;
    FrameBroadcastMsg(UI_MSG_VENDOR_GOLD_CHANGED, nullptr, nullptr);
    EXPECT_FALSE(CanLearn());
    g_fakeVn.gold = 500;
    // Gold is enough again, so the missing skill point is the only thing left to disable Accept.
    g_fakeVn.stats[IVnReads::VN_STAT_SKILL_POINTS] = 0;
    FrameBroadcastMsg(UI_MSG_CHAR_STAT_CHANGED, (void*)(uintptr_t)IVnReads::VN_STAT_SKILL_POINTS, nullptr);
    EXPECT_FALSE(CanLearn());
}

TEST_F(VnLearnSkillTest, APvpMapListsTheVersionAndTheChoiceNamesTheNormalSkill) {
    const auto [normal, version] = FindPvpPair();
    g_fakeVn.pvp = true;
    Open({normal, 0});
    // The page was offered the normal skill, yet the entry it lists carries the version's id.
    EXPECT_EQ(Flags(version), 0u);
    Select(version);
    Learn();
    // The choice is 0x0A000000 plus the normal skill's id, although the version was selected.
    EXPECT_EQ(CallLogText(CallLogTake()), "DialogChoice(" + std::to_string(0x0A000000 + normal) + ")\n");
    EXPECT_FALSE(CanLearn());
    // The notice names the normal skill too, and the page has to find the version's entry from it
    // and mark that as known.
    const uint32_t added[] = {normal, 0, 0xFFFFFFFF};
    FrameBroadcastMsg(UI_MSG_VENDOR_SKILL_ADDED, (void*)added, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "Sound(144759)\n");
    EXPECT_EQ(Flags(version), VN_LEARN_ENTRY_KNOWN);
}

TEST_F(VnLearnSkillTest, AFailedLearnReEnablesAndShowsItsError) {
    const uint32_t skill = FindPlainSkill(0);
    Open({skill, 0});
    Select(skill);
    Learn();
    CallLogTake();
    EXPECT_FALSE(CanLearn());
    // The service comes first, then the error; error 3 shows as text 1083. The notice ends the
    // wait, so the same selection can be learned again.
    const uint32_t failed[] = {CHAR_TRANSACTION_LEARN_SKILL, 3};
    FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_FAILED, (void*)failed, nullptr);
    EXPECT_EQ(CallLogText(CallLogTake()), "ErrorBox(" + std::to_string(m_page) + ",2,1083{},modeless)\n");
    EXPECT_TRUE(CanLearn());
}

TEST_F(VnLearnSkillTest, SkillIdsPastTheTableAreLeftOut) {
    // SKILLS is one past the last valid id. The second pair shows that skill 0 is left out as
    // well.
    Open({SKILLS, 0, 0, 0});
    EXPECT_TRUE(m_list.entries.empty());
}
