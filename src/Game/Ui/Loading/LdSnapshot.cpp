// The loading screen's snapshot: the back buffer read back and stretched into a texture.
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Game/Ui/Loading/LdFrame.h"

namespace {

// The texture cap keeps a large window's snapshot from taking a large texture for a picture
// that only shows while the map loads.
constexpr uint32_t LD_SNAPSHOT_MAX_SIDE = 1024;
constexpr uint32_t LD_SNAPSHOT_TEXTURE_FLAGS = 0x30;  // one level, no detail reduction
constexpr float LD_SNAPSHOT_SHARPNESS = 1.0f;

}  // namespace

uint32_t LdFrameSnapshotSide(uint32_t side) {
    uint32_t p = 1;
    while (p < side && p < LD_SNAPSHOT_MAX_SIDE) p <<= 1;
    return p;
}

HGrTexture LdFrameSnapshot(HGrDevice device, uint32_t width, uint32_t height) {
    if (!(GrDeviceGetMetric(device, GR_METRIC_CAPS) & LD_CAP_READ_BACK) || !width || !height) return nullptr;
    // A texture side is at least 4 (GrTextureCreate).
    const Coord2u dims = {width, height};
    const Coord2u side = {LdFrameSnapshotSide(width < 4 ? 4 : width), LdFrameSnapshotSide(height < 4 ? 4 : height)};
    uint8_t** image = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 1, nullptr);
    if (!GrDeviceReadBackBuffer(device, GR_FORMAT_ARGB8888, width, height, image[0])) {
        GrImageFree(image);
        return nullptr;
    }
    uint8_t** stretched = GrImageAlloc(GR_FORMAT_ARGB8888, side, 1, nullptr);
    GrImageStretch(stretched, nullptr, GR_FORMAT_ARGB8888, side, image, nullptr, GR_FORMAT_ARGB8888, dims,
                   LD_SNAPSHOT_SHARPNESS);
    GrImageFree(image);
    HGrTexture texture = GrTextureCreate(stretched, GR_FORMAT_ARGB8888, side, 1, LD_SNAPSHOT_TEXTURE_FLAGS);
    GrImageFree(stretched);
    return texture;
}
