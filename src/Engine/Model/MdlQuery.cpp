// What callers ask an instance about its file data (cylinders, names, class flags, the link
// point and scale, action point keys, the files of a sound group) and about its action
// points where the last pose put them.

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

void ModelGetCylinder(HModel handle, uint32_t index, float* radius, float* top, float* bottom) {
    const CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT(index < 3);
    const MdlCylinder& c = model->m_skel->m_cylinders[index];
    *radius = c.radius;
    *top = c.top;
    *bottom = c.bottom;
}

// The only bounds a model file carries are the anchor sphere's: a model without one (or with
// more than one anchor point) answers none and its callers fall back to their own measure.
bool ModelGetBoundPoint(HModel handle, uint32_t kind, MathVec3* point, float* radius) {
    return ModelGetAnchorSphere(handle, kind, point, radius) != 0;
}

void ModelGetFileName(HModel handle, uint32_t capacity, char16_t* fileName) {
    const CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(fileName, "filename");
    if (capacity) StrCopy(fileName, model->m_skel->m_name, capacity);
}

uint32_t ModelGetFileFlags(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_geom->m_classFlags; }

uint32_t ModelGetSkeletonFileFlags(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_skel->m_classFlags; }

uint32_t ModelGetLinkPoint(HModel handle) { return ModelFromHandle(HandleOf(handle))->m_skel->m_linkPoint; }

float ModelGetLinkScale(HModel handle) {
    const float scale = ModelFromHandle(HandleOf(handle))->m_skel->m_linkScale;
    return scale == 0 ? 1.0f : scale;
}

void ModelGetActionPointIds(HModel handle, Array<uint32_t>* ids) {
    const ModelSkel* skel = ModelFromHandle(HandleOf(handle))->m_skel;
    for (uint32_t i = 0; i < skel->m_actionPointCount; ++i) ids->Add(skel->m_actionPointRecs[i].key);
}

void ModelGetSoundFiles(HModel handle, uint32_t groupId, Array<const char16_t*>* files) {
    ASSERT_TEXT(files, "files");
    const ModelSkel* skel = ModelFromHandle(HandleOf(handle))->m_skel;
    if (!skel->m_soundEvents) return;
    // The group records {path index, word, group id} follow the events' two columns.
    const uint8_t* groups = skel->m_soundEvents + 22ull * skel->m_soundEventCount;
    for (uint32_t i = 0; i < skel->m_soundGroupCount; ++i) {
        const uint8_t* r = groups + 12ull * i;
        const uint32_t path = ByteLoadLe32(r);
        // A path the file does not list has no file to name.
        if (ByteLoadLe32(r + 8) == groupId && path < skel->m_soundPathCount) files->Add(skel->m_soundPaths[path]);
    }
}

void ModelGetActionPoints(HModel handle, uint32_t key, Array<MathVec3>* positions, Array<MathVec3>* directions) {
    const CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(positions, "positions");
    if (!(model->m_flags & MODEL_FLAG_READY)) return;
    // Before the first pose the points have no place of their own: the instance's is used.
    const bool posed = model->m_flags & MODEL_FLAG_POSED;
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        const ModelActionPointState& point = model->m_actionPoints[i];
        if (point.key != key) continue;
        const float* at = posed ? point.position : model->m_position;
        positions->Add({at[0], at[1], at[2]});
        if (!directions) continue;
        const float* to = posed ? point.direction : model->m_forward;
        directions->Add({to[0], to[1], to[2]});
    }
}

uint32_t ModelGetAnchorSphere(HModel handle, uint32_t kind, MathVec3* centre, float* radius) {
    ASSERT_TEXT(centre, "centre");
    ASSERT_TEXT(radius, "radius");
    if (kind != 2) return 0;
    Array<MathVec3> found;
    ModelGetActionPoints(handle, MODEL_ANCHOR_KEY, &found, nullptr);
    if (found.Count() != 1) return 0;
    *centre = found[0];
    *radius = ModelFromHandle(HandleOf(handle))->m_skel->m_cylinders[2].radius;
    return 1;
}
