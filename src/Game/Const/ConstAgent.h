// The tables about characters and agents: attributes (with their index by profession),
// titles, heroes, glows, NPC bangs, effects, auras, feats, streak classes, the sorted pair
// table and the presentation pairs. Read only; any thread.
#pragma once

#include <cstdint>

struct ConstAttrib;
struct ConstTitleClientData;
struct ConstHeroClientData;
struct ConstGlow;
struct ConstNpcBang;
struct ConstEffect;
struct ConstAura;
struct ConstFeat;
struct ConstStreak;
struct ConstPair;

// The row counts; as an id each means none.
constexpr uint32_t CHAR_ATTRIBS = 51;
constexpr uint32_t CHAR_TITLES = 48;
constexpr uint32_t HEROES = 38;
constexpr uint32_t EFFECTS = 2077;
constexpr uint32_t GLOWS = 11;
constexpr uint32_t NPC_BANGS = 8;
constexpr uint32_t AURAS = 44;
constexpr uint32_t FEATS = 13;
constexpr uint32_t STREAK_CLASSES = 22;
constexpr uint32_t CONST_PAIRS = 209;
constexpr uint32_t CONST_PRESENTATION_PAIRS = 10;

// Attributes: each fails "index < arrsize(s_attrib)" for CHAR_ATTRIBS or more.
uint32_t ConstAttribGetProfession(uint32_t attribute);  // 1 to 10, 11 for none
uint32_t ConstAttribGetName(uint32_t attribute);
uint32_t ConstAttribGetDescription(uint32_t attribute);
bool ConstAttribIsPrimary(uint32_t attribute);
// The attributes of a profession, one a call, in the order of the start-up index; set
// *cursor to 0 before the first call. CHAR_ATTRIBS when none is left.
uint32_t ConstAttribEnumByProfession(uint32_t profession, uint32_t* cursor);

// Rows by id; each fails "index < arrsize(<table>)" out of range.
const ConstTitleClientData* ConstTitleGetClientData(uint32_t title);
const ConstHeroClientData* ConstHeroGetClientData(uint32_t hero);
const ConstGlow* ConstGlowGet(uint32_t glow);
const ConstNpcBang* ConstNpcBangGet(uint32_t bang);
const ConstEffect* ConstEffectGet(uint32_t effect);
const ConstAura* ConstAuraGet(uint32_t aura);
const ConstFeat* ConstFeatGet(uint32_t feat);
const ConstStreak* ConstStreakGet(uint32_t streakClass);
// The rows of the pair table whose key equals `key`, one a call; set *cursor to 0 before
// the first call. Null when none is left.
const ConstPair* ConstPairFind(uint32_t key, uint32_t* cursor);
// Presentation pair 0 to 9.
void ConstPresentationGetPair(uint32_t index, uint32_t* a, uint32_t* b);

struct ConstAttrib {
    uint32_t profession;  // 1 to 10, 11: no profession
    uint32_t attribute;   // the row's own index
    uint32_t nameText;
    uint32_t descriptionText;
    uint32_t primary;  // 1: the profession's primary attribute
};

struct ConstTitleClientData {
    uint32_t title;
    uint32_t nameText;
};

struct ConstHeroClientData {
    uint32_t hero;
    uint32_t cost;  // unlock cost in points
    uint32_t file;
    uint32_t nameText;
    uint32_t secondText;
    uint32_t descriptionText;
};

struct ConstGlow {
    uint32_t id;
    uint32_t color;  // 0xRRGGBB
};

struct ConstNpcBang {
    uint32_t id;
    uint32_t files[3];
};

struct ConstEffect {
    uint32_t id;
    uint32_t file;     // the effect model
    uint32_t altFile;  // 0: none; used where the mission client asks for alternative files
    uint32_t flags;    // 0x64000000
};

struct ConstAura {
    uint32_t id;
    uint32_t file;
    uint32_t flags;  // 0x64000000
};

struct ConstFeat {
    uint32_t feat;
    uint32_t number;
    uint32_t nameText;  // TEXTSTRS: none
    uint32_t limit;     // 10, 50 or 100
};

// A weapon streak class: quads made over a streak's life, seconds a quad takes to fade from
// the start alpha, the texture's archive file (0: none) and its colour adjustment bytes.
struct ConstStreak {
    uint32_t segments;
    float fadeTime;
    uint32_t file;
    uint8_t hue;
    uint8_t saturation;
    uint8_t value;
    uint8_t startAlpha;
};

struct ConstPair {
    uint32_t key;  // 2 to 4; the table is sorted by it
    uint32_t values[4];
};
