// The status page's rules: the author line keeps markup as text, the buttons by rank and
// editing, and a history line whose server text is not valid coded text.
#include "Game/Ui/Game/Guild/GuildStatusRules.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"

namespace {

TEST(GuildStatusRules, TheAuthorLineIsLiteral) {
    EXPECT_EQ(FrameTestReadableText(GuildMotdAuthorLine(u"<c=@warning>Boss")), "579{\"<c=@warning>Boss\"}");
    EXPECT_EQ(FrameTestReadableText(GuildMotdAuthorLine(u"")), FrameTestReadableText(TextCode(TEXT_ID_EMPTY)));
}

TEST(GuildStatusRules, ButtonsByRankAndEditing) {
    GuildMotdButtons member = GuildMotdGetButtons(false, 3);
    EXPECT_FALSE(member.editShown || member.submitShown || member.cancelShown);
    EXPECT_FALSE(member.editEnabled || member.submitEnabled || member.cancelEnabled);
    GuildMotdButtons idle = GuildMotdGetButtons(false, 4);
    EXPECT_TRUE(idle.editShown && idle.submitShown && idle.cancelShown && idle.editEnabled);
    EXPECT_FALSE(idle.submitEnabled || idle.cancelEnabled);
    GuildMotdButtons editing = GuildMotdGetButtons(true, 5);
    EXPECT_TRUE(editing.submitEnabled && editing.cancelEnabled);
    EXPECT_FALSE(editing.editEnabled);
    // Rank lost while editing: nothing left to press.
    GuildMotdButtons lost = GuildMotdGetButtons(true, 3);
    EXPECT_FALSE(lost.editShown || lost.submitEnabled || lost.cancelEnabled);
}

TEST(GuildStatusRules, AHistoryLineWithAnInvalidServerTextShowsItEmpty) {
    GuildCliEvent event = {};
    const char16_t* valid = TextCodeFormat(12, TEXT_PARAM_NUM1, 5u, TEXT_PARAM_END);
    StrCopy(event.text, valid, GUILD_MEMBER_TEXT_CHARS);
    std::string line = FrameTestReadableText(GuildHistoryLineText(&event));
    EXPECT_EQ(line.substr(0, 6), "31279{");
    EXPECT_NE(line.find(",12{5}}"), std::string::npos) << line;
    CLogCapture log;
    event.text[0] = 5;  // no coded text starts so
    event.text[1] = 0;
    line = FrameTestReadableText(GuildHistoryLineText(&event));
    EXPECT_EQ(line.substr(line.size() - 5), ",0{}}") << line;  // the empty text
    EXPECT_FALSE(log.Take().empty());
}

}  // namespace
