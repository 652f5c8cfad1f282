/*
 * Turns shader token streams into compiled GL shaders and decides which of them may be deleted.
 * The registry calls back into MakeGenerated, MakeFromProgram and ReleaseShader with the cache as
 * user pointer, so vertex shaders are made from inside a registry call, while pixel shaders are
 * translated here and stored in the registry's entry. When a translation gives 0, a default shader
 * can take its place, so one GL name may sit in several entries. Releases therefore compare
 * against the defaults, and the defaults are deleted only after the entries.
 */
#include "Engine/Gr/Gles3/GlShaderCache.h"

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Ddi/DdiShaderGen.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlStage.h"
#include "Engine/Gr/Gles3/GlTranslate.h"

// The registry (DdiShaderRegistry.h) keeps the programs and key entries; this file
// translates the GL shaders it keeps, and keeps the stage shaders and the defaults.

namespace IGles3 {

struct IGlShaderCache {
    // Kept between calls so that its storage is reused; the contents matter only within one
    // MakeGenerated call.
    std::vector<uint32_t> tokens;  // the generator's scratch
    GlContext* context;
    DdiShaderRegistry* registry;
    GlStageShaderTable* stageTable;
    // 0 means not made yet, as GL gives no shader or program the name 0; the getters at the end of
    // the file fill these in.
    GLuint defaultFragment = 0, defaultVertex = 0, defaultProgram = 0;
};

namespace {

// The default texts are compiled with their terminating zero counted (117 and 137 bytes).
const char s_defaultFragment[] =
    "#version 300 es\nprecision highp float;\nout vec4 fragColor;\nvoid main () {\n"
    "  fragColor = vec4(1.0, 0.0, 1.0, 1.0);\n}\n";
const char s_defaultVertex[] =
    "#version 300 es\nprecision highp float;\nlayout(location = 0) in vec3 a_position;\nvoid main () {\n"
    "  gl_Position = vec4(a_position, 1.0);\n}\n";

constexpr uint32_t SEVERITY_WARNING = 2;

// The blob is addressed in bytes, four to a token, and read little-endian whatever the host's
// order or the blob's alignment: the bytes 00 03 FE FF become 0xFFFE0300.
std::vector<uint32_t> TokensOf(const DdiShaderProgram& p) {
    std::vector<uint32_t> tokens(p.tokenCount);
    for (uint32_t i = 0; i < p.tokenCount; ++i)
        tokens[i] = ByteLoadLe32(p.tokens + size_t{i} * 4);
    return tokens;
}

// Translates a registered program with its own constants.
GLuint TranslateProgram(GlContext* context, const DdiShaderProgram& p, uint32_t vertexFormat, uint32_t flipMask,
    uint32_t projectiveMask) {
    // The translator's parameters hold bare pointers into these two parallel arrays, so both must
    // live until IGlShaderTranslate returns.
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

// A default shader may stand in for many programs at once; deleting it with one of them would
// leave the others, and the cached default name, pointing at a dead shader.
void DeleteUnlessDefault(const IGlShaderCache* cache, GLuint shader) {
    if (shader && shader != cache->defaultFragment && shader != cache->defaultVertex)
        glDeleteShader(shader);
}

void ReleaseShader(void* user, DdiShaderHandle shader, bool) {
    DeleteUnlessDefault(static_cast<const IGlShaderCache*>(user), static_cast<GLuint>(shader));
}

// Registry callback for a generated key. A result of 0 tells the registry that this key gave no
// shader; no default is put in its place here, unlike in MakeFromProgram.
DdiShaderHandle MakeGenerated(void* user, const DdiShaderGenKey& key, std::vector<uint32_t>* bindings) {
    auto* cache = static_cast<IGlShaderCache*>(user);
    if (IGlShaderGenVertex(key, &cache->tokens, bindings) != DDI_SHADER_GEN_OK || cache->tokens.empty())
        return 0;
    // The list is flat, kind and register word in turn: {3, 10, 5, 12} makes 2 pairs, the second
    // being the name of kind 5 with register word 12.
    const size_t pairs = bindings->size() / 2;
    std::vector<const char*> names(pairs);
    std::vector<uint32_t> regs(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        names[i] = DdiShaderConstKindName((*bindings)[2 * i]);
        regs[i] = (*bindings)[2 * i + 1];
    }
    GlTranslateParams params;
    params.bindingCount = static_cast<uint32_t>(pairs);
    params.bindingNames = names.data();
    params.bindingRegisters = regs.data();
    params.vertexFormat = key.vertexFormat;
    return IGlShaderTranslate(cache->context, cache->tokens.data(), static_cast<uint32_t>(cache->tokens.size()),
        params);
}

DdiShaderHandle MakeFromProgram(void* user, const DdiShaderProgram& program, uint32_t shaderId,
    uint32_t vertexFormat) {
    auto* cache = static_cast<IGlShaderCache*>(user);
    // The flip and projective masks are passed as 0: only the pixel path,
    // IGlShaderCacheGetPixelShader, takes them from its caller.
    GLuint shader = TranslateProgram(cache->context, program, vertexFormat, 0, 0);
    if (!shader) {
        LogMsg(SEVERITY_WARNING, u"Failed to transpile vertex shader %u, using default", shaderId);
        shader = IGlShaderCacheGetDefaultVertex(cache);
    }
    return shader;
}

}  // namespace

IGlShaderCache* IGlShaderCacheCreate(GlContext* context) {
    IGlShaderCache* cache = new IGlShaderCache;
    cache->context = context;
    // The registry keeps the cache's address for its callbacks, so the cache must stay at this
    // address until the registry is destroyed.
    cache->registry = DdiShaderRegistryCreate(&g_query, {cache, ReleaseShader, MakeGenerated, MakeFromProgram});
    cache->stageTable = IGlStageShaderTableCreate();
    return cache;
}

void IGlShaderCacheDestroy(IGlShaderCache* cache) {
    if (!cache)
        return;
    // The entries go first, while the default names are still set: the stage table is told which
    // shader to spare, and ReleaseShader compares with both defaults. Zeroing or deleting the
    // defaults earlier would break that test.
    IGlStageShaderTableDestroy(cache->stageTable, cache->defaultFragment);
    DdiShaderRegistryDestroy(cache->registry);
    if (cache->defaultFragment)
        glDeleteShader(cache->defaultFragment);
    if (cache->defaultVertex)
        glDeleteShader(cache->defaultVertex);
    if (cache->defaultProgram)
        glDeleteProgram(cache->defaultProgram);
    delete cache;
}

uint32_t IGlShaderCacheRegister(IGlShaderCache* cache, const DdiShaderProgram& program) {
    return DdiShaderRegistryRegister(cache->registry, program);
}

void IGlShaderCacheRelease(IGlShaderCache* cache, uint32_t shaderId) {
    DdiShaderRegistryRelease(cache->registry, shaderId);
}

GLuint IGlShaderCacheGetPixelShader(IGlShaderCache* cache, GlShaderBindings* bindings, uint32_t shaderId,
    uint32_t flipMask, uint32_t projectiveMask) {
    DdiShaderRegistryProgram* data = DdiShaderRegistryPixelProgram(cache->registry, shaderId);
    // The flag, not the shader name, marks the work as done, so a program that fell back to the
    // default is not translated again on each request.
    if (!data->shaderMade) {
        GLuint shader = TranslateProgram(cache->context, data->program, 0, flipMask, projectiveMask);
        data->shader = shader ? shader : IGlShaderCacheGetDefaultFragment(cache);
        // Built from the program's constants even when the default shader stands in, so the caller
        // gets the same list either way.
        DdiShaderRegistryBuildBindings(cache->registry, data->program, &data->bindings);
        data->shaderMade = 1;
    }
    *bindings = DdiShaderRegistryBindingsOf(data->bindings);
    return static_cast<GLuint>(data->shader);
}

GLuint IGlShaderCacheGetVertexShader(IGlShaderCache* cache, GlShaderBindings* bindings, uint32_t vertexShaderId,
    uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount, const uint32_t* texGen, uint32_t boneCount) {
    return static_cast<GLuint>(DdiShaderRegistryGetVertexShader(cache->registry, bindings, vertexShaderId,
        lightingKey, vertexFormat, texGenCount, texGen, boneCount));
}

GLuint IGlShaderCacheGetStageShader(IGlShaderCache* cache, uint32_t flipMask, uint32_t projectionMask,
    uint32_t vertexFlags, uint32_t passFlags, uint32_t count, const uint32_t* words) {
    const GlStageKey key{flipMask, projectionMask, vertexFlags, passFlags};
    // The default is passed as a function and not as a shader name, so that asking for a stage
    // shader does not by itself compile the default.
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
        // Makes either default shader that does not exist yet. The two getters do not depend on
        // each other, so the order in which the arguments are evaluated does not matter.
        cache->defaultProgram =
            IGlProgramLink(IGlShaderCacheGetDefaultVertex(cache), IGlShaderCacheGetDefaultFragment(cache));
        ASSERT_TEXT(cache->defaultProgram, "GL ES 3.0 default program link failed");
    }
    return cache->defaultProgram;
}

}  // namespace IGles3
