#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"

// Frames and passes on the device: the first drawing operation of a frame opens it and a
// pass; closing the pass flushes the queues; the end of the frame presents. Model drawing,
// render-target passes, the frame-time graph and the per-frame steps of textures,
// materials, fonts and lights join here as those modules land.

namespace {

void Open(GrDevice* device) {
    device->m_inFrame = 1;
    if (device->InSubFrame()) return;
    GrDeviceApplyChanges(device);
    device->m_inSubFrame = 1;
}

uint32_t CloseSubFrame(GrDevice* device) {
    uint32_t result = GrDeviceFlush(device);
    device->m_inSubFrame = 0;
    return result;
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

void GrDeviceClear(HGrDevice device, uint32_t flags, const uint32_t* color) {
    GrDevice* ptr = GrDeviceResolve(device);
    Open(ptr);
    GrDeviceQueuePut(ptr, 2, DdiCmdClear{{sizeof(DdiCmdClear), DDI_CMD_CLEAR}, flags, *color});
}

void GrDeviceEndFrame(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    Open(ptr);
    ASSERT(ptr->InFrame());
    GrDeviceQueuePut(ptr, 2, DdiCmdWord{{sizeof(DdiCmdWord), DDI_CMD_PRESENT}, ptr->m_resetFlag});
    ptr->m_resetFlag = 0;
    CloseSubFrame(ptr);
    ptr->m_inFrame = 0;
    // The present step's per-frame work of the texture modules.
    GrTextureFrameReset();
    GrTextureFrameUpdate();
    GrTextureCubeFrameUpdate();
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
    return GrDeviceFlush(ptr) != 0;
}
