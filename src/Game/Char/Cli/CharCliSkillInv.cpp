// The skill inventory: which skills the player's character knows and how many copies of each
// it owns, the server's replacement of one skill by another (which rewrites the controlled
// character's bar), and the preloading of a skill's effect models.
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Model.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

// Keeps the set of known skills as a bit array and, beside it, a sorted table of copy counts. A
// known skill without a row in the table counts as one copy, so every reader tests the bit first
// and then looks for a row. The message handlers check the skill and count before they change
// either store, and most then broadcast a notice. Replacing a skill also renumbers the copies on
// the controlled character's bar.
constexpr uint32_t CHAR_NOTIFY_SKILL_ADDED = 0x10000051;
constexpr uint32_t CHAR_NOTIFY_SKILL_REPLACED = 0x10000054;
constexpr uint32_t CHAR_NOTIFY_BAR = 0x1000005e;
constexpr uint32_t CHAR_NOTIFY_KNOWN = 0x1000005f;
constexpr uint32_t CHAR_NOTIFY_SKILL_REMOVED = 0x10000060;
constexpr uint32_t CHAR_SKILL_MSG_WORDS = 128;  // the largest bit set the server sends

CharCliStores& Stores() { return CharCliGetContext()->stores; }

bool CharCliKnownBit(uint32_t skill) {
    const Array<uint32_t>& bits = Stores().skillKnown;
    // Word skill / 32, bit skill % 32: skill 37 is bit 5 of word 1. The bounds test comes first,
    // so a skill past the end of the array reads as unknown.
    return skill / 32 < bits.Count() && (bits[skill / 32] >> (skill % 32)) & 1;
}

void CharCliSetKnownBit(uint32_t skill, bool on) {
    Array<uint32_t>& bits = Stores().skillKnown;
    if (skill / 32 >= bits.Count()) {
        // A bit past the end already reads as clear, so clearing it must not grow the array.
        if (!on) return;
        bits.GrowCount(skill / 32, true);
    }
    if (on) bits[skill / 32] |= 1u << (skill % 32);
    else bits[skill / 32] &= ~(1u << (skill % 32));
}

CharCliSkillCount* CharCliCountOf(uint32_t skill) {
    return CharCliSortedGet(Stores().m_inventoryCountSortArray, &CharCliSkillCount::skill, skill);
}

void CharCliSetCount(uint32_t skill, uint32_t copies) {
    CharCliSkillCount* row = CharCliCountOf(skill);
    if (!row) row = CharCliSortedInsert(Stores().m_inventoryCountSortArray, &CharCliSkillCount::skill, skill);
    row->copies = copies;
}

void CharCliDropCount(uint32_t skill) {
    if (CharCliSkillCount* row = CharCliCountOf(skill)) CharCliSortedRemove(Stores().m_inventoryCountSortArray, row);
}

bool CharCliInventorySkillValid(uint32_t skill, const char* operation) {
    // Skill 0 stands for no skill, and SKILLS is one past the last valid index.
    if (skill && skill < SKILLS) return true;
    LogMsgA(LOG_ERROR, "%s: skill %u is no skill of the table", operation, skill);
    return false;
}

// Copies of one skill go on an eight-slot bar; a count past this is no count the server keeps,
// and removing the skill posts one notice per copy.
constexpr uint32_t CHAR_CLI_SKILL_COPY_LIMIT = 0x100;

bool CharCliInventoryCopiesValid(uint32_t skill, uint32_t copies, const char* operation) {
    if (copies <= CHAR_CLI_SKILL_COPY_LIMIT) return true;
    LogMsgA(LOG_ERROR, "%s (skill %u): %u copies are past %u", operation, skill, copies, CHAR_CLI_SKILL_COPY_LIMIT);
    return false;
}

}  // namespace

uint32_t CharCliSkillIsKnown(uint32_t skill) {
    // The bit decides: a count row left for a skill whose bit is clear is ignored.
    if (!CharCliKnownBit(skill)) return 0;
    const CharCliSkillCount* row = CharCliCountOf(skill);
    return row ? row->copies : 1;
}

const Array<uint32_t>* CharCliSkillGetKnownBits() { return &Stores().skillKnown; }

// Start with *cursor at 0 and pass it back unchanged; it holds the next skill number to test. The
// shift drops the bits before it: with cursor 33 and word 1 equal to 0x48, the shifted word is
// 0x24, its lowest set bit is 2, so skill 35 is returned and the cursor becomes 36. At the end
// both outputs are zeroed.
uint32_t CharCliSkillInventoryEnum(uint32_t* cursor, uint32_t* skill, uint32_t* copies) {
    const Array<uint32_t>& bits = Stores().skillKnown;
    for (uint32_t at = *cursor; at / 32 < bits.Count(); ++at) {
        uint32_t word = bits[at / 32] >> (at % 32);
        if (!word) {
            // Goes to the last bit of the word, and the loop's increment enters the next one: 33
            // becomes 63, then 64.
            at = (at | 31);  // the rest of this word is clear
            continue;
        }
        at += (uint32_t)__builtin_ctz(word);
        ASSERT_TEXT(at, "*skill");
        const CharCliSkillCount* row = CharCliCountOf(at);
        // A row never holds zero: the handlers refuse a zero count, drop the row, or decrement
        // only from two or more.
        ASSERT_TEXT(!row || row->copies, "*copies");
        *skill = at;
        *copies = row ? row->copies : 1;
        *cursor = at + 1;
        return 1;
    }
    *skill = *copies = 0;
    return 0;
}

uint32_t CharCliSkillTableFindNext(uint32_t chapter, uint32_t profession, uint32_t* index, uint32_t* out) {
    while (*index < SKILLS) {
        // Steps before it looks, so *index is the last match and the search resumes after it.
        // Starting from 0 skips entry 0; when nothing is left, *index stays at SKILLS and *out is
        // untouched.
        if (++*index >= SKILLS) break;
        const ConstSkill* row = ConstSkillGet(*index);
        if (row->availability == 1 && (row->chapter & 0xFF) == chapter && row->profession == profession) {
            *out = *index;
            return 1;
        }
    }
    return 0;
}

void CharCliSkillPreload(uint32_t skill) {
    for (uint32_t effect : ConstSkillGet(skill)->effects) {
        // EFFECTS is one past the table and marks an unused entry, so it must be skipped before
        // the lookup.
        if (effect == EFFECTS) continue;
        uint32_t file = ConstEffectGet(effect)->file;
        if (!file) continue;
        char16_t path[3];
        MakeArchiveFilePath(file, path);
        ModelPreloadFile(path);
    }
}

// --- Server messages -----------------------------------------------------------------------------

bool CharCliRecvDB(uint32_t count, const uint32_t* words) {
    Array<uint32_t>& bits = Stores().skillKnown;
    bits.Copy(words, count < CHAR_SKILL_MSG_WORDS ? count : CHAR_SKILL_MSG_WORDS);
    // Skill 0 is no skill: the enumeration never hands it out.
    if (bits.Count()) bits[0] &= ~1u;
    CharCliPostWords(CHAR_NOTIFY_KNOWN, {});
    return true;
}

bool CharCliRecvD3(uint32_t bytes, const uint32_t* words) {
    uint32_t count = bytes / 4;
    Stores().skillWords.Copy(words, count < CHAR_SKILL_MSG_WORDS ? count : CHAR_SKILL_MSG_WORDS);
    return true;
}

bool CharCliRecvDC(uint32_t skill, uint32_t copies) {
    if (!CharCliInventorySkillValid(skill, "SkillAdd") || !CharCliInventoryCopiesValid(skill, copies, "SkillAdd"))
        return false;
    if (!copies) {
        LogMsgA(LOG_ERROR, "SkillAdd (skill %u): no copies", skill);
        return false;
    }
    CharCliSetKnownBit(skill, true);
    CharCliSetCount(skill, copies);
    // Posts the zero-based index of the last copy, 2 for three copies. A zero count is refused
    // above because this subtraction would wrap.
    CharCliPostWords(CHAR_NOTIFY_SKILL_ADDED, {skill, copies - 1, 0xFFFFFFFF});
    return true;
}

bool CharCliRecvDD(uint32_t skill, uint32_t copies) {
    if (!CharCliInventorySkillValid(skill, "SkillSetCopies") ||
        !CharCliInventoryCopiesValid(skill, copies, "SkillSetCopies"))
        return false;
    CharCliSetKnownBit(skill, copies != 0);
    // One copy needs no row, since a missing row already reads as one; at zero the bit is cleared
    // as well.
    if (copies < 2) CharCliDropCount(skill);
    else CharCliSetCount(skill, copies);
    return true;
}

bool CharCliRecvDE(uint32_t skill) {
    if (!CharCliInventorySkillValid(skill, "SkillRemove")) return false;
    CharCliSetKnownBit(skill, false);
    uint32_t copies = 1;
    if (const CharCliSkillCount* row = CharCliCountOf(skill)) {
        // Read the count before the row is dropped; the notices below need it.
        copies = row->copies;
        CharCliDropCount(skill);
    }
    // Counts down from the highest copy: three copies post 2, 1, 0.
    for (uint32_t copy = copies; copy-- > 0;) CharCliPostWords(CHAR_NOTIFY_SKILL_REMOVED, {skill, copy});
    return true;
}

// Skill `target` takes the place of copy `copy` of skill `source`.
bool CharCliRecvD6(uint32_t target, uint32_t source, uint32_t copy) {
    if (!CharCliInventorySkillValid(target, "SkillReplace") || !CharCliInventorySkillValid(source, "SkillReplace"))
        return false;
    const CharCliSkillCount* sourceRow = CharCliCountOf(source);
    uint32_t copies = sourceRow ? sourceRow->copies : 1;
    // The copy must be below the source's count, and a target that already has a count row is
    // refused, because the new skill arrives as copy 0 without a row.
    if (target == source || (int32_t)copy < 0 || copy >= copies || CharCliCountOf(target)) {
        LogMsgA(LOG_ERROR, "SkillReplace (target %u, source %u, copy %d): the inventory does not allow it", target,
                source, (int32_t)copy);
        return false;
    }
    CharCliSetKnownBit(target, true);
    CharCliPostWords(CHAR_NOTIFY_SKILL_ADDED, {target, 0, 0xFFFFFFFF});
    if (copies < 2) {
        CharCliDropCount(source);
        CharCliSetKnownBit(source, false);
    } else {
        // A count of two or more can only have come from a row, so this lookup finds one.
        CharCliCountOf(source)->copies = copies - 1;
    }
    CharCliPostWords(CHAR_NOTIFY_SKILL_REMOVED, {source, copy});
    uint32_t controlled = CharCliAgentGetControlled();
    if (CharCliSkillBar* bar = CharCliSkillBarOf(controlled)) {
        for (CharCliSkillSlot& slot : bar->hotKey) {
            if (slot.skill != source) continue;
            // The replaced copy's slot takes copy 0 of the target. Higher copies move down to
            // close the gap: when copy 1 of three goes, a slot holding copy 2 now holds copy 1.
            if (slot.copy == copy) slot = {0, 0, 0, target, 0};
            else if (slot.copy > copy) --slot.copy;
        }
    }
    CharCliSkillPreload(target);
    // Posted after the slots are rewritten, so a listener that reads the bar sees the new skill.
    CharCliPostWords(CHAR_NOTIFY_BAR, {controlled});
    CharCliPostValue(CHAR_NOTIFY_SKILL_REPLACED, target);
    return true;
}
