/*
 * Builds the pieces that the game's progress bars are made of and keeps the models, so that a bar
 * can later recolour, fade or turn them. A bar's build runs between BeginBuild, which drops the
 * old models of the requested layers and gives a horizontal rect, and EndBuild, which turns the
 * new ones back if the bar is vertical. In between, the Add functions put content into the frame
 * and file each model under its layer. The arrow images and the white material are shared by all
 * bars and counted, so a class must call SharedAcquire before it builds and SharedRelease when it
 * unloads.
 */
#include "Game/Ui/Controls/UiCtlProgressKit.h"

#include <algorithm>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Ui/Controls/UiArt.h"

namespace IUiCtlProgress {
namespace {

constexpr uint32_t UI_PROGRESS_ARROW_ART = 31522;  // 32 x 16: image 0 decrease, 1 increase
// Two images of 10 take 20 of the texture's 32 columns. UI_PROGRESS_ARROW_ASPECT must keep the
// same 10 to 16, or the arrows are drawn stretched.
constexpr Coord2u UI_PROGRESS_ARROW_DIMS = {10, 16};
constexpr uint32_t UI_PROGRESS_FLAT_FILLED = 0xFFFF00FF;
constexpr uint32_t UI_PROGRESS_FLAT_EMPTY = 0xFF800080;
// Art is modulated by the model's constant colour and alpha (layer flags 0x8 and 0x10 with
// 0x2), so tints, fades and opacity need no new texture.
constexpr uint32_t UI_PROGRESS_TEX_OP = 7;
constexpr uint32_t UI_PROGRESS_TINT_FLAGS = 0x8;
constexpr uint32_t UI_PROGRESS_WHITE_SIDE = 4;
constexpr uint32_t UI_PROGRESS_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t UI_PROGRESS_LAYER_FLAGS = 0x1A;
constexpr uint32_t UI_PROGRESS_TEXT_STYLE = 21;
constexpr uint32_t UI_PROGRESS_TEXT_COLOR = 0xFFF0F0F0;

// Both exist only while s_referenceCount is above 0.
HFrameImageList s_arrows = nullptr;
HGrMaterial s_white = nullptr;
int32_t s_referenceCount = 0;

// Gives the model to the frame's content first, then hands the caller's reference to the list; the
// caller must not close it afterwards.
void AddModel(uint32_t frameId, HGrModel model, uint32_t layer, CModels* models) {
    FrameContentSetModels(frameId, 1, &model, layer);
    models->Add(layer, model);
}

}  // namespace

// The source must be empty: loading over a live material would lose its reference, so that is
// fatal, as is art that gives no material.
void FillSourceLoad(FillSource* source, uint32_t fileId, UiCtlProgressStrip strip, uint32_t tint) {
    ASSERT_TEXT(!source->material, "!fillSource->material");
    UiArtPath art(fileId);
    source->material = FrameArtMaterial(art.path, UI_PROGRESS_TEX_OP, UI_PROGRESS_TINT_FLAGS);
    ASSERT_TEXT(source->material, "fillSource->material");
    source->strip = strip;
    source->tint = tint;
}

// May be called on an empty source. Clearing the pointer is what lets a later FillSourceLoad pass
// its check.
void FillSourceRelease(FillSource* source) {
    if (source->material) HandleClose(HandleOf(source->material));
    source->material = nullptr;
}

CModels::~CModels() { ResetAll(); }

// Closes the list's references, so any pointer returned by AddFill or AddGrid for this layer must
// be dropped by its holder. The layer is not checked and must be below LAYERS.
void CModels::Reset(uint32_t layer) {
    for (HGrModel model : m_layers[layer]) HandleClose(HandleOf(model));
    m_layers[layer].clear();
}

void CModels::ResetAll() {
    for (uint32_t layer = 0; layer < LAYERS; ++layer) Reset(layer);
}

// Null is skipped, so the loops over a layer never have to test for it.
void CModels::Add(uint32_t layer, HGrModel model) {
    if (model) m_layers[layer].push_back(model);
}

// Overwrites the alpha of every layer; a model with an alpha of its own must be set again
// afterwards.
void CModels::SetAlpha(uint32_t alpha) {
    for (const auto& layer : m_layers)
        for (HGrModel model : layer) GrModelSetAlpha(model, alpha);
}

void CModels::Rotate(uint32_t layer) {
    if (!m_layers[layer].empty())
        CtlProgressRotateModels((uint32_t)m_layers[layer].size(), m_layers[layer].data());
}

// Must come before the first Add of a build, since Reset would close the new models as well. On a
// vertical bar the rect is turned, so all code between here and EndBuild can work along x.
bool CModels::BeginBuild(uint32_t layers, const MathRect* client, MathRect* bar) {
    *bar = *client;
    const bool vertical = CtlProgressRectIsVertical(bar);
    if (vertical) CtlProgressRotateRect(bar);
    for (uint32_t layer = 0; layer < LAYERS; ++layer)
        if (layers & (1u << layer)) Reset(layer);
    return vertical;
}

// Only the layers just built are turned. The others were turned in their own build, and a second
// turn would spoil them.
void CModels::EndBuild(uint32_t layers, bool vertical) {
    if (!vertical) return;
    for (uint32_t layer = 0; layer < LAYERS; ++layer)
        if (layers & (1u << layer)) Rotate(layer);
}

HGrModel AddFill(uint32_t frameId, const MathRect* rect, uint32_t value, uint32_t max, const FillSource* source,
                 uint32_t layer, CModels* models) {
    // An index, not a pointer: the layer may already hold models, and adding more can move the
    // vector's storage.
    const size_t first = models->Layer(layer).size();
    if (!source || !source->material) {
        // A maximum of 0 counts as empty and a value above the maximum as full. Over x 0 to 200,
        // 30 of 120 gives 0.25: filled to 50, empty from 50 to 200.
        const float f = max ? std::min((float)value / (float)max, 1.0f) : 0.0f;
        const float split = rect->x0 + (rect->x1 - rect->x0) * f;
        const MathRect filled = {rect->x0, rect->y0, split, rect->y1};
        const MathRect empty = {split, rect->y0, rect->x1, rect->y1};
        // A part without width gets no quad, so an empty or a full bar has just one.
        if (split > rect->x0) AddModel(frameId, WhiteQuad(&filled, UI_PROGRESS_FLAT_FILLED), layer, models);
        if (rect->x1 > split) AddModel(frameId, WhiteQuad(&empty, UI_PROGRESS_FLAT_EMPTY), layer, models);
    } else {
        UiCtlProgressSpan spans[3];
        const uint32_t count = UiCtlProgressFillSpans(spans, rect->x0, rect->x1, value, max, source->strip);
        const float texW = (float)source->strip.texWidth;
        for (uint32_t i = 0; i < count; ++i) {
            // A stretched column samples its texel's centre.
            float u0 = spans[i].u0, u1 = spans[i].u1;
            // With a width of 256, column 0 becomes 0.5 and column 256 becomes 255.5; the clamp
            // keeps both inside the texture.
            if (u0 == u1) u0 = u1 = std::clamp(u0, 0.5f, texW - 0.5f);
            const MathRect quad = {spans[i].x0, rect->y0, spans[i].x1, rect->y1};
            HGrModel model = FrameQuadModel(&quad, {u0 / texW, 0.0f}, {u1 / texW, 1.0f}, source->material);
            GrModelSetColor(model, &source->tint);
            AddModel(frameId, model, layer, models);
        }
    }
    return models->Layer(layer).size() > first ? models->Layer(layer)[first] : nullptr;
}

HGrModel AddGrid(uint32_t frameId, const MathRect* rect, uint32_t fileId, Coord2u artDims, uint32_t layer,
                 CModels* models) {
    UiArtPath art(fileId);
    HGrModel model = nullptr;
    FrameContentAddArtGrid(frameId, rect, art.path, artDims, UI_PROGRESS_TEX_OP, UI_PROGRESS_TINT_FLAGS, layer, &model);
    models->Add(layer, model);
    return model;
}

void AddArrows(uint32_t frameId, const MathRect* bar, int32_t count, float h, float textWidth, uint32_t layer,
               CModels* models) {
    if (!s_arrows) return;
    // Arrows beyond the bar's length are never placed: a bar holds few.
    MathRect rects[64];
    // Bounds the count to the array while keeping its sign: -200 becomes -64. A count of 0 stays
    // 0, which UiCtlProgressPlaceArrows does not accept.
    const int32_t n = std::clamp(count, -64, 64);
    const uint32_t placed = UiCtlProgressPlaceArrows(rects, bar, n, h, textWidth);
    for (uint32_t i = 0; i < placed; ++i) {
        HGrModel model = nullptr;
        FrameContentAddImage(frameId, &rects[i], s_arrows, count < 0 ? 0 : 1, layer, &model);
        models->Add(layer, model);
    }
}

// Measures with the same layout, style and flags as it draws, so the width returned matches the
// text shown. It can serve as the textWidth of AddArrows.
float AddText(uint32_t frameId, const char16_t* text, const MathRect* rect, uint32_t drawFlags, uint32_t layer,
              CModels* models) {
    const uint32_t layout = FRAME_TEXT_CENTER | FRAME_TEXT_VCENTER | FRAME_TEXT_SINGLE_LINE;
    MathVec2 size = {0, 0};
    FrameMeasureText(&size, frameId, text, -1, rect, layout, UI_PROGRESS_TEXT_STYLE, drawFlags, nullptr);
    Array<HGrModel> lines;
    FrameContentAddText(frameId, text, -1, rect, layout, UI_PROGRESS_TEXT_STYLE, drawFlags, UI_PROGRESS_TEXT_COLOR,
                        nullptr, &lines, layer);
    for (uint32_t i = 0; i < lines.Count(); ++i) models->Add(layer, lines[i]);
    return size.x;
}

void SharedAcquire() {
    // Only the call that finds the count at 0 creates anything; later ones just add a reference.
    if (s_referenceCount++) return;
    ASSERT_TEXT(!s_arrows, "!sm_rateArrowImageList");
    s_arrows = UiArtCreateImageList(0, UI_PROGRESS_TEX_OP, UI_PROGRESS_ARROW_ART, UI_PROGRESS_ARROW_DIMS, {32, 16}, 2);
    uint8_t pixels[UI_PROGRESS_WHITE_SIDE * UI_PROGRESS_WHITE_SIDE * 4];
    // All bytes 0xFF make opaque white, so the model's constant colour comes out unchanged when it
    // is multiplied in.
    std::fill(pixels, pixels + sizeof(pixels), (uint8_t)0xFF);
    uint8_t* levels[1] = {pixels};
    HGrTexture texture =
        GrTextureCreate(levels, GR_FORMAT_ARGB8888, {UI_PROGRESS_WHITE_SIDE, UI_PROGRESS_WHITE_SIDE}, 1, 0x30);
    uint32_t op = UI_PROGRESS_TEX_OP, layerFlags = UI_PROGRESS_LAYER_FLAGS;
    s_white = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, UI_PROGRESS_MATERIAL_FLAGS, 0);
    HandleClose(HandleOf(texture));
}

void SharedRelease() {
    ASSERT_TEXT(s_referenceCount > 0, "sm_referenceCount");
    // Everything stays alive until the last class has given its reference back.
    if (--s_referenceCount) return;
    UiArtReleaseImageList(&s_arrows);
    if (s_white) HandleClose(HandleOf(s_white));
    s_white = nullptr;
}

void MeasureTextRow(uint32_t frameId, void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    // The result pointer may be null, and then nothing is written. A font height of 14 gives a row
    // of 16.
    if (m->result) *m->result = {m->availW, FrameGetFontHeight(frameId) + 2.0f};
}

// Needs a live SharedAcquire. The texture coordinates run between the centres of the outer texels,
// 0.125 to 0.875 for a side of 4.
HGrModel WhiteQuad(const MathRect* rect, uint32_t color) {
    ASSERT_TEXT(s_white, "s_white");
    HGrModel model = FrameQuadModel(rect, {0.5f / UI_PROGRESS_WHITE_SIDE, 0.5f / UI_PROGRESS_WHITE_SIDE},
                                    {1.0f - 0.5f / UI_PROGRESS_WHITE_SIDE, 1.0f - 0.5f / UI_PROGRESS_WHITE_SIDE},
                                    s_white);
    GrModelSetColor(model, &color);
    return model;
}

}  // namespace IUiCtlProgress
