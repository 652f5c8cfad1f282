// The sprites of ground cover: each model file's one geoset, texture and cluster flags from
// the model library's cluster loader, and for a file that does not load the placeholder, an
// upright white quad, so a missing sprite still shows where it grows.

#include <algorithm>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "Engine/Model/Model.h"

namespace IZones {

namespace {

// A white opaque DXT3 image of that size: alpha bits all set, colour 0 white, indices 0.
HGrTexture ZnWhiteTexture(Coord2u dims) {
    uint8_t** bits = ImgMemAlloc(GR_FORMAT_DXT3, dims, 1, nullptr);
    const uint32_t blocks = std::max(1u, dims.x / 4) * std::max(1u, dims.y / 4);
    for (uint32_t b = 0; b < blocks; ++b) {
        uint8_t* p = bits[0] + 16 * b;
        for (uint32_t k = 0; k < 8; ++k) p[k] = 0xFF;
        p[8] = p[9] = 0xFF;
        for (uint32_t k = 10; k < 16; ++k) p[k] = 0;
    }
    return GrTextureCreate(bits, GR_FORMAT_DXT3, dims, 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

}  // namespace

HGrGeoset ZnCoverPlaceholderGeoset() {
    struct V {
        float p[3], n[3], t[2];
    };
    const V v[4] = {{{-16, 0, 0}, {0, 0, -1}, {0, 1}},
                    {{-16, 0, -32}, {0, 0, -1}, {0, 0}},
                    {{16, 0, 0}, {0, 0, -1}, {1, 1}},
                    {{16, 0, -32}, {0, 0, -1}, {1, 0}}};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, v, 6, idx, 0);
}

void ZnCoverTexturesLoad(uint32_t count, const char16_t* const* names, const Coord2u* listedSizes,
                         CoverSprites* out) {
    out->geosets.assign(count, nullptr);
    out->textureIndices.assign(count, 0);
    out->clusterFlags.assign(count, 0);
    out->textures.assign(count, nullptr);
    if (!count) return;
    uint32_t textureCount = 0;
    ModelGetClusterInfo(count, names, out->geosets.data(), &textureCount, out->textureIndices.data(),
                        out->textures.data(), out->clusterFlags.data());
    textureCount = std::min(textureCount, count);
    out->textures.resize(textureCount);
    for (uint32_t i = 0; i < count; ++i) {
        // A texture file that did not load leaves its sprites without a picture.
        const uint32_t t = out->textureIndices[i];
        if (out->geosets[i] && t < textureCount && out->textures[t]) continue;
        if (out->geosets[i]) HandleClose(HandleOf(out->geosets[i]));
        out->geosets[i] = ZnCoverPlaceholderGeoset();
        out->textureIndices[i] = (uint32_t)out->textures.size();
        out->textures.push_back(ZnWhiteTexture(ZnAtlasPlace(listedSizes[i])));
        out->clusterFlags[i] = 0;
    }
}

}  // namespace IZones
