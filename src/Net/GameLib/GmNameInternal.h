// The name rules' per-mode validators, shared by the module's files and its tests.
#pragma once

#include <cstdint>

namespace IGmName {

// Options of a validation.
constexpr uint32_t NAME_OPTION_ONE_WORD = 0x1;     // English: no space needed
constexpr uint32_t NAME_OPTION_ANY_CASE = 0x2;     // may start in lower case; capitals may follow letters
constexpr uint32_t NAME_OPTION_WIDE_AS_ONE = 0x4;  // a wide CJK character counts once in the length
constexpr uint32_t NAME_OPTIONS_NAME = 0;
constexpr uint32_t NAME_OPTIONS_TAG = NAME_OPTION_ANY_CASE | NAME_OPTION_WIDE_AS_ONE;

// The validator of nameMode: copies src into dst (at most maxDstChars characters with the
// terminator), checks it against the limits (in characters; a wide character counts two
// unless NAME_OPTION_WIDE_AS_ONE) and the rule flags, and returns the failed rules. Fatal:
// maxDstChars or maxValidChars below 2, and rule flags that lack the mode's forcing set.
uint32_t GmNameValidateMode(uint32_t nameMode, char16_t* dst, const char16_t* src, uint32_t maxDstChars,
                            uint32_t minValidChars, uint32_t maxValidChars, uint32_t ruleFlags, uint32_t options,
                            uint32_t* vacantEnglishCount);

}  // namespace IGmName
