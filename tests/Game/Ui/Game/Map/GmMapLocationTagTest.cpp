#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Base/Rtl/Handle.h"
#include "Game/Ui/Game/Map/GmMapCtlLocationTag.h"
#include "Game/Ui/Game/Map/GmMapImageLists.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmMapReads.h"

// Location tags under a recording parent: the name a place shows by its travel flags and
// the active quest, the tag's size, its state and the clicks it passes on.

namespace {

constexpr uint32_t QUEST_ONLY = 2;  // a kind shown only, never unlocked
constexpr uint32_t PORTS = 0x10000;

struct Map {
    CFrameDriverHarness driver{1024, 768};
    uint32_t parent = 0;
    Map() {
        FakeGmMapReset();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 6, CFrameHarness::Proc(0), nullptr, u"Map");
        FrameLayoutRun();
    }
    ~Map() {
        FrameDestroy(parent);
        FakeGmMapReset();
    }
    uint32_t Tag(uint32_t mission) {
        return FrameCreate(parent, 768, mission, GmMapCtlLocationTagProc, &mission, nullptr);
    }
};

void NameOnly(uint32_t mission, uint32_t nameText) {
    ConstMissionClientData& m = FakeGmMapMission(mission);
    m.kind = QUEST_ONLY;
    m.flags = PORTS;
    m.mapX = 300;
    m.mapY = 400;
    m.relatedMission = MISSIONS;
    m.nameText = nameText;
}

std::string Coded(uint32_t frame) {
    if (!frame) return "(none)";
    Array<char16_t> coded;
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() && coded[0] ? FrameTestReadableText(coded.Ptr()) : "";
}

uint32_t Color(uint32_t frame) {
    uint32_t color = 1;
    FrameSendMsg(frame, CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
    return color;
}

}  // namespace

TEST(GmMapLocationTag, ANameOnlyPlaceShowsItsNameWithoutIconAndMeasuresAsTheName) {
    Map map;
    NameOnly(30, 4321);
    const uint32_t tag = map.Tag(30);
    const uint32_t name = FrameGetChild(tag, GM_MAP_TAG_CHILD_NAME);
    ASSERT_TRUE(name);
    EXPECT_FALSE(FrameGetChild(tag, GM_MAP_TAG_CHILD_ICON));
    EXPECT_EQ(Coded(name), "4321{}");
    const MathVec2 unbounded = {0.0f, 0.0f};
    MathVec2 tagSize{}, nameSize{};
    FrameGetDesiredSize(&tagSize, tag, &unbounded);
    FrameGetDesiredSize(&nameSize, name, &unbounded);
    EXPECT_EQ(tagSize.x, nameSize.x);
    EXPECT_EQ(tagSize.y, nameSize.y);
    uint32_t mission = 0;
    FrameSendMsg(tag, GM_MAP_TAG_MSG_GET_MISSION, nullptr, &mission);
    EXPECT_EQ(mission, 30u);
}

// The whole-world state hides names; the part-of-the-world state shows them again.
TEST(GmMapLocationTag, StateOneHidesTheNameAndStateZeroShowsIt) {
    Map map;
    NameOnly(30, 4321);
    const uint32_t tag = map.Tag(30);
    const uint32_t name = FrameGetChild(tag, GM_MAP_TAG_CHILD_NAME);
    FrameSendMsg(tag, GM_MAP_TAG_MSG_SET_STATE, (void*)(uintptr_t)1, nullptr);
    EXPECT_FALSE(FrameIsShown(name));
    FrameSendMsg(tag, GM_MAP_TAG_MSG_SET_STATE, (void*)(uintptr_t)0, nullptr);
    EXPECT_TRUE(FrameIsShown(name));
}

TEST(GmMapLocationTag, TheActiveQuestsPlaceHasAGreenNameAndFollowsTheQuest) {
    struct Case {
        uint32_t mission, quest, want;
    } cases[] = {
        {30, 30, 0xFF00FF00},
        {30, 31, 0},
        {17, 837, 0xFF00FF00},  // the quest of the one place that shows another's name in green
        {31, 837, 0},
    };
    for (const Case& c : cases) {
        Map map;
        NameOnly(c.mission, 100);
        NameOnly(c.quest, 101);
        g_fakeGmMap.questMission = c.quest;
        const uint32_t tag = map.Tag(c.mission);
        EXPECT_EQ(Color(FrameGetChild(tag, GM_MAP_TAG_CHILD_NAME)), c.want) << c.mission << " " << c.quest;
    }
    Map map;
    NameOnly(30, 100);
    g_fakeGmMap.questMission = 30;
    const uint32_t tag = map.Tag(30);
    g_fakeGmMap.questMission = MISSIONS;
    FrameSendMsg(tag, 0x10000153, nullptr, nullptr);
    EXPECT_EQ(Color(FrameGetChild(tag, GM_MAP_TAG_CHILD_NAME)), 0u);
}

// The icon's clicks reach the map as they are; other notices of the icon stay in the tag.
TEST(GmMapLocationTag, IconClicksReachTheParent) {
    Map map;
    NameOnly(30, 100);
    const uint32_t tag = map.Tag(30);
    // A recording frame in the icon's place (this place has none of its own).
    const uint32_t icon = FrameCreate(tag, 768, GM_MAP_TAG_CHILD_ICON, CFrameHarness::Proc(1), nullptr, nullptr);
    map.driver.Frames().LogOnly({FRAME_MSG_NOTIFY});
    for (uint32_t notifyId : {GM_MAP_TAG_NOTIFY_CLICK, GM_MAP_TAG_NOTIFY_DOUBLE_CLICK, 9u})
        FrameNotifyParent(icon, notifyId, nullptr, nullptr);
    const std::string log = map.driver.Frames().Take();
    EXPECT_NE(log.find("FRAME_MSG_NOTIFY 7 from"), std::string::npos) << log;
    EXPECT_NE(log.find("FRAME_MSG_NOTIFY 8 from"), std::string::npos) << log;
    EXPECT_EQ(log.find("FRAME_MSG_NOTIFY 9 from"), std::string::npos) << log;
}

// An unlocked place of a world without image rules: its icon is the placeholder square, one
// image child, and the tag stacks the icon over twice the name's height.
TEST(GmMapLocationTag, AnUnlockedPlaceWithoutRulesShowsThePlaceholderIcon) {
    Map map;
    ConstMissionClientData& m = FakeGmMapMission(30);
    m.region = 6;
    m.kind = 5;
    m.flags = PORTS;
    m.mapX = 300;
    m.mapY = 400;
    m.relatedMission = MISSIONS;
    m.nameText = 100;
    const uint32_t tag = map.Tag(30);
    const uint32_t icon = FrameGetChild(tag, GM_MAP_TAG_CHILD_ICON);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(FrameGetChild(icon, GM_MAP_ICON_CHILD_FIRST));
    EXPECT_FALSE(FrameGetChild(icon, GM_MAP_ICON_CHILD_FIRST + 1));
    const MathVec2 unbounded = {0.0f, 0.0f};
    MathVec2 iconSize{}, nameSize{}, tagSize{};
    FrameGetDesiredSize(&iconSize, icon, &unbounded);
    FrameGetDesiredSize(&nameSize, FrameGetChild(tag, GM_MAP_TAG_CHILD_NAME), &unbounded);
    FrameGetDesiredSize(&tagSize, tag, &unbounded);
    EXPECT_EQ(iconSize.x, 64.0f);
    EXPECT_EQ(iconSize.y, 64.0f);
    EXPECT_EQ(tagSize.y, 64.0f + 2 * nameSize.y);
    uint32_t mission = 0;
    FrameSendMsg(icon, GM_MAP_TAG_MSG_GET_MISSION, nullptr, &mission);
    EXPECT_EQ(mission, 30u);
    // Losing the unlock takes the icon away at the next travel notice.
    m.flags |= 0x20;
    FrameSendMsg(tag, 0x1000011A, nullptr, nullptr);
    EXPECT_FALSE(FrameGetChild(tag, GM_MAP_TAG_CHILD_ICON));
}

// A mission of world 0 still to do: the mission image and the attention marker over it, which
// pulses from 0.2 towards 0.5 once its random first wait (below 1.3 s) has passed.
TEST(GmMapLocationTag, AMissionToDoPulsesItsAttentionMarker) {
    Map map;
    ConstMissionClientData& m = FakeGmMapMission(30);
    m.kind = 5;
    m.mapX = 300;
    m.mapY = 400;
    m.relatedMission = MISSIONS;
    m.nameText = 100;
    g_fakeGmMap.unlocked.SetBit(30);
    const uint32_t tag = map.Tag(30);
    const uint32_t icon = FrameGetChild(tag, GM_MAP_TAG_CHILD_ICON);
    ASSERT_TRUE(icon);
    const uint32_t image = FrameGetChild(icon, GM_MAP_ICON_CHILD_FIRST);
    const uint32_t marker = FrameGetChild(icon, GM_MAP_ICON_CHILD_FIRST + 1);
    ASSERT_TRUE(image && marker);
    EXPECT_FALSE(FrameGetChild(icon, GM_MAP_ICON_CHILD_FIRST + 2));
    EXPECT_EQ(FrameGetOpacity(image), 1.0f);
    EXPECT_NEAR(FrameGetOpacity(marker), 0.2f, 1e-6f);
    IFrame::FrameTimersAdvance(1.3f);
    FrameContentUpdate(0.1f);
    EXPECT_GT(FrameGetOpacity(marker), 0.2f);
    EXPECT_EQ(FrameGetOpacity(image), 1.0f);
}

// The faction tokens of a frontier outpost: the background is list 14's image, drawn with a
// material of its own; the emblem has art only while an alliance is known to hold the place,
// and is turned a quarter by its one draw record.
TEST(GmMapLocationImages, FactionTokensDrawTheBackgroundAndOnlyAKnownHoldersEmblem) {
    Map map;
    if (!GmMapLocationImageListsBuilt()) GmMapLocationImageListsBuild();
    ConstMissionClientData& m = FakeGmMapMission(60);
    m.region = 2;
    m.value11 = 1;
    GmMapImageProps props;
    GmMapLocationImageProps(60, {0, 58, 1, 0}, true, &props);
    ASSERT_TRUE(props.material);
    EXPECT_EQ(props.cell.x, 64.0f);
    EXPECT_EQ(props.anchor.y, 32.0f);
    EXPECT_GT(props.texSize.u, 0.0f);
    HandleClose(HandleOf(props.material));

    GmMapLocationImageProps(60, {1, 58, 0, 0}, true, &props);
    EXPECT_FALSE(props.material);
    EXPECT_EQ(props.texSize.u, 0.0f);
    EXPECT_EQ(props.cell.x, 24.0f);
    EXPECT_TRUE(props.extra.empty());

    GuildCliTerritory& holder = g_fakeGmMap.holders[60];
    holder.cape[5] = 3;
    GmMapLocationImageProps(60, {1, 58, 1, 0}, true, &props);
    ASSERT_TRUE(props.material);
    HandleClose(HandleOf(props.material));
    ASSERT_EQ(props.extra.size(), 1u);
    EXPECT_EQ(props.extra[0].rows[0][1], -1.0f);
    EXPECT_EQ(props.extra[0].rows[1][0], 1.0f);
    EXPECT_EQ(props.extra[0].rows[2][2], 1.0f);
    // An emblem index past the table is outside data: logged, no art.
    holder.cape[5] = 100000;
    GmMapLocationImageProps(60, {1, 58, 0, 0}, true, &props);
    EXPECT_FALSE(props.material);
    GmMapLocationImageListsRelease();
}

// The world view's place pictures are one image of many on a list's page (list 1 cuts its
// 128 x 128 page into 16 cells of 32 x 32): every cell is an image, each at its own place.
TEST(GmMapLocationImages, EveryCellOfAManyImageListIsAnImage) {
    Map map;
    if (!GmMapLocationImageListsBuilt()) GmMapLocationImageListsBuild();
    constexpr uint32_t LIST_IMAGE = 3;
    std::vector<std::pair<float, float>> seen;
    for (uint32_t image = 0; image < 16; ++image) {
        SCOPED_TRACE(image);
        GmMapImageProps props;
        GmMapLocationImageProps(1, {LIST_IMAGE, 1, image, 0}, true, &props);
        ASSERT_TRUE(props.material);
        HandleClose(HandleOf(props.material));
        EXPECT_EQ(props.cell.x, 32.0f);
        const std::pair<float, float> at = {props.texPos.u, props.texPos.v};
        EXPECT_EQ(std::count(seen.begin(), seen.end(), at), 0);
        seen.push_back(at);
    }
    GmMapLocationImageListsRelease();
}
