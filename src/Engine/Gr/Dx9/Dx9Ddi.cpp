/*
 * Takes buffers of command records for a device index and carries each one out against that
 * device's context. Dx9DdiEntry hands the buffer to the shared back end object, which calls
 * Command for a record; Command deals with creation, destruction, enumeration and releases itself
 * and passes the rest to DeviceCommand once a context is known to exist. The small functions
 * between them check a record's layout, decide what a missing or lost device means for that
 * command, and then call the module that does the work. Results travel back as DDI_RESULT codes.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Ddi/GrDdiEntry.h"
#include "Engine/Gr/Dx9/Dx9DevTestHooks.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

#include <cstring>
#include <vector>

// The Direct3D 9 back end's entry and its interpreter: one switch over the command id.
// Direct3D 9 does not exist on this platform: outside tests that install the stand-in's
// machine its library never loads, so the adapter probe answers DDI_RESULT_NO_API and the
// choice of back end moves on to OpenGL ES 3.

using namespace IDx9;

DdiQueryTable IDx9::g_query;

namespace {

// One object serves all device indices; the contexts are reached through it by index, so the
// handlers here take theirs as a parameter and keep none of their own.
CDdiBackEnd<DxContext> s_backEnd;

uint32_t Create(uint32_t deviceIndex, const uint8_t* record, uint32_t bytes) {
    return s_backEnd.CreateContext(deviceIndex, record, bytes, &g_query, IDxTextureInit, IDxDevCreate);
}

uint32_t Destroy(uint32_t deviceIndex, DxContext* context) {
    return s_backEnd.DestroyContext(deviceIndex, context, IDxDevDestroy);
}

uint32_t EnumAdapters(const uint8_t* record, uint32_t bytes) {
    DdiCmdEnumAdapters cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    // The result is kept before trimming, so the caller gets the outcome of the enumeration
    // itself. No context is involved, which lets this run before a device is created.
    uint32_t result = IDxEnumAdapterInfo(cmd);
    s_backEnd.Trim();
    return result;
}

uint32_t EnumModes(const uint8_t* record, uint32_t bytes) {
    DdiCmdEnumModes cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    return IDxEnumModes(cmd);
}

// SetLight passes the context's own table to shared code that knows only the DDI sizes. If the two
// differed, that code would address the wrong words of the table.
static_assert(DX_LIGHT_SLOTS == DDI_LIGHT_SLOTS && DX_LIGHT_WORDS == DDI_LIGHT_WORDS, "the light table is the shared one");

uint32_t SetLight(DxContext* context, const uint8_t* record, uint32_t bytes) {
    return DdiBatchSetLight(context->lights, record, bytes);
}

// The record is checked before the context, so a malformed one is an error even without a device.
// With no context there are no cached objects to drop, and the release counts as done. A geoset
// has separate index and vertex caches, and both must be released; an unknown type is fatal.
uint32_t Release(DxContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdRelease cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    if (!context) return DDI_RESULT_OK;
    switch (cmd.type) {
        case DDI_ID_TEXTURE: IDxTextureRelease(context, cmd.id); break;
        case DDI_ID_GEOSET:
            IDxBufferReleaseGeosetIndices(context, cmd.id);
            IDxBufferReleaseGeosetVertices(context, cmd.id);
            break;
        case DDI_ID_SHADER: IDxShaderRelease(context, cmd.id); break;
        case DDI_ID_PERF_GRAPH: IDxPerfHudRelease(context, cmd.id); break;
        default: FATAL_SWITCH(cmd.type);
    }
    return DDI_RESULT_OK;
}

uint32_t ClipPlanes(DxContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdSetClipPlanes cmd;
    if (!DdiRecordReadClipPlanes(record, bytes, &cmd, sizeof(DxPlane))) return DDI_RESULT_ERROR;
    // The planes follow the fixed part of the record directly, so their first byte is at record +
    // sizeof(cmd).
    return IDxDevSetClipPlanes(context, cmd, record + sizeof(cmd));
}

uint32_t TexturesUsed(DxContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdTexturesUsed cmd;
    std::vector<uint32_t> words;
    if (!DdiRecordReadTexturesUsed(record, bytes, &cmd, &words)) return DDI_RESULT_ERROR;
    // Without a usable device there is nothing to touch, and the command still succeeds; only a
    // malformed record, caught above, is an error.
    if (!context->device || context->devLost) return DDI_RESULT_OK;
    IDxTextureTouch(context, cmd.wordCount, words.data());
    return DDI_RESULT_OK;
}

uint32_t TextureOp(DxContext* context, const DdiCmdTextureOp& cmd) {
    // While the device is lost the texture is rebuilt from fresh data on its next use.
    if (context->devLost) IDxTextureRelease(context, cmd.textureId);
    else IDxTextureOp(context, cmd);
    return DDI_RESULT_OK;
}

// Unlike TexturesUsed, this reports a missing or lost device to the caller, since no verdict on
// the shader can be given then. The device is tested first, so a context without one answers
// DDI_RESULT_NO_DEVICE even if it is also marked lost.
uint32_t Validate(DxContext* context, const DdiCmdWord& cmd) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (context->devLost) return DDI_RESULT_DEVICE_LOST;
    return IDxShaderValidate(context, cmd.value);
}

uint32_t DrawBatch(DxContext* context, const uint8_t* record, uint32_t bytes) {
    // The whole batch is consumed whatever happens to it.
    if ((context->devLost || context->resetRequested) && context->inScene) return DDI_RESULT_OK;
    return IDxDrawBatch(context, record, bytes);
}

uint32_t PerfSamples(DxContext* context, const uint8_t* record, uint32_t bytes) {
    return IDxPerfHudSamples(context, record, bytes);
}

// The commands of one device; the device has a context.
uint32_t DeviceCommand(DxContext* context, uint32_t command, const uint8_t* record, uint32_t bytes) {
    // Commands with a fixed record go through DdiRecordRun, which pairs the record with its
    // handler. Those with data behind the fixed part, such as clip planes and used textures, get
    // the raw bytes and read them themselves. Window destruction and reset need only the context.
    switch (command) {
        case DDI_CMD_CLEAR: return DdiRecordRun(record, bytes, context, IDxDevClear);
        case DDI_CMD_SET_CLIP_PLANES: return ClipPlanes(context, record, bytes);
        case DDI_CMD_DESTROY_WINDOW: return IDxDevDestroyWindow(context);
        case DDI_CMD_COPY_TO_TEXTURE: return DdiRecordRun(record, bytes, context, IDxDevCopyToTexture);
        case DDI_CMD_SET_CURSOR: return DdiRecordRun(record, bytes, context, IDxDevSetCursor);
        case DDI_CMD_DISABLE_CAPS: return DdiRecordRun(record, bytes, context, IDxDevDisableCaps);
        case DDI_CMD_GET_DESCRIPTION: return DdiRecordRun(record, bytes, context, IDxDevGetDescription);
        case DDI_CMD_GET_WINDOW: return DdiRecordRun(record, bytes, context, IDxDevGetWindow);
        case DDI_CMD_SET_FOG: return DdiRecordRun(record, bytes, context, IDxDevSetFog);
        case DDI_CMD_SET_HAZE: return DdiRecordRun(record, bytes, context, IDxDevSetHaze);
        case DDI_CMD_IME: return DdiRecordRun(record, bytes, context, IDxDevIme);
        case DDI_CMD_RESET: return IDxDevResetCommand(context);
        case DDI_CMD_PERF_HUD_ENABLE: return DdiRecordRun(record, bytes, context, IDxDevPerfHud);
        case DDI_CMD_PRESENT: return DdiRecordRun(record, bytes, context, IDxDevPresent);
        case DDI_CMD_READ_BACK_BUFFER: return DdiRecordRun(record, bytes, context, IDxDevReadBack);
        case DDI_CMD_APPLY_CHANGES: return DdiRecordRun(record, bytes, context, IDxDevApplyChanges);
        case DDI_CMD_SET_RENDER_TARGET: return DdiRecordRun(record, bytes, context, IDxDevSetRenderTarget);
        case DDI_CMD_SET_VIEWPORT: return DdiRecordRun(record, bytes, context, IDxDevSetViewport);
        case DDI_CMD_DRAW_BATCH: return DrawBatch(context, record, bytes);
        case DDI_CMD_SET_LIGHT: return SetLight(context, record, bytes);
        case DDI_CMD_PERF_HUD: return PerfSamples(context, record, bytes);
        case DDI_CMD_VALIDATE_MATERIAL: return DdiRecordRun(record, bytes, context, Validate);
        case DDI_CMD_TEXTURES_USED: return TexturesUsed(context, record, bytes);
        case DDI_CMD_TEXTURE_OP: return DdiRecordRun(record, bytes, context, TextureOp);
        default: return DDI_RESULT_ERROR;
    }
}

// One record, whole and inside the buffer.
uint32_t Command(uint32_t deviceIndex, DxContext* context, const uint8_t* record, uint32_t bytes) {
    // The id is read first because it decides how the remaining bytes are interpreted. The context
    // may still be null here, which Release allows for.
    uint32_t command = DdiRecordLoad<DdiCommand>(record).command;
    switch (command) {
        case DDI_CMD_CREATE_DEVICE: return Create(deviceIndex, record, bytes);
        case DDI_CMD_DESTROY_DEVICE: return Destroy(deviceIndex, context);
        case DDI_CMD_SET_MATERIAL:
        case DDI_CMD_DRAW_DYNASET:
        // These ids have meaning only within a batch's own data, so meeting one here raises an
        // assertion, while a stray DDI_CMD_SET_SHADER merely returns an error.
        case DDI_CMD_DRAW_GEOSET: ErrAssertFailed("Encountered draw command outside of draw batch", __FILE__, __LINE__);
        case DDI_CMD_ENUM_ADAPTERS: return EnumAdapters(record, bytes);
        case DDI_CMD_ENUM_MODES: return EnumModes(record, bytes);
        case DDI_CMD_RELEASE: return Release(context, record, bytes);
        // A shader selection outside a batch, 19, 31 and ids past the last are unknown.
        case DDI_CMD_SET_SHADER:
        case 19:
        case 31: return DDI_RESULT_ERROR;
        default:
            // Tested before the context, so an id past the last is an error with or without a
            // device, while a smaller one without a context answers DDI_RESULT_NO_DEVICE.
            if (command >= DDI_CMDS) return DDI_RESULT_ERROR;
            // A device command before the device's create command has nothing to work on.
            if (!context) return DDI_RESULT_NO_DEVICE;
            // From here on the context is not null; DeviceCommand and its handlers use it without
            // checking again.
            return DeviceCommand(context, command, record, bytes);
    }
}

}  // namespace

uint32_t Dx9DdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return s_backEnd.Execute(deviceIndex, bytes, records, Command, true);
}

// Lets tests inspect the context held for a device index directly, without sending a command.
DxContext* Dx9DevTestContext(uint32_t deviceIndex) { return s_backEnd.Slot(deviceIndex); }
