#include "Game/Ui/Store/StoreSkillList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Store/StoreFile.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/TempDir.h"
#include "support/fakes/FakeStoreSkillReads.h"

// The store's skill list over the real skill rows (flags, names) with the skills each
// chapter and profession offers set by the test; names arrive as the frame system would
// deliver them, in the order the test chooses.

namespace {

// Skill ids of the real table: plain ones, an elite one and one the store hides.
struct Skills {
    std::vector<uint32_t> plain;
    uint32_t elite = 0, hidden = 0;
    Skills() {
        for (uint32_t id = 1; id < SKILLS && (plain.size() < 8 || !elite || !hidden); ++id) {
            const uint32_t flags = ConstSkillGet(id)->flags;
            if (flags & (SKILLFLAG_LIMITED | 0x2000000)) {
                if (!hidden) hidden = id;
            } else if (flags & SKILLFLAG_ELITE) {
                if (!elite) elite = id;
            } else if (plain.size() < 8) {
                plain.push_back(id);
            }
        }
    }
};

class SkillListTest : public testing::Test {
protected:
    void SetUp() override {
        // The rows ask the art cache for their icons: an archive of the test's own, empty.
        uint32_t error = 0;
        m_archive = ArchiveOpen(m_dir.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(m_archive);
        ArchiveSetDefault(m_archive);
        FrameTestWaitingTexts();
        ASSERT_GE(skills.plain.size(), 8u);
        ASSERT_TRUE(skills.elite && skills.hidden);
        g_fakeStoreSkills.clear();
        m_list = FrameCreate(1, 0, 2, StoreSkillListProc, nullptr, nullptr);
        ASSERT_NE(m_list, 0u);
    }
    void TearDown() override {
        g_fakeStoreSkills.clear();
        FrameDestroy(m_list);
        StoreFileReleaseAll();
        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(m_archive));
    }

    std::vector<uint32_t> Show(uint32_t entry) {
        uint32_t counts[2] = {7, 7};
        FrameSendMsg(m_list, STORE_SKILL_LIST_MSG_SHOW, (void*)(uintptr_t)entry, counts);
        return {counts[0], counts[1]};
    }
    uint32_t Rows() const { return CtlViewGetPage(FrameGetChild(m_list, STORE_SKILL_LIST_CHILD_VIEW)); }
    void Name(uint32_t chapter, uint32_t profession, uint32_t skill, const char16_t* name) {
        FrameTextResolvedMsg msg = {chapter << 24 | profession << 16 | skill, name};
        IFrame::FrameSendRecord(IFrame::FrameFromId(m_list), FRAME_MSG_TEXT_RESOLVED, &msg, nullptr);
    }
    // The two names of a skill row, "left|right".
    std::string Row(uint32_t code) {
        const uint32_t row = CtlFrameListGetItemFrameId(Rows(), code);
        std::string out;
        for (uint32_t slot = 0; slot < 2; ++slot) {
            Array<char16_t> text;
            CtlTextGetText(FrameGetChild(row, slot), &text);
            out += (slot ? "|" : "") + (text.Count() ? CallLogUtf8(text.Ptr()) : std::string());
        }
        return out;
    }
    uint32_t Color(uint32_t code, uint32_t slot) {
        uint32_t color = 0;
        FrameSendMsg(FrameGetChild(CtlFrameListGetItemFrameId(Rows(), code), slot), CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
        return color;
    }

    CTempDir m_dir;
    HArchive m_archive = nullptr;
    CFrameHarness m_frames;
    Skills skills;
    uint32_t m_list = 0;
};

}  // namespace

TEST_F(SkillListTest, SkillPackListsItsChapterAndHidesEmptyProfessions) {
    const std::vector<uint32_t>& p = skills.plain;
    g_fakeStoreSkills[{0, 0}] = {p[0], p[1], p[2]};
    g_fakeStoreSkills[{0, 1}] = {skills.hidden};
    g_fakeStoreSkills[{0, 2}] = {skills.elite};
    g_fakeStoreSkills[{0, 6}] = {p[3]};  // entry 49 lists professions 0 to 5 only
    EXPECT_EQ(Show(49), (std::vector<uint32_t>{0, 4}));
    // Codes: profession 0's header 0 and rows 1, 2; 1's header 3; 2's header 4 and row 5; 3 to 5's headers.
    EXPECT_TRUE(CtlFrameListIsItemShown(Rows(), 0));
    EXPECT_FALSE(CtlFrameListIsItemShown(Rows(), 3));
    EXPECT_TRUE(CtlFrameListIsItemShown(Rows(), 4));
    for (uint32_t code : {6u, 7u, 8u}) EXPECT_FALSE(CtlFrameListIsItemShown(Rows(), code)) << code;
    EXPECT_EQ(CtlFrameListGetItemFrameId(Rows(), 9), 0u);

    // Rows wait until the last name of their profession; then it is sorted and the odd one
    // out has an empty partner.
    Name(0, 0, p[1], u"Beta");
    Name(0, 0, p[0], u"Gamma");
    EXPECT_EQ(Row(1), "|");
    Name(0, 0, p[2], u"Alpha");
    EXPECT_EQ(Row(1), "Alpha|Beta");
    EXPECT_EQ(Row(2), "Gamma|");
    EXPECT_EQ(Color(1, 0), STORE_SKILL_COLOR);

    Name(0, 2, skills.elite, u"Elite");
    EXPECT_EQ(Row(5), "Elite|");
    EXPECT_EQ(Color(5, 0), STORE_SKILL_COLOR_ELITE);
    // A name for a skill no longer listed finds no record.
    Show(50);
    Name(0, 0, p[0], u"Late");
}

TEST_F(SkillListTest, CampaignCountsCoreSkillsFirstAndKeepsEveryHeader) {
    const std::vector<uint32_t>& p = skills.plain;
    g_fakeStoreSkills[{0, 0}] = {p[0], p[1]};  // core
    g_fakeStoreSkills[{1, 0}] = {p[2]};
    g_fakeStoreSkills[{1, 3}] = {p[3], p[4]};
    g_fakeStoreSkills[{1, 7}] = {p[5]};  // entry 27 lists professions 0 to 6 only
    EXPECT_EQ(Show(27), (std::vector<uint32_t>{2, 3}));
    // Seven headers, with rows 1 and 2 under profession 0 and row 6 under profession 3.
    for (uint32_t code = 0; code < 10; ++code) EXPECT_TRUE(CtlFrameListIsItemShown(Rows(), code)) << code;
    EXPECT_EQ(CtlFrameListGetItemFrameId(Rows(), 10), 0u);
    // Profession 0: header 0, rows 1 and 2 (core and chapter skills together).
    Name(1, 0, p[2], u"Chapter");
    Name(1, 0, p[1], u"Core B");
    EXPECT_EQ(Row(1), "|");
    Name(1, 0, p[0], u"Core A");
    EXPECT_EQ(Row(1), "Chapter|Core A");
    EXPECT_EQ(Row(2), "Core B|");
}

TEST_F(SkillListTest, OtherProductsListNothing) {
    g_fakeStoreSkills[{0, 0}] = {skills.plain[0]};
    EXPECT_EQ(Show(49), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Show(15), (std::vector<uint32_t>{0, 0}));
    EXPECT_TRUE(CtlFrameListIsEmpty(Rows()));
}
