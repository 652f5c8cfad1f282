// The guild roster with its three-step update, invitations, the event log and the alliance.
#include "Game/Guild/Cli/GuildCli.h"

#include "GuildCliFixture.h"

namespace {

using GuildCliRosterTest = GuildCliFixture;

// Builds one roster record, which the tests send with other messages to check the slots, counts
// and notes the client keeps. 0x127 adds or replaces a member, 0x12a applies pending values to a
// named one, and 0x128 removes one. Invitations are matched by guid and kind, the event log has a
// fixed bound, and alliance entries need a guild record received before them. A test that goes on
// after a refused message reconnects first.
FakeGameFields Member(const char16_t* name, uint32_t rank, const char16_t* second = u"") {
    return {name, second, u"third", u"text", 0u, 1u, 2u, 3u, rank};
}

TEST_F(GuildCliRosterTest, AMemberNamedAgainReplacesTheOldOne) {
    ASSERT_TRUE(Recv(0x127, Member(u"Ann", 1)));
    ASSERT_TRUE(Recv(0x127, Member(u"Bob", 2, u"Bobby")));
    EXPECT_EQ(std::u16string(GuildCliGetMemberBySlot(1)->name2), u"Ann");  // the name stands in
    CallLogTake();
    ASSERT_TRUE(Recv(0x127, Member(u"Ann", 4)));
    // The old Ann leaves first, with her slot 1, and then the new record is announced.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x100000d9,1)", "Note(0x100000d8)"}));
    EXPECT_EQ(GuildCliGetMemberBySlot(1)->rank, 4u);  // the slot just freed
    EXPECT_EQ(GuildCliGetMemberCount(), 2u);
    // Ann at rank 4 counts as an officer, Bob at 2 does not.
    EXPECT_EQ(GuildCliCountOfficers(), 1u);
    std::string names;
    uint32_t cursor = 0;
    while (const GuildCliMember* member = GuildCliMemberEnum(&cursor)) names += CallLogUtf8(member->name2) + ";";
    // Slot order, not order of arrival: Ann's new record came last but took slot 1, ahead of Bobby
    // in slot 2.
    EXPECT_EQ(names, "Ann;Bobby;");
    // An unknown name is accepted without a note, so the log below holds only Bob's removal from
    // slot 2.
    ASSERT_TRUE(Recv(0x128, {u"Nobody"}));
    ASSERT_TRUE(Recv(0x128, {u"Bob"}));
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x100000d9,2)"});
}

TEST_F(GuildCliRosterTest, APromotionMovesItsCount) {
    ASSERT_TRUE(Recv(0x127, Member(u"Ann", 2)));
    // These three messages change no member yet. They leave rank 5, status 9 with the value 33,
    // and a text pending until 0x12a names who gets them.
    ASSERT_TRUE(Recv(0x12d, {5u}));
    ASSERT_TRUE(Recv(0x12c, {9u, 33u}));
    ASSERT_TRUE(Recv(0x12b, {0u, u"new text"}));
    ASSERT_TRUE(Recv(0x12a, {u"Nobody"}));  // unknown: the values wait for the next name
    EXPECT_EQ(GuildCliCountOfficers(), 0u);
    uint32_t previousValue2 = 0;
    g_fakeSocial.onNote = [&](uint32_t code, void* payload) {
        if (code == 0x100000da) previousValue2 = ((const GuildCliMemberNote*)payload)->previousValue2;
    };
    ASSERT_TRUE(Recv(0x12a, {u"Ann"}));
    // The last number before the rank in Member is 3, so the note carries the value that 33 has
    // just replaced.
    EXPECT_EQ(previousValue2, 3u);
    const GuildCliMember* ann = GuildCliGetMemberBySlot(1);
    EXPECT_EQ(ann->rank, 5u);
    EXPECT_EQ(ann->status, 9u);
    EXPECT_EQ(ann->memberValue2, 33u);
    EXPECT_EQ(std::u16string(ann->text), u"new text");
    EXPECT_EQ(GuildCliCountOfficers(), 1u);
    // Demoted again: the officers follow.
    ASSERT_TRUE(Recv(0x12d, {0u}));
    // A rank alone is enough for an update; the other two steps may be left out.
    ASSERT_TRUE(Recv(0x12a, {u"Ann"}));
    EXPECT_EQ(GuildCliCountOfficers(), 0u);
}

TEST_F(GuildCliRosterTest, UpdatesAndRanksThatBreakTheRosterFailTheConnection) {
    ASSERT_TRUE(Recv(0x127, Member(u"Ann", 2)));
    EXPECT_FALSE(Recv(0x12a, {u"Ann"}));  // nothing pending
    Reconnect();
    EXPECT_FALSE(Recv(0x127, Member(u"Bob", 6)));
    Reconnect();
    // A pending rank is not checked on arrival: 6 is taken here and refused only when 0x12a
    // applies it.
    ASSERT_TRUE(Recv(0x12d, {6u}));
    EXPECT_FALSE(Recv(0x12a, {u"Ann"}));
    Reconnect();
    // Kind, the last field, is refused at 3; the other tests use 0, 1 and 2.
    EXPECT_FALSE(Recv(0x123, {Guid(1), u"G", u"T", u"S", 0u, 0u, 3u}));
    // No refused message touched the roster, and it outlived every reconnection: Ann is still
    // there at rank 2.
    EXPECT_EQ(GuildCliGetMemberCount(), 1u);
    EXPECT_EQ(GuildCliGetMemberBySlot(1)->rank, 2u);
}

TEST_F(GuildCliRosterTest, InvitationsByKind) {
    ASSERT_TRUE(Recv(0x123, {Guid(1), u"G1", u"T1", u"S", 5u, 6u, 2u}));
    ASSERT_TRUE(Recv(0x123, {Guid(2), u"G2", u"T2", u"S", 5u, 6u, 0u}));
    ASSERT_TRUE(Recv(0x123, {Guid(3), u"G3", u"T3", u"S", 5u, 6u, 2u}));
    EXPECT_EQ(GuildCliGetInviteCount(2), 2u);
    ASSERT_TRUE(Recv(0x124, {Guid(2), 1u}));  // the kind must match too
    EXPECT_EQ(GuildCliGetInviteCount(0), 1u);
    ASSERT_TRUE(Recv(0x124, {Guid(2), 0u}));
    // The freed place stays empty; the third invitation does not move down into it.
    EXPECT_EQ(GuildCliGetInvite(2), nullptr);
    // Setting the own guild drops kind 2 silently.
    ASSERT_TRUE(Short(4, 9));
    CallLogTake();
    ASSERT_TRUE(Recv(0x118, {4u, Guid(9), 1u}));
    EXPECT_EQ(CallLogTake(), Calls{"Note(0x100000cb)"});
    EXPECT_EQ(GuildCliGetInviteCount(2), 0u);
    uint32_t iterator = 0;
    EXPECT_EQ(GuildCliEnumInvites(&iterator), nullptr);
}

TEST_F(GuildCliRosterTest, TheEventLogStopsAtItsBound) {
    // Entries 0 to 4095 fill the 4096 places. The next one is refused even though its index 1 is
    // already in the log.
    for (uint32_t i = 0; i < 4096; ++i) ASSERT_TRUE(Recv(0x11f, {i, u"event"}));
    EXPECT_EQ(GuildCliGetEvent(4095)->index, 4095u);
    EXPECT_FALSE(Recv(0x11f, {1u, u"one more"}));
    EXPECT_EQ(GuildCliGetEventCount(), 4096u);
}

TEST_F(GuildCliRosterTest, ALeaderEntryHidesTheOwnEntryAndLeavingKeepsIt) {
    ASSERT_TRUE(Short(2, 1));
    ASSERT_TRUE(Short(3, 2));
    ASSERT_TRUE(Short(4, 3));
    ASSERT_TRUE(Recv(0x118, {2u, Guid(1), 5u}));
    EXPECT_EQ(GuildCliGetAllianceLeader(), 2u);
    EXPECT_TRUE(GuildCliIsAllianceLeader());
    CallLogTake();
    ASSERT_TRUE(Recv(0x116, {3u, Guid(2), 2u, 0u}));
    ASSERT_TRUE(Recv(0x116, {4u, Guid(3), 3u, 0u}));
    // The entry of guild 4 has rank 3 and so leads. The note with 2 between the two additions is
    // the own guild's entry being hidden.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x100000c8)", "Note(0x100000c9,2)", "Note(0x100000c8)"}));
    EXPECT_EQ(GuildCliGetAllianceLeader(), 4u);
    EXPECT_FALSE(GuildCliIsAllianceLeader());
    EXPECT_EQ(GuildCliGetAllianceRank(3), 2u);
    uint32_t faction, points;
    GuildCliGetAllianceFaction(&faction, &points);
    EXPECT_EQ(faction, 1u);
    // Guilds 3 and 4 bring 500 points each; the 500 of the own guild, now hidden, are not added.
    EXPECT_EQ(points, 1000u);  // both entries above rank 1 with the leader's faction
    // A guild without a record is logged and left out; the connection stays.
    ASSERT_TRUE(Recv(0x116, {9u, Guid(7), 2u, 0u}));
    // The own guild leaves its alliance: the list goes, the own entry shows again.
    ASSERT_TRUE(Recv(0x117, {Guid(1)}));
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x100000ca)", "Note(0x100000c8)"}));
    const GuildCliAllianceEntry* own = GuildCliAllianceEnum(nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->guildId, 2u);
    EXPECT_EQ(GuildCliAllianceEnum(own), nullptr);
    // The own entry alone is no alliance: guild 2 is listed by the enumeration, yet does not count
    // as being in one.
    EXPECT_FALSE(GuildCliIsInAlliance(2));
}

}  // namespace
