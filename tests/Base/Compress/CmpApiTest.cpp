#include "Base/Compress/CmpApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Log.h"
#include "support/CallLog.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Compress(const Bytes& source, const Bytes* old = nullptr) {
    Bytes out(source.size());
    uint32_t bytes = 0xFFFFFFFF;
    CmpCompress(out.data(), &bytes, source.data(), (uint32_t)source.size(), old ? old->data() : nullptr,
                old ? (uint32_t)old->size() : 0, 0);
    EXPECT_LE(bytes, source.size());
    out.resize(bytes);
    return out;
}

bool Expand(const Bytes& packed, size_t outputBytes, const Bytes* old, Bytes* out) {
    out->assign(outputBytes, 0xCC);
    return CmpDecompress(out->data(), (uint32_t)outputBytes, packed.data(), (uint32_t)packed.size(),
                         old ? old->data() : nullptr, old ? (uint32_t)old->size() : 0);
}

uint32_t MethodOf(const Bytes& packed) { return packed[3] >> 4; }  // top bits of the first word

Bytes FromHex(const char* hex) {
    Bytes out;
    for (; hex[0] && hex[1]; hex += 2) out.push_back((uint8_t)std::stoul(std::string(hex, 2), nullptr, 16));
    return out;
}

// Corpus makers; each seeds its own generator.
Bytes Text(size_t bytes, uint32_t seed) {
    static const char* const WORDS[] = {"the",    "archive", "stream", "of",      "a",     "window",  "player",
                                        "server", "and",     "moves",  "through", "quiet", "harbour", "lantern",
                                        "north",  "gate",    "is",     "open",    "with",  "seven",   "stones"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < bytes) {
        s += WORDS[rng() % (sizeof(WORDS) / sizeof(WORDS[0]))];
        s += rng() % 9 ? " " : ".\n";
    }
    return Bytes(s.begin(), s.begin() + bytes);
}

Bytes Records(size_t bytes) {  // little-endian records: counters, small types, padding
    Bytes out;
    for (uint32_t id = 0; out.size() < bytes; ++id) {
        uint32_t fields[4] = {id, id % 7, id * 2654435761u >> 20, 0};
        for (uint32_t f : fields)
            for (int b = 0; b < 4; ++b) out.push_back((uint8_t)(f >> (8 * b)));
    }
    out.resize(bytes);
    return out;
}

Bytes Random(size_t bytes, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(bytes);
    for (uint8_t& b : out) b = (uint8_t)rng();
    return out;
}

Bytes Skewed(size_t bytes) {  // few matches, so many tokens that blocks fill up
    std::mt19937 rng(5);
    std::geometric_distribution<int> g(0.08);
    Bytes out(bytes);
    for (uint8_t& b : out) b = (uint8_t)g(rng);
    return out;
}

Bytes Runs(size_t bytes) {
    std::mt19937 rng(9);
    Bytes out;
    while (out.size() < bytes) out.insert(out.end(), 1 + rng() % 600, (uint8_t)rng());
    out.resize(bytes);
    return out;
}

struct CorpusCase {
    const char* name;
    Bytes data;
    bool shrinks;
};

std::vector<CorpusCase> Corpus() {
    Bytes mixed = Text(30000, 3);
    Bytes noise = Random(5000, 4);
    mixed.insert(mixed.begin() + 10000, noise.begin(), noise.end());
    return {
        {"empty", {}, false},
        {"one byte", {0x41}, false},
        {"seven zero bytes", Bytes(7, 0), false},
        {"eight different bytes", {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"text", Text(200000, 1), true},
        {"records", Records(100000), true},
        {"random", Random(70000, 2), false},
        {"skewed bytes", Skewed(300000), true},
        {"runs", Runs(300000), true},
        {"a megabyte of zeros", Bytes(1 << 20, 0), true},
        {"text around noise", mixed, true},
    };
}

TEST(Cmp, RoundTripsVariedCorpus) {
    for (const CorpusCase& c : Corpus()) {
        SCOPED_TRACE(c.name);
        Bytes packed = Compress(c.data);
        if (c.shrinks) {
            EXPECT_LE(packed.size() + 4, c.data.size());
            EXPECT_EQ(packed.size() % 4, 0u);
            EXPECT_EQ(MethodOf(packed), 0u);
        } else {
            EXPECT_EQ(packed, c.data);  // stored raw
        }
        Bytes back;
        ASSERT_TRUE(Expand(packed, c.data.size(), nullptr, &back));
        EXPECT_TRUE(back == c.data);
    }
}

// Equal sizes mean raw data, whatever the bytes look like.
TEST(Cmp, EqualSizesAreRawData) {
    Bytes coded = Compress(Bytes(1000, 'a'));
    ASSERT_LT(coded.size(), 1000u);
    Bytes back;
    ASSERT_TRUE(Expand(coded, coded.size(), nullptr, &back));
    EXPECT_EQ(back, coded);
    ASSERT_TRUE(Expand({}, 0, nullptr, &back));
    EXPECT_TRUE(back.empty());
}

// Streams fixed to the bit by the format and the coder's rules. 1000 equal bytes are a
// literal and matches of distance 1 and lengths 258, 258, 258 and 225 (the lazy rule
// defers the first match by one byte only). A copy of the old data is two delta copies at
// offset 0, of 261 and 39 bytes.
TEST(Cmp, CodesKnownInputsToKnownBytes) {
    EXPECT_EQ(Compress(Bytes(1000, 'a')),
              FromHex("061d010210421ae44208218408218410218410428410d200104208210c0048840000cf83"));

    Bytes old(300);
    for (size_t i = 0; i < old.size(); ++i) old[i] = (uint8_t)(i < 256 ? i * 37 : i * 41 + 1);  // no repeats
    EXPECT_EQ(Compress(old, &old), FromHex("a01350126883046d21841042841042081042082142082184082184104c80104208"
                                           "000000000048d0"));
}

// The coder's output is data format in practice: archives and patches made by one build
// must come out the same from the next. These sizes and CRC-32s pin the bytes the coder
// made for varied inputs: every shape of the corpus, sources that end just past 32 KiB
// boundaries, and deltas. A change in how matches are found must leave them as they are.
struct PinCase {
    const char* name;
    uint32_t bytes;
    uint32_t crc;
};

std::vector<std::pair<Bytes, Bytes>> PinInputs() {  // source, old copy (empty: none)
    std::vector<std::pair<Bytes, Bytes>> inputs;
    for (const CorpusCase& c : Corpus())
        if (c.shrinks) inputs.push_back({c.data, {}});
    inputs.push_back({Records(32771), {}});   // the last position alone in a fresh chunk
    inputs.push_back({Text(65539, 61), {}});  // the same a chunk later
    inputs.push_back({Runs(32770), {}});
    Bytes old = Text(60000, 21), changed = old;
    changed.erase(changed.begin() + 1000, changed.begin() + 1400);
    for (size_t i = 30000; i < 31000; i += 37) changed[i] ^= 0x20;
    changed.insert(changed.end(), old.begin() + 5000, old.begin() + 9000);
    inputs.push_back({changed, old});
    Bytes records = Records(40000), shifted(records.begin() + 7, records.end());
    shifted.insert(shifted.end(), records.begin(), records.begin() + 700);
    inputs.push_back({shifted, records});
    return inputs;
}

const PinCase PIN_CASES[] = {
    {"text", 37128, 0x899D12A0},
    {"records", 28580, 0x4F0B8EBD},
    {"skewed bytes", 210736, 0x2D11C309},
    {"runs", 2832, 0x6494FA38},
    {"a megabyte of zeros", 544, 0xF0625980},
    {"text around noise", 11916, 0x5AE88BD5},
    {"records 32771", 9372, 0xA15AAB8E},
    {"text 65539", 12496, 0x3D6EBC8C},
    {"runs 32770", 348, 0x63C6F48C},
    {"changed text against its old copy", 504, 0x62BFE032},
    {"records shifted against the original", 116, 0x7EEB08CE},
};

TEST(Cmp, CodesVariedInputsToTheSameBytesAsAlways) {
    std::vector<std::pair<Bytes, Bytes>> inputs = PinInputs();
    ASSERT_EQ(inputs.size(), std::size(PIN_CASES));
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(PIN_CASES[i].name);
        const Bytes& old = inputs[i].second;
        Bytes packed = Compress(inputs[i].first, old.empty() ? nullptr : &old);
        EXPECT_EQ(packed.size(), PIN_CASES[i].bytes);
        EXPECT_EQ(Crc32(0, packed.data(), packed.size()), PIN_CASES[i].crc);
    }
}

TEST(Cmp, FarthestMatchIsWithinTheWindow) {
    Bytes random = Random(34000, 11);
    Bytes reach(random.begin(), random.begin() + 32768), beyond(random.begin(), random.begin() + 32769);
    reach.insert(reach.end(), random.begin(), random.begin() + 2000);  // repeats at distance 32768
    beyond.insert(beyond.end(), random.begin(), random.begin() + 2000);
    Bytes packedReach = Compress(reach), packedBeyond = Compress(beyond), back;
    EXPECT_LT(packedReach.size() + 1500, packedBeyond.size());
    ASSERT_TRUE(Expand(packedReach, reach.size(), nullptr, &back));
    EXPECT_TRUE(back == reach);
    ASSERT_TRUE(Expand(packedBeyond, beyond.size(), nullptr, &back));
    EXPECT_TRUE(back == beyond);
}

// A changed copy of a file codes small against its old version and expands only with it.
TEST(Cmp, DeltaRoundTripNeedsTheSameOldCopy) {
    Bytes old = Text(60000, 21);
    Bytes changed = old;
    changed.erase(changed.begin() + 1000, changed.begin() + 1400);
    Bytes inserted = Random(300, 22);
    changed.insert(changed.begin() + 20000, inserted.begin(), inserted.end());
    for (size_t i = 30000; i < 31000; i += 37) changed[i] ^= 0x20;
    changed.insert(changed.end(), old.begin() + 5000, old.begin() + 9000);  // a moved block

    Bytes packed = Compress(changed, &old);
    ASSERT_LT(packed.size(), changed.size());
    EXPECT_EQ(MethodOf(packed), 1u);
    EXPECT_LT(packed.size() * 4, Compress(changed).size());
    Bytes back;
    ASSERT_TRUE(Expand(packed, changed.size(), &old, &back));
    EXPECT_TRUE(back == changed);

    Bytes otherOld = old;
    for (size_t i = 0; i < otherOld.size(); i += 500) otherOld[i] ^= 1;
    EXPECT_FALSE(Expand(packed, changed.size(), &otherOld, &back) && back == changed);
}

TEST(Cmp, DeltaOnlyAgainstOldCopiesOfComparableSize) {
    struct Case {
        size_t sourceBytes, oldBytes;
        uint32_t method;
    };
    const Case cases[] = {
        {10000, 20000, 1}, {10000, 20001, 0}, {20000, 10000, 1}, {20001, 10000, 0}, {10000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceBytes) + " against " + std::to_string(c.oldBytes));
        Bytes source = Text(c.sourceBytes, 31), old = Text(c.oldBytes, 31);
        Bytes packed = Compress(source, &old);
        ASSERT_LT(packed.size(), source.size());
        EXPECT_EQ(MethodOf(packed), c.method);
        Bytes back;
        ASSERT_TRUE(Expand(packed, source.size(), &old, &back));
        EXPECT_TRUE(back == source);
    }
}

// Bad sizes and bad streams from outside fail with one log line, never an assertion.
TEST(Cmp, CorruptDataFailsWithALogLine) {
    struct Case {
        std::string what;
        Bytes packed;
        size_t outputBytes;
    };
    std::vector<Case> cases = {
        {"compressed larger than expanded", Bytes(16, 0), 8},
        {"no coded words", {}, 10},
        {"coded stream too short for its output", Compress(Bytes(1000, 'a')), 2000},
    };
    for (uint8_t method = 2; method < 16; ++method) {
        Bytes packed = Compress(Text(5000, 41));
        packed[3] = (uint8_t)(method << 4 | (packed[3] & 0x0F));
        cases.push_back({"method " + std::to_string(method), packed, 5000});
    }
    LogQueue* reader = LogQueueCreate(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_FALSE(Expand(c.packed, c.outputBytes, nullptr, &out));
        uint32_t severity = 0;
        const char16_t* text = LogQueueRead(reader, &severity);
        ASSERT_TRUE(text);
        EXPECT_EQ(severity, (uint32_t)LOG_ERROR);
        EXPECT_EQ(CallLogUtf8(text), "CmpDecompress(): corrupt data");
    }
    LogQueueDestroy(reader);
}

// Bits past a stream's end read as 0, so a cut stream may still decode to something; what
// matters is that every cut stays inside its buffers (the buffers here are exact, so the
// sanitizers see any stray access) and that it ends.
TEST(Cmp, CutStreamsStayInBounds) {
    Bytes text = Text(20000, 51);
    Bytes packed = Compress(text);
    for (size_t cut = 0; cut < packed.size(); cut += cut < 64 ? 1 : 97) {
        SCOPED_TRACE(cut);
        Bytes part(packed.begin(), packed.begin() + (ptrdiff_t)cut), out;
        bool ok = Expand(part, text.size(), nullptr, &out);
        EXPECT_TRUE(cut >= 4 || !ok);  // no whole word: nothing but zeros, an empty code
    }
}

TEST(CmpDeathTest, MisuseIsFatal) {
    uint8_t source[16] = {}, output[16];
    uint32_t bytes;
    EXPECT_DEATH(CmpCompress(output, &bytes, source, 16, nullptr, 0, 1), "!flags");
    EXPECT_DEATH(CmpDecompress(output, 16, source, 8, nullptr, 4), "oldSourceData \\|\\| !oldSourceBytes");
}

}  // namespace
