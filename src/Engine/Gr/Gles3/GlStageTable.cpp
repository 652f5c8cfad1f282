// The stage-shader table: one compiled fragment shader per stage key. Entries live until the
// table goes (the shader cache's lifetime); a lookup compares every key word and every state
// word, so two keys whose hashes meet never share a shader.
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/HashData.h"
#include "Engine/Gr/Gles3/GlStage.h"

namespace IGles3 {

namespace {

// Keeps compiled fragment shaders under a hash of their key and state words, so a pass that comes
// back costs a lookup instead of a compilation. A get first searches the entries under the hash;
// on a miss it generates a shader or takes the caller's default, and adds the result. Entries own
// their copy of the words, while the default shader stays the caller's even when entries hold it.
struct GlStageShaderEntry {
    GlStageKey key;
    std::vector<uint32_t> words;
    GLuint shader;
};

bool EntryMatches(const GlStageShaderEntry& entry, const GlStageKey& key, uint32_t count, const uint32_t* words) {
    // The sizes are compared before the words, so memcmp stays inside both arrays; with a count of
    // 0 it is skipped, since an empty vector's data may be null.
    return entry.key.flipMask == key.flipMask && entry.key.projectionMask == key.projectionMask &&
        entry.key.vertexFlags == key.vertexFlags && entry.key.passFlags == key.passFlags &&
        entry.words.size() == count && (!count || !memcmp(entry.words.data(), words, count * sizeof(uint32_t)));
}

// One step of the program's byte hash, continuing from h.
uint32_t HashStep(uint32_t h, uint8_t b) { return h + (HASH_DATA_TABLE[h >> 24] ^ HASH_DATA_TABLE[b] ^ (h >> 6)); }

}  // namespace

struct GlStageShaderTable {
    GlStageHashFn hash;
    // Keyed by the hash alone, hence a multimap: different keys with one hash sit side by side.
    std::unordered_multimap<uint32_t, std::unique_ptr<GlStageShaderEntry>> entries;
};

uint32_t IGlStageKeyHash(const GlStageKey& key, uint32_t count, const uint32_t* words) {
    // Starts from the hash of no bytes, the state HashStep then continues from.
    uint32_t h = HashData(nullptr, 0);
    uint8_t bytes[4];
    for (uint32_t i = 0; i < count; ++i) {
        ByteStoreLe32(bytes, words[i]);
        for (uint8_t b : bytes) h = HashStep(h, b);
    }
    for (uint32_t word : {key.flipMask, key.projectionMask, key.vertexFlags, key.passFlags}) {
        ByteStoreLe32(bytes, word);
        for (uint8_t b : bytes) h = HashStep(h, b);
    }
    return h;
}

GlStageShaderTable* IGlStageShaderTableCreate(GlStageHashFn hash) {
    return new GlStageShaderTable{hash ? hash : IGlStageKeyHash, {}};
}

void IGlStageShaderTableDestroy(GlStageShaderTable* table, GLuint defaultShader) {
    if (!table)
        return;
    for (auto& [hash, entry] : table->entries) {
        // Several failed keys may hold the same default shader, which must outlive the table.
        if (entry->shader && entry->shader != defaultShader)
            glDeleteShader(entry->shader);
    }
    delete table;
}

GLuint IGlStageShaderTableFind(const GlStageShaderTable* table, const GlStageKey& key, uint32_t count,
    const uint32_t* words) {
    auto [first, last] = table->entries.equal_range(table->hash(key, count, words));
    for (auto it = first; it != last; ++it) {
        if (EntryMatches(*it->second, key, count, words))
            return it->second->shader;
    }
    return 0;
}

void IGlStageShaderTableAdd(GlStageShaderTable* table, const GlStageKey& key, uint32_t count, const uint32_t* words,
    GLuint shader) {
    auto entry = std::make_unique<GlStageShaderEntry>();
    entry->key = key;
    entry->words.assign(words, words + count);
    entry->shader = shader;
    // No search for an equal entry is made here; the get adds only after a miss.
    table->entries.emplace(table->hash(key, count, words), std::move(entry));
}

GLuint IGlStageShaderTableGet(GlStageShaderTable* table, const GlStageKey& key, uint32_t count, const uint32_t* words,
    GLuint (*makeDefault)(void* arg), void* arg) {
    if (GLuint shader = IGlStageShaderTableFind(table, key, count, words))
        return shader;
    GLuint shader = IGlGenTssFragmentShader(key.flipMask, key.projectionMask, key.vertexFlags, key.passFlags, count,
        words);
    if (!shader)
        shader = makeDefault(arg);
    // A kept default spares a failing key another generation at each draw. A 0 is not kept,
    // because the find answers 0 for a miss, so the next get tries again.
    if (shader)
        IGlStageShaderTableAdd(table, key, count, words, shader);
    return shader;
}

uint32_t IGlStageShaderTableCount(const GlStageShaderTable* table) {
    return static_cast<uint32_t>(table->entries.size());
}

}  // namespace IGles3
