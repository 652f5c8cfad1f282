#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/HashData.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Ddi/DdiShaderGen.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

namespace IDx9 {

namespace {

constexpr uint32_t SEVERITY_WARNING = 2;
constexpr uint32_t MAX_TEXGEN = DDI_SHADER_GEN_MAX_TEXGEN;

struct KeyEntry {
    uint32_t lightingKey;
    uint32_t vertexFormat;
    uint32_t vertexShaderId;
    uint32_t texGenCount;
    uint32_t texGen[MAX_TEXGEN + 1];
    uint32_t hash;
    std::vector<uint32_t> bindings;
    D9VertexShader* shader;  // null when the device refused every form of it
};

// A registered program: a private copy of its blob, read through a program record that points
// into the copy.
struct ShaderData {
    uint32_t refCount;
    std::vector<uint8_t> blob;
    DdiShaderProgram program;
    uint32_t id;
    uint32_t isPixelShader;
    uint32_t hash;
    std::vector<uint32_t> bindings;  // pixel programs: built with the shader
    D9PixelShader* shader;           // pixel programs: null until the device takes it
    std::vector<KeyEntry*> derived;  // vertex programs: their key entries
};

using ProgramTable = std::unordered_multimap<uint32_t, std::unique_ptr<ShaderData>>;

uint32_t HashBytes(uint32_t h, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        h = h + (HASH_DATA_TABLE[h >> 24] ^ HASH_DATA_TABLE[bytes[i]] ^ (h >> 6));
    return h;
}

// Tokens, register words, then each constant name without its NUL.
uint32_t ContentHash(const DdiShaderProgram& p) {
    uint32_t h = HashData(nullptr, 0);
    h = HashBytes(h, p.tokens, size_t{p.tokenCount} * 4);
    h = HashBytes(h, p.registers, size_t{p.constantCount} * 4);
    for (uint32_t i = 0; i < p.constantCount; ++i) {
        const char* name = DdiShaderProgramConstantName(p, i);
        h = HashBytes(h, reinterpret_cast<const uint8_t*>(name), strlen(name));
    }
    return h;
}

bool SameContent(const DdiShaderProgram& a, const DdiShaderProgram& b) {
    if (a.tokenCount != b.tokenCount || a.constantCount != b.constantCount)
        return false;
    if (memcmp(a.tokens, b.tokens, size_t{a.tokenCount} * 4) != 0)
        return false;
    if (a.constantCount && memcmp(a.registers, b.registers, size_t{a.constantCount} * 4) != 0)
        return false;
    for (uint32_t i = 0; i < a.constantCount; ++i)
        if (strcmp(DdiShaderProgramConstantName(a, i), DdiShaderProgramConstantName(b, i)) != 0)
            return false;
    return true;
}

// The tokens as the device reads them: aligned, and ended by the end token even when the
// material file's stream lacks one, so the device never reads past the program.
std::vector<uint32_t> TokensOf(const DdiShaderProgram& p) {
    std::vector<uint32_t> tokens(p.tokenCount);
    for (uint32_t i = 0; i < p.tokenCount; ++i)
        tokens[i] = ByteLoadLe32(p.tokens + size_t{i} * 4);
    if (tokens.empty() || tokens.back() != D9_SHADER_END)
        tokens.push_back(D9_SHADER_END);
    return tokens;
}

// The pairs {kind, register word} of a registered program's constants, sorted by kind. Names
// that are not well-known kinds are material constants, numbered after the kinds.
void BuildBindings(const DdiShaderProgram& p, std::vector<uint32_t>* out) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < p.constantCount; ++i) {
        const char* name = DdiShaderProgramConstantName(p, i);
        const uint32_t reg = DdiShaderProgramConstantRegister(p, i);
        uint32_t kind = IDxShaderConstKind(name);
        if (kind == DDI_CONST_KIND_COUNT)
            kind += g_query.DdiMatConstRegister(name, reg >> 16);
        pairs.emplace_back(kind, reg);
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out->clear();
    for (const auto& [kind, reg] : pairs) {
        out->push_back(kind);
        out->push_back(reg);
    }
}

// One step simpler: an omni light fewer, else a directional light fewer, else no fog. False
// when nothing is left to drop.
bool ReduceLightingKey(uint32_t* key) {
    const uint32_t omni = (*key & DDI_SHADER_GEN_OMNI_MASK) >> DDI_SHADER_GEN_OMNI_SHIFT;
    const uint32_t dir = *key & DDI_SHADER_GEN_DIR_MASK;
    if (omni) {
        *key = (*key & ~DDI_SHADER_GEN_OMNI_MASK) | ((omni - 1) << DDI_SHADER_GEN_OMNI_SHIFT);
        return true;
    }
    if (dir) {
        *key = (*key & ~DDI_SHADER_GEN_DIR_MASK) | (dir - 1);
        return true;
    }
    if (((*key & DDI_SHADER_GEN_HAZE_MASK) >> DDI_SHADER_GEN_HAZE_SHIFT) == DDI_SHADER_GEN_HAZE_NONE)
        return false;
    *key = (*key & ~0x7Fu) | 0x80u;
    return true;
}

template <typename T>
void ReleaseObject(T*& object) {
    if (object)
        object->Release();
    object = nullptr;
}

}  // namespace

struct IDxShaderCache {
    std::vector<uint32_t> tokens;  // the generator's scratch
    D9Device* device;
    std::unordered_multimap<uint32_t, std::unique_ptr<KeyEntry>> keys;
    std::vector<ShaderData*> shaderData;  // by id; null when free
    std::vector<uint32_t> freeIds;        // reused last in, first out
    ProgramTable pixelTable, vertexTable;
};

namespace {

void EraseKeyEntry(IDxShaderCache* cache, KeyEntry* entry) {
    auto range = cache->keys.equal_range(entry->hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.get() == entry) {
            ReleaseObject(entry->shader);
            cache->keys.erase(it);
            return;
        }
}

void DestroyProgram(IDxShaderCache* cache, ShaderData* data) {
    ReleaseObject(data->shader);
    ProgramTable& table = data->isPixelShader ? cache->pixelTable : cache->vertexTable;
    auto range = table.equal_range(data->hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.get() == data) {
            table.erase(it);
            return;
        }
}

// The registered program of an id the caller holds: anything else is a fault of the caller.
ShaderData* ProgramOf(IDxShaderCache* cache, uint32_t id) {
    ASSERT_TEXT(id < cache->shaderData.size(), "index < m_count");
    ShaderData* data = cache->shaderData[id];
    ASSERT_TEXT(data, "ptr");
    return data;
}

}  // namespace

IDxShaderCache* IDxShaderCacheCreate(D9Device* device) {
    auto* cache = new IDxShaderCache;
    cache->device = device;
    cache->tokens.reserve(512);
    return cache;
}

void IDxShaderCacheDestroy(IDxShaderCache* cache) {
    if (!cache)
        return;
    for (auto& [hash, entry] : cache->keys)
        ReleaseObject(entry->shader);
    cache->keys.clear();
    for (auto& [hash, data] : cache->pixelTable)
        ReleaseObject(data->shader);
    delete cache;
}

uint32_t IDxShaderCacheRegister(IDxShaderCache* cache, const DdiShaderProgram& program) {
    ASSERT_TEXT(program.tokenCount, "shader && shader->tokenCount");
    ProgramTable& table = program.isPixel ? cache->pixelTable : cache->vertexTable;
    const uint32_t hash = ContentHash(program);
    auto range = table.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (SameContent(it->second->program, program)) {
            ++it->second->refCount;
            return it->second->id;
        }

    auto data = std::make_unique<ShaderData>();
    data->blob.assign(program.blob, program.blob + program.blobBytes);
    // The record's fields point into the chunk: move them onto the copy.
    const auto rebase = [&](const uint8_t* p) { return p ? data->blob.data() + (p - program.blob) : nullptr; };
    data->program = program;
    data->program.blob = data->blob.data();
    data->program.tokens = rebase(program.tokens);
    data->program.registers = rebase(program.registers);
    data->program.nameOffsets = rebase(program.nameOffsets);
    data->isPixelShader = program.isPixel;
    data->hash = hash;
    data->shader = nullptr;
    uint32_t id;
    if (!cache->freeIds.empty()) {
        id = cache->freeIds.back();
        cache->freeIds.pop_back();
    } else {
        id = static_cast<uint32_t>(cache->shaderData.size());
    }
    if (cache->shaderData.size() < size_t{id} + 1)
        cache->shaderData.resize(size_t{id} + 1, nullptr);
    data->id = id;
    data->refCount = 1;
    cache->shaderData[id] = data.get();
    table.emplace(hash, std::move(data));
    return id;
}

void IDxShaderCacheRelease(IDxShaderCache* cache, uint32_t shaderId) {
    ShaderData* data = ProgramOf(cache, shaderId);
    ASSERT_TEXT(data->refCount, "prevCount");
    if (--data->refCount)
        return;
    cache->shaderData[shaderId] = nullptr;
    cache->freeIds.push_back(shaderId);
    for (KeyEntry* entry : data->derived)
        EraseKeyEntry(cache, entry);
    DestroyProgram(cache, data);
}

D9PixelShader* IDxShaderCacheGetPixelShader(IDxShaderCache* cache, uint32_t shaderId, DxShaderBindings* bindings) {
    ASSERT_TEXT(shaderId < cache->shaderData.size(), "pixelShaderId < m_shaderData.Count()");
    ShaderData* data = cache->shaderData[shaderId];
    ASSERT_TEXT(data && data->id == shaderId, "ptr->id == pixelShaderId");
    ASSERT_TEXT(data->isPixelShader, "ptr->isPixelShader");
    if (!data->shader) {
        // A refusal leaves no shader; the next use asks the device again.
        const std::vector<uint32_t> tokens = TokensOf(data->program);
        if (D9Failed(cache->device->CreatePixelShader(tokens.data(), &data->shader)))
            data->shader = nullptr;
        BuildBindings(data->program, &data->bindings);
    }
    bindings->count = static_cast<uint32_t>(data->bindings.size() / 2);
    bindings->pairs = data->bindings.data();
    return data->shader;
}

D9VertexShader* IDxShaderCacheGetVertexShader(IDxShaderCache* cache, DxShaderBindings* bindings,
    uint32_t vertexShaderId, uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount,
    const uint32_t* texGen, uint32_t boneCount) {
    ASSERT_TEXT(texGenCount <= MAX_TEXGEN, "texGenCount < arrsize(key.texGen)");
    KeyEntry key{};
    key.vertexShaderId = vertexShaderId;
    if (vertexShaderId == DX_SHADER_GENERATED) {
        key.lightingKey = lightingKey;
        key.vertexFormat = vertexFormat;
        key.texGenCount = texGenCount;
        for (uint32_t i = 0; i < texGenCount; ++i)
            key.texGen[i] = texGen[i];
    }
    key.hash = key.lightingKey ^ key.vertexFormat ^ key.vertexShaderId;
    for (uint32_t i = 0; i < key.texGenCount; ++i)
        key.hash ^= key.texGen[i];

    auto range = cache->keys.equal_range(key.hash);
    for (auto it = range.first; it != range.second; ++it) {
        const KeyEntry& e = *it->second;
        if (e.lightingKey == key.lightingKey && e.vertexFormat == key.vertexFormat &&
            e.vertexShaderId == key.vertexShaderId && e.texGenCount == key.texGenCount &&
            !memcmp(e.texGen, key.texGen, sizeof key.texGen)) {
            bindings->count = static_cast<uint32_t>(e.bindings.size() / 2);
            bindings->pairs = e.bindings.data();
            return e.shader;
        }
    }

    KeyEntry* entry = cache->keys.emplace(key.hash, std::make_unique<KeyEntry>(key))->second.get();
    if (vertexShaderId == DX_SHADER_GENERATED) {
        DdiShaderGenKey genKey{};
        genKey.lightingKey = lightingKey;
        genKey.vertexFormat = vertexFormat;
        genKey.texGenCount = texGenCount;
        std::copy(entry->texGen, entry->texGen + MAX_TEXGEN + 1, genKey.texGen);
        genKey.boneCount = boneCount;
        for (;;) {
            // The generator refuses keys it cannot fit (too many constants, texture-coordinate
            // words from material data that name nothing); the device refuses what it cannot
            // run. Both are answered by a simpler key.
            entry->bindings.clear();
            cache->tokens.clear();
            if (IDxShaderGenVertex(genKey, &cache->tokens, &entry->bindings) == DDI_SHADER_GEN_OK &&
                !cache->tokens.empty() &&
                !D9Failed(cache->device->CreateVertexShader(cache->tokens.data(), &entry->shader)))
                break;
            entry->shader = nullptr;
            LogMsgA(SEVERITY_WARNING, "Failed to create vertex shader, reducing complexity.\n");
            if (!ReduceLightingKey(&genKey.lightingKey)) {
                entry->bindings.clear();
                break;
            }
        }
    } else {
        ShaderData* data = ProgramOf(cache, vertexShaderId);
        ASSERT_TEXT(!data->isPixelShader, "!vsData->isPixelShader");
        ASSERT_TEXT(data->id == vertexShaderId, "data->id == vertexShaderId");
        data->derived.push_back(entry);
        BuildBindings(data->program, &entry->bindings);
        // A program from a material file that the device refuses leaves no shader; the binary
        // shader asks for it when it chooses its technique and passes such a technique over.
        const std::vector<uint32_t> tokens = TokensOf(data->program);
        if (D9Failed(cache->device->CreateVertexShader(tokens.data(), &entry->shader)))
            entry->shader = nullptr;
    }
    bindings->count = static_cast<uint32_t>(entry->bindings.size() / 2);
    bindings->pairs = entry->bindings.data();
    return entry->shader;
}

uint32_t IDxShaderCacheProgramCount(const IDxShaderCache* cache) {
    return static_cast<uint32_t>(cache->pixelTable.size() + cache->vertexTable.size());
}

uint32_t IDxShaderCacheEntryCount(const IDxShaderCache* cache) { return static_cast<uint32_t>(cache->keys.size()); }

}  // namespace IDx9
