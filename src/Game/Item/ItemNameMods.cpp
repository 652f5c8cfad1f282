// The modifier words: what each id writes to the current line, the requirement list and the
// name parts. Arguments index constant tables; a word whose argument lies past its table adds
// nothing, as does a text of none.
#include "Engine/Text/Text.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstItemMod.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Item/ItemNameInt.h"

namespace {

// Translates one modifier code at a time into text on the builder. CItemName::Modifiers calls Word
// for each visible code; ids 1 to 20 mostly add requirements, and ids from 513 write lines, set
// name parts or store a value for a later word. Small formatting helpers cover the common shapes,
// and the IItemName functions handle words that need several lines, a skill or an upgrade name.
// Most words leave the line open, so the codes of a run build it together until Modifiers finishes
// it. Because damage type, skill and remembered attribute pass between words through the builder,
// the order of the codes matters.
constexpr uint32_t NONE = ITEM_NAME_NO_TEXT;
constexpr uint32_t RARITY = ITEM_NAME_COLOR_RARITY;

// Lookups by argument are bounded here and give NONE past the table, so callers can test the
// result instead of the index.
uint32_t AttribName(uint32_t attribute) { return attribute < CHAR_ATTRIBS ? ConstAttribGetName(attribute) : NONE; }
uint32_t KindName(uint32_t kind) { return kind < CHAR_KINDS ? ConstCharGetKindName(kind) : NONE; }
uint32_t ConditionName(uint32_t condition) {
    return condition < CHAR_CONDITIONS ? ConstCharGetConditionName(condition) : NONE;
}
// Damage types of 14 and above (none) read as text 3.
uint32_t DamageAdjective(uint32_t damage) {
    return damage < CHAR_DAMAGE_TYPES ? ConstCharGetDamageAdjective(damage) : 3;
}
uint32_t SkillName(uint32_t skill) { return skill < SKILLS ? ConstSkillGet(skill)->nameText : NONE; }

// The first argument as a signed 10-bit value (bit 17 of the word is its sign).
int32_t Signed1(uint32_t code) {
    int32_t a = (int32_t)ItemCodeArg(code);
    // Bit 9 of the argument is the sign: 0x005 stays 5, 0x3FF becomes 1023 - 1024 = -1, and 0x200
    // is the lowest value, -512.
    return (a & 0x200) ? a - 0x400 : a;
}
// The same sign rule over the word's full 18-bit value, used where ten bits are not enough:
// 0x3FFFF reads as -1.
int32_t Signed18(uint32_t code) {
    int32_t v = (int32_t)ItemCodeValue(code);
    return (v & 0x20000) ? v - 0x40000 : v;
}

// F(P; n): format text with string parameter 10 (a text) and number 1.
ItemText F(uint32_t format, uint32_t text, uint32_t number) {
    return TextCodeFormat(format, TEXT_PARAM_CODED1, TextCode(text), TEXT_PARAM_NUM1, number, TEXT_PARAM_END);
}
ItemText FS(uint32_t format, uint32_t text) {
    return TextCodeFormat(format, TEXT_PARAM_CODED1, TextCode(text), TEXT_PARAM_END);
}
ItemText FSS(uint32_t format, uint32_t text, uint32_t text2) {
    return TextCodeFormat(format, TEXT_PARAM_CODED1, TextCode(text), TEXT_PARAM_CODED2, TextCode(text2),
                          TEXT_PARAM_END);
}
ItemText FN(uint32_t format, uint32_t number) {
    return TextCodeFormat(format, TEXT_PARAM_NUM1, number, TEXT_PARAM_END);
}
// The signed pair: 2436 with the value, or 2430 with its absolute value; percent 2437 / 2431.
ItemText Signed(uint32_t text, int32_t value, bool percent = false) {
    // The sign is carried by the choice of format, so the number passed is never negative. A value
    // of -5 becomes format 2430 with 5, and zero counts as positive.
    uint32_t format = value >= 0 ? (percent ? 2437 : 2436) : (percent ? 2431 : 2430);
    return F(format, text, value >= 0 ? (uint32_t)value : (uint32_t)-value);
}

// Whether a later word of the list has the id.
bool LaterHas(uint32_t count, const uint32_t* codes, uint32_t index, uint32_t id) {
    for (uint32_t i = index + 1; i < count; ++i) {
        if (ItemCodeId(codes[i]) == id) return true;
    }
    return false;
}

}  // namespace

namespace IItemName {

// The damage line: minimum and maximum, with the attribute requirement.
void DamageLine(CItemName* b, uint32_t minimum, uint32_t maximum) {
    if (b->m_damageType >= CHAR_DAMAGE_TYPES) {
        b->Place(0, 1);
        b->Write(TextCodeFormat(2440, TEXT_PARAM_CODED1, TextCode(2382), TEXT_PARAM_NUM1, minimum, TEXT_PARAM_NUM2,
                                maximum, TEXT_PARAM_END));
    } else {
        // The rarity colour applies only when the damage type came from a prefix upgrade, which is
        // when word 587 sets this flag.
        b->Place(0, (b->m_flags & ITEM_NAME_B_DAMAGE_RARITY) ? RARITY : 1);
        ItemText adjective = TextCode(DamageAdjective(b->m_damageType));
        b->Write(TextCodeFormat(2441, TEXT_PARAM_CODED1, TextCode(2382), TEXT_PARAM_CODED2, adjective.c_str(),
                                TEXT_PARAM_NUM1, minimum, TEXT_PARAM_NUM2, maximum, TEXT_PARAM_END));
    }
    b->RequireAttribute();
}

// A line of its own with its own requirement, in section 1 and the rarity colour unless
// given.
void OwnLine(CItemName* b, const ItemText& requirement, const ItemText& text, uint32_t section = 1,
             uint32_t color = RARITY) {
    // Finishes any open line first; otherwise its text would run into this one and share a
    // requirement that is not its own.
    b->FinishLine();
    b->Require(requirement.c_str());
    b->Place(section, color);
    b->Write(text);
    b->FinishLine();
}

// Damage or armour lines by item type: one line, or three with their own requirements.
void TypedLines(CItemName* b, uint32_t format, const ItemText& text, uint32_t value) {
    auto line = [&](uint32_t amount) {
        b->Place(1, RARITY);
        b->Write(TextCodeFormat(format, TEXT_PARAM_CODED1, text.c_str(), TEXT_PARAM_NUM1, amount, TEXT_PARAM_END));
    };
    switch (b->m_itemType) {
        case 4:
        case 13:
        case 16: line(value); return;
        case 7: line(3 * value); return;
        case 19: line(2 * value); return;
        default: break;
    }
    static constexpr uint32_t REQUIREMENTS[3] = {51815, 51816, 51817};
    for (uint32_t i = 0; i < 3; ++i) {
        OwnLine(
            b, TextCode(REQUIREMENTS[i]),
            TextCodeFormat(format, TEXT_PARAM_CODED1, text.c_str(), TEXT_PARAM_NUM1, (3 - i) * value, TEXT_PARAM_END));
    }
}

// The lines of a modifier id's list: 2436(2372; a1), each with the requirement its entry
// makes.
template <class Requirement>
void ListLines(CItemName* b, uint32_t id, uint32_t a1, Requirement requirement) {
    uint32_t count = 0;
    const uint32_t* entries = ConstItemModGetList(id, &count);
    for (uint32_t i = 0; i < count; ++i) OwnLine(b, requirement(entries[i]), F(2436, 2372, a1));
}

// A text of a modifier id's table by an argument of the word, alone in section 2.
void TableLine(CItemName* b, uint32_t id, uint32_t index) {
    uint32_t text = ConstItemModGetText(id, index);
    if (text == NONE) return;
    b->Place(2, 0);
    b->Write(TextCode(text));
}

// A skill line: the suffix in the suffix context, the requirement kind and the description.
void SkillLine(CItemName* b, uint32_t skill, uint32_t grade, ItemNameContext context) {
    if (skill >= SKILLS) return;
    const ConstSkill* row = ConstSkillGet(skill);
    // The suffix is forced because the upgrade-name word just before may already have set one, and
    // the skill's name is meant to replace it. Only grades 1 to 3 have a grade text; any other
    // grade shows the skill name alone.
    if (context == ITEM_NAME_CONTEXT_SUFFIX) {
        static constexpr uint32_t GRADES[3] = {2394, 2395, 2396};
        if (grade >= 1 && grade <= 3) {
            b->SetSuffix(FSS(2443, row->nameText, GRADES[grade - 1]).c_str(), true);
        } else {
            b->SetSuffix(TextCode(row->nameText), true);
        }
    }
    if (row->flags & SKILLFLAG_UPGRADE_A) b->Require(TextCode(2481));
    if (row->flags & SKILLFLAG_UPGRADE_B) b->Require(TextCode(2482));
    // Grades 1, 2 and 3 become ranks 0, 8 and 15: for grade 3, (45 - 14) / 2 is 15 after rounding
    // down. Grade 0 is handled apart because the unsigned subtraction would wrap.
    uint32_t rank = grade ? (grade * 15 - 14) / 2 : 0;
    int32_t number = ConstSkillScale(rank, (int32_t)row->first[0], (int32_t)row->first[1]);
    b->Place(1, RARITY);
    b->Write(FN(row->descriptionText, (uint32_t)number));
}

// The upgrade name of ids 7 and 595: an item attribute name for the prefix, the suffix or
// the inscription, and the context of the next word.
void UpgradeName(CItemName* b, uint32_t code) {
    uint32_t attribute = (code >> 1) & 0xFFFF;
    uint32_t text = attribute < ITEM_ATTRIBUTES ? ConstItemGetAttributeName(attribute) : NONE;
    if (code & 0x20000) {
        // The context is set before the name is checked, so the next word is still read as part of
        // an inscription when the name itself is not found.
        b->m_nextContext = ITEM_NAME_CONTEXT_INSCRIPTION;
        if (text == NONE) return;
        // Each inscription replaces the stored name, but only the first writes a line.
        b->m_attribName = text;
        if (!(b->m_flags & ITEM_NAME_B_INSCRIPTION)) {
            b->m_flags |= ITEM_NAME_B_INSCRIPTION;
            // Type 8 gets no line because ComposeName uses the stored name as the item's own name.
            if (b->m_itemType != 8) {
                b->Place(1, RARITY);
                b->Write(FS(56261, text));
            }
        }
    } else if (code & 0x1) {
        b->m_nextContext = ITEM_NAME_CONTEXT_SUFFIX;
        // Not forced, so the first upgrade's name stays, while a more exact text from the
        // following word can still replace it with force.
        if (text != NONE) b->SetSuffix(TextCode(text), false);
    } else {
        b->m_nextContext = ITEM_NAME_CONTEXT_PREFIX;
        if (text != NONE) b->SetPrefix(TextCode(text), false);
    }
}

}  // namespace IItemName

using namespace IItemName;

// Applies codes[index] to the builder; the full list is passed because some words look ahead.
// Nothing follows the second switch, so return and break end a word alike, and Modifiers still
// finishes the line if the code ends its run.
void CItemName::Word(uint32_t count, const uint32_t* codes, uint32_t index, ItemNameContext context) {
    const uint32_t code = codes[index];
    const uint32_t id = ItemCodeId(code);
    const uint32_t a1 = ItemCodeArg(code);
    const uint32_t lo = ItemCodeLow(code);
    const int32_t s1 = Signed1(code);
    const bool suffixContext = context == ITEM_NAME_CONTEXT_SUFFIX;
    // Unlike the member Line, this leaves the line open. When several words of a run write, their
    // texts are joined and the last one's section and colour hold for the entire line.
    auto line = [&](const ItemText& text, uint32_t section = 1, uint32_t color = RARITY) {
        Place(section, color);
        Write(text);
    };
    auto require = [&](const ItemText& text) { Require(text.c_str()); };
    auto requireT = [&](uint32_t text) { Require(TextCode(text)); };

    // Requirement texts for the next line.
    if (id >= 1 && id <= 20) {
        switch (id) {
            case 1:
            case 14:
                if (a1 >= CHAR_ATTRIBS) return;
                require(F(id == 1 ? 2473 : 2483, AttribName(a1), lo));
                // Lets FinishLine choose the special requirement colour. Words 11 and 20 and
                // RequireAttribute set the same flag.
                m_flags |= ITEM_NAME_B_REQ_ATTRIB;
                return;
            case 3: requireT(2477); return;
            case 4: requireT(2480); return;
            case 5: require(FS(2476, DamageAdjective(a1))); return;
            case 6:
                // The same id is a condition on the line when the code's kind is 2, and otherwise
                // a line of its own text in section 2.
                if (ItemCodeKind(code) == 2) {
                    require(F(2473, 2390, a1));
                } else {
                    line(F(2474, 2389, a1), 2, 0);
                }
                return;
            case 7: UpgradeName(this, code); return;
            case 8:
                if (a1 >= CHAR_KINDS) return;
                m_kind = a1;
                require(FS(2479, KindName(a1)));
                return;
            case 9: requireT(2484); return;
            case 10: requireT(2496); return;
            case 11:
            case 20: {
                uint32_t typeText = ItemNameGetSkillTypeText(a1);
                if (typeText == NONE) return;
                require(FS(id == 11 ? 52124 : 52125, typeText));
                m_flags |= ITEM_NAME_B_REQ_ATTRIB;
                return;
            }
            case 12: requireT(2489); return;
            case 13: requireT(2495); return;
            case 15: require(FN(27726, a1)); return;
            case 16: require(FN(31874, a1)); return;
            case 17: requireT(2490); return;
            case 18: requireT(52062); return;
            case 19: requireT(52064); return;
            default: return;  // 2
        }
    }

    // One row per id, as the ids are listed.
    // clang-format off
    switch (id) {
    // Formats 2430 and 2431 are the ones Signed uses for negative values, so these words show a
    // reduction while their argument is stored as a plain positive number.
    case 513: requireT(2484); line(F(2430, 2372, lo)); break;
    case 514: requireT(2485); line(F(2430, 2372, lo)); break;
    // The argument is the share that remains, and the text shows the part taken away: 75 is
    // written as 25.
    case 515: line(F(2431, 2374, 100 - a1)); break;
    case 516: line(F(2431, 2375, 100 - a1)); break;
    case 517: line(F(2431, 2379, lo)); break;
    case 518: line(F(2431, 2380, lo)); break;
    case 519: require(F(2439, 2376, a1)); line(F(2430, 56143, lo)); break;
    case 520: requireT(2487); line(F(2430, 56143, lo)); break;
    case 521: requireT(2488); line(F(2430, 56143, lo)); break;
    case 522: requireT(2490); line(F(2430, 56143, lo)); break;
    case 523: line(F(2430, 2383, lo)); break;
    case 524: line(F(2430, 2385, lo)); break;
    case 525: line(F(2430, 2386, lo)); break;
    case 526: line(F(2430, 2387, lo)); break;
    case 527: line(Signed(2372, s1)); break;
    case 528: line(F(2436, 2372, lo)); break;
    case 529: require(FS(2476, DamageAdjective(a1))); line(F(2436, 2372, lo)); break;
    case 530:
    case 531: requireT(2477); line(F(2436, 2372, lo)); break;
    case 532:
        // The argument is checked before anything is required. A requirement added before such an
        // early return would stay in the list and attach itself to the next line.
        if (a1 >= CHAR_KINDS) return;
        require(FS(2479, KindName(a1)));
        line(F(2436, 2372, lo));
        break;
    case 533:
    case 534: requireT(2480); line(F(2436, 2372, lo)); break;
    case 535: requireT(2484); line(F(2436, 2372, lo)); break;
    case 536: requireT(2485); line(F(2436, 2372, lo)); break;
    case 537: requireT(2487); line(F(2436, 2372, lo)); break;
    case 540: requireT(2488); line(F(2436, 2372, lo)); break;
    case 538: require(F(2492, 2386, a1)); line(F(2436, 2372, lo)); break;
    case 539: require(F(2491, 2386, a1)); line(F(2436, 2372, lo)); break;
    case 541: line(F(2437, 2374, a1)); break;
    case 542:
    case 543: {
        if (a1 >= CHAR_ATTRIBS) return;
        // Right after a suffix upgrade name, the attribute and its grade replace the general
        // suffix. The bonus line below is written in either case.
        if (suffixContext) {
            if (lo >= 1 && lo <= 3) {
                static constexpr uint32_t GRADES[3] = {2394, 2395, 2396};
                SetSuffix(FSS(2443, AttribName(a1), GRADES[lo - 1]).c_str(), true);
            } else {
                SetSuffix(TextCode(AttribName(a1)), true);
            }
        }
        requireT(id == 542 ? 2482 : 2481);
        line(F(2436, AttribName(a1), lo));
        break;
    }
    case 544: require(F(2439, 2376, a1)); line(FS(2432, 2375)); break;
    case 545:
        // Here the low argument is the attribute and a1 the number in the requirement, the reverse
        // of words 542 and 543.
        if (lo >= CHAR_ATTRIBS) return;
        require(F(2439, 2376, a1));
        line(FSS(2433, 2375, AttribName(lo)));
        break;
    case 546:
    case 548:
        if (suffixContext && m_afterKindWord && m_kind < CHAR_KINDS) {
            SetSuffix(TextCode(ConstCharGetKindSlayingName(m_kind)), true);
        }
        line(Signed(2382, s1, id == 548));
        break;
    case 547: line(F(2437, 2380, lo)); break;
    case 549: requireT(2478); line(F(2437, 2380, lo)); break;
    case 550: requireT(2487); line(F(2437, 2380, lo)); break;
    case 553: requireT(2488); line(F(2437, 2380, lo)); break;
    case 554: requireT(2490); line(F(2437, 2380, lo)); break;
    case 551: require(F(2492, 2386, a1)); line(F(2437, 2380, lo)); break;
    case 552: require(F(2491, 2386, a1)); line(F(2437, 2380, lo)); break;
    case 555: line(FN(2466, lo)); break;
    case 556:
        // Only the last word 556 in the list writes its line, so a later value replaces an earlier
        // one instead of both being shown. Words 572 and 584 work the same way.
        if (LaterHas(count, codes, index, 556)) return;
        line(Signed(2071, s1), 0, 1);
        break;
    case 557: line(F(2436, 2383, lo)); break;
    case 558: line(Signed(2072, s1)); break;
    case 559: requireT(2487); line(F(2436, 2383, lo)); break;
    case 562: requireT(2488); line(F(2436, 2383, lo)); break;
    case 560: require(F(2492, 2386, a1)); line(F(2436, 2383, lo)); break;
    case 561: require(F(2491, 2386, a1)); line(F(2436, 2383, lo)); break;
    case 563: line(Signed(2069, s1)); break;
    case 564: line(F(2436, 2386, a1)); break;
    case 565: line(Signed(2070, s1)); break;
    case 566: requireT(2487); line(F(2436, 2386, lo)); break;
    case 567: requireT(2488); line(F(2436, 2386, lo)); break;
    case 568: requireT(2490); line(F(2436, 2386, lo)); break;
    case 569:
        if (lo >= CHAR_ATTRIBS) return;
        require(F(2439, 2376, a1));
        line(FSS(2433, 2392, AttribName(lo)));
        break;
    case 570: require(F(2439, 2376, a1)); line(FS(2432, 2392)); break;
    case 571: require(F(2439, 2376, a1)); line(TextCode(2465)); break;
    case 572:
        if (LaterHas(count, codes, index, 572)) return;
        line(F(2438, 2372, a1), 0, 1);
        break;
    case 573:
        if (m_value) {
            // Moves from lo to a1 in twentieths of the item's value. With lo 15, a1 25 and a value
            // of 5, the result is 15 + 50 / 20 = 17, and a value of 20 gives exactly 25.
            // Multiplying before dividing keeps the fraction from being lost early. An item with
            // no value shows the range instead.
            line(F(2438, 2372, lo + m_value * (a1 - lo) / 20), 0, 1);
        } else {
            line(TextCodeFormat(2440, TEXT_PARAM_CODED1, TextCode(2372), TEXT_PARAM_NUM1, lo, TEXT_PARAM_NUM2, a1,
                                TEXT_PARAM_END),
                 0, 1);
        }
        requireT(51163);
        break;
    case 574: line(F(2437, 2373, lo)); break;
    case 575: require(F(2439, 2376, a1)); line(F(2437, 2373, lo)); break;
    case 577:
        if (a1 >= CHAR_ATTRIBS) return;
        require(FN(2497, lo));
        line(F(2436, AttribName(a1), 1));
        break;
    case 578: {
        // The skill number takes the word's full value, so no part of the code is left for a
        // bonus. The attribute and amount come from word 579, which must appear earlier in the
        // list.
        uint32_t skill = ItemCodeValue(code);
        if (skill >= SKILLS) return;
        SetSuffix(TextCode(SkillName(skill)), true);
        require(FS(2494, SkillName(skill)));
        if (m_rememberedAttrib < CHAR_ATTRIBS) line(F(2436, AttribName(m_rememberedAttrib), m_rememberedValue));
        break;
    }
    case 579:
        // Writes nothing itself. The pair stays until another word 579 or the next Reset.
        m_rememberedValue = lo;
        m_rememberedAttrib = a1;
        break;
    case 580: line(FN(2464, a1), 0, 1); break;
    case 581: line(F(2438, 2377, ItemCodeValue(code)), 1, 0); break;
    case 582:
    case 583: {
        uint32_t name = SkillName(ItemCodeValue(code));
        if (name == NONE) return;
        requireT(2481);
        line(FS(id == 582 ? 2468 : 2471, name));
        break;
    }
    case 584:
        if (LaterHas(count, codes, index, 584)) return;
        DamageLine(this, lo, a1);
        break;
    case 585:
        // The argument is a percentage of the normal amount, and only the excess is shown: 120
        // writes 20, while 100 or less writes nothing.
        if (a1 >= 101) line(F(2437, 2380, a1 - 100), 1, 1);
        break;
    case 587:
        // Stored for the damage line, which a later word 584 or 634 writes.
        m_damageType = a1;
        // As part of a prefix upgrade the damage type also names the item, replacing the upgrade's
        // own prefix, and turns the damage line to the rarity colour.
        if (context == ITEM_NAME_CONTEXT_PREFIX) {
            if (a1 < CHAR_DAMAGE_TYPES) SetPrefix(TextCode(ConstCharGetDamageName(a1)), true);
            m_flags |= ITEM_NAME_B_DAMAGE_RARITY;
        }
        if (m_itemType == 8) line(FSS(2443, 2380, DamageAdjective(a1)));
        break;
    case 589: {
        // A colour past the dye table cannot be named; such a word adds nothing.
        if (a1 >= ITEM_COLORS || a1 == 0) return;
        uint32_t name = ConstItemGetColorName(a1);
        if (a1 == 1) {
            // Finishes the open line first, since Line would otherwise add the colour text to it
            // and move it all to section 0.
            FinishLine();
            Line(FSS(2442, 2378, name).c_str(), 0, 1);
        }
        // Not forced, so a suffix already set by an upgrade is kept. The flag below is set either
        // way and makes ComposeName use its dyed forms.
        SetSuffix(TextCode(name), false);
        m_flags |= ITEM_NAME_B_DYED;
        break;
    }
    case 593: line(F(2438, 2384, lo)); break;
    case 594: line(F(2438, 2388, a1)); break;
    case 595: UpgradeName(this, code); break;
    case 596: line(F(2439, 2391, lo)); break;
    case 600: {
        uint32_t skill = ItemCodeValue(code);
        // When a word 601 follows, it supplies the grade, so the skill is only stored here.
        // Without one the skill is written at once at grade 1.
        if (LaterHas(count, codes, index, 601)) {
            m_skill = skill;
        } else {
            SkillLine(this, skill, 1, context);
        }
        break;
    }
    // The stored grade counts from zero, so a value of 2 means grade 3, which SkillLine shows at
    // rank 15.
    case 601: SkillLine(this, m_skill, ItemCodeValue(code) + 1, context); break;
    // Holds skill and grade in one word: a low part of 0x10005 is skill 5 at grade 2. The two
    // grade bits also allow grade 4, for which SkillLine has no grade text and computes rank 23.
    case 638: SkillLine(this, code & 0xFFFF, ((code >> 16) & 3) + 1, context); break;
    case 602: require(F(2439, 2376, a1)); line(TextCode(2467)); break;
    case 603: {
        uint32_t name = ItemNameGetTypeName(a1);
        if (name == NONE) return;
        ItemText text = TextCode(name);
        // For type 8 with item flag bit 26 set, the type name is first wrapped in text 56363
        // before it goes into the line.
        if (m_itemType == 8 && (m_itemFlags & (1u << 26))) text = FS(56363, name);
        line(TextCodeFormat(37404, TEXT_PARAM_CODED1, text.c_str(), TEXT_PARAM_END), 2, 0);
        break;
    }
    case 606:
        // Follows the same caller option as the type line in Footer, so both appear or neither
        // does.
        if (m_flags & ITEM_NAME_B_KIND_FOOTER) TableLine(this, 606, a1);
        break;
    case 607: line(TextCode(2470)); break;
    case 608: line(TextCode(2469)); break;
    case 609: {
        uint32_t text = ConstItemModGetText(609, a1);
        if (m_itemType != 5 || text == NONE) return;
        line(FS(69415, text), 2, 0);
        break;
    }
    case 610: line(TextCode(2505), 1, 1); break;
    case 611: TableLine(this, 611, a1); break;
    case 613: line(Signed(2071, s1)); break;
    case 615: {
        // The table gives a format rather than a finished text, chosen by the low argument and
        // filled with a1.
        uint32_t format = ConstItemModGetText(615, lo);
        if (format == NONE) return;
        line(FN(format, a1), 2, 1);
        break;
    }
    case 619: line(Signed(56143, s1)); break;
    case 620: TypedLines(this, 2436, TextCode(2383), lo); break;
    case 621: TypedLines(this, 2436, TextCode(2386), a1); break;
    case 622: ListLines(this, id, a1, [](uint32_t text) { return FS(27726, text); }); break;
    case 623: ListLines(this, id, a1, [](uint32_t text) { return FS(31874, text); }); break;
    case 626: ListLines(this, id, a1, [](uint32_t text) { return FS(52063, text); }); break;
    case 624: ListLines(this, id, a1, [&](uint32_t text) { return F(2473, text, lo); }); break;
    case 625: {
        uint32_t typeText = ItemNameGetSkillTypeText(lo);
        if (typeText == NONE) return;
        // The entries of this list are numbers, not texts. The skill type comes from the word and
        // is the same on each line.
        ListLines(this, id, a1, [&](uint32_t value) {
            return TextCodeFormat(52126, TEXT_PARAM_CODED1, TextCode(typeText), TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
        });
        break;
    }
    case 627: ListLines(this, id, a1, [](uint32_t value) { return F(2491, 2386, value); }); break;
    case 628: requireT(53730); line(F(2436, 2372, a1)); break;
    case 629:
    case 646: TypedLines(this, 53729, TextCode(DamageAdjective(lo)), a1); break;
    case 631:
        if (lo >= CHAR_CONDITIONS || a1 >= CHAR_CONDITIONS) return;
        requireT(2482);
        line(FS(2471, ConditionName(lo)));
        // Finishes the first condition's line so that each condition gets a line and a requirement
        // of its own. The second stays open for the end of the run.
        FinishLine();
        requireT(2482);
        line(FS(2471, ConditionName(a1)));
        break;
    case 632: {
        uint32_t description = ItemCodeValue(code);
        if (description >= ITEM_DESCRIPTIONS) return;
        line(TextCode(ConstItemGetDescription(description)), 2, 0);
        break;
    }
    // Unlike word 584, this writes a damage line each time, even when another follows.
    case 634: DamageLine(this, lo, a1); break;
    case 635: line(F(2438, 2372, a1), 0, 1); RequireAttribute(); break;
    case 636: {
        // Only an item that requires attribute 45 names the five attributes beside it.
        if (m_attribRestrict != 45) return;
        uint32_t count = 0;
        const uint32_t* texts = ConstItemModGetList(636, &count);
        // Each listed text becomes the requirement of a finished line, with the value Header read
        // from word 633 and the same signed amount throughout.
        for (uint32_t i = 0; i < count; ++i) OwnLine(this, F(2473, texts[i], m_attribValue), Signed(2071, s1), 0, 1);
        break;
    }
    case 637: line(Signed(2069, s1), 0, 1); RequireAttribute(); break;
    case 639: line(F(2430, 56143, a1)); break;
    case 640: require(F(2439, 2376, a1)); line(FS(56260, 2375)); break;
    case 641: line(Signed(2372, s1)); RequireAttribute(); break;
    case 642: require(F(2439, 2376, a1)); line(FS(56260, 2392)); break;
    case 643: require(F(2439, 2376, a1)); line(F(2436, 56454, 1)); break;
    case 644: {
        // The text used when no later word 542 names a usable attribute.
        uint32_t text = 56454;
        for (uint32_t i = index + 1; i < count; ++i) {
            if (ItemCodeId(codes[i]) != 542) continue;
            if (ItemCodeArg(codes[i]) < CHAR_ATTRIBS) text = AttribName(ItemCodeArg(codes[i]));
            // Stops at the first word 542 found, even if its argument lies past the table, so a
            // later one is not considered.
            break;
        }
        requireT(2481);
        line(F(2436, text, lo));
        break;
    }
    case 645:
        if (a1 >= CHAR_CONDITIONS) return;
        requireT(2481);
        line(FS(2471, ConditionName(a1)));
        break;
    case 649: line(Signed(2069, Signed18(code))); break;
    case 650: {
        static constexpr uint32_t PRIMARY[][2] = {{0, 79276},  {6, 79277},  {12, 79279}, {16, 79278}, {17, 79280},
                                                  {23, 79281}, {35, 79282}, {36, 79283}, {40, 79284}, {44, 79285}};
        // This word only renames the suffix of an upgrade and never writes a line.
        if (!suffixContext) return;
        for (const auto& row : PRIMARY) {
            // The suffix is forced over the upgrade's own name. An argument that is not in the
            // table leaves the suffix as it was.
            if (row[0] == a1) SetSuffix(TextCode(row[1]), true);
        }
        break;
    }
    default: break;  // an unknown id adds nothing
    }
    // clang-format on
}
