#include "Game/Ui/UiChSummary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Game/Const/ConstMission.h"
#include "Game/Mission/CharSummary.h"
#include "support/LogCapture.h"

// The working copy of a summary over the real codec: what a slot shows from the server's
// bytes, and when the played character's summary must be sent again.

namespace {

CharSummary Record(uint32_t chapter, uint32_t pvp) {
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_APPEARANCE] = 0x12345678;
    s.slot[CHAR_SUMMARY_CHAPTER] = chapter;
    s.slot[CHAR_SUMMARY_GUILD + 1] = 77;
    s.slot[CHAR_SUMMARY_ITEM_COUNT] = 2;
    s.slot[CHAR_SUMMARY_ITEM_ID] = 300, s.slot[CHAR_SUMMARY_ITEM_VALUE] = 9, s.slot[CHAR_SUMMARY_ITEM_BYTE] = 4;
    s.slot[CHAR_SUMMARY_ITEM_ID + 1] = 301, s.slot[CHAR_SUMMARY_ITEM_VALUE + 1] = 10;
    s.slot[CHAR_SUMMARY_LEVEL] = 20;
    s.slot[CHAR_SUMMARY_MISSION] = 12;
    s.slot[CHAR_SUMMARY_MISSION_VALUE] = 0x99;
    s.slot[CHAR_SUMMARY_PVP] = pvp;
    s.slot[CHAR_SUMMARY_SECONDARY] = 3;
    s.slot[CHAR_SUMMARY_BADGE0] = 1;
    return s;
}

std::vector<uint8_t> Bytes(const CharSummary& record) {
    Array<uint8_t> out;
    CharSummaryEncode(record, &out);
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

UiChSummary Fresh() {
    UiChSummary s;
    s.Init();
    return s;
}

// The first mission whose row has (or lacks) the flag that keeps the location unstored.
uint32_t MissionWithFlag(bool keeps) {
    for (uint32_t m = 0; m < MISSIONS; ++m)
        if (((ConstMissionGetClientData(m)->flags & 0x400) != 0) == keeps) return m;
    return MISSIONS;
}

// Update with the summary's own values, then the given changes.
struct Live {
    uint32_t pvp = 0, map = 0, code = 0x6e657762, location[4] = {}, appearance = 0, campaign = 1, count = 0;
    uint32_t ids[5] = {}, colors[5] = {}, thirds[5] = {};
    uint32_t secondary = 0, level = 0, f14 = 0, f15 = 0, f16 = 0, f17 = 0;
    bool Apply(UiChSummary* s, bool withLocation) const {
        return s->Update(pvp, withLocation, map, code, location, appearance, campaign, count, ids, colors, thirds,
                         secondary, level, f14, f15, f16, f17);
    }
};

}  // namespace

TEST(UiChSummary, DecodesEveryFieldAndEncodesTheSameBytes) {
    const std::vector<uint8_t> bytes = Bytes(Record(2, 0));
    UiChSummary s = Fresh();
    uint32_t outdated = 7;
    ASSERT_TRUE(s.Decode((uint32_t)bytes.size(), bytes.data(), &outdated));
    EXPECT_EQ(outdated, 0u);
    EXPECT_EQ(s.appearance, 0x12345678u);
    EXPECT_EQ(s.campaign, 2u);
    EXPECT_EQ(s.location[1], 77u);
    ASSERT_EQ(s.itemCount, 2u);
    EXPECT_EQ(s.items[0].compositeId, 300u);
    EXPECT_EQ(s.items[0].color, 9u);
    EXPECT_EQ(s.items[0].third, 4u);
    EXPECT_EQ(s.items[1].compositeId, 301u);
    EXPECT_EQ(s.level, 20u);
    EXPECT_EQ(s.map, 12u);
    EXPECT_EQ(s.code, 0x99u);
    EXPECT_EQ(s.secondary, 3u);
    EXPECT_EQ(s.flag15, 1u);
    Array<uint8_t> again;
    s.Encode(&again);
    EXPECT_EQ(std::vector<uint8_t>(again.Ptr(), again.Ptr() + again.Count()), bytes);
}

// 8 bytes: the appearance word alone; one zero byte: all defaults. Both are valid.
TEST(UiChSummary, ShortFormsAreValid) {
    const uint8_t eight[8] = {0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB, 0xCC, 0xDD};
    UiChSummary s = Fresh();
    s.map = 40;
    s.location[0] = 5;
    ASSERT_TRUE(s.Decode(8, eight, nullptr));
    EXPECT_EQ(s.appearance, 0x12345678u);
    EXPECT_EQ(s.map, 0u);
    EXPECT_EQ(s.location[0], 0u);
    EXPECT_EQ(s.code, 0x6e657762u);
    const uint8_t zero = 0;
    ASSERT_TRUE(s.Decode(1, &zero, nullptr));
    EXPECT_EQ(s.appearance, 0u);
    const uint8_t one = 1;
    EXPECT_FALSE(s.Decode(1, &one, nullptr));
}

// A count past the server's 64-byte buffer is a summary that does not decode: logged, the
// defaults, and not one byte read past the buffer (the sanitizer watches the end).
TEST(UiChSummary, CountAboveSixtyFourIsInvalid) {
    std::vector<uint8_t> bytes = Bytes(Record(3, 0));
    auto buffer = std::make_unique<uint8_t[]>(CHAR_SUMMARY_BYTES_MAX);
    memset(buffer.get(), 0, CHAR_SUMMARY_BYTES_MAX);
    memcpy(buffer.get(), bytes.data(), bytes.size());
    UiChSummary s = Fresh();
    ASSERT_TRUE(s.Decode((uint32_t)bytes.size(), buffer.get(), nullptr));
    CLogCapture log;
    EXPECT_FALSE(s.Decode(CHAR_SUMMARY_BYTES_MAX + 1, buffer.get(), nullptr));
    EXPECT_TRUE(log.Contains("summary invalid"));
    EXPECT_EQ(s.appearance, 0u);
    EXPECT_EQ(s.campaign, 1u);
    EXPECT_EQ(s.level, 0u);
    EXPECT_EQ(s.map, 0u);
    EXPECT_EQ(s.code, 0x6e657762u);
    EXPECT_EQ(s.itemCount, 2u);  // the items stay, as with any summary that fails
}

TEST(UiChSummary, UpdateWithNothingChangedIsFalse) {
    UiChSummary s = Fresh();
    Live live;
    EXPECT_FALSE(live.Apply(&s, true));
    live.level = 3;
    EXPECT_TRUE(live.Apply(&s, false));
    EXPECT_EQ(s.level, 3u);
    EXPECT_FALSE(live.Apply(&s, false));
    live.count = 1, live.ids[0] = 40;
    EXPECT_TRUE(live.Apply(&s, false));
    EXPECT_FALSE(live.Apply(&s, false));
}

// Only a new location counts only with withLocation, and is kept only on a map without the
// row flag 0x400.
TEST(UiChSummary, LocationKeptOnlyWithLocationAndWithoutFlag) {
    const uint32_t plain = MissionWithFlag(false), flagged = MissionWithFlag(true);
    ASSERT_LT(plain, MISSIONS);
    ASSERT_LT(flagged, MISSIONS);
    UiChSummary s = Fresh();
    Live live;
    live.location[2] = 9;
    live.map = plain;
    EXPECT_FALSE(live.Apply(&s, false));
    EXPECT_EQ(s.location[2], 0u);
    EXPECT_TRUE(live.Apply(&s, true));
    EXPECT_EQ(s.location[2], 9u);
    EXPECT_EQ(s.map, plain);
    live.location[2] = 10;
    live.map = flagged;
    EXPECT_TRUE(live.Apply(&s, true));
    EXPECT_EQ(s.location[2], 9u);
    EXPECT_EQ(s.map, plain);
}

TEST(UiChSummary, PvpCampaignOneIsStoredAsZero) {
    struct Case {
        uint32_t pvp, campaign, want;
    };
    const Case cases[] = {{1, 1, 0}, {1, 2, 2}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pvp * 10 + c.campaign);
        UiChSummary s = Fresh();
        Live live;
        live.pvp = c.pvp, live.campaign = c.campaign, live.level = 1;
        EXPECT_TRUE(live.Apply(&s, false));
        EXPECT_EQ(s.campaign, c.want);
        EXPECT_EQ(s.pvp, c.pvp);
    }
}
