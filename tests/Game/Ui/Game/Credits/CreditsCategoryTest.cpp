#include "Game/Ui/Game/Credits/CreditsCategory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"

// A credits block's lines for resolved name lists, and where they stand.

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

// String files the texts wait on in the current text context, enough for the credits
// table's text ids: nothing loads them, so coded texts stay as set.
void NoDownload(uint32_t) {}

}  // namespace

void CreditsTestSetTexts() {
    constexpr uint32_t FILES = 32;
    static char16_t s_paths[FILES][3];
    static const char16_t* s_list[FILES];
    for (uint32_t i = 0; i < FILES; ++i) {
        s_paths[i][0] = (char16_t)(i + 1);
        s_paths[i][1] = 1;
        s_paths[i][2] = 0;
        s_list[i] = s_paths[i];
    }
    TextSetDownloadFunc(NoDownload, 4096);
    TextSetLanguageFiles(TextGetLanguage(), FILES, s_list);
}

namespace {

std::string Line(uint32_t block, uint32_t code) {
    const uint32_t line = FrameGetChild(block, code);
    if (!line) return "";
    Array<char16_t> text;
    CtlTextGetText(line, &text);
    std::string out;
    for (uint32_t i = 0; i < text.Count() && text[i]; ++i) out += (char)text[i];
    return out;
}

// The codes that have lines, from first until one is missing.
std::vector<std::string> Lines(uint32_t block, uint32_t first) {
    std::vector<std::string> out;
    for (uint32_t code = first; FrameGetChild(block, code); ++code) out.push_back(Line(block, code));
    return out;
}

MathRect Placed(uint32_t frame) {
    MathVec2 offset, size, parent;
    uint32_t anchors;
    FrameGetPlacement(frame, &offset, &size, &parent, &anchors);
    return {offset.x, offset.y, offset.x + size.x, offset.y + size.y};
}

class CreditsCategoryTest : public testing::Test {
protected:
    uint32_t Create(const CreditsRow& row) {
        static bool s_texts = false;  // the text context outlives the harnesses
        if (!s_texts) CreditsTestSetTexts();
        s_texts = true;
        CreditsRow copy = row;
        return FrameCreate(1, 0, 1, CreditsCategoryProc, &copy, nullptr);
    }
    CFrameHarness m_frames;
};

constexpr uint32_t NONE = CREDITS_TEXT_NONE;

}  // namespace

TEST_F(CreditsCategoryTest, HeadingsOnlyWhenNamed) {
    const uint32_t both = Create({1, 500, 501, NONE, NONE});
    EXPECT_NE(FrameGetChild(both, CREDITS_CHILD_HEADING), 0u);
    EXPECT_NE(FrameGetChild(both, CREDITS_CHILD_SUBHEADING), 0u);
    const uint32_t none = Create({1, NONE, NONE, NONE, NONE});
    EXPECT_EQ(FrameGetChild(none, CREDITS_CHILD_HEADING), 0u);
    EXPECT_EQ(FrameGetChild(none, CREDITS_CHILD_SUBHEADING), 0u);
}

TEST_F(CreditsCategoryTest, SecondListFillsTwoColumns) {
    const uint32_t block = Create({1, 500, NONE, 600, 601});
    CreditsCategorySetNames(block, CREDITS_CHILD_FIRST_LIST, u"Ann;Bo");
    CreditsCategorySetNames(block, CREDITS_CHILD_SECOND_LIST, u"Cy;Di;Ed");
    EXPECT_EQ(Lines(block, CREDITS_CHILD_FIRST_LIST), (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(Lines(block, CREDITS_CHILD_SECOND_LIST), (std::vector<std::string>{"Cy", "Di", "Ed"}));

    MathVec2 at = {0, 0}, size = {200, 400};
    FrameSetRect(block, &at, &size);
    FrameLayoutRun();
    const MathRect cy = Placed(FrameGetChild(block, CREDITS_CHILD_SECOND_LIST));
    const MathRect di = Placed(FrameGetChild(block, CREDITS_CHILD_SECOND_LIST + 1));
    const MathRect ed = Placed(FrameGetChild(block, CREDITS_CHILD_SECOND_LIST + 2));
    const MathRect bo = Placed(FrameGetChild(block, CREDITS_CHILD_FIRST_LIST + 1));
    // First and third on the left of the middle, the second on its right, below the stack.
    EXPECT_LE(cy.x1, 100.0f);
    EXPECT_LE(ed.x1, 100.0f);
    EXPECT_GE(di.x0, 100.0f);
    EXPECT_EQ(cy.y1, di.y1);
    EXPECT_LT(ed.y1, cy.y1);
    EXPECT_LE(cy.y1, bo.y0);
}

TEST_F(CreditsCategoryTest, LoneSecondNameGoesFullWidth) {
    const uint32_t block = Create({1, NONE, NONE, NONE, 601});
    CreditsCategorySetNames(block, CREDITS_CHILD_SECOND_LIST, u"Solo");
    EXPECT_EQ(Lines(block, CREDITS_CHILD_FIRST_LIST), (std::vector<std::string>{"Solo"}));
    EXPECT_EQ(FrameGetChild(block, CREDITS_CHILD_SECOND_LIST), 0u);
    // With a first list of its own the lone name stays in its column.
    const uint32_t other = Create({1, NONE, NONE, 600, 601});
    CreditsCategorySetNames(other, CREDITS_CHILD_SECOND_LIST, u"Solo");
    EXPECT_EQ(Lines(other, CREDITS_CHILD_SECOND_LIST), (std::vector<std::string>{"Solo"}));
}

TEST_F(CreditsCategoryTest, ShorterTextDestroysTheLinesLeftOver) {
    const uint32_t block = Create({1, NONE, NONE, 600, NONE});
    CreditsCategorySetNames(block, CREDITS_CHILD_FIRST_LIST, u"A;B;C;D;E");
    EXPECT_EQ(Lines(block, CREDITS_CHILD_FIRST_LIST).size(), 5u);
    CreditsCategorySetNames(block, CREDITS_CHILD_FIRST_LIST, u"X;Y;Z");
    EXPECT_EQ(Lines(block, CREDITS_CHILD_FIRST_LIST), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(FrameGetChild(block, CREDITS_CHILD_FIRST_LIST + 3), 0u);
    EXPECT_EQ(FrameGetChild(block, CREDITS_CHILD_FIRST_LIST + 4), 0u);
    // An empty row of names leaves no line.
    CreditsCategorySetNames(block, CREDITS_CHILD_FIRST_LIST, u"");
    EXPECT_TRUE(Lines(block, CREDITS_CHILD_FIRST_LIST).empty());
}
