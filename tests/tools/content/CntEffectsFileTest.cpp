#include <gtest/gtest.h>

#include <cstring>

#include "ContentFixture.h"

// The model effects file walked by its format: every self-relative offset (added to the
// address of the word holding it) reaches an array that lies wholly inside the file, and the
// values the readers index with stay within the tables they index.

namespace {

constexpr uint32_t EFFECTS_FILE_ID = 206255;  // the effects file the client opens

class CEffects {
public:
    explicit CEffects(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    uint32_t U32(size_t at) const {
        if (at + 4 > m_bytes.size()) {
            ADD_FAILURE() << "word at " << at << " past the file's end";
            return 0;
        }
        uint32_t v;
        memcpy(&v, &m_bytes[at], 4);
        return v;
    }
    // The array of `count` elements of `size` bytes that the offset word at `field` reaches;
    // fails the test unless it lies inside the file. An empty array may have any offset.
    size_t Array(size_t field, uint32_t count, uint32_t size) const {
        const int64_t target = (int64_t)field + (int32_t)U32(field);
        if (count) {
            EXPECT_TRUE(target >= 0 && target + (int64_t)count * size <= (int64_t)m_bytes.size())
                << "the array of offset " << field << " leaves the file";
        }
        return (size_t)std::max<int64_t>(target, 0);
    }
    // A terminated 8-bit string at an offset word: it must end inside the file.
    std::string Name(size_t field) const {
        const size_t at = Array(field, 1, 1);
        const void* end = at < m_bytes.size() ? memchr(&m_bytes[at], 0, m_bytes.size() - at) : nullptr;
        EXPECT_NE(end, nullptr) << "a name runs past the file's end";
        return end ? std::string((const char*)&m_bytes[at]) : std::string();
    }
    // A count read from the file, cut to what could fit it, so a broken file ends the walk.
    uint32_t Count(size_t at) const { return std::min<uint32_t>(U32(at), (uint32_t)m_bytes.size() / 4); }

private:
    const std::vector<uint8_t>& m_bytes;
};

const std::vector<uint8_t>& EffectsFile() {
    for (const CntStream& s : ContentFixture().streams)
        if (s.fileId == EFFECTS_FILE_ID && s.stream == 0) return s.bytes;
    static const std::vector<uint8_t> none;
    return none;
}

TEST(CntEffectsFile, OffsetsReachArraysInsideTheFile) {
    const std::vector<uint8_t>& bytes = EffectsFile();
    ASSERT_GT(bytes.size(), 0x4Cu);
    const CEffects f(bytes);
    EXPECT_EQ(f.U32(0x00), 0x54454D41u);  // "AMET"
    EXPECT_EQ(f.U32(0x04), 1u);
    EXPECT_LT(f.U32(0x08), bytes.size());
    ASSERT_EQ(f.U32(0x0C) & 1, 1u) << "references are archive file ids";
    const uint32_t effects = f.Count(0x10), keys = f.Count(0x20), textures = f.Count(0x34), colors = f.Count(0x3C);
    ASSERT_GT(effects, 0u);

    const size_t ids = f.Array(0x14, effects, 4), keyIds = f.Array(0x24, keys, 4);
    const size_t layered = f.Array(0x1C, effects, 4), binary = f.Array(0x28, effects, 4);
    const size_t textureRefs = f.Array(0x38, textures, 4);
    f.Array(0x40, colors, 4);
    for (uint32_t i = 1; i < effects; ++i) EXPECT_LT(f.U32(ids + 4 * (i - 1)), f.U32(ids + 4 * i)) << "ids ascend";
    for (uint32_t i = 1; i < keys; ++i) EXPECT_LT(f.U32(keyIds + 4 * (i - 1)), f.U32(keyIds + 4 * i)) << "keys ascend";

    // Archive ids in the file name files of the archive.
    auto named = [](uint32_t id) {
        for (const CntCatalog::Entry& e : ContentFixture().catalog.Entries())
            if (e.id == id) return true;
        return false;
    };
    for (uint32_t i = 0; i < textures; ++i) EXPECT_TRUE(named(f.U32(textureRefs + 4 * i)));
    for (uint32_t i = 0; i < keys; ++i) EXPECT_TRUE(named(f.U32(keyIds + 4 * i)));

    for (uint32_t e = 0; e < effects; ++e) {
        SCOPED_TRACE(testing::Message() << "effect " << f.U32(ids + 4 * e));
        const size_t entry = f.Array(layered + 4 * e, 1, 28);
        const uint32_t layers = f.Count(entry + 4);
        const size_t types = f.Array(entry + 0x0C, layers, 4), indices = f.Array(entry + 0x10, layers, 4);
        for (size_t column : {0x08, 0x14, 0x18}) f.Array(entry + column, layers, 4);
        for (uint32_t l = 0; l < layers; ++l) {
            const uint32_t type = f.U32(types + 4 * l), index = f.U32(indices + 4 * l);
            EXPECT_LT(type, 3u);
            EXPECT_LT(index, type == 0 ? colors : type == 1 ? textures : UINT32_MAX);
        }
        const size_t entries = keys ? f.Array(binary + 4 * e, keys, 32) : 0;
        for (uint32_t k = 0; k < keys; ++k) {
            const size_t at = entries + 32 * k;
            EXPECT_TRUE(f.U32(at) == 0 || named(f.U32(at))) << "material file";
            const uint32_t count = f.Count(at + 0x04), params = f.Count(at + 0x10);
            const size_t textureTypes = f.Array(at + 0x08, count, 4), textureIndices = f.Array(at + 0x0C, count, 4);
            for (uint32_t t = 0; t < count; ++t) {
                const uint32_t type = f.U32(textureTypes + 4 * t);
                EXPECT_TRUE(type == 1 || type == 2);
                EXPECT_LT(f.U32(textureIndices + 4 * t), type == 1 ? textures : UINT32_MAX);
            }
            const size_t nameIndices = f.Array(at + 0x14, params, 4), paramTypes = f.Array(at + 0x18, params, 4);
            const size_t valueIndices = f.Array(at + 0x1C, params, 4);
            for (uint32_t p = 0; p < params; ++p) {
                const uint32_t type = f.U32(paramTypes + 4 * p);
                EXPECT_TRUE(type == 3 || type == 4);
                EXPECT_FALSE(f.Name(f.Array(0x30, f.U32(nameIndices + 4 * p) + 1, 4) + 4 * f.U32(nameIndices + 4 * p)).empty());
                if (type == 3) f.Array(0x48, f.U32(valueIndices + 4 * p) + 1, 16);
            }
        }
    }
}

}  // namespace
