// The chat filter's phrase lists: matching, the player's file and its reload, the level.
#include "Game/Chat/ChatFilter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
