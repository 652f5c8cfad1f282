// The choice mapping of character creation: how many choices an appearance property offers for
// a race, sex and profession, which stored value each choice stands for and back, and the
// random appearance and starting colour a new creation begins with.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Rand.h"
#include "Game/Char/CharData.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"

namespace {

// The shared data's starting-colour list, up to its end mark (item colour 0).
constexpr uint32_t MAX_COLOR_ROWS = 64;

// The appearance counts the shared data gives for races 0..2 and professions 1..10; a
// profession of 0 (none) offers nothing.
uint32_t AppearanceCount(uint32_t property, uint32_t race, uint32_t profession, uint32_t sex) {
    // Out-of-range arguments give 0 here, before the lookup sees them. Profession comes before sex
    // in this parameter list but after it in ColourRows; all are uint32_t, so a swapped call would
    // still compile.
    if (!profession || profession >= CHAR_PROFESSIONS || race >= CR_RACES || sex >= CR_SEXES) return 0;
    return ConstCharGetAppearanceCount(property, race, profession, sex);
}

// Points `rows` at the hair table for hair colour and at the skin table for any other property.
// Unlike AppearanceCount it lets profession 0 through to the tables. On out-of-range input `rows`
// is left untouched, so a caller must go by the returned count.
uint32_t ColourRows(uint32_t property, uint32_t race, uint32_t sex, uint32_t profession, const ConstColorCompact** rows) {
    uint32_t count = 0;
    if (race >= CR_RACES || sex >= CR_SEXES || profession >= CHAR_PROFESSIONS) return 0;
    *rows = property == CHAR_APPEARANCE_HAIR_COLOR ? ConstColorHairGetTable(race, sex, profession, &count)
                                                   : ConstColorSkinGetTable(race, sex, profession, &count);
    // A missing table counts as empty, whatever `count` holds by then.
    return *rows ? count : 0;
}

// The rows a random appearance may take: bit 0 of a row's first byte.
uint32_t RandomCandidates(uint32_t property, uint32_t race, uint32_t sex, uint32_t profession, uint32_t* out) {
    const ConstColorCompact* rows = nullptr;
    uint32_t count = ColourRows(property, race, sex, profession, &rows);
    uint32_t n = 0;
    // The cap on `n` keeps the writes inside the callers' arrays, which have room for
    // MAX_COLOR_ROWS entries.
    for (uint32_t i = 0; i < count && n < MAX_COLOR_ROWS; ++i) {
        // Keeps the row's index, not its colour, since the index is the choice that
        // CrChoiceToValue takes later. Rows whose first bytes are 1, 2 and 3 put 0 and 2 into
        // `out` and return 2.
        if (rows[i].b[0] & 1) out[n++] = i;
    }
    return n;
}

}  // namespace

uint32_t CrAppearanceSetField(uint32_t word, uint32_t property, uint32_t value) {
    // Packing all ones yields the property's mask, which clears the old field before the new one
    // goes in. For a field in bits 4..7, the word 0xABC and the value 5 would give 0xA5C.
    return (word & ~CharDataAppearancePack(property, 0xFFFFFFFFu)) | CharDataAppearancePack(property, value);
}

uint32_t CrChoiceCount(uint32_t race, uint32_t sex, uint32_t profession, uint32_t property) {
    const ConstColorCompact* rows = nullptr;
    switch (property) {
    case CHAR_APPEARANCE_FACE:
    case CHAR_APPEARANCE_HAIR_STYLE:
        return AppearanceCount(property, race, profession, sex);
    case CHAR_APPEARANCE_HAIR_COLOR:
    case CHAR_APPEARANCE_SKIN_COLOR:
        return ColourRows(property, race, sex, profession, &rows);
    default:
        return 0;
    }
}

uint32_t CrChoiceToValue(uint32_t property, uint32_t choice, uint32_t race, uint32_t sex, uint32_t profession) {
    uint32_t value = choice, chapter = race;
    // For race 0 choice and value are the same number. A profession without a mapping also hands
    // the choice back, which agrees with CrValueToChoice finding no choices for it.
    if (race == 0 || !profession || profession >= CHAR_PROFESSIONS) return choice;
    switch (property) {
    case CHAR_APPEARANCE_HAIR_STYLE:
        // `chapter` goes in preset to the race; what it holds after the call is not used.
        ConstCharMenuToValueP2(choice, profession, &value, &chapter, sex);
        return value;
    case CHAR_APPEARANCE_HAIR_COLOR:
        ConstCharMenuToValueP1(choice, profession, &value, &chapter);
        return value;
    case CHAR_APPEARANCE_SKIN_COLOR:
        ConstCharMenuToValueP7(choice, profession, &value, &chapter);
        return value;
    // With 5 faces for race 0 and 4 for race 1, choice 2 of race 2 becomes 2 + 5 + 4 = 11.
    case CHAR_APPEARANCE_FACE:
        // Faces of all races are numbered in one row: each race's after those before it.
        for (uint32_t before = 0; before < race; ++before) value += AppearanceCount(property, before, profession, sex);
        return value;
    default:
        return choice;
    }
}

uint32_t CrValueToChoice(uint32_t property, uint32_t value, uint32_t race, uint32_t sex, uint32_t profession) {
    if (race == 0) return value;
    switch (property) {
    case CHAR_APPEARANCE_HAIR_STYLE:
    case CHAR_APPEARANCE_HAIR_COLOR:
    case CHAR_APPEARANCE_SKIN_COLOR: {
        uint32_t count = AppearanceCount(property, race, profession, sex);
        // Inverts the mapping by trying each choice in turn, so the lowest one wins if two share a
        // value. A value that no choice gives is returned as it came, which a caller cannot tell
        // from a found choice.
        for (uint32_t choice = 0; choice < count; ++choice) {
            if (CrChoiceToValue(property, choice, race, sex, profession) == value) return choice;
        }
        return value;
    }
    case CHAR_APPEARANCE_FACE: {
        uint32_t first = 0;
        for (uint32_t before = 0; before < race; ++before) first += AppearanceCount(property, before, profession, sex);
        uint32_t count = AppearanceCount(property, race, profession, sex);
        // With 9 faces before this race and 4 of its own, value 11 gives choice 2, while 8 and 13
        // belong to other races and come back unchanged.
        return value >= first && value - first < count ? value - first : value;
    }
    default:
        return value;
    }
}

uint32_t CrContextRandomAppearance(uint32_t race, uint32_t sex, uint32_t profession) {
    uint32_t faces = CrChoiceCount(race, sex, profession, CHAR_APPEARANCE_FACE);
    uint32_t styles = CrChoiceCount(race, sex, profession, CHAR_APPEARANCE_HAIR_STYLE);
    uint32_t hair[MAX_COLOR_ROWS], skin[MAX_COLOR_ROWS];
    uint32_t hairCount = RandomCandidates(CHAR_APPEARANCE_HAIR_COLOR, race, sex, profession, hair);
    uint32_t skinCount = RandomCandidates(CHAR_APPEARANCE_SKIN_COLOR, race, sex, profession, skin);
    // An empty list would make a remainder below divide by zero, so the whole word becomes 0
    // instead. Profession 0 ends here, having no faces.
    if (!faces || !styles || !hairCount || !skinCount) return 0;
    uint32_t face = CrChoiceToValue(CHAR_APPEARANCE_FACE, RandUnsigned() % faces, race, sex, profession);
    uint32_t style = CrChoiceToValue(CHAR_APPEARANCE_HAIR_STYLE, RandUnsigned() % styles, race, sex, profession);
    uint32_t hairColour =
        CrChoiceToValue(CHAR_APPEARANCE_HAIR_COLOR, hair[RandUnsigned() % hairCount], race, sex, profession);
    uint32_t skinColour =
        CrChoiceToValue(CHAR_APPEARANCE_SKIN_COLOR, skin[RandUnsigned() % skinCount], race, sex, profession);
    // Gives -8..7 in unsigned arithmetic: a draw of 3 becomes 0xFFFFFFFB, which is -5 to the
    // signed height field.
    uint32_t height = (RandUnsigned() & 15) - 8;
    return CharDataAppearancePack(CHAR_APPEARANCE_HEIGHT, height) | CharDataAppearancePack(CHAR_APPEARANCE_SKIN_COLOR, skinColour) |
           CharDataAppearancePack(CHAR_APPEARANCE_HAIR_COLOR, hairColour) |
           CharDataAppearancePack(CHAR_APPEARANCE_HAIR_STYLE, style) | CharDataAppearancePack(CHAR_APPEARANCE_FACE, face) |
           CharDataAppearancePack(CHAR_APPEARANCE_RACE, race) | CharDataAppearancePack(CHAR_APPEARANCE_PROFESSION, profession) |
           CharDataAppearancePack(CHAR_APPEARANCE_SEX, sex);
}

uint32_t CrItemColorRandom() {
    uint32_t count = 0;
    while (ConstStartColorGet(count)) ++count;
    // The count stops at the end mark, so the mark is not among the rows drawn: the list 7, 9, 0
    // gives a count of 2 and index 0 or 1.
    return ConstStartColorGet(RandUnsigned() % count);
}
