// Writing template codes: header, body, and the Base64 text of the flushed bytes.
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

// Writes the code into *code as terminated 16-bit text.
template <typename Data>
void AcctTemplateWriteText(const Data& data, void (*write)(BitWriter*, const Data&), Array<char16_t>* code) {
    ASSERT(code);
    Array<uint8_t> bytes;
    BitWriter writer;
    BitWriterInit(&writer, &bytes);
    write(&writer, data);
    // The last bits may not fill a byte. Flushing must come before the Base64 step, or the end of
    // the code would be missing from bytes.
    BitWriterFlush(&writer);
    Array<char> text;
    Base64EncodeBits(&text, bytes);
    // The terminator is added before the count is taken, so it is converted with the rest. The
    // count of *code is therefore one more than the number of characters.
    text.Add(0);
    code->SetCountExact(text.Count());
    OsStrToUnicode(code->Ptr(), text.Ptr(), text.Count());
}

}  // namespace

// The field order and widths must stay in step with AcctTemplateReadSkillsBody, since nothing in
// the code marks where a field starts.
void AcctTemplateEncodeSkills(BitWriter* writer, const AccountTemplateDataSkill& data) {
    BitWriterWrite(writer, HEADER_BITS, HEADER_SKILL);
    BitWriterWrite(writer, HEADER_BITS, VERSION);

    ASSERT(data.profPrimary < CHAR_PROFESSIONS);
    ASSERT(data.profSecondary < CHAR_PROFESSIONS);
    // One width serves both professions, so it is taken from the larger of the two.
    uint32_t profBits = BitLength(data.profPrimary > data.profSecondary ? data.profPrimary : data.profSecondary);
    // Past the base width, the division rounds up to the next step of two bits: 5 and 6 bits give
    // code 1, 7 and 8 give code 2. The reader turns the code back with 2 * code + PROF_BASE_BITS.
    uint32_t bitCountEncoding = profBits <= PROF_BASE_BITS ? 0 : (profBits - 3) / 2;
    ASSERT(bitCountEncoding < 4);
    BitWriterWrite(writer, PROF_WIDTH_CODE_BITS, bitCountEncoding);
    BitWriterWrite(writer, 2 * bitCountEncoding + PROF_BASE_BITS, data.profPrimary);
    BitWriterWrite(writer, 2 * bitCountEncoding + PROF_BASE_BITS, data.profSecondary);

    // Strictly less than the array size, the same limit the reader applies.
    ASSERT(data.attribCount < arrsize(data.attrib));
    ASSERT(data.attribCount < 16);
    BitWriterWrite(writer, COUNT_BITS, data.attribCount);
    uint32_t largest = 0;
    for (uint32_t index = 0; index < data.attribCount; ++index)
        if (data.attrib[index] > largest) largest = data.attrib[index];
    uint32_t attribBits = BitLength(largest);
    // Only the bits beyond the base width are stored, and the reader adds the base again. A
    // largest attribute that needs two bits more than the base stores 2; small attributes, or none
    // at all, store 0.
    bitCountEncoding = attribBits > ATTRIB_BASE_BITS ? attribBits - ATTRIB_BASE_BITS : 0;
    ASSERT(bitCountEncoding < 16);
    BitWriterWrite(writer, COUNT_BITS, bitCountEncoding);
    for (uint32_t index = 0; index < data.attribCount; ++index) {
        ASSERT(data.attrib[index] < CHAR_ATTRIBS);
        ASSERT(data.attribValue[index] <= 12);
        BitWriterWrite(writer, bitCountEncoding + ATTRIB_BASE_BITS, data.attrib[index]);
        BitWriterWrite(writer, ATTRIB_VALUE_BITS, data.attribValue[index]);
    }

    largest = 0;
    for (uint32_t skill : data.skill)
        if (skill > largest) largest = skill;
    uint32_t skillBits = BitLength(largest);
    bitCountEncoding = skillBits > SKILL_BASE_BITS ? skillBits - SKILL_BASE_BITS : 0;
    BitWriterWrite(writer, COUNT_BITS, bitCountEncoding);
    // All slots are written, the empty ones as 0, because no count goes with them and the reader
    // expects a fixed number of fields.
    for (uint32_t index = 0; index < arrsize(data.skill); ++index) {
        ASSERT(data.skill[index] < SKILLS);
        BitWriterWrite(writer, bitCountEncoding + SKILL_BASE_BITS, data.skill[index]);
    }
}

// Unlike the skill widths, the two widths here come from the table sizes and not from the items,
// so they are the same for each code this writes.
void AcctTemplateWriteEquipment(BitWriter* writer, const AccountTemplateDataEquip& data) {
    BitWriterWrite(writer, HEADER_BITS, HEADER_EQUIP);
    BitWriterWrite(writer, HEADER_BITS, VERSION);

    // One more than the row counts, as the first codes were written: readers take the
    // widths from the code, so they must stay what was written.
    uint32_t bitCountPvpItemIndex = BitLength(ITEM_PVP_ITEM_COUNT + 1);
    uint32_t bitCountUnlockId = BitLength(ITEM_PVP_UNLOCK_COUNT + 1);
    ASSERT(bitCountPvpItemIndex < 16);
    ASSERT(bitCountUnlockId < 16);
    BitWriterWrite(writer, EQUIP_WIDTH_BITS, bitCountPvpItemIndex);
    BitWriterWrite(writer, EQUIP_WIDTH_BITS, bitCountUnlockId);

    // A full array is allowed here, unlike for attributes.
    ASSERT(data.itemCount <= arrsize(data.items));
    BitWriterWrite(writer, EQUIP_COUNT_BITS, data.itemCount);
    for (uint32_t index = 0; index < data.itemCount; ++index) {
        const AccountTemplateEquipItem& item = data.items[index];
        // Checked before the count is written, as the loop below uses it to index unlockId.
        ASSERT(item.unlockCount <= arrsize(item.unlockId));
        BitWriterWrite(writer, EQUIP_SLOT_BITS, item.equipSlot);
        BitWriterWrite(writer, bitCountPvpItemIndex, item.pvpItemIndex);
        BitWriterWrite(writer, EQUIP_UNLOCK_COUNT_BITS, item.unlockCount);
        BitWriterWrite(writer, EQUIP_COLOR_BITS, item.color);
        // The ids come last in an item, after the colour, because the reader needs the count
        // before it can take them.
        for (uint32_t unlock = 0; unlock < item.unlockCount; ++unlock)
            BitWriterWrite(writer, bitCountUnlockId, item.unlockId[unlock]);
    }
}

void AcctTemplateEncodeSkillsText(const AccountTemplateDataSkill& data, Array<char16_t>* code) {
    AcctTemplateWriteText(data, AcctTemplateEncodeSkills, code);
}

// Produces text, as AcctTemplateEncodeSkillsText does; the equipment bits come from
// AcctTemplateWriteEquipment.
void AcctTemplateEncodeEquipment(const AccountTemplateDataEquip& data, Array<char16_t>* code) {
    AcctTemplateWriteText(data, AcctTemplateWriteEquipment, code);
}
