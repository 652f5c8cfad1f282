// The creation context's record and its appearance: the word of the current race, sex and
// profession, its properties and the sex. Nothing here speaks to the server, so the pages that
// only read and set the look (the pickers) are tested on the frame harness alone.
#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharData.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"

#include <cstring>

namespace {

uint32_t& CurrentWord(CrContext* c) { return c->m_appearance[c->m_race][c->m_sex][c->m_profession]; }

}  // namespace

CrContext* CrContextCreate() {
    CrContext* context = new CrContext;
    // Clearing the bytes is right only while the record holds plain fields; a member with a
    // constructor would be overwritten. CrContextInit must still run before use, since a zero
    // m_pendingProfession reads as a held wish for profession 0.
    std::memset(context, 0, sizeof(*context));
    return context;
}

void CrContextDelete(CrContext* context) { delete context; }

uint32_t CrContextGetState(const CrContext* context) { return context->m_state; }

// --- Appearance --------------------------------------------------------------------------------

uint32_t CrContextGetCurrentAppearance(const CrContext* c) { return c->m_appearance[c->m_race][c->m_sex][c->m_profession]; }

uint32_t CrContextGetAppearance(const CrContext* c, uint32_t sex) {
    ASSERT(sex < CR_SEXES);
    // Gives the look of either sex without switching to it, each sex having its own stored word.
    return c->m_appearance[c->m_race][sex][c->m_profession];
}

uint32_t CrContextGetProperty(const CrContext* c, uint32_t property) {
    ASSERT_TEXT(property < CHAR_APPEARANCES, "property < CHAR_APPEARANCES");
    return CharDataAppearanceUnpack(property, CrContextGetCurrentAppearance(c));
}

// The pages pass choice indices and the word holds values, so the choice is mapped before it is
// packed. Height has no mapping and passes through as it is.
void CrContextSetProperty(CrContext* c, uint32_t property, uint32_t choice) {
    ASSERT_TEXT(property < CHAR_APPEARANCES, "property < CHAR_APPEARANCES");
    ASSERT_TEXT(property != CHAR_APPEARANCE_PROFESSION, "property != CHAR_APPEARANCE_PROFESSION");
    ASSERT_TEXT(property != CHAR_APPEARANCE_SEX, "property != CHAR_APPEARANCE_SEX");
    ASSERT_TEXT(property != CHAR_APPEARANCE_RACE, "property != CHAR_APPEARANCE_RACE");
    uint32_t& word = CurrentWord(c);
    // The race comes from the word's own field, not from m_race; CrContextSetChapter writes that
    // field when it switches race.
    uint32_t race = CharDataAppearanceUnpack(CHAR_APPEARANCE_RACE, word);
    uint32_t value = CrChoiceToValue(property, choice, race, c->m_sex, c->m_profession);
    uint32_t changed = CrAppearanceSetField(word, property, value);
    // An unchanged word sends no message, so a picker that sets its current choice again causes no
    // redraw.
    if (changed == word) return;
    word = changed;
    FrameBroadcastMsg(CR_MSG_APPEARANCE, (void*)(uintptr_t)property, nullptr);
}

uint32_t CrContextGetRace(const CrContext* context) { return context->m_race; }
uint32_t CrContextGetSex(const CrContext* context) { return context->m_sex; }
uint32_t CrContextGetProfession(const CrContext* context) { return context->m_profession; }
uint32_t CrContextGetChapter(const CrContext* context) { return context->m_chapter; }

void CrContextSetSex(CrContext* c, uint32_t sex) {
    ASSERT(sex < CR_SEXES);
    if (sex == c->m_sex) return;
    // No appearance word is altered: the other sex's word becomes current, and switching back
    // brings the earlier look back.
    c->m_sex = sex;
    // The word forms are switched before the broadcast, so that a page building its texts in the
    // handler gets the right ones.
    TextSetFeminine(sex);
    FrameBroadcastMsg(CR_MSG_SEX, nullptr, nullptr);
}

// Accepts any number without a range check; CrContextSetSex is what insists on 0 or 1.
bool CrContextIsSexAllowed(uint32_t) { return true; }


bool CrContextIsProfessionValid(const CrContext* c, uint32_t profession) {
    uint32_t chapter = ConstCharGetProfessionChapter(profession);
    return chapter == 0 || chapter == c->m_chapter;
}

uint32_t CrContextListProfessions(const CrContext* context, uint32_t* professions) {
    uint32_t count = 0;
    // Starts at 1 because 0 means no profession. The valid ones are packed to the front, and
    // entries past the returned count are left untouched.
    for (uint32_t p = 1; p < CHAR_PROFESSIONS; ++p) {
        if (CrContextIsProfessionValid(context, p)) professions[count++] = p;
    }
    return count;
}

// Gives 1 rather than the flag's own bit, 2, which CrContextTestFlags would return.
uint32_t CrContextIsPvp(const CrContext* c) { return (c->m_flags & CR_FLAG_PVP) ? 1 : 0; }

uint32_t CrContextGetSlotColour(const CrContext* c, uint32_t slot) {
    ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
    // The colour last chosen, which the item may not wear yet while CrContextIsSlotBusy holds for
    // the slot.
    return c->m_slotColour[slot].colour;
}
