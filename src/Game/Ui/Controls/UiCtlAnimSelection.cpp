/*
 * Draws a selection border as one model of two nested bands, built on a unit square and kept for
 * the frame's life. Creation builds the model and starts a timer; a content build scales the model
 * to the client size, and a timer tick shifts the inner band's texture and invalidates the layer.
 * They share one record held in the frame's class word, which destruction frees together with its
 * model.
 */
#include "Game/Ui/Controls/UiCtlAnimSelection.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

constexpr uint32_t UI_SEL_ART = 164397;  // the outer band's art in its upper half, the inner's below
// The blend: material flags 480 (culling off, among others) in sort order 15, over the
// frames' art's texture op and layer flags.
constexpr uint32_t UI_SEL_MATERIAL_FLAGS = 480, UI_SEL_SORT_ORDER = 15;
constexpr uint32_t UI_SEL_TEX_OP = 7, UI_SEL_TEX_FLAGS = 0x12 | 0x180;
constexpr uint32_t UI_SEL_TEXTURE_FLAGS = 0x30;  // one level, never reduced, as the frames' art
constexpr uint32_t UI_SEL_TIMER = 0;
constexpr float UI_SEL_TICK = 0.01666f;
constexpr float UI_SEL_WIDTH_THIN = 0.051948052f, UI_SEL_SPEED_THIN = 0.2f;
constexpr float UI_SEL_WIDTH = 0.12987013f, UI_SEL_SPEED = 0.5f;

constexpr uint32_t UI_SEL_BANDS = 2;
constexpr uint32_t UI_SEL_BAND_VERTICES = 10;  // the four corners and the first again, outside and inside
constexpr uint32_t UI_SEL_BAND_INDICES = 24;

// One record per frame; it owns the model handle, which has to be closed before the record is
// deleted.
struct AnimSelection {
    HGrModel model;
    float speed;
    float offset;
};

// A closed band from `from` to `to` in from the unit square's edge, u running once round it
// (a quarter a side), v from v1 at its outer edge to v0 at its inner one.
void MakeBand(FrameModelVertex* out, float from, float to, float v0, float v1) {
    // The first corner is repeated because u must reach 1 there after starting at 0; with shared
    // vertices the last side would run back from 0.75 to 0.
    static const float CORNERS[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (uint32_t k = 0; k < 5; ++k) {
        const float cx = CORNERS[k][0], cy = CORNERS[k][1], u = 0.25f * (float)k;
        // A coordinate of 0 moves up by the distance and 1 moves down by it: with from 0 and to
        // 0.1, corner {1, 0} gives outer {1, 0} and inner {0.9, 0.1}.
        const float ox = cx ? 1 - from : from, oy = cy ? 1 - from : from;
        const float ix = cx ? 1 - to : to, iy = cy ? 1 - to : to;
        out[2 * k] = {ox, oy, 0.0f, u, v1};
        out[2 * k + 1] = {ix, iy, 0.0f, u, v0};
    }
}

HGrModel MakeModel(float width) {
    // Each side is two triangles over four neighbouring vertices, and the next side reuses the
    // last two, so ten vertices give four sides.
    static const uint16_t INDICES[UI_SEL_BAND_INDICES] = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4,
                                                          4, 5, 6, 5, 7, 6, 6, 7, 8, 7, 9, 8};
    UiArtPath art(UI_SEL_ART);
    HGrTexture texture = GrTextureCreateFromFile(art.path, UI_SEL_TEXTURE_FLAGS);
    ASSERT_TEXT(texture, "texture");
    HGrGeoset geosets[UI_SEL_BANDS];
    HGrMaterial materials[UI_SEL_BANDS];
    for (uint32_t band = 0; band < UI_SEL_BANDS; ++band) {
        FrameModelVertex vertices[UI_SEL_BAND_VERTICES];
        // The bands join without a break in v: 1 at the frame's edge, 0.5 where they meet and 0 at
        // twice the width.
        if (band == 0) MakeBand(vertices, 0.0f, width, 0.5f, 1.0f);
        else MakeBand(vertices, width, 2 * width, 0.0f, 0.5f);
        geosets[band] = GrGeosetCreate(UI_SEL_BAND_VERTICES, FRAME_MODEL_FVF, vertices, UI_SEL_BAND_INDICES, INDICES, 0);
        ASSERT_TEXT(geosets[band], "geoset");
        // The inner band reads its coordinates through texture matrix 0: the scroll.
        const uint32_t op = UI_SEL_TEX_OP, flags = UI_SEL_TEX_FLAGS | (band ? GR_TEXFLAG_TRANSFORM : 0);
        const int32_t transform = 0;
        materials[band] =
            GrMaterialCreate(1, &texture, &op, &flags, nullptr, &transform, UI_SEL_MATERIAL_FLAGS, UI_SEL_SORT_ORDER);
    }
    HGrModel model = GrModelCreate(UI_SEL_BANDS, geosets, materials, nullptr, nullptr);
    ASSERT_TEXT(model, "model");
    // The parts are closed only after the model has been made from them; from here the model
    // handle is the one that is kept.
    for (uint32_t band = 0; band < UI_SEL_BANDS; ++band) {
        HandleClose(HandleOf(geosets[band]));
        HandleClose(HandleOf(materials[band]));
    }
    HandleClose(HandleOf(texture));
    GrModelSetTag(model, FRAME_MODEL_TAG);
    GrModelSetLayer(model, FRAME_MODEL_LAYER);
    return model;
}

AnimSelection* Get(const FrameMsgHdr* hdr) { return hdr->param ? (AnimSelection*)*hdr->param : nullptr; }

// The unit-square model stretched over the frame.
void Build(uint32_t frameId, AnimSelection* sel, const FrameContentBuildMsg* m) {
    if (!(m->layers & (1u << UI_CTL_ANIM_SELECTION_LAYER))) return;
    // Written as a negated test so that a NaN size is turned away along with zero and negative
    // ones.
    if (!(m->clientW > 0.0f && m->clientH > 0.0f)) return;
    const MathVec3 scale = {m->clientW, m->clientH, 1.0f};
    // The push and pop leave the caller's world transform as it was; the model takes the scaled
    // one in between.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformScaleVector(GR_TRANSFORM_WORLD, &scale);
    GrModelSetTransform(sel->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    FrameContentSetModels(frameId, 1, &sel->model, UI_CTL_ANIM_SELECTION_LAYER);
}

void Scroll(uint32_t frameId, AnimSelection* sel, const FrameTimerMsg* timer) {
    // The timer is set again at each tick, which keeps the scroll going.
    FrameSetTimer(frameId, UI_SEL_TIMER, UI_SEL_TICK);
    sel->offset = UiCtlAnimSelectionStep(sel->offset, sel->speed, timer->elapsed);
    // The shift is subtracted from u, so the art travels towards larger u, round the frame in
    // corner order.
    const MathVec3 shift = {-sel->offset, 0.0f, 0.0f};
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
    // This is the matrix the inner band's material reads; the outer band lacks the transform flag
    // and stays still.
    GrModelSetMatrix(sel->model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    FrameInvalidateFlags(frameId, 1u << UI_CTL_ANIM_SELECTION_LAYER);
}

}  // namespace

float UiCtlAnimSelectionGetWidth(uint32_t style) {
    return (style & UI_CTL_ANIM_SELECTION_STYLE_THIN) ? UI_SEL_WIDTH_THIN : UI_SEL_WIDTH;
}

float UiCtlAnimSelectionGetSpeed(uint32_t style) {
    return (style & UI_CTL_ANIM_SELECTION_STYLE_THIN) ? UI_SEL_SPEED_THIN : UI_SEL_SPEED;
}

float UiCtlAnimSelectionStep(float offset, float speed, float elapsed) {
    // Elapsed time drives the step, so a late tick still covers its full distance. The wrap keeps
    // the offset small: 0.95 at speed 0.5 after 0.2 seconds gives 1.05, which becomes 0.05.
    return std::fmod(offset + speed * elapsed, 1.0f);
}

void UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            AnimSelection* sel = new AnimSelection{MakeModel(UiCtlAnimSelectionGetWidth(hdr->style)),
                                                   UiCtlAnimSelectionGetSpeed(hdr->style), 0.0f};
            *hdr->param = (uintptr_t)sel;
            FrameSetTimer(hdr->frameId, UI_SEL_TIMER, UI_SEL_TICK);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (AnimSelection* sel = Get(hdr)) {
                HandleClose(HandleOf(sel->model));
                delete sel;
                *hdr->param = 0;
            }
            break;
        case FRAME_MSG_CONTENT_BUILD:
            if (AnimSelection* sel = Get(hdr)) Build(hdr->frameId, sel, (const FrameContentBuildMsg*)p1);
            break;
        case FRAME_MSG_TIMER: {
            const FrameTimerMsg* timer = (const FrameTimerMsg*)p1;
            AnimSelection* sel = Get(hdr);
            // Timer messages with another id don't scroll the border, but they still reach the
            // lower classes.
            if (sel && timer && timer->timerId == UI_SEL_TIMER) Scroll(hdr->frameId, sel, timer);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
