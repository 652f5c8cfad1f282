/*
 * Checks the rules between the chat entry and the line that is sent: which channel a text goes to,
 * whether it may be sent, how long it may be, which command it names and what colour it has. A
 * line carries its channel as a leading designator character, taken from the tab unless the player
 * typed one. The functions are tested through their arguments and results alone, so no window is
 * needed and the tests don't depend on their order.
 */
#include "Game/Ui/Game/GmChatMessage.h"

#include <gtest/gtest.h>

#include "Game/Comm/CommCli.h"

namespace {

struct ComposeCase {
    const char* what;
    uint32_t tab;
    std::u16string typed;
    std::u16string whisper;
    std::u16string want;
};

// The tab adds its designator only when the text starts with neither a designator nor a slash. The
// whisper name goes in only when the whisper tab, 5, supplies the designator: "hi" to Ann Lee
// becomes a quote, the name, a comma and the text.
TEST(GmChatMessage, ComposesByTabUnlessTheTextNamesItsChannel) {
    const ComposeCase cases[] = {
        {"tab 0 is the all channel", 0, u"hi", u"", u"!hi"},
        {"tab 1 alliance", 1, u"hi", u"", u"%hi"},
        {"tab 2 guild", 2, u"hi", u"", u"@hi"},
        {"tab 3 team", 3, u"hi", u"", u"#hi"},
        {"tab 4 trade", 4, u"hi", u"", u"$hi"},
        {"whisper: quote, name, comma, text", 5, u"hi", u"Ann Lee", u"\"Ann Lee,hi"},
        {"a typed designator beats the tab", 3, u"!shout", u"", u"!shout"},
        {"a typed designator adds no whisper name", 5, u"@guild", u"Ann", u"@guild"},
        {"a command goes as typed", 4, u"/wiki x", u"", u"/wiki x"},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GmChatComposeMessage(c.tab, c.typed, c.whisper), c.want);
    }
}

// The first argument is the whole line with its designator, the second what the player typed. A
// typed "!" with blanks is therefore the same in both and still counts as empty.
TEST(GmChatMessage, BlanksAndALoneSlashSendNothing) {
    EXPECT_FALSE(GmChatIsSendable(u"/", u"/"));
    EXPECT_FALSE(GmChatIsSendable(u"! \t ", u" \t "));
    EXPECT_FALSE(GmChatIsSendable(u"!   ", u"!   "));
    EXPECT_FALSE(GmChatIsSendable(u"!", u""));
    EXPECT_TRUE(GmChatIsSendable(u"! a", u" a"));
    EXPECT_TRUE(GmChatIsSendable(u"/x", u"/x"));
}

// Keys don't follow the order of the tabs: tab 1 answers to 53, tabs 2 to 4 to 50 to 52.
TEST(GmChatMessage, TabsKeysAndChannels) {
    const uint32_t commTypes[CHAT_TABS] = {3, 0, 9, 11, 12, 14};
    const uint32_t keys[CHAT_TABS] = {49, 53, 50, 51, 52, 3};
    for (uint32_t tab = 0; tab < CHAT_TABS; ++tab) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(GmChatTabToCommType(tab), commTypes[tab]);
        EXPECT_EQ(GmChatKeyToTab(keys[tab]), tab);
    }
    // The counts themselves serve as "none": a tab past the last gives COMM_TYPES, an unknown key
    // CHAT_TABS.
    EXPECT_EQ(GmChatTabToCommType(6), COMM_TYPES);
    EXPECT_EQ(GmChatKeyToTab(192), CHAT_TABS);
    EXPECT_EQ(GmChatDesignator(14), u'"');
    EXPECT_EQ(GmChatDesignator(7), 0);
    // A filter flag isn't simply the comm type: 6 maps to itself, but 1 to 9 and 14 to 108.
    EXPECT_EQ(GmChatFilterFlag(6), 6u);
    EXPECT_EQ(GmChatFilterFlag(1), 9u);
    EXPECT_EQ(GmChatFilterFlag(14), 108u);
    // Text and accent colour of this channel differ only in their last two bytes, C4C0 against
    // C0C4, and are easily swapped by mistake.
    EXPECT_EQ(GmChatTextColor(12), 0xFFFFC4C0u);
    EXPECT_EQ(GmChatAccentColor(12), 0xFFFFC0C4u);
    EXPECT_EQ(GmChatTextColor(COMM_TYPES), 0xFFCCCCCCu);
}

TEST(GmChatMessage, EntryColourIsWhiteForCommandsAndBadText) {
    EXPECT_EQ(GmChatEntryColor(2, 0, u"hi"), 0xFF00FF60u);
    EXPECT_EQ(GmChatEntryColor(2, 0, u"/hi"), 0xFFFFFFFFu);
    EXPECT_EQ(GmChatEntryColor(1, 0x8, u"hi"), 0xFFFFFFFFu);
    EXPECT_EQ(GmChatEntryColor(5, 0, u"hi"), 0xFFE0E0E0u);
}

struct CommandCase {
    const char16_t* typed;
    bool gameMaster;
    uint32_t want;
    const char16_t* rest;
};

// Players and game masters have separate command sets, so "/wiki" finds nothing for a game master.
// A name must match as a whole token, which rules out "/wikipedia". The blanks after it are
// skipped, while those inside the rest are kept.
TEST(GmChatMessage, FindsWholeCommandTokensCaseInsensitively) {
    const CommandCase cases[] = {
        {u"/wiki", false, GM_CHAT_PLAYER_WIKI, u""},
        {u"/WIKI  dragon  fire", false, GM_CHAT_PLAYER_WIKI, u"dragon  fire"},
        {u"/report", false, GM_CHAT_PLAYER_REPORT, u""},
        {u"/hilfe", false, GM_CHAT_PLAYER_HELP, u""},
        {u"/도움줘", false, GM_CHAT_PLAYER_HELP, u""},
        {u"/wikipedia", false, GM_CHAT_COMMAND_NONE, u""},
        {u"wiki", false, GM_CHAT_COMMAND_NONE, u""},
        {u"/", false, GM_CHAT_COMMAND_NONE, u""},
        {u"/.chatDump", false, GM_CHAT_COMMAND_NONE, u""},
        {u"/.chatdump", true, GM_CHAT_GM_CHAT_DUMP, u""},
        {u"/.examine now", true, GM_CHAT_GM_EXAMINE, u"now"},
        {u"/.toggleExamine", true, GM_CHAT_GM_TOGGLE_EXAMINE, u""},
        {u"/wiki", true, GM_CHAT_COMMAND_NONE, u""},
    };
    for (const CommandCase& c : cases) {
        // Cuts each character to one byte, which garbles the Korean command, but only in the label
        // a failure prints.
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)).c_str());
        std::u16string rest;
        EXPECT_EQ(GmChatFindCommand(c.typed, c.gameMaster, &rest), c.want);
        // What the rest holds when no command is found is left open.
        if (c.want != GM_CHAT_COMMAND_NONE) {
            EXPECT_EQ(rest, c.rest);
        }
    }
}

// The limit of 120 is inclusive: 100 + 20 fits, and so does 106 + 14 with the closing bracket as
// the last character.
TEST(GmChatMessage, AnInsertThatJustFitsKeepsItsClosingBracket) {
    const std::u16string typed(100, u'a');
    const std::u16string link = u"[Build;OQAAAA]xxxxxx";  // 20 characters: 120 together
    ASSERT_EQ(typed.size() + link.size(), 120u);
    std::u16string joined;
    ASSERT_TRUE(GmChatJoinInsert(typed, link, &joined));
    EXPECT_EQ(joined.size(), 120u);
    EXPECT_EQ(joined.back(), u'x');
    const std::u16string exact = std::u16string(106, u'b') + u"[Build;OQAAAA]";
    ASSERT_EQ(exact.size(), 120u);
    ASSERT_TRUE(GmChatJoinInsert(u"", exact, &joined));
    EXPECT_EQ(joined.back(), u']');
}

// 110 + 11 is one too many. The output must stay untouched on failure, so a caller can go on using
// what it held.
TEST(GmChatMessage, AnInsertPastTheLimitLeavesTheTextAlone) {
    std::u16string joined = u"unchanged";
    EXPECT_FALSE(GmChatJoinInsert(std::u16string(110, u'a'), std::u16string(11, u'b'), &joined));
    EXPECT_EQ(joined, u"unchanged");
}

// The name's length counts on the whisper tab only: 120 - 5 = 115, while tab 0 ignores it. The
// limit includes one place beyond the text: for "Ann" it is 117, and the session test sees 116
// characters kept.
TEST(GmChatMessage, EntryLimitLeavesRoomForTheWhisperName) {
    EXPECT_EQ(GmChatEntryLimit(0, 5), 121u);
    EXPECT_EQ(GmChatEntryLimit(5, 5), 115u);
    EXPECT_EQ(GmChatEntryLimit(5, 0), 120u);
}

}  // namespace
