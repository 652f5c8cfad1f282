// The model instance (CModel behind an HModel) and the steps that build, update and pose
// it. The instance owns its graphics objects and holds one count on its geometry and its
// skeleton. Game thread only; the reference count is the only atomic.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrCloud.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrLightning.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrStreak.h"
#include "Engine/Model/Intern/MdlData.h"
#include "Engine/Sound/SndPlay.h"

struct ModelMtls;
class CModel;

// --- Instance flags (m_flags) --------------------------------------------------------------
// Bits 0x1-0x100 are the caller's creation flags (Model.h); the rest the engine sets.
constexpr uint32_t MODEL_FLAG_MTLS_READY_AT_BUILD = 0x20;  // creation flag: materials need no waiting
constexpr uint32_t MODEL_FLAG_KEEP_OPAQUE = 0x1000;        // the opaque set also below opacity 255
constexpr uint32_t MODEL_FLAG_EFFECT_MODEL_POSED = 0x400;
constexpr uint32_t MODEL_FLAG_INHERIT_OPACITY = 0x2000;
constexpr uint32_t MODEL_FLAG_INHERIT_SEQUENCE = 0x4000;
constexpr uint32_t MODEL_FLAG_DETACHED_CHILD = 0x8000;
constexpr uint32_t MODEL_FLAG_CUSTOM_BLEND = 0x10000;
constexpr uint32_t MODEL_FLAG_ORIENTED = 0x20000;
constexpr uint32_t MODEL_FLAG_ANIMATED = 0x40000;
constexpr uint32_t MODEL_FLAG_RELEASE_WHEN_DONE = 0x80000;
constexpr uint32_t MODEL_FLAG_DYING = 0x100000;
constexpr uint32_t MODEL_FLAG_ALWAYS_UPDATE = 0x200000;
constexpr uint32_t MODEL_FLAG_SOUNDS_PLAYING = 0x400000;
constexpr uint32_t MODEL_FLAG_LINKED = 0x800000;
constexpr uint32_t MODEL_FLAG_READY = 0x1000000;
constexpr uint32_t MODEL_FLAG_POSED = 0x2000000;
constexpr uint32_t MODEL_FLAG_ACTIVE = 0x4000000;
constexpr uint32_t MODEL_FLAG_IMPOSTOR = 0x8000000;
constexpr uint32_t MODEL_FLAG_EMITTING = 0x10000000;
constexpr uint32_t MODEL_FLAG_COLORS_DIRTY = 0x20000000;
constexpr uint32_t MODEL_FLAG_COLOR_ANIM = 0x40000000;
constexpr uint32_t MODEL_FLAG_MTL_CONST_ANIM = 0x80000000;
constexpr uint32_t MODEL_FLAGS_MOVING = 0xFC000000;  // bits 26-31: the update cannot take the quick path

// m_lodFlags: bits 0-2 the detail level in force (1, 2 or 4); 0x8 cloths reduced; 0x10 fade
// pending; 0x20 materials ready; 0x40 emitter groups hidden; 0x80 main submodels hidden.
constexpr uint32_t MODEL_LOD_LEVEL_MASK = 0x7;
constexpr uint32_t MODEL_LOD_FADE_PENDING = 0x10;
constexpr uint32_t MODEL_LOD_MTLS_READY = 0x20;
constexpr uint32_t MODEL_LOD_CLOTHS_REDUCED = 0x8;

constexpr uint32_t MODEL_NUM_TEX_BLITIDS = 6;
constexpr int32_t MODEL_TICKS_PER_SECOND = 100000;

// --- Records of the instance ----------------------------------------------------------------

// A sequence slot: play flags (0x2 and 0x4 no seam cross-fade, 0x4 once and hold the last
// frame, 0x8 frozen), the time in ticks on the skeleton's time line, and the sequence.
struct ModelSeqSlot {
    uint32_t flags;
    int32_t time;
    const MdlSeq* seq;
};
constexpr uint32_t MODEL_SEQ_AT_END = 0x1;
constexpr uint32_t MODEL_SEQ_NO_SEAM = 0x2;
constexpr uint32_t MODEL_SEQ_NO_BLEND = 0x2;
constexpr uint32_t MODEL_SEQ_ONCE = 0x4;
constexpr uint32_t MODEL_SEQ_FROZEN = 0x8;
constexpr uint32_t MODEL_SEQ_KEEP_RUNNING = 0x10;

struct ModelActionPointState {
    float position[3];  // world space; +infinity until first posed
    float direction[3];
    uint32_t visible;
    uint32_t key;
    Array<CModel*>* children;  // counted references; made at the first link
};

struct ModelBoneOverride {
    ModelSeqSlot slot;
    uint32_t bone;
    float weight;
};

struct ModelEmitterState {
    uint32_t active;
    HGrCloud cloud;
};

struct ModelStreakState {
    uint32_t colorAnim;  // 1-based material animation, 0 none
    float directions[2][3];
};

struct ModelSoundEmitter {
    HSound sound;
    float position[3];
};

struct ModelSoundParam {
    uint32_t id;
    int32_t value;
};

// A named animation switch of an instance (ModelAnimSetFlag).
struct ModelAnimSwitch {
    uint32_t name;
    uint32_t value;
};

// --- The instance -----------------------------------------------------------------------------

class CModel : public CRefObj {
public:
    CModel(ModelSkel* skel, ModelGeom* geom, uint32_t flags, const float position[3]);
    ~CModel() override;

    ModelGeom* m_geom = nullptr;
    ModelSkel* m_skel = nullptr;
    float m_position[3] = {};
    float m_forward[3] = {0, 1, 0};
    float m_up[3] = {0, 0, -1};
    float m_scale = 1.0f;
    HGrModel m_grModel = nullptr;
    HGrModel m_grEffectModel = nullptr;
    uint32_t m_impostorId = 0;
    float m_impostorDistSq = 0;
    float m_viewDistSq = 0;  // 0: the model's own default
    uint32_t m_textureMode = 0, m_visValue = 0;
    int32_t m_blendTime = 0;
    float m_blendWeight = 0;
    int32_t m_blendDuration = 0, m_blendRampIn = 0, m_blendRampOut = 0;
    int32_t m_fadeStart = 0;
    uint32_t m_linkCount = 0;
    ModelSeqSlot m_seq = {};
    ModelSeqSlot m_blendSeq = {};
    Array<ModelEmitterState> m_emitters;
    Array<HGrCloth> m_iCloths;
    Array<HGrLight> m_lights;
    Array<HGrLightning> m_iLightnings;
    Array<HGrStreak> m_streaks;
    Array<ModelStreakState> m_streakStates;
    int32_t m_emitterTime = 0;
    ModelMtls* m_iOpaqueMtls = nullptr;
    ModelMtls* m_iTranslucentMtls = nullptr;
    Array<ModelActionPointState> m_actionPoints;
    Array<ModelBoneOverride> m_boneOverrides{12};
    HGrTexture m_blitTexs[MODEL_NUM_TEX_BLITIDS] = {};
    uint8_t m_effects[4] = {};
    uint32_t m_mtlView = 0, m_effectModelType = 0;
    uint32_t m_visTrackMask = 0xFFFFFFFF;
    uint32_t m_opacity = 255, m_appliedOpacity = 255;
    uint32_t m_flags = 0;
    uint32_t m_lodFlags = 0;
    Array<ModelSoundEmitter> m_seqSounds{16};
    Array<ModelSoundParam> m_soundParams{32};
    Array<ModelSoundEmitter> m_sounds{16};
    float m_params[4][4] = {};
    Array<ModelAnimSwitch> m_animSwitches;
};

CModel* ModelFromHandle(HHandle handle);  // fatal for a null or closed handle ("iModel")

// --- Building (MdlBuild.cpp, MdlBuildEffects.cpp) ----------------------------------------

// Makes the graphics objects of a constructed instance; m_grModel must be null ("!m_grModel").
void ModelBuild(CModel* model);
// Whether the instance's data can be built: a drawable component and a skeleton with
// sequences.
bool ModelIsBuildable(const ModelGeom* geom, const ModelSkel* skel);
// The per-geometry builders; each returns what the instance then owns.
void ModelGeomCreateClouds(ModelGeom* geom, ModelSkel* skel, Array<ModelEmitterState>* out);
void ModelGeomCreateCloths(ModelGeom* geom, Array<HGrCloth>* out);
void ModelGeomCreateLightnings(ModelGeom* geom, ModelSkel* skel, Array<HGrLightning>* out);
void ModelGeomCreateStreaks(ModelGeom* geom, ModelSkel* skel, Array<HGrStreak>* out, Array<ModelStreakState>* states);
void ModelGeomCreateGeosets(ModelGeom* geom);
// Binds the child's surface emitters to the parent's geosets (or unbinds them).
void ModelBindChildEmitters(CModel* parent, CModel* child, bool bind);
// Closes every per-build graphics object of the instance: clouds, cloths, lights,
// lightnings, streaks, sound emitters and the graphics models.
void ModelReleaseBuild(CModel* model);
// The projected texture matrix (x and y to 0..1, y flipped) as model matrix index.
void ModelSetProjectedMatrix(HGrModel grModel, uint32_t index);
// The effect key: the four effect ids read as one little-endian word.
inline uint32_t ModelEffectKey(const CModel* model) {
    const uint8_t* e = model->m_effects;
    return (uint32_t)e[0] | (uint32_t)e[1] << 8 | (uint32_t)e[2] << 16 | (uint32_t)e[3] << 24;
}
// The root transform index of a geometry: components without a bone use it.
inline uint32_t ModelRootTransform(const ModelGeom* geom) { return geom->m_transformCount; }
// The colour word of every component: applied opacity and model parameter 3.
uint32_t ModelComponentColor(const CModel* model);

// --- Every frame (MdlAnim*.cpp) ----------------------------------------------------------

extern int32_t g_modelTime;  // the model clock in ticks (wraps)
int32_t ModelTicksFromSeconds(float seconds);
void ModelUpdateObject(CModel* model, int32_t ticks, Array<HGrModel>* grModels, uint32_t updateFlags);
uint32_t ModelAnimate(CModel* model, int32_t ticks, Array<HGrModel>* grModels, uint32_t updateFlags);
float ModelAdvanceSequences(CModel* model, int32_t ticks);
// The ramp of the timed blend at m_blendTime: up over the ramp-in, down over the ramp-out.
float ModelBlendRamp(const CModel* model);
uint32_t ModelSeqSlotAdvance(CModel* model, ModelSeqSlot* slot, int32_t ticks);
void ModelPoseSkeleton(CModel* model, float weight);
void ModelQueueUnanimated(CModel* model, Array<HGrModel>* grModels);
// The world matrix of the placement (transform slot 2), stored as transform 0 when asked.
void ModelSetWorldTransform(CModel* model, bool storeAsTransform0);
// The placement rows: forward f, up u, right r = f x u, position p.
void ModelPlacementRows(const float position[3], const float forward[3], const float up[3], float rows[3][4]);
// The world transforms a graphics model has: the highest transform its components name,
// plus one. Setting one past them is the graphics engine's fatal error.
uint32_t ModelTransformCount(HGrModel model);
// The skeleton that animates a sequence: this one (index 0) or an animation file's.
const ModelSkel* ModelSeqSkeleton(const CModel* model, const MdlSeq* seq);

// --- Steps other parts of the engine fill in --------------------------------------------------
// Least bodies until their modules are built (MdlStubs*.cpp).

// Distance level of detail and the hiding of main and emitter submodels.
void ModelSelectDistanceLod(CModel* model, uint32_t updateFlags);
// Opacity applied to the materials (requested: from a caller or a parent), and the
// materials of the set the applied opacity selects given to the graphics model again.
void ModelApplyOpacity(CModel* model, uint32_t value, bool requested);
void ModelApplyMtls(CModel* model);
// Animated effects after the pose, in this order.
void ModelUpdateColors(CModel* model);
void ModelUpdateMtlConstants(CModel* model);
void ModelUpdateVisibility(CModel* model);
uint32_t ModelUpdateEmitters(CModel* model, int32_t ticks);
void ModelStepCloths(CModel* model, int32_t ticks, bool lodAllowed);
void ModelUpdateLightning(CModel* model, int32_t ticks);
void ModelUpdateStreaks(CModel* model, int32_t ticks);
void ModelUpdateLightTracks(CModel* model, int32_t time);
// The top view's billboard matrix rows (spherical, or about the vertical axis only).
void ModelViewBillboardRows(bool vertical, float rows[3][4]);
// Placement of what the pose carries: the next light, an emitter and a streak emitter.
void ModelPlaceLight(CModel* model, uint32_t light);
void ModelPlaceEmitter(CModel* model, uint32_t emitter);
void ModelPlaceStreak(CModel* model, uint32_t streak, const MdlActionPoint* point);
// The remaining life of the model's emitters (and its children's); hide marks them dying.
float ModelGetEmitterLifeObject(CModel* model, bool hide);
// Sounds and model events of sequences.
void ModelUpdateSounds(CModel* model);
// Sound events between two times after the sequence's start, model events between two
// times on the skeleton's time line.
void ModelFireSoundEvents(CModel* model, const ModelSeqSlot* slot, int64_t from, int64_t to);
void ModelFireModelEvents(CModel* model, const ModelSeqSlot* slot, int64_t from, int64_t to);
void ModelCreatePermanentEventModel(CModel* model);
// Links: a child unlinked from its action point.
void ModelUnlinkObject(CModel* parent, CModel* child, uint32_t actionPointKey);
// The diagnostic model rebuilt after a build.
void ModelEffectModelRebuild(CModel* model);
// Bone overrides added again after a combined rebuild.
void ModelAddBoneOverrides(CModel* model, uint32_t seqId, uint32_t subIndex, float weight, uint32_t flags);
// The combination of part geometries into the instance's geometry; false combines nothing.
bool ModelCombineParts(ModelGeom* geom, uint32_t count, ModelGeom* const* parts, ModelSkel* skel,
                       HGrTexture* blitTexs, int32_t* out);

// --- Sequences, links, placement, events and impostors (MdlSeq.cpp, MdlLink.cpp, MdlView.cpp,
// MdlEvents.cpp) ------------------------------------------------------------------------------

// The record for an id: exact, else its fallback, else the first; null without sequences.
const MdlSeq* ModelFindSequence(const ModelSkel* skel, uint32_t id);
// Plays a record on the primary slot with the cross-fade rules, then passes its id to the
// children that inherit sequences.
void ModelPlaySequenceObject(CModel* model, const MdlSeq* seq, uint32_t flags);
void ModelPropagateSequence(CModel* model, uint32_t id);
// Links on objects, for the links the model system makes itself; true when linked.
bool ModelLinkObject(CModel* parent, uint32_t key, CModel* child, uint32_t flags);
// Creates the model of one model event and links it (time 0x7FFFFFFF: for good).
void ModelSpawnModelEvent(CModel* model, int32_t time, const uint32_t* record);
// The process-wide wind and the top view's eye.
const float* ModelGetWind();
const float* ModelViewEye();
// Stores position, forward and up, clears MODEL_FLAG_ORIENTED, ORs flags in and tells the
// impostor.
void ModelSetPlacement(CModel* model, const float position[3], const float forward[3], const float up[3],
                       uint32_t flags);
// An animated camera (a record of chunk 4009, its key times in ticks) at the time of the
// model's primary slot: position, rotation (x, y, z, w) and value, each its base value
// where its track has no keys. The sequences are advanced by 0 ticks first.
void ModelSampleCamera(CModel* model, const uint8_t* camera, float position[3], float rotation[4], float* value);
// The detail level (1, 2 or 4) of a squared distance from the eye for a model whose first
// cylinder is given.
uint32_t ModelDistanceLevel(float distanceSq, const MdlCylinder& cylinder);
