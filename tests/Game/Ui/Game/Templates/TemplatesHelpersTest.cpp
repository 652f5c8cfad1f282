#include "Game/Ui/Game/Templates/TemplatesHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeTemplatesReads.h"

// The apply checks, the requests they lead to and the capture of a build, over the real skill
// and PvP tables with the clients as knobs (support/fakes/FakeTemplatesReads.h).

namespace {

constexpr uint32_t CHAR = 10, HERO = 20, OTHER_HERO = 21;
constexpr uint32_t CHAR_INVENTORY = 1, HERO_INVENTORY = 2;
constexpr uint32_t PRIMARY = 1, SECONDARY = 2;

// A player skill of a profession, and a PvP variant paired with another skill.
uint32_t SkillOf(uint32_t profession) {
    for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if (row->profession == profession && row->availability == 1 && !(row->flags & SKILLFLAG_LINKED)) return s;
    }
    return 0;
}
uint32_t PvpVariant() {
    for (uint32_t s = 1; s < SKILLS; ++s)
        if ((ConstSkillGet(s)->flags & SKILLFLAG_LINKED) && ConstSkillGet(s)->linkedSkill < SKILLS && s != 3068) return s;
    return 0;
}
// A PvP item row and an unlock row of a profession (11: any).
uint32_t PvpItemOf(uint32_t profession) {
    for (uint32_t r = 1; r < ITEM_PVP_ITEM_COUNT; ++r)
        if (ConstItemPvpGetItem(r)->iconFile && ConstItemPvpGetItem(r)->profession == profession) return r;
    return 0;
}
uint32_t UnlockOf(uint32_t profession) {
    for (uint32_t r = 1; r < ITEM_PVP_UNLOCK_COUNT; ++r)
        if (ConstItemPvpGetUnlock(r)->profession == profession) return r;
    return 0;
}

struct TemplatesHelpers : ::testing::Test {
    void SetUp() override {
        FakeTemplatesReset();
        CallLogTake();
        g_fakeTemplates.controlled = CHAR;
        g_fakeTemplates.pvpCharacter = true;
        auto& c = g_fakeTemplates.agents[CHAR];
        c.primary = PRIMARY;
        c.unlocked = 1u << 3;  // not the template's secondary
        c.name = TextCode(8);  // coded, as the client answers
        c.inventory = CHAR_INVENTORY;
        auto& h = g_fakeTemplates.agents[HERO];
        h.primary = PRIMARY;
        h.inventory = HERO_INVENTORY;
        g_fakeTemplates.agents[OTHER_HERO].primary = 4;
    }
    void TearDown() override { CallLogTake(); }

    static AccountTemplateDataSkill Build(bool usesSecondary) {
        AccountTemplateDataSkill data = {};
        data.profPrimary = PRIMARY;
        data.profSecondary = SECONDARY;
        data.skill[0] = SkillOf(PRIMARY);
        if (usesSecondary) data.skill[1] = SkillOf(SECONDARY);
        return data;
    }
    static AccountTemplateDataEquip Equip(std::vector<AccountTemplateEquipItem> items) {
        AccountTemplateDataEquip data = {};
        data.itemCount = (uint32_t)items.size();
        for (size_t i = 0; i < items.size(); ++i) data.items[i] = items[i];
        return data;
    }
};

TEST_F(TemplatesHelpers, SkillChecksByTargetAndPlace) {
    struct Case {
        const char* what;
        uint32_t target;
        bool usesSecondary, observer;
        uint32_t map, unlocked, flags;
    };
    const Case CASES[] = {
        {"own, secondary locked", CHAR, true, false, 0, 1u << 3, TEMPLATES_ERROR_SECONDARY},
        {"own, secondary open", CHAR, true, false, 0, 1u << SECONDARY, 0},
        {"own, secondary unused", CHAR, false, false, 0, 0, 0},
        {"hero, secondary locked for the player", HERO, true, false, 0, 0, 0},
        {"hero of another profession", OTHER_HERO, false, false, 0, 0, TEMPLATES_ERROR_PROFESSION},
        {"explorable area", HERO, false, false, 1, 0, TEMPLATES_ERROR_UNAVAILABLE},
        {"observing stops at once", OTHER_HERO, true, true, 1, 0, TEMPLATES_ERROR_UNAVAILABLE},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        g_fakeTemplates.observer = c.observer;
        g_fakeTemplates.map = c.map;
        g_fakeTemplates.agents[CHAR].unlocked = c.unlocked;
        uint32_t flags = 99;
        EXPECT_EQ(TemplatesSkillsCanApply(c.target, Build(c.usesSecondary), &flags), c.flags ? 0u : 1u);
        EXPECT_EQ(flags, c.flags);
    }
}

TEST_F(TemplatesHelpers, EquipmentChecksArmourProfessionsOnly) {
    const uint32_t mine = PvpItemOf(PRIMARY), foreign = PvpItemOf(5), any = PvpItemOf(ITEM_PVP_PROFESSION_ANY);
    const uint32_t unlockForeign = UnlockOf(5), unlockAny = UnlockOf(ITEM_PVP_PROFESSION_ANY);
    ASSERT_TRUE(mine && foreign && any && unlockForeign && unlockAny);
    struct Case {
        const char* what;
        uint32_t target;
        AccountTemplateEquipItem item;
        uint32_t result, flags, profession;
    };
    const Case CASES[] = {
        {"a weapon is never checked", HERO, {0, foreign, 0, {}, 0}, 1, 0, 11},
        {"armour of the target's profession", HERO, {2, mine, 0, {}, 0}, 1, 0, PRIMARY},
        {"armour of another profession", HERO, {4, foreign, 0, {}, 0}, 0, TEMPLATES_ERROR_PROFESSION, 5},
        {"armour for any profession", HERO, {8, any, 0, {}, 0}, 1, 0, 11},
        // Without an item row the upgrades decide, last to first: the last one written wins.
        {"upgrades alone", HERO, {3, 0, 2, {unlockForeign, unlockAny}, 0}, 0, TEMPLATES_ERROR_PROFESSION, 5},
        {"an own character that plays no PvP", CHAR, {2, mine, 0, {}, 0}, 0, 0, 11},
        {"a slot past the doll", HERO, {9, mine, 0, {}, 0}, 0, 0, 11},
        {"an unlock past the table", HERO, {2, 0, 1, {ITEM_PVP_UNLOCK_COUNT}, 0}, 0, 0, 11},
    };
    g_fakeTemplates.pvpCharacter = false;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        uint32_t flags = 99, profession = 99;
        EXPECT_EQ(TemplatesEquipmentCanApply(c.target, Equip({c.item}), &flags, &profession), c.result);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(profession, c.profession);
    }
}

TEST_F(TemplatesHelpers, SkillApplySendsTheSecondaryOnlyWhenUsed) {
    AccountTemplateDataSkill data = Build(false);
    data.attribCount = 1;
    data.attrib[0] = 5;
    data.attribValue[0] = 12;
    TemplatesSkillsApply(HERO, data);
    const std::string bar = "Bar(20,[" + std::to_string(data.skill[0]) + ",0,0,0,0,0,0,0])";
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Attribs(20,[5],[12])", bar}));

    data = Build(true);
    TemplatesSkillsApply(HERO, data);
    const std::vector<std::string> sent = CallLogTake();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "Secondary(20,2)");
}

TEST_F(TemplatesHelpers, EquipmentApplyKeepsRealItemsAndFillsEmptyRowsFromTheWornItem) {
    g_fakeTemplates.equipped[{CHAR_INVENTORY, 2}] = 500;  // a real item
    g_fakeTemplates.equipped[{CHAR_INVENTORY, 3}] = 501;  // a PvP item of row 7
    g_fakeTemplates.items[501] = {true, 7};
    const AccountTemplateDataEquip data = Equip({
        {2, 40, 0, {}, 0},      // real item worn: skipped
        {3, 0, 1, {9}, 4},      // no row: the worn item's row
        {4, 0, 0, {}, 0},       // no row, nothing worn: nothing for the own character
        {5, 41, 2, {1, 2}, 3},  // sent as is
    });
    TemplatesEquipmentApply(CHAR, data);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"PvpItem(1,7,[9],4,3,255)", "PvpItem(1,41,[1,2],3,5,255)"}));
    // A hero's entries go out even without a row.
    TemplatesEquipmentApply(HERO, data);
    EXPECT_EQ(CallLogTake().size(), 4u);
    // A record from outside that is out of range sends nothing.
    TemplatesEquipmentApply(HERO, Equip({{12, 40, 0, {}, 0}}));
    EXPECT_TRUE(CallLogTake().empty());
}

TEST_F(TemplatesHelpers, CaptureStoresPlainSkillsAndRankedAttributes) {
    const uint32_t variant = PvpVariant();
    ASSERT_TRUE(variant);
    auto& c = g_fakeTemplates.agents[CHAR];
    c.secondary = 11;  // unknown to the character client
    c.bar[0] = 3068;
    c.bar[7] = variant;
    c.bar[3] = SkillOf(PRIMARY);
    for (uint32_t a = 0; a < 14; ++a) c.attribs.push_back({a, a == 1 ? 0u : 3u});
    AccountTemplateDataSkill data;
    TemplatesSkillsFromAgent(CHAR, &data);
    EXPECT_EQ(data.profPrimary, PRIMARY);
    EXPECT_EQ(data.profSecondary, 0u);
    EXPECT_EQ(data.skill[0], 411u);
    EXPECT_EQ(data.skill[7], ConstSkillGet(variant)->linkedSkill);
    EXPECT_EQ(data.skill[3], SkillOf(PRIMARY));
    ASSERT_EQ(data.attribCount, 11u);  // rank 0 left out, as many kept as a code carries
    EXPECT_EQ(data.attrib[0], 0u);
    EXPECT_EQ(data.attrib[1], 2u);
    EXPECT_EQ(data.attrib[10], 11u);
    EXPECT_TRUE(TemplatesSkillsIsValid(data));
}

// An inventory's description becomes a template without its entries of slots 7 and 8, and
// the count says so: no emptied entry is left at the end to be applied as row 0 in slot 0.
TEST_F(TemplatesHelpers, EquipmentCaptureLeavesOutSlots7And8AndFixesTheCount) {
    AccountTemplateDataEquip described = Equip({
        {7, 40, 0, {}, 0},
        {2, 41, 1, {9}, 4},
        {8, 42, 0, {}, 0},
        {5, 43, 0, {}, 3},
    });
    AccountTemplateDataEquip data;
    TemplatesEquipmentFromDescription(described, &data);
    ASSERT_EQ(data.itemCount, 2u);
    EXPECT_EQ(data.items[0].equipSlot, 2u);
    EXPECT_EQ(data.items[0].unlockId[0], 9u);
    EXPECT_EQ(data.items[1].pvpItemIndex, 43u);
    EXPECT_EQ(data.items[2].pvpItemIndex, 0u);
    TemplatesEquipmentApply(HERO, data);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"PvpItem(2,41,[9],4,2,255)", "PvpItem(2,43,[],3,5,255)"}));
    // A count past the record's entries reads as all seven of them.
    described.itemCount = 99;
    TemplatesEquipmentFromDescription(described, &data);
    EXPECT_EQ(data.itemCount, 5u);
}

TEST_F(TemplatesHelpers, ErrorTextsNameTheProfessions) {
    const std::string primary = std::to_string(ConstCharGetProfessionName(PRIMARY));
    const std::string other = std::to_string(ConstCharGetProfessionName(4));
    EXPECT_EQ(FrameTestReadableText(TemplatesGetErrorText(CHAR, TEMPLATES_ERROR_PROFESSION, 4, 0)),
              "47356{" + other + "{}," + primary + "{},8{}}");
    const std::string secondary = std::to_string(ConstCharGetProfessionName(SECONDARY));
    EXPECT_EQ(FrameTestReadableText(TemplatesGetErrorText(CHAR, TEMPLATES_ERROR_SECONDARY, PRIMARY, SECONDARY)),
              "47352{" + secondary + "{}}");
    EXPECT_EQ(TemplatesGetErrorText(HERO, TEMPLATES_ERROR_SECONDARY, PRIMARY, SECONDARY), nullptr);
    EXPECT_EQ(TemplatesGetErrorText(CHAR, TEMPLATES_ERROR_UNAVAILABLE, PRIMARY, 0), nullptr);
    // An agent the character client does not know has no profession name, and no fault.
    EXPECT_NE(TemplatesGetErrorText(99, TEMPLATES_ERROR_PROFESSION, PRIMARY, 0), nullptr);
}

}  // namespace
