// Skill and equipment template codes: builds and PvP equipment sets packed into a bit stream
// with the smallest field widths that fit and spelled in Base64 (Base64DecodeToBits), so
// players can paste them into chat, the template window or template files. Codes that
// players stored must keep decoding, so every width and order here is fixed. Also the check
// whether a build uses its secondary profession. No state; any thread.
#pragma once

#include <cstdint>

template <typename T>
class Array;
struct BitReader;
struct BitWriter;
struct AccountTemplateDataSkill;
struct AccountTemplateDataEquip;

// --- Writing -----------------------------------------------------------------------------
// The records are the program's own: a field out of its range is fatal (the assertion names
// the field, as "data.skill[index] < SKILLS").

// Header and body into a bit writer (not flushed).
void AcctTemplateEncodeSkills(BitWriter* writer, const AccountTemplateDataSkill& data);
void AcctTemplateWriteEquipment(BitWriter* writer, const AccountTemplateDataEquip& data);
// The whole code as a terminated 16-bit text: *code holds exactly its characters and the
// terminator afterwards. A null array fails "code".
void AcctTemplateEncodeSkillsText(const AccountTemplateDataSkill& data, Array<char16_t>* code);
void AcctTemplateEncodeEquipment(const AccountTemplateDataEquip& data, Array<char16_t>* code);

// --- Reading -----------------------------------------------------------------------------
// Codes come from players: a malformed, truncated or foreign code is rejected, never fatal.
// The record is filled as far as reading went, also on rejection (counts kept within the
// record's arrays); callers clear a rejected record.

// True when the code text is accepted. *error is 3 on entry and 0 on rejection. Null
// arguments are the caller's fault: "code", "skillData" / "equipData", "error".
bool AcctTemplateDecodeSkills(const char16_t* code, AccountTemplateDataSkill* skillData, uint32_t* error);
bool AcctTemplateDecodeEquipment(const char16_t* code, AccountTemplateDataEquip* equipData, uint32_t* error);
// The same on a reader at the start of a code: a header of the other kind or a version
// other than 0 rejects; a code from before the header (first 4 bits neither 14 nor 15) is
// read as a body of the asked kind.
bool AcctTemplateReadSkills(AccountTemplateDataSkill* data, BitReader* reader);
bool AcctTemplateReadEquipment(AccountTemplateDataEquip* data, BitReader* reader);
// Whichever kind the code is: ACCOUNT_TEMPLATE_TYPE_SKILL, ACCOUNT_TEMPLATE_TYPE_EQUIP, or
// ACCOUNT_TEMPLATE_TYPES for anything not accepted. A headerless code starting with 1 is an
// equipment body, any other a skill body.
uint32_t AcctTemplateDecodeAny(BitReader* reader, AccountTemplateDataSkill* skillData,
                               AccountTemplateDataEquip* equipData);

// --- The secondary profession ------------------------------------------------------------

// Whether an attribute (id below CHAR_ATTRIBS) or a skill (id below SKILLS) of the build
// belongs to its secondary profession; false when it has none.
bool AcctTemplateIsSecondaryUsed(const AccountTemplateDataSkill& data);
// Sets the secondary profession to 0 when the build does not use it. Null fails "data".
void AcctTemplateClearUnusedSecondary(AccountTemplateDataSkill* data);

// --- Records -----------------------------------------------------------------------------

constexpr uint32_t ACCOUNT_TEMPLATE_TYPE_SKILL = 0;
constexpr uint32_t ACCOUNT_TEMPLATE_TYPE_EQUIP = 1;
constexpr uint32_t ACCOUNT_TEMPLATE_TYPES = 2;  // also: no type

constexpr uint32_t ACCOUNT_TEMPLATE_ATTRIBS = 12;
constexpr uint32_t ACCOUNT_TEMPLATE_SKILLS = 8;  // one per skill bar slot
constexpr uint32_t ACCOUNT_TEMPLATE_ITEMS = 7;
constexpr uint32_t ACCOUNT_TEMPLATE_UNLOCKS = 3;

// A build: 35 u32 fields.
struct AccountTemplateDataSkill {
    uint32_t profPrimary;    // 1 to 10 (0: none, never accepted)
    uint32_t profSecondary;  // 0 (none) to 10
    uint32_t attribCount;    // at most 11 in a code
    uint32_t attrib[ACCOUNT_TEMPLATE_ATTRIBS];       // attribute ids, below CHAR_ATTRIBS
    uint32_t attribValue[ACCOUNT_TEMPLATE_ATTRIBS];  // ranks 0 to 12, matching attrib
    uint32_t skill[ACCOUNT_TEMPLATE_SKILLS];         // skill ids by bar slot; 0 is empty
};

struct AccountTemplateEquipItem {
    uint32_t equipSlot;     // 0 to 7
    uint32_t pvpItemIndex;  // row of the PvP item table
    uint32_t unlockCount;   // 0 to 3
    uint32_t unlockId[ACCOUNT_TEMPLATE_UNLOCKS];  // rows of the PvP unlock table
    uint32_t color;         // dye colour 0 or 2 to 13 (1 is never accepted)
};

// A PvP equipment set: 50 u32 fields.
struct AccountTemplateDataEquip {
    uint32_t itemCount;  // 0 to 7
    AccountTemplateEquipItem items[ACCOUNT_TEMPLATE_ITEMS];
};
