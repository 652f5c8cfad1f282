// Shader objects, their programs and the binding of a draw's vertex shader.
#include "Engine/Gr/Gles3/GlShader.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlShaderBinary.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Engine/Gr/Gles3/GlStageShader.h"

namespace IGles3 {

// Lives in the context's shaderArray slot of its shaderId from IGlShaderGet until Destroy, and
// owns its binary or stage object as well as its program records.
struct GlShaderObject {
    GlContext* context;
    uint32_t shaderId;
    CGlShaderBinary* binary;  // exactly one of the two
    CGlShaderStage* stage;
    // Keyed by (vertex shader, fragment shader).
    std::unordered_map<uint64_t, std::unique_ptr<GlProgramRecord>> programs;
};

namespace {

// Colour samplers take texture units 0 to 7, and the depth texture the unit right after them, so
// the two cannot collide.
constexpr uint32_t SAMPLER_UNITS = 8;
constexpr GLint DEPTH_UNIT = 8;
constexpr uint32_t NO_ENTRY = 0xFFFFFFFFu;

// This and the three helpers below forward to whichever kind of object the shader holds. The
// binary one is tested first, so the stage pointer is used only when binary is null.
uint32_t PassCount(const GlShaderObject* s) {
    return s->binary ? IGlShaderBinaryGetPassCount(s->binary) : IGlShaderStageGetPassCount(s->stage);
}

uint32_t IsValid(const GlShaderObject* s) {
    return s->binary ? IGlShaderBinaryIsValid(s->binary) : IGlShaderStageIsValid(s->stage);
}

void ProgramInfo(const GlShaderObject* s, uint32_t pass, uint32_t* pixelProgram, uint32_t* samplerCount) {
    if (s->binary)
        IGlShaderBinaryGetProgramInfo(s->binary, pass, pixelProgram, samplerCount);
    else
        IGlShaderStageGetProgramInfo(s->stage, pass, pixelProgram, samplerCount);
}

void VertexShaderKey(const GlShaderObject* s, uint32_t pass, uint32_t* program, uint32_t* flags, uint32_t* count,
    const uint32_t** words) {
    if (s->binary)
        IGlShaderBinaryGetVertexShaderKey(s->binary, pass, program, flags, count, words);
    else
        IGlShaderStageGetVertexShaderKey(s->stage, pass, program, flags, count, words);
}

// Requires the object to be in its array slot still. Program records go first, then the binary or
// stage object, and the slot is cleared so that a later IGlShaderGet makes a new object instead of
// finding a freed one.
void Destroy(GlShaderObject* s) {
    GlContext* context = s->context;
    ASSERT_TEXT(context->shaderArray[s->shaderId] == s, "m_context->shaderArray[m_shaderId] == this");
    // Pairs that failed to link all hold the cache's default program. It belongs to the cache and
    // may stand in several records, so it must not be deleted with any of them.
    const GLuint fallback = context->shaderCache ? IGlShaderCacheGetDefaultProgram(context->shaderCache) : 0;
    for (auto& [key, record] : s->programs) {
        // The draw state points into the record about to be freed. Clearing it also makes
        // IGlShaderBindVertexShader's shortcut fail, since that compares the last binding's
        // program with the selected one.
        if (context->drawSelected.program == record.get())
            context->drawSelected.program = nullptr;
        if (record->program != fallback)
            glDeleteProgram(record->program);
    }
    if (s->binary)
        IGlShaderBinaryDestroy(s->binary);
    else
        IGlShaderStageDestroy(s->stage);
    context->shaderArray[s->shaderId] = nullptr;
    delete s;
}

// The draw flags a vertex-shader binding reads: the one that adds vertex flag 0x8, and fog.
constexpr uint32_t DRAW_FLAGS_BOUND = 0x800 | DDI_DRAW_NO_FOG;

// Compares all that decides the vertex shader and program, except the program field, which the
// caller checks on its own. An input added to the vertex-shader lookup must be added here too, or
// a draw would keep a stale shader.
bool SameBinding(const GlVertexBinding& a, const GlVertexBinding& b) {
    return a.shader == b.shader && a.pass == b.pass && a.drawFlags == b.drawFlags &&
           a.vertexFormat == b.vertexFormat && a.dirCount == b.dirCount && a.omniCount == b.omniCount &&
           a.fogOn == b.fogOn && a.hazeOn == b.hazeOn && a.paletteSize == b.paletteSize &&
           a.fragmentShader == b.fragmentShader;
}

// The program's material constants from the draw's records or the device's values; a
// value its location already holds is not sent again.
void SendMaterialUniforms(GlContext* context, GlProgramRecord* record, const void* constants, uint32_t constantCount);

// Uniform rows each kind reserves.
uint32_t KindRows(const GlContext* context, uint32_t kind) {
    // Projective matrices need all four rows, the others three. Bones take three rows per palette
    // entry, so a palette of 20 gives 60.
    switch (kind) {
    case DDI_CONST_PROJECTION:
    case DDI_CONST_VIEW_PROJ:
    case DDI_CONST_WORLD_VIEW_PROJ: return 4;
    case DDI_CONST_VIEW:
    case DDI_CONST_WORLD:
    case DDI_CONST_WORLD_VIEW: return 3;
    case DDI_CONST_BONES: return 3 * context->paletteSize;
    // The eight texture transforms from DDI_CONST_TEX_TRANS0 on take three rows each; any other
    // kind is a single vector.
    default: return kind >= DDI_CONST_TEX_TRANS0 && kind < DDI_CONST_TEX_TRANS0 + 8 ? 3 : 1;
    }
}

// The constant map and material-constant locations of a binding list in a program.
void BuildMap(GlContext* context, GlProgramRecord* record, const GlShaderBindings& bindings) {
    // Filling with 0xFF bytes makes each entry -1, the mark of a kind the program has no uniform
    // for. The material list is cleared as well, because a record's map can be rebuilt for another
    // binding list.
    memset(record->constantMap, 0xFF, sizeof(record->constantMap));
    record->materialUniforms.clear();
    for (uint32_t i = 0; i < bindings.count; ++i) {
        const uint32_t kind = bindings.pairs[2 * i];
        if (kind < DDI_CONST_KIND_COUNT) {
            const GLint location = glGetUniformLocation(record->program, IGlShaderConstName(kind));
            // The row count goes in the high half and the location in the low half: 60 bone rows
            // at location 7 give 0x3C0007.
            if (location >= 0)
                record->constantMap[kind] = KindRows(context, kind) << 16 | static_cast<uint32_t>(location);
        } else {
            // Kinds from DDI_CONST_KIND_COUNT up are material constants, numbered from 0 after
            // subtracting it. They are kept as location and index, since their values are fetched
            // at each bind.
            const char* name = g_query.DdiMatConstGetName(kind - DDI_CONST_KIND_COUNT);
            const GLint location = name && *name ? glGetUniformLocation(record->program, name) : -1;
            if (location >= 0)
                record->materialUniforms.emplace_back(location, kind - DDI_CONST_KIND_COUNT);
        }
    }
    // The list's address and length are what the next bind compares, not its contents.
    record->mapBindings = bindings.pairs;
    record->mapCount = bindings.count;
}

}  // namespace

GlShaderObject* IGlShaderGet(GlContext* context, uint32_t shaderId) {
    // Grows the array to reach the id, with null in the new slots: id 5 with two slots makes six.
    if (context->shaderArray.size() <= shaderId)
        context->shaderArray.resize(static_cast<size_t>(shaderId) + 1, nullptr);
    if (GlShaderObject* existing = context->shaderArray[shaderId])
        return existing;
    GlShaderObject* s = new GlShaderObject{context, shaderId, nullptr, nullptr, {}};
    context->shaderArray[shaderId] = s;
    if (g_query.DdiShaderIsBinary(shaderId)) {
        s->binary = IGlShaderBinaryCreate(context, shaderId);
        // A valid binary shader with no passes is turned down too, as it would draw nothing.
        if (IGlShaderBinaryIsValid(s->binary) && IGlShaderBinaryGetPassCount(s->binary))
            return s;
        // No technique the device takes: the material's layers draw it.
        IGlShaderBinaryDestroy(s->binary);
        s->binary = nullptr;
    }
    s->stage = IGlShaderStageCreate(context, shaderId);
    ASSERT_TEXT(s->stage, "shader");
    return s;
}

uint32_t IGlShaderSelectPass(GlContext* context, uint32_t shaderId, uint32_t pass, GlShaderPassInfo* info, bool* last) {
    GlShaderObject* s = IGlShaderGet(context, shaderId);
    const uint32_t count = PassCount(s);
    // For a two-pass shader, pass 1 sets *last and pass 2 returns 0. On that early return *last
    // and *info are left unwritten.
    if (!count || pass >= count)
        return 0;
    *last = count == pass + 1;
    return s->binary ? IGlShaderBinaryApplyPass(s->binary, pass, info) : IGlShaderStageApplyPass(s->stage, pass, info);
}

uint32_t IGlShaderValidate(GlContext* context, uint32_t shaderId) {
    // Makes the object if it is missing, so validating a binary shader already compiles its pixel
    // programs; linking waits for the first bind.
    return IsValid(IGlShaderGet(context, shaderId)) ? DDI_RESULT_OK : DDI_RESULT_UNSUPPORTED;
}

void IGlShaderRelease(GlContext* context, uint32_t shaderId) {
    // An id that was never used has no object, and releasing it does nothing.
    if (shaderId < context->shaderArray.size() && context->shaderArray[shaderId])
        Destroy(context->shaderArray[shaderId]);
    ASSERT_TEXT(shaderId >= context->shaderArray.size() || !context->shaderArray[shaderId],
        "context->shaderArray[shaderId] == NULL");
}

void IGlShaderDestroyObjects(GlContext* context) {
    // Destroy nulls slots but never resizes the array, so the loop stays valid; the array is
    // emptied only afterwards.
    for (GlShaderObject* s : context->shaderArray)
        if (s)
            Destroy(s);
    context->shaderArray.clear();
    context->drawSelected.program = nullptr;
}

void IGlShaderDestroyAll(GlContext* context) {
    // Objects must go before the cache: Destroy asks the cache for its default program, and binary
    // shaders release their registered programs to it.
    IGlShaderDestroyObjects(context);
    IGlShaderCacheDestroy(context->shaderCache);
    context->shaderCache = nullptr;
    IGlShaderDestroyStates(context);
}

// Reads the pass and vertex shader from the draw state and the fragment shader from the context,
// so all three must be set beforehand. A record found in the table is returned without touching
// GL; the caller makes it current. Only a new one is made current here.
GlProgramRecord* IGlShaderGetProgram(GlShaderObject* s) {
    GlContext* context = s->context;
    GlDrawState& selected = context->drawSelected;
    uint32_t pixelProgram = 0, samplerCount = 0;
    ProgramInfo(s, selected.pass, &pixelProgram, &samplerCount);
    const GLuint vertexShader = selected.vertexShader;
    const GLuint fragmentShader = context->currentFragmentShader;
    // The vertex shader takes the high 32 bits: vertex shader 3 with fragment shader 5 gives
    // 0x300000005.
    const uint64_t key = static_cast<uint64_t>(vertexShader) << 32 | fragmentShader;
    auto found = s->programs.find(key);
    if (found != s->programs.end())
        return found->second.get();

    GLuint program = IGlProgramLink(vertexShader, fragmentShader);
    // The default program is stored under this pair like any other, so a failing pair is not
    // linked again on every draw.
    if (!program)
        program = IGlShaderCacheGetDefaultProgram(context->shaderCache);
    auto record = std::make_unique<GlProgramRecord>();
    memset(record->constants, 0, sizeof(record->constants));
    memset(record->uniforms, 0, sizeof(record->uniforms));
    record->vertexShader = vertexShader;
    record->fragmentShader = fragmentShader;
    record->program = program;
    record->mapBindings = nullptr;
    // A count no real list has, so the first bind builds the map even when its list is empty and
    // its pointer null.
    record->mapCount = NO_ENTRY;
    GlProgramRecord* out = record.get();
    s->programs.emplace(key, std::move(record));
    selected.program = out;
    // glUniform1i acts on the current program, so this must come before the sampler setup. Sampler
    // units and the block binding are program state and are set just this once per record.
    glUseProgram(program);
    for (uint32_t unit = 0; unit < samplerCount && unit < SAMPLER_UNITS; ++unit) {
        char name[16];
        snprintf(name, sizeof(name), "s_tex%u", unit);
        const GLint location = glGetUniformLocation(program, name);
        if (location >= 0)
            glUniform1i(location, static_cast<GLint>(unit));
    }
    const GLint depth = glGetUniformLocation(program, "s_fragmentDepth");
    if (depth >= 0)
        glUniform1i(depth, DEPTH_UNIT);
    // The fragment shader's render state block is read from uniform buffer binding point 0; a
    // program without the block skips this.
    const GLuint block = glGetUniformBlockIndex(program, "GlFragmentRenderState");
    if (block != GL_INVALID_INDEX)
        glUniformBlockBinding(program, block, 0);
    return out;
}

void IGlShaderBindVertexShader(GlContext* context, uint32_t shaderId, uint32_t drawFlags, uint32_t pass,
    uint32_t vertexFormat, uint32_t dirCount, uint32_t omniCount, const void* constants, uint32_t constantCount,
    uint32_t* constantMap) {
    // Nothing is created here: the object must already exist, as it does after
    // IGlShaderSelectPass, which also sets the fragment shader used below.
    ASSERT_TEXT(shaderId < context->shaderArray.size(), "shaderId < context->shaderArray.Count()");
    GlShaderObject* s = context->shaderArray[shaderId];
    ASSERT_TEXT(s, "shader");
    GlDrawState& selected = context->drawSelected;
    // Draw flags outside DRAW_FLAGS_BOUND are masked off, so a change in them does not defeat the
    // shortcut below. The program is filled in once it is known.
    GlVertexBinding inputs{s, pass, drawFlags & DRAW_FLAGS_BOUND, vertexFormat, dirCount, omniCount, context->fogOn,
        context->hazeOn, context->paletteSize, context->currentFragmentShader, nullptr};
    // Only the draw state's map is kept in step with the last binding.
    const bool stateMap = constantMap == selected.constantMap;
    GlVertexBinding& last = selected.lastBinding;
    // With the same inputs and the program still selected, the caller's map is already right and
    // the lookups can be skipped. Material constants are still sent, because their values can
    // change between draws that bind alike.
    if (stateMap && last.program && last.program == selected.program && SameBinding(last, inputs)) {
        SendMaterialUniforms(context, last.program, constants, constantCount);
        return;
    }
    uint32_t vertexProgram, flags, texcoordCount;
    const uint32_t* texcoordWords;
    VertexShaderKey(s, pass, &vertexProgram, &flags, &texcoordCount, &texcoordWords);
    if (drawFlags & 0x800)
        flags |= 0x8;
    // 2 is no fog, either off in the context or refused by the draw; 1 is fog with haze and 0 fog
    // without it.
    const uint32_t fog = (!context->fogOn || (drawFlags & DDI_DRAW_NO_FOG)) ? 2 : context->hazeOn ? 1 : 0;
    // Flags sit from bit 8, fog in bits 6 and 7, then three bits for each light count. Flags 0x8,
    // no fog, one omni and two directional lights give 0x88A.
    const uint32_t key = flags << 8 | fog << 6 | (omniCount & 7) << 3 | (dirCount & 7);
    GlShaderBindings bindings{};
    const GLuint vertexShader = IGlShaderCacheGetVertexShader(context->shaderCache, &bindings, vertexProgram, key,
        vertexFormat, texcoordCount, texcoordWords, context->paletteSize);
    ASSERT_TEXT(vertexShader, "vertexShader");

    // IGlShaderGetProgram takes its key from here, so this must be set before the call.
    selected.vertexShader = vertexShader;
    ASSERT_TEXT(selected.shaderRecord, "context->drawSelected.shader");
    ASSERT_TEXT(context->currentFragmentShader, "context->drawSelected.fragmentShader");
    GlProgramRecord* record = IGlShaderGetProgram(s);  // a new one is made current at once
    if (record != selected.program) {
        glUseProgram(record->program);
        selected.program = record;
    }
    // Different vertex shaders' binding lists need different maps; a record seen again with the
    // same list keeps the one it has.
    if (record->mapBindings != bindings.pairs || record->mapCount != bindings.count)
        BuildMap(context, record, bindings);
    // Copies DDI_CONST_KIND_COUNT words, so the caller's array must have room for that many.
    memcpy(constantMap, record->constantMap, sizeof(record->constantMap));
    // When the map went to another array, a null program keeps the next call from taking the
    // shortcut with a draw state map that was not filled.
    inputs.program = stateMap ? record : nullptr;
    last = inputs;
    SendMaterialUniforms(context, record, constants, constantCount);
}

namespace {

// The record's program must be current, as it is at both calls, because glUniform4f writes to the
// current program.
void SendMaterialUniforms(GlContext* context, GlProgramRecord* record, const void* constants, uint32_t constantCount) {
    if (record->materialUniforms.empty())
        return;
    uint32_t deviceCount = 0;
    const float* deviceValues = g_query.DdiDeviceGetShaderConstants(context->deviceIndex, &deviceCount);
    for (const auto& [location, index] : record->materialUniforms) {
        float value[4];
        // With no value for the constant, the uniform keeps what it last held.
        if (!DdiBatchMaterialConstant(constants, constantCount, deviceValues, deviceCount, index, value))
            continue;
        // A NaN compares unequal, so it is always sent.
        if (static_cast<uint32_t>(location) < GL_UNIFORM_CACHE) {
            float* cached = record->uniforms[location];
            if (cached[0] == value[0] && cached[1] == value[1] && cached[2] == value[2] && cached[3] == value[3])
                continue;
            memcpy(cached, value, sizeof(value));
        }
        // Locations from GL_UNIFORM_CACHE up have no cache row and are sent every time.
        glUniform4f(location, value[0], value[1], value[2], value[3]);
    }
}

}  // namespace

GLint IGlShaderPixelLocation(GlContext* context, uint32_t kind) {
    GlProgramRecord* record = context->drawSelected.program;
    ASSERT(record);
    // Locations differ between programs, so they are kept per record. A missing uniform is stored
    // as -1 as well, which saves asking GL for it again.
    auto found = record->pixelLocations.find(kind);
    if (found != record->pixelLocations.end())
        return found->second;
    const char* name = kind < DDI_CONST_KIND_COUNT ? IGlShaderConstName(kind)
                                                   : g_query.DdiMatConstGetName(kind - DDI_CONST_KIND_COUNT);
    const GLint location = name && *name ? glGetUniformLocation(record->program, name) : -1;
    record->pixelLocations.emplace(kind, location);
    return location;
}

const char* IGlShaderConstName(uint32_t kind) { return DdiShaderConstKindName(kind); }

uint32_t IGlShaderConstKind(const char* name) { return DdiShaderConstKindFromName(name); }

}  // namespace IGles3
