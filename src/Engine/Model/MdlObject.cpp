// Model instances: construction over the shared data of a file, the HModel handles, the
// destruction when the last reference goes, and the counters of the model tick.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

// Builds model instances over geometry and skeleton data and hands them out as typed handles. Both
// creation functions load the file, construct the instance, copy the blit textures into it, run
// ModelBuild, close the file and only then make the handle. The constructor takes a reference on
// each data block, and the destructor gives both back after everything that depends on them has
// gone.
constexpr uint32_t MODEL_KEY = HandleKey('m', 'd', 'l', ' ');
constexpr uint32_t MODEL_IMPOSTOR_VARIANT = 0x40;  // the creation flag handed to the impostor

HModel NewHandle(CModel* model) { return (HModel)HandleCreate(model, "HModel", MODEL_KEY, nullptr, nullptr); }

void TakeBlits(CModel* model, const HGrTexture* blits) {
    // Null blits, or a null entry among them, leave the slots as they were. The model owns the
    // duplicates and closes them in its destructor, so the caller keeps its own handles.
    if (!blits) return;
    for (uint32_t i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i)
        if (blits[i]) model->m_blitTexs[i] = (HGrTexture)HandleDup(HandleOf(blits[i]));
}

}  // namespace

CModel* ModelFromHandle(HHandle handle) {
    ASSERT_TEXT(handle, "iModel");
    CRefObj* object = HandleGet(handle, MODEL_KEY);
    ASSERT_TEXT(object, "iModel");
    // The cast holds because NewHandle makes the handles with this key from CModel pointers.
    return static_cast<CModel*>(object);
}

CModel::CModel(ModelSkel* skel, ModelGeom* geom, uint32_t flags, const float position[3]) {
    for (int i = 0; i < 3; ++i) m_position[i] = position ? position[i] : 0.0f;
    m_flags = flags | MODEL_FLAG_ACTIVE | MODEL_FLAG_ORIENTED;
    ModelDataInstanceAdded();
    ModelDataAcquire(geom);
    m_geom = geom;
    ModelDataAcquire(skel);
    m_skel = skel;

    m_actionPoints.SetCountExact(skel->m_actionPointCount);
    // The infinite position is a placeholder until a pose sets a real one. ModelGetActionPoints
    // answers with the instance's own position while the model is not posed.
    for (uint32_t i = 0; i < skel->m_actionPointCount; ++i)
        m_actionPoints[i] = {{INFINITY, INFINITY, INFINITY}, {0, 0, 0}, 1, skel->m_actionPointRecs[i].key, nullptr};
    // The sequence state points into the skeleton's own array, so it is valid only while the model
    // holds its skeleton reference.
    if (skel->m_seqCount) m_seq = {0, skel->m_seqs[0].start, &skel->m_seqs[0]};

    if (!(flags & MODEL_FLAG_NO_IMPOSTOR) && (skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR)) {
        m_impostorId = ImpostorCreate(geom, skel, m_position, m_forward[0], m_forward[1], m_forward[2], m_up,
                                      MODEL_IMPOSTOR_ANGLES, flags & MODEL_IMPOSTOR_VARIANT);
        m_flags |= MODEL_FLAG_IMPOSTOR;
        // The distance is kept squared, so 50 is stored as 2500. A model without an impostor gets
        // infinity, which no finite distance can exceed.
        m_impostorDistSq = skel->m_impostorDist * skel->m_impostorDist;
    } else {
        m_impostorDistSq = INFINITY;
    }
    const float base[4] = {0.4f, 0.4f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i) m_params[3][i] = base[i];
}

// Releases the children of one action point state and its array.
static void ReleaseChildren(ModelActionPointState* state) {
    if (!state->children) return;
    for (uint32_t k = 0; k < state->children->Count(); ++k) {
        CModel* child = (*state->children)[k];
        // The flag is cleared first because the child may live on through other references, and it
        // is then no longer linked.
        child->m_flags &= ~MODEL_FLAG_LINKED;
        child->Release();
    }
    delete state->children;
    state->children = nullptr;
}

CModel::~CModel() {
    // Both sets go back before the geometry is released below, since ModelMtlsRelease works on the
    // geometry's list.
    if (m_iOpaqueMtls) ModelMtlsRelease(m_geom, m_iOpaqueMtls);
    if (m_iTranslucentMtls) ModelMtlsRelease(m_geom, m_iTranslucentMtls);
    for (HGrTexture& t : m_blitTexs)
        if (t) HandleClose(HandleOf(t));
    for (uint32_t i = 0; i < m_seqSounds.Count(); ++i) HandleRelease(HandleOf(m_seqSounds[i].sound));
    for (uint32_t i = m_actionPoints.Count(); i-- > 0;) ReleaseChildren(&m_actionPoints[i]);
    ModelReleaseBuild(this);
    if (m_grEffectModel) HandleClose(HandleOf(m_grEffectModel));
    ImpostorDestroy(m_impostorId);
    ModelDataRelease(m_geom, false);
    ModelDataRelease(m_skel, false);
    ModelDataInstanceRemoved();
}

HModel ModelCreateFromFile(const char16_t* fileName, const float position[3], uint32_t flags,
                           const HGrTexture* blits) {
    ASSERT_TEXT(fileName, "fileName");
    ModelGeom* geom = nullptr;
    ModelSkel* skel = nullptr;
    HFile file = nullptr;
    ModelFileLoad(fileName, &geom, &skel, &file);
    CModel* model = new CModel(skel, geom, flags, position);
    // The blits must be in place before ModelBuild, which receives nothing but the model.
    TakeBlits(model, blits);
    ModelBuild(model);
    if (file) HandleClose(HandleOf(file));
    return NewHandle(model);
}

HModel ModelCreateFromFileSimple(const char16_t* fileName, const float position[3]) {
    return ModelCreateFromFile(fileName, position, 0, nullptr);
}

HModel ModelCreateFromSkeleton(const char16_t* skelFileName, const float position[3], uint32_t flags,
                               const HGrTexture* blits) {
    ASSERT_TEXT(skelFileName, "skelFileName");
    ModelSkel* shared = nullptr;
    HFile file = nullptr;
    ModelFileLoad(skelFileName, nullptr, &shared, &file);
    // The instance gets a private skeleton made from the loaded one, and a geometry created here,
    // as none is asked of the load.
    ModelSkel* skel = ModelSkelCreatePrivate(shared);
    ModelGeom* geom = ModelGeomCreate(u"");
    // The added flag sends the constructor down its branch without an impostor, whatever the
    // skeleton's flags say.
    CModel* model = new CModel(skel, geom, flags | MODEL_FLAG_NO_IMPOSTOR, position);
    TakeBlits(model, blits);
    ModelBuild(model);
    if (file) HandleClose(HandleOf(file));
    return NewHandle(model);
}
