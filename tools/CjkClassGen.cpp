// Writes src/Base/Rtl/CharCjkClasses.cpp: one class byte for each CJK unified ideograph
// from U+4E00 to U+9FA5, saying in which East Asian character sets it lies. The sets come
// from the C library's own converters (iconv), so the table follows the published
// mappings rather than a hand-kept list:
//   bits 0, 1  Korean:  EUC-KR (KS X 1001); extended: the ideographs IBM's Korean host
//              code page IBM933 adds to it, then the frequently used traditional hanzi
//              (Big5 level 1), then the JIS X 0208 kanji, each in code-point order, until
//              the set holds KOREAN_EXTENDED_COUNT
//   bits 2, 3  Japanese: JIS X 0208 (two-byte EUC-JP) rows 1-47, the first level with the
//              one ideograph of the symbol rows; rows 48-84, the second level
//   bit  4     Chinese, traditional: Big5 0xA440-0xC67E (the frequently used hanzi), then
//              the Big5 level-2 hanzi that JIS X 0208 shares, in code-point order, until
//              the set holds TRADITIONAL_COUNT
//   bits 6, 7  Chinese, simplified: GB2312; extended: what GBK adds to it
// No converter's set has the sizes the client's name and chat rules are written for in
// those two sets, so they are filled from the nearest sets to those sizes exactly.
// The build never runs this tool; run it by hand and check the output in:
//   g++ -std=c++20 -O2 -o /tmp/CjkClassGen tools/CjkClassGen.cpp
//   /tmp/CjkClassGen > src/Base/Rtl/CharCjkClasses.cpp
// The counts of every set go to standard error.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t FIRST = 0x4E00;
constexpr uint32_t LAST = 0x9FA5;
constexpr uint32_t COUNT = LAST - FIRST + 1;

// The class bits (the lower bit of a field is the base set, the upper the extended one).
constexpr uint8_t KOREAN = 0x01;
constexpr uint8_t KOREAN_EXTENDED = 0x02;
constexpr uint8_t JAPANESE_FIRST = 0x04;
constexpr uint8_t JAPANESE_SECOND = 0x08;
constexpr uint8_t TRADITIONAL = 0x10;
constexpr uint8_t SIMPLIFIED = 0x40;
constexpr uint8_t SIMPLIFIED_EXTENDED = 0x80;

// The sizes of the two filled sets.
constexpr uint32_t KOREAN_EXTENDED_COUNT = 1794;
constexpr uint32_t TRADITIONAL_COUNT = 6035;

struct Converter {
    iconv_t cd;
    const char* name;
};

Converter Open(const char* charset) {
    iconv_t cd = iconv_open(charset, "UTF-32LE");
    if (cd == (iconv_t)-1) {
        fprintf(stderr, "CjkClassGen: the C library has no converter for %s\n", charset);
        exit(1);
    }
    return {cd, charset};
}

// The bytes of one character in the converter's character set; 0 when the set lacks it.
// A converter that substitutes (a non-zero irreversible count) does not count as having it.
uint32_t Encode(const Converter& c, uint32_t codePoint, uint8_t* out, uint32_t outBytes) {
    iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    char in[4];
    for (int i = 0; i < 4; ++i) in[i] = (char)(codePoint >> (8 * i));
    char* inPtr = in;
    size_t inLeft = sizeof(in);
    char* outPtr = (char*)out;
    size_t outLeft = outBytes;
    size_t result = iconv(c.cd, &inPtr, &inLeft, &outPtr, &outLeft);
    if (result != 0 || inLeft) return 0;
    // A stateful set (shift sequences) ends its output here.
    if (iconv(c.cd, nullptr, nullptr, &outPtr, &outLeft) == (size_t)-1) return 0;
    return (uint32_t)(outBytes - outLeft);
}

bool Has(const Converter& c, uint32_t codePoint) {
    uint8_t out[16];
    return Encode(c, codePoint, out, sizeof(out)) != 0;
}

}  // namespace

int main() {
    Converter eucKr = Open("EUC-KR");
    Converter ibm933 = Open("IBM933");
    Converter eucJp = Open("EUC-JP");
    Converter big5 = Open("BIG5");
    Converter gb2312 = Open("GB2312");
    Converter gbk = Open("GBK");

    static uint8_t classes[COUNT];
    // Candidates for the filled sets, in the order they are taken.
    static bool traditionalLevel2Shared[COUNT], japanese[COUNT];
    for (uint32_t cp = FIRST; cp <= LAST; ++cp) {
        uint8_t c = 0;
        bool korean = Has(eucKr, cp);
        if (korean) c |= KOREAN;
        if (!korean && Has(ibm933, cp)) c |= KOREAN_EXTENDED;

        uint8_t bytes[16];
        // Two-byte EUC-JP is JIS X 0208 (rows from 0xA1); 0x8F leads the JIS X 0212 set,
        // which is neither level.
        if (Encode(eucJp, cp, bytes, sizeof(bytes)) == 2 && bytes[0] >= 0xA1) {
            uint32_t row = bytes[0] - 0xA0u;
            if (row <= 47) c |= JAPANESE_FIRST;
            if (row >= 48 && row <= 84) c |= JAPANESE_SECOND;
        }
        japanese[cp - FIRST] = (c & (JAPANESE_FIRST | JAPANESE_SECOND)) != 0;
        if (Encode(big5, cp, bytes, sizeof(bytes)) == 2) {
            uint32_t code = (uint32_t)bytes[0] << 8 | bytes[1];
            if (code >= 0xA440 && code <= 0xC67E) c |= TRADITIONAL;
            if (code >= 0xC940 && code <= 0xF9D5) traditionalLevel2Shared[cp - FIRST] = japanese[cp - FIRST];
        }
        bool simplified = Has(gb2312, cp);
        if (simplified) c |= SIMPLIFIED;
        if (!simplified && Has(gbk, cp)) c |= SIMPLIFIED_EXTENDED;
        classes[cp - FIRST] = c;
    }

    // Adds `bit` to the ideographs `take` picks that `skip` leaves, in code-point order,
    // until `want` carry it.
    auto fill = [&](uint8_t bit, uint8_t skip, uint32_t want, auto take) {
        uint32_t have = 0;
        for (uint8_t c : classes) have += (c & bit) != 0;
        for (uint32_t i = 0; i < COUNT && have < want; ++i) {
            if ((classes[i] & (bit | skip)) || !take(i)) continue;
            classes[i] |= bit;
            ++have;
        }
        return have;
    };
    uint32_t korean = fill(KOREAN_EXTENDED, KOREAN, KOREAN_EXTENDED_COUNT,
                           [&](uint32_t i) { return (classes[i] & TRADITIONAL) != 0; });
    korean = fill(KOREAN_EXTENDED, KOREAN, KOREAN_EXTENDED_COUNT, [&](uint32_t i) { return japanese[i]; });
    uint32_t traditional = fill(TRADITIONAL, 0, TRADITIONAL_COUNT, [&](uint32_t i) { return traditionalLevel2Shared[i]; });
    if (korean != KOREAN_EXTENDED_COUNT || traditional != TRADITIONAL_COUNT) {
        fprintf(stderr, "CjkClassGen: the candidate sets are too small (%u, %u)\n", korean, traditional);
        return 1;
    }

    const struct {
        uint8_t bit;
        const char* name;
    } SETS[] = {
        {KOREAN, "Korean"},
        {KOREAN_EXTENDED, "Korean extended"},
        {JAPANESE_FIRST, "Japanese first level"},
        {JAPANESE_SECOND, "Japanese second level"},
        {TRADITIONAL, "Chinese traditional"},
        {SIMPLIFIED, "Chinese simplified"},
        {SIMPLIFIED_EXTENDED, "Chinese simplified extended"},
    };
    for (const auto& set : SETS) {
        uint32_t n = 0;
        for (uint8_t c : classes) n += (c & set.bit) != 0;
        fprintf(stderr, "%-28s %5u\n", set.name, n);
    }

    printf(
        "// The CJK class table: one byte for each ideograph from U+4E00 to U+9FA5.\n"
        "// Generated by tools/CjkClassGen.cpp from the C library's iconv converters (EUC-KR,\n"
        "// IBM933, EUC-JP, BIG5, GB2312, GBK); edit the tool, not this file. Regenerate with\n"
        "//   g++ -std=c++20 -O2 -o /tmp/CjkClassGen tools/CjkClassGen.cpp\n"
        "//   /tmp/CjkClassGen > src/Base/Rtl/CharCjkClasses.cpp\n"
        "#include \"Base/Rtl/CharInternal.h\"\n"
        "\n"
        "// clang-format off\n"
        "const uint8_t IChar::CJK_CLASSES[IChar::CJK_CLASS_COUNT] = {\n");
    for (uint32_t i = 0; i < COUNT; i += 16) {
        printf("   ");
        for (uint32_t j = i; j < i + 16 && j < COUNT; ++j) printf(" 0x%02X,", classes[j]);
        printf("\n");
    }
    printf("};\n// clang-format on\n");
    for (Converter c : {eucKr, ibm933, eucJp, big5, gb2312, gbk}) iconv_close(c.cd);
    return fflush(stdout) == 0 ? 0 : 1;
}
