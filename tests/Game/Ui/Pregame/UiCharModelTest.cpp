#include "Game/Ui/Pregame/UiCharModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Gr/GrLightInternal.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeModel.h"
#include "support/fakes/FakeUiNeighbours.h"

using Lines = std::vector<std::string>;

// The character lights on the recording device, and the weapon rule over the fake model's
// sequences, the item client's table and the composite's slots as knobs and call-log lines.

namespace {

constexpr uint32_t KEY_A = 0x8985FC25;  // stance letter a; the others follow in order
uint32_t Key(char letter) { return KEY_A + (uint32_t)(letter - 'a'); }
constexpr uint32_t KEY_NONE = 0x33E46F23;

constexpr uint32_t SWORD = 10, AXE = 11, STAFF = 12, SHIELD = 13, UNKNOWN = 99;

struct Preview {
    CFrameDriverHarness h;
    HModel model = ModelCreateFromFile(u"preview", nullptr, 0, nullptr);
    Preview() {
        g_fakeUi = {};
        g_fakeUi.items[SWORD] = {1, 2, 0, 0, 0, 0, 0};                         // type 2: "wstuhcr"
        g_fakeUi.items[AXE] = {1, 6, 0, 0, 0, 0, 0};                           // type 6: "phbuscr"
        g_fakeUi.items[STAFF] = {1, 26, 0, 0, 0, UI_CHAR_ITEM_TWO_HANDED, 0};  // "crswuhb"
        g_fakeUi.items[SHIELD] = {1, 24, 0, 0, 0, 0, 0};                       // "stuhbcr"
        // Every stance letter the tables use has its own sequence.
        FakeModelSetSequences({{Key('b'), 2},
                               {Key('c'), 3},
                               {Key('h'), 8},
                               {Key('p'), 16},
                               {Key('s'), 19},
                               {Key('t'), 20},
                               {Key('u'), 21},
                               {Key('w'), 23}});
        FakeModelTake();
        CallLogTake();
    }
    ~Preview() {
        HandleClose(HandleOf(model));
        FakeModelSetSequences({});
        g_fakeUi = {};
    }
};

std::vector<CIGrLight*> Lights() {
    std::vector<CIGrLight*> lights;
    CIGrLightZone* zone = IGrLightZoneFromHandle(UiCharLightsGetZone());
    for (CIGrLight* l = zone->m_lights.Head(); l; l = zone->m_lights.Next(l)) lights.push_back(l);
    return lights;
}

}  // namespace

TEST(UiCharModel, StanceKeysByItemType) {
    struct Case {
        uint32_t type;
        bool hasItem;
        const char* letters;
    } cases[] = {
        {1, true, "wstuhcr"},  {27, true, "wstuhcr"}, {5, true, "bswuhcr"},  {36, true, "atrswch"},
        {35, true, "yhcwsur"}, {3, true, "usthbcr"},  {2, false, "usthbcr"},  // no item: the fallback
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.hasItem);
        uint32_t keys[UI_CHAR_STANCE_KEYS];
        UiCharModelGetStanceKeys(c.type, c.hasItem, keys);
        for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(keys[i], Key(c.letters[i])) << i;
        for (uint32_t i = 7; i < UI_CHAR_STANCE_KEYS; ++i) EXPECT_EQ(keys[i], KEY_NONE) << i;
    }
}

// The first letter the model has wins; none: sequence 0; the flag picks play flags 18.
TEST(UiCharModel, StancePlaysTheFirstSequenceTheModelHas) {
    Preview p;
    UiCharModelPlayStance(p.model, SWORD, 0);
    EXPECT_EQ(FakeModelTake(), "sequence 23 16\n");  // 'w'
    UiCharModelPlayStance(p.model, AXE, 1);
    EXPECT_EQ(FakeModelTake(), "sequence 16 18\n");  // 'p'
    UiCharModelPlayStance(p.model, UNKNOWN, 0);      // an unknown item counts as none
    EXPECT_EQ(FakeModelTake(), "sequence 21 16\n");  // 'u' of "usthbcr"
    FakeModelSetSequences({{KEY_NONE, 5}});
    UiCharModelPlayStance(p.model, SWORD, 0);  // the zero positions ask for the key of no stance
    EXPECT_EQ(FakeModelTake(), "sequence 5 16\n");
    FakeModelSetSequences({});
    UiCharModelPlayStance(p.model, SWORD, 0);
    EXPECT_EQ(FakeModelTake(), "sequence 0 16\n");
}

TEST(UiCharModel, HandSlotsFollowTheTwoHandedRule) {
    struct Case {
        uint32_t main, off, slot;
        Lines slots;
        const char* stances;
    } cases[] = {
        // A two-handed main item empties the off hand whatever it held.
        {STAFF, SHIELD, 1, {"CpsSetSlotItem(1,0,0)", "CpsSetSlotItem(0,12,7)"}, "sequence 3 16\n"},
        {STAFF, SHIELD, 0, {"CpsSetSlotItem(1,0,0)", "CpsSetSlotItem(0,12,7)"}, "sequence 3 16\n"},
        // An off-hand change with a main-hand item: the main hand's stance last.
        {SWORD, SHIELD, 1, {"CpsSetSlotItem(1,13,8)", "CpsSetSlotItem(0,10,7)"}, "sequence 19 16\nsequence 23 16\n"},
        {SWORD, SHIELD, 0, {"CpsSetSlotItem(1,13,8)", "CpsSetSlotItem(0,10,7)"}, "sequence 23 16\n"},
        // An unknown item in a hand slot counts as none.
        {UNKNOWN, SHIELD, 0, {"CpsSetSlotItem(1,13,8)", "CpsSetSlotItem(0,0,7)"}, "sequence 21 16\n"},
        {0, UNKNOWN, 1, {"CpsSetSlotItem(1,0,8)", "CpsSetSlotItem(0,0,7)"}, "sequence 21 16\n"},
    };
    Preview p;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.main << " " << c.off << " slot " << c.slot);
        const uint32_t items[9] = {c.main, c.off}, colours[9] = {7, 8};
        UiCharModelSetWeapon(nullptr, p.model, items, colours, c.slot, 0);
        EXPECT_EQ(CallLogTake(), c.slots);
        EXPECT_EQ(FakeModelTake(), c.stances);
    }
}

TEST(UiCharModel, OtherSlotsAndHiddenSlots) {
    Preview p;
    const uint32_t items[9] = {0, 0, SWORD, UNKNOWN, SHIELD, 0, 0, AXE, AXE};
    UiCharModelSetWeapon(nullptr, p.model, items, nullptr, 2, 0);
    UiCharModelSetWeapon(nullptr, p.model, items, nullptr, 3, 0);
    UiCharModelSetWeapon(nullptr, p.model, items, nullptr, 4, UI_CHAR_HIDE_SLOT_4);
    UiCharModelSetWeapon(nullptr, p.model, items, nullptr, 7, UI_CHAR_HIDE_SLOT_7);
    UiCharModelSetWeapon(nullptr, p.model, items, nullptr, 8, UI_CHAR_HIDE_SLOT_7);  // not its bit
    EXPECT_EQ(CallLogTake(), (Lines{"CpsSetSlotItem(2,10,0)", "CpsSetSlotItem(3,0,0)", "CpsSetSlotItem(4,0,0)",
                                    "CpsSetSlotItem(7,0,0)", "CpsSetSlotItem(8,11,0)"}));
    EXPECT_EQ(FakeModelTake(), "");
}

// Acquire, acquire, release keeps the lights; the second release frees them. Made at texture
// quality 1, both lights and their second colours are at half strength.
TEST(UiCharModel, LightsAreCountedAndHalvedAtQualityOne) {
    CFrameDriverHarness h;
    for (uint32_t quality : {0u, 1u}) {
        SCOPED_TRACE(quality);
        FakeModelSetTextureQuality(quality);
        UiCharLightsAcquire();
        FakeModelSetTextureQuality(1 - quality);  // a later acquire does not change them
        UiCharLightsAcquire();
        UiCharLightsRelease();
        ASSERT_NE(UiCharLightsGetZone(), nullptr);
        std::vector<CIGrLight*> lights = Lights();
        ASSERT_EQ(lights.size(), 2u);
        const float c = quality ? 0.5f : 1.0f;
        float reds[2] = {lights[0]->m_color[2], lights[1]->m_color[2]};
        std::sort(reds, reds + 2);
        EXPECT_NEAR(reds[0], 0.347f * c * 134 / 255, 1e-6f);
        EXPECT_NEAR(reds[1], 0.323232f * c, 1e-6f);
        float seconds[2] = {lights[0]->m_dualColor[2], lights[1]->m_dualColor[2]};
        std::sort(seconds, seconds + 2);
        EXPECT_NEAR(seconds[0], 0.0f, 1e-6f);
        EXPECT_NEAR(seconds[1], c * 112 / 255, 1e-6f);
        UiCharLightsRelease();
        EXPECT_EQ(UiCharLightsGetZone(), nullptr);
    }
    FakeModelSetTextureQuality(0);
}

TEST(UiCharModelDeathTest, ReleaseWithoutReferenceIsFatal) {
    EXPECT_DEATH(UiCharLightsRelease(), "s_charLightRefCount");
}
