/*
 * Checks how item types, modifier words and upgrade flags are turned into slots, texts and
 * yes-or-no answers. The type, skill and upgrade tests call plain functions and compare the
 * results with fixed tables. The name tests use a fixture that holds a text context and one
 * builder: a case's words go through Build, which leaves the name, single name and description in
 * members as readable "id{params}" strings. Many expected names are read from the constant tables,
 * so those cases check how texts are combined and not what the tables contain.
 */
#include "Game/Item/ItemName.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
    uint32_t type;
    ItemNameType row;
};

// Type 25 has the same text 100298 as the unlisted types but equips in slot 2, so a type without a
// name of its own can still have a slot.
const TypeCase TYPES[] = {
    {3, {9, 100298, 0, 0}},  // the types the table does not list
    {14, {9, 100298, 0, 0}},     {23, {9, 100298, 0, 0}},    {0, {2, 37284, 0x2, 0}},
    {25, {2, 100298, 0, 0x400}}, {45, {8, 89032, 0x2, 0x2}},
};

TEST(ItemName, TypeRowsReadAsListedAndUnlistedOnesAsNotEquippedWithoutAName) {
    for (const TypeCase& c : TYPES) {
        SCOPED_TRACE(c.type);
        const ItemNameType* row = ItemNameGetType(c.type);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->slot, c.row.slot);
        EXPECT_EQ(row->nameText, c.row.nameText);
        EXPECT_EQ(row->flags, c.row.flags);
        EXPECT_EQ(row->upgradeFit, c.row.upgradeFit);
    }
}

TEST(ItemName, SlotQueriesAnswerNotEquippedPastTheTable) {
    // Type 46 is the first past the table and has no row. The queries below cope with that
    // themselves and answer with their "none" values, so their callers need not check the type
    // first.
    EXPECT_EQ(ItemNameGetType(46), nullptr);
    EXPECT_EQ(ItemNameGetSlotKind(46), ITEM_NAME_SLOT_NONE);
    EXPECT_EQ(ItemNameGetSlotBit(46), 0u);
    EXPECT_EQ(ItemNameGetTypeName(46), ITEM_NAME_NO_TEXT);
    // Type 4 equips in slot 5, which gives bit 5, or 32.
    EXPECT_EQ(ItemNameGetSlotBit(4), 1u << 5);
    EXPECT_EQ(ItemNameGetSlotBit(8), 0u);  // slot 9: not equipped
}

}  // namespace

// --- Composition ---------------------------------------------------------------------------

#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "support/FrameHarnessText.h"

namespace {

constexpr uint32_t BASE = 5000;  // the base name's text in every case

uint32_t Word(uint32_t id, uint32_t a1 = 0, uint32_t lo = 0, uint32_t extra = 0) {
    // The id starts at bit 20, a1 at bit 8, and lo fills the low byte. The extra bits are laid
    // over the result, so with marks such as 0xC0000000 in bits 30 and 31 an id has to stay below
    // 1024. Word(589, 5) is 0x24D00500.
    return id << 20 | a1 << 8 | lo | extra;
}

std::string T(uint32_t id) { return std::to_string(id) + "{}"; }

struct NameCase {
    const char* what;
    // Written without the terminator, which Build appends.
    std::vector<uint32_t> codes;
    uint32_t quantity;
    uint32_t type;
    uint32_t nameFlags;
    uint32_t itemFlags;
    std::string name;         // "id{params}"
    std::string description;  // "" for none
};

class ItemNameBuilder : public testing::Test {
protected:
    void SetUp() override {
        m_previous = PropContextGet();
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        // The new context must be current before the builder and the base text are made. The
        // previous one is remembered so that TearDown can put it back.
        PropContextSet(m_context);
        m_builder = ItemNameInit();
        m_base = TextCode(BASE);
    }
    void TearDown() override {
        // The builder is freed while its context still exists and is current; only then is the
        // context destroyed and the previous one restored.
        ItemNameFree(m_builder);
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

    void Build(const NameCase& c) {
        std::vector<uint32_t> codes = c.codes;
        // The terminator is part of the list, so the size passed below counts it, and an item
        // without modifiers still passes one word.
        codes.push_back(ITEM_CODE_TERMINATOR);
        const char16_t *name = nullptr, *single = nullptr, *description = nullptr;
        ItemNameBuild(m_builder, m_base.c_str(), c.quantity, c.type, 0, c.nameFlags, c.itemFlags, 0, 0,
                      (uint32_t)codes.size(), codes.data(), &name, &single, &description);
        // The texts are turned into strings of the fixture's own at once. A null description
        // becomes "", which is how a case says that it expects none.
        m_name = FrameTestReadableText(name);
        m_single = FrameTestReadableText(single);
        m_description = description ? FrameTestReadableText(description) : "";
    }

    PropContext* m_previous = nullptr;
    PropContext* m_context = nullptr;
    CItemName* m_builder = nullptr;
    std::u16string m_base;
    std::string m_name, m_single, m_description;
};

}  // namespace

TEST_F(ItemNameBuilder, NameAndDescriptionFollowTheModifierWords) {
    // The suffix word with lo 1 << 1 | 1 = 3 stands for attribute 1, whose name is looked up here.
    // When a dye word is present as well, the name uses text 2356 in place of 2355 but keeps this
    // suffix.
    const std::string attrib = T(ConstItemGetAttributeName(1));
    const std::string dye = T(ConstItemGetColorName(5));
    const std::string req3 = T(ConstAttribGetName(3));
    // In the expected descriptions "+" joins consecutive texts, and 2472 encloses the requirements
    // that follow a line. Of the requirement words (2, 5) and (3, 9) only the later shows, as
    // attribute 3 with 9. A creature kind makes no line of its own but waits for the next one.
    // Values past their tables add nothing and do not disturb the words after them.
    const NameCase CASES[] = {
        {"no modifiers: the base name alone and no description", {}, 1, 2, 0, 0, T(BASE), ""},
        {"quantity 3", {}, 3, 2, 0, 0, "2357{3," + T(BASE) + "}", ""},
        {"dyed with an upgrade suffix: the suffix stays, the dyed form is used",
         {Word(595, 0, 1 << 1 | 1, ITEM_CODE_RUN_END), Word(589, 5)},
         1,
         2,
         0,
         0,
         "2356{" + T(BASE) + "," + attrib + "}",
         ""},
        {"a dye alone names the suffix", {Word(589, 5)}, 1, 2, 0, 0, "2356{" + T(BASE) + "," + dye + "}", ""},
        {"type 17 with name flag 0x40: the header line and never a modifier line",
         {Word(528, 0, 7)},
         1,
         17,
         0x40,
         0,
         T(BASE),
         "2461{}"},
        {"type 17 without name flag 0x40: nothing", {Word(528, 0, 7)}, 1, 17, 0, 0, T(BASE), ""},
        {"hidden and kind-3 words add nothing",
         {Word(528, 0, 7, ITEM_CODE_HIDDEN), Word(528, 0, 8, 0xC0000000)},
         1,
         2,
         0,
         0,
         T(BASE),
         ""},
        {"a property line", {Word(528, 0, 7)}, 1, 2, 0, 0, T(BASE), "2436{" + T(2372) + ",7}"},
        {"the last attribute requirement wins",
         {Word(633, 2, 5), Word(633, 3, 9), Word(635, 12)},
         1,
         2,
         0,
         0,
         T(BASE),
         "2438{" + T(2372) + ",12}+2472{2473{" + req3 + ",9}}"},
        {"an attribute past the table adds nothing",
         {Word(1, 51, 3), Word(528, 0, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         "2436{" + T(2372) + ",7}"},
        {"a dye colour past the table adds nothing", {Word(589, 14)}, 1, 2, 0, 0, T(BASE), ""},
        {"a creature kind joins the next line's requirements",
         {Word(8, 2), Word(528, 0, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         "2436{" + T(2372) + ",7}+2472{2479{" + T(ConstCharGetKindName(2)) + "}}"},
        {"a creature kind past the table adds nothing",
         {Word(8, 12), Word(528, 0, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         "2436{" + T(2372) + ",7}"},
        {"an id-650 word of another attribute adds nothing",
         {Word(595, 0, 1 << 1 | 1, ITEM_CODE_RUN_END), Word(650, 5)},
         1,
         2,
         0,
         0,
         "2355{" + T(BASE) + "," + attrib + "}",
         ""},
        {"rarity colour 7: flags 0x10 and 0x10000000 colour the line and the name",
         {Word(528, 0, 7)},
         1,
         2,
         0x1,
         0x10000010,
         "65820{" + T(BASE) + "}",
         "65820{2436{" + T(2372) + ",7}}"},
    };
    for (const NameCase& c : CASES) {
        SCOPED_TRACE(c.what);
        Build(c);
        EXPECT_EQ(m_name, c.name);
        EXPECT_EQ(m_description, c.description);
    }
}

TEST_F(ItemNameBuilder, SingleNameIgnoresTheQuantity) {
    // The quantity 3 would give the name its 2357 layer. The expected texts are left empty because
    // Build does not read them.
    Build({"", {}, 3, 2, 0, 0, "", ""});
    EXPECT_EQ(m_single, T(BASE));
}

TEST_F(ItemNameBuilder, ValueTextInThousands) {
    // Below 1000 the number is shown as it is. From there, 1500 is written with a separator and
    // the second argument chooses between texts 2500 and 2501, while a whole number of thousands
    // is divided, so 2000 gives 2.
    EXPECT_EQ(FrameTestReadableText(ItemNameFormatValue(999, false)), "2498{999}");
    EXPECT_EQ(FrameTestReadableText(ItemNameFormatValue(1500, true)), "2500{1,500}");
    EXPECT_EQ(FrameTestReadableText(ItemNameFormatValue(1500, false)), "2501{1,500}");
    EXPECT_EQ(FrameTestReadableText(ItemNameFormatValue(2000, false)), "2499{2}");
}

TEST(ItemName, UpgradeFitsItsOwnTypeAndTheTypesWhoseFitBitsHoldIt) {
    struct Case {
        uint32_t upgrade, item;
        bool fits;
    };
    // An upgrade type is tied to one fit bit: 40 to bit 0, 0 to bit 1, 41 to bit 2, 38 to bit 3,
    // 39 to bit 4 and 37 to bit 5. The item's type must have that bit set. For type 2, 0x1E9 has
    // bits 0, 3, 5, 6, 7 and 8, so it takes 38 and 37 but not 0.
    const Case CASES[] = {
        {12, 12, true},   // its own type
        {40, 1, false},   // type 1's fit bits 0x400 lack bit 0
        {0, 2, false},    // 0x1E9 lacks bit 1
        {0, 4, true},     // 0x182 holds bit 1
        {41, 22, true},   // 0x365 holds bit 2
        {38, 2, true},    // 0x1E9 holds bit 3
        {37, 2, true},    // bit 5
        {39, 12, true},   // 0x351 holds bit 4
        {5, 2, false},    // no fit bit: only its own type
        {40, 46, false},  // past the table
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.upgrade << " on " << c.item);
        EXPECT_EQ(ItemNameUpgradeFits(c.upgrade, c.item), c.fits);
    }
}

TEST(ItemName, CanUpgradeNeedsExactlyOneKindAndItsPlace) {
    struct Case {
        uint32_t upgradeFlags, type, itemFlags;
        bool strict, can;
    };
    // Each kind flag needs its fit bit in the item's type: 0x10000 bit 7, 0x100000 bit 8 and
    // 0x4000000 bit 6. Item flags 0x4000 and 0x8000 mark the places of the first two as taken. In
    // the strict cases item flag 0x400 decides: 0x42 & 0x442 is 0x42 and is refused, while 0x442
    // passes, and type 12, whose 0x351 includes 0x200, also needs it.
    const Case CASES[] = {
        {0, 2, 0, false, false},                   // no kind
        {0x10000 | 0x100000, 2, 0, false, false},  // two kinds
        {0x10000, 2, 0, false, true},              // 0x1E9 holds bit 7
        {0x10000, 2, 0x4000, false, false},        // the place is taken
        {0x10000, 2, 0x42, true, false},           // strict: 0x442 masked to 0x42
        {0x10000, 2, 0x442, true, true},
        {0x100000, 2, 0, false, true},  // bit 8
        {0x100000, 2, 0x8000, false, false},
        {0x100000, 4, 0, false, true},   // 0x182 holds bit 8
        {0x100000, 12, 0, true, false},  // 0x351: strict with 0x200 and no 0x400
        {0x100000, 12, 0x400, true, true},
        {0x4000000, 12, 0, false, false},         // needs item flag 0x8000000
        {0x4000000, 12, 0x8000000, false, true},  // 0x351 holds bit 6
    };
    for (const Case& c : CASES) {
        // The hex setting stays on in the stream, so it is switched back before the type is
        // printed.
        SCOPED_TRACE(testing::Message() << std::hex << c.upgradeFlags << " type " << std::dec << c.type);
        EXPECT_EQ(ItemNameCanUpgrade(c.upgradeFlags, c.type, c.itemFlags, c.strict), c.can);
    }
}

// --- Words that read the modifier ids' own tables --------------------------------------------

#include "Game/Const/ConstItemMod.h"

namespace {

std::string N(uint32_t number) { return std::to_string(number); }

// The lines of a list id: 2436(2372; a1), each a line of its own with the requirement its
// entry makes, in section 1.
std::string ListLines(uint32_t id, uint32_t a1, const std::function<std::string(uint32_t)>& requirement) {
    uint32_t count = 0;
    const uint32_t* entries = ConstItemModGetList(id, &count);
    // With an empty list the expected text would be empty too, and a builder that wrote nothing
    // would pass. A fatal assertion is not possible in a function that returns a value.
    EXPECT_GT(count, 0u) << id;
    std::string lines;
    for (uint32_t i = 0; i < count; ++i) {
        // Text 2 stands between lines only, so a list of three entries has two of them.
        if (i) lines += "+2{}+";
        lines += "2436{" + T(2372) + "," + N(a1) + "}+2472{" + requirement(entries[i]) + "}";
    }
    return lines;
}

}  // namespace

TEST(ItemName, SkillTypeTexts) {
    EXPECT_EQ(ItemNameGetSkillTypeText(1), 34036u);
    EXPECT_EQ(ItemNameGetSkillTypeText(2), 931u);
    EXPECT_EQ(ItemNameGetSkillTypeText(3), 956u);
    // The number of skill types is the first value past the table and gives the same "no text"
    // answer. The cases below use skill type 0 as one that has no text.
    EXPECT_EQ(ItemNameGetSkillTypeText(ITEM_SKILL_TYPES), ITEM_NAME_NO_TEXT);
}

TEST_F(ItemNameBuilder, TableWordsAddTheirTextsWithTheirArguments) {
    const std::string property7 = "2436{" + T(2372) + ",7}";
    auto text = [](uint32_t id, uint32_t index) { return T(ConstItemModGetText(id, index)); };
    // Built by a lambda called on the spot, because the expected text depends on the five
    // attribute names in the list of id 636.
    const std::string attribute45Lines = [&] {
        uint32_t count = 0;
        const uint32_t* texts = ConstItemModGetList(636, &count);
        EXPECT_EQ(count, 5u);
        std::string lines;
        for (uint32_t i = 0; i < count; ++i) {
            if (i) lines += "+2{}+";
            // The a1 value 0x3FD is 1021, which as a signed ten-bit number is 1021 - 1024 = -3.
            // The line shows it as text 2071 with the plain number 3. The 9 comes from the
            // requirement word for attribute 45 that precedes it.
            lines += "2430{" + T(2071) + ",3}+2472{2473{" + T(texts[i]) + ",9}}";
        }
        return lines;
    }();
    // Words differ in which argument selects the text. For 606, 609 and 611 it is a1; for 615 lo
    // selects the format and a1 is the number put into it, so Word(615, 12, 1) gives the text at
    // index 1 with 12. For 625 lo is the skill type, and 2 gives text 931. Words 11 and 20 make no
    // line themselves but add to the requirements of the next one.
    const NameCase CASES[] = {
        {"606 with the kind footer: its text by a1", {Word(606, 1)}, 1, 2, 0x20, 0, T(BASE), text(606, 1)},
        {"606 without the kind footer adds nothing", {Word(606, 1)}, 1, 2, 0, 0, T(BASE), ""},
        {"606 past its table adds nothing", {Word(606, 1000)}, 1, 2, 0x20, 0, T(BASE), ""},
        {"609 on type 5: 69415 with its text by a1",
         {Word(609, 2)},
         1,
         5,
         0,
         0,
         T(BASE),
         "69415{" + text(609, 2) + "}"},
        {"609 on another type adds nothing", {Word(609, 2)}, 1, 2, 0, 0, T(BASE), ""},
        {"611: its text by a1", {Word(611, 3)}, 1, 2, 0, 0, T(BASE), text(611, 3)},
        {"615: the format of lo with the number a1",
         {Word(615, 12, 1)},
         1,
         2,
         0,
         0,
         T(BASE),
         N(ConstItemModGetText(615, 1)) + "{12}"},
        {"615 past its table adds nothing", {Word(615, 12, 255)}, 1, 2, 0, 0, T(BASE), ""},
        {"622: a line per text, each carried by 27726",
         {Word(622, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         ListLines(622, 7, [](uint32_t t) { return "27726{" + T(t) + "}"; })},
        {"623: carried by 31874",
         {Word(623, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         ListLines(623, 7, [](uint32_t t) { return "31874{" + T(t) + "}"; })},
        {"626: carried by 52063",
         {Word(626, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         ListLines(626, 7, [](uint32_t t) { return "52063{" + T(t) + "}"; })},
        {"624: each text as an attribute requirement of lo",
         {Word(624, 7, 4)},
         1,
         2,
         0,
         0,
         T(BASE),
         ListLines(624, 7, [](uint32_t t) { return "2473{" + T(t) + ",4}"; })},
        {"625: skill type 2's text with each value",
         {Word(625, 7, 2)},
         1,
         2,
         0,
         0,
         T(BASE),
         ListLines(625, 7, [](uint32_t v) { return "52126{" + T(931) + "," + N(v) + "}"; })},
        {"625 of a skill type without a text adds nothing", {Word(625, 7, 0)}, 1, 2, 0, 0, T(BASE), ""},
        {"627: each value as 2491",
         {Word(627, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         ListLines(627, 7, [](uint32_t v) { return "2491{" + T(2386) + "," + N(v) + "}"; })},
        {"636 with attribute 45 required: five signed lines, each requiring its attribute",
         {Word(633, 45, 9), Word(636, 0x3FD)},  // s1 = -3
         1,
         2,
         0,
         0,
         T(BASE),
         attribute45Lines},
        {"636 with another attribute adds nothing", {Word(633, 44, 9), Word(636, 5)}, 1, 2, 0, 0, T(BASE), ""},
        {"11: the skill type's text joins the next line's requirements",
         {Word(11, 1), Word(528, 0, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         property7 + "+2472{52124{" + T(34036) + "}}"},
        {"20: the same with 52125",
         {Word(20, 3), Word(528, 0, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         property7 + "+2472{52125{" + T(956) + "}}"},
        {"11 of a skill type without a text adds nothing",
         {Word(11, 0), Word(528, 0, 7)},
         1,
         2,
         0,
         0,
         T(BASE),
         property7},
    };
    // One builder serves all cases in turn, so a requirement left pending by one would show up in
    // the next. The last case expects the bare property line right after two cases that add
    // requirements.
    for (const NameCase& c : CASES) {
        SCOPED_TRACE(c.what);
        Build(c);
        EXPECT_EQ(m_name, c.name);
        EXPECT_EQ(m_description, c.description);
    }
}
