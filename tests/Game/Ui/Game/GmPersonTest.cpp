/*
 * Checks how online and offline notices for friends and guild members are held for two seconds,
 * merged by character and worded, and how long notification texts stay up. The pending notices are
 * shared state, so the fixture creates and destroys them around each test that counts them. Time
 * moves only through PersonTick, while the wording and duration tests call plain functions and
 * need no fixture.
 */
#include "Game/Ui/Game/GmPerson.h"

#include <gtest/gtest.h>

#include "Game/Ui/Game/GmNotifyText.h"
#include "Game/Ui/Game/GmUnlockBlurb.h"
#include "support/FrameHarnessText.h"

namespace {

class GmPersonTest : public ::testing::Test {
protected:
    void SetUp() override { PersonCreate(); }
    void TearDown() override { PersonDestroy(); }
};

TEST_F(GmPersonTest, OnlineAndOfflineWithinTheDelayAreTwoNoticesDueTogether) {
    // Each notice has its own countdown. The online one is still there at 1.99 seconds and gone at
    // 2.01; the offline one, raised at 1.0, is then 1.01 old and goes after one more second.
    PersonFriendOnline(u"Ann", u"Ann Lee");
    PersonTick(1.0f);
    PersonFriendOffline(u"Ann", u"Ann Lee");
    EXPECT_EQ(PersonGetPendingCount(), 2u);
    PersonTick(0.99f);
    EXPECT_EQ(PersonGetPendingCount(), 2u);
    PersonTick(0.02f);
    EXPECT_EQ(PersonGetPendingCount(), 1u);  // the first, two seconds after it was raised
    PersonTick(1.0f);
    EXPECT_EQ(PersonGetPendingCount(), 0u);
}

TEST_F(GmPersonTest, AFriendAndAGuildMemberOfOneCharacterShareANotice) {
    PersonFriendOnline(u"Ann", u"Ann Lee");
    // The second argument, the character, decides which notice is meant; the first is only the
    // name shown for it.
    PersonGuildMemberOnline(u"Annie", u"ANN LEE");  // names compare without letter case
    PersonTick(1.5f);
    PersonFriendOnline(u"Other", u"Ann Lee");  // refreshes the name, not the countdown
    EXPECT_EQ(PersonGetPendingCount(), 1u);
    PersonTick(0.5f);
    // 1.5 + 0.5 is exactly two seconds, which is already enough. Had the third call restarted the
    // countdown, a notice would remain.
    EXPECT_EQ(PersonGetPendingCount(), 0u);
}

TEST_F(GmPersonTest, ClearDropsPendingNotices) {
    PersonGuildMemberOffline(u"Bo", u"Bo");
    PersonClear();
    EXPECT_EQ(PersonGetPendingCount(), 0u);
}

struct FormCase {
    const char* what;
    uint32_t type;
    const char16_t* character;
    const char16_t* friendName;
    const char16_t* member;
    const char* want;
};

TEST(GmPerson, FormsTheLineFromTheNamesThatDiffer) {
    // The type picks the outer text, 70171 for 0 and 70172 for 1, and the names picked the inner
    // one. A name that repeats another apart from letter case is left out, so member "ANN" beside
    // friend "Ann" gives the friend-only form 70168.
    const FormCase cases[] = {
        {"character alone", 1, u"Ann Lee", u"", u"", "70172{70167{\"Ann Lee\"}}"},
        {"friend name as the character's", 0, u"Ann Lee", u"ann lee", u"", "70171{70167{\"Ann Lee\"}}"},
        {"friend name", 1, u"Ann Lee", u"Ann", u"", "70172{70168{\"Ann Lee\",\"Ann\"}}"},
        {"friend and member", 1, u"Ann Lee", u"Ann", u"Annie", "70172{70169{\"Ann Lee\",\"Ann\",\"Annie\"}}"},
        {"member as the friend", 1, u"Ann Lee", u"Ann", u"ANN", "70172{70168{\"Ann Lee\",\"Ann\"}}"},
        {"member alone", 0, u"Ann Lee", u"", u"Annie", "70171{70170{\"Ann Lee\",\"Annie\"}}"},
        {"markup stays a literal name", 1, u"<a=1>x</a>", u"", u"", "70172{70167{\"<a=1>x</a>\"}}"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FrameTestReadableText(PersonFormatNotice(c.type, c.character, c.friendName, c.member)), c.want);
    }
}

TEST(GmNotifyText, StaysItsReadingTimeWithAFloorOfFourSeconds) {
    EXPECT_FLOAT_EQ(GmNotifyTextDuration(10), 4.0f);
    // The only length here above the floor, so the one that pins the growth.
    EXPECT_FLOAT_EQ(GmNotifyTextDuration(40), 5.0f);
    EXPECT_FLOAT_EQ(GmNotifyTextDuration(0), 4.0f);
}

TEST(GmUnlockBlurb, ReadsAtLeastSixSeconds) {
    EXPECT_FLOAT_EQ(GmUnlockBlurbReadingTime(0), 6.0f);
    EXPECT_FLOAT_EQ(GmUnlockBlurbReadingTime(60), 6.0f);
    EXPECT_FLOAT_EQ(GmUnlockBlurbReadingTime(100), 8.5f);
}

}  // namespace
