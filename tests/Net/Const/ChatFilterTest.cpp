#include "Net/Const/ConstFilterChat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "support/InChild.h"

// The matcher against a word list of the test's own, loaded as a table file; the table
// file's rules; and the built-in list.

namespace {

const ChatFilterWord TEST_WORDS[] = {
    {u"ass", {1, 1, 1}},               // whole word
    {u"asshole", {3, 3, 3}},           // inside one word; longer than "ass"
    {u"cunt", {2, 2, 2}},              // word start
    {u"shit", {3, 3, 3}},              // inside one word
    {u"fuck", {4, 4, 4}},              // anywhere
    {u"damn", {0, 1, 1}},              // levels 2 and 3 only
    {u"ちんこ", {4, 4, 4}},            // hiragana: katakana input matches it
    {u"abcdefghijklmnop", {4, 4, 4}},  // the longest a word may be
};

std::vector<uint8_t> Build(const ChatFilterWord* words, uint32_t count) {
    Array<uint8_t> file;
    ChatFilterBuild(words, count, &file);
    return std::vector<uint8_t>(file.Ptr(), file.Ptr() + file.Count());
}

bool Load(const std::vector<uint8_t>& file) { return ChatFilterLoad(file.data(), (uint32_t)file.size()); }

std::u16string Filtered(const std::u16string& text, uint32_t level) {
    std::u16string copy = text;
    ChatFilterCheck(copy.data(), level);
    return copy;
}

struct FilterCase {
    const char16_t* text;
    uint32_t level;
    const char16_t* want;
};

const FilterCase FILTER_CASES[] = {
    {u"ass", 1, u"---"},
    {u"my ass!", 1, u"my ---!"},            // punctuation ends a word like a space
    {u"class assume", 1, u"class assume"},  // not alone: not masked
    {u"ASS", 1, u"---"},                    // capitals match lower case
    {u"a s s", 1, u"a s s"},                // a whole word never crosses a space
    {u"asshole", 1, u"-------"},            // the longest match wins
    {u"bigassholes", 2, u"big-------s"},
    {u"cunts", 1, u"----s"},
    {u"scunthorpe", 1, u"scunthorpe"},  // not at a word's start
    {u"bullshit", 1, u"bull----"},
    {u"bullsh it", 1, u"bullsh it"},  // inside one word only
    {u"motherfucker", 1, u"mother----er"},
    {u"f u c k", 1, u"- - - -"},  // anywhere, across spaces; the spaces stay
    {u"f.u.c.k", 1, u"-.-.-.-"},
    {u"damn", 1, u"damn"},
    {u"damn", 2, u"----"},
    {u"damn", 3, u"----"},
    {u"ass", 0, u"ass"},                 // level 0: nothing
    {u"ass", 4, u"ass"},                 // past the last level: nothing
    {u"ＦＵＣＫ", 1, u"----"},           // full-width forms match as ASCII
    {u"ｍｙ　ａｓｓ", 1, u"ｍｙ　---"},  // the ideographic space separates words
    {u"チンコ", 1, u"---"},              // katakana match as hiragana
    {u"ﾁﾝｺ", 1, u"---"},                 // half-width katakana too
    {u"おちんこだ", 1, u"お---だ"},
    {u"xabcdefghijklmnopx", 1, u"x----------------x"},
    {u"", 1, u""},
};

TEST(ChatFilter, MasksByActionLevelAndNormalisedForm) {
    ASSERT_TRUE(Load(Build(TEST_WORDS, arrsize(TEST_WORDS))));
    for (size_t i = 0; i < arrsize(FILTER_CASES); ++i) {
        const FilterCase& c = FILTER_CASES[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ", level " << c.level);
        EXPECT_EQ(Filtered(c.text, c.level), c.want);
    }
}

TEST(ChatFilter, TheBuiltInListIsLoadedOnFirstUse) {
    EXPECT_IN_CHILD({
        EXPECT_EQ(Filtered(u"what the FUCK", 1), u"what the ----");
        EXPECT_EQ(Filtered(u"classic", 3), u"classic");
    });
    EXPECT_TRUE(Load(Build(CHAT_FILTER_WORDS, CHAT_FILTER_WORD_COUNT)));
}

// --- Table files ------------------------------------------------------------------------------

TEST(ChatFilterTable, TheBytesFollowTheNodeLayout) {
    const ChatFilterWord words[] = {{u"b", {4, 4, 4}}, {u"ab", {1, 2, 3}}};
    const std::vector<uint8_t> want = {
        3,   0, 2, 0,                    // three nodes, two under the root
        'a', 0, 2, 0, 1, 0, 0, 0, 0, 0,  // 'a': one child at node 2, no action
        'b', 0, 0, 0, 0, 0, 4, 4, 4, 0,  // 'b'
        'b', 0, 0, 0, 0, 0, 1, 2, 3, 0,  // 'a' 'b'
    };
    EXPECT_EQ(Build(words, arrsize(words)), want);
}

TEST(ChatFilterTable, EveryCutOrLongerFileIsRefused) {
    std::vector<uint8_t> file = Build(TEST_WORDS, arrsize(TEST_WORDS));
    for (size_t cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(ChatFilterLoad(file.data(), (uint32_t)cut));
    }
    file.push_back(0);
    EXPECT_FALSE(Load(file));
    EXPECT_FALSE(ChatFilterLoad(nullptr, 0));
}

// Node i of a table file: its fields from byte 4 + 10 i.
void SetNode(std::vector<uint8_t>* file, uint32_t i, uint32_t field, uint32_t value) {
    uint8_t* p = file->data() + 4 + 10 * i;
    if (field < 3) {
        p[2 * field] = (uint8_t)value;
        p[2 * field + 1] = (uint8_t)(value >> 8);
    } else {
        p[field + 3] = (uint8_t)value;  // 3 to 5: the levels, 6: the reserved byte
    }
}

struct BrokenCase {
    const char* rule;
    uint32_t node, field, value;
};

TEST(ChatFilterTable, AFileThatBreaksARuleIsRefusedAndTheWordsStay) {
    // Nodes: 0 'a' -> [2, 3), 1 'b' (leaf), 2 'b' (leaf).
    const ChatFilterWord words[] = {{u"b", {4, 4, 4}}, {u"ab", {4, 4, 4}}};
    const BrokenCase cases[] = {
        {"children not sorted", 1, 0, 'A'},
        {"children out of range", 0, 1, 3},
        {"a node under two parents", 0, 1, 1},
        {"a node its own child", 2, 2, 1},
        {"unknown action", 2, 3, 5},
        {"reserved byte", 1, 6, 1},
        {"terminator as a character", 2, 0, 0},
        {"space as a character", 2, 0, ' '},
        {"unreachable node", 0, 2, 0},
    };
    ASSERT_TRUE(Load(Build(TEST_WORDS, arrsize(TEST_WORDS))));
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.rule);
        std::vector<uint8_t> file = Build(words, arrsize(words));
        ASSERT_TRUE(ChatFilterLoad(file.data(), (uint32_t)file.size())) << "the unbroken file loads";
        ASSERT_TRUE(Load(Build(TEST_WORDS, arrsize(TEST_WORDS))));
        SetNode(&file, c.node, c.field, c.value);
        EXPECT_FALSE(Load(file));
        EXPECT_EQ(Filtered(u"ass b", 1), u"--- b");  // the words loaded before still count
    }
    std::vector<uint8_t> roots = Build(words, arrsize(words));
    roots[2] = 4;  // more roots than nodes
    EXPECT_FALSE(Load(roots));
}

// A table of one word of `length` characters 'a', 'b', ..., one node under the other.
std::vector<uint8_t> Chain(uint32_t length) {
    std::vector<uint8_t> file = {(uint8_t)length, 0, 1, 0};
    for (uint32_t i = 0; i < length; ++i) {
        bool last = i + 1 == length;
        uint8_t action = last ? 4 : 0;
        std::vector<uint8_t> node = {(uint8_t)('a' + i),
                                     0,
                                     (uint8_t)(last ? 0 : i + 1),
                                     0,
                                     (uint8_t)(last ? 0 : 1),
                                     0,
                                     action,
                                     action,
                                     action,
                                     0};
        file.insert(file.end(), node.begin(), node.end());
    }
    return file;
}

TEST(ChatFilterTable, AWordLongerThanTheMatcherIsRefused) {
    EXPECT_FALSE(Load(Chain(17)));  // one character more than a slot can follow
    ASSERT_TRUE(Load(Chain(16)));
    EXPECT_EQ(Filtered(u"abcdefghijklmnop", 1), u"----------------");
}

TEST(ChatFilterTable, TheBuilderRefusesBadWords) {
    const ChatFilterWord twice[] = {{u"ab", {1, 1, 1}}, {u"ab", {2, 2, 2}}};
    const ChatFilterWord capital[] = {{u"Ab", {1, 1, 1}}};
    const ChatFilterWord longer[] = {{u"abcdefghijklmnopq", {1, 1, 1}}};
    Array<uint8_t> file;
    EXPECT_DEATH(ChatFilterBuild(twice, 2, &file), "Assertion: a filter word is listed once");
    EXPECT_DEATH(ChatFilterBuild(capital, 1, &file), "Assertion: a filter word is normalised");
    EXPECT_DEATH(ChatFilterBuild(longer, 1, &file), "Assertion: a filter word has 1 to 16 characters");
}

}  // namespace
