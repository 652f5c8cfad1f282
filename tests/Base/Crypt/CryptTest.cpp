/*
 * Checks hashing, RC4 and key derivation against fixed digests and key streams, OpenSSL's results,
 * and each other. Three hash tests pass their body to ForBothShaPaths, which flips a process-wide
 * switch, so the same checks run twice and the switch ends on. RC4 tests create handles, process
 * bytes through them and close them; the place in the key stream lives behind the handle, so the
 * order of calls decides the output. Random input comes from fixed seeds, which makes a failure
 * repeat exactly.
 */
#include "Base/Crypt/Crypt.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Base/Crypt/CryptTestHooks.h"
#include "Base/Crypt/CryptTestTable.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string hex;
    char two[3];
    for (size_t k = 0; k < count; ++k) {
        snprintf(two, sizeof(two), "%02x", bytes[k]);
        hex += two;
    }
    return hex;
}

// Reads pairs of digits up to the terminating null. A single digit left at the end is dropped:
// "abc" gives the one byte AB.
std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> bytes;
    for (size_t k = 0; hex[k] && hex[k + 1]; k += 2)
        bytes.push_back((uint8_t)std::stoul(std::string(hex + k, 2), nullptr, 16));
    return bytes;
}

std::string Repeat(const char* text, size_t times) {
    std::string all;
    for (size_t k = 0; k < times; ++k) all += text;
    return all;
}

// The SHA-1 digest as this module gives it: the standard words, each little-endian.
std::string Sha1WordsHex(const uint8_t standard[20]) {
    uint8_t words[20];
    // k & ~3 is the start of the word and 3 - (k & 3) runs backwards through it: k = 0, 1, 2, 3
    // read bytes 3, 2, 1, 0, and k = 4 reads byte 7.
    for (int k = 0; k < 20; ++k) words[k] = standard[(k & ~3) + 3 - (k & 3)];
    return Hex(words, 20);
}

// Runs `check` once on the portable code and once on the SHA instructions (the same code
// again where the processor lacks them).
template <typename F>
void ForBothShaPaths(F check) {
    // A fatal assertion inside check leaves only the function object, so the second path still
    // runs and the switch still ends on.
    for (bool accelerated : {false, true}) {
        SCOPED_TRACE(accelerated ? "SHA instructions" : "portable");
        CryptTestAllowShaInstructions(accelerated);
        check();
    }
    CryptTestAllowShaInstructions(true);
}

// FIPS 180 examples: the message repeated `times` times, and its digests (SHA-1 in the
// module's word form).
struct ShaCase {
    const char* message;
    size_t times;
    const char* sha1Words;
    const char* sha256;
};
const ShaCase SHA_CASES[] = {
    {"abc", 1, "363e99a96a81064771253eba6cc250789dd8d09c",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"", 1, "eea339da0d4b6b5eefbf5532901860950907d8af",
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1, "443e98846ed23b1ca14aaebae52951f9f17046e5",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     1, "46249ba45b642ca095f919f4259170b659a2043a", "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"a", 1000000, "3c97aa34a4dac4d42beb1ef63127addb6f013465",
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

// Key streams of RC4 keys 01 02 03 ... of the given length at stream offsets 0, 16, 240,
// 256, 1008, 1024, 4080 and 4096 (the keys and offsets of the RFC 6229 test vectors).
const size_t RC4_OFFSETS[] = {0, 16, 240, 256, 1008, 1024, 4080, 4096};
struct Rc4Case {
    uint32_t keyBytes;
    // Parallel to RC4_OFFSETS: entry k is the 16 bytes from offset RC4_OFFSETS[k], as 32 hex
    // digits. A new offset needs a new string in each case.
    const char* stream[8];
};
const Rc4Case RC4_CASES[] = {
    {5,
     {"b2396305f03dc027ccc3524a0a1118a8", "6982944f18fc82d589c403a47a0d0919", "28cb1132c96ce286421dcaadb8b69eae",
      "1cfcf62b03eddb641d77dfcf7f8d8c93", "45129048e6a0ed0b56b490338f078da5", "30abbcc7c20b01609f23ee2d5f6bb7df",
      "068326a2118416d21f9d04b2cd1ca050", "ff25b58995996707e51fbdf08b34d875"}},
    {7,
     {"293f02d47f37c9b633f2af5285feb46b", "e620f1390d19bd84e2e0fd752031afc1", "914f02531c9218810df60f67e338154c",
      "d0fdb583073ce85ab83917740ec011d5", "f3b9a7e3b297bf9ad804512f9063eff1", "8ecb67a9ba1f55a5a067e2b026a3676f",
      "f3172ceffc3b3d997c85ccd5af1a950c", "e74b0b9731227fd37c0ec08a47ddd8b8"}},
    {8,
     {"97ab8a1bf0afb96132f2f67258da15a8", "8263efdb45c4a18684ef87e6b19e5b09", "9636ebc9841926f4f7d1f362bddf6e18",
      "d0a990ff2c05fef5b90373c9ff4b870a", "273c9c4b27f322e4e716ef53a47de7a4", "c6d0e7b226259fa9023490b26167ad1d",
      "d5fa5a3469d29aaaf83d23589db8c85b", "3fb46e2c8f0f068edce8cdcd7dfc5862"}},
    {10,
     {"ede3b04643e586cc907dc21851709902", "03516ba78f413beb223aa5d4d2df6711", "3cfd6cb58ee0fdde640176ad0000044d",
      "48532b21fb6079c9114c0ffd9c04a1ad", "a64f70af88ae56b6f87581c0e23e6b08", "f449031de312814ec6f319291f4a0516",
      "1f135ed14ce60a91369d2322bef25e3c", "08b6be45124a43e2eb77953f84dc8553"}},
    {16,
     {"9ac7cc9a609d1ef7b2932899cde41b97", "5248c4959014126a6e8a84f11d1a9e1c", "065902e4b620f6cc36c8589f66432f2b",
      "d39d566bc6bce3010768151549f3873f", "e7a72574f8782ae26aabcf9ebcd66065", "bdf0324e6083dcc6d3cedd3ca8c53c16",
      "ff38265c1642c1abe8d3c2fe5e572bf8", "a36a4c301ae8ac13610ccbc12256cacc"}},
    {24,
     {"0595e57fe5f0bb3c706edac8a4b2db11", "dfde31344a1af769c74f070aee9e2326", "b06b9b1e195d13d8f4a7995c4553ac05",
      "6bd2378ec341c9a42f37ba79f88a32ff", "2753cc83988afa3e1688a1d3b42c9a02", "93610d523d1d3f0062b3c2a3bbc7c7f0",
      "29a0b8aed54a132324c62e423f54b4c8", "3cb0f3b5020a98b82af9fe154484a168"}},
    {32,
     {"eaa6bd25880bf93d3f5d1e4ca2611d91", "cfa45c9f7e714b54bdfa80027cb14380", "114ae344ded71b35f2e60febad727fd8",
      "02e1e7056b0f623900496422943e97b6", "c799b596738f6b018c76c74b1759bd90", "7fec5bfd9f9b89ce6548309092d7e958",
      "a13a7c79c7e119b5ab0296ab28c300b9", "f3e4c0a2e02d1d01f7f0a74618af2b48"}},
};

std::vector<uint8_t> Rc4Key(uint32_t bytes) {
    std::vector<uint8_t> key(bytes);
    for (uint32_t k = 0; k < bytes; ++k) key[k] = (uint8_t)(k + 1);
    return key;
}

// Takes one draw per byte from the caller's generator, so changing count shifts the values that a
// test draws next.
std::vector<uint8_t> RandomBytes(std::mt19937* rng, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = (uint8_t)(*rng)();
    return bytes;
}

void CloseKey(HCryptKey key) { HandleClose(HandleOf(key)); }

class CRefDummy : public CRefObj {};

}  // namespace

TEST(Crypt, DigestsOfTheStandardExamples) {
    ForBothShaPaths([] {
        for (const ShaCase& c : SHA_CASES) {
            SCOPED_TRACE(std::string(c.message).substr(0, 20));
            std::string message = Repeat(c.message, c.times);
            uint8_t digest[32];
            CryptHash(CRYPT_SHA1, digest, (uint32_t)message.size(), message.data());
            EXPECT_EQ(Hex(digest, CRYPT_SHA1_DIGEST_BYTES), c.sha1Words);
            CryptHash(CRYPT_SHA256, digest, (uint32_t)message.size(), message.data());
            EXPECT_EQ(Hex(digest, CRYPT_SHA256_DIGEST_BYTES), c.sha256);
        }
    });
}

// Pins the byte order without the table or Sha1WordsHex: bytes are turned within a word, while the
// words themselves keep their order.
TEST(Crypt, Sha1DigestIsTheStateWordsLittleEndian) {
    uint8_t digest[CRYPT_SHA1_DIGEST_BYTES];
    CryptHash(CRYPT_SHA1, digest, 3, "abc");
    const uint8_t want[8] = {0x36, 0x3E, 0x99, 0xA9, 0x6A, 0x81, 0x06, 0x47};  // A9993E36, 4706816A
    EXPECT_EQ(memcmp(digest, want, sizeof(want)), 0);
}

TEST(Crypt, PartsHashAsTheirConcatenation) {
    std::mt19937 rng(99);
    std::vector<uint8_t> data = RandomBytes(&rng, 1000);
    // The generator is captured by reference and runs on, so the second path gets other splits
    // than the first.
    ForBothShaPaths([&] {
        for (uint32_t algorithm : {CRYPT_SHA1, CRYPT_SHA256}) {
            SCOPED_TRACE(algorithm);
            // SHA-1 writes 20 bytes. Both buffers start at zero so that the 12 behind them are
            // equal and one 32-byte comparison serves both algorithms.
            uint8_t whole[32] = {}, parts[32] = {};
            const void* abc[] = {"a", "bc"};
            const uint32_t abcSizes[] = {1, 2};
            CryptHash(algorithm, whole, 3, "abc");
            CryptHashParts(algorithm, parts, 2, abcSizes, abc);
            EXPECT_EQ(memcmp(whole, parts, 32), 0);
            // Splits on both sides of block boundaries, empty parts among them.
            for (int trial = 0; trial < 60; ++trial) {
                uint32_t total = (uint32_t)(rng() % data.size());
                uint32_t cut1 = total ? (uint32_t)(rng() % (total + 1)) : 0;
                uint32_t cut2 = cut1 + (uint32_t)(rng() % (total - cut1 + 1));
                const void* datas[] = {data.data(), data.data() + cut1, data.data() + cut2};
                // The sizes add up to total: cuts at 30 and 64 in 100 bytes give 30, 34 and 36.
                // Two equal cuts, or a cut at either end, make an empty part.
                const uint32_t sizes[] = {cut1, cut2 - cut1, total - cut2};
                CryptHash(algorithm, whole, total, data.data());
                CryptHashParts(algorithm, parts, 3, sizes, datas);
                EXPECT_EQ(memcmp(whole, parts, 32), 0) << total << " split at " << cut1 << ", " << cut2;
            }
        }
    });
}

TEST(Crypt, DigestsAgreeWithOpenSsl) {
    std::mt19937 rng(4242);
    std::vector<uint8_t> data = RandomBytes(&rng, 70000);
    ForBothShaPaths([&] {
        std::vector<uint32_t> lengths;
        // SHA pads to 64-byte blocks and needs 8 bytes for the length, so the padding spills into
        // an extra block from 56 bytes on. The edges 55/56, 119/120 and 183/184 all lie in this
        // range.
        for (uint32_t len = 0; len <= 200; ++len) lengths.push_back(len);  // every padding case
        // The 16 bytes held back leave room for the start offset of up to 15 used below: the
        // longest length, 69983, still ends inside data.
        for (int k = 0; k < 20; ++k) lengths.push_back((uint32_t)(rng() % (data.size() - 16)));
        for (uint32_t len : lengths) {
            SCOPED_TRACE(len);
            const uint8_t* p = data.data() + len % 16;  // unaligned starts too
            uint8_t ours[32], theirs[32];
            CryptHash(CRYPT_SHA1, ours, len, p);
            SHA1(p, len, theirs);
            EXPECT_EQ(Hex(ours, 20), Sha1WordsHex(theirs));
            CryptHash(CRYPT_SHA256, ours, len, p);
            SHA256(p, len, theirs);
            EXPECT_EQ(Hex(ours, 32), Hex(theirs, 32));
        }
    });
}

TEST(Crypt, Rc4KeyStreamsOfTheTestVectors) {
    for (const Rc4Case& c : RC4_CASES) {
        SCOPED_TRACE(c.keyBytes);
        std::vector<uint8_t> key = Rc4Key(c.keyBytes);
        HCryptKey h = CryptKeyCreate(CRYPT_RC4, c.keyBytes, key.data());
        // Zero input gives the key stream itself; uneven pieces continue one stream.
        std::vector<uint8_t> zeros(4112), stream;
        Array<uint8_t> out;
        // The pieces add up to 4112, the last offset 4096 plus its 16 bytes. Each piece reads
        // zeros from the start again; the place in the stream comes from h alone.
        for (uint32_t piece : {1u, 7u, 8u, 9u, 100u, 1000u, 2987u}) {
            CryptKeyProcess(h, piece, zeros.data(), &out);
            ASSERT_EQ(out.Count(), piece);
            stream.insert(stream.end(), out.Ptr(), out.Ptr() + piece);
        }
        ASSERT_EQ(stream.size(), zeros.size());
        for (size_t k = 0; k < arrsize(RC4_OFFSETS); ++k) {
            SCOPED_TRACE(RC4_OFFSETS[k]);
            EXPECT_EQ(Hex(stream.data() + RC4_OFFSETS[k], 16), c.stream[k]);
        }
        CloseKey(h);
    }
}

// Rests on RC4 being an XOR with a key stream: equal keys give equal streams, and applying a
// stream twice gives the input back. Each handle has its own position, hence three.
TEST(Crypt, Rc4ContinuesTheStreamAndInverts) {
    std::mt19937 rng(17);
    std::vector<uint8_t> plain = RandomBytes(&rng, 1001);
    const uint8_t key[] = {0x4B, 0x65, 0x79};
    HCryptKey whole = CryptKeyCreate(CRYPT_RC4, sizeof(key), key);
    HCryptKey halves = CryptKeyCreate(CRYPT_RC4, sizeof(key), key);
    HCryptKey back = CryptKeyCreate(CRYPT_RC4, sizeof(key), key);
    Array<uint8_t> once, first, second, again;
    CryptKeyProcess(whole, (uint32_t)plain.size(), plain.data(), &once);
    CryptKeyProcess(halves, 500, plain.data(), &first);
    CryptKeyProcess(halves, 501, plain.data() + 500, &second);
    EXPECT_EQ(memcmp(once.Ptr(), first.Ptr(), 500), 0);
    EXPECT_EQ(memcmp(once.Ptr() + 500, second.Ptr(), 501), 0);
    // back has produced nothing yet, so it starts at stream byte 0 as whole did for once. Using
    // whole here would continue at byte 1001 and not restore plain.
    CryptKeyProcess(back, once.Count(), once.Ptr(), &again);  // in place: dst's own storage
    ASSERT_EQ(again.Count(), plain.size());
    EXPECT_EQ(memcmp(again.Ptr(), plain.data(), plain.size()), 0);
    // No bytes need no source: null is accepted with a count of 0, and the destination, which held
    // 1001 bytes, is emptied.
    CryptKeyProcess(whole, 0, nullptr, &again);
    EXPECT_EQ(again.Count(), 0u);
    CloseKey(whole);
    CloseKey(halves);
    CloseKey(back);
}

TEST(Crypt, Rc4InPlace) {
    std::mt19937 rng(23);
    std::vector<uint8_t> plain = RandomBytes(&rng, 77);
    const uint8_t key[] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    HCryptKey a = CryptKeyCreate(CRYPT_RC4, sizeof(key), key);
    HCryptKey b = CryptKeyCreate(CRYPT_RC4, sizeof(key), key);
    Array<uint8_t> copied, inPlace;
    CryptKeyProcess(a, (uint32_t)plain.size(), plain.data(), &copied);
    inPlace.Copy(plain.data(), (uint32_t)plain.size());
    // The source is the destination's own storage, already at its final size. The result has to
    // equal the one written to a separate array.
    CryptKeyProcess(b, inPlace.Count(), inPlace.Ptr(), &inPlace);
    EXPECT_EQ(memcmp(copied.Ptr(), inPlace.Ptr(), plain.size()), 0);
    CloseKey(a);
    CloseKey(b);
}

TEST(Crypt, KeyFoldCases) {
    for (const CryptFoldCase& c : CRYPT_FOLD_CASES) {
        SCOPED_TRACE(c.bytes);
        std::vector<uint8_t> src(c.bytes);
        for (uint32_t k = 0; k < c.bytes; ++k) src[k] = (uint8_t)(k + 1);
        Array<uint8_t> out;
        // An earlier count of 3 shows that the derived key replaces what the array held and sets
        // its size.
        out.SetCount(3);
        CryptKeyDerive(CRYPT_RC4, c.bytes, src.data(), &out);
        ASSERT_EQ(out.Count(), CRYPT_DERIVED_KEY_BYTES);
        EXPECT_EQ(Hex(out.Ptr(), out.Count()), c.key);
        // 20 bytes are used as they stand, so the folded form derives the same key.
        std::vector<uint8_t> folded = FromHex(c.folded);
        Array<uint8_t> viaFolded;
        CryptKeyDerive(CRYPT_RC4, (uint32_t)folded.size(), folded.data(), &viaFolded);
        EXPECT_EQ(Hex(viaFolded.Ptr(), viaFolded.Count()), c.key);
    }
}

// Each EXPECT_DEATH runs its statement in a child process, so the assertion ends that child and
// the test goes on.
TEST(CryptDeathTest, UnknownAlgorithmsAndBadArguments) {
    uint8_t digest[32];
    const uint8_t key[] = {1, 2, 3};
    Array<uint8_t> out;
    // Hashing, creating and deriving all have to report this same text. The patterns are regular
    // expressions, which is why the || further down is escaped.
    const char* noCase = "Assertion: No valid case for switch variable 'algorithm'\n";
    EXPECT_DEATH(CryptHash(CRYPT_RC4, digest, 3, "abc"), noCase);
    EXPECT_DEATH(CryptKeyCreate(CRYPT_SHA1, sizeof(key), key), noCase);
    EXPECT_DEATH(CryptKeyCreate(CRYPT_SHA256, sizeof(key), key), noCase);
    EXPECT_DEATH(CryptKeyDerive(CRYPT_SHA1, sizeof(key), key, &out), noCase);
    EXPECT_DEATH(CryptKeyCreate(CRYPT_RC4, 0, key), "Assertion: bytes\n");
    EXPECT_DEATH(CryptKeyCreate(CRYPT_RC4, 3, nullptr), "Assertion: data\n");
    EXPECT_DEATH(CryptHash(CRYPT_SHA1, nullptr, 3, "abc"), "Assertion: digest\n");
    // The check joins pointer and size: a null buffer is refused here because bytes is 3, while a
    // size of 0 satisfies it.
    EXPECT_DEATH(CryptHash(CRYPT_SHA1, digest, 3, nullptr), "Assertion: buffer \\|\\| !bytes\n");
    EXPECT_DEATH(CryptHash(CRYPT_SHA256, digest, 3, nullptr), "Assertion: buffer \\|\\| !bytes\n");
}

TEST(CryptDeathTest, KeysAreCheckedByType) {
    // HandleKey packs the four letters into one number, the first in the highest byte: f, i, l, e
    // are 66, 69, 6C, 65, giving the 0x66696c65 in the expected text.
    HHandle other = HandleCreate(new CRefDummy, "HFile", HandleKey('f', 'i', 'l', 'e'), nullptr, nullptr);
    Array<uint8_t> out;
    // The cast gets past the compiler, so that just the key stored with the handle can tell the
    // types apart.
    EXPECT_DEATH(CryptKeyProcess((HCryptKey)other, 1, "x", &out),
                 "Assertion: accessKey \\(0x63727970\\) != rec->accessKey \\(0x66696c65\\)");
    HandleClose(other);
}
