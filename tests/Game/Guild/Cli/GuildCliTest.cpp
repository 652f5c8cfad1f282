// The guild records, the own guild, territories, the announcement and the server's values.
#include "Game/Guild/Cli/GuildCli.h"

#include "GuildCliFixture.h"

namespace {

using GuildCliTest = GuildCliFixture;

// Feeds the client guild records, own-guild messages, territories and announcements, and checks
// what its getters then return. A record ties an id to a guid; later messages name the id and are
// refused without a record, so tests send Short or Full first and then 0x118 to make that guild
// the player's own. The tests also follow what is kept and what is lost when a guild is replaced,
// left or forgotten.
TEST_F(GuildCliTest, AShortRecordForANewGuidResetsTheFullFormsValues) {
    ASSERT_TRUE(Full(5, 0xA, 0, 1));
    EXPECT_EQ(GuildCliGetGuildValue1(5), 11u);
    EXPECT_EQ(GuildCliGetGuildValue2(5), 12u);
    EXPECT_EQ(GuildCliGetGuildValue3(5), 13u);
    EXPECT_EQ(GuildCliGetGuildValue4(5), 14u);
    EXPECT_TRUE(GuildCliGuildHasFlag4(5));
    // The same guild in the short form keeps them, but value 1.
    ASSERT_TRUE(Short(5, 0xA));
    EXPECT_EQ(GuildCliGetGuildValue1(5), 0u);
    EXPECT_EQ(GuildCliGetGuildValue2(5), 12u);
    EXPECT_EQ(GuildCliGetGuildValue4(5), 14u);
    EXPECT_TRUE(GuildCliGuildHasFlag4(5));
    // Another guild on the id forgets them.
    ASSERT_TRUE(Short(5, 0xB));
    EXPECT_EQ(GuildCliGetGuildValue2(5), 0u);
    EXPECT_EQ(GuildCliGetGuildValue3(5), 0u);
    // Value 4 falls back to 7 and not to 0, the same number that an id without a record gives.
    EXPECT_EQ(GuildCliGetGuildValue4(5), 7u);
    EXPECT_FALSE(GuildCliGuildHasFlag4(5));
    // Only the first record on id 5 counts as new. Both later ones are changes, even the one that
    // brought another guid.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x100000d0,5)", "Note(0x100000d1,5)", "Note(0x100000d1,5)"}));
    uint32_t faction, points;
    GuildCliGetFaction(5, &faction, &points);
    EXPECT_EQ(faction, 1u);
    EXPECT_EQ(points, 500u);
    // Guild 6 has no record: the call still fills both outputs, with faction 4 and no points.
    GuildCliGetFaction(6, &faction, &points);
    EXPECT_EQ(faction, 4u);
    EXPECT_EQ(points, 0u);
}

TEST_F(GuildCliTest, TheCapeShowsFromRankValue20AndTheHallFrom40) {
    // Rank value, whether the cape shows, and the hall map expected. Below 40 the map stays 880
    // although 0x12e has sent 77.
    const uint32_t cases[][3] = {{19, 0, 880}, {20, 1, 880}, {39, 1, 880}, {40, 1, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        ASSERT_TRUE(Short(3, 1, c[0]));
        ASSERT_TRUE(Recv(0x118, {3u, Guid(1), 5u}));
        ASSERT_TRUE(Recv(0x12e, {77u}));
        const uint32_t* cape = GuildCliGetGuildCape(0);
        EXPECT_EQ(cape != nullptr, c[1] != 0);
        if (cape) {
            // The seven cape words keep the order of the record, 1 to 7, so index 6 holds 7.
            EXPECT_EQ(cape[6], 7u);
        }
        EXPECT_EQ(GuildCliGetHallMap(), c[2]);
    }
    EXPECT_EQ(std::u16string(GuildCliGetOwnGuildText()), u"Me");
    EXPECT_EQ(GuildCliGetPlayerValue(), 5u);
}

TEST_F(GuildCliTest, MessagesThatBreakTheTablesFailTheConnection) {
    struct Case {
        const char* name;
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {"value for a guild without a record", 0x11e, {9u, 1u}},
        {"faction for a guild without a record", 0x122, {9u, 1u, 2u}},
        {"rank value for a guild without a record", 0x126, {9u, 1u}},
        {"own guild without a record", 0x118, {9u, Guid(1), 1u}},
        {"own rank past the ranks", 0x11d, {6u}},
        {"territory of faction 2", 0x11a, {1u, 0u, 2u, 0u, u"N", u"T", 0u, 0u, 0u, 0u, 0u, 0u, 0u}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused message ends its connection, so without a new one the later cases would fail
        // for the wrong reason.
        Reconnect();
        EXPECT_FALSE(Recv(c.id, c.fields));
    }
    // The refused 0x118 must not leave guild 9 behind as the own guild.
    EXPECT_EQ(GuildCliGetOwnGuildId(), 0u);
}

TEST_F(GuildCliTest, ForgettingTheInstanceKeepsAllianceEntriesWithoutIds) {
    // A rank value of 30 is enough for a cape, so its absence further down comes from the
    // forgetting and not from the rank.
    ASSERT_TRUE(Short(2, 1, 30));
    ASSERT_TRUE(Short(4, 2));
    ASSERT_TRUE(Recv(0x118, {2u, Guid(1), 5u}));
    ASSERT_TRUE(Recv(0x116, {4u, Guid(2), 2u, 9u}));
    EXPECT_TRUE(GuildCliIsInAlliance(4));
    GuildCliForgetInstance();
    EXPECT_EQ(GuildCliGetGuildName(2), nullptr);
    EXPECT_EQ(GuildCliGetGuildCape(0), nullptr);
    EXPECT_EQ(GuildCliGetGuildValue4(4), 7u);
    EXPECT_EQ(GuildCliGetOwnGuildId(), 0u);
    const GuildCliAllianceEntry* entry = GuildCliAllianceEnum(nullptr);
    ASSERT_NE(entry, nullptr);
    // The entry outlives the record it pointed to; only its id is cleared, since ids are forgotten
    // with the instance.
    EXPECT_EQ(entry->guildId, 0u);
    // The guild announced again takes its entry back.
    ASSERT_TRUE(Short(8, 2));
    EXPECT_EQ(entry->guildId, 8u);
    EXPECT_TRUE(GuildCliIsInAlliance(8));
}

TEST_F(GuildCliTest, TerritoriesSortAtTheEndAndANewRowStartsAFreshList) {
    // Only the key and the faction vary; the key is what GuildCliFindTerritory searches by.
    auto row = [this](uint32_t key, uint32_t faction) {
        return Recv(0x11a, {key, 1u, faction, 10u, u"N", u"T", 0u, 0u, 0u, 0u, 0u, 0u, 0u});
    };
    ASSERT_TRUE(row(30, 0));
    ASSERT_TRUE(row(10, 1));
    EXPECT_EQ(GuildCliFindTerritory(10), nullptr);  // not sorted yet: not found by search
    // Closes the list: 2 is the number of rows sent and 6 the value read back below. Rows came as
    // 30, 10 and can be searched from here on.
    ASSERT_TRUE(Recv(0x11b, {2u, 6u}));
    ASSERT_NE(GuildCliFindTerritory(10), nullptr);
    EXPECT_EQ(GuildCliFindTerritory(30)->faction, 0u);
    EXPECT_EQ(GuildCliFindTerritory(20), nullptr);
    EXPECT_EQ(GuildCliGetTerritoryValue(), 6u);
    // The list was closed, so this row replaces it instead of joining it: 10 is gone after the
    // next 0x11b.
    ASSERT_TRUE(row(20, 0));
    ASSERT_TRUE(Recv(0x11b, {1u, 6u}));
    EXPECT_EQ(GuildCliFindTerritory(10), nullptr);
    EXPECT_NE(GuildCliFindTerritory(20), nullptr);
}

TEST_F(GuildCliTest, TheAnnouncementGoesToTheChat) {
    ASSERT_TRUE(Recv(0x12f, {u"Meet at noon", u"Boss"}));
    ASSERT_TRUE(Recv(0x12f, {u"", u"Boss"}));
    // The first announcement gives a chat line and then a note with its author. The one without
    // text gives no chat line, and its note has an empty author although "Boss" was sent.
    EXPECT_EQ(m_lines, (std::vector<std::string>{"532{\"Boss\",\"Meet at noon\"}", "author:Boss", "author:"}));
    EXPECT_EQ(std::u16string(GuildCliGetAnnouncementAuthor()), u"");
}

// The three texts by index: the announcement, its author (none without an announcement) and
// the player's own name in the guild; an empty text and an index past them give none.
TEST_F(GuildCliTest, TheThreeTextsByIndex) {
    auto text = [](uint32_t index) {
        const char16_t* t = GuildCliGetTextByIndex(index);
        return t ? std::u16string(t) : std::u16string(u"(none)");
    };
    EXPECT_EQ(text(0), u"(none)");
    EXPECT_EQ(text(1), u"(none)");
    EXPECT_EQ(text(2), u"(none)");
    ASSERT_TRUE(Short(3, 1));
    ASSERT_TRUE(Recv(0x118, {3u, Guid(1), 5u}));
    ASSERT_TRUE(Recv(0x12f, {u"Meet at noon", u"Boss"}));
    EXPECT_EQ(text(0), u"Meet at noon");
    EXPECT_EQ(text(1), u"Boss");
    EXPECT_EQ(text(2), u"Me");
    EXPECT_EQ(text(3), u"(none)");
    ASSERT_TRUE(Recv(0x12f, {u"", u"Boss"}));
    EXPECT_EQ(text(0), u"(none)");
    EXPECT_EQ(text(1), u"(none)");
}

TEST_F(GuildCliTest, TheMaxValueOnlyRisesUntilAZero) {
    // The value sent and the value expected after it: 7 cannot lower 9, but after the 0 it counts
    // as a fresh start.
    const uint32_t steps[][2] = {{9, 9}, {7, 9}, {0, 0}, {7, 7}};
    for (const auto& step : steps) {
        ASSERT_TRUE(Recv(0x133, {step[0]}));
        EXPECT_EQ(GuildCliGetMaxValue(), step[1]);
    }
    ASSERT_TRUE(Recv(0x132, {44u, 17u}));
    ASSERT_TRUE(Recv(0x134, {}));
    // The two numbers of 0x132 pass straight into the note. The four 0x133 messages before it left
    // none.
    EXPECT_EQ(CallLogTake(), (Calls{"Note(0x100000df,44,17)", "Note(0x100000e0)"}));
}

TEST_F(GuildCliTest, LeavingTheGuildEmptiesItsState) {
    ASSERT_TRUE(Short(2, 1));
    ASSERT_TRUE(Recv(0x118, {2u, Guid(1), 4u}));
    ASSERT_TRUE(Recv(0x127, {u"Ann", u"", u"", u"", 0u, 1u, 0u, 0u, 3u}));
    ASSERT_TRUE(Recv(0x11f, {1u, u"joined"}));
    ASSERT_TRUE(Recv(0x133, {5u}));
    // Leaving drops the own guild, its members and its events together; each was filled above, so
    // an empty result means it was cleared.
    ASSERT_TRUE(Recv(0x119, {}));
    EXPECT_EQ(GuildCliGetOwnGuildId(), 0u);
    EXPECT_EQ(GuildCliGetMemberCount(), 0u);
    EXPECT_EQ(GuildCliGetEventCount(), 0u);
    EXPECT_EQ(GuildCliGetMaxValue(), 5u);  // kept when leaving, not when the guild is gone
    // This is the message for a guild that is gone, and it resets the maximum that 0x119 left at
    // 5.
    ASSERT_TRUE(Recv(0x131, {}));
    EXPECT_EQ(GuildCliGetMaxValue(), 0u);
    // Without an own guild the hall map is 880, as it is for a guild below rank value 40.
    EXPECT_EQ(GuildCliGetHallMap(), 880u);
}

}  // namespace
