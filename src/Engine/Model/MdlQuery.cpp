// What callers ask an instance about its file data: cylinders, names, class flags, the link
// point and scale, action point keys and the files of a sound group.

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

void ModelGetCylinder(HModel handle, uint32_t index, float* radius, float* height, float* third) {
    const CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT(index < 3);
    const MdlCylinder& c = model->m_skel->m_cylinders[index];
    *radius = c.radius;
    *height = c.top;
    *third = c.bottom;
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
