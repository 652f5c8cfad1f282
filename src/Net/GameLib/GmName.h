// The name rules that client and server apply alike: which character, guild and tag names
// each name mode accepts, how a typed name is normalised, and whether an e-mail address is
// well formed. Validators never reject silently: they copy the input, replace every
// offending character with '#', and report the failed rules so that the interface can
// point at the problem. Input may come from players or the network; no input ends the
// process. Tables and locals only: any thread.
#pragma once

#include <cstdint>

// --- Normalising -------------------------------------------------------------------------

// In place: blanks (space and characters 9 to 13) are removed at both ends and each run
// between words becomes one space; each word's first character is upper-cased and the
// rest lower-cased (ASCII letters only). GM_RESULT_INCOMPLETE when fewer than 2
// characters other than blanks remain, else 0. Fatal: a null name ("name").
uint32_t GmNameNormalize(char16_t* name);

// --- Names, guild names and tags ---------------------------------------------------------

// Copies src into dst (at most cchMaxDst characters with the terminator), every offending
// character replaced with '#', checked by the rules of nameMode for that kind of name.
// *failedRuleFlags receives the failed rules (NAME_RULE_FLAG_* bits, 0 when the name is
// valid), *vacantEnglishCount the characters still free (a wide CJK character takes two).
// A name that does not end inside dst fails NAME_RULE_FLAG_MAXIMUM_CHARS and is cut.
// Fatal: null arguments, cchMaxDst below 2, nameMode from NAME_MODES on.
void GmNameValidateCharacter(char16_t* dst, const char16_t* src, uint32_t cchMaxDst, uint32_t nameMode,
                             uint32_t* failedRuleFlags, uint32_t* vacantEnglishCount);
void GmNameValidateGuild(char16_t* dst, const char16_t* src, uint32_t cchMaxDst, uint32_t nameMode,
                         uint32_t* failedRuleFlags, uint32_t* vacantEnglishCount);
void GmNameValidateTag(char16_t* dst, const char16_t* src, uint32_t cchMaxDst, uint32_t nameMode,
                       uint32_t* failedRuleFlags, uint32_t* vacantEnglishCount);

// The rules of a mode: character and guild names (0 for a mode from NAME_MODES on), tags.
uint32_t GmNameGetRuleFlags(uint32_t nameMode);
uint32_t GmTagGetRuleFlags(uint32_t nameMode);
// Length limits in characters; a mode from NAME_MODES on gives 0 and 0. Fatal: null
// outputs ("cchMin", "cchMax").
void GmNameGetCharLimits(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax);
void GmGuildNameGetCharLimits(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax);
void GmTagGetCharLimits(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax);

// The name modes a territory offers, preferred first (a territory outside 0 to 6 counts as
// 0): GmNameGetModes with English as the fallback, GmNameGetModes2 without it. Fatal: a
// null count ("nameModeCount").
const uint32_t* GmNameGetModes(int32_t territory, uint32_t* nameModeCount);
const uint32_t* GmNameGetModes2(int32_t territory, uint32_t* nameModeCount);

// --- E-mail addresses and passwords ------------------------------------------------------

// Checks an 8-bit address, widened and lower-cased, against "*@*.*" ("*@*" with
// GM_EMAIL_FLAG_NO_DOT) and copies it into dst (at most cchMaxDst characters with the
// terminator), offending characters replaced with '#'. Returns 0, GM_RESULT_INCOMPLETE,
// GM_RESULT_INVALID_CHARS or GM_RESULT_TOO_LONG (the text did not end inside dst; dst is
// cut). Fatal: cchMaxDst 0 ("cchMaxDst").
uint32_t GmNameValidateEmail(char16_t* dst, const char* src, uint32_t cchMaxDst, uint32_t flags);

// Whether a password is long enough: more than 6 characters.
bool GmPasswordIsLongEnough(const char16_t* text);

// --- Credential digests ------------------------------------------------------------------

// SHA-1 (CryptHash's digest form) over the UTF-16 code units, little-endian and without
// terminators, of the password (at most 100 characters) and then of the login name (at
// most 63 characters, 'A'-'Z' lower-cased). Fatal: null arguments.
void GmCredentialDigest(const char16_t* loginName, const char16_t* password, uint8_t digest[20]);
// SHA-1 over {u32 salt, u32 challenge, 20-byte digest}: what proves the digest to a server
// that sent the challenge, without the digest itself crossing the network.
void GmCredentialProof(uint32_t salt, uint32_t challenge, const uint8_t digest[20], uint8_t proof[20]);

// --- Constants ---------------------------------------------------------------------------

enum NameMode : uint32_t {
    NAME_MODE_CHINESE_SIMPLIFIED,
    NAME_MODE_CHINESE_TRADITIONAL,
    NAME_MODE_ENGLISH,
    NAME_MODE_JAPANESE,
    NAME_MODE_KOREAN,
    NAME_MODES
};

// Rules of a mode; the failed-rule flags use the same bits.
constexpr uint32_t NAME_RULE_FLAG_MAXIMUM_CHARS = 0x01;     // longer than the maximum or the output
constexpr uint32_t NAME_RULE_FLAG_MINIMUM_CHARS = 0x02;     // shorter than the minimum
constexpr uint32_t NAME_RULE_FLAG_REQUIRE_NATIVE = 0x04;    // no native-script character
constexpr uint32_t NAME_RULE_FLAG_TWO_WORDS = 0x08;         // English: no space, or empty
constexpr uint32_t NAME_RULE_FLAG_NO_FOREIGN_CHARS = 0x10;  // a character or sequence the mode refuses
constexpr uint32_t NAME_RULE_FLAG_NO_DIGITS = 0x20;
constexpr uint32_t NAME_RULE_FLAG_NO_SPACES = 0x40;
// What each mode's validator requires of its rules.
constexpr uint32_t NAME_RULE_FLAGS_ENGLISH_FORCE = 0x33;
constexpr uint32_t NAME_RULE_FLAGS_CHS_FORCE = 0x73;
constexpr uint32_t NAME_RULE_FLAGS_CHT_FORCE = 0x73;
constexpr uint32_t NAME_RULE_FLAGS_JPN_FORCE = 0x73;

// GmNameValidateEmail flags.
constexpr uint32_t GM_EMAIL_FLAG_NO_DOT = 0x2;      // the domain needs no '.'
constexpr uint32_t GM_EMAIL_FLAG_SEPARATORS = 0x4;  // also ';' and '\' (which counts as '@')

// Results.
constexpr uint32_t GM_RESULT_INCOMPLETE = 27;
constexpr uint32_t GM_RESULT_INVALID_CHARS = 28;
constexpr uint32_t GM_RESULT_TOO_LONG = 30;
