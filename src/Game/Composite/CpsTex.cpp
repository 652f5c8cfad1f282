/*
 * Creates the textures a composite model is painted into and copies component textures to their
 * places there, plain or colour-adjusted. Both blit routines go through ForEachRect, which scales
 * the component's rectangles and pairs each target place with the matching area of the source.
 * Source areas are counted from the corner given by BlitBounds, so bounds and rectangles must be
 * read for the same profession, sex, slot, component and resolution. The scale and style tables
 * are constant, and nothing is remembered between calls.
 */
#include "Game/Composite/CpsTex.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstComposite.h"

namespace {

constexpr uint32_t TEXTURE_HALF_RESOLUTION = 0x8;
const uint32_t s_scaleR[CPS_RESOLUTIONS] = {1, 2};

// Per style 1..13: brightness, contrast, hue, saturation, value.
const ConstColorTransform s_styles[CPS_TABARD_STYLES - 1] = {
    {{0.15f, 0.6f, 0.0f, 0.0f, 1.0f}},  {{0.15f, 1.0f, 0.8f, 0.65f, 1.0f}}, {{0.15f, 1.0f, 0.6f, 0.9f, 0.4f}},
    {{0.15f, 0.9f, 0.0f, 0.9f, 0.35f}}, {{0.15f, 1.0f, 3.8f, 0.8f, 0.5f}},  {{0.15f, 0.8f, 2.2f, 0.6f, 0.7f}},
    {{0.15f, 0.5f, 5.0f, 1.0f, 0.2f}},  {{0.15f, 1.0f, 0.5f, 0.8f, 0.7f}},  {{0.15f, 0.0f, 0.0f, 0.0f, 0.0f}},
    {{0.3f, 0.8f, 0.0f, 0.0f, 1.0f}},   {{0.15f, 1.0f, 5.8f, 0.7f, 0.6f}},  {{0.3f, 1.0f, 0.0f, 0.0f, 1.0f}},
    {{0.9f, 1.0f, 2.8f, 0.9f, 1.0f}},
};

uint32_t ScaleOf(uint32_t resolution) {
    ASSERT_TEXT(resolution < arrsize(s_scaleR), "resolution < arrsize(s_scaleR)");
    return s_scaleR[resolution];
}

}  // namespace

CColorAdjust::CColorAdjust(const ConstColorCompact& code) { ConstColorTransformUnpack5(code, &m_transform); }

// Changes the texture it is given, which is why BlitAdjusted passes a work texture and not the
// caller's source handle.
void CColorAdjust::Apply(HGrTexture texture) const {
    const float* c = m_transform.c;
    GrTextureAdjustColor(texture, c[0], c[1], c[2], c[3], c[4]);
}

HGrTexture CpsCreateBlitTexture(uint32_t blitId, uint32_t resolution, uint32_t flags) {
    const uint32_t s = ScaleOf(resolution);
    const ConstCompositeSize* size = ConstCompositeGetImageSize(blitId);
    ASSERT(size->width && size->height);
    if (resolution == 1) flags |= TEXTURE_HALF_RESOLUTION;
    return GrTextureCreateEmpty(ConstCompositeGetImageFormat(blitId), {size->width / s, size->height / s}, 0, flags);
}

namespace ICpsTex {

ImgRect BlitBounds(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t component, uint32_t resolution) {
    const uint32_t s = ScaleOf(resolution);
    const ConstCompositeSize* size = ConstCompositeGetImageSize(blitId);
    // Starts inverted, with the low corner at the far edge and the high corner at 0, so that the
    // first rectangle replaces both. With no rectangles the bounds stay inverted.
    ImgRect bounds = {size->width, size->height, 0, 0};
    uint32_t count = 0;
    const ConstCompositeRect* rects = ConstCompositeGetComponents(profession, sex, blitId, component, &count);
    for (uint32_t i = 0; i < count; ++i) {
        bounds.x0 = rects[i].x0 < bounds.x0 ? rects[i].x0 : bounds.x0;
        bounds.y0 = rects[i].y0 < bounds.y0 ? rects[i].y0 : bounds.y0;
        bounds.x1 = rects[i].x1 > bounds.x1 ? rects[i].x1 : bounds.x1;
        bounds.y1 = rects[i].y1 > bounds.y1 ? rects[i].y1 : bounds.y1;
    }
    // Dividing after the union gives the same corner as dividing each rectangle first, because
    // integer division keeps order. The subtractions in ForEachRect therefore cannot drop below
    // zero.
    return {bounds.x0 / s, bounds.y0 / s, bounds.x1 / s, bounds.y1 / s};
}

// Each rectangle of the component, at the resolution, from the same place of the source
// (whose origin is the bounds' corner).
template <typename Proc>
static void ForEachRect(uint32_t profession, uint32_t sex, uint32_t blitId, uint32_t component, uint32_t resolution,
                        Proc proc) {
    ASSERT_TEXT(profession < CHAR_PROFESSIONS, "profession < CHAR_PROFESSIONS");
    ASSERT_TEXT(blitId < MODEL_NUM_TEX_BLITIDS, "blitId < MODEL_NUM_TEX_BLITIDS");
    ASSERT_TEXT(component < COMPOSITE_COMPONENTS, "component < COMPOSITE_COMPONENTS");
    const uint32_t s = ScaleOf(resolution);
    const ImgRect bounds = BlitBounds(profession, sex, blitId, component, resolution);
    uint32_t count = 0;
    const ConstCompositeRect* rects = ConstCompositeGetComponents(profession, sex, blitId, component, &count);
    for (uint32_t i = 0; i < count; ++i) {
        // At half resolution a rectangle with x from 65 to 97 becomes 32 to 48. If the component's
        // bounds start at 33, halved to 16, the source area is 16 to 32 and the target x is 32.
        const ImgRect r = {rects[i].x0 / s, rects[i].y0 / s, rects[i].x1 / s, rects[i].y1 / s};
        proc(ImgRect{r.x0 - bounds.x0, r.y0 - bounds.y0, r.x1 - bounds.x0, r.y1 - bounds.y0}, Coord2u{r.x0, r.y0});
    }
}

void BlitSimple(HGrTexture dest, HGrTexture source, uint32_t profession, uint32_t sex, uint32_t blitId,
                uint32_t component, uint32_t resolution, uint32_t mode) {
    ForEachRect(profession, sex, blitId, component, resolution, [&](const ImgRect& from, Coord2u to) {
        GrTextureBltRect(dest, to, source, from, 0, mode);
    });
}

void BlitAdjusted(HGrTexture dest, HGrTexture source, uint32_t profession, uint32_t sex, uint32_t blitId,
                  uint32_t component, uint32_t resolution, uint32_t mode, const CColorAdjust& adjust,
                  HGrTexture mask) {
    // Owned by this function in both branches and closed at the end; source and mask remain the
    // caller's.
    HGrTexture work;
    if (mask) {
        // The adjusted colour only where the mask lets it through: the texture with the
        // mask as its alpha.
        work = GrTextureCreateEmpty(GR_FORMAT_DXT5, WorkTextureSize(BlitBounds(profession, sex, blitId, component,
                                                                               resolution)),
                                    0, 0);
        GrTextureBlt(work, {0, 0}, source, 0);
        // Replaces only the alpha, so the colours just copied from the source stay.
        GrTextureBlt(work, {0, 0}, mask, GR_BLT_PRESERVE_DEST_RGB);
    } else {
        work = GrTextureCreateAlias(source);
    }
    // Has to run before the rectangles are copied, since they read the adjusted work texture.
    adjust.Apply(work);
    ForEachRect(profession, sex, blitId, component, resolution, [&](const ImgRect& from, Coord2u to) {
        if (mask) {
            // The plain texture goes first, with the caller's mode. The adjusted one is then
            // blended over it by the mask's alpha, and the destination keeps the alpha it had
            // after the first copy.
            GrTextureBltRect(dest, to, source, from, 0, mode);
            GrTextureBltRect(dest, to, work, from, 0, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA);
        } else {
            GrTextureBltRect(dest, to, work, from, 0, mode);
        }
    });
    HandleClose(HandleOf(work));
}

// Returns 1 for 0 or 1, keeps exact powers, and rounds others up: 33 gives 64.
static uint32_t PowerOfTwoAtLeast(uint32_t n) {
    uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

Coord2u WorkTextureSize(const ImgRect& bounds) {
    // Inverted bounds, as BlitBounds gives for a component without rectangles, would make the
    // unsigned subtractions below wrap.
    ASSERT_TEXT(bounds.x1 >= bounds.x0 && bounds.y1 >= bounds.y0, "MathRectIsValid(rect)");
    const uint32_t w = PowerOfTwoAtLeast(bounds.x1 - bounds.x0), h = PowerOfTwoAtLeast(bounds.y1 - bounds.y0);
    // Only the width is raised to match: bounds of 20 by 50 give 64 by 64, while 100 by 20 stays
    // at 128 by 32.
    return {w > h ? w : h, h};
}

// Style 1 reads the first table entry and style 13 the last. On false, out is left unwritten, so
// the caller must not use it.
bool StyleAdjust(uint32_t style, ConstColorTransform* out) {
    if (style < 1 || style >= CPS_TABARD_STYLES) {
        LogMsgA(LOG_ERROR, "Composite: tabard style %u is not a style; no style layer drawn", style);
        return false;
    }
    *out = s_styles[style - 1];
    return true;
}

}  // namespace ICpsTex
