#include "Game/Ui/UiIcon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Game/Const/ConstItem.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "support/CallLog.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

using namespace FrameKit;

// The item and PvP item caches through their getters, on the recording device: each icon
// the composite layer builds is a call-log line, so a line means "not cached".

namespace {

struct Icons {
    CFrameDriverHarness h;
    Icons() {
        UiIconFreeAll();
        CallLogTake();
    }
    ~Icons() { UiIconFreeAll(); }
    // Fetches and closes the duplicate; true when the icon had to be built.
    static bool Item(uint32_t id) {
        HandleClose(HandleOf(UiIconGetItem(id)));
        return !CallLogTake().empty();
    }
};

const CRefObj* Object(HGrTexture texture) { return HandleGet(HandleOf(texture), HandleKey('g', 'r', 't', 'x')); }

}  // namespace

// 89 fit; the 90th pushes out the least recently fetched, which is built again after.
TEST(UiIcon, NinetiethItemEvictsTheOldest) {
    Icons icons;
    for (uint32_t id = 1; id <= UI_ICON_ITEMS; ++id) EXPECT_TRUE(Icons::Item(id));
    for (uint32_t id = 1; id <= UI_ICON_ITEMS; ++id) EXPECT_FALSE(Icons::Item(id)) << id;
    EXPECT_TRUE(Icons::Item(UI_ICON_ITEMS + 1));
    EXPECT_FALSE(Icons::Item(2));
    EXPECT_TRUE(Icons::Item(1));
}

// Fetching 1 again makes 2 the oldest: the next new icon evicts 2, not 1.
TEST(UiIcon, FetchMakesAnIconTheNewest) {
    Icons icons;
    for (uint32_t id = 1; id <= UI_ICON_ITEMS; ++id) Icons::Item(id);
    EXPECT_FALSE(Icons::Item(1));
    EXPECT_TRUE(Icons::Item(500));
    EXPECT_FALSE(Icons::Item(1));
    EXPECT_TRUE(Icons::Item(2));
}

TEST(UiIcon, DropAndFreeAllEmptyTheCache) {
    Icons icons;
    std::vector<uint32_t> dropped;
    icons.h.Frames().On(0, UI_MSG_ICON_DROPPED, [&dropped](const FrameMsgHdr*, void* p1, void*) {
        dropped.push_back((uint32_t)(uintptr_t)p1);
    });
    uint32_t frame = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameSubscribeMsg(frame, UI_MSG_ICON_DROPPED);
    Icons::Item(7);
    UiIconDropItem(7);
    UiIconDropItem(8);  // not cached: the windows hear of it all the same
    EXPECT_EQ(dropped, (std::vector<uint32_t>{7, 8}));
    EXPECT_TRUE(Icons::Item(7));
    UiIconForgetItem(7);
    EXPECT_TRUE(Icons::Item(7));
    // Emptied, the cache fills to its full size again before it evicts.
    UiIconFreeAll();
    for (uint32_t id = 100; id < 100 + UI_ICON_ITEMS; ++id) EXPECT_TRUE(Icons::Item(id));
    EXPECT_FALSE(Icons::Item(100));
    FrameDestroy(frame);
}

// (1, 340) and (2, 0) would be one key as index x 340 + colour; the pair keeps them apart,
// and so do two colours of one item.
TEST(UiIcon, PvpItemColoursAreSeparateEntries) {
    Icons icons;
    struct Pair {
        uint32_t index, color;
    };
    const Pair pairs[] = {{1, ITEM_PVP_ITEM_COUNT}, {2, 0}, {1, 0x00010000}, {1, 0}};
    std::vector<HGrTexture> textures;
    for (const Pair& p : pairs) {
        textures.push_back(UiIconGetPvpItem(p.index, p.color));
        EXPECT_EQ(CallLogTake().size(), 1u) << p.index << "," << p.color;
    }
    for (size_t i = 0; i < textures.size(); ++i)
        for (size_t j = i + 1; j < textures.size(); ++j)
            EXPECT_NE(Object(textures[i]), Object(textures[j]));
    for (const Pair& p : pairs) HandleClose(HandleOf(UiIconGetPvpItem(p.index, p.color)));
    EXPECT_TRUE(CallLogTake().empty());
    for (HGrTexture t : textures) HandleClose(HandleOf(t));
}

// A skill's icon file: the alternate icon for the special login kind, the high-resolution one
// only when asked for, offered by the server and chosen by the player, and never a missing
// one (0).
TEST(UiIcon, SkillIconFileFollowsLoginKindAndHighResolution) {
    struct Case {
        uint32_t skill;
        bool special, hd, feature, pref;
        uint32_t want;
    };
    // Skill 35 has all three icons, 43 no high-resolution one, 1 no alternate.
    const Case cases[] = {
        {35, false, false, true, true, 393251}, {35, true, false, true, true, 458787},
        {35, true, true, true, true, 426019},   {35, false, true, true, true, 426019},
        {35, false, true, false, true, 393251}, {35, false, true, true, false, 393251},
        {43, true, true, true, true, 458795},   {1, true, false, false, false, 393217},
        {1, true, true, true, true, 425985},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skill << " special " << c.special << " hd " << c.hd << " feature "
                                        << c.feature << " pref " << c.pref);
        g_fakeUi.loginKindSpecial = c.special;
        g_fakeUi.serverFeatures.clear();
        if (c.feature) g_fakeUi.serverFeatures.push_back(FEATURE_HD_UI);
        g_fakeUiPrefs.flags.clear();
        if (c.pref) g_fakeUiPrefs.flags[PREF_FLAG_HD_UI] = 1;
        EXPECT_EQ(UiSkillGetIconFileId(c.skill, c.hd), c.want);
    }
    g_fakeUi = {};
    g_fakeUiPrefs = {};
}

TEST(UiIconDeathTest, ZeroIdsAreMisuse) {
    EXPECT_DEATH(UiIconGetItem(0), "Assertion: itemId\n");
    EXPECT_DEATH(UiIconGetPvpItem(0, 3), "Assertion: pvpIndex\n");
    EXPECT_DEATH(UiIconGetUnlock(0), "Assertion: unlockIndex\n");
    EXPECT_DEATH(UiIconCache(0), "Assertion: maxCount\n");
}
