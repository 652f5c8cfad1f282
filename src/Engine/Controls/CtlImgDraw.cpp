// The image control's drawing: stretch, fit or crop, then the texture matrices.

#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImgInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr uint32_t CTL_IMG_LAYER = 5;

struct CtlImgPlacement {
    MathRect quad;
    FrameUv windowSize;
    FrameUv windowPos;
    MathRect drawn;
};

CtlImgPlacement CtlImgPlace(uint32_t style, float w, float h, const ICtlImg::CtlImgObj* obj) {
    CtlImgPlacement p = {{0.0f, 0.0f, w, h}, obj->uvSize, obj->uvPos, {0.0f, 0.0f, w, h}};
    // Fit and crop need both aspects; a picture without a natural size (the size can come
    // from marked-up text) is stretched rather than turned into a rectangle of NaNs.
    bool crop = style & (CTL_IMG_STYLE_CROP_CENTER | CTL_IMG_STYLE_CROP_ORIGIN);
    if (!(crop || (style & CTL_IMG_STYLE_FIT)) || !(obj->naturalWidth > 0.0f && obj->naturalHeight > 0.0f)) return p;
    float a = obj->naturalWidth / obj->naturalHeight;
    float f = w / h;
    if (!crop) {
        float sx = 1.0f, sy = 1.0f;
        if (f <= a) sy = f / a;
        else sx = a / f;
        float x0 = w / 2 * (1 - sx), y0 = h / 2 * (1 - sy);
        p.quad = p.drawn = {x0, y0, x0 + w * sx, y0 + h * sy};
        return p;
    }
    float cx = 1.0f, cy = 1.0f;
    if (f <= a) cx = f / a;
    else cy = a / f;
    p.windowSize = {obj->uvSize.u * cx, obj->uvSize.v * cy};
    MathVec2 size = {w / cx, h / cy};
    if (style & CTL_IMG_STYLE_CROP_ORIGIN) {
        p.drawn = {0.0f, 0.0f, size.x, size.y};
    } else {
        p.windowPos = {obj->uvPos.u + obj->uvSize.u * 0.5f * (1 - cx), obj->uvPos.v + obj->uvSize.v * 0.5f * (1 - cy)};
        float x0 = -(size.x - w) / 2, y0 = -(size.y - h) / 2;
        p.drawn = {x0, y0, x0 + size.x, y0 + size.y};
    }
    return p;
}

}  // namespace

namespace ICtlImg {

void CtlImgDraw(uint32_t frameId, uint32_t style, CtlImgObj* obj, const FrameContentBuildMsg* msg) {
    FrameRequestLayout(frameId);
    float w = msg->clientW, h = msg->clientH;
    // An empty frame shows nothing, and its aspect would divide by zero.
    if (!(w > 0.0f && h > 0.0f)) return;
    CtlImgPlacement p = CtlImgPlace(style, w, h, obj);
    obj->drawn = p.drawn;
    HGrModel model = nullptr;
    FrameContentAddMaterial(frameId, &p.quad, obj->material, p.windowSize, p.windowPos, CTL_IMG_LAYER, &model);
    if (!model) return;
    if (obj->matrices.Count()) {
        // The matrices go through the texture slot, which is left as it was.
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        for (uint32_t i = 0; i < obj->matrices.Count(); ++i) {
            const CtlImgMatrix& m = obj->matrices[i];
            GrTransformIdentity(GR_TRANSFORM_TEXTURE);
            GrTransformMultiply(GR_TRANSFORM_TEXTURE, m.rows[0], m.rows[1], m.rows[2]);
            GrModelSetMatrix(model, m.index);
        }
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    }
    HandleClose(HandleOf(model));
}

}  // namespace ICtlImg
