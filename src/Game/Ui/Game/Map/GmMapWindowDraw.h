// Small drawing helpers the map window's layers share: textures of archive files, one-layer
// materials, quads and the release of handles. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Gr.h"

namespace IGmMapDraw {

constexpr uint32_t MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t VERTEX_XYZ_UV = 0x101;         // x, y, z, u, v
constexpr uint32_t VERTEX_XYZ_COLOUR_UV = 0x109;  // x, y, z, ARGB, u, v

// An archive file's texture; a colour texture of missingColour when the file cannot be read.
HGrTexture FileTexture(uint32_t fileId, uint32_t flags, uint32_t missingColour = 0);
HGrMaterial Material(HGrTexture texture, uint32_t op, uint32_t value, uint32_t sortOrder = 0);
// A model of one quad (x0, y0, x1, y1 in the camera plane) over the whole texture.
HGrModel QuadModel(const MathRect& r, HGrMaterial material);

template <typename H>
void Close(H* handle) {
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

// Draws the models in the camera's current view.
void Draw(uint32_t count, const HGrModel* models);

}  // namespace IGmMapDraw

// The inset's wedge on its content layer 0: a translucent shape from the inset's edges to
// the anchor (a point of the parent frame, where the world map shows the player's place); no
// wedge while the anchor lies within the inset. rect: the frame's outer rectangle.
void GmMapWindowDrawWedge(uint32_t frameId, const MathVec2& anchor, const MathRect& rect);
