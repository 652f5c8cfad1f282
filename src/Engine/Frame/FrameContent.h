// Content layers: what a frame shows is a set of graphics-engine models in ten layers.
// A frame never draws directly: when layers are invalid, the next update asks it to rebuild
// them (FRAME_MSG_CONTENT_BUILD) and its procedures add quads, art, outlines, text and
// models to the layers being rebuilt. The models keep their own frusta, so the draw cache
// only replays them. Opacity multiplies down the tree (stopping at popups and overlays) and
// can fade; the focus layer blinks while the frame has the key focus; modal frames shade
// what lies below them. Misuse (adding outside a rebuild, a layer of 10 or more, opacities
// outside 0..1, a negative fade time) is fatal. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTypes.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/Img/ImgFormat.h"

struct Frame;

constexpr uint32_t FRAME_CONTENT_LAYERS = 10;
// Layer roles the frame system fixes; the controls choose the other uses.
constexpr uint32_t FRAME_LAYER_BACKGROUND = 0;  // the modal shade and the kind-0 request first
constexpr uint32_t FRAME_LAYER_TEXT = 6;        // the record form of text
constexpr uint32_t FRAME_LAYER_FOCUS = 7;       // visible only with the key focus, blinking
constexpr uint32_t FRAME_LAYERS_ALL = (1u << FRAME_CONTENT_LAYERS) - 1;

// Fade flags: destroy the frame at the end, give it the key focus at the end, start from
// the source rather than the current opacity.
constexpr uint32_t FRAME_FADE_DESTROY = 1;
constexpr uint32_t FRAME_FADE_FOCUS = 2;
constexpr uint32_t FRAME_FADE_FROM_SOURCE = 4;

// --- Adding content ------------------------------------------------------------------------
// Only inside FRAME_MSG_CONTENT_BUILD or FRAME_MSG_CONTENT_REQUEST for that layer (fatal
// "s_layerInvalid & 1 << layer" otherwise). Rects are in client space and snapped to the
// pixel grid. With outModel the caller gets the model and its own reference (and closes
// it); without, the layer owns the only one.

// A quad showing an image of an image list (its page material, its cell's uv).
void FrameContentAddImage(uint32_t frameId, const MathRect* rect, HFrameImageList list, uint32_t imageIndex,
                          uint32_t layer, HGrModel* outModel);
// Text laid out in the rect by the frame's text part (FrameDrawText's arguments), one model
// a line. With outModels the caller also gets the models, each with its own reference.
void FrameContentAddText(uint32_t frameId, const char16_t* text, int32_t charCount, const MathRect* rect,
                         uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                         FrameTextLayoutParams* params, Array<HGrModel>* outModels, uint32_t layer);
// The record form: into FRAME_LAYER_TEXT, the record's models array as outModels.
void FrameContentAddText(uint32_t frameId, const FrameTextLayoutRecord* record);
// A quad with uv from uvPos to uvPos + uvSize (the size comes first).
void FrameContentAddMaterial(uint32_t frameId, const MathRect* rect, HGrMaterial material, FrameUv uvSize,
                             FrameUv uvPos, uint32_t layer, HGrModel* outModel);
// A pixel region of an art file (power-of-two sides, width >= height); an empty rect adds
// nothing and stores null in outModel.
void FrameContentAddArt(uint32_t frameId, const MathRect* rect, const char16_t* artFile, Coord2u artDims,
                        Coord2u pixPos, Coord2u pixSize, uint32_t texOp, uint32_t flags, uint32_t layer,
                        HGrModel* outModel);
// A nine-part grid with borders {left, bottom, right, top}, or with every border a third of
// the art's size.
void FrameContentAddArtGridRect(uint32_t frameId, const MathRect* rect, const MathRect* borders,
                                const char16_t* artFile, Coord2u artDims, uint32_t texOp, uint32_t flags,
                                uint32_t layer, HGrModel* outModel);
void FrameContentAddArtGrid(uint32_t frameId, const MathRect* rect, const char16_t* artFile, Coord2u artDims,
                            uint32_t texOp, uint32_t flags, uint32_t layer, HGrModel* outModel);
// The rect's outline in colour (ARGB) with the 32-unit on/off pattern of mask.
void FrameContentAddPattern(uint32_t frameId, const MathRect* rect, uint32_t color, uint32_t mask, uint32_t layer,
                            HGrModel* outModel);
// Models of the caller's: each gets a new reference, the caller keeps its own.
void FrameContentSetModels(uint32_t frameId, uint32_t modelCount, const HGrModel* models, uint32_t layer);
// Sends FRAME_MSG_CONTENT_REQUEST {kind, param, rect, layer, outModel} to the frame.
void FrameContentRequest(uint32_t frameId, uint32_t kind, uint32_t param, const MathRect* rect, uint32_t layer,
                         HGrModel* outModel);

// --- Invalidation and the per-frame step -------------------------------------------------------

// Every layer, or the layers in flags (non-zero), are rebuilt at the next update.
void FrameInvalidate(uint32_t frameId);
void FrameInvalidateFlags(uint32_t frameId, uint32_t flags);
// The per-frame step after FRAME_MSG_PREPARE: rebuilds the queued parts (a part that keeps
// queueing itself during its builds waits for the next update), frees frames whose fade
// ended with FRAME_FADE_DESTROY, blinks the focus layer, steps fades and shades.
void FrameContentUpdate(float seconds);

// --- Opacity -----------------------------------------------------------------------------------

void FrameSetOpacity(uint32_t frameId, float opacity);
float FrameGetOpacity(uint32_t frameId);
// Fades from the current opacity towards target over the time the whole way from source
// would take (from source itself with FRAME_FADE_FROM_SOURCE).
void FrameFadeOpacity(uint32_t frameId, float sourceOpacity, float targetOpacity, float seconds, uint32_t flags);

// A frame procedure, the base of every control: it answers FRAME_MSG_CONTENT_REQUEST with a
// quad of the layer's default colour over the request's rect.
void FrameLayerColorProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- Message records -----------------------------------------------------------------------------

// p1 of FRAME_MSG_CONTENT_BUILD.
struct FrameContentBuildMsg {
    uint32_t layers;  // the layers being rebuilt
    float clientW, clientH;
    MathRect client;  // {0, 0, clientW, clientH}
    MathRect outer;   // relative to the client rect's (x0, y0) corner
    uint32_t nonclientPart;
    uint32_t nonclientState;
    MathRect outerAgain;
};

// p1 of FRAME_MSG_CONTENT_REQUEST. The rebuild sends kind 0 for layer 0 over the outer rect.
struct FrameContentRequestMsg {
    uint32_t kind;
    uint32_t param;
    MathRect rect;  // client space
    uint32_t layer;
    HGrModel* outModel;  // or null
};

// --- Inside the frame system -------------------------------------------------------------------

namespace IFrame {
// Layout events: 0 client size changed, 1 client moved, 2 outer size changed, 3 outer
// moved or unchanged, 4 invalidate the layers in flags. Sizes rebuild, moves only give the
// models new frusta. Any other event is fatal.
void FrameContentOnLayout(Frame* frame, uint32_t event, uint32_t flags);
// The product of the opacities of the frame and its ancestors up to the first popup or
// overlay, clamped to 0..1.
float FrameGetEffectiveOpacity(Frame* frame);
// What the draw cache reads: the layers allocated, a layer's models, the shade model.
uint32_t FrameContentLayerCount(const Frame* frame);
const Array<HGrModel>& FrameContentLayer(const Frame* frame, uint32_t layer);
HGrModel FrameContentShadeModel(const Frame* frame);  // null without a shade
}  // namespace IFrame
