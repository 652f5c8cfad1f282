/*
 * Feeds the mission client the messages of a game server and checks its getters, the messages it
 * sends back and the logged calls into its faked neighbours. Receive() returns false when the
 * client refuses a message, and a refusal closes the connection, so an expected refusal comes last
 * on its connection. The client's state belongs to the context and not to the connection: a second
 * FakeGameConn works on the same mission and parties until MissionCliReset(). CallLogTake() and
 * Sent() empty what they return, so each check covers what happened since the one before.
 */
#include "Game/Mission/Cli/MissionCli.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Time.h"
#include "Game/Mission/MissionRule.h"
#include "MissionCliFixture.h"
#include "support/ByteWriter.h"

namespace {

using MissionCliState = MissionCliFixture;
using MissionCliValues = MissionCliFixture;
using MissionCliTeam = MissionCliFixture;
using MissionCliManifest = MissionCliFixture;

constexpr uint32_t OUTPOST = MISSION_MAP_OUTPOST;
constexpr uint32_t GAME = MISSION_MAP_GAME;

// A phase's stream: count, first id, one-byte deltas.
FakeGameValue Stream(std::vector<uint8_t> bytes) { return FakeGameBytes(std::string(bytes.begin(), bytes.end())); }

// A cache file of the given age with version v * 3 for every mission and mask bit 9 set.
void WriteCache(uint64_t ageUnits) {
    // After a 5-byte head come three chunks, each a tag, a byte length and its data: 8 + 4 = 12
    // for the time and the number 880, 2 + 110 = 112 for the mask, 880 * 4 = 3520 for the
    // versions. Change a chunk's data and its length together.
    CByteWriter w;
    w.Text("ffzq").U8(4);
    w.U32(0).U32(12).U64(TimeGetFileTime() - ageUnits).U32(880);
    // Mission m is bit m % 8 of byte m / 8, so mission 9 is 0x02 in byte 1.
    w.U32(1).U32(112).U8(0).U8(0x02).Fill(0, 110);  // mission 9
    w.U32(2).U32(3520);
    for (uint32_t i = 0; i < 880; ++i) w.U32(i * 3);
    char16_t path[3];
    MakeArchiveFilePath(5, path);
    HFile file = FileOpen(path, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(file);
    FileWrite(file, w.Vec().data(), (uint32_t)w.Vec().size());
    HandleClose(HandleOf(file));
}

// One hour in the 100-nanosecond units of a file time: 3600 * 10,000,000.
constexpr uint64_t HOUR = 36000000000ull;

}  // namespace

// --- Instance state ------------------------------------------------------------------------

TEST_F(MissionCliState, NothingIsLoadedAtFirst) {
    // MISSIONS is also an id that a load refuses, so "nothing loaded" cannot be mistaken for a
    // real mission.
    EXPECT_EQ(MissionCliGetMap(), MISSION_MAPS);
    EXPECT_EQ(MissionCliGetMissionId(), MISSIONS);
    EXPECT_EQ(MissionCliGetPlayedMissionId(), MISSIONS);
    EXPECT_EQ(MissionCliGetDistrict(), -1);
    EXPECT_EQ(MissionCliGetDistrictRegion(), 18u);
}

TEST_F(MissionCliState, AnObserverLoadLeavesThePlayedMission) {
    ASSERT_TRUE(Load(5, 10, OUTPOST, 3, 2, 0));
    EXPECT_EQ(MissionCliGetPlayerId(), 5u);
    EXPECT_EQ(MissionCliGetDistrict(), 3);
    EXPECT_EQ(MissionCliGetDistrictRegion(), 2u);
    EXPECT_EQ(MissionCliGetPlayedMissionId(), 10u);
    ASSERT_TRUE(Load(6, 20, GAME, 1, 1, 1));
    EXPECT_EQ(MissionCliGetMissionId(), 20u);
    EXPECT_EQ(MissionCliGetMap(), GAME);
    EXPECT_EQ(MissionCliGetPlayedMissionId(), 10u);
    EXPECT_TRUE(MissionCliIsObserver());
    // The played mission follows the observer field of each load and not the lasting bit: this
    // load has 0 there, so the played mission moves from 10 to 21 while MissionCliIsObserver()
    // still answers true.
    ASSERT_TRUE(Load(6, 21, GAME, 1, 1, 0));  // the observer bit stays until the reset
    EXPECT_TRUE(MissionCliIsObserver());
    MissionCliReset();
    EXPECT_FALSE(MissionCliIsObserver());
    EXPECT_EQ(MissionCliGetMissionId(), MISSIONS);
    EXPECT_EQ(MissionCliGetMap(), MISSION_MAPS);
    EXPECT_EQ(MissionCliGetDistrict(), -1);
    EXPECT_EQ(MissionCliGetPlayedMissionId(), 21u);  // after a reset it still names the last one played
    EXPECT_EQ(MissionCliGetPlayerId(), 6u);
}

TEST_F(MissionCliState, PlayerFlagsKeepConnectedAndObserver) {
    // The message replaces the server's own flags and leaves these two: 7 turns the server's bits
    // on, 0 takes them off again, and exactly the starting value remains.
    Context()->playerFlags = PLAYER_FLAG_CONNECTED | PLAYER_FLAG_OBSERVER;
    ASSERT_TRUE(m_conn.Receive(0x16e, {7u}));
    EXPECT_TRUE(MissionCliIsDeveloper());
    EXPECT_TRUE(MissionCliIsGameMaster());
    EXPECT_EQ(Context()->playerFlags & PLAYER_FLAG_SERVER_BIT0, PLAYER_FLAG_SERVER_BIT0);
    ASSERT_TRUE(m_conn.Receive(0x16e, {0u}));
    EXPECT_EQ(Context()->playerFlags, PLAYER_FLAG_CONNECTED | PLAYER_FLAG_OBSERVER);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"FrameBroadcastMsg(0x1000008c)", "FrameBroadcastMsg(0x1000008c)"}));
    // With a mismatch reported by the fake, the message also calls AgentSetPathMismatch, and does
    // so before the broadcast; the two messages above logged the broadcast alone.
    g_fakeMission.pathMismatch = 1;
    ASSERT_TRUE(m_conn.Receive(0x16e, {2u}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"AgentSetPathMismatch()", "FrameBroadcastMsg(0x1000008c)"}));
}

TEST_F(MissionCliState, AMissionPastTheTableFailsTheLoad) {
    ASSERT_TRUE(Load(5, 10, OUTPOST, 3, 2, 0));
    // The refusal must come before anything is stored: both the mission and the player id keep the
    // values of the first load.
    EXPECT_FALSE(Load(6, MISSIONS, OUTPOST, 4, 4, 0));
    EXPECT_EQ(MissionCliGetMissionId(), 10u);
    EXPECT_EQ(MissionCliGetPlayerId(), 5u);
}

TEST_F(MissionCliState, AccountMessagesSetTheirValues) {
    ASSERT_TRUE(m_conn.Receive(0x17d, {u"Thorn"}));
    EXPECT_EQ(std::u16string(MissionCliGetCharacterName()), u"Thorn");
    ASSERT_TRUE(m_conn.Receive(0x1ab, {44u}));
    EXPECT_EQ(MissionCliGetCreateParam(), 44u);
    ASSERT_TRUE(m_conn.Receive(0x1b0, {9u}));
    EXPECT_EQ(MissionCliGetDistrict(), 9);
    ASSERT_TRUE(m_conn.Receive(0x19a, {0x3f800000u, 12u}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"ItemCliSetFileNotify()", "FrameBroadcastMsg(0x100000c5)",
                                                       "NetGameClientSetServerStats(1065353216,12)"}));
}

// --- Named values --------------------------------------------------------------------------

TEST_F(MissionCliValues, OnlyTableBFeedsTheLookup) {
    EXPECT_EQ(MissionCliGetFeatureValue("MsgQueueFlushMs", 16), 16u);
    // 0x183 and 0x184 carry the same name as a number and as a text. Both are accepted, yet the
    // lookup still answers with the caller's default.
    ASSERT_TRUE(m_conn.Receive(0x183, {u"MsgQueueFlushMs", 40u}));
    ASSERT_TRUE(m_conn.Receive(0x184, {u"MsgQueueFlushMs", u"fifty"}));
    EXPECT_EQ(MissionCliGetFeatureValue("MsgQueueFlushMs", 16), 16u);
    ASSERT_TRUE(m_conn.Receive(0x185, {u"MsgQueueFlushMs", 30u}));
    // A repeated name overwrites its entry: 30 becomes 25 and the table keeps one record.
    ASSERT_TRUE(m_conn.Receive(0x185, {u"MsgQueueFlushMs", 25u}));
    EXPECT_EQ(MissionCliGetFeatureValue("MsgQueueFlushMs", 16), 25u);
    EXPECT_EQ(Context()->valuesB.size(), 1u);
    EXPECT_EQ(MissionCliGetFeatureValue("msgqueueflushms", 16), 16u);  // names keep their case
    ASSERT_TRUE(m_conn.Receive(0x185, {u"HdUi", 0u}));
    // A stored 0 is an answer and beats the default 1; a name that never came gives the default.
    EXPECT_EQ(MissionCliGetFeatureFlag("HdUi", 1), 0u);
    EXPECT_EQ(MissionCliGetFeatureFlag("Gamepad", 1), 1u);
    MissionCliReset();
    EXPECT_EQ(MissionCliGetFeatureValue("MsgQueueFlushMs", 16), 25u);  // values outlive the instance
}

// --- Team table ----------------------------------------------------------------------------

TEST_F(MissionCliTeam, PartiesOfTeams) {
    ASSERT_TRUE(Load(1, 10, GAME, 0, 0, 0));
    ASSERT_TRUE(m_conn.Receive(0x1ad, {3u, 0xAAu, TEAM_PARTY_FLAG_ACCOUNT, 2u, 5u, u"Red"}));
    ASSERT_TRUE(m_conn.Receive(0x1ad, {8u, 0xAAu, 0u, 2u, 6u, u"Blue"}));
    ASSERT_TRUE(m_conn.Receive(0x1ac, {3u, 1500u, 4u, u"acct"}));
    // Both parties share the key 0xAA and the count is still 2: it counts party records, not
    // distinct keys. The enumeration below likewise yields one key per party, three in all.
    EXPECT_EQ(MissionCliGetTeamCount(), 2u);
    EXPECT_TRUE(MissionCliValidateTeam(0xAA));
    // The second argument picks among the parties of one key; past the last of them the answer is
    // 0.
    EXPECT_EQ(MissionCliFindTeamParty(0xAA, 0), 3u);
    EXPECT_EQ(MissionCliFindTeamParty(0xAA, 1), 8u);
    EXPECT_EQ(MissionCliFindTeamParty(0xAA, 2), 0u);
    EXPECT_EQ(MissionCliGetPartyRating(3), 1500u);
    EXPECT_EQ(MissionCliGetPartyRating2(3), 4u);
    EXPECT_EQ(MissionCliGetPartyRating(8), 0u);
    EXPECT_EQ(MissionCliGetPartyValue(8), 6u);
    EXPECT_EQ(MissionCliGetPartyValue(99), 7u);  // unknown party
    EXPECT_EQ(MissionCliGetPartyTeamColor(99), 0u);
    ASSERT_TRUE(m_conn.Receive(0x1ad, {4u, 0xBBu, TEAM_PARTY_FLAG_GUILD | TEAM_PARTY_FLAG_CAPE, 3u, 5u, u"Guild"}));
    EXPECT_EQ(MissionCliGetPartyRating(4), 0u);  // its guild info never came
    EXPECT_EQ(MissionCliGetPartyGuildCape(4), nullptr);
    uint32_t keys[4];
    EXPECT_EQ(MissionCliEnumTeamParties(keys, 4), 3u);
    EXPECT_EQ(keys[1], 0xAAu);
    EXPECT_EQ(keys[2], 0xBBu);
    MissionCliReset();
    ASSERT_TRUE(Load(1, 10, GAME, 0, 0, 0));
    EXPECT_EQ(MissionCliGetTeamCount(), 0u);
}

TEST_F(MissionCliTeam, RecordsTheTableCannotTakeFailTheirMessage) {
    ASSERT_TRUE(Load(1, 10, GAME, 0, 0, 0));
    ASSERT_TRUE(m_conn.Receive(0x1ad, {3u, 0xAAu, TEAM_PARTY_FLAG_ACCOUNT, 2u, 5u, u"Red"}));
    // Party ids are unique across the table: 3 is taken, so the record fails even under another
    // key, and the first one stays as it was.
    EXPECT_FALSE(m_conn.Receive(0x1ad, {3u, 0xBBu, 0u, 3u, 5u, u"Again"}));
    EXPECT_EQ(MissionCliGetTeamCount(), 1u);
    EXPECT_EQ(MissionCliFindTeamParty(0xAA, 0), 3u);
}

TEST_F(MissionCliTeam, InfoForAPartyMissingOrOfAnotherKindFails) {
    struct Case {
        const char* name;
        uint32_t id;
        FakeGameFields fields;
    };
    // The first field names the party. Account info needs a party with the account flag and guild
    // info one with the guild flag; below, 3 is a guild party, 5 an account party and 4 does not
    // exist.
    const Case cases[] = {
        {"account info, no party", 0x1ac, {4u, 1u, 2u, u"x"}},
        {"account info, guild party", 0x1ac, {3u, 1u, 2u, u"x"}},
        {"guild info, no party", 0x1ae, {4u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 9u, 9u, u"g", u"t"}},
        {"guild info, account party", 0x1ae, {5u, 1u, 1u, 1u, 1u, 1u, 1u, 1u, 9u, 9u, u"g", u"t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGameConn conn;  // each refusal closes its connection
        ASSERT_TRUE(conn.Receive(0x199, {1u, 10u, GAME, 0u, 0u, 0u}));
        ASSERT_TRUE(conn.Receive(0x1ad, {3u, 0xAAu, TEAM_PARTY_FLAG_GUILD, 2u, 5u, u"G"}));
        ASSERT_TRUE(conn.Receive(0x1ad, {5u, 0xBBu, TEAM_PARTY_FLAG_ACCOUNT, 2u, 5u, u"A"}));
        EXPECT_FALSE(conn.Receive(c.id, c.fields));
        // The parties outlive the connection, so without this reset the next case would add ids 3
        // and 5 a second time and be refused during its setup.
        MissionCliReset();
    }
}

// --- Manifests -----------------------------------------------------------------------------

TEST_F(MissionCliManifest, AGameMapManifestGoesToTheDownloadAndReportsDone) {
    ASSERT_TRUE(Load(1, 10, GAME, 0, 0, 0));
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    // A stream may be split anywhere, here inside the first id. Joined, phase 1 reads: count 3 in
    // two bytes, first id 16 in four, then 0x00 for a step of 1 to 17, then 0xFE and its two bytes
    // for a step of 256 to 273. Phase 0 holds the single id 7, which reaches the download as 1007.
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x03, 0x00, 0x10, 0x00})}));
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x00, 0x00, 0x00, 0xFE, 0x01, 0x00})}));
    ASSERT_TRUE(m_conn.Receive(0x198, {0u}));
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x01, 0x00, 0x07, 0x00, 0x00, 0x00})}));
    ASSERT_TRUE(m_conn.Receive(0x197, {0u, 10u, 4u}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"DownloadRequestFiles([16 17 273 1007],3)",
                                                       "DownloadAddListener(0)"}));
    ASSERT_TRUE(FakeMissionCompleteDownload());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x88"}));
    // The instance's manifest is now recorded: its version sends no request again.
    ASSERT_TRUE(m_conn.Receive(0x19f, {FakeGameItems({{10u, 4u}})}));
    std::vector<std::string> sent = Sent();
    // One message, and it is 0x92: an outdated version would have sent the request 0x93 instead,
    // as the cache test below shows. Only the id is compared, so the fields are left open.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 4), "0x92");
}

TEST_F(MissionCliManifest, APrefetchWaitsForTheInstancesOwn) {
    ASSERT_TRUE(Load(1, 10, GAME, 0, 0, 0));
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x01, 0x00, 0x10, 0x00, 0x00, 0x00})}));
    ASSERT_TRUE(m_conn.Receive(0x197, {0u, 10u, 1u}));
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x01, 0x00, 0x20, 0x00, 0x00, 0x00})}));
    ASSERT_TRUE(m_conn.Receive(0x197, {3u, 11u, 1u}));
    EXPECT_TRUE(CallLogTake().empty());  // dropped: the instance's own manifest comes first
    ASSERT_TRUE(FakeMissionCompleteDownload());
    // Outside a phase an empty stream is still accepted, while a stream with bytes in it is
    // refused, as ADamagedManifestIsDropped shows.
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({})}));
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x01, 0x00, 0x20, 0x00, 0x00, 0x00})}));
    // With the instance's download complete, the same prefetch is now taken up. Its calls are
    // discarded, so that the next check sees just the cancelling.
    ASSERT_TRUE(m_conn.Receive(0x197, {3u, 11u, 1u}));
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x01, 0x00, 0x30, 0x00, 0x00, 0x00})}));
    // Type 0 is the instance's own manifest and type 3 a prefetch. The old listener and requests
    // must go before the new request for id 48 (0x30) is made.
    ASSERT_TRUE(m_conn.Receive(0x197, {0u, 10u, 2u}));  // the instance's own cancels a prefetch
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"DownloadRemoveListener()", "DownloadClearRequests()",
                                                       "DownloadRequestFiles([48],3)", "DownloadAddListener(0)"}));
}

TEST_F(MissionCliManifest, IdZeroNeverReachesTheDownload) {
    ASSERT_TRUE(Load(1, 10, MISSION_MAP_GAME, 0, 0, 0));
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    // Count 2, first id 0, then a step byte d that adds d + 1: 0x0F leads from 0 to 16. The zero
    // is left out and 16 is still requested.
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F})}));
    ASSERT_TRUE(m_conn.Receive(0x197, {1u, 10u, 1u}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"DownloadRequestFiles([16],17)", "DownloadAddListener(0)"}));
}

TEST_F(MissionCliManifest, APrefetchIsDroppedWhileTheDownloadHoldsBack) {
    ASSERT_TRUE(Load(1, 10, OUTPOST, 0, 0, 0));
    g_fakeMission.holdingBack = true;
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x01, 0x00, 0x20, 0x00, 0x00, 0x00})}));
    // Being dropped is no failure: the message is accepted and the connection stays open, but no
    // download call is made.
    ASSERT_TRUE(m_conn.Receive(0x197, {3u, 11u, 1u}));
    EXPECT_TRUE(CallLogTake().empty());
}

TEST_F(MissionCliManifest, ADamagedManifestIsDropped) {
    ASSERT_TRUE(Load(1, 10, GAME, 0, 0, 0));
    ASSERT_TRUE(m_conn.Receive(0x198, {1u}));
    // The count promises two ids, but the data ends one byte after 0xFE, which needs two. Id 16
    // was readable and is still not requested: a manifest is taken whole or not at all.
    ASSERT_TRUE(m_conn.Receive(0x196, {Stream({0x02, 0x00, 0x10, 0x00, 0x00, 0x00, 0xFE, 0x01})}));
    ASSERT_TRUE(m_conn.Receive(0x197, {0u, 10u, 1u}));
    EXPECT_TRUE(CallLogTake().empty());  // no id of it reaches the download
    EXPECT_FALSE(m_conn.Receive(0x196, {Stream({0x00})}));  // and the phase is over
}

TEST_F(MissionCliManifest, BadPhasesAndTypesFail) {
    EXPECT_FALSE(m_conn.Receive(0x198, {2u}));
    FakeGameConn second;
    EXPECT_FALSE(second.Receive(0x197, {0u, 10u, 1u}));  // no map loaded
    FakeGameConn third;
    ASSERT_TRUE(third.Receive(0x199, {1u, 10u, GAME, 0u, 0u, 0u}));
    // Types 0, 1 and 3 are accepted in the tests above; 4 is refused even with a map loaded.
    EXPECT_FALSE(third.Receive(0x197, {4u, 10u, 1u}));
}

TEST_F(MissionCliManifest, ACacheADayOldKeepsItsVersionsButNotItsMask) {
    struct Case {
        const char* name;
        uint64_t age;
        uint8_t maskByte1;
    };
    // Byte 1 of the mask covers missions 8 to 15. After an hour bit 9 (0x02) survives from the
    // file and recording mission 11 adds 0x08; after 25 hours the file's mask is dropped and 0x08
    // alone remains.
    const Case cases[] = {{"an hour", HOUR, 0x02 | 0x08}, {"25 hours", 25 * HOUR, 0x08}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissionCliManifestStop();  // the next use reads the file
        WriteCache(c.age);
        // Mission 11's stored version is 33: it is recorded; mission 12's is not 5: fetched.
        ASSERT_TRUE(m_conn.Receive(0x19f, {FakeGameItems({{11u, 33u}, {12u, 5u}})}));
        std::vector<FakeGameMessage> sent = m_conn.Sent();
        // Only the request for mission 12 goes out, with no 0x92 beside it. Its stored version
        // stays 12 * 3 = 36, since asking for a manifest does not yet record the new version.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, 0x93u);
        EXPECT_EQ(sent[0].U32(0), 12u);
        EXPECT_EQ(Context()->cache.versions[12], 36u);
        EXPECT_EQ(Context()->cache.mask[1], c.maskByte1);
    }
}

TEST_F(MissionCliManifest, ALanguageChangeFetchesEveryManifestAgain) {
    WriteCache(HOUR);
    // This makes the client read the cache and leaves bits 9 and 11 set in the mask, so the zeros
    // checked at the end are the work of the language change and not of an unread cache.
    ASSERT_TRUE(m_conn.Receive(0x19f, {FakeGameItems({{11u, 33u}})}));
    m_conn.Sent();
    Context()->playerFlags |= PLAYER_FLAG_CONNECTED;
    MissionCliSetLanguage(3);
    MissionCliSetLanguage(11);  // ignored
    // One message proves both calls: language 3 is sent, and 11 sends nothing.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x94:3"}));
    for (uint8_t byte : Context()->cache.mask) EXPECT_EQ(byte, 0);
    Context()->playerFlags &= ~PLAYER_FLAG_CONNECTED;
}
