// E-mail addresses, checked against a pattern of parts: "*@*.*" is a part ended by '@', a
// part ended by '.' and a last part. A part may not be empty, and no separator may follow
// another.
#include "Base/Rtl/Char.h"
#include "Base/Rtl/Err.h"
#include "Net/GameLib/GmName.h"

namespace {

constexpr const char* EMAIL_PATTERN = "*@*.*";
constexpr const char* EMAIL_PATTERN_NO_DOT = "*@*";
constexpr char16_t EMAIL_MARK = '#';

bool ValidateEmailChar(char16_t ch, uint32_t flags) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
    if (ch == '+' || ch == '-' || ch == '.' || ch == '@' || ch == '_') return true;
    return (flags & GM_EMAIL_FLAG_SEPARATORS) && (ch == ';' || ch == '\\');
}

}  // namespace

uint32_t GmNameValidateEmail(char16_t* dst, const char* src, uint32_t cchMaxDst, uint32_t flags) {
    ASSERT(cchMaxDst);
    ASSERT(dst);
    ASSERT(src);
    // Each state is a '*' followed by the character that ends its part (0: the last part).
    const char* state = (flags & GM_EMAIL_FLAG_NO_DOT) ? EMAIL_PATTERN_NO_DOT : EMAIL_PATTERN;
    ASSERT(!ValidateEmailChar(*state, 0));
    uint32_t result = 0;
    uint32_t partChars = 0;
    bool pastAt = false;
    char16_t prevRole = 0;
    uint32_t i = 0;
    for (; i < cchMaxDst - 1 && src[i]; ++i) {
        char16_t ch = CharToLowerAscii((unsigned char)src[i]);
        dst[i] = ch;
        char16_t role = (flags & GM_EMAIL_FLAG_SEPARATORS) && ch == '\\' ? u'@' : ch;
        bool separator = role == '@' || role == '.';
        char16_t terminator = (unsigned char)state[1];
        uint32_t error = 0;
        bool advance = false;
        if (!ValidateEmailChar(ch, flags)) error = GM_RESULT_INVALID_CHARS;
        else if (role == '@' && terminator != '@') error = GM_RESULT_INVALID_CHARS;
        else if (separator && (prevRole == '@' || prevRole == '.')) error = GM_RESULT_INVALID_CHARS;
        else if (role == '+' && pastAt) error = GM_RESULT_INVALID_CHARS;
        else if (role == terminator && !partChars) error = GM_RESULT_INCOMPLETE;  // the part it ends is empty
        else advance = role == terminator;
        prevRole = role;
        if (error) {
            // A refused character still stands in its part: what follows it does not
            // start the part.
            dst[i] = EMAIL_MARK;
            if (!result) result = error;
            ++partChars;
        } else if (advance) {
            if (role == '@') pastAt = true;
            state += 2;
            ASSERT(!ValidateEmailChar(*state, 0));
            partChars = 0;
        } else {
            ++partChars;
        }
    }
    if (src[i]) {
        dst[i] = 0;
        return GM_RESULT_TOO_LONG;
    }
    dst[i] = 0;
    // A separator still expected, or an empty last part.
    if (!result && (state[1] || !partChars)) result = GM_RESULT_INCOMPLETE;
    return result;
}
