// Expanded model files from outside: the bytes are read as an expanded model file (geometry,
// skeleton with the animation files it names, cameras), then an instance is built from what
// was read and updated over a few frames, so that everything the readers accepted also goes
// through the build's and the pose's hand-over to the graphics engine, and is asked for its
// cameras and collision layers and for its diagnostic models. No device: the
// interactive context is enough for graphics objects. Animation files the input names by
// relative paths are looked for in the working folder and read like any model file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

const uint8_t* s_input;
size_t s_inputSize;

// A failed assertion is a finding: the input is kept beside the run (the assertion path
// ends the process before libFuzzer could keep it).
void KeepInput(const char*, const char*, int, const ErrDumpContext*) {
    if (FILE* f = fopen("model-assertion-input", "wb")) {
        fwrite(s_input, 1, s_inputSize, f);
        fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    s_input = data;
    s_inputSize = size;
    static const bool s_interactive = [] {
        NtRegister();  // animation files named by relative paths open through the file layer
        PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        ErrSetAssertReport(KeepInput);
        return true;
    }();
    (void)s_interactive;
    if (size > (1u << 22)) return 0;
    const uint32_t type = RiffGetType((uint32_t)size, data);
    if (type != RIFF_TYPE_MODEL && type != RIFF_TYPE_MODEL_EXTRA) return 0;
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)size, data);
    ModelGeom* geom = ModelGeomCreate(u"fuzz/model.mdl");
    ModelSkel* skel = ModelSkelCreate(u"fuzz/model.mdl");
    IMdlLoadGeometryFile(geom, riff, geom->m_name);
    if (IMdlLoadSkeletonFile(skel, riff, skel->m_name)) ModelSkelClear(skel);
    if (IMdlLoadCameras(skel, riff)) skel->m_cameraCount = 0;
    HandleClose(HandleOf(riff));

    static const float AT[3] = {0, 0, 0};
    CModel* model = new CModel(skel, geom, MODEL_FLAG_SILENT | MODEL_FLAG_NO_IMPOSTOR, AT);
    model->AddRef();
    ModelBuild(model);
    Array<HGrModel> queue;
    const int32_t steps[] = {0, 3000, 70000, -20000, 2000000};
    for (int32_t ticks : steps) {
        queue.SetCount(0);
        ModelUpdateObject(model, ticks, &queue, 0);
    }

    HModel handle = (HModel)HandleCreate(model, "HModel", HandleKey('m', 'd', 'l', ' '), nullptr, nullptr);
    MathVec3 position;
    float rotation[4], scalar;
    for (uint32_t i = 0; i < skel->m_cameraCount && i < 4; ++i)
        ModelGetCamera(handle, ByteLoadLe32(skel->m_cameras[i]), &position, rotation, &scalar);
    const MathVec3 origin = {0, 0, -100}, down = {0, 0, 1};
    float distance = INFINITY;
    uint32_t layer = 0, checksum = 0, changed = 0;
    ModelCollideSweep(handle, &origin, &down, 5, &distance, &layer);
    HGrGeoset decal = nullptr;
    for (uint32_t n = 1; n <= geom->m_collisionCount && n <= 4; ++n) {
        float height;
        ModelGetCollisionHeight(handle, &origin, n, 5, &height);
        ModelQueryDecalGeoset(handle, &origin, n, 50, &decal, &checksum, &changed);
    }
    if (decal) HandleClose(HandleOf(decal));
    // The diagnostic models drawn from the file's cylinders, lights and sound events.
    for (uint32_t type : {7u, 8u, 9u, 10u, 0u}) ModelSetEffectModel(handle, type);
    HandleClose(HandleOf(handle));
    model->Release();
    ModelReleaseUnused();
    return 0;
}
