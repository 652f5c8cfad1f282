/*
 * Copies a chat line in one pass and masks what the region's bit masks do not allow. Each
 * character is classed by range; CJK ideographs are then judged by their class bits, the others by
 * the bit of their range. Failure flags add up over the line, so one call can report several.
 */
#include "Net/GameLib/GmChatText.h"

#include "Base/Rtl/Char.h"
#include "Base/Rtl/Err.h"

namespace {

struct RegionMasks {
    uint32_t ranges;  // bit r allows character range r (CHAR_RANGE_*)
    uint32_t cjk;     // CJK class bits (CHAR_CJK_*) whose ideographs are allowed
};

// By region; the last row allows everything.
constexpr RegionMasks REGION_MASKS[] = {
    {0x1E, 0},       {0x17C76, 0x03}, {0x1E, 0},       {0x16A76, 0x10},
    {0x1E9FE, 0x0C}, {0x16856, 0xC0}, {0x16856, 0xC0}, {0xFFFFFFFF, 0xFFFFFFFF},
};
constexpr RegionMasks NO_REGION = {0, 0};
constexpr RegionMasks UNRESTRICTED = {0xFFFFFFFF, 0xFFFFFFFF};

constexpr char16_t CHAT_MARK = '#';

}  // namespace

uint32_t GmChatTextValidate(char16_t* dst, const char16_t* src, uint32_t maxDstChars, uint32_t region,
                            bool unrestricted, uint32_t* failureFlags) {
    ASSERT(dst);
    ASSERT(maxDstChars);
    ASSERT(src);
    ASSERT(failureFlags);
    *failureFlags = 0;
    RegionMasks masks = unrestricted ? UNRESTRICTED : region < arrsize(REGION_MASKS) ? REGION_MASKS[region] : NO_REGION;
    // Chat repeats characters (letters of one script, runs of one sign): remember the last.
    char16_t cachedChar = 0;
    // The loop stops at character 0, so this starting pair never matches and the first character
    // is always classified.
    int32_t cachedRange = CHAR_RANGE_CONTROL;
    uint32_t i = 0;
    for (; i < maxDstChars && src[i]; ++i) {
        char16_t ch = src[i];
        dst[i] = ch;
        if (ch != cachedChar) {
            cachedChar = ch;
            cachedRange = CharGetRange(ch);
        }
        bool allowed;
        if (cachedRange <= CHAR_RANGE_CONTROL) {
            dst[i] = CHAT_MARK;
            *failureFlags |= CHAT_FAILURE_INVALID_CHAR;
            continue;
        } else if (cachedRange == CHAR_RANGE_CJK_IDEOGRAPHS) {
            allowed = (masks.cjk & CharCjkClass(ch)) != 0;
        } else {
            // With the mask 0x1E, for example, ranges 1 to 4 pass.
            allowed = (masks.ranges >> cachedRange) & 1;
        }
        if (!allowed) {
            dst[i] = CHAT_MARK;
            *failureFlags |= CHAT_FAILURE_REGION;
        }
    }
    // The terminator needs a place: with maxDstChars 4, "abc" fits but "abcd" becomes "abc". Flags
    // raised by the overwritten character stay set.
    if (i == maxDstChars) {
        dst[i - 1] = 0;
        *failureFlags |= CHAT_FAILURE_TOO_LONG;
    } else {
        dst[i] = 0;
    }
    return *failureFlags ? GM_RESULT_CHAT_TEXT_INVALID : 0;
}
