/*
 * Checks the text codes for skill builds and equipment sets, in both directions. The codes are bit
 * fields in Base64. One path goes from a struct through the real writer to text; the other spells
 * out the fields with SkillBody or EquipBody and packs them with CodeOf, which also allows values
 * the writer asserts on. Comparing the two fixes the layout, and feeding either to the decoders
 * fixes what they accept. Builds are put together from the constant tables through Attributes and
 * Skills, so the tests do not depend on particular ids.
 */
#include "Game/Account/AcctTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Base64.h"
#include "Base/Rtl/BitStream.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"

namespace {

// --- Codes written field by field, for codes the writers would refuse to write -----------

typedef std::vector<std::pair<uint32_t, uint32_t>> Fields;  // {bits, value}

// The fields are packed in list order with no gaps, and the flush fills up the last byte. Base64
// text is plain ASCII, so widening it character by character is enough.
std::u16string CodeOf(const Fields& fields) {
    Array<uint8_t> bytes;
    BitWriter writer;
    BitWriterInit(&writer, &bytes);
    for (auto [bits, value] : fields) BitWriterWrite(&writer, bits, value);
    BitWriterFlush(&writer);
    Array<char> text;
    Base64EncodeBits(&text, bytes);
    return std::u16string(text.Ptr(), text.Ptr() + text.Count());
}

// Checks that the writer's array ends in a zero, then leaves it off, so that the result can be
// compared with CodeOf.
std::u16string Text(const Array<char16_t>& code) {
    EXPECT_GT(code.Count(), 0u);
    EXPECT_EQ(code[code.Count() - 1], 0) << "terminated";
    return std::u16string(code.Ptr(), code.Count() - 1);
}

std::u16string Encode(const AccountTemplateDataSkill& data) {
    Array<char16_t> code;
    AcctTemplateEncodeSkillsText(data, &code);
    return Text(code);
}

std::u16string Encode(const AccountTemplateDataEquip& data) {
    Array<char16_t> code;
    AcctTemplateEncodeEquipment(data, &code);
    return Text(code);
}

bool DecodeSkills(const std::u16string& code, AccountTemplateDataSkill* data = nullptr) {
    AccountTemplateDataSkill scratch = {};
    // 7 is neither of the two expected results, so the check below also proves that the decoder
    // set the value: 3 on success, 0 on failure.
    uint32_t error = 7;
    bool ok = AcctTemplateDecodeSkills(code.c_str(), data ? data : &scratch, &error);
    EXPECT_EQ(error, ok ? 3u : 0u);
    return ok;
}

bool DecodeEquipment(const std::u16string& code, AccountTemplateDataEquip* data = nullptr) {
    AccountTemplateDataEquip scratch = {};
    uint32_t error = 7;
    bool ok = AcctTemplateDecodeEquipment(code.c_str(), data ? data : &scratch, &error);
    EXPECT_EQ(error, ok ? 3u : 0u);
    return ok;
}

// Takes the route of a caller that already holds the decoded bits: the text is made narrow,
// decoded to bytes and read through a BitReader. ACCOUNT_TEMPLATE_TYPES is the answer when the
// code is of neither kind.
uint32_t DecodeAny(const std::u16string& code) {
    std::string narrow(code.begin(), code.end());
    Array<uint8_t> bytes;
    Base64DecodeToBits(&bytes, narrow.c_str());
    BitReader reader;
    BitReaderInitArray(&reader, bytes);
    AccountTemplateDataSkill skill = {};
    AccountTemplateDataEquip equip = {};
    return AcctTemplateDecodeAny(&reader, &skill, &equip);
}

// --- What the tables offer a build --------------------------------------------------------

// Attributes of a profession, the primary one first.
std::vector<uint32_t> Attributes(uint32_t profession) {
    // With the primary attribute in front, callers take [0] for it and .back() for an ordinary
    // one. The second use needs a profession with more than one attribute.
    std::vector<uint32_t> out;
    for (uint32_t a = 0; a < CHAR_ATTRIBS; ++a) {
        if (ConstAttribGetProfession(a) != profession) continue;
        if (ConstAttribIsPrimary(a))
            out.insert(out.begin(), a);
        else
            out.push_back(a);
    }
    return out;
}

// Skills players may equip, of a profession (0: of none).
std::vector<uint32_t> Skills(uint32_t profession, bool available = true) {
    std::vector<uint32_t> out;
    // Starts at 1 because 0 stands for an empty skill slot. With available set to false the list
    // holds the profession's skills that are not open to players.
    for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if (row->profession == profession && (row->availability == 1) == available) out.push_back(s);
    }
    return out;
}

// A valid build of professions 1 and 2: the primary attribute of 1 and an attribute of 2,
// skills of 1, 2 and of none.
AccountTemplateDataSkill Build() {
    // The filled slots 0, 3 and 7 leave gaps, so empty slots in the middle are covered as well as
    // both ends. Rank 12 is the highest that is accepted.
    AccountTemplateDataSkill data = {};
    data.profPrimary = 1;
    data.profSecondary = 2;
    data.attribCount = 2;
    data.attrib[0] = Attributes(1)[0];
    data.attribValue[0] = 12;
    data.attrib[1] = Attributes(2).back();
    data.attribValue[1] = 3;
    data.skill[0] = Skills(1)[0];
    data.skill[3] = Skills(2)[0];
    data.skill[7] = Skills(0)[0];
    return data;
}

// The build's body as fields, with chosen widths: {w, a, s}.
Fields SkillBody(const AccountTemplateDataSkill& data, uint32_t w = 0, uint32_t a = 2, uint32_t s = 4) {
    // The code states its own widths: professions take 2w + 4 bits, attribute ids a + 4 and skill
    // ids s + 8. The defaults give 4, 6 and 12 bits, enough to carry the bad values 11, 51 and
    // 3436 of the rule tests without cutting them off.
    Fields f = {{2, w}, {2 * w + 4, data.profPrimary}, {2 * w + 4, data.profSecondary}, {4, data.attribCount}, {4, a}};
    for (uint32_t i = 0; i < data.attribCount; ++i) f.insert(f.end(), {{a + 4, data.attrib[i]}, {4, data.attribValue[i]}});
    f.push_back({4, s});
    for (uint32_t skill : data.skill) f.push_back({s + 8, skill});
    return f;
}

Fields Join(std::initializer_list<Fields> parts) {
    Fields out;
    for (const Fields& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The first four bits name the kind, 14 for a build and 15 for a set, and the next four hold the
// version.
const Fields SKILL_HEADER = {{4, 14}, {4, 0}};
const Fields EQUIP_HEADER = {{4, 15}, {4, 0}};

AccountTemplateDataEquip Set() {
    // The first item has the full three unlocks and the highest colour, 13; the second has just a
    // slot. Together they cover the long and the short form of an item. 339 and 389 both fit in
    // nine bits.
    AccountTemplateDataEquip data = {};
    data.itemCount = 2;
    data.items[0] = {3, 339, 3, {0, 200, 389}, 13};
    data.items[1] = {7, 0, 0, {}, 0};
    return data;
}

Fields EquipBody(const AccountTemplateDataEquip& data, uint32_t itemBits = 9, uint32_t unlockBits = 9) {
    // The count has three bits, so a set holds at most seven items. An item's unlocks come after
    // its colour, and there are as many as its two-bit unlock count says.
    Fields f = {{4, itemBits}, {4, unlockBits}, {3, data.itemCount}};
    for (uint32_t i = 0; i < data.itemCount; ++i) {
        const AccountTemplateEquipItem& item = data.items[i];
        f.insert(f.end(), {{3, item.equipSlot}, {itemBits, item.pvpItemIndex}, {2, item.unlockCount}, {4, item.color}});
        for (uint32_t u = 0; u < item.unlockCount; ++u) f.push_back({unlockBits, item.unlockId[u]});
    }
    return f;
}

// Compares attributes just up to the count, since entries past it are not part of the code. The
// ASSERT on the count leaves this helper before the loop could compare lists of different length.
void ExpectSameSkills(const AccountTemplateDataSkill& a, const AccountTemplateDataSkill& b) {
    EXPECT_EQ(a.profPrimary, b.profPrimary);
    EXPECT_EQ(a.profSecondary, b.profSecondary);
    ASSERT_EQ(a.attribCount, b.attribCount);
    for (uint32_t i = 0; i < a.attribCount; ++i) {
        EXPECT_EQ(a.attrib[i], b.attrib[i]);
        EXPECT_EQ(a.attribValue[i], b.attribValue[i]);
    }
    for (uint32_t i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i) EXPECT_EQ(a.skill[i], b.skill[i]);
}

}  // namespace

TEST(AcctTemplate, EmptyBuildIs94BitsAndRejected) {
    AccountTemplateDataSkill empty = {};
    Array<uint8_t> bytes;
    BitWriter writer;
    BitWriterInit(&writer, &bytes);
    AcctTemplateEncodeSkills(&writer, empty);
    BitWriterFlush(&writer);
    // 4 + 4 + 2 + 4 + 4 + 4 + 4 + 4 + 8 * 8 = 94 bits, which the flush rounds up to 96, or 16
    // characters of six bits.
    ASSERT_EQ(bytes.Count(), 12u);  // 14, 0, w, two professions, count, a, s, eight 8-bit skills
    // The first field lands in the low bits of the first byte, so kind 14 and version 0 make 0x0E.
    // Base64 reads six bits from the low end as well: 14 is 'O'.
    EXPECT_EQ(bytes[0], 0x0E);
    for (uint32_t i = 1; i < 12; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(Encode(empty), u"OAAAAAAAAAAAAAAA");
    EXPECT_FALSE(DecodeSkills(Encode(empty)));  // primary 0
    EXPECT_EQ(DecodeAny(Encode(empty)), ACCOUNT_TEMPLATE_TYPES);
}

TEST(AcctTemplate, BuildCodeFieldsAndWidths) {
    AccountTemplateDataSkill data = {};
    data.profPrimary = 1;
    data.skill[0] = 3435;  // 12 bits: every skill field takes 12
    std::u16string code = Encode(data);
    // No attribute is present, so a is 0; 3435 needs 12 bits, which makes s 12 - 8 = 4.
    EXPECT_EQ(code, CodeOf(Join({SKILL_HEADER, SkillBody(data, 0, 0, 4)})));
    EXPECT_EQ(code.size(), 22u);  // 8 + 2 + 8 + 4 + 4 + 4 + 8 x 12 = 126 bits, flushed to 16 bytes

    // The widths follow the largest attribute id and skill id.
    AccountTemplateDataSkill build = Build();
    // The expected widths are worked out from the ids because these come from the tables. A width
    // is stored as the excess over 4 bits for attributes and 8 for skills, and is 0 when the
    // largest id fits in that minimum.
    uint32_t attribBits = std::bit_width(std::max(build.attrib[0], build.attrib[1]));
    uint32_t skillBits = std::bit_width(*std::max_element(build.skill, build.skill + ACCOUNT_TEMPLATE_SKILLS));
    uint32_t a = attribBits > 4 ? attribBits - 4 : 0;
    uint32_t s = skillBits > 8 ? skillBits - 8 : 0;
    EXPECT_EQ(Encode(build), CodeOf(Join({SKILL_HEADER, SkillBody(build, 0, a, s)})));
}

TEST(AcctTemplate, EquipmentCodeFieldsAndWidths) {
    AccountTemplateDataEquip data = Set();
    EXPECT_EQ(Encode(data), CodeOf(Join({EQUIP_HEADER, EquipBody(data)})));
    AccountTemplateDataEquip empty = {};
    // Both widths are 9 even when there is no item to measure.
    EXPECT_EQ(Encode(empty), CodeOf({{4, 15}, {4, 0}, {4, 9}, {4, 9}, {3, 0}}));
}

TEST(AcctTemplate, HeadersAndVersions) {
    AccountTemplateDataSkill build = Build();
    AccountTemplateDataEquip set = Set();
    // Code of one kind can by chance look valid to the other kind's reader once the header is
    // gone, so those results are left open. The column is an int to make room for this third
    // value.
    constexpr int ANY = -1;  // whatever the other kind's reader makes of the bits
    struct HeaderCase {
        const char* what;
        std::u16string code;
        bool skills;
        int equipment;
        uint32_t any;
    };
    const HeaderCase cases[] = {
        {"a build", Encode(build), true, false, ACCOUNT_TEMPLATE_TYPE_SKILL},
        {"a set", Encode(set), false, true, ACCOUNT_TEMPLATE_TYPE_EQUIP},
        {"a build of version 1", CodeOf(Join({{{4, 14}, {4, 1}}, SkillBody(build)})), false, false,
         ACCOUNT_TEMPLATE_TYPES},
        {"a set of version 1", CodeOf(Join({{{4, 15}, {4, 1}}, EquipBody(set)})), false, false, ACCOUNT_TEMPLATE_TYPES},
        // Codes from before the header: the readers read their own kind straight after 4 bits.
        {"headerless 0", CodeOf(Join({{{4, 0}}, SkillBody(build)})), true, ANY, ACCOUNT_TEMPLATE_TYPE_SKILL},
        {"headerless 7", CodeOf(Join({{{4, 7}}, SkillBody(build)})), true, ANY, ACCOUNT_TEMPLATE_TYPE_SKILL},
        {"headerless 1", CodeOf(Join({{{4, 1}}, EquipBody(set)})), false, true, ACCOUNT_TEMPLATE_TYPE_EQUIP},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same code goes to both single-kind decoders and to DecodeAny, which has to choose by
        // the leading bits: without a header, 0 and 7 lead to a build and 1 to a set. A version
        // other than 0 is refused by all three.
        EXPECT_EQ(DecodeSkills(c.code), c.skills);
        if (c.equipment != ANY) {
            EXPECT_EQ(DecodeEquipment(c.code), c.equipment != 0);
        }
        EXPECT_EQ(DecodeAny(c.code), c.any);
    }
}

TEST(AcctTemplate, BuildAcceptanceRules) {
    AccountTemplateDataSkill base = Build();
    // Index 1 skips the primary attribute, so the row with a third profession fails because of the
    // profession and not because the attribute is a primary one.
    uint32_t third = Attributes(3)[1];
    uint32_t primaryOf2 = Attributes(2)[0];
    ASSERT_TRUE(ConstAttribIsPrimary(primaryOf2));
    struct RuleCase {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so the two looked-up ids
        // are handed in as arguments.
        void (*change)(AccountTemplateDataSkill* d, uint32_t third, uint32_t primaryOf2);
        bool accepted;
    };
    const RuleCase cases[] = {
        {"as built", [](AccountTemplateDataSkill*, uint32_t, uint32_t) {}, true},
        {"no secondary", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) {
             // The attribute and the skill of profession 2 have to go along with it; left in, they
             // would belong to neither profession and the build would be refused.
             d->profSecondary = 0;
             d->attribCount = 1;
             d->skill[3] = 0;
         }, true},
        {"primary 0", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) { d->profPrimary = 0; }, false},
        {"primary 11", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) { d->profPrimary = 11; }, false},
        {"secondary 11", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) { d->profSecondary = 11; }, false},
        {"rank 13", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) { d->attribValue[1] = 13; }, false},
        {"attribute 51", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) { d->attrib[1] = 51; }, false},
        {"an attribute of a third profession", [](AccountTemplateDataSkill* d, uint32_t t, uint32_t) {
             d->attrib[1] = t;
         }, false},
        {"the secondary's primary attribute", [](AccountTemplateDataSkill* d, uint32_t, uint32_t p) {
             d->attrib[1] = p;
         }, false},
        {"12 attributes", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) {
             // The ten added entries repeat an attribute that is accepted, so the count alone is
             // wrong. The array has 12 places and the count must stay below that, which makes 11
             // the most.
             d->attribCount = 12;
             for (uint32_t i = 2; i < 12; ++i) d->attrib[i] = d->attrib[1];
         }, false},
        {"skill 3436", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) { d->skill[5] = 3436; }, false},
        {"a skill of a third profession", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) {
             d->skill[5] = Skills(3)[0];
         }, false},
        {"a skill players may not equip", [](AccountTemplateDataSkill* d, uint32_t, uint32_t) {
             d->skill[5] = Skills(1, false)[0];
         }, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        AccountTemplateDataSkill data = base;
        c.change(&data, third, primaryOf2);
        // The code is built from fields because the writer asserts on several of these values.
        std::u16string code = CodeOf(Join({SKILL_HEADER, SkillBody(data)}));
        AccountTemplateDataSkill read = {};
        EXPECT_EQ(DecodeSkills(code, &read), c.accepted);
        EXPECT_EQ(read.profPrimary, data.profPrimary);  // filled as far as reading went
        EXPECT_EQ(DecodeAny(code), c.accepted ? ACCOUNT_TEMPLATE_TYPE_SKILL : ACCOUNT_TEMPLATE_TYPES);
    }
}

TEST(AcctTemplate, EquipmentAcceptanceRules) {
    AccountTemplateDataEquip base = Set();
    // Goes through all 16 values that the four-bit field can hold. 0 and 2 to 13 are accepted, 1
    // and the two above 13 are not. The item under test has no unlocks, so its colour is the last
    // field of the code.
    for (uint32_t color = 0; color < 16; ++color) {
        AccountTemplateDataEquip data = base;
        data.items[1].color = color;
        bool accepted = color != 1 && color <= 13;
        EXPECT_EQ(DecodeEquipment(CodeOf(Join({EQUIP_HEADER, EquipBody(data)}))), accepted) << "colour " << color;
    }
    struct RuleCase {
        const char* what;
        uint32_t index;
        uint32_t unlock;
        bool accepted;
    };
    constexpr RuleCase CASES[] = {
        {"last rows", ITEM_PVP_ITEM_COUNT - 1, ITEM_PVP_UNLOCK_COUNT - 1, true},
        {"item past the table", ITEM_PVP_ITEM_COUNT, 0, false},
        {"unlock past the table", 0, ITEM_PVP_UNLOCK_COUNT, false},
    };
    for (const RuleCase& c : CASES) {
        SCOPED_TRACE(c.what);
        AccountTemplateDataEquip data = base;
        data.items[0].pvpItemIndex = c.index;
        // Uses the last of the three unlocks, which shows that the check covers the list to its
        // end.
        data.items[0].unlockId[2] = c.unlock;
        EXPECT_EQ(DecodeEquipment(CodeOf(Join({EQUIP_HEADER, EquipBody(data)}))), c.accepted);
        // The widths come from the code: codes written with wider fields still read.
        EXPECT_EQ(DecodeEquipment(CodeOf(Join({EQUIP_HEADER, EquipBody(data, 13, 11)}))), c.accepted);
    }
}

TEST(AcctTemplate, TruncatedCodesAreRejected) {
    for (const std::u16string& code : {Encode(Build()), Encode(Set())}) {
        // Makes sure that the whole code is good, so that the failures below come from the cut.
        ASSERT_TRUE(DecodeAny(code) != ACCOUNT_TEMPLATE_TYPES);
        // The last character may hold only padding; two hold at least one real bit.
        for (size_t n = 0; n + 1 < code.size(); ++n) {
            SCOPED_TRACE(n);
            std::u16string cut = code.substr(0, n);
            EXPECT_FALSE(DecodeSkills(cut));
            EXPECT_FALSE(DecodeEquipment(cut));
            EXPECT_EQ(DecodeAny(cut), ACCOUNT_TEMPLATE_TYPES);
        }
    }
}

TEST(AcctTemplate, DecodingStopsAtACharacterOutsideTheAlphabet) {
    std::u16string code = Encode(Build());
    size_t cut = code.size() / 2;
    std::u16string damaged = code;
    // '-' is not in the Base64 alphabet used here, so the text is read as if it ended at this
    // place.
    damaged[cut] = u'-';
    AccountTemplateDataSkill fromDamaged = {};
    AccountTemplateDataSkill fromPrefix = {};
    EXPECT_FALSE(DecodeSkills(damaged, &fromDamaged));
    DecodeSkills(code.substr(0, cut), &fromPrefix);
    // Both structs started at zero, so equal bytes show that decoding got exactly as far with the
    // damaged code as with the plain prefix. The prefix call's own result does not matter.
    EXPECT_EQ(memcmp(&fromDamaged, &fromPrefix, sizeof fromDamaged), 0);
    EXPECT_TRUE(DecodeSkills(code + u" and more"));  // trailing text after a whole code is harmless
}

TEST(AcctTemplate, RandomBuildsAndSetsRoundTrip) {
    // A fixed seed makes the 300 rounds the same on each run, so a round number in a failure
    // message can be reproduced.
    std::mt19937 rng(6514);
    for (uint32_t round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        AccountTemplateDataSkill build = {};
        build.profPrimary = 1 + rng() % 10;
        build.profSecondary = rng() % 11;
        std::vector<uint32_t> attributes = Attributes(build.profPrimary);
        // The secondary profession adds its ordinary attributes; its primary one would make the
        // build invalid. When both professions are the same, the list is already complete.
        if (build.profSecondary != build.profPrimary)
            for (uint32_t a : Attributes(build.profSecondary))
                if (!ConstAttribIsPrimary(a)) attributes.push_back(a);
        // The count runs from 0 to 11 or to the number of attributes, whichever is lower. The + 1
        // keeps the divisor above zero, and with an empty list the count is 0, so the loop does
        // not pick from it. An attribute may be picked twice.
        build.attribCount = rng() % std::min<size_t>(12, attributes.size() + 1);
        for (uint32_t i = 0; i < build.attribCount; ++i) {
            build.attrib[i] = attributes[rng() % attributes.size()];
            build.attribValue[i] = rng() % 13;
        }
        std::vector<uint32_t> skills = Skills(0);
        for (uint32_t p : {build.profPrimary, build.profSecondary})
            for (uint32_t s : Skills(p)) skills.push_back(s);
        // About one slot in four stays empty, so gaps turn up at random places.
        for (uint32_t& s : build.skill) s = rng() % 4 ? skills[rng() % skills.size()] : 0;
        AccountTemplateDataSkill read = {};
        ASSERT_TRUE(DecodeSkills(Encode(build), &read));
        ExpectSameSkills(read, build);

        AccountTemplateDataEquip set = {};
        set.itemCount = rng() % 8;
        for (uint32_t i = 0; i < set.itemCount; ++i) {
            AccountTemplateEquipItem& item = set.items[i];
            item = {(uint32_t)rng() % 8, (uint32_t)rng() % ITEM_PVP_ITEM_COUNT, (uint32_t)rng() % 4, {},
                    (uint32_t)rng() % 13};
            // Colour 1 is not accepted. rng() % 13 gives 0 to 12, and moving the nonzero values up
            // by one turns that into 0 or 2 to 13.
            if (item.color) ++item.color;
            for (uint32_t u = 0; u < item.unlockCount; ++u) item.unlockId[u] = rng() % ITEM_PVP_UNLOCK_COUNT;
        }
        AccountTemplateDataEquip readSet = {};
        ASSERT_TRUE(DecodeEquipment(Encode(set), &readSet));
        // A byte comparison works because both sets started at zero and the unlock places an item
        // does not use stay zero. It also shows that the decoder leaves unused items untouched.
        EXPECT_EQ(memcmp(&readSet, &set, sizeof set), 0);
    }
}

TEST(AcctTemplate, SecondaryProfessionUse) {
    uint32_t skillOf2 = Skills(2)[0];
    uint32_t attribOf2 = Attributes(2).back();
    // The attribute and the skill are set separately, so a row can show that one of them is
    // enough. CHAR_ATTRIBS as the attribute leaves the list empty.
    struct SecondaryCase {
        const char* what;
        uint32_t secondary;
        uint32_t attribute;  // CHAR_ATTRIBS: none
        uint32_t value;
        uint32_t slot0;
        bool used;
    };
    const SecondaryCase cases[] = {
        {"no secondary", 0, attribOf2, 5, skillOf2, false},
        {"its skill in the first slot", 2, CHAR_ATTRIBS, 0, skillOf2, true},
        {"its attribute, even at rank 0", 2, attribOf2, 0, 0, true},
        {"nothing of it", 2, Attributes(1)[0], 12, Skills(1)[0], false},
        {"ids past the tables are skipped", 2, 60, 0, SKILLS + 5, false},
    };
    for (const SecondaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        AccountTemplateDataSkill data = {};
        data.profPrimary = 1;
        data.profSecondary = c.secondary;
        if (c.attribute != CHAR_ATTRIBS) {
            data.attribCount = 1;
            data.attrib[0] = c.attribute;
            data.attribValue[0] = c.value;
        }
        data.skill[0] = c.slot0;
        EXPECT_EQ(AcctTemplateIsSecondaryUsed(data), c.used);
        // Clearing goes by the same answer: a secondary profession in use stays at 2, otherwise it
        // becomes 0. In the first row it is 0 already and stays so, even though a skill and an
        // attribute of profession 2 are present.
        AcctTemplateClearUnusedSecondary(&data);
        EXPECT_EQ(data.profSecondary, c.used ? c.secondary : 0u);
    }
}

// The suite name ends in DeathTest, which makes GoogleTest run it before the other suites.
TEST(AcctTemplateDeathTest, WritersRefuseFieldsOutOfRange) {
    AccountTemplateDataSkill data = Build();
    Array<char16_t> code;
    // 11 is the first value past the ten professions.
    data.profPrimary = 11;
    EXPECT_DEATH(AcctTemplateEncodeSkillsText(data, &code), "Assertion: data.profPrimary < CHAR_PROFESSIONS\n");
    // A fresh build before each change keeps one bad field at a time, so the assertion that fires
    // is the one for that field. The line break at the end of the patterns makes them match the
    // asserted expression to its end.
    data = Build();
    data.skill[2] = SKILLS;
    EXPECT_DEATH(AcctTemplateEncodeSkillsText(data, &code), "Assertion: data.skill\\[index\\] < SKILLS\n");
    data = Build();
    data.attribCount = 12;
    EXPECT_DEATH(AcctTemplateEncodeSkillsText(data, &code), "Assertion: data.attribCount < arrsize\\(data.attrib\\)\n");
    data = Build();
    data.attribValue[0] = 13;
    EXPECT_DEATH(AcctTemplateEncodeSkillsText(data, &code), "Assertion: data.attribValue\\[index\\] <= 12\n");
    EXPECT_DEATH(AcctTemplateEncodeSkillsText(Build(), nullptr), "Assertion: code\n");
}
