// The composition of an item's texts: the builder's reset, the header and footer lines, how a
// line is finished into its section, and the name forms. The modifier words are in
// ItemNameMods.cpp.
#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstItemMod.h"
#include "Game/Item/ItemNameInt.h"

namespace {

// Builds an item's coded name, its single-quantity name and its description from its type, flags,
// quantities and modifier codes. ItemNameBuild drives one CItemName through a fixed order: Reset,
// the option flags, Header, Modifiers, Footer, then the outputs asked for. Text gathers in m_line
// and its conditions in m_requirements until FinishLine moves both into one of three sections,
// which ComposeDescription joins in order. Names combine the base name with the prefix and suffix
// that the modifier words set, so they can be composed only after those words have run. The
// remaining functions test whether an upgrade fits an item and format values in thousands.
constexpr uint32_t TEXT_NONE = ITEM_NAME_NO_TEXT;
constexpr uint32_t TEXT_SEPARATOR = 2;
constexpr uint32_t TEXT_REQUIREMENT_JOIN = 2475;

// The text of each line colour; colour 2 is resolved from the item's rarity first.
constexpr uint32_t s_colorText[ITEM_NAME_COLORS] = {2366, 2363, TEXT_NONE, 2364, 2370, 2368, 2371, 65820, 71727};

const char16_t* Coded(uint32_t textId, const char16_t* s10) {
    return TextCodeFormat(textId, TEXT_PARAM_CODED1, s10, TEXT_PARAM_END);
}

}  // namespace

ItemText ItemNameText(uint32_t textId) { return TextCode(textId); }

void ItemNameAppend(ItemText* text, const char16_t* coded) { *text = TextConcatCoded(text->c_str(), coded); }

void CItemName::Write(const char16_t* coded) { ItemNameAppend(&m_line, coded); }

// Picks a colour index for s_colorText, from 3 to 7. It must not return 2, the rarity placeholder
// itself, because that entry holds no text and FinishLine asserts on it.
uint32_t CItemName::RarityColor() const {
    if (m_itemFlags & 0x10) return (m_itemFlags & 0x10000000) ? 7 : 6;
    if (m_itemFlags & 0x400000) return 4;
    if (m_itemFlags & 0x20000) return 5;
    return 3;
}

// Puts the builder back to its starting state so that one builder can serve many items. The base
// name is kept as a pointer, not copied, so the caller's text must stay alive until the names are
// composed. The three output strings are left alone here; each is replaced when it is next
// composed.
void CItemName::Reset(const char16_t* baseName, uint32_t itemType, uint32_t value, uint32_t itemFlags) {
    ASSERT_TEXT(baseName && *baseName, "m_baseName");
    m_baseName = baseName;
    m_itemFlags = itemFlags;
    m_itemType = itemType;
    m_value = value;
    // 51 means no attribute: RequireAttribute treats this value and above as nothing to require.
    m_attribRestrict = 51;
    m_attribValue = 0;
    m_color = 1;
    m_section = 2;
    m_damageType = 14;
    m_flags = 0;
    m_attribName = TEXT_NONE;
    m_kind = 12;
    m_skill = 0;
    m_rememberedAttrib = 51;
    m_rememberedValue = 0;
    m_nextContext = ITEM_NAME_CONTEXT_NONE;
    m_afterKindWord = false;
    m_line.clear();
    m_requirements.clear();
    m_prefix.clear();
    m_suffix.clear();
    for (ItemText& section : m_sections) section.clear();
}

// Adds one condition to the list that the next finished line will carry. The join text goes in
// only between entries, so a single condition stands without it.
void CItemName::Require(const char16_t* coded) {
    if (!m_requirements.empty()) ItemNameAppend(&m_requirements, TextCode(TEXT_REQUIREMENT_JOIN));
    ItemNameAppend(&m_requirements, coded);
}

// Turns the attribute that Header found into a requirement. With no such attribute it adds
// nothing, so damage and armour words can call it without a check of their own.
void CItemName::RequireAttribute() {
    if (m_attribRestrict >= 51) return;
    Require(TextCodeFormat(2473, TEXT_PARAM_CODED1, TextCode(ConstAttribGetName(m_attribRestrict)), TEXT_PARAM_NUM1,
                           m_attribValue, TEXT_PARAM_END));
    m_flags |= ITEM_NAME_B_REQ_ATTRIB;
}

// Moves the gathered line into its section, followed by its requirements, and empties both for the
// next line. m_section must be below 3, as it indexes the array directly.
void CItemName::FinishLine() {
    if (m_line.empty()) return;  // a run that wrote nothing leaves its requirements to the next line
    ItemText& section = m_sections[m_section];
    // The separator goes in front of later lines rather than after each one, so a section never
    // ends with a stray separator.
    if (!section.empty()) ItemNameAppend(&section, TextCode(TEXT_SEPARATOR));
    uint32_t color = m_color;
    if (color == ITEM_NAME_COLOR_RARITY) {
        color = RarityColor();
        // ComposeName reads this flag later to choose the name's colour, which is one reason names
        // are composed after all lines are finished.
        m_flags |= ITEM_NAME_B_RARITY_LINE;
    }
    ASSERT_TEXT(color < ITEM_NAME_COLORS, "m_colorCurr < arrsize(s_colorText)");
    ASSERT_TEXT(s_colorText[color] != TEXT_NONE, "s_colorText[m_colorCurr] != TEXTSTRS");
    if (m_flags & ITEM_NAME_B_COLOR_NAME) {
        ItemNameAppend(&section, Coded(s_colorText[color], m_line.c_str()));
    } else {
        ItemNameAppend(&section, m_line.c_str());
    }
    if (!m_requirements.empty()) {
        ItemText r = Coded(2472, m_requirements.c_str());
        if (m_flags & ITEM_NAME_B_COLOR_NAME) {
            // Text 2369 needs both the caller's option and an attribute or skill-type requirement
            // on this line. With either one absent the requirement gets 2366, the same text as
            // line colour 0.
            bool both = (m_flags & ITEM_NAME_B_REQ_STYLE) && (m_flags & ITEM_NAME_B_REQ_ATTRIB);
            ItemNameAppend(&section, Coded(both ? 2369 : 2366, r.c_str()));
        } else {
            ItemNameAppend(&section, r.c_str());
        }
        // The mark describes this line's requirements only; left set, it would recolour the
        // requirements of later lines.
        m_flags &= ~ITEM_NAME_B_REQ_ATTRIB;
        m_requirements.clear();
    }
    m_line.clear();
}

// False when flag 0x10 is set without 0x10000000. Such items keep their base name, since even a
// forced prefix or suffix is refused.
bool CItemName::NamePartsAllowed() const { return !((m_itemFlags & 0x10) && !(m_itemFlags & 0x10000000)); }

// Without force the first prefix stays and later ones are ignored. With force the new text
// replaces whatever is there and also blocks later unforced calls. SetSuffix follows the same
// rule.
void CItemName::SetPrefix(const char16_t* coded, bool force) {
    if (!NamePartsAllowed() || (!force && (m_flags & ITEM_NAME_B_PREFIX))) return;
    m_prefix = coded;
    m_flags |= ITEM_NAME_B_PREFIX;
}

void CItemName::SetSuffix(const char16_t* coded, bool force) {
    if (!NamePartsAllowed() || (!force && (m_flags & ITEM_NAME_B_SUFFIX))) return;
    m_suffix = coded;
    m_flags |= ITEM_NAME_B_SUFFIX;
}

// Writes the lines that depend on the item's flags and type, and looks ahead in the codes for the
// required attribute. It must run before Modifiers, because a damage or armour word may come
// before word 633 in the list yet needs its attribute.
void CItemName::Header(uint32_t nameFlags, uint32_t customised, uint32_t count, const uint32_t* codes) {
    if ((nameFlags & 0x8) && customised) m_flags |= ITEM_NAME_B_CUSTOMISED;
    if (nameFlags & 0x20) m_flags |= ITEM_NAME_B_KIND_FOOTER;
    if (m_itemFlags & 0x800000) Line(TextCode(2453), 1, ITEM_NAME_COLOR_RARITY);
    // Bits 26 and 27 are read as one two-bit number. Flags of 0x8000000 give 2 and write the line,
    // while 0xC000000 gives 3 and does not.
    if (((m_itemFlags >> 26) & 3) == 2) Line(TextCode(55327), 2, ITEM_NAME_COLOR_RARITY);
    if ((m_itemFlags & 0x2) && m_itemType && (m_itemFlags & 0x4000)) Line(TextCode(70534), 2, 1);
    if (nameFlags & 0x40) {
        uint32_t text = TEXT_NONE;
        switch (m_itemType) {
            case 0:
            case 17: text = 2461; break;
            case 8: text = 2454; break;
            case 11:
                if ((m_itemFlags & 0x20100) != 0x20100) text = (m_itemFlags & 0x20) ? 2458 : 2457;
                break;
            case 21: text = 2460; break;
            default: break;
        }
        if (text != TEXT_NONE) Line(TextCode(text), 0, 1);
    }
    // Modifiers returns at once for this type, so its description holds only header and footer
    // lines.
    if (m_itemType == 17) m_flags |= ITEM_NAME_B_NO_MODIFIERS;
    if ((m_itemFlags & 0x200000) && m_itemType != 5) Line(TextCode(m_itemType == 32 ? 2451 : 2452), 2, 0);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = codes[i];
        if (ItemCodeKind(code) == 3 || (code & ITEM_CODE_HIDDEN) || ItemCodeId(code) != 633) continue;
        // An attribute past the table cannot be named; such a word sets nothing.
        if (ItemCodeArg(code) >= 51) continue;
        // There is no break after a match, so when several words 633 are present the last usable
        // one decides.
        m_attribRestrict = ItemCodeArg(code);
        m_attribValue = ItemCodeLow(code);
    }
}

// Walks the codes in order and hands each visible one to Word. Codes up to and including one
// marked as a run end share a single line, so their texts and requirements are joined before
// FinishLine is called.
void CItemName::Modifiers(uint32_t count, const uint32_t* codes) {
    if (m_flags & ITEM_NAME_B_NO_MODIFIERS) return;
    ItemNameContext context = ITEM_NAME_CONTEXT_NONE;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = codes[i];
        // Cleared before each word, so a context set by an upgrade name reaches the word right
        // after it and no further.
        m_nextContext = ITEM_NAME_CONTEXT_NONE;
        bool skipNext = false;
        if (ItemCodeKind(code) != 3 && !(code & ITEM_CODE_HIDDEN)) {
            uint32_t id = ItemCodeId(code);
            if ((id == 7 || id == 595) && (m_flags & ITEM_NAME_B_SKIP_UPGRADES)) {
                // A skipped upgrade name takes the following word with it, unless the name itself
                // ends the run and the next word therefore belongs to another run.
                skipNext = !(code & ITEM_CODE_RUN_END);
            } else {
                Word(count, codes, i, context);
            }
            m_afterKindWord = id == 8;
        }
        if (code & ITEM_CODE_RUN_END) {
            FinishLine();
            context = ITEM_NAME_CONTEXT_NONE;
            m_afterKindWord = false;
        } else {
            context = m_nextContext;
        }
        if (skipNext && i + 1 < count) {
            ++i;
            // The skipped word may carry the run end. The line still has to be finished here, or
            // text already written in this run would flow into the next one.
            if (codes[i] & ITEM_CODE_RUN_END) FinishLine();
            context = ITEM_NAME_CONTEXT_NONE;
        }
    }
    // Finishes a last run whose final code has no end mark. After a marked run the line is empty
    // and this does nothing.
    FinishLine();
}

void CItemName::Footer(uint32_t nameFlags, uint32_t quantity, uint32_t typeQuantity, uint32_t customised) {
    if ((nameFlags & 0x80) && typeQuantity && m_itemType != 20 && m_itemType != 3 && (m_itemFlags & 0x1)) {
        // The total is shown, not the value per piece: 3 pieces at 1500 give 4500, which
        // ItemNameFormatValue splits into 4 and 500.
        ItemText amount = ItemNameFormatValue(quantity * typeQuantity, false);
        Line(TextCodeFormat(2442, TEXT_PARAM_CODED1, TextCode(2393), TEXT_PARAM_CODED2, amount.c_str(), TEXT_PARAM_END),
             2, 0);
    }
    if (m_flags & ITEM_NAME_B_CUSTOMISED) {
        ItemText amount = ItemNameFormatValue(customised, false);
        Line(
            TextCodeFormat(2442, TEXT_PARAM_CODED1, TextCode(71728), TEXT_PARAM_CODED2, amount.c_str(), TEXT_PARAM_END),
            2, 8);
    }
    if (m_flags & ITEM_NAME_B_KIND_FOOTER) {
        uint32_t text = TEXT_NONE;
        switch (m_itemType) {
            case 0:
            case 17: text = 2462; break;
            case 8: text = 2455; break;
            case 10: text = 2456; break;
            case 14: text = 2459; break;
            case 31: text = 2463; break;
            case 33: text = 771; break;
            case 34: text = 770; break;
            default: break;
        }
        if (text != TEXT_NONE) Line(TextCode(text), 2, 0);
    }
}

// Chooses a format by whether there is a prefix, a suffix, both or neither, and again by quantity.
// Dyed variants exist only for forms with a suffix, because word 589 offers the dye's name as the
// suffix.
void CItemName::ComposeName(uint32_t quantity, ItemText* out) const {
    const char16_t* b = m_baseName;
    const bool dyed = m_flags & ITEM_NAME_B_DYED;
    const bool hasP = !m_prefix.empty(), hasS = !m_suffix.empty();
    const char16_t* p = m_prefix.c_str();
    const char16_t* s = m_suffix.c_str();
    // For type 8 the inscription's name, stored by UpgradeName, stands in for the entire name.
    // Quantity, prefix, suffix and colour play no part, though the customised mark is still added.
    if (m_itemType == 8 && m_attribName != TEXT_NONE) {
        *out = Coded(56261, TextCode(m_attribName));
        if (m_flags & ITEM_NAME_B_CUSTOMISED) ItemNameAppend(out, TextCode(71729));
        return;
    }
    if (quantity > 1 || (m_flags & ITEM_NAME_B_QUANTITY_FORM)) {
        if (hasP && hasS) {
            *out = TextCodeFormat(dyed ? 2360 : 2359, TEXT_PARAM_NUM1, quantity, TEXT_PARAM_CODED1, b,
                                  TEXT_PARAM_CODED2, p, TEXT_PARAM_CODED3, s, TEXT_PARAM_END);
        } else if (hasP) {
            *out = TextCodeFormat(2358, TEXT_PARAM_NUM1, quantity, TEXT_PARAM_CODED1, b, TEXT_PARAM_CODED2, p,
                                  TEXT_PARAM_END);
        } else if (hasS) {
            *out = TextCodeFormat(dyed ? 2362 : 2361, TEXT_PARAM_NUM1, quantity, TEXT_PARAM_CODED1, b,
                                  TEXT_PARAM_CODED2, s, TEXT_PARAM_END);
        } else {
            *out = TextCodeFormat(2357, TEXT_PARAM_NUM1, quantity, TEXT_PARAM_CODED1, b, TEXT_PARAM_END);
        }
    } else if (hasP && hasS) {
        *out = TextCodeFormat(dyed ? 2354 : 2353, TEXT_PARAM_CODED1, b, TEXT_PARAM_CODED2, p, TEXT_PARAM_CODED3, s,
                              TEXT_PARAM_END);
    } else if (hasP) {
        *out = TextCodeFormat(2352, TEXT_PARAM_CODED1, b, TEXT_PARAM_CODED2, p, TEXT_PARAM_END);
    } else if (hasS) {
        *out = TextCodeFormat(dyed ? 2356 : 2355, TEXT_PARAM_CODED1, b, TEXT_PARAM_CODED2, s, TEXT_PARAM_END);
    } else {
        *out = b;
    }
    if (m_flags & ITEM_NAME_B_COLOR_NAME) {
        uint32_t wrap;
        if (m_itemFlags & 0x10) {
            wrap = (m_itemFlags & 0x10000000) ? 65820 : 2371;
        } else if (m_itemFlags & 0x20000) {
            wrap = 2368;
        } else if (m_itemFlags & 0x400000) {
            wrap = 2370;
        } else {
            wrap = (m_flags & ITEM_NAME_B_RARITY_LINE) ? 2367 : 2365;
        }
        *out = Coded(wrap, out->c_str());
    }
    // Added after the colour wrap, so the mark stays outside the coloured text.
    if (m_flags & ITEM_NAME_B_CUSTOMISED) ItemNameAppend(out, TextCode(71729));
}

// Joins the sections in index order, whatever order their lines were written in. Empty sections
// are passed over so that no double separator appears, and false means there was no text at all.
bool CItemName::ComposeDescription(ItemText* out) const {
    out->clear();
    for (const ItemText& section : m_sections) {
        if (section.empty()) continue;
        if (!out->empty()) ItemNameAppend(out, TextCode(TEXT_SEPARATOR));
        ItemNameAppend(out, section.c_str());
    }
    return !out->empty();
}

CItemName* ItemNameInit() { return new CItemName; }

void ItemNameFree(CItemName* builder) { delete builder; }

// Runs all steps and returns the last requested output. The pointers refer to strings inside the
// builder, so they last until that output is composed again or the builder is freed. An empty
// description is given as null, and when a description was asked for, that null is also the return
// value.
const char16_t* ItemNameBuild(CItemName* builder, const char16_t* baseName, uint32_t quantity, uint32_t itemType,
                              uint32_t value, uint32_t nameFlags, uint32_t itemFlags, uint32_t typeQuantity,
                              uint32_t customised, uint32_t modifierCount, const uint32_t* modifiers,
                              const char16_t** outName, const char16_t** outSingleName,
                              const char16_t** outDescription) {
    CItemName& b = *builder;
    b.Reset(baseName, itemType, value, itemFlags);
    // The option flags must follow Reset, which sets m_flags to zero.
    if (nameFlags & 0x1) b.m_flags |= ITEM_NAME_B_COLOR_NAME;
    if (nameFlags & 0x200) b.m_flags |= ITEM_NAME_B_REQ_STYLE;
    if (nameFlags & 0x400) b.m_flags |= ITEM_NAME_B_QUANTITY_FORM;
    if (nameFlags & 0x100) b.m_flags |= ITEM_NAME_B_SKIP_UPGRADES;
    b.Header(nameFlags, customised, modifierCount, modifiers);
    b.Modifiers(modifierCount, modifiers);
    b.Footer(nameFlags, quantity, typeQuantity, customised);
    const char16_t* last = nullptr;
    if (outName) {
        // For type 20 the name counts typeQuantity instead, and Footer leaves out the total line
        // for that type.
        b.ComposeName(itemType == 20 ? typeQuantity : quantity, &b.m_name);
        *outName = last = b.m_name.c_str();
    }
    if (outSingleName) {
        // A quantity of 1 gives the plain form, unless the quantity-form option is set, which
        // still asks for the counted one.
        b.ComposeName(1, &b.m_singleName);
        *outSingleName = last = b.m_singleName.c_str();
    }
    if (outDescription) {
        *outDescription = last = b.ComposeDescription(&b.m_description) ? b.m_description.c_str() : nullptr;
    }
    return last;
}

// An upgrade fits its own type at once. Otherwise its type is mapped to one of bits 0 to 5 of the
// item type's upgradeFit; for example, type 38 tests bit 3, mask 0x8. An unlisted upgrade type or
// a missing row gives false.
bool ItemNameUpgradeFits(uint32_t upgradeType, uint32_t itemType) {
    if (upgradeType == itemType) return true;
    uint32_t bit;
    switch (upgradeType) {
        case 40: bit = 0; break;
        case 0: bit = 1; break;
        case 41: bit = 2; break;
        case 38: bit = 3; break;
        case 39: bit = 4; break;
        case 37: bit = 5; break;
        default: return false;
    }
    const ItemNameType* row = ItemNameGetType(itemType);
    return row && (row->upgradeFit & (1u << bit));
}

// Exactly one of the three kind flags must be set, as the switch compares the entire masked value.
// Each kind then needs its own bit, 6, 7 or 8, in the item type's upgradeFit. A missing row counts
// as no bits and so refuses every kind.
bool ItemNameCanUpgrade(uint32_t upgradeFlags, uint32_t itemType, uint32_t itemFlags, bool strict) {
    const uint32_t kinds = upgradeFlags & (0x4000000 | 0x10000 | 0x100000);
    const ItemNameType* row = ItemNameGetType(itemType);
    const uint32_t fit = row ? row->upgradeFit : 0;
    switch (kinds) {
        case 0x4000000: return (itemFlags & 0x8000000) && (fit & (1u << 6));
        case 0x10000:
            // The strict test refuses an item that has flags 0x40 and 0x2 but not 0x400. With
            // 0x400 present the masked value is 0x442 and the upgrade may pass.
            if ((itemFlags & 0x4000) || (strict && (itemFlags & 0x442) == 0x42)) return false;
            return fit & (1u << 7);
        case 0x100000:
            if ((itemFlags & 0x8000) || (strict && (fit & 0x200) && !(itemFlags & 0x400))) return false;
            return fit & (1u << 8);
        default: return false;  // none, or more than one kind
    }
}

const char16_t* ItemNameFormatValue(uint32_t value, bool longForm) {
    const uint32_t t = value / 1000, r = value % 1000;
    // Tested first so that zero shows as the number 0: 0 and 750 both take this form, while 2000
    // goes on to the thousands-only form and 4500 to the one with both parts.
    if (t == 0) return TextCodeFormat(2498, TEXT_PARAM_NUM1, r, TEXT_PARAM_END);
    if (r == 0) return TextCodeFormat(2499, TEXT_PARAM_NUM1, t, TEXT_PARAM_END);
    return TextCodeFormat(longForm ? 2500 : 2501, TEXT_PARAM_NUM1, t, TEXT_PARAM_NUM2, r, TEXT_PARAM_END);
}

uint32_t ItemNameGetSkillTypeText(uint32_t skillType) { return ConstItemModGetSkillTypeText(skillType); }
