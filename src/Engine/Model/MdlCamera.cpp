// The animated cameras of a model file (cinematic views): read from the expanded file on the
// first query, then sampled at the instance's primary sequence time.

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlAnimKeys.h"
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

// A camera record (validated by the loader: tracks of 0 or at least 2 keys in increasing
// ticks) at time t: its base values, then each track that has keys.
void SampleCamera(const uint8_t* record, int32_t t, MathVec3* position, float rotation[4], float* scalar) {
    *position = {ByteLoadLeF32(record + 4), ByteLoadLeF32(record + 8), ByteLoadLeF32(record + 12)};
    for (int i = 0; i < 4; ++i) rotation[i] = ByteLoadLeF32(record + 16 + 4 * i);
    *scalar = ByteLoadLeF32(record + 32);
    const uint32_t p = ByteLoadLe32(record + 36), q = ByteLoadLe32(record + 40), r = ByteLoadLe32(record + 44);
    const uint8_t* at = record + 48;
    auto track = [&](uint32_t n, uint32_t valueBytes) {
        const MdlKeyTrack k = {n, (const int32_t*)at, (const float*)(at + 4ull * n)};
        at += (size_t)n * (4 + valueBytes);
        return k;
    };
    if (const MdlKeyTrack k = track(p, 12); k.count) {
        float v[3];
        AnimKeyLerpVec3(k, t, v);
        *position = {v[0], v[1], v[2]};
    }
    if (const MdlKeyTrack k = track(q, 16); k.count) AnimKeySampleQuat(k, t, rotation);
    if (const MdlKeyTrack k = track(r, 4); k.count) {
        uint32_t lo = 0;
        float f = 0;
        AnimKeyFind(k.times, k.count, t, &lo, &f);
        *scalar = k.values[lo] + f * (k.values[lo + 1] - k.values[lo]);
    }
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
    ModelAdvanceSequences(model, 0);
    uint32_t found = 0;
    for (uint32_t i = 0; i < skel->m_cameraCount; ++i) {
        const uint8_t* record = skel->m_cameras[i];
        if (ByteLoadLe32(record) != cameraId) continue;
        SampleCamera(record, model->m_seq.time, position, rotation, scalar);
        found = 1;
    }
    return found;
}
