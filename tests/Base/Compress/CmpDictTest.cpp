// Streams written token by token, so the decoder's rules can be checked one at a time,
// including streams the coder itself never writes.
#include "Base/Compress/CmpDict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Compress/CmpHuff.h"

using ICmp::CBitReader;
using ICmp::CBitWriter;

namespace {

enum Alphabet { LIT_LEN, DISTANCE, DELTA, RAW, ALPHABETS };
constexpr uint32_t ALPHABET_SIZE[] = {314, 32, 124};

struct Field {
    Alphabet alphabet;
    uint32_t value;
    uint32_t bits;  // RAW only
};
using Fields = std::vector<Field>;

// The extra bits of a length or distance value: the format's code, base and extra rules.
uint32_t LengthCode(uint32_t value) {
    static const uint32_t base[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,   10,  12,  14,  16,  20, 24,
                                    28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 255};
    uint32_t c = 28;
    while (base[c] > value) --c;
    return c;
}
uint32_t LengthBase(uint32_t code) { return code < 8 ? code : code == 28 ? 255 : (4 + (code & 3)) << (code / 4 - 1); }
uint32_t LengthExtra(uint32_t code) { return code < 8 || code == 28 ? 0 : code / 4 - 1; }
uint32_t DistCode(uint32_t x) {
    if (x < 4) return x;
    uint32_t h = 31 - (uint32_t)__builtin_clz(x);
    return 2 * h + ((x >> (h - 1)) & 1);
}
uint32_t DistExtra(uint32_t code) { return code < 4 ? 0 : code / 2 - 1; }

void AddLength(Fields* f, uint32_t symbolBase, uint32_t value) {
    uint32_t c = LengthCode(value);
    f->push_back({LIT_LEN, symbolBase + c, 0});
    f->push_back({RAW, value - LengthBase(c), LengthExtra(c)});
}
Fields Lit(const std::string& text) {
    Fields f;
    for (char c : text) f.push_back({LIT_LEN, (uint8_t)c, 0});
    return f;
}
Fields Window(uint32_t length, uint32_t distance) {
    Fields f;
    AddLength(&f, 256, length - 3);
    uint32_t c = DistCode(distance - 1);
    f.push_back({DISTANCE, c, 0});
    f.push_back({RAW, (distance - 1) & ((1u << DistExtra(c)) - 1), DistExtra(c)});
    return f;
}
Fields Delta(uint32_t length, int32_t offset) {
    Fields f;
    AddLength(&f, 285, length - 6);
    uint32_t magnitude = offset < 0 ? (uint32_t)-offset : (uint32_t)offset;
    uint32_t c = DistCode(magnitude);
    f.push_back({DELTA, 2 * c + (offset <= 0), 0});
    f.push_back({RAW, magnitude & ((1u << DistExtra(c)) - 1), DistExtra(c)});
    return f;
}
Fields operator+(Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One block holding the fields, its codes built from the symbols it uses.
std::vector<uint8_t> Craft(uint32_t method, const Fields& fields) {
    std::vector<uint32_t> freq[3] = {std::vector<uint32_t>(314), std::vector<uint32_t>(32), std::vector<uint32_t>(124)};
    uint32_t symbols = 0;
    for (const Field& f : fields) {
        if (f.alphabet == RAW) continue;
        ++freq[f.alphabet][f.value];
        symbols += f.alphabet == LIT_LEN;
    }
    std::vector<uint8_t> bytes(1 << 20);
    CBitWriter writer(bytes.data(), (uint32_t)bytes.size());
    writer.Write(method, 4);
    writer.Write(2, 4);
    if (method == 1) writer.Write(5, 4);
    std::vector<CmpHuffCode> codes[3];
    for (uint32_t a = 0; a < (method == 1 ? 3u : 2u); ++a) {
        codes[a].resize(ALPHABET_SIZE[a]);
        CmpHuffBuildCode(ALPHABET_SIZE[a], freq[a].data(), codes[a].data(), &writer);
    }
    writer.Write((symbols + 4095) / 4096 - 1, 4);
    for (const Field& f : fields) {
        if (f.alphabet == RAW) writer.Write(f.value, f.bits);
        else CmpHuffWriteSymbol(&writer, codes[f.alphabet][f.value]);
    }
    bytes.resize(writer.Finish());
    return bytes;
}

// Decodes the way the compression API does after the method nibble; empty when corrupt.
bool Expand(const std::vector<uint8_t>& stream, uint32_t outputBytes, const std::vector<uint8_t>* old,
            std::string* out) {
    out->assign(outputBytes, '\0');
    CBitReader reader(stream.data(), (uint32_t)stream.size());
    uint8_t* output = (uint8_t*)out->data();
    if (reader.Read(4) == 0) return CmpDictDecompress(output, outputBytes, &reader);
    return CmpDeltaDecompress(output, outputBytes, &reader, old ? old->data() : nullptr,
                              old ? (uint32_t)old->size() : 0);
}

std::vector<uint8_t> OldCopy() {
    std::vector<uint8_t> old(600);
    for (size_t i = 0; i < old.size(); ++i) old[i] = (uint8_t)('a' + i % 26 + (i / 26) % 7);
    return old;
}

std::string Bytes(const std::vector<uint8_t>& v, size_t at, size_t n) {
    return std::string(v.begin() + at, v.begin() + at + n);
}

TEST(CmpDict, WindowCopiesRepeatOverlappingData) {
    std::string out;
    ASSERT_TRUE(Expand(Craft(0, Lit("ab") + Window(9, 2) + Lit("x") + Window(4, 1)), 16, nullptr, &out));
    EXPECT_EQ(out, "abababababaxxxxx");
}

// Distance 32768 is the farthest: code 29 with 13 extra bits, all ones.
TEST(CmpDict, FarthestWindowDistanceDecodes) {
    std::string text;
    for (int i = 0; i < 32768; ++i) text += (char)('A' + (i * 7) % 53);
    std::string out;
    ASSERT_TRUE(Expand(Craft(0, Lit(text) + Window(5, 32768)), 32773, nullptr, &out));
    EXPECT_EQ(out, text + text.substr(0, 5));
}

// A delta copy that lands within 261 bytes of the previous one moves the cursor to its end;
// a farther one leaves the cursor advancing by the copy's length. The second copy below is
// at offset 0, which goes out as symbol 1, so it starts where the cursor stands.
TEST(CmpDict, DeltaCursorFollowsNearCopiesOnly) {
    struct Case {
        const char* what;
        std::string literals;
        int32_t firstOffset;
        size_t secondAt;
    };
    const Case cases[] = {
        {"near", "", 100, 110},
        {"exactly 261 away", "", 261, 271},
        {"262 away", "", 262, 10},
        {"far after a literal", "x", 262, 11},  // lands at 263: far from 0
        {"near after a literal", "x", 260, 271},
    };
    std::vector<uint8_t> old = OldCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        size_t firstAt = c.literals.size() + c.firstOffset;
        ASSERT_TRUE(Expand(Craft(1, Lit(c.literals) + Delta(10, c.firstOffset) + Delta(6, 0)),
                           (uint32_t)c.literals.size() + 16, &old, &out));
        EXPECT_EQ(out, c.literals + Bytes(old, firstAt, 10) + Bytes(old, c.secondAt, 6));
    }
    std::string out;  // and backwards
    ASSERT_TRUE(Expand(Craft(1, Delta(10, 100) + Delta(6, -50)), 16, &old, &out));
    EXPECT_EQ(out, Bytes(old, 100, 10) + Bytes(old, 60, 6));
}

TEST(CmpDict, CorruptStreamsFail) {
    struct Case {
        const char* what;
        uint32_t method;
        Fields fields;
        uint32_t outputBytes;
        bool withOld;
    };
    Fields code30 = Lit("a") + Fields{{LIT_LEN, 256, 0}, {DISTANCE, 30, 0}, {RAW, 0, 14}};
    Fields code31 = Lit("a") + Fields{{LIT_LEN, 256, 0}, {DISTANCE, 31, 0}, {RAW, 0, 14}};
    const Case cases[] = {
        {"distance code 30", 0, code30, 64, false},
        {"distance code 31", 0, code31, 64, false},
        {"distance before the start", 0, Lit("a") + Window(3, 2), 64, false},
        {"length past the end", 0, Lit("a") + Window(10, 1), 5, false},
        {"no distance code at all", 0, Lit("a") + Fields{{LIT_LEN, 256, 0}}, 64, false},
        {"delta length symbol in method 0", 0, Lit("a") + Fields{{LIT_LEN, 285, 0}}, 64, false},
        {"delta before the old copy", 1, Lit("a") + Delta(6, -2), 64, true},
        {"delta past the old copy", 1, Delta(10, 591), 64, true},
        {"delta without an old copy", 1, Delta(6, 0), 64, false},
        {"delta length past the end", 1, Delta(10, 0), 9, true},
    };
    std::vector<uint8_t> old = OldCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_FALSE(Expand(Craft(c.method, c.fields), c.outputBytes, c.withOld ? &old : nullptr, &out));
    }
    // The last byte the old copy has is still in reach.
    std::string out;
    ASSERT_TRUE(Expand(Craft(1, Delta(10, 590)), 10, &old, &out));
    EXPECT_EQ(out, Bytes(old, 590, 10));
}

}  // namespace
