#include <cmath>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Gr/GrTransform.h"

// The transforms a frame's drawing starts from. Apart from the rest of the geometry so that
// a program using frames without drawing them does not pull in the transform stacks.

using namespace IFrame;

void FrameSetOrthoProjection(const MathRect* rect) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    if (rect->x0 >= rect->x1 || rect->y0 >= rect->y1) return;
    MathVec3 scale = {2.0f / (rect->x1 - rect->x0), 2.0f / (rect->y1 - rect->y0), 1.0f};
    MathVec3 nearPoint;
    GrTransformUnproject(&nearPoint, 0.0f, 0.0f, false);
    scale = {scale.x * nearPoint.z, scale.y * nearPoint.z, scale.z * nearPoint.z};
    MathVec3 centre = {(rect->x0 + rect->x1) * 0.5f, (rect->y0 + rect->y1) * 0.5f, 0.0f};
    MathVec3 translate = {-centre.x * scale.x, -centre.y * scale.y, 0.0f};
    GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, &scale, &translate);
}

void FrameBeginDraw(const Frame* frame, uint32_t which) {
    MathRect rect;
    if (which == FRAME_DRAW_OWN_CLIP) FrameSnapRectOutward(&rect, &frame->rect.m_clip);
    else FrameGetParentClip(&rect, frame);
    FrameSetOrthoProjection(&rect);
    float unit = FrameGetPixelUnit();
    const MathRect& client = frame->rect.m_client;
    MathVec3 origin = {std::round(client.x0 / unit) * unit, std::round(client.y0 / unit) * unit, 1.0f};
    // The view is still the identity FrameSetOrthoProjection left.
    GrTransformTranslate(GR_TRANSFORM_VIEW, &origin);
}
