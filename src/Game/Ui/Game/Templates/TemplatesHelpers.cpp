// The template apply checks, the apply requests, their texts and the capture of a build.
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"

#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Account/Cli/AcctCliTemplateStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Item/GmItem.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"

using namespace ITemplatesReads;

namespace {

// Slots 0 to 8 pass validation; capture then drops two of them.
constexpr uint32_t EQUIP_SLOTS = 9;
// Slots an inventory's description may name that a template never keeps.
constexpr uint32_t EQUIP_SLOT_LEFT_OUT_A = 7, EQUIP_SLOT_LEFT_OUT_B = 8;
// Used both to reject a decoded rank and to cap a captured one, so a captured build passes the
// same check as a decoded one.
constexpr uint32_t ATTRIB_RANK_MAX = 12;
constexpr uint32_t PVP_ITEM_VALUE = 255;  // what a template load sends with each item
constexpr uint32_t TEXT_PROFESSION_MISMATCH = 47356, TEXT_SECONDARY_LOCKED = 47352;
constexpr uint32_t TEXT_TYPE_SKILL = 54246, TEXT_TYPE_EQUIP = 54245;

// The shift needs a slot below 32; the caller has already had the slots checked against
// EQUIP_SLOTS.
bool IsArmorSlot(uint32_t slot) { return ((1u << slot) & EQUIP_MASK_ARMOR) != 0; }

// An id the character client may answer for an agent it does not know becomes "none".
uint32_t KnownProfession(uint32_t profession) { return profession < CHAR_PROFESSIONS ? profession : 0; }

}  // namespace

bool TemplatesSkillsIsValid(const AccountTemplateDataSkill& data) {
    if (data.profPrimary >= CHAR_PROFESSIONS || data.profSecondary >= CHAR_PROFESSIONS) return false;
    // A code holds at most eleven attributes of rank 12 at most.
    if (data.attribCount >= ACCOUNT_TEMPLATE_ATTRIBS) return false;
    // Only the first attribCount entries are examined, which is why the count is checked before
    // the loop relies on it.
    for (uint32_t index = 0; index < data.attribCount; ++index)
        if (data.attrib[index] >= CHAR_ATTRIBS || data.attribValue[index] > ATTRIB_RANK_MAX) return false;
    // Every bar slot is checked, used or not; an empty slot holds 0 and passes.
    for (uint32_t skill : data.skill)
        if (skill >= SKILLS) return false;
    return true;
}

bool TemplatesEquipmentIsValid(const AccountTemplateDataEquip& data) {
    // The count may equal the array size here. It is tested first because it bounds the loop, as
    // unlockCount does for the inner one.
    if (data.itemCount > ACCOUNT_TEMPLATE_ITEMS) return false;
    for (uint32_t index = 0; index < data.itemCount; ++index) {
        const AccountTemplateEquipItem& item = data.items[index];
        if (item.equipSlot >= EQUIP_SLOTS || item.pvpItemIndex >= ITEM_PVP_ITEM_COUNT ||
            item.unlockCount > ACCOUNT_TEMPLATE_UNLOCKS)
            return false;
        for (uint32_t unlock = 0; unlock < item.unlockCount; ++unlock)
            if (item.unlockId[unlock] >= ITEM_PVP_UNLOCK_COUNT) return false;
    }
    return true;
}

// Answers 1 when the build can be applied, otherwise 0 with the reasons in errorFlags. Data out of
// range gives 0 with no flag set, so callers must go by the return value and not by empty flags.
uint32_t TemplatesSkillsCanApply(uint32_t targetAgentId, const AccountTemplateDataSkill& data, uint32_t* errorFlags) {
    ASSERT_TEXT(targetAgentId, "targetAgentId");
    uint32_t flags = 0;
    if (errorFlags) *errorFlags = 0;
    if (!TemplatesSkillsIsValid(data)) return 0;
    // An observer gets this one reason, and the map and the agent's professions are not looked at.
    if (ReadObserver()) {
        if (errorFlags) *errorFlags = TEMPLATES_ERROR_UNAVAILABLE;
        return 0;
    }
    // From here the reasons add up instead of returning early: outside an outpost with the wrong
    // primary profession, both flags are reported together.
    if (ReadMap() != MISSION_MAP_OUTPOST) flags |= TEMPLATES_ERROR_UNAVAILABLE;
    if (ReadPrimaryProfession(targetAgentId) != data.profPrimary) flags |= TEMPLATES_ERROR_PROFESSION;
    // Only the player's own character unlocks secondary professions; a hero may take any.
    if (AcctTemplateIsSecondaryUsed(data) && targetAgentId == ReadControlledAgent() &&
        !(ReadUnlockedProfessions(targetAgentId) & (1u << data.profSecondary)))
        flags |= TEMPLATES_ERROR_SECONDARY;
    if (errorFlags) *errorFlags = flags;
    return flags ? 0 : 1;
}

// Works like the skill check, and also tells through profession which one the armour asks for, or
// ANY when no piece asks. An own character that is not a PvP character gets 0 with no flag set.
uint32_t TemplatesEquipmentCanApply(uint32_t targetAgentId, const AccountTemplateDataEquip& data, uint32_t* errorFlags,
                                    uint32_t* profession) {
    ASSERT_TEXT(targetAgentId, "targetAgentId");
    uint32_t flags = 0;
    if (errorFlags) *errorFlags = 0;
    if (profession) *profession = ITEM_PVP_PROFESSION_ANY;
    if (!TemplatesEquipmentIsValid(data)) return 0;
    if (ReadObserver()) {
        if (errorFlags) *errorFlags = TEMPLATES_ERROR_UNAVAILABLE;
        return 0;
    }
    // PvP items replace the own character's equipment only when it is a PvP character.
    if (targetAgentId == ReadControlledAgent() && !ReadPvpCharacter()) return 0;
    if (ReadMap() != MISSION_MAP_OUTPOST) flags |= TEMPLATES_ERROR_UNAVAILABLE;
    const uint32_t targetPrimary = ReadPrimaryProfession(targetAgentId);
    // A piece open to any profession changes nothing. Otherwise it is reported to the caller, and
    // a mismatch sets a flag that later pieces do not clear.
    auto note = [&](uint32_t asked) {
        if (asked == ITEM_PVP_PROFESSION_ANY) return;
        if (profession) *profession = asked;
        if (asked != targetPrimary) flags |= TEMPLATES_ERROR_PROFESSION;
    };
    for (uint32_t index = 0; index < data.itemCount; ++index) {
        const AccountTemplateEquipItem& item = data.items[index];
        // Only armour is held to the profession; items for other slots are passed over.
        if (!IsArmorSlot(item.equipSlot)) continue;
        // An entry that names an item is judged by that item alone. With index 0 it only carries
        // upgrades, so each of those is asked instead.
        if (item.pvpItemIndex) {
            note(ConstItemPvpGetItem(item.pvpItemIndex)->profession);
            continue;
        }
        // Counts down without the unsigned index going below 0 in the body: a count of 3 visits 2,
        // 1, 0, and a count of 0 visits nothing.
        for (uint32_t unlock = item.unlockCount; unlock-- > 0;)
            note(ConstItemPvpGetUnlock(item.unlockId[unlock])->profession);
    }
    if (errorFlags) *errorFlags = flags;
    return flags ? 0 : 1;
}

// Sends the build as up to three requests. The secondary profession goes first, since the
// attributes and skills that follow may belong to it, and is left out when the build does not use
// it.
void TemplatesSkillsApply(uint32_t targetAgentId, const AccountTemplateDataSkill& data) {
    ASSERT_TEXT(targetAgentId, "targetAgentId");
    if (!TemplatesSkillsIsValid(data)) return;
    // A wrong primary profession is a caller's mistake here, not an answer, so
    // TemplatesSkillsCanApply has to be asked beforehand.
    ASSERT_TEXT(ReadPrimaryProfession(targetAgentId) == data.profPrimary, "targetPrimaryProf == templateData.profPrimary");
    if (AcctTemplateIsSecondaryUsed(data)) SendSecondaryProfession(targetAgentId, data.profSecondary);
    SendAttributes(targetAgentId, data.attribCount, data.attrib, data.attribValue);
    SendSkillBar(targetAgentId, ACCOUNT_TEMPLATE_SKILLS, data.skill);
}

// Sends one request per entry and reports nothing back: data out of range or an agent without an
// inventory ends it quietly, and single entries may be skipped.
void TemplatesEquipmentApply(uint32_t targetAgentId, const AccountTemplateDataEquip& data) {
    ASSERT_TEXT(targetAgentId, "targetAgentId");
    if (!TemplatesEquipmentIsValid(data)) return;
    const uint32_t inventory = ReadAgentInventory(targetAgentId);
    if (!inventory) return;
    // Any target other than the controlled agent is handled as a hero.
    const bool hero = targetAgentId != ReadControlledAgent();
    for (uint32_t index = 0; index < data.itemCount; ++index) {
        const AccountTemplateEquipItem& item = data.items[index];
        const uint32_t equipped = ReadEquippedItem(inventory, item.equipSlot);
        if (equipped && !ReadItemIsPvp(equipped)) continue;  // real items are never replaced
        uint32_t row = item.pvpItemIndex;
        // For the own character an entry with index 0 takes the row of the worn PvP item, and is
        // skipped if the slot is empty or no row is found. For a hero the index is sent as it
        // stands, even 0.
        if (!hero) {
            // An entry without an item upgrades the PvP item already worn there.
            if (!row && equipped) row = ReadItemPvpRow(equipped);
            if (!row) continue;
        }
        SendPvpItem(inventory, row, item.unlockCount, item.unlockId, item.color, item.equipSlot, PVP_ITEM_VALUE);
    }
}

// Maps a skill to the id that templates store. One twin is handled by name, and a linked skill
// becomes its partner, following one link only. An empty or out-of-range id comes back unchanged
// before the table is read, and a link leading out of range is ignored.
uint32_t TemplatesSkillStoredForm(uint32_t skill) {
    if (skill == TEMPLATES_SKILL_PVP_TWIN) return TEMPLATES_SKILL_PLAIN_TWIN;
    if (!skill || skill >= SKILLS) return skill;
    const ConstSkill* row = ConstSkillGet(skill);
    return (row->flags & SKILLFLAG_LINKED) && row->linkedSkill < SKILLS ? row->linkedSkill : skill;
}

// Captures the agent's professions, attributes and bar, replacing whatever data held. Each value
// is brought into range on the way, so the result can be encoded.
void TemplatesSkillsFromAgent(uint32_t agentId, AccountTemplateDataSkill* data) {
    ASSERT_TEXT(agentId, "agentId");
    ASSERT_TEXT(data, "skillData");
    *data = {};
    data->profPrimary = KnownProfession(ReadPrimaryProfession(agentId));
    data->profSecondary = KnownProfession(ReadSecondaryProfession(agentId));
    // The loop stops at ACCOUNT_TEMPLATE_ATTRIBS - 1 entries because TemplatesSkillsIsValid
    // rejects a count equal to the full array size.
    uint32_t cursor = 0, attrib = 0, rank = 0;
    // The server decides how many attributes an agent has: a template keeps as many as a code
    // can carry.
    while (data->attribCount < ACCOUNT_TEMPLATE_ATTRIBS - 1 && ReadNextAttribute(agentId, &cursor, &attrib, &rank)) {
        // An attribute without ranks or with an unknown id is skipped before it uses up one of the
        // places.
        if (rank < 1 || attrib >= CHAR_ATTRIBS) continue;
        // A rank of 14, for instance, is kept as 12; left higher, it would make the whole build
        // invalid.
        rank = rank < ATTRIB_RANK_MAX ? rank : ATTRIB_RANK_MAX;
        data->attrib[data->attribCount] = attrib;
        data->attribValue[data->attribCount] = rank;
        ++data->attribCount;
    }
    for (uint32_t slot = ACCOUNT_TEMPLATE_SKILLS; slot-- > 0;) {
        const uint32_t skill = TemplatesSkillStoredForm(ReadBarSkill(agentId, slot));
        // An id that is still unknown after conversion leaves the slot empty, so one odd skill
        // does not spoil the build.
        data->skill[slot] = skill < SKILLS ? skill : 0;
    }
    // Runs last, when the attributes and skills that might use the secondary profession are in
    // place.
    AcctTemplateClearUnusedSecondary(data);
}

// Copies the kept entries closed up: slots 0, 7 and 2 become two entries, for 0 and 2. data is
// cleared before described is read, so the two must not be the same object.
void TemplatesEquipmentFromDescription(const AccountTemplateDataEquip& described, AccountTemplateDataEquip* data) {
    ASSERT_TEXT(data, "equipData");
    *data = {};
    // The reported count is capped so that neither array is read or written past its end.
    const uint32_t count = described.itemCount < ACCOUNT_TEMPLATE_ITEMS ? described.itemCount : ACCOUNT_TEMPLATE_ITEMS;
    for (uint32_t i = 0; i < count; ++i) {
        const AccountTemplateEquipItem& item = described.items[i];
        if (item.equipSlot == EQUIP_SLOT_LEFT_OUT_A || item.equipSlot == EQUIP_SLOT_LEFT_OUT_B) continue;
        data->items[data->itemCount++] = item;
    }
}

// An id outside the profession table gives the empty text instead of a table lookup.
const char16_t* TemplatesProfessionName(uint32_t profession) {
    return TextCode(profession < CHAR_PROFESSIONS ? ConstCharGetProfessionName(profession) : TEXT_ID_EMPTY);
}

// Gives one text even when several flags are set, the profession mismatch before the locked
// secondary. The result is null when neither applies, for example with only the unavailable flag,
// so callers must expect that.
const char16_t* TemplatesGetErrorText(uint32_t targetAgentId, uint32_t errorFlags, uint32_t profPrimary,
                                      uint32_t profSecondary) {
    if (errorFlags & TEMPLATES_ERROR_PROFESSION) {
        // An agent without a name still gets the message, with an empty text in its place.
        const char16_t* name = ReadAgentName(targetAgentId);
        return TextCodeFormat(TEXT_PROFESSION_MISMATCH, TEXT_PARAM_CODED1, TemplatesProfessionName(profPrimary),
                              TEXT_PARAM_CODED2, TemplatesProfessionName(ReadPrimaryProfession(targetAgentId)),
                              TEXT_PARAM_CODED3, name ? name : TextCode(TEXT_ID_EMPTY), TEXT_PARAM_END);
    }
    if ((errorFlags & TEMPLATES_ERROR_SECONDARY) && profSecondary && targetAgentId == ReadControlledAgent())
        return TextCodeFormat(TEXT_SECONDARY_LOCKED, TEXT_PARAM_CODED1, TemplatesProfessionName(profSecondary),
                              TEXT_PARAM_END);
    return nullptr;
}

const char16_t* TemplatesGetTypeName(uint32_t store, uint32_t type) {
    // Only the local store has type names here; another store stops at the assert.
    ASSERT_TEXT(store == ACCOUNT_TEMPLATE_STORE_LOCAL, "store == ACCOUNT_TEMPLATE_STORE_LOCAL");
    ASSERT_TEXT(type < ACCOUNT_TEMPLATE_TYPES, "templateType < ACCOUNT_TEMPLATE_TYPES");
    return TextCode(type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEXT_TYPE_SKILL : TEXT_TYPE_EQUIP);
}
