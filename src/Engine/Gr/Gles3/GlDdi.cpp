#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Ddi/GrDdiEntry.h"
#include "Engine/Gr/Gles3/GlCopy.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlTexture.h"
#include "Engine/Gr/Window/Win32Window.h"

#include <vector>

// The OpenGL ES 3 back end's entry and its interpreter: one switch over the command id.
// The device's work is in GlDev.cpp; draw batches, buffers, textures and shaders are
// answered here as far as nothing of them exists yet.

using namespace IGles3;

DdiQueryTable IGles3::g_query;

namespace {

CDdiBackEnd<GlContext> s_backEnd;

uint32_t NotImplemented(uint32_t command) {
    LogMsgA(LOG_DEBUG, "GlES DDI command not implemented: %d", (int)command);
    return DDI_RESULT_ERROR;
}

uint32_t Create(uint32_t deviceIndex, const uint8_t* record, uint32_t bytes) {
    return s_backEnd.CreateContext(deviceIndex, record, bytes, &g_query, IGlTextureInit, IGlDevCreate);
}

uint32_t Destroy(uint32_t deviceIndex, GlContext* context) {
    return s_backEnd.DestroyContext(deviceIndex, context, IGlDevDestroy);
}

uint32_t EnumAdapters(const uint8_t* record, uint32_t bytes) {
    DdiCmdEnumAdapters cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    // Only the capability word: the other answers belong to adapters GL does not describe.
    if (cmd.caps) *cmd.caps = GL_CAPS;
    s_backEnd.Trim();
    return DDI_RESULT_OK;
}

static_assert(GL_LIGHT_SLOTS == DDI_LIGHT_SLOTS && GL_LIGHT_WORDS == DDI_LIGHT_WORDS, "the light table is the shared one");

uint32_t SetLight(GlContext* context, const uint8_t* record, uint32_t bytes) {
    return DdiBatchSetLight(context->lights, record, bytes);
}

uint32_t Release(GlContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdRelease cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    switch (cmd.type) {
        case DDI_ID_TEXTURE:
            if (context) IGlTextureRelease(context, cmd.id);
            return DDI_RESULT_OK;
        case DDI_ID_GEOSET:
            if (context) IGlBufferReleaseGeoset(context, cmd.id);
            return DDI_RESULT_OK;
        case DDI_ID_SHADER:
            if (context) IGlShaderRelease(context, cmd.id);
            return DDI_RESULT_OK;
        case DDI_ID_PERF_GRAPH: return DDI_RESULT_OK;  // no performance graphs on GL
        default: FATAL_SWITCH(cmd.type);
    }
}

uint32_t ClipPlanes(GlContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdSetClipPlanes cmd;
    if (!DdiRecordReadClipPlanes(record, bytes, &cmd, sizeof(GlPlane))) return DDI_RESULT_ERROR;
    return IGlDevSetClipPlanes(context, cmd, record + sizeof(cmd));
}

uint32_t TexturesUsed(GlContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdTexturesUsed cmd;
    std::vector<uint32_t> words;
    if (!DdiRecordReadTexturesUsed(record, bytes, &cmd, &words)) return DDI_RESULT_ERROR;
    // Objects are made only while a surface keeps the context current.
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_OK;
    IGlTextureTouch(context, cmd.wordCount, words.data());
    return DDI_RESULT_OK;
}

uint32_t TextureOp(GlContext* context, const DdiCmdTextureOp& cmd) { return IGlTextureOp(context, cmd); }

uint32_t Ime(GlContext* context, const DdiCmdIme& cmd) {
    if (context->devWindow) Win32WindowImeCommand(context->devWindow, cmd.operation, cmd.arg1, cmd.arg2);
    return DDI_RESULT_OK;
}

uint32_t ApplyChanges(GlContext* context, const DdiCmdWord& cmd) { return IGlDevApplyChanges(context, cmd.value); }

uint32_t Validate(GlContext* context, const DdiCmdWord& cmd) {
    if (context->devContext == EGL_NO_CONTEXT) return DDI_RESULT_NO_DEVICE;
    return IGlShaderValidate(context, cmd.value);
}

uint32_t DrawBatch(GlContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdDrawBatch cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    // Without a surface there is nothing to draw into; the batch is consumed all the same.
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_NO_DEVICE;
    return IGlDrawBatch(context, record, bytes);
}

// The commands of one device; the device has a context.
uint32_t DeviceCommand(GlContext* context, uint32_t command, const uint8_t* record, uint32_t bytes) {
    switch (command) {
        case DDI_CMD_CLEAR: return DdiRecordRun(record, bytes, context, IGlDevClear);
        case DDI_CMD_COPY_TO_TEXTURE: return DdiRecordRun(record, bytes, context, IGlCopyToTexture);
        case DDI_CMD_SET_CLIP_PLANES: return ClipPlanes(context, record, bytes);
        case DDI_CMD_DESTROY_WINDOW: return IGlDevDestroyWindow(context);
        case DDI_CMD_SET_CURSOR: return DdiRecordRun(record, bytes, context, IGlDevSetCursor);
        case DDI_CMD_GET_WINDOW: return DdiRecordRun(record, bytes, context, IGlDevGetWindow);
        case DDI_CMD_SET_FOG: return DdiRecordRun(record, bytes, context, IGlDevSetFog);
        case DDI_CMD_SET_HAZE: return DdiRecordRun(record, bytes, context, IGlDevSetHaze);
        case DDI_CMD_RESET: return IGlDevSurfaceCommand(context);
        case DDI_CMD_PRESENT: return DdiRecordRun(record, bytes, context, IGlDevPresent);
        case DDI_CMD_READ_BACK_BUFFER: return DdiRecordRun(record, bytes, context, IGlDevReadBack);
        case DDI_CMD_APPLY_CHANGES: return DdiRecordRun(record, bytes, context, ApplyChanges);
        case DDI_CMD_SET_RENDER_TARGET: return DdiRecordRun(record, bytes, context, IGlDevSetRenderTarget);
        case DDI_CMD_SET_VIEWPORT: return DdiRecordRun(record, bytes, context, IGlDevSetViewport);
        case DDI_CMD_SET_LIGHT: return SetLight(context, record, bytes);
        case DDI_CMD_TEXTURES_USED: return TexturesUsed(context, record, bytes);
        case DDI_CMD_TEXTURE_OP: return DdiRecordRun(record, bytes, context, TextureOp);
        case DDI_CMD_VALIDATE_MATERIAL: return DdiRecordRun(record, bytes, context, Validate);
        case DDI_CMD_DRAW_BATCH: return DrawBatch(context, record, bytes);
        case DDI_CMD_IME: return DdiRecordRun(record, bytes, context, Ime);
        default: return NotImplemented(command);
    }
}

// One record, whole and inside the buffer.
uint32_t Command(uint32_t deviceIndex, GlContext* context, const uint8_t* record, uint32_t bytes) {
    uint32_t command = DdiRecordLoad<DdiCommand>(record).command;
    switch (command) {
        case DDI_CMD_CREATE_DEVICE: return Create(deviceIndex, record, bytes);
        case DDI_CMD_DESTROY_DEVICE: return Destroy(deviceIndex, context);
        case DDI_CMD_PERF_HUD_ENABLE:
        case DDI_CMD_PERF_HUD:
            return DDI_RESULT_OK;  // no performance display on GL
        case DDI_CMD_SET_MATERIAL:
        case DDI_CMD_DRAW_DYNASET:
        case DDI_CMD_DRAW_GEOSET: ErrAssertFailed("Encountered draw command outside of draw batch", __FILE__, __LINE__);
        case DDI_CMD_ENUM_ADAPTERS: return EnumAdapters(record, bytes);
        case DDI_CMD_ENUM_MODES: return DDI_RESULT_OUT_OF_RANGE;  // GL changes no display modes
        case DDI_CMD_RELEASE: return Release(context, record, bytes);
        // Capability changes and descriptions are not offered by this back end; 19, 31 and
        // a top-level 25 are unknown.
        case DDI_CMD_DISABLE_CAPS:
        case DDI_CMD_GET_DESCRIPTION:
        case DDI_CMD_SET_SHADER:
        case 19:
        case 31: return NotImplemented(command);
        default:
            if (command >= DDI_CMDS) return NotImplemented(command);
            // A device command before the device's create command has nothing to work on.
            if (!context) return DDI_RESULT_NO_DEVICE;
            return DeviceCommand(context, command, record, bytes);
    }
}

}  // namespace

uint32_t GlDdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return s_backEnd.Execute(deviceIndex, bytes, records, Command, false);
}
