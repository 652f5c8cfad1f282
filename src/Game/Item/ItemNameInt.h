// Inside the item-name builder: its state and the steps the composition and the modifier
// words share. Only Game/Item reads this header.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Item/ItemName.h"

// Coded text kept by the builder: std::u16string without its terminator.
using ItemText = std::u16string;

// Builder flags.
constexpr uint32_t ITEM_NAME_B_RARITY_LINE = 0x1;    // a rarity-coloured line was written
constexpr uint32_t ITEM_NAME_B_DAMAGE_RARITY = 0x2;  // damage lines in the rarity colour
constexpr uint32_t ITEM_NAME_B_COLOR_NAME = 0x4;     // colour the lines and the name
constexpr uint32_t ITEM_NAME_B_QUANTITY_FORM = 0x8;  // always the quantity form
constexpr uint32_t ITEM_NAME_B_INSCRIPTION = 0x10;   // an inscription was named
constexpr uint32_t ITEM_NAME_B_PREFIX = 0x20;        // the prefix is taken
constexpr uint32_t ITEM_NAME_B_SUFFIX = 0x40;        // the suffix is taken
constexpr uint32_t ITEM_NAME_B_NO_MODIFIERS = 0x80;
constexpr uint32_t ITEM_NAME_B_CUSTOMISED = 0x100;
constexpr uint32_t ITEM_NAME_B_REQ_STYLE = 0x200;
constexpr uint32_t ITEM_NAME_B_REQ_ATTRIB = 0x400;
constexpr uint32_t ITEM_NAME_B_KIND_FOOTER = 0x800;
constexpr uint32_t ITEM_NAME_B_SKIP_UPGRADES = 0x1000;
constexpr uint32_t ITEM_NAME_B_DYED = 0x2000;

// The upgrade context an upgrade-name word sets for the word after it.
enum ItemNameContext : uint32_t {
    ITEM_NAME_CONTEXT_NONE,
    ITEM_NAME_CONTEXT_PREFIX,
    ITEM_NAME_CONTEXT_SUFFIX,
    ITEM_NAME_CONTEXT_INSCRIPTION,
    ITEM_NAME_CONTEXTS
};

constexpr uint32_t ITEM_NAME_COLORS = 9;
constexpr uint32_t ITEM_NAME_COLOR_RARITY = 2;
constexpr uint32_t ITEM_NAME_SECTIONS = 3;

class CItemName {
public:
    // --- The composition (ItemNameBuild.cpp)
    void Reset(const char16_t* baseName, uint32_t itemType, uint32_t value, uint32_t itemFlags);
    void Header(uint32_t nameFlags, uint32_t customised, uint32_t count, const uint32_t* codes);
    void Modifiers(uint32_t count, const uint32_t* codes);
    void Footer(uint32_t nameFlags, uint32_t quantity, uint32_t typeQuantity, uint32_t customised);
    void ComposeName(uint32_t quantity, ItemText* out) const;
    bool ComposeDescription(ItemText* out) const;

    // --- Lines: texts go to the current line; finishing moves it to its section
    void Write(const ItemText& text) { Write(text.c_str()); }
    void Write(const char16_t* coded);
    void Place(uint32_t section, uint32_t color) {
        m_section = section;
        m_color = color;
    }
    void FinishLine();
    // A whole line of one text, finished at once.
    void Line(const char16_t* coded, uint32_t section, uint32_t color) {
        Place(section, color);
        Write(coded);
        FinishLine();
    }
    void Require(const char16_t* coded);  // joins the requirement list of the next line
    void RequireAttribute();              // the attribute requirement's text, when one is set
    uint32_t RarityColor() const;

    // --- Name parts
    bool NamePartsAllowed() const;
    void SetPrefix(const char16_t* coded, bool force);
    void SetSuffix(const char16_t* coded, bool force);

    // --- The modifier words (ItemNameMods.cpp)
    void Word(uint32_t count, const uint32_t* codes, uint32_t index, ItemNameContext context);

    uint32_t m_attribRestrict = 51;
    uint32_t m_attribValue = 0;
    const char16_t* m_baseName = nullptr;
    uint32_t m_color = 1;
    uint32_t m_section = 2;
    uint32_t m_damageType = 14;
    uint32_t m_flags = 0;
    uint32_t m_attribName = 100298;
    uint32_t m_itemFlags = 0;
    uint32_t m_itemType = 0;
    uint32_t m_value = 0;
    uint32_t m_kind = 12;
    uint32_t m_skill = 0;
    uint32_t m_rememberedAttrib = 51;  // id 579
    uint32_t m_rememberedValue = 0;
    ItemNameContext m_nextContext = ITEM_NAME_CONTEXT_NONE;  // set by an upgrade-name word
    bool m_afterKindWord = false;                            // the previous word had id 8

    ItemText m_line;
    ItemText m_requirements;
    ItemText m_prefix;
    ItemText m_suffix;
    ItemText m_sections[ITEM_NAME_SECTIONS];

    // The builder's outputs.
    ItemText m_name;
    ItemText m_singleName;
    ItemText m_description;
};

// Coded-text helpers (the results are copies).
ItemText ItemNameText(uint32_t textId);
// Text concatenation as the text engine joins coded strings.
void ItemNameAppend(ItemText* text, const char16_t* coded);
