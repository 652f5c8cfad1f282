// The textures of a composite model: the per-model blit textures that every part's textures
// are copied into, the colour adjustments applied on the way, and the tabard styles.
// Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstColor.h"

// Resolution 0 is full, 1 half: every size and coordinate divided by this.
constexpr uint32_t CPS_RESOLUTIONS = 2;
constexpr uint32_t CPS_TABARD_STYLES = 14;  // 0 none, 1..13

// A colour adjustment of a part's texture: brightness, contrast, hue angle, saturation,
// value.
class CColorAdjust {
public:
    explicit CColorAdjust(const ConstColorTransform& transform) : m_transform(transform) {}
    explicit CColorAdjust(const ConstColorCompact& code);  // a 5-byte colour code
    virtual ~CColorAdjust() = default;
    virtual void Apply(HGrTexture texture) const;

    ConstColorTransform m_transform;
};

// An empty blit texture of its slot's size and format at a resolution; texture flag 8 is
// added at half resolution.
HGrTexture CpsCreateBlitTexture(uint32_t blitId, uint32_t resolution, uint32_t flags);

namespace ICpsTex {

// Where a component's texture goes in a blit texture: the bounds of its rectangles at the
// resolution (coordinates divided with integer division). A component texture file covers
// exactly these bounds.
ImgRect BlitBounds(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t component, uint32_t resolution);
// The masked work texture of a component of these bounds: width and height rounded up to
// powers of two, the width at least the height.
Coord2u WorkTextureSize(const ImgRect& bounds);
// Paints a component's texture (which covers exactly the component's bounds) into its
// rectangles of a blit texture with blit mode `mode` (GR_BLT_* flags).
void BlitSimple(HGrTexture dest, HGrTexture source, uint32_t profession, uint32_t sex, uint32_t blitId,
                uint32_t component, uint32_t resolution, uint32_t mode);
// The same through a colour adjustment: with a mask, only where the mask is opaque, the
// adjusted texture painted over the plain one.
void BlitAdjusted(HGrTexture dest, HGrTexture source, uint32_t profession, uint32_t sex, uint32_t blitId,
                  uint32_t component, uint32_t resolution, uint32_t mode, const CColorAdjust& adjust,
                  HGrTexture mask);
// The adjustment of a tabard's style layer; false (logged) for a style outside 1..13, which
// then draws no style layer: tabard records come from the server.
bool StyleAdjust(uint32_t style, ConstColorTransform* out);

}  // namespace ICpsTex
