// The chat filter's phrase lists: matching, the player's file and its reload, the level.
#include "Game/Chat/ChatFilter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Base/Rtl/TimeTestHooks.h"
#include "Game/Chat/ChatFilterTestHooks.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "ChatUserData.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"

namespace fs = std::filesystem;

namespace {

uint32_t s_motdPending = 1;

}  // namespace

uint32_t NetGameClientIsMotdPending() { return s_motdPending; }

namespace {

std::u16string Filtered(const std::u16string& text, uint32_t level = 1) {
    std::u16string copy = text;
    ChatFilterApply(copy.data(), level);
    return copy.c_str();  // up to the first 0: a suppressed text is empty
}

// Profile text with its byte-order mark.
std::u16string Profile(const std::u16string& body) { return u"\xFEFF[ChatFilter]\n" + body; }

class ChatFilter : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = ChatTestUserData();
    }
    void SetUp() override {
        fs::remove(File());
        ChatFilterTestReset();
        s_motdPending = 1;
        TimeTestSetProcessMs(true, 5000);
    }
    void TearDown() override {
        TimeTestSetProcessMs(false, 0);
        ChatFilterTestReset();
    }
    static fs::path File() { return fs::path(s_root) / "ChatFilter.ini"; }
    // Writes the file as UTF-16 with the given last-write time (seconds after an epoch of our own).
    static void Write(const std::u16string& body, int seconds) {
        std::u16string text = Profile(body);
        std::ofstream out(File(), std::ios::binary | std::ios::trunc);
        for (char16_t c : text) out.put((char)(c & 0xFF)).put((char)(c >> 8));
        out.close();
        fs::last_write_time(File(), fs::file_time_type(std::chrono::seconds(1700000000 + seconds)));
    }
    static void Load(const std::u16string& body) {
        std::u16string text = Profile(body);
        ChatFilterTestLoadUserText(text.c_str(), (uint32_t)text.size());
    }

    static std::string s_root;
};

std::string ChatFilter::s_root;

struct MatchCase {
    const char16_t* in;
    const char16_t* want;
};

TEST_F(ChatFilter, UserListsSuppressAndCensor) {
    Load(u"ugly=Suppress\n"
         u"bad=Censor\n"
         u"mean=,Word\n"
         u"odd=Replace\n"
         u"rude=censor,word\n"
         u"\u00e9t\u00e9=Censor\n");
    const MatchCase cases[] = {
        {u"so UGLY here", u""},                      // suppress in any ASCII case
        {u"a bad and a BAD day", u"a --- and a --- day"},  // every occurrence
        {u"badly", u"---ly"},                        // anywhere
        {u"mean start", u"---- start"},              // a word at the start
        {u"the end is mean", u"the end is ----"},    // and at the end
        {u"mean,mean>x", u"----,---->x"},            // next to a comma and '>'
        {u"meant", u"meant"},                        // not inside a longer word
        {u"xmean then mean", u"xmean then ----"},    // looks on past a hit inside a word
        {u"odd stays", u"odd stays"},                // an unknown action drops the entry
        {u"RUDE", u"----"},                          // action and kind in any case
        {u"\"rude\" -rude- .rude: ;rude<", u"\"----\" ------ .----: ;----<"},
        {u"un \u00e9t\u00e9 chaud", u"un --- chaud"},   // a phrase that starts past ASCII
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(CallLogUtf8(c.in));
        EXPECT_EQ(Filtered(c.in), c.want);
    }
}

// The lists' meaning written plainly: each phrase in list order over the whole line as the
// earlier ones left it, tried where its first unit stood when its turn came.
struct RefEntry {
    bool suppress, word;
    std::u16string phrase;
};

char16_t RefFold(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c; }
bool RefBoundary(char16_t c) { return c == 0 || std::u16string_view(u" \",-.:;<>").find(c) != std::u16string_view::npos; }

bool RefList(std::u16string& text, const std::vector<RefEntry>& list, bool suppress) {
    for (const RefEntry& e : list) {
        if (e.suppress != suppress) continue;
        const std::u16string before = text;
        const size_t n = e.phrase.size();
        for (size_t at = 0; at < before.size(); ++at) {
            if (RefFold(before[at]) != RefFold(e.phrase[0]) || at + n > text.size()) continue;
            bool same = true;
            for (size_t i = 0; i < n && same; ++i) same = RefFold(text[at + i]) == RefFold(e.phrase[i]);
            if (!same) continue;
            if (e.word && ((at > 0 && !RefBoundary(text[at - 1])) || !RefBoundary(at + n < text.size() ? text[at + n] : 0)))
                continue;
            if (suppress) return true;
            for (size_t i = 0; i < n; ++i) text[at + i] = u'-';
        }
    }
    return false;
}

std::u16string RefFiltered(std::u16string text, const std::vector<RefEntry>& list) {
    if (RefList(text, list, true)) return u"";
    RefList(text, list, false);
    return text;
}

TEST_F(ChatFilter, ListsMatchInOnePassAsPhraseByPhrase) {
    // Earlier dashes hide later occurrences, make word boundaries, and make room for
    // phrases holding dashes; phrases sharing prefixes and suffixes; units past ASCII.
    Load(u"bad=Censor\n"
         u"ad=Censor\n"
         u"x=Censor\n"
         u"dog=Censor,Word\n"
         u"--g=Censor\n"
         u"b-d=Censor\n"
         u"\u00e9=Censor\n"
         u"\u00e9t=Suppress,Word\n");
    const MatchCase cases[] = {
        {u"bad", u"---"},            // "ad" finds nothing left of it
        {u"xdog dogx", u"---- ----"},  // "x" dashed: both are words then
        {u"xxg", u"---"},              // "--g" begins in the dashes "x" wrote
        {u"BAD b-d", u"--- ---"},
        {u"caf\u00e9 \u00e9t", u""},
        {u"caf\u00e9 \u00e9t\u00e9", u"caf- -t-"},  // not a word: only censored
        {u"caf\u00e9 \u00e9tat", u"caf- -tat"},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(CallLogUtf8(c.in));
        EXPECT_EQ(Filtered(c.in), c.want);
    }
}

TEST_F(ChatFilter, RandomListsAndLinesAgreeWithThePlainReading) {
    std::mt19937 random(112);
    const char16_t units[] = u"abAB-. \u00e9\u4e00";
    const size_t unitCount = sizeof(units) / sizeof(units[0]) - 1;
    auto randomText = [&](size_t length, bool phrase) {
        std::u16string t;
        for (size_t i = 0; i < length; ++i) {
            char16_t c = units[random() % unitCount];
            if (phrase && c == u' ') c = u'a';  // keys are trimmed: no spaces in phrases
            t += c;
        }
        return t;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<RefEntry> list;
        std::set<std::u16string> seen;  // keys are unique ignoring case
        std::u16string body;
        const int entries = 1 + (int)(random() % 12);
        while ((int)list.size() < entries) {
            std::u16string phrase = randomText(1 + random() % 4, true);
            std::u16string folded = phrase;
            for (char16_t& c : folded) c = RefFold(c);
            if (!seen.insert(folded).second || phrase[0] == u'.' || phrase.back() == u'.') continue;
            RefEntry e{random() % 8 == 0, random() % 2 == 0, phrase};
            body += phrase + (e.suppress ? u"=Suppress" : u"=Censor") + (e.word ? u",Word\n" : u"\n");
            list.push_back(e);
        }
        ChatFilterTestReset();
        Load(body);
        for (int line = 0; line < 20; ++line) {
            std::u16string text = randomText(random() % 24, false);
            SCOPED_TRACE(CallLogUtf8(text.c_str()));
            ASSERT_EQ(Filtered(text), RefFiltered(text, list)) << CallLogUtf8(body.c_str());
        }
    }
}

TEST_F(ChatFilter, TheFileIsReadAgainWithinASecondOfAChange) {
    Write(u"one=Censor\n", 0);
    EXPECT_EQ(Filtered(u"one two"), u"--- two");
    Write(u"two=Censor\n", 10);
    TimeTestSetProcessMs(true, 5999);  // not a second yet: the old lists
    EXPECT_EQ(Filtered(u"one two"), u"--- two");
    TimeTestSetProcessMs(true, 6000);
    EXPECT_EQ(Filtered(u"one two"), u"one ---");
    // An older time loads nothing; a deleted file keeps the lists.
    Write(u"one=Suppress\n", 5);
    TimeTestSetProcessMs(true, 7000);
    EXPECT_EQ(Filtered(u"one two"), u"one ---");
    fs::remove(File());
    TimeTestSetProcessMs(true, 8000);
    EXPECT_EQ(Filtered(u"one two"), u"one ---");
}

TEST_F(ChatFilter, LevelZeroKeepsTheUserListsAndSkipsTheServers) {
    Load(u"bad=Censor\n");
    s_motdPending = 0;
    CLogCapture log;
    EXPECT_EQ(Filtered(u"bad", 0), u"---");
    EXPECT_TRUE(log.Take().empty());  // the server file is not looked for at level 0
    // At a level above 0 it is, once: the file is missing here and not tried again.
    EXPECT_EQ(Filtered(u"bad", 1), u"---");
    EXPECT_EQ(Filtered(u"bad", 1), u"---");
    int failures = 0;
    for (const std::string& line : log.Take()) failures += line.find("message of the day") != std::string::npos;
    EXPECT_EQ(failures, 1);
}

TEST_F(ChatFilter, WithoutAFileNothingIsFiltered) {
    EXPECT_EQ(Filtered(u"anything at all"), u"anything at all");
}

}  // namespace
