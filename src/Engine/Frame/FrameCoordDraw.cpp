#include <cmath>
#include <cstring>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformRecord.h"

// The transforms a frame's drawing starts from. Apart from the rest of the geometry so that
// a program using frames without drawing them does not pull in the transform stacks.

using namespace IFrame;

namespace {

// Every frame whose content is built sets the projection of its clip, and the same clips
// come back build after build (a bag's slots, a list's rows): the projection is a function
// of the rect alone, so it is kept by rect, compared bit for bit. Two ways a set, the older
// one replaced, so a bag of hundreds of slots and their pane's clip stay in.
constexpr uint32_t FRAME_PROJECTION_SETS = 1024;

struct ProjectionEntry {
    uint32_t key[4];
    bool used;
    GrProjectionRecord record;
};

struct ProjectionSet {
    ProjectionEntry way[2];
    uint32_t older;  // the way to replace next
};

ProjectionSet* ProjectionSetFor(const uint32_t key[4]) {
    static ProjectionSet s_sets[FRAME_PROJECTION_SETS];
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < 4; ++i) h = (h ^ key[i]) * 16777619u;
    return &s_sets[(h ^ h >> 15) % FRAME_PROJECTION_SETS];
}

}  // namespace

void FrameSetOrthoProjection(const MathRect* rect) {
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    if (rect->x0 >= rect->x1 || rect->y0 >= rect->y1) {
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        return;
    }
    uint32_t key[4];
    static_assert(sizeof(key) == sizeof(*rect));
    memcpy(key, rect, sizeof(key));
    ProjectionSet* set = ProjectionSetFor(key);
    for (uint32_t w = 0; w < 2; ++w) {
        const ProjectionEntry& entry = set->way[w];
        if (!entry.used || memcmp(entry.key, key, sizeof(key))) continue;
        GrTransformSetProjectionRecord(&entry.record);
        set->older = w ^ 1;
        return;
    }
    // With both transforms at the identity the near point below depends on nothing else.
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    MathVec3 scale = {2.0f / (rect->x1 - rect->x0), 2.0f / (rect->y1 - rect->y0), 1.0f};
    MathVec3 nearPoint;
    GrTransformUnproject(&nearPoint, 0.0f, 0.0f, false);
    scale = {scale.x * nearPoint.z, scale.y * nearPoint.z, scale.z * nearPoint.z};
    MathVec3 centre = {(rect->x0 + rect->x1) * 0.5f, (rect->y0 + rect->y1) * 0.5f, 0.0f};
    MathVec3 translate = {-centre.x * scale.x, -centre.y * scale.y, 0.0f};
    GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, &scale, &translate);
    ProjectionEntry& entry = set->way[set->older];
    set->older ^= 1;
    memcpy(entry.key, key, sizeof(key));
    entry.used = true;
    GrTransformGetProjectionRecord(&entry.record);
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
