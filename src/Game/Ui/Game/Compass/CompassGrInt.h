// What the compass's two drawing files share: the vertex of their quads and ribbons, the
// render layer and material flags of every model they build, and the handle, art and
// placement helpers. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"

namespace ICompass {

constexpr uint32_t RENDER_LAYER = 6;
constexpr uint32_t MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t VERTEX_XYZ_COLOUR_UV = 0x109;

// The layout VERTEX_XYZ_COLOUR_UV names.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Closes a handle the drawing holds and forgets it.
template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

// An archive file's texture; a clear colour stands in for one that cannot be read, so missing
// art leaves its model invisible rather than the compass broken.
inline HGrTexture ArtTexture(uint32_t fileId, uint32_t flags) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, flags);
    if (texture) return texture;
    LogMsgA(2, "Compass: art %u missing, drawn clear", fileId);
    const uint32_t clear = 0;
    return GrTextureCreateColor(&clear);
}

// The model's world transform: moved to (x, y) and scaled uniformly.
inline void PlaceModel(HGrModel model, float x, float y, float scale) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {x, y, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrTransformScale(GR_TRANSFORM_WORLD, scale);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace ICompass
