// Part model files from outside combined on a fixed composited skeleton: the bytes are read
// as an expanded model file's geometry, which is combined twice over (two copies of the part:
// equal materials merge and every seam key meets itself) on a skeleton of six nested bones
// with action points and two visibility tracks. What the combination accepts is then built
// into an instance and posed, so that its geosets, tables and rewritten skeleton also go
// through the build's and the pose's hand-over to the graphics engine.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

const uint8_t* s_input;
size_t s_inputSize;

void KeepInput(const char*, const char*, int, const ErrDumpContext*) {
    if (FILE* f = fopen("combine-assertion-input", "wb")) {
        fwrite(s_input, 1, s_inputSize, f);
        fclose(f);
    }
}

constexpr uint32_t BONES = 6;
constexpr uint32_t PARENTS[BONES] = {0, 1, 2, 1, 0, 5};  // 1-based, 0 none

// The body: its bones name their parents, as a composited skeleton's do.
ModelSkel* Body(const ModelGeom* part) {
    ModelSkel* skel = ModelSkelCreate(u"fuzz/body.mdl");
    skel->m_skeletonFlags = MODEL_SKELETON_FLAG_COMPOSITED;
    skel->m_modelSignature = part->m_modelSignature;
    skel->m_visSignature = part->m_visSignature;
    MdlBone* bones = (MdlBone*)MEM_ALLOC_ZERO(sizeof(MdlBone) * BONES);
    for (uint32_t i = 0; i < BONES; ++i) {
        bones[i].pivot[2] = -30.0f * (float)i;
        bones[i].flags = PARENTS[i];
    }
    skel->m_blocks[MdlSkelDesc::BLOCK_BONES] = bones;
    skel->m_bones = bones;
    skel->m_geoAnimCount = BONES;
    MdlActionPoint* points = (MdlActionPoint*)MEM_ALLOC(sizeof(MdlActionPoint) * 2);
    points[0] = {0x11, {0, 0, -40}, 2, 1};
    points[1] = {0x22, {5, 0, -10}, 4, 0};
    skel->m_blocks[MdlSkelDesc::BLOCK_ACTION_POINTS] = points;
    skel->m_actionPointRecs = points;
    skel->m_actionPointCount = 2;
    // Two visibility tracks without keys: {bit, parity, key count}.
    uint8_t* vis = (uint8_t*)MEM_ALLOC_ZERO(2 * sizeof(uint8_t*) + 24);
    const uint8_t** tracks = (const uint8_t**)vis;
    tracks[0] = vis + 2 * sizeof(uint8_t*);
    tracks[1] = tracks[0] + 12;
    skel->m_blocks[MdlSkelDesc::BLOCK_VIS_TRACKS] = vis;
    skel->m_visTracks = tracks;
    skel->m_visTrackCount = 2;
    MdlSeq* seq = (MdlSeq*)MEM_ALLOC_ZERO(sizeof(MdlSeq));
    seq->id = 1;
    seq->end = 100000;
    skel->m_blocks[MdlSkelDesc::BLOCK_SEQS] = seq;
    skel->m_seqs = seq;
    skel->m_seqCount = 1;
    return skel;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    s_input = data;
    s_inputSize = size;
    static const bool s_interactive = [] {
        NtRegister();  // the build reads textures through the file layer
        PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        ErrSetAssertReport(KeepInput);
        return true;
    }();
    (void)s_interactive;
    if (size > (1u << 22)) return 0;
    const uint32_t type = RiffGetType((uint32_t)size, data);
    if (type != RIFF_TYPE_MODEL && type != RIFF_TYPE_MODEL_EXTRA) return 0;
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)size, data);
    ModelGeom* part = ModelGeomCreate(u"fuzz/parts/part.mdl");
    ModelDataAcquire(part);
    IMdlLoadGeometryFile(part, riff, part->m_name);
    HandleClose(HandleOf(riff));

    ModelSkel* skel = Body(part);
    ModelGeom* geom = ModelGeomCreate(u"");
    ModelGeom* const parts[2] = {part, part};
    HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    int32_t used[2];
    ModelCombineParts(geom, 2, parts, skel, blits, used);

    static const float AT[3] = {0, 0, 0};
    CModel* model = new CModel(skel, geom, MODEL_FLAG_SILENT | MODEL_FLAG_NO_IMPOSTOR, AT);
    model->AddRef();
    ModelBuild(model);
    Array<HGrModel> queue;
    for (int32_t ticks : {0, 30000, 70000}) {
        queue.SetCount(0);
        ModelUpdateObject(model, ticks, &queue, 0);
    }
    model->Release();
    ModelDataRelease(part, true);
    ModelReleaseUnused();
    return 0;
}
