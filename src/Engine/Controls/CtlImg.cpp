// The image control's messages.

#include "Engine/Controls/CtlImg.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlImgInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"

using ICtlImg::CtlImgObj;

namespace {

CtlImgObj* CtlImgGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlImgObj*)*hdr->param;
}

// Replaces the picture and takes the object's own handle of the material, so the caller keeps its
// own.
void CtlImgStoreImage(uint32_t frameId, CtlImgObj* obj, const CtlImgImage* image) {
    // Duplicated before the old handle is closed: if both name the same material, closing first
    // could release its last reference.
    HGrMaterial material = image->material ? (HGrMaterial)HandleDup(HandleOf(image->material)) : nullptr;
    if (obj->material) HandleClose(HandleOf(obj->material));
    obj->material = material;
    obj->uvSize = image->uvSize;
    obj->uvPos = image->uvPos;
    obj->naturalWidth = image->naturalSize.x;
    obj->naturalHeight = image->naturalSize.y;
    FrameInvalidate(frameId);
    FrameRequestLayout(frameId);
}

// The natural size inside the maxima, keeping its aspect and never enlarged.
void CtlImgMeasure(const CtlImgObj* obj, const FrameMeasureMsg* msg) {
    // A 200 x 100 picture with 100 x 25 available becomes 100 x 50 by width, then 50 x 25 by
    // height.
    float w = std::min(msg->availW, obj->naturalWidth);
    float h = obj->naturalHeight;
    if (msg->availW < obj->naturalWidth) h *= msg->availW / obj->naturalWidth;
    if (h <= msg->availH) *msg->result = {w, h};
    else *msg->result = {w * msg->availH / h, msg->availH};
}

// Frame space grows upwards while v runs down from the picture's top, hence 1 - v. In a drawn
// rectangle of 200 x 100 at the origin, u = 0.25 and v = 0.25 give the point (50, 75).
void CtlImgUvToPoint(const CtlImgObj* obj, const CtlImgUvToPointMsg* msg) {
    const MathRect& r = obj->drawn;
    ASSERT_TEXT(MathRectIsValid(&r), "MathRectIsValid(rect)");
    *msg->point = {r.x0 + msg->u * (r.x1 - r.x0), r.y0 + (1 - msg->v) * (r.y1 - r.y0)};
}

// The inverse of CtlImgUvToPoint. Points outside the drawn rectangle are not clamped and give
// values below 0 or above 1.
void CtlImgPointToUv(const CtlImgObj* obj, const CtlImgPointToUvMsg* msg) {
    const MathRect& r = obj->drawn;
    // The rectangle is all zeros until the first draw, and the divisions below need a width and a
    // height.
    if (r.x1 == r.x0 || r.y1 == r.y0) {
        *msg->uv = {0.0f, 0.0f};
        return;
    }
    *msg->uv = {(msg->x - r.x0) / (r.x1 - r.x0), 1 - (msg->y - r.y0) / (r.y1 - r.y0)};
}

}  // namespace

void CtlImgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    (void)p2;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!obj");
            CtlImgObj* obj = new CtlImgObj;
            *hdr->param = (uintptr_t)obj;
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            // Here p1 points to the create parameter, itself a pointer, whereas
            // CTL_IMG_MSG_SET_IMAGE passes the record directly. A null parameter leaves the
            // control without a picture.
            if (const CtlImgImage* image = *(const CtlImgImage**)p1) CtlImgStoreImage(hdr->frameId, obj, image);
            return;
        }
        case FRAME_MSG_DESTROY: {
            CtlImgObj* obj = CtlImgGet(hdr);
            // Releases the handle CtlImgStoreImage took; the object has no destructor of its own
            // that would do it.
            if (obj->material) HandleClose(HandleOf(obj->material));
            delete obj;
            *hdr->param = 0;
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            CtlImgObj* obj = CtlImgGet(hdr);
            const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
            // 0x20 is 1 << 5, the bit of the layer CtlImgDraw adds its quad to. Without a material
            // the drawn rectangle keeps its last value.
            if (obj->material && (msg->layers & 0x20)) ICtlImg::CtlImgDraw(hdr->frameId, hdr->style, obj, msg);
            return;
        }
        case FRAME_MSG_MOUSE_DOWN: FrameNotifyParent(hdr->frameId, CTL_IMAGE_NOTIFY_MOUSE_DOWN, p1, nullptr); return;
        case FRAME_MSG_MOUSE_FOCUS: FrameNotifyParent(hdr->frameId, CTL_IMAGE_NOTIFY_MOUSE_FOCUS, p1, nullptr); return;
        case FRAME_MSG_DRAG_END: FrameNotifyParent(hdr->frameId, CTL_IMAGE_NOTIFY_DRAG_END, p1, nullptr); return;
        case FRAME_MSG_MEASURE: CtlImgMeasure(CtlImgGet(hdr), (const FrameMeasureMsg*)p1); return;
        case CTL_IMG_MSG_UV_TO_POINT: CtlImgUvToPoint(CtlImgGet(hdr), (const CtlImgUvToPointMsg*)p1); return;
        case CTL_IMG_MSG_POINT_TO_UV: CtlImgPointToUv(CtlImgGet(hdr), (const CtlImgPointToUvMsg*)p1); return;
        case CTL_IMG_MSG_SET_IMAGE: CtlImgStoreImage(hdr->frameId, CtlImgGet(hdr), (const CtlImgImage*)p1); return;
        case CTL_IMG_MSG_SET_MATRICES: {
            CtlImgObj* obj = CtlImgGet(hdr);
            const CtlImgMatrices* m = (const CtlImgMatrices*)p1;
            // A count of zero empties the list, and CtlImgDraw then leaves the texture transform
            // alone.
            if (m->count) obj->matrices.Copy(m->records, m->count);
            else obj->matrices.SetCount(0);
            FrameInvalidate(hdr->frameId);
            return;
        }
        default: return;
    }
}

// naturalSize is read unconditionally and must not be null, even when material is null to clear
// the picture.
void CtlImgSetImage(uint32_t frameId, HGrMaterial material, const MathVec2* naturalSize, FrameUv uvSize,
                    FrameUv uvPos) {
    CtlImgImage image = {material, uvSize, uvPos, *naturalSize};
    FrameSendMsg(frameId, CTL_IMG_MSG_SET_IMAGE, &image, nullptr);
}
