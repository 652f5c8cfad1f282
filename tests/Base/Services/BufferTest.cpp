#include "Base/Services/Buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const Array<uint8_t>& a) { return std::string((const char*)a.Ptr(), a.Count()); }

// Appends its letter; fails on input that already holds a '!'.
template <char LETTER>
bool Append(uint32_t bytes, const uint8_t* src, void* context, Array<uint8_t>* out) {
    ++*(int*)context;
    std::string in((const char*)src, bytes);
    if (in.find('!') != std::string::npos) return false;
    if (bytes) out->Append(src, bytes);
    out->Add((uint8_t)LETTER);
    return true;
}

bool Fail(uint32_t, const uint8_t*, void*, Array<uint8_t>* out) {
    out->Add('?');  // a partial result must not leak out
    return false;
}

const BufferConverter CHAIN[] = {Append<'a'>, Append<'b'>, Append<'c'>, Append<'!'>,
                                 Append<'d'>, nullptr,     Append<'e'>, Fail};

struct ChainCase {
    const char* src;
    uint32_t first, last;
    uint32_t stop;
    const char* out;
};
const ChainCase CHAIN_CASES[] = {
    {"x", 0, 3, 3, "xabc"},   // every step ran; three steps alternate the buffers
    {"x", 2, 2, 2, "x"},      // no step: the source is copied
    {"x", 0, 5, 4, "xabc!"},  // 'd' fails on the '!' that step 3 added
    {"x", 4, 7, 5, "xd"},     // a missing converter stops the chain
    {"x", 6, 8, 7, "xe"},     // a failing step leaves the last good output
    {"x", 7, 8, 7, "x"},      // the first step failed: the source
    {"", 0, 2, 2, "ab"},
};

}  // namespace

TEST(Buffer, ConvertChainRunsUntilAStepFails) {
    for (const ChainCase& c : CHAIN_CASES) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        Array<uint8_t> out;
        out.Append("old", 3);
        int calls = 0;
        std::string src = c.src;
        EXPECT_EQ(
            BufferConvertChain((uint32_t)src.size(), (const uint8_t*)src.data(), c.first, c.last, CHAIN, &calls, &out),
            c.stop);
        EXPECT_EQ(Text(out), c.out);
    }
}
