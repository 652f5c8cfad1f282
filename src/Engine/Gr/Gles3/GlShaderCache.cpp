#include "Engine/Gr/Gles3/GlShaderCache.h"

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
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlStage.h"
#include "Engine/Gr/Gles3/GlTranslate.h"

namespace IGles3 {

namespace {

// The default texts are compiled with their terminating zero counted (117 and 137 bytes).
const char s_defaultFragment[] =
    "#version 300 es\nprecision highp float;\nout vec4 fragColor;\nvoid main () {\n"
    "  fragColor = vec4(1.0, 0.0, 1.0, 1.0);\n}\n";
const char s_defaultVertex[] =
    "#version 300 es\nprecision highp float;\nlayout(location = 0) in vec3 a_position;\nvoid main () {\n"
    "  gl_Position = vec4(a_position, 1.0);\n}\n";

constexpr uint32_t SEVERITY_WARNING = 2;
constexpr uint32_t MAX_TEXGEN = 7;

struct KeyEntry {
    uint32_t lightingKey;
    uint32_t vertexFormat;
    uint32_t vertexShaderId;
    uint32_t texGenCount;
    uint32_t texGen[MAX_TEXGEN + 1];
    uint32_t hash;
    std::vector<uint32_t> bindings;
    GLuint shader;
};

// A registered program: a private copy of its blob, read through a program record that
// points into the copy.
struct ShaderData {
    uint32_t refCount;
    std::vector<uint8_t> blob;
    DdiShaderProgram program;
    uint32_t id;
    uint32_t isPixelShader;
    uint32_t hash;
    std::vector<uint32_t> bindings;  // pixel programs: built with the shader
    GLuint shader;                   // pixel programs: 0 until first use
    uint32_t shaderMade;
    std::vector<KeyEntry*> derived;  // vertex programs: their key entries
};

using ProgramTable = std::unordered_multimap<uint32_t, std::unique_ptr<ShaderData>>;

uint32_t HashStep(uint32_t h, uint8_t b) { return h + (HASH_DATA_TABLE[h >> 24] ^ HASH_DATA_TABLE[b] ^ (h >> 6)); }

uint32_t HashBytes(uint32_t h, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        h = HashStep(h, bytes[i]);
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

std::vector<uint32_t> TokensOf(const DdiShaderProgram& p) {
    std::vector<uint32_t> tokens(p.tokenCount);
    for (uint32_t i = 0; i < p.tokenCount; ++i)
        tokens[i] = ByteLoadLe32(p.tokens + size_t{i} * 4);
    return tokens;
}

// The pairs {kind, register word} of a registered program's constants, sorted by kind.
// Names that are not well-known kinds are material constants, numbered after the kinds.
void BuildBindings(const DdiShaderProgram& p, std::vector<uint32_t>* out) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < p.constantCount; ++i) {
        const char* name = DdiShaderProgramConstantName(p, i);
        const uint32_t reg = DdiShaderProgramConstantRegister(p, i);
        uint32_t kind = DdiShaderConstKindFromName(name);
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

// Translates a registered program with its own constants.
GLuint TranslateProgram(GlContext* context, const ShaderData& data, uint32_t vertexFormat, uint32_t flipMask,
    uint32_t projectiveMask) {
    const DdiShaderProgram& p = data.program;
    std::vector<const char*> names(p.constantCount);
    std::vector<uint32_t> regs(p.constantCount);
    for (uint32_t i = 0; i < p.constantCount; ++i) {
        names[i] = DdiShaderProgramConstantName(p, i);
        regs[i] = DdiShaderProgramConstantRegister(p, i);
    }
    GlTranslateParams params;
    params.bindingCount = p.constantCount;
    params.bindingNames = names.data();
    params.bindingRegisters = regs.data();
    params.vertexFormat = vertexFormat;
    params.flipMask = flipMask;
    params.projectiveMask = projectiveMask;
    const std::vector<uint32_t> tokens = TokensOf(p);
    return IGlShaderTranslate(context, tokens.data(), p.tokenCount, params);
}

// One step simpler: an omni light fewer, else a directional light fewer, else no fog.
// False when nothing is left to drop.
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

void DeleteUnlessDefault(const IGlShaderCache* cache, GLuint shader);

}  // namespace

struct IGlShaderCache {
    std::vector<uint32_t> tokens;  // the generator's scratch
    GlContext* context;
    std::unordered_multimap<uint32_t, std::unique_ptr<KeyEntry>> keys;
    GlStageShaderTable* stageTable;
    std::vector<ShaderData*> shaderData;  // by id; null when free
    std::vector<uint32_t> freeIds;        // reused last in, first out
    ProgramTable pixelTable, vertexTable;
    GLuint defaultFragment = 0, defaultVertex = 0, defaultProgram = 0;
};

namespace {

void DeleteUnlessDefault(const IGlShaderCache* cache, GLuint shader) {
    if (shader && shader != cache->defaultFragment && shader != cache->defaultVertex)
        glDeleteShader(shader);
}

void EraseKeyEntry(IGlShaderCache* cache, KeyEntry* entry) {
    auto range = cache->keys.equal_range(entry->hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.get() == entry) {
            DeleteUnlessDefault(cache, entry->shader);
            cache->keys.erase(it);
            return;
        }
}

void DestroyProgram(IGlShaderCache* cache, ShaderData* data) {
    if (data->isPixelShader)
        DeleteUnlessDefault(cache, data->shader);
    ProgramTable& table = data->isPixelShader ? cache->pixelTable : cache->vertexTable;
    auto range = table.equal_range(data->hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.get() == data) {
            table.erase(it);
            return;
        }
}

// The registered program of an id the caller holds: anything else is a fault of the caller.
ShaderData* ProgramOf(IGlShaderCache* cache, uint32_t id) {
    ASSERT_TEXT(id < cache->shaderData.size(), "index < m_count");
    ShaderData* data = cache->shaderData[id];
    ASSERT_TEXT(data, "ptr");
    ASSERT_TEXT(data->id == id, "data->id == vertexShaderId");
    return data;
}

}  // namespace

IGlShaderCache* IGlShaderCacheCreate(GlContext* context) {
    IGlShaderCache* cache = new IGlShaderCache;
    cache->context = context;
    cache->stageTable = IGlStageShaderTableCreate();
    return cache;
}

void IGlShaderCacheDestroy(IGlShaderCache* cache) {
    if (!cache)
        return;
    IGlStageShaderTableDestroy(cache->stageTable, cache->defaultFragment);
    for (auto& [hash, entry] : cache->keys)
        DeleteUnlessDefault(cache, entry->shader);
    cache->keys.clear();
    for (auto& [hash, data] : cache->pixelTable)
        DeleteUnlessDefault(cache, data->shader);
    if (cache->defaultFragment)
        glDeleteShader(cache->defaultFragment);
    if (cache->defaultVertex)
        glDeleteShader(cache->defaultVertex);
    if (cache->defaultProgram)
        glDeleteProgram(cache->defaultProgram);
    delete cache;
}

uint32_t IGlShaderCacheRegister(IGlShaderCache* cache, const DdiShaderProgram& program) {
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
    data->shader = 0;
    data->shaderMade = 0;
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

void IGlShaderCacheRelease(IGlShaderCache* cache, uint32_t shaderId) {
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

GLuint IGlShaderCacheGetPixelShader(IGlShaderCache* cache, GlShaderBindings* bindings, uint32_t shaderId,
    uint32_t flipMask, uint32_t projectiveMask) {
    ASSERT_TEXT(shaderId < cache->shaderData.size(), "pixelShaderId < m_shaderData.Count()");
    ShaderData* data = cache->shaderData[shaderId];
    ASSERT_TEXT(data && data->id == shaderId, "ptr->id == pixelShaderId");
    ASSERT_TEXT(data->isPixelShader, "ptr->isPixelShader");
    if (!data->shaderMade) {
        data->shader = TranslateProgram(cache->context, *data, 0, flipMask, projectiveMask);
        if (!data->shader)
            data->shader = IGlShaderCacheGetDefaultFragment(cache);
        BuildBindings(data->program, &data->bindings);
        data->shaderMade = 1;
    }
    bindings->count = static_cast<uint32_t>(data->bindings.size() / 2);
    bindings->pairs = data->bindings.data();
    return data->shader;
}

GLuint IGlShaderCacheGetVertexShader(IGlShaderCache* cache, GlShaderBindings* bindings, uint32_t vertexShaderId,
    uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount, const uint32_t* texGen, uint32_t boneCount) {
    ASSERT_TEXT(texGenCount <= MAX_TEXGEN, "texGenCount < arrsize(key.texGen)");
    KeyEntry key{};
    key.vertexShaderId = vertexShaderId;
    if (vertexShaderId == GL_SHADER_GENERATED) {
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
    if (vertexShaderId == GL_SHADER_GENERATED) {
        DdiShaderGenKey genKey{};
        genKey.lightingKey = lightingKey;
        genKey.vertexFormat = vertexFormat;
        genKey.texGenCount = texGenCount;
        std::copy(entry->texGen, entry->texGen + MAX_TEXGEN + 1, genKey.texGen);
        genKey.boneCount = boneCount;
        for (;;) {
            entry->bindings.clear();
            GLuint shader = 0;
            if (IGlShaderGenVertex(genKey, &cache->tokens, &entry->bindings) == DDI_SHADER_GEN_OK &&
                !cache->tokens.empty()) {
                const size_t pairs = entry->bindings.size() / 2;
                std::vector<const char*> names(pairs);
                std::vector<uint32_t> regs(pairs);
                for (size_t i = 0; i < pairs; ++i) {
                    names[i] = DdiShaderConstKindName(entry->bindings[2 * i]);
                    regs[i] = entry->bindings[2 * i + 1];
                }
                GlTranslateParams params;
                params.bindingCount = static_cast<uint32_t>(pairs);
                params.bindingNames = names.data();
                params.bindingRegisters = regs.data();
                params.vertexFormat = vertexFormat;
                shader = IGlShaderTranslate(cache->context, cache->tokens.data(),
                    static_cast<uint32_t>(cache->tokens.size()), params);
            }
            if (shader) {
                entry->shader = shader;
                break;
            }
            LogMsgA(SEVERITY_WARNING, "Failed to create vertex shader, reducing complexity.\n");
            if (!ReduceLightingKey(&genKey.lightingKey)) {
                entry->bindings.clear();
                entry->shader = 0;
                break;
            }
        }
    } else {
        ShaderData* data = ProgramOf(cache, vertexShaderId);
        ASSERT_TEXT(!data->isPixelShader, "!vsData->isPixelShader");
        data->derived.push_back(entry);
        BuildBindings(data->program, &entry->bindings);
        entry->shader = TranslateProgram(cache->context, *data, vertexFormat, 0, 0);
        if (!entry->shader) {
            LogMsg(SEVERITY_WARNING, u"Failed to transpile vertex shader %u, using default", vertexShaderId);
            entry->shader = IGlShaderCacheGetDefaultVertex(cache);
        }
    }
    bindings->count = static_cast<uint32_t>(entry->bindings.size() / 2);
    bindings->pairs = entry->bindings.data();
    return entry->shader;
}

GLuint IGlShaderCacheGetStageShader(IGlShaderCache* cache, uint32_t flipMask, uint32_t projectionMask,
    uint32_t vertexFlags, uint32_t passFlags, uint32_t count, const uint32_t* words) {
    const GlStageKey key{flipMask, projectionMask, vertexFlags, passFlags};
    return IGlStageShaderTableGet(cache->stageTable, key, count, words,
        [](void* arg) { return IGlShaderCacheGetDefaultFragment(static_cast<IGlShaderCache*>(arg)); }, cache);
}

GLuint IGlShaderCacheGetDefaultFragment(IGlShaderCache* cache) {
    if (!cache->defaultFragment) {
        cache->defaultFragment = IGlShaderCompile(GL_FRAGMENT_SHADER, sizeof s_defaultFragment, s_defaultFragment);
        ASSERT_TEXT(cache->defaultFragment, "GL ES 3.0 default fragment shader compilation failed");
    }
    return cache->defaultFragment;
}

GLuint IGlShaderCacheGetDefaultVertex(IGlShaderCache* cache) {
    if (!cache->defaultVertex) {
        cache->defaultVertex = IGlShaderCompile(GL_VERTEX_SHADER, sizeof s_defaultVertex, s_defaultVertex);
        ASSERT_TEXT(cache->defaultVertex, "GL ES 3.0 default vertex shader compilation failed");
    }
    return cache->defaultVertex;
}

GLuint IGlShaderCacheGetDefaultProgram(IGlShaderCache* cache) {
    if (!cache->defaultProgram) {
        cache->defaultProgram =
            IGlProgramLink(IGlShaderCacheGetDefaultVertex(cache), IGlShaderCacheGetDefaultFragment(cache));
        ASSERT_TEXT(cache->defaultProgram, "GL ES 3.0 default program link failed");
    }
    return cache->defaultProgram;
}

}  // namespace IGles3
