/*
 * Renders a coded string in one forward pass: a single cursor moves over the words, and Segments
 * calls itself for nested strings. Whichever reader meets a malformed word sets bad, which ends
 * the loops, and the text gathered so far is then replaced as a whole.
 */
#include "support/FrameHarnessText.h"

#include "Engine/Text/Text.h"
#include "support/CallLog.h"

namespace {

// Nesting deeper than any text the client builds: a runaway string is bad, not a crash.
constexpr int READABLE_DEPTH_MAX = 16;

struct ReadableWalk {
    const char16_t* at;
    bool bad = false;

    bool IsParamWord(char16_t w) const { return w > WORD_VALUE_BASE && w < WORD_VALUE_BASE + TEXT_PARAM_TYPES; }

    // Digits come highest first, with WORD_BIT_MORE on all but the last: digits 3 and 5 give 3 *
    // WORD_VALUE_RADIX + 5. A sixth word makes the string bad.
    uint64_t Value() {
        uint64_t v = 0;
        for (int digits = 0;; ++digits) {
            char16_t w = *at;
            if ((w & ~WORD_BIT_MORE) < WORD_VALUE_BASE || digits > 4) {
                bad = true;
                return 0;
            }
            ++at;
            v = v * WORD_VALUE_RADIX + ((w & ~WORD_BIT_MORE) - WORD_VALUE_BASE);
            if (!(w & WORD_BIT_MORE)) return v;
        }
    }

    std::string Literal() {
        std::u16string text;
        for (; *at != TERM_INTERMEDIATE; ++at) {
            if (*at < STRING_CHAR_FIRST) {
                bad = true;
                return "";
            }
            text += *at;
        }
        ++at;
        return "\"" + CallLogUtf8(text.c_str()) + "\"";
    }

    // Segments up to the string's end (TERM_FINAL at depth 0, TERM_INTERMEDIATE inside).
    std::string Segments(int depth) {
        if (depth > READABLE_DEPTH_MAX) {
            bad = true;
            return "";
        }
        std::string out;
        for (bool first = true; !bad; first = false) {
            char16_t w = *at;
            if (w == TERM_FINAL || w == TERM_INTERMEDIATE) {
                // An end mark of the wrong kind for the depth is bad; a string that is only
                // TERM_FINAL gives empty text.
                if ((w == TERM_FINAL) != (depth == 0)) bad = true;
                ++at;
                return out;
            }
            if (!first) out += "+";
            if (w == CONCAT_LITERAL) {
                ++at;
                out += Literal();
                continue;
            }
            if (w == CONCAT_CODED) ++at;
            out += std::to_string(Value());
            // Only a value of two or more words is taken as the key, since its first word must
            // carry the bit.
            if (!bad && (*at & WORD_BIT_MORE)) Value();  // the string key: not shown
            out += "{";
            // A word not above CONCAT_LITERAL ends the parameters and is left for the outer loop.
            for (bool firstParam = true; !bad && *at > CONCAT_LITERAL; firstParam = false) {
                if (!IsParamWord(*at)) {
                    bad = true;
                    break;
                }
                uint32_t type = *at++ - WORD_VALUE_BASE;
                if (!firstParam) out += ",";
                // Both string readers step past their own end mark, so the cursor is then at the
                // next parameter.
                if (type >= TEXT_PARAM_CODED1 && type <= TEXT_PARAM_CODED3) out += Segments(depth + 1);
                else if (type >= TEXT_PARAM_STR1 && type <= TEXT_PARAM_STR3) out += Literal();
                else out += std::to_string(Value());
            }
            out += "}";
        }
        return out;
    }
};

}  // namespace

std::string FrameTestReadableText(const char16_t* coded) {
    ReadableWalk walk{coded};
    std::string out = walk.Segments(0);
    return walk.bad ? "<bad>" : out;
}
