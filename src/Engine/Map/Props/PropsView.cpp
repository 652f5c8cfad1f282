// The props' per-frame view: the lists of props near enough to draw in the main and the
// reflection pass, picked from the partition by the map's visibility masks, and the fade of
// props that hide the camera's target.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Props/Props.h"

// Run this before PropsOccludes in a frame, as it stores the camera, the direction and the length
// used there. Both lists are rebuilt from empty on each call.
void PropsUpdateView(PropsSet* props, const float eye[3], const float target[3], float viewDistance,
                     const uint32_t* maskA, const uint32_t* maskB) {
    ASSERT_TEXT(props, "props");
    PropsView& view = props->view;
    float length2 = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        view.camera[k] = eye[k];
        view.toTarget[k] = target[k] - eye[k];
        length2 += view.toTarget[k] * view.toTarget[k];
    }
    view.length = std::sqrt(length2);
    // An eye on its target gives a zero vector instead of a division by zero, and PropsOccludes
    // turns that vector down.
    for (uint32_t k = 0; k < 3; ++k) view.unit[k] = view.length > 0 ? view.toTarget[k] / view.length : 0.0f;
    view.visible.clear();
    view.secondPass.clear();
    Partition& partition = props->partition;
    if (partition.m_created) {
        const float radius = std::fmin(props->maxViewDistance, viewDistance);
        // The radius in cells, rounded up so that a partly covered cell counts: 2000 units over
        // cells of 1536 give 2. A negative radius is raised to 0 first, since it could not be
        // converted to unsigned.
        partition.m_viewSize = (uint32_t)std::ceil(partition.m_invCellSize * std::fmax(radius, 0.0f));
        const MathVec2 at = {eye[0], eye[1]};
        PartitionQueryMasked(&partition, &at, maskA, maskB);
        // A new number per query marks the props already listed, so no marks need clearing between
        // frames.
        const uint32_t stamp = ++view.queryStamp;
        for (uint32_t i = 0; i < partition.m_query.Count(); ++i) {
            const uint8_t masks = partition.m_queryMasks[i];
            PartitionCell* cell = partition.m_query[i];
            for (IPartition::Tag* tag = cell->m_tags.Head(); tag; tag = cell->m_tags.Next(tag)) {
                IProps::Prop* prop = (IProps::Prop*)tag->m_item;
                for (uint32_t list = 0; list < 2; ++list) {
                    // A prop can be met in more than one cell. Each list has its own stamp, so a
                    // prop taken for one pass through this cell can still join the other through a
                    // later cell.
                    if (!(masks & (1u << list)) || prop->stamps[list] == stamp) continue;
                    prop->stamps[list] = stamp;
                    (list ? view.secondPass : view.visible).push_back(prop);
                }
            }
        }
    }
    for (IProps::Prop* prop : props->alwaysVisible) {
        view.visible.push_back(prop);
        view.secondPass.push_back(prop);
    }
}

// Advances one prop's fade and tells whether its opacity changed, which is false while a delay
// runs or the opacity rests at a limit. fadeDelay serves both directions: it runs down to 0 before
// fading out and up to 0.5 before fading in.
bool PropsFadeStep(IProps::Prop* prop, float seconds, bool occluding) {
    const float before = prop->opacity;
    if (occluding) {
        // The exact test for 0 works because the countdown is clamped to 0. From opacity 1,
        // falling by 2 a second, the floor of 0.2 is reached in 0.4 seconds.
        if (prop->fadeDelay == 0) prop->opacity = std::max(0.2f, prop->opacity - 2 * seconds);
        else prop->fadeDelay = std::max(0.0f, prop->fadeDelay - seconds);
    } else if (prop->fadeDelay < 0.5f) {
        prop->fadeDelay = std::min(0.5f, prop->fadeDelay + seconds);
    } else {
        // From 0.2 the way back takes 0.2 seconds. An opaque prop at rest also passes here and is
        // clamped to 1 again, so no change is reported.
        prop->opacity += 4 * seconds;
        if (prop->opacity >= 1.0f) {
            prop->opacity = 1.0f;
            // Only a fully restored prop gets the long delay; one hidden behind again during its
            // return starts from about 0.5 seconds.
            prop->fadeDelay = 1.5f;
        }
    }
    return prop->opacity != before;
}

// Tests seen from above: the line from camera to target against a circle around the prop. Height
// counts only through cylinderTop, which must exceed 36.
bool PropsOccludes(const PropsSet* props, const IProps::Prop* prop, float cylinderTop) {
    const IProps::ModelData* data = prop->modelData;
    if (props->fadeDisabled || (data->flags & PROPS_MODEL_NO_FADE) || !(cylinderTop > 36.0f)) return false;
    const PropsView& view = props->view;
    const float unit2 = view.unit[0] * view.unit[0] + view.unit[1] * view.unit[1] + view.unit[2] * view.unit[2];
    // The squared length should be about 1. Written as a negated range so that a NaN is refused
    // along with the zero vector.
    if (!(unit2 >= 0.8f && unit2 <= 1.2f)) {
        // A camera on its target has no direction to be hidden along.
        LogMsgA(LOG_ERROR, "Props: uVec=(%g,%g,%g) pos=(%g,%g,%g) dist=%g", view.unit[0], view.unit[1], view.unit[2],
                view.camera[0], view.camera[1], view.camera[2], view.length);
        return false;
    }
    const MathCircle circle = {prop->position[0], prop->position[1], data->radius};
    const MathVec2 start = {view.camera[0], view.camera[1]};
    const MathVec2 delta = {view.toTarget[0], view.toTarget[1]};
    float t0, t1;
    return MathIntersectRayCircle(&circle, &start, &delta, &t0, &t1);
}

// Steps through modes 0 to 6 and back to 0. The old mode is saved first because PropsApplyVisMode
// is given both, the new one through the set.
void PropsCycleVisMode(PropsSet* props) {
    ASSERT_TEXT(props, "props");
    ASSERT_TEXT(props->visMode <= 6, "No valid case for switch variable 'props->visMode'");
    const uint32_t previous = props->visMode;
    props->visMode = props->visMode == 6 ? 0 : props->visMode + 1;
    PropsApplyVisMode(props, previous);
}

// In mode 2 either flag alone gives 0, not the value left for the other: with only
// PROPS_FLAG_NO_SIGHT set, mode 0 gives 2 but mode 2 gives 0. Modes 5 and 6 fall to the default.
uint32_t PropsVisValue(uint32_t mode, uint32_t flags) {
    switch (mode) {
        case 0: return (flags & PROPS_FLAG_NO_MODEL_OUTLINE) ? 0 : 2;
        case 1: return (flags & PROPS_FLAG_NO_SIGHT) ? 0 : 1;
        case 2: return (flags & (PROPS_FLAG_NO_MODEL_OUTLINE | PROPS_FLAG_NO_SIGHT)) ? 0 : 3;
        case 3: return 9;
        case 4: return 10;
        default: return 0;
    }
}
