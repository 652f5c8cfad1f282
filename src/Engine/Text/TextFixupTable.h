// The fix-up table: the tags that templates and numbers carry in square brackets, each
// known by the StrHashI value of its name, with the language and the position in which it
// is looked up. Used by the fix-up pass only.
#pragma once

#include <cstdint>

#include "Engine/Text/TextInternal.h"

namespace IText {

// Row types.
enum FixupType : uint32_t {
    FIXUP_TYPE_BREAK,
    FIXUP_TYPE_ESCAPE,
    FIXUP_TYPE_FEMININE,
    FIXUP_TYPE_PLURAL,
    FIXUP_TYPE_MARKER,
    FIXUP_TYPE_ARTICLE,
    FIXUP_TYPE_PARTICLE,
    FIXUP_TYPES
};

// Row positions: where the tag stands relative to the word before it.
enum FixupPosition : uint32_t {
    FIXUP_POSITION_AFTER_WORD,  // directly after a word
    FIXUP_POSITION_APART,       // after anything else, or first
    FIXUP_POSITION_EITHER,
    FIXUP_POSITIONS
};

constexpr uint32_t FIXUP_LANGUAGE_ANY = 18;

// Tag hashes. The three quoted tags are named by their text up to the first double
// quote: ["text"], [pl:"text"] and [f:"text"].
constexpr uint32_t FIXUP_M = 0x0B81B762;
constexpr uint32_t FIXUP_F = 0x41CD9892;
constexpr uint32_t FIXUP_N = 0x9BB7CEB3;
constexpr uint32_t FIXUP_P = 0x9FFDDB59;
constexpr uint32_t FIXUP_PM = 0xD2D31168;
constexpr uint32_t FIXUP_PF = 0x25A194EB;
constexpr uint32_t FIXUP_PN = 0x1BFFDE88;
constexpr uint32_t FIXUP_U = 0x0EE05402;  // no article
constexpr uint32_t FIXUP_PROPER = 0x0C5AEFEC;
constexpr uint32_t FIXUP_NOSEP = 0x2F8DE7BE;
constexpr uint32_t FIXUP_PLUR = 0x48D633B8;
constexpr uint32_t FIXUP_SING = 0x9F439ECD;
// The speaker markers are fixed by their hashes; [speakerm_aewg8uf] and
// [speakerf_cb51hpn] are names that give them.
constexpr uint32_t FIXUP_SPEAKER_MASCULINE = 0x0477E01A;
constexpr uint32_t FIXUP_SPEAKER_FEMININE = 0x7E23DCAA;
constexpr uint32_t FIXUP_SEP = 0x782D2CF2;
constexpr uint32_t FIXUP_LBRACKET = 0x69D5F712;
constexpr uint32_t FIXUP_RBRACKET = 0x45FB21B0;
constexpr uint32_t FIXUP_NULL = 0x9439A742;
constexpr uint32_t FIXUP_QUOTED_PLURAL = 0xE87B47C7;
constexpr uint32_t FIXUP_PL = 0xF327AD12;
constexpr uint32_t FIXUP_FEMININE_FORM = 0x81FF8DB2;
constexpr uint32_t FIXUP_BREAK = 0xE87B47E7;
constexpr uint32_t FIXUP_AN = 0x2D1887E4;
constexpr uint32_t FIXUP_THE = 0xC067241E;
constexpr uint32_t FIXUP_S = 0x33A5EAC2;
constexpr uint32_t FIXUP_KO_EUN_NEUN = 0x46E6B73D;
constexpr uint32_t FIXUP_KO_I_GA = 0xE55CD33A;
constexpr uint32_t FIXUP_KO_EUL_REUL = 0xF29C088E;
constexpr uint32_t FIXUP_KO_GWA_WA = 0x0F42F2A2;
constexpr uint32_t FIXUP_KO_EURO_RO = 0x733972C1;
constexpr uint32_t FIXUP_UN = 0x47988080;
constexpr uint32_t FIXUP_LE = 0x9FAFBBCC;
constexpr uint32_t FIXUP_X = 0xF86832CC;
constexpr uint32_t FIXUP_AL = 0xCFDDB272;
constexpr uint32_t FIXUP_DER = 0x7A253792;
constexpr uint32_t FIXUP_DEN = 0x2BF9BD5E;
constexpr uint32_t FIXUP_DEM = 0xDBEFE72D;
constexpr uint32_t FIXUP_DES = 0x820B988D;
constexpr uint32_t FIXUP_EIN = 0xB3910700;
constexpr uint32_t FIXUP_EINEN = 0x86A175A2;
constexpr uint32_t FIXUP_EINEM = 0x16B35BF5;
constexpr uint32_t FIXUP_EINES = 0x5EAF9055;
constexpr uint32_t FIXUP_E = 0x0EE05432;
constexpr uint32_t FIXUP_EN = 0x47988030;
constexpr uint32_t FIXUP_ER = 0x7754090C;
constexpr uint32_t FIXUP_IL = 0xE7DD7DAA;
constexpr uint32_t FIXUP_A = 0x5B0236BF;
constexpr uint32_t FIXUP_I = 0x6F0D9D1D;
constexpr uint32_t FIXUP_HI = 0x6E0D3F25;
constexpr uint32_t FIXUP_UNDERSCORE = 0x37CA9163;
constexpr uint32_t FIXUP_EL = 0x66DDF346;
constexpr uint32_t FIXUP_ES = 0xAF66AC63;

// The rows (fixupData), sorted by hash.
constexpr uint32_t FIXUP_ROWS = 59;
extern const FixupRow FIXUP_DATA[FIXUP_ROWS];

}  // namespace IText
