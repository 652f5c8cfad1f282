// Draw batches of the Direct3D 9 back end.
#include "Engine/Gr/Dx9/Dx9Draw.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Dx9/Dx9Texture.h"

using namespace IDx9;

namespace {

// Performance counters the batch adds to.
constexpr uint32_t COUNTER_DRAW_CALLS = 2, COUNTER_MATERIALS = 6, COUNTER_MATERIAL_PASSES = 7;
// Stands for "nothing here": no frustum cached, no bump matrix for a coordinate set, or a cached
// state still to be sent.
constexpr uint32_t NONE = 0xFFFFFFFFu;
// Texture-stage states of a bump stage's perturbation matrix: 00, 01, 10, 11.
constexpr uint32_t DX_TSS_BUMPENVMAT00 = 7;
// One unit of depth bias, in the depth buffer's 16-bit steps.
constexpr float DEPTH_BIAS_UNIT = 65535.0f;

// Gathered over one batch and handed to the performance counters by EndBatch.
struct BatchCounts {
    uint32_t draws = 0;
    uint32_t materials = 0;
    uint32_t passes = 0;
};

// The pass being drawn.
struct PassState {
    uint32_t pass;
    uint32_t shaderId;
    uint32_t shaderFlags;
    // Set by SelectPass and cleared by the first draw that binds textures, so a new pass binds its
    // textures even when the material record is unchanged.
    bool justSelected;
    DxShaderPassInfo info;
};

// The user pointer of SelectPass and DrawInPass; it lives on IDxDrawBatch's stack for the length
// of one walk.
struct Batch {
    DxContext* context;
    PassState pass;
    BatchCounts counts;
};

// Callback of the list building: finds the buffers of one draw before any pass runs. The record's
// item and shader must be filled in already, as both are read here. Because `out` starts zeroed, a
// draw that gets no buffer keeps a null vertex, and DrawOne skips it.
void Prepare(void* user, DdiDrawRecord* record) {
    DxContext* context = static_cast<DxContext*>(user);
    DxBufferDraw out{};
    if (record->item.header.command == DDI_CMD_DRAW_DYNASET)
        IDxBufferPrepareDynaset(context, record->item, &out);
    else
        IDxBufferPrepareGeoset(context, record->shader.shaderFlags, record->item, &out);
    record->softwareTransformed = out.softwareTransformed;
    record->vertexFormat = out.fvf;
    record->vertex = out.vertex;
    record->index = out.index;
    record->drawVertexCount = out.vertexCount;
    record->instances = out.instances;
    record->instanceCount = out.instanceCount;
    record->instanceCodes = out.instanceCodes;
}

// Sends a state only when it differs from the cache. The cache must therefore match the device: a
// state changed elsewhere without updating it would make a needed send be skipped here.
void SetState(DxContext* context, uint32_t state, uint32_t value, uint32_t* cache) {
    if (value == *cache) return;
    DX_CHECK(context->device->SetRenderState(state, value));
    *cache = value;
}

void SendVector(void* user, uint32_t location, const float* value) {
    IDxSetVsConst(static_cast<DxContext*>(user), location, value);
}
void SendRange(void* user, uint32_t entry, const float* values) {
    IDxSetVsConstRange(static_cast<DxContext*>(user), entry, values);
}
// Lets the shared batch rules send constants without knowing the device: both callbacks end in the
// cached setters, so repeated values cost no device call.
DdiBatchSink Sink(DxContext* context) { return {context, SendVector, SendRange}; }

// The constant map belongs to the vertex shader bound last, so call this only after
// IDxShaderBindVertexShader has filled the map for the current draw.
void SetKind(DxContext* context, uint32_t kind, const float* value) {
    DdiBatchSetKind(Sink(context), context->drawSelected.constantMap, kind, value);
}

void SetMatrixKind(DxContext* context, uint32_t kind, const float* matrix) {
    DdiBatchSetMatrixKind(Sink(context), context->drawSelected.constantMap, kind, matrix);
}

void SetLightKind(void* user, uint32_t kind, const float* value) {
    SetKind(static_cast<DxContext*>(user), kind, value);
}


void SetDepth(DxContext* context, const PassState& p, const DdiDrawRecord& r) {
    DxDrawState& sel = context->drawSelected;
    const DdiDepthState depth =
        DdiBatchDepthState(p.shaderFlags, p.info.passFlags, r.item.drawFlags, p.pass, context->depthDisabled != 0);
    SetState(context, DX_RS_ZFUNC, depth.function, &sel.depthFunction);
    SetState(context, DX_RS_ZWRITEENABLE, depth.write, &sel.depthWrite);
    SetState(context, DX_RS_ZENABLE, depth.test, &sel.depthEnable);
    // A bias of 1 becomes 1/65535, about 0.0000153. The state takes a 32-bit integer, so the
    // float's bits are passed, and the cache compares those bits.
    const float bias = DdiBatchDepthBias(p.shaderFlags, p.pass) / DEPTH_BIAS_UNIT;
    SetState(context, DX_RS_DEPTHBIAS, std::bit_cast<uint32_t>(bias), &sel.depthBias);
}

// The matrices are rebuilt only when the frustum changes, but their constants are offered for each
// draw, since another shader may want them in other registers. EndBatch clears frustumId, so a new
// batch reads its frustum again even under the same id.
void SetTransforms(DxContext* context, const DdiDrawRecord& r) {
    DxDrawState& sel = context->drawSelected;
    if (r.item.frustumId != sel.frustumId) {
        MathVec3 eye;
        g_query.DdiFrustumGetMatrices(r.item.frustumId, sel.view, sel.projection, &eye);
        memcpy(sel.cameraPosition, &eye, 3 * sizeof(float));
        sel.cameraPosition[3] = 1.0f;
        const bool foldPlanes = context->adapter.compatFlags & COMPAT_NO_CLIP_PLANES;
        // A driver without working clip planes gets the plane as the projection's near plane.
        if (context->clipPlanes && foldPlanes) {
            // The projection has just one near plane to give away, so only a single clip plane can
            // be folded in.
            ASSERT_TEXT(context->clipPlanes == 1, "context->clipPlanes == 1");
            DdiMatrixFoldClipPlane(sel.view, sel.projection, context->clipStore[0].v);
        }
        // Multiplied after the fold, so that viewProj carries the clip plane as well.
        DdiMatrixMultiply(sel.view, sel.projection, sel.viewProj);
        sel.frustumId = r.item.frustumId;
        // Otherwise the device clips, with the planes in this frustum's clip space.
        if (context->clipPlanes && !foldPlanes && IDxDevGetClipFrustum(context) != r.item.frustumId) {
            float toClip[16];
            // Planes transform by the inverse transpose of the matrix that moves points, hence the
            // inverse of viewProj and then its transpose.
            DdiMatrixInverse(sel.viewProj, toClip);
            DdiMatrixTranspose(toClip);
            IDxDevSetClipFrustum(context, toClip, r.item.frustumId);
        }
    }
    SetMatrixKind(context, DDI_CONST_VIEW, sel.view);
    SetMatrixKind(context, DDI_CONST_PROJECTION, sel.projection);
    SetMatrixKind(context, DDI_CONST_VIEW_PROJ, sel.viewProj);

    DdiBatchModelKinds(Sink(context), sel.constantMap, g_query, r, sel.view, sel.viewProj, sel.cameraPosition,
        &context->boneRows);
}

void SetPixelConstants(DxContext* context, const PassState& p, const DdiDrawRecord& r) {
    const DxDrawState& sel = context->drawSelected;
    uint32_t deviceCount = 0;
    const float* deviceValues = nullptr;
    // Bindings come in pairs, a kind and then a register word whose low 16 bits are the register:
    // a word of 0x00010003 sends to c3.
    for (uint32_t i = 0; i < p.info.bindingCount; ++i) {
        const uint32_t kind = p.info.bindings[2 * i];
        // The device's own constants are fetched only when a kind beyond the built-in ones turns
        // up, and then kept for the rest of the loop.
        if (kind >= DDI_CONST_KIND_COUNT && !deviceValues)
            deviceValues = g_query.DdiDeviceGetShaderConstants(context->deviceIndex, &deviceCount);
        float value[4];
        if (DdiBatchPixelKind(kind, context->lights, sel.lights, r.item, context->fogColor, deviceValues, deviceCount,
                              value))
            IDxSetPsConst(context, p.info.bindings[2 * i + 1] & 0xFFFF, value);
    }
}

void SetTextureTransforms(DxContext* context, const PassState& p, const DdiDrawRecord& r) {
    DdiBatchTextureTransformKinds(Sink(context), context->drawSelected.constantMap, g_query, r.item.modelId,
        p.info.texcoordCount, p.info.transformWords, p.info.texcoordWords);
}

// Sends one 2x2 matrix for each coordinate set that has one; a set whose word stays NONE is left
// alone. The elements must lie within -1 to 1.
void SetBumpMatrices(DxContext* context, const PassState& p, const DdiDrawRecord& r) {
    const uint32_t count = p.info.texcoordCount;
    uint32_t words[DDI_TEXCOORD_SETS] = {};
    DdiBatchBumpWords(count, p.info.transformWords, words);
    const float* matrices = nullptr;
    g_query.DdiModelGetBumpMatrices(r.item.modelId, count, words, &matrices);
    for (uint32_t i = 0; i < count; ++i) {
        if (words[i] == NONE) continue;
        // Four floats for each set, skipped sets included: set 2 starts at float 8.
        const float* m = matrices + 4 * i;
        ASSERT_TEXT(std::bit_cast<uint32_t>(m[0]) != 0xFFFFFFFFu,
                    "*(const dword *)&perturbMatrix[coord][0][0] != (dword)-1");
        ASSERT_TEXT(std::fabs(m[0]) <= 1.0f, "fabs(perturbMatrix[coord][0][0]) <= 1.0f");
        ASSERT_TEXT(std::fabs(m[1]) <= 1.0f, "fabs(perturbMatrix[coord][0][1]) <= 1.0f");
        ASSERT_TEXT(std::fabs(m[2]) <= 1.0f, "fabs(perturbMatrix[coord][1][0]) <= 1.0f");
        ASSERT_TEXT(std::fabs(m[3]) <= 1.0f, "fabs(perturbMatrix[coord][1][1]) <= 1.0f");
        // The four states are consecutive, so element 3 goes to state 7 + 3 = 10, as float bits.
        for (uint32_t e = 0; e < 4; ++e)
            DX_CHECK(context->device->SetTextureStageState(i, DX_TSS_BUMPENVMAT00 + e, std::bit_cast<uint32_t>(m[e])));
    }
}

// Draws one record in the current pass. The order matters: the lights are chosen before the vertex
// shader, whose choice depends on their counts, and the shader is bound before any vertex
// constant, because binding fills the constant map.
void DrawOne(DxContext* context, PassState& p, const DdiDrawRecord& r, BatchCounts* counts) {
    if (!r.vertex) return;
    DxDrawState& sel = context->drawSelected;
    sel.item = &r;
    const DdiCmdDraw& item = r.item;

    // Textures are bound again for a freshly selected pass, another material record or another
    // pass number; draws in a row that share all of these reuse them.
    if (p.justSelected || r.materialRecord != sel.materialRecord || p.pass != sel.pass) {
        uint32_t stages[DDI_TEXCOORD_SETS] = {};
        const uint32_t stageCount =
            DdiBatchMaterialStages(g_query, r.material.materialKey, p.info.stageCount, p.info.layers, stages);
        IDxTextureSetSamplers(context, stageCount, stages, r.material.distance);
        ++counts->passes;
        // Counted in pass 0 only: one material drawn over three passes adds 3 to passes but 1 to
        // materials.
        if (p.pass == 0) ++counts->materials;
        sel.materialRecord = r.materialRecord;
        sel.pass = p.pass;
        p.justSelected = false;
    }

    // Vertices that bring their own diffuse colour are not lit, even under a lit shader.
    const bool lit = (p.shaderFlags & DDI_SHADER_LIT) && !(r.vertexFormat & DX_FVF_DIFFUSE);
    if (lit) {
        DdiBatchSelectLights(context->lights, item.lightMask, item.drawFlags, &sel.lights);
    } else {
        // The sum stays: pixel shaders of unlit draws read the last lit draw's.
        sel.lights.dirCount = sel.lights.omniCount = 0;
    }
    IDxShaderBindVertexShader(context, p.shaderId, item.drawFlags, p.pass, r.vertexFormat, sel.lights.dirCount,
                              sel.lights.omniCount, item.constants, item.constantCount, sel.constantMap);
    if (lit) DdiBatchLightKinds(context->lights, sel.lights, SetLightKind, context);

    SetState(context, DX_RS_COLORWRITEENABLE, DdiBatchColorMask(p.info.passFlags), &sel.colorWrite);
    uint32_t factor;
    if (DdiBatchTextureFactor(p.shaderFlags, item.color, sel.textureFactor, &factor))
        SetState(context, DX_RS_TEXTUREFACTOR, factor, &sel.textureFactor);
    float value[4];
    DdiBatchColorFloats(item.color, value);
    SetKind(context, DDI_CONST_MODEL_COLOR, value);

    // Fog switched off for the device is folded into the draw's flags, so one comparison covers
    // both reasons for having no fog.
    const uint32_t fogFlags = item.drawFlags | (context->fogOn ? 0 : DDI_DRAW_NO_FOG);
    if (fogFlags != sel.drawFlags) {
        // Only flipped bits are sent. Starting from DDI_DRAW_NO_FOG, a first draw with flags 0
        // flips that bit and sends FOGENABLE 1; a second one with flags 0 sends nothing.
        const uint32_t changed = fogFlags ^ sel.drawFlags;
        if (changed & DDI_DRAW_NO_FOG)
            DX_CHECK(context->device->SetRenderState(DX_RS_FOGENABLE, fogFlags & DDI_DRAW_NO_FOG ? 0 : 1));
        if ((changed & DDI_DRAW_NO_MSAA) && context->aaType != D9_MULTISAMPLE_NONE)
            DX_CHECK(context->device->SetRenderState(DX_RS_MULTISAMPLEANTIALIAS, fogFlags & DDI_DRAW_NO_MSAA ? 0 : 1));
        sel.drawFlags = fogFlags;
    }
    SetDepth(context, p, r);

    const float hazeColor[4] = {context->fogColor[0], context->fogColor[1], context->fogColor[2], 1.0f};
    SetKind(context, DDI_CONST_HAZE_COLOR, hazeColor);
    SetKind(context, DDI_CONST_HAZE_HEIGHT, context->hazeConstants);
    SetKind(context, DDI_CONST_HAZE_PARAMS, context->fogConstants);
    SetTransforms(context, r);
    if (p.info.bindingCount) SetPixelConstants(context, p, r);
    DdiBatchTime(TimeGetFileTime(), value);
    SetKind(context, DDI_CONST_TIME, value);
    if (p.info.passFlags & DDI_PASS_TEXTURE_TRANSFORMS) SetTextureTransforms(context, p, r);
    if (p.info.passFlags & DDI_PASS_BUMP) SetBumpMatrices(context, p, r);

    DxBufferAlloc* vertex = static_cast<DxBufferAlloc*>(r.vertex);
    DxBufferAlloc* index = static_cast<DxBufferAlloc*>(r.index);
    IDxBufferSetStream(context, vertex);
    uint32_t firstVertex = 0, vertexCount = 0;
    IDxBufferGetRange(vertex, &firstVertex, &vertexCount);
    D9_RESULT result;
    DxBufferAlloc* instances = static_cast<DxBufferAlloc*>(r.instances);
    // Instancing needs an index buffer: Direct3D 9 steps streams per instance only for indexed
    // draws.
    if (index && instances) {
        // The rows go in as stream 1, stepped per instance; the programs take them as
        // texture coordinates from DX_INSTANCE_USAGE_INDEX on.
        IDxFvfSetInstanced(context, r.vertexFormat);
        // The instanced declaration is not the one this format normally gets, so the cached format
        // is forgotten and the next plain draw sets its own again.
        context->currentVertexFormat = 0;
        IDxBufferSetInstances(context, instances, r.instanceCount);
    }
    if (index) {
        IDxBufferSetIndices(context, index);
        uint32_t firstIndex = 0, indexCount = 0;
        IDxBufferGetRange(index, &firstIndex, &indexCount);
        // firstVertex is the base added to each index, so indices count from the start of the
        // draw's own vertex range. 36 indices make 12 triangles.
        result = context->device->DrawIndexedPrimitive(D9_PT_TRIANGLELIST, static_cast<int32_t>(firstVertex), 0,
                                                       r.drawVertexCount, firstIndex, indexCount / 3);
        // Must follow the draw call, or the next ordinary draw would still step its streams per
        // instance.
        if (instances) IDxBufferEndInstances(context);
    } else {
        result = context->device->DrawPrimitive(D9_PT_TRIANGLELIST, firstVertex, vertexCount / 3);
    }
    // Only a driver failure matters: it asks for a reset, which ends the batch.
    if (result == D9_ERR_DRIVERINTERNALERROR) IDxDevRequestReset(context);
    ++counts->draws;
}

// Starts a pass for a run of draws that share the shader of `first`. The pass state is cleared so
// that nothing of the pass before remains; false means that the pass could not be selected.
bool SelectPass(void* user, const DdiDrawRecord& first, uint32_t pass, bool* last) {
    Batch* batch = static_cast<Batch*>(user);
    DxContext* context = batch->context;
    PassState& p = batch->pass;
    p = PassState{};
    p.pass = pass;
    p.shaderId = first.shader.shaderId;
    p.shaderFlags = first.shader.shaderFlags;
    context->drawSelected.shaderRecord = first.shaderRecord;
    if (!IDxShaderSelectPass(context, p.shaderId, pass, &p.info, last)) return false;
    context->drawSelected.stageCount = p.info.stageCount;
    context->drawSelected.texCoordCount = p.info.texcoordCount;
    p.justSelected = true;
    return true;
}

bool DrawInPass(void* user, const DdiDrawRecord& record, uint32_t) {
    Batch* batch = static_cast<Batch*>(user);
    DrawOne(batch->context, batch->pass, record, &batch->counts);
    // A lost device or a driver failure ends the batch after this draw.
    return !batch->context->devLost && !batch->context->resetRequested;
}

// Leaves the device with no buffers, textures or shaders bound and clears the cache entries that
// describe them. Both halves belong together: a cache that still named an unbound shader or buffer
// would let the next batch skip binding it.
void EndBatch(DxContext* context, const BatchCounts& counts) {
    D9Device* device = context->device;
    DX_CHECK(device->SetStreamSource(0, nullptr, 0, 0));
    DX_CHECK(device->SetIndices(nullptr));
    context->drawInBatch = 0;
    IDxTextureUnbindAll(context);
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    DxDrawState& sel = context->drawSelected;
    // A record is known by its address, and the next batch may lie at the same one, so a kept
    // pointer could match a different material.
    sel.materialRecord = nullptr;
    sel.frustumId = NONE;
    sel.shaderRecord = nullptr;
    sel.item = nullptr;
    IDxBufferForgetBindings(context);
    context->currentVertexShader = nullptr;
    context->currentPixelShader = nullptr;
    g_query.DdiPerfAddCounter(COUNTER_DRAW_CALLS, counts.draws);
    g_query.DdiPerfAddCounter(COUNTER_MATERIALS, counts.materials);
    g_query.DdiPerfAddCounter(COUNTER_MATERIAL_PASSES, counts.passes);
}

}  // namespace

uint32_t IDx9::IDxDrawBatch(DxContext* context, const uint8_t* batch, uint32_t batchBytes) {
    // A device whose creation failed: like the back end's other device commands, the batch
    // answers "no device" rather than stopping the program.
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (uint32_t result = IDxDevBeginScene(context)) return result;
    if (context->devLost) return DDI_RESULT_DEVICE_LOST;
    DxDrawState& sel = context->drawSelected;
    const DdiCmdDrawBatch header = DdiRecordLoad<DdiCmdDrawBatch>(batch);
    // Sent once for the whole batch, ahead of the list building, so it takes effect even when
    // nothing is left to draw.
    SetState(context, DX_RS_AMBIENT, header.ambient, &sel.ambient);

    std::vector<DdiDrawRecord>& records = context->drawRecords;
    // Gives the index of the first record to draw, or a negative number when there is none.
    // Prepare runs within this call, which is why a requested reset is checked right after it and
    // before any pass.
    const int32_t head = DdiBatchBuildList(batch, batchBytes, &records, Prepare, context);
    if (head < 0) return DDI_RESULT_OK;
    if (context->resetRequested) return DDI_RESULT_DEVICE_RESET;

    Batch walk{context, {}, {}};
    // Set for the length of the walk; EndBatch clears it, so nothing may return between the two.
    context->drawInBatch = 1;
    DdiBatchRunPasses(records, head, {&walk, SelectPass, DrawInPass});
    EndBatch(context, walk.counts);
    return context->resetRequested ? DDI_RESULT_DEVICE_RESET : DDI_RESULT_OK;
}

// The cached values must agree with a newly created or reset device, or differ from whatever will
// be asked for, since SetState trusts them. Less-or-equal, depth write on and depth test on are
// Direct3D's defaults with a depth buffer.
void IDx9::IDxDrawResetState(DxContext* context) {
    DxDrawState& sel = context->drawSelected;
    sel = DxDrawState{};
    sel.cameraPosition[3] = 1.0f;
    // No channel mask has all 32 bits set, so the first draw sends its mask.
    sel.colorWrite = NONE;
    // Opaque white, which is also the device's own starting texture factor.
    sel.textureFactor = NONE;
    sel.depthFunction = DDI_CMP_LESSEQUAL;
    sel.depthWrite = 1;
    sel.depthEnable = 1;
    sel.frustumId = NONE;
    DdiBatchClearLights(&sel.lights);
    // The device starts with fog off: the cache says so, so the first draw that wants fog
    // turns it on.
    sel.drawFlags = DDI_DRAW_NO_FOG;
    // Filling with 0xFF bytes makes each entry 0xFFFFFFFF, the mark for a kind the shader does not
    // use.
    memset(sel.constantMap, 0xFF, sizeof(sel.constantMap));
    // The constant caches start at zero; the state reset that follows sends them whole.
    memset(context->vsConstants, 0, sizeof(context->vsConstants));
    memset(context->psConstants, 0, sizeof(context->psConstants));
    context->currentVertexShader = nullptr;
    context->currentPixelShader = nullptr;
    context->currentVertexFormat = 0;
}

// With 0 stored, the next draw's format no longer matches the cache and is set again.
void IDx9::IDxDrawClearDeclCache(DxContext* context) { context->currentVertexFormat = 0; }
