// The capture flash over a skill image: three layers cut from one texture that spin and shrink
// about the image's centre while the flash brightens, holds and dims over three seconds; then it
// takes itself away.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"

namespace IGmCtlSkImage {

namespace {

constexpr uint32_t CAPTURE_ART = 85012;
constexpr uint32_t CAPTURE_TEX_OP = 7;
constexpr uint32_t CAPTURE_CONTENT_LAYER = 4;
constexpr float CAPTURE_SECONDS = 3.0f;
constexpr float CAPTURE_SIZE = 0.8f;
constexpr float PI = std::numbers::pi_v<float>;

// The texture windows of the layers: the first two share the small burst, the third is the ring.
constexpr FrameUv CAPTURE_UV[CAPTURE_LAYERS][2] = {
    {{-0.0078125f, 0.0234375f}, {0.3984375f, 0.4296875f}},
    {{-0.0078125f, 0.0234375f}, {0.3984375f, 0.4296875f}},
    {{0.390625f, 0.375f}, {1.015625f, 1.0f}},
};

// One record per flash, held through the frame's parameter word from Create to Destroy. It owns
// the layer models, and elapsed counts seconds from 0.
struct Capture {
    HGrModel layers[CAPTURE_LAYERS] = {};
    float elapsed = 0.0f;
};

Capture* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Capture*)*hdr->param : nullptr; }

void Create(const FrameMsgHdr* hdr) {
    Capture* c = new Capture;
    *hdr->param = (uintptr_t)c;
    char16_t path[3];
    MakeArchiveFilePath(CAPTURE_ART, path);
    HGrMaterial material = FrameArtMaterial(path, CAPTURE_TEX_OP, 0);
    // The quad is centred on its own origin, so Build can turn and size it about its middle and
    // place that middle at the client's centre.
    const MathRect unit = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (uint32_t i = 0; i < CAPTURE_LAYERS; ++i)
        c->layers[i] = FrameQuadModel(&unit, CAPTURE_UV[i][0], CAPTURE_UV[i][1], material);
    // Only the local material handle ends here; the models made with it stay open until Destroy.
    HandleClose(HandleOf(material));
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    // PREPARE brings the time step that drives the animation. Without it elapsed would stay 0 and
    // the flash would never end.
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_PREPARE);
}

void Destroy(const FrameMsgHdr* hdr) {
    Capture* c = Get(hdr);
    if (!c) return;
    for (HGrModel model : c->layers)
        if (model) HandleClose(HandleOf(model));
    delete c;
    *hdr->param = 0;
}

void Build(const FrameMsgHdr* hdr, const Capture* c, const FrameContentBuildMsg* m) {
    if (!(m->layers & (1u << CAPTURE_CONTENT_LAYER))) return;
    const float t = std::min(c->elapsed / CAPTURE_SECONDS, 1.0f);
    // One level fills all four channels, so colour and alpha fade together: at t = 0.05 the
    // brightness is 0.5, the level 127 and the colour 0x7F7F7F7F.
    const uint32_t level = (uint32_t)std::floor(GmCtlSkCaptureBrightness(t) * 255.0f);
    const uint32_t color = level << 24 | level << 16 | level << 8 | level;
    // The mean of the two sides keeps the layers square: a 60 x 40 client gives 50 * 0.8 = 40.
    const float size = (m->clientW + m->clientH) / 2.0f * CAPTURE_SIZE;
    const MathVec3 centre = {m->clientW / 2.0f, m->clientH / 2.0f, 0.0f};
    const MathVec3 axis = {0.0f, 0.0f, -1.0f};
    for (uint32_t i = 0; i < CAPTURE_LAYERS; ++i) {
        const CaptureLayer layer = GmCtlSkCaptureLayer(i, t);
        // Each layer starts from identity inside its own push and pop, so no layer inherits
        // another's turn and the caller's world transform comes back.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &centre);
        GrTransformRotate(GR_TRANSFORM_WORLD, layer.angle, &axis);
        GrTransformScale(GR_TRANSFORM_WORLD, size * layer.scale);
        GrModelSetTransform(c->layers[i], 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        GrModelSetColor(c->layers[i], &color);
    }
    FrameContentSetModels(hdr->frameId, CAPTURE_LAYERS, c->layers, CAPTURE_CONTENT_LAYER);
}

}  // namespace

// Over three seconds this is 0.3 s of rise, 2.4 s at full and 0.3 s of fall; t = 0.95 gives about
// 0.5.
float GmCtlSkCaptureBrightness(float t) {
    const float b = t <= 0.1f ? t / 0.1f : t <= 0.9f ? 1.0f : 1.0f - (t - 0.9f) / 0.1f;
    return std::clamp(b, 0.0f, 1.0f);
}

// Over t from 0 to 1 the two bursts shrink from 1 to 0.75 and turn opposite ways, by PI and by
// -3/5 PI; the ring shrinks from 1.5 to 0.75 through PI / 2.
CaptureLayer GmCtlSkCaptureLayer(uint32_t layer, float t) {
    switch (layer) {
    case 0: return {1.0f - 0.25f * t, PI * t};
    case 1: return {1.0f - 0.25f * t, -3.0f * PI * t / 5.0f};
    case 2: return {((1.0f - t) * 0.5f + 0.5f) * 1.5f, PI * t / 2.0f};
    default: ASSERT_TEXT(false, "layer"); return {};
    }
}

void GmCtlSkCapture(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); return;
    case FRAME_MSG_DESTROY: Destroy(hdr); return;
    case FRAME_MSG_PREPARE: {
        Capture* c = Get(hdr);
        if (!c || !p1) break;
        c->elapsed += *(const float*)p1;
        // The destroy ends the record's life too, so the handler returns at once and touches
        // neither it nor the frame again.
        if (c->elapsed > CAPTURE_SECONDS) {
            FrameDestroy(hdr->frameId);
            return;
        }
        FrameInvalidate(hdr->frameId);
        break;
    }
    case FRAME_MSG_CONTENT_BUILD:
        if (const Capture* c = Get(hdr)) Build(hdr, c, (const FrameContentBuildMsg*)p1);
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace IGmCtlSkImage
