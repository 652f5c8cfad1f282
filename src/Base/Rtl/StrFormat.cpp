// The program's own formatter for both text widths. It follows the C conventions of the
// 32-bit program the data and formats were written for: "%s" takes the format's own width
// and "%S" the other one, "l" means 32 bits, "I64" 64, "%p" prints upper-case hexadecimal
// digits without a prefix. It reports overflow as -1 and does not terminate a full buffer;
// the wrappers turn that into the string module's one truncation rule.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/StrInternal.h"
#include "Platform/Utf8/Utf8.h"

namespace {

// Widths and precisions saturate here, so a long digit string or a "*" argument of
// INT_MIN cannot overflow the arithmetic; any wider field overflows every buffer anyway.
constexpr int FIELD_MAX = 0x7FFFFFFF;
// The C formatter writes a float into a fixed buffer; past this precision a double has
// no digits left that the buffer could hold beside its 309 integer digits.
constexpr int FLOAT_PRECISION_MAX = 600;

template <typename C>
struct Out {
    C* dst;
    uint32_t cap;
    uint32_t pos = 0;
    bool overflow = false;

    void Put(uint32_t c) {
        if (pos < cap) dst[pos++] = (C)c;
        else overflow = true;
    }
    void Pad(uint32_t c, int64_t count) {
        if (count <= 0) return;
        if (count > (int64_t)(cap - pos)) {
            count = cap - pos;
            overflow = true;
        }
        while (count-- > 0) dst[pos++] = (C)c;
    }
};

// One code unit of the other width, put into `out` by the UTF-8 rules of the string module.
template <typename C>
void PutUnit8(Out<C>& out, uint32_t unit16) {
    char bytes[4];
    uint32_t n = Utf8Encode(unit16, bytes);
    for (uint32_t i = 0; i < n; ++i) out.Put((unsigned char)bytes[i]);
}

// --- Parsing ---------------------------------------------------------------------------------

// One conversion of a format: its flags, width, precision, argument size and conversion
// character. A width or precision given as "*" is read from the arguments when converting.
struct Field {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    bool widthArg = false, precisionArg = false;
    int width = 0;
    int precision = -1;
    int size = 0;      // 0 int, 1 short, 2 char, 64 for 64-bit, 'z' pointer-sized, 'L' long double
    int strWidth = 0;  // 0 the conversion's default, 1 8-bit, 2 16-bit
    uint32_t conv = 0;
};

// Decimal digits at *p, saturating at FIELD_MAX.
template <typename C>
int ParseDigits(const C** p) {
    int value = 0;
    for (; **p >= '0' && **p <= '9'; ++*p) {
        int digit = **p - '0';
        value = value > (FIELD_MAX - digit) / 10 ? FIELD_MAX : value * 10 + digit;
    }
    return value;
}

// Reads the conversion that follows a '%' at p into *field; returns where the format goes
// on. field->conv is 0 when the format ends inside the conversion.
template <typename C>
const C* FieldParse(const C* p, Field* field) {
    for (;; ++p) {
        if (*p == '-') field->left = true;
        else if (*p == '+') field->plus = true;
        else if (*p == ' ') field->space = true;
        else if (*p == '#') field->alt = true;
        else if (*p == '0') field->zero = true;
        else break;
    }
    if (*p == '*') {
        field->widthArg = true;
        ++p;
    } else {
        field->width = ParseDigits(&p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            field->precisionArg = true;
            ++p;
        } else {
            field->precision = ParseDigits(&p);
        }
    }
    for (bool more = true; more;) {
        switch (*p) {
            case 'h':
                field->size = field->size == 1 ? 2 : 1;
                field->strWidth = 1;
                ++p;
                break;
            case 'l':
                if (field->size == 'l') field->size = 64;
                else if (field->size != 64) field->size = 'l';
                field->strWidth = 2;
                ++p;
                break;
            case 'w':
                field->strWidth = 2;
                ++p;
                break;
            case 'L':
                field->size = 'L';
                ++p;
                break;
            case 'z':
            case 't':
            case 'j':
                field->size = 'z';
                ++p;
                break;
            case 'I':
                if (p[1] == '6' && p[2] == '4') {
                    field->size = 64;
                    p += 3;
                } else if (p[1] == '3' && p[2] == '2') {
                    field->size = 0;
                    p += 3;
                } else {
                    field->size = 'z';
                    ++p;
                }
                break;
            default: more = false;
        }
    }
    if (field->size == 'l') field->size = 0;  // long is 32 bits in these formats
    field->conv = (uint32_t)(std::make_unsigned_t<C>)*p;
    return *p ? p + 1 : p;
}

// --- Conversion ------------------------------------------------------------------------------

// The argument list travels by reference, so each conversion takes its arguments in turn.
struct Args {
    va_list list;
};

template <typename C>
void PutNumber(Out<C>& out, const Field& field, uint64_t magnitude, bool negative, int base, bool upper,
               const char* prefix) {
    char digits[72];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[n++] = set[magnitude % (uint64_t)base];
        magnitude /= (uint64_t)base;
    } while (magnitude);
    if (field.precision == 0 && n == 1 && digits[0] == '0') n = 0;
    int64_t precisionZeros = field.precision > n ? field.precision - n : 0;
    char sign = negative ? '-' : field.plus ? '+' : field.space ? ' ' : 0;
    int prefixLen = prefix ? (int)strlen(prefix) : 0;
    int64_t body = n + precisionZeros + (sign ? 1 : 0) + prefixLen;
    int64_t pad = field.width > body ? field.width - body : 0;
    bool zeroPad = field.zero && !field.left && field.precision < 0;
    if (!field.left && !zeroPad) out.Pad(' ', pad);
    if (sign) out.Put((uint32_t)sign);
    for (int i = 0; i < prefixLen; ++i) out.Put((unsigned char)prefix[i]);
    if (zeroPad) out.Pad('0', pad);
    out.Pad('0', precisionZeros);
    while (n) out.Put((unsigned char)digits[--n]);
    if (field.left) out.Pad(' ', pad);
}

// The digits come from the C formatter; the width is applied here, so it is not bound by
// the text buffer.
template <typename C>
void PutFloat(Out<C>& out, const Field& field, char conv, double value) {
    char format[16];
    int f = 0;
    format[f++] = '%';
    if (field.plus) format[f++] = '+';
    if (field.space) format[f++] = ' ';
    if (field.alt) format[f++] = '#';
    format[f++] = '.';
    format[f++] = '*';
    format[f++] = conv;
    format[f] = 0;
    int precision = field.precision < 0 ? 6 : field.precision;
    if (precision > FLOAT_PRECISION_MAX) precision = FLOAT_PRECISION_MAX;
    char text[1024];
    int n = snprintf(text, sizeof(text), format, precision, value);
    if (n < 0) return;
    if (n >= (int)sizeof(text)) n = (int)sizeof(text) - 1;
    // Zeros go after the sign and a hexadecimal prefix; infinities and NaNs take spaces.
    int lead = 0;
    if (text[0] == '-' || text[0] == '+' || text[0] == ' ') ++lead;
    if (text[lead] == '0' && (text[lead + 1] == 'x' || text[lead + 1] == 'X')) lead += 2;
    bool finite = std::isfinite(value);
    int64_t pad = field.width > n ? field.width - n : 0;
    bool zeroPad = field.zero && !field.left && finite;
    if (!field.left && !zeroPad) out.Pad(' ', pad);
    int i = 0;
    if (zeroPad) {
        for (; i < lead; ++i) out.Put((unsigned char)text[i]);
        out.Pad('0', pad);
    }
    for (; i < n; ++i) out.Put((unsigned char)text[i]);
    if (field.left) out.Pad(' ', pad);
}

// A string argument: `narrow` says whether it is 8-bit text.
template <typename C>
void PutString(Out<C>& out, const Field& field, const void* arg, bool narrow) {
    static const char NULL_TEXT[] = "(null)";
    if (!arg) {
        arg = NULL_TEXT;
        narrow = true;
    }
    uint32_t limit = field.precision < 0 ? 0xFFFFFFFF : (uint32_t)field.precision;
    bool sameWidth = narrow == (sizeof(C) == 1);
    // First pass counts the output units, second writes them, so padding can go first.
    auto walk = [&](Out<C>* target) -> uint32_t {
        uint32_t units = 0;
        if (sameWidth) {
            const C* s = (const C*)arg;
            for (uint32_t i = 0; i < limit && s[i]; ++i, ++units)
                if (target) target->Put((uint32_t)(std::make_unsigned_t<C>)s[i]);
        } else if (narrow) {  // UTF-8 into a 16-bit format
            const char* s = (const char*)arg;
            while (*s && units < limit) {
                Utf8Step step = Utf8Decode(s, SIZE_MAX, UTF8_RULE_UNITS);
                s += step.bytes;
                if (step.cp == UTF8_NONE) continue;
                if (target) target->Put(step.cp);
                ++units;
            }
        } else {  // 16-bit text into an 8-bit format; never a partial character
            const char16_t* s = (const char16_t*)arg;
            for (; *s; ++s) {
                uint32_t need = Utf8Bytes(*s);
                if (units + need > limit) break;
                if (target) PutUnit8(*target, *s);
                units += need;
            }
        }
        return units;
    };
    uint32_t units = walk(nullptr);
    int64_t pad = field.width > (int64_t)units ? field.width - (int64_t)units : 0;
    if (!field.left) out.Pad(field.zero ? '0' : ' ', pad);
    walk(&out);
    if (field.left) out.Pad(' ', pad);
}

template <typename C>
void PutChar(Out<C>& out, const Field& field, uint32_t ch, bool narrow) {
    int pad = field.width > 1 ? field.width - 1 : 0;
    if (!field.left) out.Pad(field.zero ? '0' : ' ', pad);
    if (narrow == (sizeof(C) == 1)) out.Put(ch);
    else if (narrow) out.Put(ch & 0xFF);
    else PutUnit8(out, ch & 0xFFFF);
    if (field.left) out.Pad(' ', pad);
}

// Takes the "*" width and precision from the arguments, then converts the field's own
// argument into `out`.
template <typename C>
void FieldConvert(Out<C>& out, Field field, Args& args) {
    if (field.widthArg) {
        int width = va_arg(args.list, int);
        if (width < 0) {
            field.left = true;
            width = width == -FIELD_MAX - 1 ? FIELD_MAX : -width;
        }
        field.width = width;
    }
    if (field.precisionArg) {
        field.precision = va_arg(args.list, int);
        if (field.precision < 0) field.precision = -1;
    }
    bool ownNarrow = sizeof(C) == 1;
    switch (field.conv) {
        case 'd':
        case 'i': {
            int64_t v = field.size == 64    ? va_arg(args.list, int64_t)
                        : field.size == 'z' ? (int64_t)va_arg(args.list, intptr_t)
                                            : (int64_t)va_arg(args.list, int);
            if (field.size == 1) v = (int16_t)v;
            if (field.size == 2) v = (int8_t)v;
            uint64_t magnitude = v < 0 ? 0 - (uint64_t)v : (uint64_t)v;
            PutNumber(out, field, magnitude, v < 0, 10, false, nullptr);
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            uint64_t v = field.size == 64    ? va_arg(args.list, uint64_t)
                         : field.size == 'z' ? (uint64_t)va_arg(args.list, uintptr_t)
                                             : (uint64_t)va_arg(args.list, unsigned);
            if (field.size == 1) v = (uint16_t)v;
            if (field.size == 2) v = (uint8_t)v;
            int base = field.conv == 'u' ? 10 : field.conv == 'o' ? 8 : 16;
            const char* prefix = nullptr;
            if (field.alt && v)
                prefix = field.conv == 'x' ? "0x" : field.conv == 'X' ? "0X" : field.conv == 'o' ? "0" : nullptr;
            field.plus = field.space = false;
            PutNumber(out, field, v, false, base, field.conv == 'X', prefix);
            break;
        }
        case 'p': {
            Field pointerField;
            pointerField.precision = (int)(2 * sizeof(void*));
            pointerField.width = field.width;
            pointerField.left = field.left;
            PutNumber(out, pointerField, (uint64_t)(uintptr_t)va_arg(args.list, void*), false, 16, true, nullptr);
            break;
        }
        case 'c':
        case 'C': {
            bool narrow = field.strWidth ? field.strWidth == 1 : (field.conv == 'c') == ownNarrow;
            PutChar(out, field, (uint32_t)va_arg(args.list, int), narrow);
            break;
        }
        case 's':
        case 'S': {
            bool narrow = field.strWidth ? field.strWidth == 1 : (field.conv == 's') == ownNarrow;
            PutString(out, field, va_arg(args.list, const void*), narrow);
            break;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            double v = field.size == 'L' ? (double)va_arg(args.list, long double) : va_arg(args.list, double);
            PutFloat(out, field, (char)field.conv, v);
            break;
        }
        case '%': out.Put('%'); break;
        default:  // an unknown conversion is written as it stands
            out.Put('%');
            out.Put(field.conv);
            break;
    }
}

// Formats into at most `cap` units. Returns the units written, or -1 when the text did not
// fit; the buffer is terminated only when room was left.
template <typename C>
int Format(C* dst, uint32_t cap, const C* format, va_list list) {
    Out<C> out{dst, cap};
    Args args;
    va_copy(args.list, list);
    for (const C* p = format; *p;) {
        if (*p != '%') {
            out.Put((uint32_t)(std::make_unsigned_t<C>)*p++);
            continue;
        }
        Field field;
        p = FieldParse(p + 1, &field);
        if (!field.conv) break;
        FieldConvert(out, field, args);
    }
    va_end(args.list);
    if (out.overflow) return -1;
    if (out.pos < cap) dst[out.pos] = 0;
    return (int)out.pos;
}

template <typename C>
uint32_t PrintfV(C* dst, uint32_t dstChars, const C* format, va_list args) {
    if (!dstChars) return 0;
    int result = Format(dst, dstChars, format, args);
    ASSERT_TEXT(result <= (int)dstChars, "result <= (int)count");
    if (result < 0 || result == (int)dstChars) {
        dst[dstChars - 1] = 0;
        return dstChars - 1;
    }
    return (uint32_t)result;
}

template <typename C>
void AppendfV(Array<C>* text, const C* format, va_list args) {
    uint32_t count = text->Count();
    if (count && !text->Ptr()[count - 1]) --count;
    int result = -1;
    for (uint32_t room = 128;; room *= 2) {
        text->SetCount(count + room);
        va_list copy;
        va_copy(copy, args);
        result = Format(text->Ptr() + count, room, format, copy);
        va_end(copy);
        if (result >= 0 && (uint32_t)result < room) break;
    }
    text->SetCount(count + (uint32_t)result + 1);
    ASSERT_TEXT(!*text->Top(), "!*dest->Top()");
}

}  // namespace

uint32_t StrPrintfV(char16_t* dst, uint32_t dstChars, const char16_t* format, va_list args) {
    return PrintfV(dst, dstChars, format, args);
}

uint32_t StrPrintfVA(char* dst, uint32_t dstChars, const char* format, va_list args) {
    return PrintfV(dst, dstChars, format, args);
}

uint32_t StrPrintf(char16_t* dst, uint32_t dstChars, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t n = PrintfV(dst, dstChars, format, args);
    va_end(args);
    return n;
}

uint32_t StrPrintfA(char* dst, uint32_t dstChars, const char* format, ...) {
    va_list args;
    va_start(args, format);
    uint32_t n = PrintfV(dst, dstChars, format, args);
    va_end(args);
    return n;
}

void StrAppendf(Array<char16_t>* text, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    AppendfV(text, format, args);
    va_end(args);
}

void StrAppendfA(Array<char>* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendfV(text, format, args);
    va_end(args);
}

void StrAppendfVA(Array<char>* text, const char* format, va_list args) { AppendfV(text, format, args); }

uint32_t StrFromU64A(char* dst, uint32_t dstChars, uint64_t value) {
    if (!dstChars) return 0;
    char digits[24];
    int n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    uint32_t written = 0;
    while (n && written + 1 < dstChars) dst[written++] = digits[--n];
    dst[written] = 0;
    return written;
}
