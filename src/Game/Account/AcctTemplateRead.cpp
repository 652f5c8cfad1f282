// Reading template codes. Every code comes from a player (chat, the template window, a
// template file), so a reader only ever rejects; it never trusts a field to index a table
// before checking it.
#include "Game/Account/AcctTemplate.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Base64.h"
#include "Base/Rtl/BitStream.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Game/Account/AcctTemplateInternal.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"

using namespace IAcctTemplate;

namespace {

constexpr uint32_t ATTRIB_PROFESSION_NONE = 11;  // an attribute no build may carry
constexpr uint32_t SKILL_AVAILABLE = 1;          // players may equip it

// Whether an attribute that passed its range checks fits the build's professions.
bool AcctTemplateAttribFits(uint32_t attribute, uint32_t primary, uint32_t secondary) {
    uint32_t profession = ConstAttribGetProfession(attribute);
    if (profession == ATTRIB_PROFESSION_NONE) return false;
    if (profession != primary && profession != secondary) return false;
    // A primary attribute counts only for a build whose primary profession owns it. With primary 3
    // and secondary 5, an ordinary attribute of 5 passes, while the primary attribute of 5 is
    // refused.
    return !ConstAttribIsPrimary(attribute) || profession == primary;
}

// Reads fields in the order AcctTemplateEncodeSkills writes them. A bad field only clears ok and
// reading goes on, so on false the data may hold rejected values and the caller must discard it.
bool AcctTemplateReadSkillsBody(AccountTemplateDataSkill* data, BitReader* reader) {
    bool ok = true;
    // The professions' width is itself coded, in steps of two bits: codes 0, 1 and 2 give the base
    // width, base + 2 and base + 4. Both professions share it.
    uint32_t profBits = 2 * BitReaderRead(reader, PROF_WIDTH_CODE_BITS) + PROF_BASE_BITS;
    data->profPrimary = BitReaderRead(reader, profBits);
    data->profSecondary = BitReaderRead(reader, profBits);
    // The primary profession is required, while 0 as secondary passes and means the build has
    // none.
    if (!data->profPrimary || data->profPrimary >= CHAR_PROFESSIONS || data->profSecondary >= CHAR_PROFESSIONS)
        ok = false;

    uint32_t count = BitReaderRead(reader, COUNT_BITS);
    // A count equal to the array size is refused too, as the writer asserts a smaller one. The
    // next line still cuts a larger count, because the loop runs even for a failed code and must
    // stay inside both arrays.
    if (count >= arrsize(data->attrib)) ok = false;
    if (count > arrsize(data->attrib)) count = arrsize(data->attrib);
    data->attribCount = count;
    uint32_t attribBits = BitReaderRead(reader, COUNT_BITS) + ATTRIB_BASE_BITS;
    for (uint32_t index = 0; index < count; ++index) {
        data->attrib[index] = BitReaderRead(reader, attribBits);
        data->attribValue[index] = BitReaderRead(reader, ATTRIB_VALUE_BITS);
        // Once the code has failed, the table is no longer asked: the fields may be anything.
        if (!ok) continue;
        // The order matters: the range checks stop the condition before AcctTemplateAttribFits
        // looks up an attribute past the table.
        if (data->attribValue[index] > ATTRIB_RANK_MAX || data->attrib[index] >= CHAR_ATTRIBS ||
            !AcctTemplateAttribFits(data->attrib[index], data->profPrimary, data->profSecondary))
            ok = false;
    }

    uint32_t skillBits = BitReaderRead(reader, COUNT_BITS) + SKILL_BASE_BITS;
    // No count precedes the skills: the code holds one field for each slot, and 0 marks an empty
    // slot, which needs no checks.
    for (uint32_t& skill : data->skill) {
        skill = BitReaderRead(reader, skillBits);
        if (!skill) continue;
        if (skill >= SKILLS) {
            ok = false;
            continue;
        }
        const ConstSkill* row = ConstSkillGet(skill);
        // A row with profession 0 belongs to no profession and fits each build; otherwise it must
        // match one of the two professions read above.
        if (row->availability != SKILL_AVAILABLE ||
            (row->profession && row->profession != data->profPrimary && row->profession != data->profSecondary))
            ok = false;
    }
    // Running out of bits is tested once, after the last read, instead of after each field. A
    // short code therefore fails here even if its fields looked valid.
    return ok && !reader->m_overrun;
}

bool AcctTemplateReadEquipmentBody(AccountTemplateDataEquip* data, BitReader* reader) {
    bool ok = true;
    // Both widths come from the code and not from today's table sizes, so a code written with
    // other widths still reads correctly.
    uint32_t itemBits = BitReaderRead(reader, EQUIP_WIDTH_BITS);
    uint32_t unlockBits = BitReaderRead(reader, EQUIP_WIDTH_BITS);
    data->itemCount = BitReaderRead(reader, EQUIP_COUNT_BITS);  // 3 bits: never past the array
    for (uint32_t index = 0; index < data->itemCount; ++index) {
        AccountTemplateEquipItem& item = data->items[index];
        item.equipSlot = BitReaderRead(reader, EQUIP_SLOT_BITS);
        item.pvpItemIndex = BitReaderRead(reader, itemBits);
        item.unlockCount = BitReaderRead(reader, EQUIP_UNLOCK_COUNT_BITS);  // 2 bits: at most 3
        item.color = BitReaderRead(reader, EQUIP_COLOR_BITS);
        for (uint32_t unlock = 0; unlock < item.unlockCount; ++unlock) {
            item.unlockId[unlock] = BitReaderRead(reader, unlockBits);
            // An id past the table only marks the code as failed; the loop goes on, so the reader
            // stays in step with the fields that follow.
            if (item.unlockId[unlock] >= ITEM_PVP_UNLOCK_COUNT) ok = false;
        }
        // COLOR_NEVER is tested by itself, as the upper limit alone would not be enough to refuse
        // it.
        if (item.pvpItemIndex >= ITEM_PVP_ITEM_COUNT || item.color > COLOR_MAX || item.color == COLOR_NEVER)
            ok = false;
    }
    return ok && !reader->m_overrun;
}

// The header's type; for a coded kind also the version, false when it is not one we read.
bool AcctTemplateReadHeader(BitReader* reader, uint32_t* type) {
    *type = BitReaderRead(reader, HEADER_BITS);
    // For other types no version is read, so the body starts directly after the type. The caller
    // decides what such a type means.
    if (*type != HEADER_SKILL && *type != HEADER_EQUIP) return true;
    return BitReaderRead(reader, HEADER_BITS) == VERSION;
}

// Reads a code text with `read`; *error is 3, or 0 on rejection.
template <typename Data>
bool AcctTemplateDecodeText(const char16_t* code, Data* data, uint32_t* error, bool (*read)(Data*, BitReader*)) {
    *error = 3;
    // The text passes through three forms: 16-bit text, narrow text, then the bytes that the bit
    // reader walks. Data is deduced from both data and read, so a reader for the other kind does
    // not compile.
    Array<char> text;
    text.SetCountExact(StrUtf8Size(code));
    OsStrToAnsi(text.Ptr(), code, text.Count());
    Array<uint8_t> bytes;
    Base64DecodeToBits(&bytes, text.Ptr());
    BitReader reader;
    BitReaderInitArray(&reader, bytes);
    // On rejection the data may already be partly filled, so callers must not use it after false.
    if (read(data, &reader)) return true;
    *error = 0;
    return false;
}

}  // namespace

bool AcctTemplateReadSkills(AccountTemplateDataSkill* data, BitReader* reader) {
    uint32_t type;
    // AcctTemplateReadHeader sets type on each path, so it is valid in the second test. Only the
    // equipment header is refused by type; a type without a version goes on to the skill body.
    if (!AcctTemplateReadHeader(reader, &type) || type == HEADER_EQUIP) return false;
    return AcctTemplateReadSkillsBody(data, reader);
}

bool AcctTemplateReadEquipment(AccountTemplateDataEquip* data, BitReader* reader) {
    uint32_t type;
    // The mirror of AcctTemplateReadSkills: a skill header is refused, and a type without a
    // version is read as equipment.
    if (!AcctTemplateReadHeader(reader, &type) || type == HEADER_SKILL) return false;
    return AcctTemplateReadEquipmentBody(data, reader);
}

// Picks the body from the header and fills only the matching struct. ACCOUNT_TEMPLATE_TYPES, one
// past the valid types, is the answer for a code that is neither.
uint32_t AcctTemplateDecodeAny(BitReader* reader, AccountTemplateDataSkill* skillData,
                               AccountTemplateDataEquip* equipData) {
    uint32_t type;
    if (!AcctTemplateReadHeader(reader, &type)) return ACCOUNT_TEMPLATE_TYPES;
    if (type == HEADER_EQUIP || type == HEADERLESS_EQUIP)
        return AcctTemplateReadEquipmentBody(equipData, reader) ? ACCOUNT_TEMPLATE_TYPE_EQUIP : ACCOUNT_TEMPLATE_TYPES;
    // Skills are the fallback: any type other than the two equipment ones is tried as a skill
    // body, and the checks there decide.
    return AcctTemplateReadSkillsBody(skillData, reader) ? ACCOUNT_TEMPLATE_TYPE_SKILL : ACCOUNT_TEMPLATE_TYPES;
}

bool AcctTemplateDecodeSkills(const char16_t* code, AccountTemplateDataSkill* skillData, uint32_t* error) {
    ASSERT(code);
    ASSERT(skillData);
    ASSERT(error);
    return AcctTemplateDecodeText(code, skillData, error, AcctTemplateReadSkills);
}

bool AcctTemplateDecodeEquipment(const char16_t* code, AccountTemplateDataEquip* equipData, uint32_t* error) {
    ASSERT(code);
    ASSERT(equipData);
    ASSERT(error);
    return AcctTemplateDecodeText(code, equipData, error, AcctTemplateReadEquipment);
}
