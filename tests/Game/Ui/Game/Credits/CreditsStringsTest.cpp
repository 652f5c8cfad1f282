// The first credits blocks of chapter 1 as the window builds them: rows from the credits
// table, their headings and name lists resolved by the text engine from the test archive's
// English string file (texts 87000 to 87010), each list arriving at the block as the frame
// system's resolved-text message.
#include "Game/Ui/Game/Credits/CreditsCategory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "support/FrameHarness.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t LANGUAGE = 16;     // the test archive's English string files
constexpr uint32_t CREDITS_FILE = 84;  // texts 86016 to 87039: the chapter's credits texts

std::string Text(uint32_t frame) {
    if (!frame) return "<none>";
    Array<char16_t> text;
    CtlTextGetText(frame, &text);
    std::string out;
    for (uint32_t i = 0; i < text.Count() && text[i]; ++i) out += (char)text[i];
    return out;
}

std::vector<std::string> Lines(uint32_t block, uint32_t first) {
    std::vector<std::string> out;
    for (uint32_t code = first; FrameGetChild(block, code); ++code) out.push_back(Text(FrameGetChild(block, code)));
    return out;
}

// The string file's read runs on the I/O threads: wait for it on a handle of our own, then
// let the text engine deliver.
void DeliverTexts() {
    uint32_t error = 0;
    HFile file = FileOpen(ConstTextGetFileIds(LANGUAGE)[CREDITS_FILE], FILE_OPEN_READ, &error);
    ASSERT_TRUE(file);
    FileUnlockData(file, FileLockData(file, nullptr));
    HandleClose(HandleOf(file));
    TextUpdate(32);
}

struct BlockWant {
    std::string heading, subheading;
    std::vector<std::string> first, second;
};

}  // namespace

TEST(CreditsStrings, ChapterOneBlocksFromTheStringFile) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameHarness frames;
        TextSetDownloadFunc([](uint32_t) {}, 1024);
        TextSetLanguageFiles(LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(LANGUAGE));
        TextSetLanguage(LANGUAGE);

        // Five names stack in the first list; an empty first list leaves no line and, being a
        // list of its own, keeps the lone second name in its column; one name is one line.
        const BlockWant wants[] = {
            {"Design", "The World", {"Ana Sunfield", "Brecht Oakes", "Cora Lind", "Dario Vence", "Edda Holm"}, {}},
            {"Art", "Characters", {}, {"Fenna Ruiz"}},
            {"Sound", "Music and Effects", {"Gideon Marsh"}, {}},
        };
        std::vector<uint32_t> blocks;
        uint32_t cursor = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            const ConstCreditsRow* row = ConstCreditsEnum(1, &cursor);
            ASSERT_TRUE(row);
            CreditsRow copy = *row;
            blocks.push_back(FrameCreate(1, 0, i, CreditsCategoryProc, &copy, nullptr));
        }
        DeliverTexts();
        auto check = [&]() {
            for (uint32_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(wants[i].heading);
                EXPECT_EQ(Text(FrameGetChild(blocks[i], CREDITS_CHILD_HEADING)), wants[i].heading);
                EXPECT_EQ(Text(FrameGetChild(blocks[i], CREDITS_CHILD_SUBHEADING)), wants[i].subheading);
                EXPECT_EQ(Lines(blocks[i], CREDITS_CHILD_FIRST_LIST), wants[i].first);
                EXPECT_EQ(Lines(blocks[i], CREDITS_CHILD_SECOND_LIST), wants[i].second);
            }
        };
        check();

        // A language change with the same fonts resolves the lists again: the same lines, none
        // added.
        FrameSetUiScale(0, 1);
        DeliverTexts();
        check();
        for (uint32_t block : blocks) FrameDestroy(block);
    });
}
