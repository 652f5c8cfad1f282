// The per-mode name validators. Each character gets a class, and each class may follow
// only certain classes: that is how "words start with a capital" and "no double spaces"
// are checked in one pass. English and Korean use Latin letters, digits and (Korean)
// Hangul; the CJK modes add their ideographs and kana, which are wide.
#include "Base/Rtl/Char.h"
#include "Base/Rtl/Err.h"
#include "Net/GameLib/GmName.h"
#include "Net/GameLib/GmNameInternal.h"

namespace {

// Each class is a single bit, so a set of classes is a mask and membership is one AND.
enum NameClass : uint32_t {
    NAME_CLASS_OTHER = 0x01,   // refused in every mode
    NAME_CLASS_SPACE = 0x02,   // U+0020
    NAME_CLASS_LOWER = 0x04,   // a-z
    NAME_CLASS_UPPER = 0x08,   // A-Z
    NAME_CLASS_DIGIT = 0x10,   // 0-9
    NAME_CLASS_NATIVE = 0x20,  // Hangul (Korean); the mode's ideographs and kana (CJK, wide)
};

constexpr char16_t KATAKANA_MIDDLE_DOT = 0x30FB;
constexpr char16_t KATAKANA_PROLONGED_MARK = 0x30FC;
constexpr char16_t NAME_MARK = '#';

// True for any value but English and Korean, even one out of range; the validator therefore runs
// GmNameCheckRuleFlags, which stops unknown modes, before it calls this.
bool GmNameIsCjkMode(uint32_t nameMode) { return nameMode != NAME_MODE_ENGLISH && nameMode != NAME_MODE_KOREAN; }

// Returns exactly one class bit. The ASCII tests come before the mode switch, so spaces, Latin
// letters and digits class alike in every mode.
uint32_t GmNameClassify(uint32_t nameMode, char16_t ch) {
    if (ch == ' ') return NAME_CLASS_SPACE;
    if (ch >= 'a' && ch <= 'z') return NAME_CLASS_LOWER;
    if (ch >= 'A' && ch <= 'Z') return NAME_CLASS_UPPER;
    if (ch >= '0' && ch <= '9') return NAME_CLASS_DIGIT;
    switch (nameMode) {
        case NAME_MODE_KOREAN:
            // Precomposed syllables only; a single jamo falls through to OTHER.
            if (ch >= 0xAC00 && ch <= 0xD7A3) return NAME_CLASS_NATIVE;
            break;
        case NAME_MODE_CHINESE_SIMPLIFIED:
            if (CharCjkClass(ch) & CHAR_CJK_SIMPLIFIED) return NAME_CLASS_NATIVE;
            break;
        case NAME_MODE_CHINESE_TRADITIONAL:
            if (CharCjkClass(ch) & CHAR_CJK_TRADITIONAL) return NAME_CLASS_NATIVE;
            break;
        case NAME_MODE_JAPANESE:
            if (CharCjkClass(ch) & CHAR_CJK_JAPANESE) return NAME_CLASS_NATIVE;
            if (ch >= 0x3041 && ch <= 0x3094) return NAME_CLASS_NATIVE;  // hiragana
            if (ch >= 0x30A1 && ch <= 0x30FA) return NAME_CLASS_NATIVE;  // katakana
            // Both marks lie just past the katakana range above, so they are tested singly.
            if (ch == KATAKANA_MIDDLE_DOT || ch == KATAKANA_PROLONGED_MARK) return NAME_CLASS_NATIVE;
            break;
    }
    return NAME_CLASS_OTHER;
}

// The classes a letter or space may follow.
uint32_t GmNameMayFollow(uint32_t nameMode, uint32_t nameClass, uint32_t options) {
    bool anyCase = (options & IGmName::NAME_OPTION_ANY_CASE) != 0;
    switch (nameClass) {
        case NAME_CLASS_SPACE: return ~(uint32_t)NAME_CLASS_SPACE;
        // SPACE is missing from these sets, which is what forces a word to begin with a capital.
        case NAME_CLASS_LOWER:
            // In English a digit is replaced and so follows as "other".
            if (nameMode == NAME_MODE_ENGLISH) return NAME_CLASS_OTHER | NAME_CLASS_LOWER | NAME_CLASS_UPPER;
            return NAME_CLASS_OTHER | NAME_CLASS_LOWER | NAME_CLASS_UPPER | NAME_CLASS_NATIVE |
                   (nameMode == NAME_MODE_KOREAN ? (uint32_t)NAME_CLASS_DIGIT : 0u);
        case NAME_CLASS_UPPER: {
            // Unless any case is allowed, a capital cannot follow a letter: English "McCoy"
            // becomes "Mc#oy". DIGIT is never added, so the 'A' of a Korean "1A" is refused too.
            uint32_t after = NAME_CLASS_OTHER | NAME_CLASS_SPACE;
            if (anyCase) after |= NAME_CLASS_LOWER | NAME_CLASS_UPPER;
            if (nameMode == NAME_MODE_KOREAN && anyCase) after |= NAME_CLASS_NATIVE;
            if (GmNameIsCjkMode(nameMode)) after |= NAME_CLASS_NATIVE;
            return after;
        }
        default: return ~0u;  // Hangul, ideographs and kana follow anything
    }
}

// The classes a valid name of the mode may consist of.
uint32_t GmNameLetterMask(uint32_t nameMode) {
    // Digits are left out for English and the CJK modes, and spaces for the CJK modes, because the
    // validator always fails those.
    switch (nameMode) {
        case NAME_MODE_ENGLISH: return NAME_CLASS_SPACE | NAME_CLASS_LOWER | NAME_CLASS_UPPER;
        case NAME_MODE_KOREAN:
            return NAME_CLASS_SPACE | NAME_CLASS_LOWER | NAME_CLASS_UPPER | NAME_CLASS_DIGIT | NAME_CLASS_NATIVE;
        default: return NAME_CLASS_LOWER | NAME_CLASS_UPPER | NAME_CLASS_NATIVE;
    }
}

// Stops a caller whose rules are weaker than the validator's fixed behaviour. The forcing sets
// need every bit: 0x33 is maximum, minimum, no foreign characters and no digits, and 0x73 adds no
// spaces. Korean is satisfied by any one of its three flags.
void GmNameCheckRuleFlags(uint32_t nameMode, uint32_t ruleFlags) {
    switch (nameMode) {
        case NAME_MODE_ENGLISH:
            ASSERT((ruleFlags & NAME_RULE_FLAGS_ENGLISH_FORCE) == NAME_RULE_FLAGS_ENGLISH_FORCE);
            break;
        case NAME_MODE_CHINESE_SIMPLIFIED:
            ASSERT((ruleFlags & NAME_RULE_FLAGS_CHS_FORCE) == NAME_RULE_FLAGS_CHS_FORCE);
            break;
        case NAME_MODE_CHINESE_TRADITIONAL:
            ASSERT((ruleFlags & NAME_RULE_FLAGS_CHT_FORCE) == NAME_RULE_FLAGS_CHT_FORCE);
            break;
        case NAME_MODE_JAPANESE: ASSERT((ruleFlags & NAME_RULE_FLAGS_JPN_FORCE) == NAME_RULE_FLAGS_JPN_FORCE); break;
        case NAME_MODE_KOREAN:
            ASSERT(ruleFlags &
                   (NAME_RULE_FLAG_MAXIMUM_CHARS | NAME_RULE_FLAG_MINIMUM_CHARS | NAME_RULE_FLAG_NO_FOREIGN_CHARS));
            break;
        default: FATAL_SWITCH(nameMode);
    }
}

}  // namespace

// One pass copies, classifies, counts and marks each character, comparing its class with that of
// the character before it. Checks that need the whole text, such as length, a trailing space or a
// required script, follow the loop. Failures accumulate in one mask, so a name can report several
// at once.
uint32_t IGmName::GmNameValidateMode(uint32_t nameMode, char16_t* dst, const char16_t* src, uint32_t maxDstChars,
                                     uint32_t minValidChars, uint32_t maxValidChars, uint32_t ruleFlags,
                                     uint32_t options, uint32_t* vacantEnglishCount) {
    // Keeps maxDstChars - 1 from wrapping and leaves room for at least one character before the
    // terminator.
    ASSERT(1 < maxDstChars);
    ASSERT(1 < maxValidChars);
    GmNameCheckRuleFlags(nameMode, ruleFlags);
    const bool english = nameMode == NAME_MODE_ENGLISH;
    const bool cjk = GmNameIsCjkMode(nameMode);

    uint32_t failed = 0;
    uint32_t allFlags = 0;
    uint32_t length = 0;
    uint32_t vacant = maxValidChars;
    // The start of the text counts as following a space, so a leading space or lower-case letter
    // fails. With any case allowed it counts as OTHER, which every class may follow.
    uint32_t prev = (options & NAME_OPTION_ANY_CASE) ? NAME_CLASS_OTHER : NAME_CLASS_SPACE;
    // maxDstChars doubles as "not reached", since no index in the loop gets that high.
    uint32_t firstBeyond = maxDstChars;  // the first character past the maximum length
    bool hasSpace = false;
    char16_t last = 0;
    uint32_t i = 0;
    // Reads src[i] before writing dst[i], so dst may be src.
    for (; i < maxDstChars - 1 && src[i]; ++i) {
        char16_t ch = src[i];
        last = ch;
        dst[i] = ch;
        uint32_t nameClass = GmNameClassify(nameMode, ch);
        allFlags |= nameClass;
        bool wide = cjk && nameClass == NAME_CLASS_NATIVE;
        length += wide && !(options & NAME_OPTION_WIDE_AS_ONE) ? 2 : 1;
        // The vacancy charges two for a wide character even when the length counts it as one, and
        // stops at 0 instead of wrapping.
        uint32_t cost = wide ? 2 : 1;
        vacant = vacant > cost ? vacant - cost : 0;
        // Only the first crossing is kept. With a maximum of 5, a wide character that takes the
        // length from 4 to 6 is itself the first one beyond.
        if (length > maxValidChars && firstBeyond == maxDstChars) firstBeyond = i;

        uint32_t follows = nameClass;  // the class the next character sees
        switch (nameClass) {
            case NAME_CLASS_OTHER:
                dst[i] = NAME_MARK;
                failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
                break;
            case NAME_CLASS_DIGIT:
                if (english || cjk) {
                    dst[i] = NAME_MARK;
                    failed |= NAME_RULE_FLAG_NO_DIGITS;
                    // The digit is already reported, so the next letter sees OTHER. In "A1b" only
                    // the digit is marked; as DIGIT it would make 'b' a sequence error as well.
                    follows = NAME_CLASS_OTHER;
                } else if (ruleFlags & NAME_RULE_FLAG_NO_DIGITS) {
                    dst[i] = NAME_MARK;
                    failed |= NAME_RULE_FLAG_NO_DIGITS;
                }
                break;
            case NAME_CLASS_SPACE:
                hasSpace = true;
                if (cjk || (ruleFlags & NAME_RULE_FLAG_NO_SPACES)) {
                    dst[i] = NAME_MARK;
                    failed |= NAME_RULE_FLAG_NO_SPACES;
                    // Skips the sequence check, but the next character still sees SPACE, so a
                    // lower-case letter after a refused space is marked too.
                    break;
                }
                [[fallthrough]];
            default: {
                // prev holds one class bit. A character refused here keeps its own class for its
                // successor, so one bad capital does not spoil the letters after it.
                bool sequenceError = !(GmNameMayFollow(nameMode, nameClass, options) & prev);
                // The marks that lengthen or join kana stand only after kana or ideographs.
                if ((ch == KATAKANA_MIDDLE_DOT || ch == KATAKANA_PROLONGED_MARK) && prev != NAME_CLASS_NATIVE)
                    sequenceError = true;
                if (sequenceError) {
                    dst[i] = NAME_MARK;
                    failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
                }
                break;
            }
        }
        prev = follows;
    }
    // Must be read before the terminator is written: when dst is src, that write would hide the
    // rest of the text.
    const bool cut = src[i] != 0;
    dst[i] = 0;

    // An empty name fails whatever the rule flags say, which also keeps it from the assertions
    // below, where allFlags would be 0.
    if (!i) failed |= english ? NAME_RULE_FLAG_TWO_WORDS : NAME_RULE_FLAG_REQUIRE_NATIVE;
    if ((ruleFlags & NAME_RULE_FLAG_MINIMUM_CHARS) && length < minValidChars) failed |= NAME_RULE_FLAG_MINIMUM_CHARS;
    if ((ruleFlags & NAME_RULE_FLAG_MAXIMUM_CHARS) && length > maxValidChars) failed |= NAME_RULE_FLAG_MAXIMUM_CHARS;
    if (!cjk && !(ruleFlags & NAME_RULE_FLAG_NO_SPACES)) {
        // last is the source character, not its mark, and stays 0 for empty text, so i - 1 is a
        // valid index here.
        if (last == ' ') {
            dst[i - 1] = NAME_MARK;
            failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
        }
        if (english && !(options & NAME_OPTION_ONE_WORD) && !hasSpace) failed |= NAME_RULE_FLAG_TWO_WORDS;
    }
    // The middle dot joins two parts and so cannot end a name; the prolonged mark can.
    if (nameMode == NAME_MODE_JAPANESE && (last == ' ' || last == KATAKANA_MIDDLE_DOT)) {
        dst[i - 1] = NAME_MARK;
        failed |= NAME_RULE_FLAG_NO_FOREIGN_CHARS;
    }
    if (!english && (ruleFlags & NAME_RULE_FLAG_REQUIRE_NATIVE) && !(allFlags & NAME_CLASS_NATIVE))
        failed |= NAME_RULE_FLAG_REQUIRE_NATIVE;
    // Cross-checks the loop: a name without failures may hold only classes the mode accepts. A
    // mismatch is a programming error, not bad input.
    if (!failed) {
        uint32_t mask = GmNameLetterMask(nameMode);
        ASSERT_TEXT(!(allFlags & ~mask), "! (allFlags & ~MASK)");
        ASSERT_TEXT(allFlags & mask, "allFlags & MASK");
    }
    // A cut name fails even when the maximum rule is not set.
    if (cut) failed |= NAME_RULE_FLAG_MAXIMUM_CHARS;
    // Marks the excess: with a maximum of 5, "Abcdefg" becomes "Abcde##". If the text was cut
    // before passing the maximum, firstBeyond is still maxDstChars and nothing is marked.
    if (failed & NAME_RULE_FLAG_MAXIMUM_CHARS)
        for (uint32_t j = firstBeyond; j < i; ++j) dst[j] = NAME_MARK;
    *vacantEnglishCount = vacant;
    return failed;
}
