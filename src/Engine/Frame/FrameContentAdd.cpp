// Adding content to the layers being rebuilt: quads, art quads, art grids, outlines, a
// caller's models, requests, and the layer-colour procedure under every control.

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentInternal.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrMat.h"

namespace {

using namespace IFrame;

// Default colours (ARGB) of the layers for requests no class answers.
constexpr uint32_t s_layerColor[FRAME_CONTENT_LAYERS] = {
    0xFF000000, 0xFF202020, 0xFF808080, 0xFFFFFFFF, 0xFF808080,
    0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF, 0x20000000, 0x20000000,
};

// The checks every adder shares; returns the frame.
Frame* BeginAdd(uint32_t frameId, uint32_t layer) {
    ASSERT_TEXT(frameId, "frameId");
    ASSERT_TEXT(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    // The shift binds tighter than the &, so layer 6 tests bit 0x40. The mask is that of the
    // rebuild in progress and is not tied to frameId; Rebuild sets it before its messages go out
    // and clears it when the build ends.
    ASSERT_TEXT(FrameContentRebuildMask() & 1u << layer, "s_layerInvalid & 1 << layer");
    return FrameFromId(frameId);
}

// Edge by edge, so that a mirrored rect (x1 < x0, art grids) snaps as well.
MathRect Snap(const MathRect* r) {
    return {FrameSnapValue(r->x0), FrameSnapValue(r->y0), FrameSnapValue(r->x1), FrameSnapValue(r->y1)};
}

// The layer owns the model alone, or shares it with the caller who asked for it.
void Finish(Frame* frame, HGrModel model, uint32_t layer, HGrModel* outModel) {
    // With no outModel the transfer flag is true and the layer stores this very handle. Otherwise
    // FrameContentAddModels takes a duplicate for the layer, and the original handle goes to the
    // caller.
    FrameContentAddModels(frame, 1, &model, layer, !outModel);
    if (outModel) *outModel = model;
}

// What the layer alone will hold may be a model of the same inputs released in this update.
enum : uint32_t { RECYCLE_QUAD = 1, RECYCLE_PATTERN = 2 };

// Art of 256 by 128 passes; 128 by 256 stops at the third check. A null or empty file name is
// fatal too.
void CheckArt(const char16_t* artFile, Coord2u artDims) {
    ASSERT_TEXT(MathIsPow2(artDims.x), "MathIsPow2(artDims.x)");
    ASSERT_TEXT(MathIsPow2(artDims.y), "MathIsPow2(artDims.y)");
    ASSERT_TEXT(artDims.x >= artDims.y, "artDims.x >= artDims.y");
    ASSERT_TEXT(artFile && *artFile, "artFilename");
}

}  // namespace

// A model the caller also wants is built new and never registered. A model for the layer alone
// goes through the recycler, which can hand back one with the same key.
void FrameContentAddMaterial(uint32_t frameId, const MathRect* rect, HGrMaterial material, FrameUv uvSize,
                             FrameUv uvPos, uint32_t layer, HGrModel* outModel) {
    Frame* frame = BeginAdd(frameId, layer);
    MathRect r = Snap(rect);
    // The size is added to the position: uvPos {0.25, 0.5} with uvSize {0.5, 0.25} gives uv1
    // {0.75, 0.75}.
    const FrameUv uv1 = {uvPos.u + uvSize.u, uvPos.v + uvSize.v};
    if (outModel) {
        Finish(frame, FrameQuadModel(&r, uvPos, uv1, material), layer, outModel);
        return;
    }
    // The key takes integer words, so the floats are copied bit for bit; a cast would cut 0.25 and
    // 0.75 both down to 0.
    const float uvs[4] = {uvPos.u, uvPos.v, uv1.u, uv1.v};
    uint32_t words[4];
    memcpy(words, uvs, sizeof(words));
    // Built from the snapped rect, so callers' rects that snap to the same edges give the same
    // key.
    const FrameModelKey key = FrameModelKeyOf(RECYCLE_QUAD, &r, words, material);
    HGrModel model = FrameModelTake(key);
    if (!model) {
        model = FrameQuadModel(&r, uvPos, uv1, material);
        // Registration also steers the next rebuild: BeginLayers releases layers that hold a
        // registered model instead of setting their models aside for matching by position.
        FrameModelRegister(model, key);
    }
    Finish(frame, model, layer, nullptr);
}

void FrameContentAddImage(uint32_t frameId, const MathRect* rect, HFrameImageList list, uint32_t imageIndex,
                          uint32_t layer, HGrModel* outModel) {
    Frame* frame = BeginAdd(frameId, layer);
    MathVec2 texDims, texPos;
    // This material handle is ours to close, which happens below once the quad has been built with
    // it.
    HGrMaterial material = FrameImageListGetImage(list, imageIndex, &texDims, &texPos);
    ASSERT_TEXT(material, "material");
    MathRect r = Snap(rect);
    HGrModel model = FrameQuadModel(&r, {texPos.x, texPos.y}, {texPos.x + texDims.x, texPos.y + texDims.y}, material);
    HandleClose(HandleOf(material));
    Finish(frame, model, layer, outModel);
}

void FrameContentAddText(uint32_t frameId, const char16_t* text, int32_t charCount, const MathRect* rect,
                         uint32_t layoutFlags, uint32_t style, uint32_t drawFlags, uint32_t color,
                         FrameTextLayoutParams* params, Array<HGrModel>* outModels, uint32_t layer) {
    Frame* frame = BeginAdd(frameId, layer);
    Array<HGrModel> models;
    FrameDrawText(frameId, text, charCount, rect, layoutFlags, style, drawFlags, color, params, &models);
    // An empty result has to stop here, because FrameContentAddModels asserts a non-zero count;
    // outModels is then left as it was.
    if (!FrameIsValid(frameId) || !models.Count()) return;
    // Without an out array the layer takes the only references.
    FrameContentAddModels(frame, models.Count(), models.Ptr(), layer, !outModels);
    // Appends, so an array used for several calls collects the models of them all. These are the
    // original handles, the layer having taken its own.
    if (outModels) outModels->AddN(models.Ptr(), models.Count());
}

void FrameContentAddText(uint32_t frameId, const FrameTextLayoutRecord* r) {
    // If the record's models is null, the layer becomes the sole owner, as with a null outModels.
    FrameContentAddText(frameId, r->text, r->charCount, &r->rect, r->layoutFlags, r->style, r->drawFlags, r->color,
                        r->params, r->models, FRAME_LAYER_TEXT);
}

void FrameContentAddArt(uint32_t frameId, const MathRect* rect, const char16_t* artFile, Coord2u artDims,
                        Coord2u pixPos, Coord2u pixSize, uint32_t texOp, uint32_t flags, uint32_t layer,
                        HGrModel* outModel) {
    Frame* frame = BeginAdd(frameId, layer);
    CheckArt(artFile, artDims);
    MathRect r = Snap(rect);
    // Tested after snapping, so a thin rect whose two edges snap to one value counts as empty. A
    // mirrored rect is dropped here as well, unlike in the art grids. The art checks have already
    // run, so bad art is fatal even when nothing would be added.
    if (r.x0 >= r.x1 || r.y0 >= r.y1) {
        if (outModel) *outModel = nullptr;
        return;
    }
    Finish(frame, FrameArtQuadModel(&r, artFile, artDims, pixPos, pixSize, texOp, flags), layer, outModel);
}

void FrameContentAddArtGridRect(uint32_t frameId, const MathRect* rect, const MathRect* borders,
                                const char16_t* artFile, Coord2u artDims, uint32_t texOp, uint32_t flags,
                                uint32_t layer, HGrModel* outModel) {
    Frame* frame = BeginAdd(frameId, layer);
    CheckArt(artFile, artDims);
    MathRect r = Snap(rect);
    // The rect goes on without an empty test, which lets mirrored grids through.
    Finish(frame, FrameArtGridModel(&r, borders, artFile, artDims, texOp, flags), layer, outModel);
}

void FrameContentAddArtGrid(uint32_t frameId, const MathRect* rect, const char16_t* artFile, Coord2u artDims,
                            uint32_t texOp, uint32_t flags, uint32_t layer, HGrModel* outModel) {
    // Float division matters, since a power of two has no whole third: 256 by 128 art gives
    // borders of about 85.33 and 42.67. The shared checks are left to FrameContentAddArtGridRect.
    float w = (float)artDims.x / 3.0f, h = (float)artDims.y / 3.0f;
    MathRect borders = {w, h, w, h};
    FrameContentAddArtGridRect(frameId, rect, &borders, artFile, artDims, texOp, flags, layer, outModel);
}

void FrameContentAddPattern(uint32_t frameId, const MathRect* rect, uint32_t color, uint32_t mask, uint32_t layer,
                            HGrModel* outModel) {
    Frame* frame = BeginAdd(frameId, layer);
    MathRect r = Snap(rect);
    if (outModel) {
        Finish(frame, FramePatternModel(&r, color, mask), layer, outModel);
        return;
    }
    // The unused words are fixed at zero so that equal colour and mask always give equal words; a
    // pattern has no material to add to the key.
    const uint32_t words[4] = {color, mask, 0, 0};
    const FrameModelKey key = FrameModelKeyOf(RECYCLE_PATTERN, &r, words, nullptr);
    HGrModel model = FrameModelTake(key);
    if (!model) {
        model = FramePatternModel(&r, color, mask);
        FrameModelRegister(model, key);
    }
    Finish(frame, model, layer, nullptr);
}

void FrameContentSetModels(uint32_t frameId, uint32_t modelCount, const HGrModel* models, uint32_t layer) {
    Frame* frame = BeginAdd(frameId, layer);
    ASSERT_TEXT(!modelCount || models, "!modelCount || models");
    // A count of zero adds nothing but has still passed the layer checks. During the frame's own
    // rebuild, models passed again in the same order keep the layer's existing handles, which
    // spares the draw cache's commands.
    if (modelCount) FrameContentAddModels(frame, modelCount, models, layer, false);
}

void FrameContentRequest(uint32_t frameId, uint32_t kind, uint32_t param, const MathRect* rect, uint32_t layer,
                         HGrModel* outModel) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    // The rect is copied, so it must not be null. The layer is not checked here but by the adder
    // that the receiver calls, and outModel keeps its old value if nobody answers.
    FrameContentRequestMsg request = {kind, param, *rect, layer, outModel};
    FrameSendRecord(frame, FRAME_MSG_CONTENT_REQUEST, &request, nullptr);
}

void FrameLayerColorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId != FRAME_MSG_CONTENT_REQUEST) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    const FrameContentRequestMsg* add = (const FrameContentRequestMsg*)p1;
    // Needed before the table is indexed; the same check in BeginAdd would come too late.
    ASSERT_TEXT(add->layer < FRAME_CONTENT_LAYERS, "add.layer < arrsize(s_layerColor)");
    HGrMaterial material = GrMaterialCreateColorSimple(&s_layerColor[add->layer]);
    // The uv size comes before the position, so this covers the whole texture from 0 to 1.
    FrameContentAddMaterial(hdr->frameId, &add->rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, add->layer,
                            add->outModel);
    // Closes the reference created above, after the quad has been added.
    HandleClose(HandleOf(material));
}
