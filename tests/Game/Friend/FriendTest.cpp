// The friend table: ids, local entries, the server's results and the requests they answer.
#include "Game/Friend/Friend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Game/Comm/CommCli.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeSocialNeighbours.h"

namespace {

using Calls = std::vector<std::string>;

// Gives each test an empty friend table in a property context of its own, and turns the notes the
// table sends into short strings that a test can compare.
class FriendTest : public testing::Test {
protected:
    void SetUp() override {
        // Kept so that TearDown can put back the context that was current before the test.
        m_previous = PropContextGet();
        PropContextSet(m_context);
        FriendClear();
        // Has the fake log one word of the payload for this code, which is how the removed id gets
        // into "Note(0x10000089,3)". Other codes are logged without a payload.
        g_fakeSocial.noteWords = {{0x10000089, 1}};
        // The payload's type depends on the code, so each cast is valid only inside its own
        // branch.
        g_fakeSocial.onNote = [this](uint32_t code, void* payload) {
            if (code == 0x1000008B) {
                const FriendChangeNote* note = (const FriendChangeNote*)payload;
                // A change reads as name, previous category and previous status: "Pal:1,4" means
                // that Pal was in category 1 with status 4.
                m_changes.push_back(CallLogUtf8(note->entry->friendName) + ":" + std::to_string(note->previousCategory) +
                                    "," + std::to_string(note->previousStatus));
            } else if (code == 0x1000007F) {
                const CommCliChatLine* line = (const CommCliChatLine*)payload;
                // A chat line reads as its type and its decoded text, for example 7:499{"Pal"}.
                m_lines.push_back(std::to_string(line->commType) + ":" + FrameTestReadableText(line->codedText));
            }
        };
        // Drops what the setup itself logged, so a test can compare the whole log.
        CallLogTake();
    }
    // The table is cleared while its context is still current. Resetting the fake also removes the
    // callback, which captured this fixture and must not outlive it.
    void TearDown() override {
        FriendClear();
        g_fakeSocial = {};
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

    // Delivers a friend result as the server would. Only the first byte of the GUID is set and the
    // rest stays zero; an error of 0 means success.
    static void Update(uint32_t state, const char16_t* friendName, const char16_t* characterName, uint8_t guid0 = 0,
                       uint32_t error = 0) {
        NetFriendResult result = {};
        result.error = error;
        result.state = state;
        result.friendId[0] = guid0;
        // Copies one unit more than the length, so the terminator comes along: "Pal" takes 2 * (3
        // + 1) = 8 bytes. The name must fit the field of the result.
        memcpy(result.friendName, friendName, 2 * (std::char_traits<char16_t>::length(friendName) + 1));
        memcpy(result.characterName, characterName, 2 * (std::char_traits<char16_t>::length(characterName) + 1));
        FriendOnNetResult(NET_RESULT_FRIEND, &result, sizeof(result));
    }
    // A status result carries no GUID here, so the entry is found by its friend name; the
    // character name may be a new one.
    static void Status(uint32_t status, const char16_t* friendName, const char16_t* characterName) {
        NetFriendStatus result = {};
        result.status = status;
        memcpy(result.friendName, friendName, 2 * (std::char_traits<char16_t>::length(friendName) + 1));
        memcpy(result.characterName, characterName, 2 * (std::char_traits<char16_t>::length(characterName) + 1));
        FriendOnNetResult(NET_RESULT_FRIEND_STATUS, &result, sizeof(result));
    }

    PropContext* m_previous = nullptr;
    // Created with the fixture object, before SetUp makes it current.
    PropContext* m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    std::vector<std::string> m_changes;
    std::vector<std::string> m_lines;
};

// Ids start at 1, so C has 3. Removing it frees that id for F, and G then goes to the end as 6.
// Five entries are left in LOCAL1: A, B, D, E and F.
TEST_F(FriendTest, AFreedIdIsTakenFirstThenTheEnd) {
    const char16_t* names[] = {u"A", u"B", u"C", u"D", u"E"};
    for (const char16_t* name : names) FriendAdd(name, name, FRIEND_CATEGORY_LOCAL1);
    EXPECT_EQ(FriendFindByName(u"C")->id, 3u);
    FriendRemove(3);
    // The additions logged notes as well, so only the last call is compared.
    EXPECT_EQ(CallLogTake().back(), "Note(0x10000089,3)");
    FriendAdd(u"F", u"F", FRIEND_CATEGORY_LOCAL1);
    FriendAdd(u"G", u"G", FRIEND_CATEGORY_LOCAL2);
    EXPECT_EQ(FriendFindByName(u"F")->id, 3u);
    EXPECT_EQ(FriendFindByName(u"G")->id, 6u);
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_LOCAL1), 5u);
    // Walking visits every entry once, in id order.
    std::string walked;
    // 0 comes before the first id. FriendNext moves the index on and returns null after the last
    // entry.
    uint32_t index = 0;
    while (FriendEntry* entry = FriendNext(&index)) walked += CallLogUtf8(entry->friendName);
    EXPECT_EQ(walked, "ABFDEG");
}

// The friend name decides what counts as the same entry. The second call sends no note and changes
// neither the character name nor the category.
TEST_F(FriendTest, ALocalEntryAddedTwiceStaysOne) {
    FriendAdd(u"Char", u"Pal", FRIEND_CATEGORY_LOCAL1);
    FriendAdd(u"Other", u"Pal", FRIEND_CATEGORY_LOCAL2);
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x10000087)"});
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_LOCAL1), 1u);
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_LOCAL2), 0u);
    EXPECT_EQ(FriendFindByCharacter(u"Char")->status, 1u);
}

TEST_F(FriendTest, ServerResultsAddChangeAndRemove) {
    Update(FRIEND_CATEGORY_FRIEND, u"Pal", u"PalChar", 7);
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x10000087)"});
    FriendEntry* entry = FriendFindByName(u"Pal");
    ASSERT_TRUE(entry);
    // Until a status result arrives the status is unknown. FRIEND_STATUSES, one past the valid
    // values, stands for that and appears as 4 in the change strings.
    EXPECT_EQ(entry->status, FRIEND_STATUSES);
    uint8_t guid[16] = {7};
    EXPECT_EQ(FriendFindByGuid(guid), entry);
    // This result has a zero GUID, so the entry is matched by name. It is changed in place: the
    // character name is replaced, and the pointer taken above is used again below.
    Update(FRIEND_CATEGORY_IGNORED, u"Pal", u"NewChar");
    EXPECT_TRUE(FriendIsIgnored(u"NewChar"));
    EXPECT_EQ(FriendFindByCharacter(u"PalChar"), nullptr);
    EXPECT_EQ(m_changes, std::vector<std::string>{"Pal:1,4"});
    // A category the table does not have changes nothing and adds nothing.
    Update(7, u"Pal", u"NewChar");
    EXPECT_EQ(entry->category, FRIEND_CATEGORY_IGNORED);
    Update(5, u"Stranger", u"S");
    EXPECT_EQ(FriendFindByName(u"Stranger"), nullptr);
    // Drops the notes of the changes above, so that only the removal is compared.
    CallLogTake();
    // Category 0 removes a known entry and ignores an unknown one.
    uint32_t id = entry->id;
    // The id was copied beforehand, because the entry must not be read once it is removed.
    Update(FRIEND_CATEGORY_NONE, u"Pal", u"");
    Update(FRIEND_CATEGORY_NONE, u"Nobody", u"");
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x10000089," + std::to_string(id) + ")"});
    EXPECT_EQ(FriendGetCategoryCount(FRIEND_CATEGORY_IGNORED), 0u);
}

TEST_F(FriendTest, AnErrorResultShowsItsTextAndChangesNothing) {
    // Error 36 is shown as text 499 with the friend name filled in. The result names a valid
    // category, but the error wins and no entry is made.
    Update(FRIEND_CATEGORY_FRIEND, u"Pal", u"PalChar", 0, 36);
    EXPECT_EQ(m_lines, std::vector<std::string>{"7:499{\"Pal\"}"});
    EXPECT_EQ(CallLogTake().back(), "Note(0x10000088)");
    EXPECT_EQ(FriendFindByName(u"Pal"), nullptr);
}

// The first status result changes 4 to 2 and the second changes 2 back to 4, since 9 is out of
// range. Each change records the status before it, hence 4 and then 2. The unknown name leaves no
// record.
TEST_F(FriendTest, StatusesOutsideTheRangeAreStoredAsUnknown) {
    Update(FRIEND_CATEGORY_FRIEND, u"Pal", u"PalChar", 1);
    Status(2, u"Pal", u"Char2");
    EXPECT_EQ(FriendFindByCharacter(u"Char2")->status, 2u);
    Status(9, u"Pal", u"Char2");
    EXPECT_EQ(FriendFindByName(u"Pal")->status, FRIEND_STATUSES);
    Status(1, u"Unknown", u"X");  // ignored
    EXPECT_EQ(m_changes, (std::vector<std::string>{"Pal:1,4", "Pal:1,2"}));
}

// A local entry is dropped as soon as the request is sent, and the friend is back only when the
// server's result arrives. A server entry is not touched by a request: after FriendRemove the id
// still works for the rename, because the entry goes only with the server's answer.
TEST_F(FriendTest, MovingALocalEntryToTheServerAsksByNameAndDropsIt) {
    FriendAdd(u"Char", u"Pal", FRIEND_CATEGORY_LOCAL1);
    uint32_t id = FriendFindByName(u"Pal")->id;
    CallLogTake();
    FriendSetCategory(id, FRIEND_CATEGORY_FRIEND);
    EXPECT_EQ(CallLogTake(), (Calls{"FriendUpdate(Char,Pal,1)", "Note(0x10000089," + std::to_string(id) + ")"}));
    EXPECT_EQ(FriendFindByName(u"Pal"), nullptr);
    Update(FRIEND_CATEGORY_FRIEND, u"Pal", u"Char", 3);
    EXPECT_EQ(FriendFindByName(u"Pal")->category, FRIEND_CATEGORY_FRIEND);
    CallLogTake();
    // Server entries are asked by GUID; renames only for friends and ignored players.
    id = FriendFindByName(u"Pal")->id;
    FriendSetCategory(id, FRIEND_CATEGORY_LOCAL2);
    FriendRemove(id);
    FriendRename(id, u"Buddy");
    // 9 goes out as 3 in the request, the same number that LOCAL2 was sent as above.
    FriendAdd(u"C2", u"P2", 9);
    EXPECT_EQ(CallLogTake(), (Calls{"FriendUpdateById(3,Pal,3)", "FriendUpdateById(3,Pal,0)", "FriendLookup(3,Buddy)",
                                    "FriendUpdate(C2,P2,3)"}));
}

// The own status is unknown before the game is entered. Entering sends nothing by itself; setting
// a status sends it, and leaving sets 0 and sends that too.
TEST_F(FriendTest, OwnStatusFollowsTheGame) {
    EXPECT_EQ(FriendGetStatus(), FRIEND_STATUSES);
    FriendGameEntered();
    FriendSetStatus(2);
    EXPECT_EQ(FriendGetStatus(), 2u);
    FriendGameLeft();
    EXPECT_EQ(FriendGetStatus(), 0u);
    EXPECT_EQ(CallLogTake(), (Calls{"OnlineStatus(2)", "OnlineStatus(0)"}));
    // The marker for unknown is refused as an own status; only values below it can be set.
    EXPECT_DEATH(FriendSetStatus(FRIEND_STATUSES), "status < FRIEND_STATUSES");
    // An id outside the table is fatal here, while the find functions return null for an unknown
    // name.
    EXPECT_DEATH(FriendGet(99), "friendId < m_array.Count()");
}

}  // namespace
