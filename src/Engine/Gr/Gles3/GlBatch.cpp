// Draw batches of the OpenGL ES 3 back end.
#include "Engine/Gr/Gles3/GlBatch.h"

#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlLines.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderBinary.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Engine/Gr/Gles3/GlTexture.h"

namespace IGles3 {

namespace {

// Performance counters the batch adds to.
constexpr uint32_t COUNTER_DRAW_CALLS = 2, COUNTER_MATERIALS = 6, COUNTER_MATERIAL_PASSES = 7;
// All bits set stands for "nothing": an unused constant-map entry, a coordinate set with no bump
// matrix, or a cached id or mask that is not known yet.
constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr uint32_t MAX_TEXCOORDS = DDI_TEXCOORD_SETS;
// SetDepth binds the depth texture to this unit, and to no other.
constexpr uint32_t DEPTH_UNIT = 8;

// DrawOne adds to these through the whole batch, and IGlDrawBatch hands the sums to the
// performance counters once at the end.
struct BatchCounts {
    uint32_t draws = 0;
    uint32_t materials = 0;
    uint32_t passes = 0;
};

// The pass being drawn.
struct PassState {
    // Set by SelectPass for one pass of a run of draws, then read by DrawOne for each record of
    // that run.
    uint32_t pass;
    uint32_t shaderId;
    uint32_t shaderFlags;
    // Makes the next draw bind its textures even if its material record and pass equal the cached
    // ones, since another shader may read other stages. The first draw that binds them clears it.
    bool justSelected;
    GlShaderPassInfo info;
};

// Called while the draw list is being built, so the buffers of the whole batch are filled before
// its first draw. A vertex range left null here makes DrawOne skip the record.
void Prepare(void* user, DdiDrawRecord* record) {
    GlContext* context = static_cast<GlContext*>(user);
    GlBufferDraw out{};
    if (record->item.header.command == DDI_CMD_DRAW_DYNASET)
        IGlBufferPrepareDynaset(context, record->item, &out);
    else
        IGlBufferPrepareGeoset(context, record->shader.shaderFlags, record->item, &out);
    record->softwareTransformed = out.softwareTransformed;
    record->vertexFormat = out.fvf;
    record->vertex = out.vertex;
    record->index = out.index;
    record->drawVertexCount = out.vertexCount;
    record->instances = out.instances;
    record->instanceCount = out.instanceCount;
    record->instanceCodes = out.instanceCodes;
}

// Just three comparisons are mapped; another value stops the program rather than drawing with a
// wrong depth test.
GLenum DepthFunction(uint32_t function) {
    switch (function) {
    case DDI_CMP_ALWAYS: return GL_ALWAYS;
    case DDI_CMP_LESSEQUAL: return GL_LEQUAL;
    case DDI_CMP_EQUAL: return GL_EQUAL;
    default: FATAL_SWITCH(function);
    }
}

void SendVector(void* user, uint32_t location, const float* value) {
    IGlSetVsConst(static_cast<GlContext*>(user), location, value);
}
void SendRange(void* user, uint32_t entry, const float* values) {
    IGlSetVsConstRange(static_cast<GlContext*>(user), entry, values);
}
// Gives the shared batch rules a way to write uniforms without knowing GL: they find the location
// in a constant map and call one of the two senders with the context.
DdiBatchSink Sink(GlContext* context) { return {context, SendVector, SendRange}; }

// The location comes from the constant map of the bound program, so this may run only after
// IGlShaderBindVertexShader has filled the map for the current draw.
void SetKind(GlContext* context, uint32_t kind, const float* value) {
    DdiBatchSetKind(Sink(context), context->drawSelected.constantMap, kind, value);
}

void SetMatrixKind(GlContext* context, uint32_t kind, const float* matrix) {
    DdiBatchSetMatrixKind(Sink(context), context->drawSelected.constantMap, kind, matrix);
}


// Has the callback shape DdiBatchLightKinds takes, with the context passed as the user pointer.
void SetLightKind(void* user, uint32_t kind, const float* value) {
    SetKind(static_cast<GlContext*>(user), kind, value);
}

// Compares each wanted state with the cached one and calls GL just for those that differ. A GL
// depth call made elsewhere must update drawSelected too, or the next comparison here goes wrong.
void SetDepth(GlContext* context, const PassState& p, const DdiDrawRecord& r) {
    GlDrawState& sel = context->drawSelected;
    const DdiDepthState depth =
        DdiBatchDepthState(p.shaderFlags, p.info.passFlags, r.item.drawFlags, p.pass, context->depthDisabled != 0);
    const GLenum function = DepthFunction(depth.function);
    if (function != sel.depthFunction) {
        glDepthFunc(function);
        sel.depthFunction = function;
    }
    if (depth.write != sel.depthWrite) {
        glDepthMask(depth.write ? GL_TRUE : GL_FALSE);
        sel.depthWrite = static_cast<uint8_t>(depth.write);
    }
    if (depth.test != sel.depthTest) {
        depth.test ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        sel.depthTest = static_cast<uint8_t>(depth.test);
    }
    // An offset of 0 turns polygon offset off. Any other value is given to GL as the constant
    // units, beside a fixed slope factor of 1.
    const float offset = DdiBatchDepthBias(p.shaderFlags, p.pass);
    if (offset != sel.depthOffset) {
        if (offset != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.0f, offset);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        sel.depthOffset = offset;
    }
    // On the window's framebuffer the depth a texture target left is compared in the shader.
    const GLuint depthTexture = context->depthAttachment;
    // Three things must hold: the draw tests depth, no framebuffer object is bound, and there is a
    // depth texture to compare with.
    const bool useTexture = depth.test && !context->boundFramebuffer && depthTexture;
    const float flag = useTexture ? 1.0f : 0.0f;
    // This slot is both the value the shader gets and the cache, so the upload and the texture
    // binding happen only when the flag flips. When it falls to 0, texture 0 is bound and the unit
    // lets go of the depth texture.
    float& stored = context->fragmentState[GL_FRAG_DISCARD + 2];
    if (flag != stored) {
        stored = flag;
        IGlShaderUploadFragmentState(context);
        if (context->activeTextureUnit != DEPTH_UNIT) {
            glActiveTexture(GL_TEXTURE0 + DEPTH_UNIT);
            context->activeTextureUnit = DEPTH_UNIT;
        }
        glBindTexture(GL_TEXTURE_2D, useTexture ? depthTexture : 0);
    }
}

// Matrices are fetched only when the frustum changes, but sent for every draw: the draw may have
// bound another program, which holds its own uniforms. The program's cache drops the values it
// already has.
void SetTransforms(GlContext* context, const DdiDrawRecord& r) {
    GlDrawState& sel = context->drawSelected;
    if (r.item.frustumId != sel.frustumId) {
        MathVec3 eye;
        g_query.DdiFrustumGetMatrices(r.item.frustumId, sel.view, sel.projection, &eye);
        memcpy(sel.cameraPosition, &eye, 3 * sizeof(float));
        sel.cameraPosition[3] = 1.0f;
        // The plane is folded in while the projection still has the device's depth range, as the
        // query returned it. At most one clip plane is supported.
        if (context->clipPlanes) {
            ASSERT_TEXT(context->clipPlanes == 1, "context->clipPlanes == 1");
            DdiMatrixFoldClipPlane(sel.view, sel.projection, context->clipStore[0].v);
        }
        // Must come before the multiplication below, so that the projection and the combined
        // matrix both carry GL's depth range.
        IGlMatrixDepthRange(sel.projection);
        DdiMatrixMultiply(sel.view, sel.projection, sel.viewProj);
        sel.frustumId = r.item.frustumId;
    }
    SetMatrixKind(context, DDI_CONST_VIEW, sel.view);
    SetMatrixKind(context, DDI_CONST_PROJECTION, sel.projection);
    SetMatrixKind(context, DDI_CONST_VIEW_PROJ, sel.viewProj);

    // The record's place in the list is worked out from its address, so r must be an element of
    // context->drawRecords and never a copy. Record 3 has its world matrix at floats 48 to 63 of
    // drawWorlds.
    const size_t index = static_cast<size_t>(&r - context->drawRecords.data());
    ASSERT(index < context->drawWorldFetched.size());
    // Null tells the shared code that IGlDrawBatch fetched no matrix for this record.
    const float* world = context->drawWorldFetched[index] ? &context->drawWorlds[16 * index] : nullptr;
    DdiBatchModelKinds(Sink(context), sel.constantMap, g_query, r, sel.view, sel.viewProj, sel.cameraPosition,
        &context->boneRows, world);
}

// Walks the pass's bindings, which lie in pairs of words with the constant's kind first. A kind
// the current program has no location for is passed over, so the program must be bound before this
// runs.
void SetPixelConstants(GlContext* context, const PassState& p, const DdiDrawRecord& r) {
    const GlDrawState& sel = context->drawSelected;
    uint32_t deviceCount = 0;
    const float* deviceValues = nullptr;
    for (uint32_t i = 0; i < p.info.bindingCount; ++i) {
        const uint32_t kind = p.info.bindings[2 * i];
        const GLint location = IGlShaderPixelLocation(context, kind);
        if (location < 0)
            continue;
        // Kinds from DDI_CONST_KIND_COUNT up are the device's own constants. They are queried when
        // the first such kind turns up and then reused for the rest of the loop.
        if (kind >= DDI_CONST_KIND_COUNT && !deviceValues)
            deviceValues = g_query.DdiDeviceGetShaderConstants(context->deviceIndex, &deviceCount);
        float value[4];
        if (DdiBatchPixelKind(kind, context->lights, sel.lights, r.item, context->fogColor, deviceValues, deviceCount,
                value))
            IGlSetPsConst(context, static_cast<uint32_t>(location), value);
    }
}

void SetTextureTransforms(GlContext* context, const PassState& p, const DdiDrawRecord& r) {
    DdiBatchTextureTransformKinds(Sink(context), context->drawSelected.constantMap, g_query, r.item.modelId,
        p.info.texcoordCount, p.info.transformWords, p.info.texcoordWords);
}

// Copies the model's 2x2 bump matrices into the fragment state, four floats for each coordinate
// set: set 2 goes to floats 8 to 11 after GL_FRAG_BUMP_ENV_MAT. Sets marked NONE keep what they
// had, and one upload after the loop covers every change.
void SetBumpMatrices(GlContext* context, const PassState& p, const DdiDrawRecord& r) {
    const uint32_t count = p.info.texcoordCount;
    uint32_t words[MAX_TEXCOORDS] = {};
    DdiBatchBumpWords(count, p.info.transformWords, words);
    const float* matrices = nullptr;
    g_query.DdiModelGetBumpMatrices(r.item.modelId, count, words, &matrices);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (words[i] == NONE)
            continue;
        const float* m = matrices + 4 * i;
        uint32_t first;
        // The bits are compared, not the float: this pattern is a NaN, which as a float is equal
        // to nothing.
        memcpy(&first, m, sizeof(first));
        ASSERT_TEXT(first != 0xFFFFFFFFu, "*(const dword *)&perturbMatrix[coord][0][0] != (dword)-1");
        ASSERT_TEXT(std::fabs(m[0]) <= 1.0f, "fabs(value.x) <= 1.0f");
        ASSERT_TEXT(std::fabs(m[1]) <= 1.0f, "fabs(value.y) <= 1.0f");
        ASSERT_TEXT(std::fabs(m[2]) <= 1.0f, "fabs(value.z) <= 1.0f");
        ASSERT_TEXT(std::fabs(m[3]) <= 1.0f, "fabs(value.w) <= 1.0f");
        float* stored = context->fragmentState + GL_FRAG_BUMP_ENV_MAT + 4 * i;
        if (stored[0] != m[0] || stored[1] != m[1] || stored[2] != m[2] || stored[3] != m[3]) {
            memcpy(stored, m, 4 * sizeof(float));
            changed = true;
        }
    }
    if (changed)
        IGlShaderUploadFragmentState(context);
}

// Order matters here. Light counts are chosen before the program, as they help pick it; the
// program and its constant map come before any uniform; and the vertex array is bound last, just
// before the draw call.
void DrawOne(GlContext* context, PassState& p, const DdiDrawRecord& r, BatchCounts* counts) {
    // No vertex range means that preparing the buffers refused this draw, so it leaves the states
    // and counts untouched.
    if (!r.vertex)
        return;
    GlDrawState& sel = context->drawSelected;
    sel.item = &r;
    const DdiCmdDraw& item = r.item;

    // Textures stay bound from one draw to the next while the material record and the pass are the
    // same.
    if (p.justSelected || r.materialRecord != sel.materialRecord || p.pass != sel.pass) {
        uint32_t stages[DDI_TEXCOORD_SETS] = {};
        const uint32_t stageCount =
            DdiBatchMaterialStages(g_query, r.material.materialKey, p.info.stageCount, p.info.layers, stages);
        IGlTextureSetSamplers(context, stageCount, stages, r.material.distance);
        // A material drawn in two passes adds 2 to passes but 1 to materials, since only pass 0
        // counts the material.
        ++counts->passes;
        if (p.pass == 0)
            ++counts->materials;
        sel.materialRecord = r.materialRecord;
        sel.pass = p.pass;
        p.justSelected = false;
    }

    // Vertices that bring their own diffuse colour are not lit, even under a lit shader.
    const bool lit = (p.shaderFlags & DDI_SHADER_LIT) && !(r.vertexFormat & GR_FVF_DIFFUSE);
    if (lit) {
        DdiBatchSelectLights(context->lights, item.lightMask, item.drawFlags, &sel.lights);
    } else {
        // The sum stays: pixel programs of unlit draws read the last lit draw's.
        sel.lights.dirCount = sel.lights.omniCount = 0;
    }
    // An instanced draw's shader places each vertex by its instance's rows first.
    const uint32_t shaderFormat =
        r.instanceCount ? DdiFvfInstancedKey(r.vertexFormat, r.instanceCodes) : r.vertexFormat;
    // Has to follow the light selection, because both light counts are part of the choice of
    // vertex shader. It also fills sel.constantMap, which every SetKind below looks up.
    IGlShaderBindVertexShader(context, p.shaderId, item.drawFlags, p.pass, shaderFormat, sel.lights.dirCount,
        sel.lights.omniCount, item.constants, item.constantCount, sel.constantMap);
    // Lights are chosen above but sent here, when the program that takes them is current.
    if (lit)
        DdiBatchLightKinds(context->lights, sel.lights, SetLightKind, context);

    // One bit per channel, so a mask of 7 writes red, green and blue and leaves alpha alone. After
    // a reset the cache holds NONE, which no four-bit mask equals, so the first draw sends its
    // mask.
    const uint32_t mask = DdiBatchColorMask(p.info.passFlags);
    if (mask != sel.colorMask) {
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
            mask & 8 ? GL_TRUE : GL_FALSE);
        sel.colorMask = mask;
    }
    uint32_t factor;
    if (DdiBatchTextureFactor(p.shaderFlags, item.color, sel.textureFactor, &factor)) {
        IGlShaderSetRenderState(context, GL_RS_TEXTUREFACTOR, factor);
        sel.textureFactor = factor;
    }
    float value[4];
    DdiBatchColorFloats(item.color, value);
    SetKind(context, DDI_CONST_MODEL_COLOR, value);

    // Fog switched off for the whole context is treated as if each draw had asked for no fog.
    const uint32_t fogFlags = item.drawFlags | (context->fogOn ? 0 : DDI_DRAW_NO_FOG);
    if (fogFlags != sel.drawFlags) {
        // The exclusive or keeps the bits that changed, so the fog state is sent only when the
        // no-fog bit flips: cached set and now clear gives 1, cached clear and now set gives 0.
        if ((fogFlags ^ sel.drawFlags) & DDI_DRAW_NO_FOG)
            IGlShaderSetRenderState(context, GL_RS_FOGENABLE, fogFlags & DDI_DRAW_NO_FOG ? 0 : 1);
        sel.drawFlags = fogFlags;
    }
    SetDepth(context, p, r);

    const float hazeColor[4] = {context->fogColor[0], context->fogColor[1], context->fogColor[2], 1.0f};
    SetKind(context, DDI_CONST_HAZE_COLOR, hazeColor);
    SetKind(context, DDI_CONST_HAZE_HEIGHT, context->hazeConstants);
    SetKind(context, DDI_CONST_HAZE_PARAMS, context->fogConstants);
    SetTransforms(context, r);
    if (p.info.bindingCount)
        SetPixelConstants(context, p, r);
    // The clock is read only for a program that takes it.
    if (sel.constantMap[DDI_CONST_TIME] != NONE) {
        DdiBatchTime(TimeGetFileTime(), value);
        SetKind(context, DDI_CONST_TIME, value);
    }
    if (p.info.passFlags & DDI_PASS_TEXTURE_TRANSFORMS)
        SetTextureTransforms(context, p, r);
    if (p.info.passFlags & DDI_PASS_BUMP)
        SetBumpMatrices(context, p, r);

    GlBufferAlloc* vertex = static_cast<GlBufferAlloc*>(r.vertex);
    GlBufferAlloc* index = static_cast<GlBufferAlloc*>(r.index);
    GlBufferAlloc* instances = static_cast<GlBufferAlloc*>(r.instances);
    // The whole list was prepared before the first draw, so an object drawn twice may have its
    // vertex array pointing at a later record's range. This points it back at the ranges of this
    // record.
    IGlBufferBindArrays(context, item, vertex, index, instances);
    uint32_t first = 0, count = 0;
    const GLsizei instanceCount = static_cast<GLsizei>(r.instanceCount);
    if (IGlShaderGetRenderState(context, GL_RS_FILLMODE) == GL_FILL_WIREFRAME) {
        // Lines of an instanced geoset are drawn for its first instance only.
        IGlBufferGetRange(vertex, &first, &count);
        IGlDrawTrianglesAsLines(index, count);
    } else if (index && instances) {
        IGlBufferGetRange(index, &first, &count);
        // With an element buffer bound, the pointer argument is a byte offset. Indices take 2
        // bytes, so a range starting at index 300 is read from byte 600.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 2), instanceCount);
    } else if (index) {
        IGlBufferGetRange(index, &first, &count);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * 2));
    } else if (instances) {
        IGlBufferGetRange(vertex, &first, &count);
        glDrawArraysInstanced(GL_TRIANGLES, 0, static_cast<GLsizei>(count), instanceCount);
    } else {
        // The attributes start at the vertex range: no base vertex.
        IGlBufferGetRange(vertex, &first, &count);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    }
    // An instanced draw counts once, whatever its number of instances.
    ++counts->draws;
}

// The user pointer of the two callbacks below; it lives on the stack of IGlDrawBatch for one
// batch.
struct Batch {
    GlContext* context;
    PassState pass;
    BatchCounts counts;
};

// Starts one pass for a run of draws that share a shader, `first` being the run's first record.
// IGlShaderSelectPass fills in the pass info and sets *last; when it fails, false goes back to the
// walk and the stage counts are left as they were.
bool SelectPass(void* user, const DdiDrawRecord& first, uint32_t pass, bool* last) {
    Batch* batch = static_cast<Batch*>(user);
    GlContext* context = batch->context;
    PassState& p = batch->pass;
    // Clears everything, so no binding or flag of the previous pass is carried over.
    p = PassState{};
    p.pass = pass;
    p.shaderId = first.shader.shaderId;
    p.shaderFlags = first.shader.shaderFlags;
    context->drawSelected.shaderRecord = first.shaderRecord;
    if (!IGlShaderSelectPass(context, p.shaderId, pass, &p.info, last))
        return false;
    context->drawSelected.stageCount = p.info.stageCount;
    context->drawSelected.texCoordCount = p.info.texcoordCount;
    p.justSelected = true;
    return true;
}

// Reports true even for a record DrawOne skipped, so one missing vertex range does not end the
// pass.
bool DrawInPass(void* user, const DdiDrawRecord& record, uint32_t) {
    Batch* batch = static_cast<Batch*>(user);
    DrawOne(batch->context, batch->pass, record, &batch->counts);
    return true;
}

}  // namespace

// Works in three steps: build the list with its buffers prepared, fetch the world matrices, then
// walk the runs pass by pass. A negative head means there is nothing to draw, and the function
// returns before it touches any state or counter.
uint32_t IGlDrawBatch(GlContext* context, const uint8_t* batch, uint32_t batchBytes) {
    ASSERT_TEXT(context->devContext, "context->devContext");
    std::vector<DdiDrawRecord>& records = context->drawRecords;
    const int32_t head = DdiBatchBuildList(batch, batchBytes, &records, Prepare, context);
    if (head < 0)
        return DDI_RESULT_OK;

    // Every world matrix in one pass before the draws: the model data each fetch reads is
    // mostly out of cache, and here nothing waits between one fetch and the next.
    context->drawWorlds.resize(16 * records.size());
    // Every flag goes back to 0 first. Records without vertices, or with vertices already
    // transformed in software, are not fetched and keep the 0.
    context->drawWorldFetched.assign(records.size(), 0);
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].vertex && !records[i].softwareTransformed)
            context->drawWorldFetched[i] = DdiBatchFetchWorld(g_query, records[i], &context->drawWorlds[16 * i]);

    GlDrawState& sel = context->drawSelected;
    sel.lastBinding = GlVertexBinding{};
    Batch walk{context, {}, {}};
    // Up while draw records hold pointers to buffer ranges; IGlBufferDestroyAll asserts that it is
    // down.
    context->drawInBatch = 1;
    DdiBatchRunPasses(records, head, {&walk, SelectPass, DrawInPass});

    context->drawInBatch = 0;
    IGlTextureUnbindAll(context);
    // These pointers lead into this batch's data. If they were kept, a different record placed at
    // the same address by the next batch would look already bound. The frustum id is dropped as
    // well, so the next batch fetches its matrices again.
    sel.materialRecord = nullptr;
    sel.frustumId = NONE;
    sel.shaderRecord = nullptr;
    sel.item = nullptr;
    g_query.DdiPerfAddCounter(COUNTER_DRAW_CALLS, walk.counts.draws);
    g_query.DdiPerfAddCounter(COUNTER_MATERIALS, walk.counts.materials);
    g_query.DdiPerfAddCounter(COUNTER_MATERIAL_PASSES, walk.counts.passes);
    return DDI_RESULT_OK;
}

// Sets the cache and GL together: each cached depth and offset value must match the GL call at the
// end, or the first draw would skip a change it needs.
void IGlDrawResetState(GlContext* context) {
    GlDrawState& sel = context->drawSelected;
    sel = GlDrawState{};
    sel.cameraPosition[3] = 1.0f;
    // No glColorMask call is made here, so the cache takes a value that forces the first draw to
    // make one.
    sel.colorMask = NONE;
    sel.textureFactor = NONE;
    sel.depthOffset = 0.0f;
    sel.depthFunction = GL_LESS;
    sel.depthWrite = 1;
    sel.depthTest = 0;
    sel.frustumId = NONE;
    DdiBatchClearLights(&sel.lights);
    // Fog starts off in the state mapping; the cache says so, so the first draw that wants
    // fog turns it on.
    sel.drawFlags = DDI_DRAW_NO_FOG;
    // Bytes of 0xFF make every entry NONE, so no constant has a location until a program is bound.
    memset(sel.constantMap, 0xFF, sizeof(sel.constantMap));
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// The cache belongs to the program record because GL keeps uniform values per program: after a
// switch of programs, each still has what it was last sent. Bits are compared, so +0 and -0 count
// as different.
void IGlSetVsConst(GlContext* context, uint32_t location, const float* value) {
    GlProgramRecord* record = context->drawSelected.program;
    ASSERT(record);
    // A location past the cache has no slot and is sent on every call.
    if (location < GL_UNIFORM_CACHE) {
        float* cached = record->uniforms[location];
        if (!memcmp(cached, value, 4 * sizeof(float)))
            return;
        memcpy(cached, value, 4 * sizeof(float));
    }
    glUniform4f(static_cast<GLint>(location), value[0], value[1], value[2], value[3]);
}

// An entry packs the count in its high half and the location in its low half. 0x0003000A is 3
// vectors from location 10, so cache rows 10 to 12, 48 bytes, are compared and sent as one block
// if any bit differs.
void IGlSetVsConstRange(GlContext* context, uint32_t entry, const float* values) {
    GlProgramRecord* record = context->drawSelected.program;
    ASSERT(record);
    const uint32_t location = entry & 0xFFFF;
    const uint32_t count = entry >> 16;
    // A range that does not fit the cache is sent as it is.
    if (location + count <= GL_UNIFORM_CACHE) {
        float* cached = record->uniforms[location];
        if (!memcmp(cached, values, 4 * sizeof(float) * count))
            return;
        memcpy(cached, values, 4 * sizeof(float) * count);
    }
    glUniform4fv(static_cast<GLint>(location), static_cast<GLsizei>(count), values);
}

// Uses the program's `constants` table, apart from the `uniforms` table of the two functions
// above. Locations at or past GL_UNIFORM_CACHE are sent without a comparison.
void IGlSetPsConst(GlContext* context, uint32_t location, const float* value) {
    GlProgramRecord* record = context->drawSelected.program;
    ASSERT(record);
    if (location < GL_UNIFORM_CACHE) {
        float* cached = record->constants[location];
        // As floats: +0 equals -0, and a NaN is always sent.
        if (cached[0] == value[0] && cached[1] == value[1] && cached[2] == value[2] && cached[3] == value[3])
            return;
        memcpy(cached, value, 4 * sizeof(float));
    }
    glUniform4f(static_cast<GLint>(location), value[0], value[1], value[2], value[3]);
}

// Changes the matrix in place and must run once per fetched projection, as a second run would
// remap the depth again. With w = 1, depth 0 becomes -1, 0.25 becomes -0.5 and 1 stays 1.
void IGlMatrixDepthRange(float* projection) {
    float range[16];
    DdiMatrixIdentity(range);
    range[10] = 2.0f;
    range[14] = -1.0f;
    // The product needs its own storage, since projection is still being read while it is formed.
    float product[16];
    DdiMatrixMultiply(projection, range, product);
    memcpy(projection, product, sizeof(product));
}

}  // namespace IGles3
