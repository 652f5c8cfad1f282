// The models the frame system builds itself: a textured quad, a quad cut from an art file, a
// nine-part art grid that stretches an art file over any rect, and a dashed or solid
// outline; the process-wide cache of art textures behind them; and the projection of a
// frame that shows a 3-D scene of its own. Every model has one geoset (position and one
// texture pair, z = 0, frame units with y upwards) and one material, carries the tag 'frme'
// in render layer 6 with an identity world transform at index 0, and is handed to the
// caller as its only reference. The builders check nothing but what they create: a model
// the engine refuses is fatal ("model"). Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/Img/ImgFormat.h"

// A texture coordinate pair; texture space runs top-down (v = 0 is the image's top row).
struct FrameUv {
    float u, v;
};

// --- Models ---------------------------------------------------------------------------------

// One quad; uv0 is the texture's top-left, uv1 its bottom-right. The caller keeps its
// reference to the material.
HGrModel FrameQuadModel(const MathRect* rect, FrameUv uv0, FrameUv uv1, HGrMaterial material);
// A quad showing the art's pixel region {pixPos, pixSize}, sampled half a texel inside.
HGrModel FrameArtQuadModel(const MathRect* rect, const char16_t* artFile, Coord2u artDims, Coord2u pixPos,
                           Coord2u pixSize, uint32_t texOp, uint32_t flags);
// The art over the rect in nine parts: the borders {left, bottom, right, top} keep their
// art size on screen and only the middle stretches; a rect narrower than its borders makes
// them meet. A rect with x1 < x0 shows the art mirrored, its left border at x0.
HGrModel FrameArtGridModel(const MathRect* rect, const MathRect* borders, const char16_t* artFile, Coord2u artDims,
                           uint32_t texOp, uint32_t flags);
// The rect's outline in colour (ARGB), repeating the 32-unit pattern of mask (bit i: unit
// i on) along each edge from its left or bottom end: 0xFFFFFFFF is solid. Outlines of one
// colour and mask share their material, kept until FrameArtCacheFlush.
HGrModel FramePatternModel(const MathRect* rect, uint32_t color, uint32_t mask);

// --- Art textures -----------------------------------------------------------------------------

// A material on the art file's texture, loaded once per file name (letter case ignored)
// and kept until FrameArtCacheFlush. The caller closes the material.
HGrMaterial FrameArtMaterial(const char16_t* artFile, uint32_t texOp, uint32_t flags);
// Drops every cached art texture and outline material; models and materials made from them
// keep their own references. The frame system's stop calls it once the tree is gone.
void FrameArtCacheFlush();

// --- 3-D views ---------------------------------------------------------------------------------

// The projection of the frame's 3-D scene (slot 0): a perspective over the frame's clip rect
// with its aspect; identity when the clip rect is empty. A perspective type other than 0
// reads fov as a type-0 field of view at 4:3. Fatal: id 0 ("frameId"), fov or zFar not
// above 0.
void FrameSet3dView(uint32_t frameId, float fov, float zFar, uint32_t perspectiveType);

// --- Inside the frame system -------------------------------------------------------------------

// What the builders hand the engine, exposed so the geometry can be checked without a
// device. A vertex is position {x, y, z} and one texture pair (vertex format 0x101).
struct FrameModelVertex {
    float x, y, z;
    float u, v;
};
constexpr uint32_t FRAME_MODEL_FVF = 0x101;
constexpr uint32_t FRAME_MODEL_TAG = 0x66726D65;  // 'frme'
constexpr uint32_t FRAME_MODEL_LAYER = 6;
constexpr uint32_t FRAME_PATTERN_SIDE = 32;  // the pattern texture's side and the mask's period

namespace IFrame {
// The art grid's 4 x 4 vertices, row by row from y0, each row from x0.
void FrameArtGridVertices(FrameModelVertex out[16], const MathRect* rect, const MathRect* borders, Coord2u artDims);
// The outline's eight vertices: bottom, top, left and right edge, two each.
void FramePatternVertices(FrameModelVertex out[8], const MathRect* rect);
// The pattern texture's row: column i is colour when bit i of mask is set, else 0.
void FramePatternRow(uint32_t out[FRAME_PATTERN_SIDE], uint32_t color, uint32_t mask);
uint32_t FrameArtCacheCount();  // cached art textures

// Recycling through a content update (FrameModelRecycle.cpp): the inputs of a model a builder
// made for a layer alone, compared bit for bit.
struct FrameModelKey {
    uint32_t kind;      // which builder
    uint32_t words[8];  // the rect and the builder's other inputs
    uint32_t zero;      // where padding would be: keys are hashed and compared as bytes
    const void* material;  // the material object (alive while a model holds it), or null
};
FrameModelKey FrameModelKeyOf(uint32_t kind, const MathRect* rect, const uint32_t extra[4], HGrMaterial material);
// A model released in this update with the same inputs, its alpha and visibility as built
// (the caller takes the handle), or null.
HGrModel FrameModelTake(const FrameModelKey& key);
// The layer alone holds the model just built from these inputs.
void FrameModelRegister(HGrModel model, const FrameModelKey& key);
// A layer's model going: a registered one waits for the update's builds while recycling is
// on; the rest are closed.
void FrameModelRelease(HGrModel model);
// Whether the model was registered (a builder's own, which recycling may hand out again).
bool FrameModelIsRegistered(HGrModel model);
// Around a content update: from the end on, what no build took back is closed.
void FrameModelRecycleBegin();
void FrameModelRecycleEnd();
}  // namespace IFrame
