#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrBatch.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrGlyphPage.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"

// Frames and passes on the device: the first drawing operation of a frame opens it and a
// pass; closing the pass flushes the queues; the end of the frame presents, measures the
// frame time and runs the per-frame steps of the other engine modules.

namespace {

// The frame time's smoothing (process-wide, as the frame-time graph shows it): a slowly
// following average, and a carry that spreads a late frame over the next ones.
float s_frameAverage = 0.03f;
float s_frameCarry = 0.0f;

void Open(GrDevice* device) {
    device->m_inFrame = 1;
    if (device->InSubFrame()) return;
    GrDeviceApplyChanges(device);
    device->m_inSubFrame = 1;
}

uint32_t CloseSubFrame(GrDevice* device) {
    uint32_t result = GrDeviceFlush(device);
    GrModelRenderQueueRelease(device->m_id);
    IGrLightResetSlots();
    device->m_inSubFrame = 0;
    return result;
}

void ReplaceTarget(CIGrTexture** held, CIGrTexture* texture) {
    if (texture) texture->AddRef();
    if (*held) (*held)->Release();
    *held = texture;
}

void MeasureFrame(GrDevice* device) {
    uint64_t now = TimeGetFileTime();
    float ms = (float)((now - device->m_lastFrameStamp) / 10000);
    float t = ms / 1000.0f;
    float smooth;
    if (t < 0.25f) {
        s_frameAverage = s_frameAverage + (t - s_frameAverage) * 0.125f;
        smooth = s_frameAverage + s_frameCarry * 0.125f;
        s_frameCarry = s_frameCarry + (t - smooth);
    } else {
        // A stall (a load, a breakpoint) must not drag the smoothed time for seconds.
        smooth = t + s_frameCarry;
        s_frameCarry = 0.0f;
    }
    device->m_lastFrameStamp = now;
    const float samples[2] = {ms, smooth * 1000.0f};
    // To this device, not the current one: with two devices each graph shows its own frames.
    IGrPerfGraphUpdateOn(device->m_frameGraph, device->m_id, samples);
}

// The back end hands the frame's pixels over here, in its own format and pitch.
void ReadBackConvert(void* destBits, uint32_t destFormat, const Coord2u* destDims, const void* sourceBits,
                     uint32_t sourceFormat, uint32_t sourcePitch, const Coord2u* sourceDims) {
    if (!sourceBits) {
        MemZero(destBits, (size_t)destDims->x * destDims->y * 4);
        return;
    }
    Coord2u dims = {destDims->x < sourceDims->x ? destDims->x : sourceDims->x,
                    destDims->y < sourceDims->y ? destDims->y : sourceDims->y};
    uint32_t destPitch = destDims->x * ImgFmtGetBitCount(destFormat) / 8;
    uint8_t* dest = (uint8_t*)destBits;
    const uint8_t* source = (const uint8_t*)sourceBits;
    ImgBlt(&dest, nullptr, destFormat, &destPitch, &source, nullptr, sourceFormat, &sourcePitch, dims, 1, 0, nullptr);
}

}  // namespace

void GrDeviceBeginSubFrame(HGrDevice device, HGrTexture texture, bool useDepthBuffer, HGrTexture depthTexture) {
    ASSERT(texture || useDepthBuffer);
    ASSERT(!depthTexture || useDepthBuffer);
    GrDevice* ptr = GrDeviceResolve(device);
    CIGrTexture* texturePtr = texture ? IGrTextureFromHandle(texture) : nullptr;
    CIGrTexture* depthPtr = nullptr;
    if (depthTexture) {
        depthPtr = static_cast<CIGrTexture*>(HandleGet(HandleOf(depthTexture), GR_TEXTURE_KEY));
        ASSERT(depthPtr);
    }
    ASSERT(!ptr->InSubFrame());
    GrDeviceApplyChanges(ptr);
    GrDeviceFlush(ptr);
    IGrLightResetSlots();  // a new target: its pass sends its lights afresh
    ReplaceTarget(&ptr->m_colorTarget, texturePtr);
    ReplaceTarget(&ptr->m_depthTarget, depthPtr);
    GrDeviceQueuePut(ptr, 2,
                     DdiCmdSetRenderTarget{{sizeof(DdiCmdSetRenderTarget), DDI_CMD_SET_RENDER_TARGET},
                                           texturePtr ? IGrTextureGetId(texturePtr) : DDI_INVALID_ID,
                                           depthPtr ? IGrTextureGetId(depthPtr) : DDI_INVALID_ID,
                                           useDepthBuffer});
    Open(ptr);
    if (!texturePtr) CloseSubFrame(ptr);
}

bool GrDeviceEndSubFrame(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    Open(ptr);
    return CloseSubFrame(ptr) != 0;
}

void GrDeviceClear(HGrDevice device, uint32_t flags, const uint32_t* color) {
    GrDevice* ptr = GrDeviceResolve(device);
    Open(ptr);
    GrDeviceQueuePut(ptr, 2, DdiCmdClear{{sizeof(DdiCmdClear), DDI_CMD_CLEAR}, flags, *color});
}

void GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const uint32_t hotspot[2]) {
    GrDevice* ptr = GrDeviceResolve(device);
    CIGrTexture* texturePtr = texture ? IGrTextureFromHandle(texture) : nullptr;
    if (texture) ASSERT_TEXT(texturePtr, "texturePtr");
    // The frame system reloads the cursor once a tick, while the frame's pass is open: the
    // command then simply goes with that pass.
    if (!ptr->InSubFrame()) {
        GrDeviceApplyChanges(ptr);
        GrDeviceFlush(ptr);
    }
    // The back end reads the pixels when the command runs: they must be there by then.
    if (texturePtr) IGrTextureResolve(texturePtr);
    ReplaceTarget(&ptr->m_cursor, texturePtr);
    GrDeviceQueuePut(ptr, 2,
                     DdiCmdSetCursor{{sizeof(DdiCmdSetCursor), DDI_CMD_SET_CURSOR},
                                     texturePtr ? IGrTextureGetId(texturePtr) : DDI_INVALID_ID, hotspot[0], hotspot[1]});
}

void GrDeviceEndFrame(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    Open(ptr);
    ASSERT(ptr->InFrame());
    if (ptr->m_frameGraph) MeasureFrame(ptr);
    GrDeviceQueuePut(ptr, 2, DdiCmdWord{{sizeof(DdiCmdWord), DDI_CMD_PRESENT}, ptr->m_resetFlag});
    ptr->m_resetFlag = 0;
    CloseSubFrame(ptr);
    ptr->m_inFrame = 0;
    // The light maximum and the font pages join this frame's counters before their snapshot.
    GrFontUpdate();
    IGrLightEndFrame();
    GrPerfEndFrame();
    GrTextureFrameReset();
    GrMaterialPollFiles();
    GrTextureFrameUpdate();
    GrTextureCubeFrameUpdate();
    FntColorAge(false);
}

bool GrDeviceReadBackBuffer(HGrDevice device, uint32_t format, uint32_t width, uint32_t height, void* bits) {
    ASSERT(bits);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_COMPRESSED));
    GrDevice* ptr = GrDeviceResolve(device);
    if (ptr->InSubFrame()) CloseSubFrame(ptr);
    GrDeviceQueuePut(
        ptr, 2,
        DdiCmdReadBack{
            {sizeof(DdiCmdReadBack), DDI_CMD_READ_BACK_BUFFER}, ReadBackConvert, format, width, height, 0, bits});
    bool taken = GrDeviceFlush(ptr) != 0;
    IGrLightResetSlots();
    return taken;
}
