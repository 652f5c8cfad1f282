// The animated cameras of a model file (cinematic views): read from the expanded file on the
// first query, then sampled at the instance's primary sequence time.

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

constexpr float DEFAULT_ROTATION[4] = {-0.7071068f, 0, 0, 0.7071068f};

// Reads chunk 4009 into the skeleton, once: a file that cannot be opened or read is not
// tried again on every query.
void ReadCameras(ModelSkel* skel) {
    skel->m_camerasRead = true;
    HFile file = ModelFileOpen(skel->m_name, FILE_OPEN_READ);
    if (!file) {
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(skel->m_name, name, MDL_PATH_CHARS);
        LogMsg(LOG_ERROR, u"Model: model file '%s' could not be opened for its cameras", name);
        return;
    }
    const void* data = nullptr;
    if (HRiff riff = IMdlLoadOpenRiff(file, skel->m_name, &data)) {
        IMdlLoadCameras(skel, riff);
        HandleClose(HandleOf(riff));
        FileUnlockData(file, data);
    }
    HandleClose(HandleOf(file));
}

}  // namespace

uint32_t ModelGetCamera(HModel handle, uint32_t cameraId, MathVec3* position, float rotation[4], float* scalar) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    ASSERT_TEXT(position && rotation && scalar, "position && rotation && scalar");
    *position = {0, 0, 0};
    for (int i = 0; i < 4; ++i) rotation[i] = DEFAULT_ROTATION[i];
    *scalar = 1.0f;
    ModelSkel* skel = model->m_skel;
    if (!skel->m_cameraCount && !skel->m_camerasRead) ReadCameras(skel);
    uint32_t found = 0;
    for (uint32_t i = 0; i < skel->m_cameraCount; ++i) {
        const uint8_t* record = skel->m_cameras[i];
        if (ByteLoadLe32(record) != cameraId) continue;
        float at[3];
        ModelSampleCamera(model, record, at, rotation, scalar);
        *position = {at[0], at[1], at[2]};
        found = 1;
    }
    return found;
}
