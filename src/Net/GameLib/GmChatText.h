// Which characters a chat line may carry in each region, the rule client and server apply
// alike. The validator never rejects silently: it copies the line, replaces every refused
// character with '#', and reports why. Tables only: any thread.
#pragma once

#include <cstdint>

// Copies src into dst (at most maxDstChars characters with the terminator): a character of
// no script range or a control character becomes '#' (CHAT_FAILURE_INVALID_CHAR), one whose
// range (for CJK ideographs: whose character sets) the region does not allow becomes '#'
// (CHAT_FAILURE_REGION); a line that does not end inside dst is cut (CHAT_FAILURE_TOO_LONG).
// Regions 0 to 7; any other region allows no range. Unrestricted callers allow every range
// whatever the region. Returns GM_RESULT_CHAT_TEXT_INVALID when any failure flag is set,
// else 0. Fatal: null dst, src or failureFlags, maxDstChars 0.
uint32_t GmChatTextValidate(char16_t* dst, const char16_t* src, uint32_t maxDstChars, uint32_t region,
                            bool unrestricted, uint32_t* failureFlags);

constexpr uint32_t CHAT_FAILURE_TOO_LONG = 0x01;
constexpr uint32_t CHAT_FAILURE_INVALID_CHAR = 0x02;
constexpr uint32_t CHAT_FAILURE_REGION = 0x08;

constexpr uint32_t GM_RESULT_CHAT_TEXT_INVALID = 138;
