// The shared data of model files: a file's geometry (ModelGeom) and its skeleton with the
// animations (ModelSkel), each loaded once per file name, kept in one cache and shared by
// every instance made from the file. The loader (MdlLoad*.cpp) fills them from the
// expanded chunks 4000 and 4001; everything the instances read per frame is laid out
// aligned and native here, checked once when it is read. Game thread only; unlocked.
#pragma once

#include <cstdint>

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrTexture.h"

struct ModelMtls;

// --- The common head --------------------------------------------------------------------

enum : uint32_t { MODEL_DATA_SKEL = 0, MODEL_DATA_GEOM = 1 };

// The cache key: kind and file name, the name compared without ASCII case.
class CMdlFileKey {
public:
    CMdlFileKey() = default;
    CMdlFileKey(uint32_t kind, const char16_t* name) : m_keyKind(kind), m_keyName(name) {}
    uint32_t GetHash() const { return StrHashI(m_keyName); }
    bool operator==(const CMdlFileKey& other) const {
        return m_keyKind == other.m_keyKind && !StrCmpI(m_keyName, other.m_keyName);
    }

    uint32_t m_keyKind = 0;
    const char16_t* m_keyName = u"";
};

// Counted by holders (instances, lineage slots, parts being combined), not by references:
// at 0 holders the object waits in the unused list until it expires (MdlData.cpp).
class ModelData : public CMdlFileKey {
public:
    ModelData(uint32_t kind, const char16_t* name);
    virtual ~ModelData();
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;

    uint32_t m_kind;
    char16_t* m_name;  // own copy; the key points at it
    uint32_t m_instanceCount = 0;
    uint32_t m_expiry = 0;  // millisecond clock, while in the unused list
    CLink m_unusedLink;
    CHashLink m_cacheLink;
    bool m_cached = false;  // entered in the cache (a combination's empty geometry is not)
};

// --- Key tracks ---------------------------------------------------------------------------

// count key times in ticks (strictly increasing) and count values of `width` floats; count
// is 0 (not animated) or at least 2, which the loader makes sure of.
struct MdlKeyTrack {
    uint32_t count;
    const int32_t* times;
    const float* values;
};

// A bone: its pivot, its flags (bits 0-7 the stack levels to climb before it, bits 8-12 the
// action points it carries, bit 26 it carries a light, bit 28 no model transform, bits 30
// and 31 billboard) and its translation (3), rotation (quaternion x, y, z, w) and scale
// (3) tracks.
struct MdlBone {
    float pivot[3];
    uint32_t flags;
    MdlKeyTrack translate, rotate, scale;
};
constexpr uint32_t MDL_BONE_LIGHT = 1u << 26;
constexpr uint32_t MDL_BONE_AUXILIARY = 1u << 28;
constexpr uint32_t MDL_BONE_BILLBOARD = 3u << 30;

// A texture animation: base offset, flags (bit 27 runs on the model clock, bit 29
// projection mapping, which the build also sets on one that generated texture coordinates
// use), hash, translation and scale tracks (3 floats a key).
struct MdlTexAnim {
    float base[3];
    uint32_t flags;
    uint32_t hash;
    MdlKeyTrack translate, scale;
};
constexpr uint32_t MDL_TEX_ANIM_CLOCK = 1u << 27;
constexpr uint32_t MDL_TEX_ANIM_PROJECTED = 1u << 29;

struct MdlTag {
    uint32_t tag;
    float seconds;
};

// A sequence: the skeleton index of its file (0 this skeleton, n animation file n), its
// time span in ticks, its loop start (ticks after the start, 0 = the whole sequence,
// always below the length) and its run of tags.
struct MdlSeq {
    uint32_t id;
    uint32_t skeletonIndex;
    int32_t start, end;
    float value;
    uint32_t loopStart;
    uint32_t tagCount;
    const MdlTag* tags;
};

struct MdlCylinder {
    float radius, top, bottom;
};

struct MdlActionPoint {
    uint32_t key;
    float position[3];
    uint32_t track;
    uint32_t visTrack;  // 1-based, 0 none
};

// --- Material tables (MdlLoadMtls.cpp) ----------------------------------------------------

struct MdlLayeredMtl {
    uint32_t flags, stageFlags, shaderCount, sortOrder;
    uint32_t animHash, animIndex;  // animIndex: 1-based, resolved by the first build
    uint32_t pixelShaderId;
    uint32_t firstLayer;
};

// Layered materials and their seven parallel layer columns (texCount entries each).
struct MdlLayeredMtls {
    uint32_t mtlCount, texCount, optionWord;
    MdlLayeredMtl* mtls;
    uint32_t* texSlot;
    uint32_t* texFlags;
    int32_t* texArray;
    uint32_t* texTransformHash;
    uint32_t* texParam;
    uint32_t* texOp;
    uint32_t* texPath;
};

struct MdlBinaryMtl {
    uint32_t flags, stageFlags, amatIndex, texRefCount;
    uint32_t animHash, animIndex;
    uint32_t constFirst, constEnd, transformCount;
    uint32_t texRefFirst, transformFirst;
};
struct MdlTexRef {
    uint32_t flags, pathWord, slotWord;
};
struct MdlMtlConst {
    uint32_t flags, hash, animIndex, regIndex;
    const char* name;
};
struct MdlTexTransform {
    uint32_t flags, animIndex, hash;
};
struct MdlBinaryMtls {
    uint32_t mtlCount, texCount, constCount, transformCount, optionWord;
    MdlBinaryMtl* mtls;
    MdlTexRef* texRefs;
    MdlMtlConst* consts;
    MdlTexTransform* transforms;
};

// --- Geosets --------------------------------------------------------------------------------

// A geoset with its three index lists (a reduced list equal in count to the one before it
// points at that one), its vertices in the graphics vertex format and its groups.
struct MdlGeoset {
    uint32_t materialIndex;
    uint32_t marked;  // 1 when the stored geoset had flag 0x20
    uint32_t indexCount[3];
    const uint16_t* indices[3];
    uint32_t vertexCount;
    uint32_t fvf;
    const uint8_t* vertices;
    uint32_t groupCount, groupTransformCount, seamCount;
    const uint32_t* groupCounts;
    const uint32_t* groupTransforms;
    const uint8_t* seams;  // seamCount x 12 bytes
};

// --- The geometry ----------------------------------------------------------------------------

// Geometry flags.
constexpr uint32_t MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM = 0x1;  // something uses the root transform
constexpr uint32_t MODEL_GEOMETRY_FLAG_EFFECTS = 0x2;         // emitter groups, cloths or lightning
constexpr uint32_t MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM = 0x4;
constexpr uint32_t MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM = 0x8;
constexpr uint32_t MODEL_GEOMETRY_FLAG_COMBINED = 0x10;
constexpr uint32_t MODEL_GEOMETRY_FLAG_CLASS_1000 = 0x20;
constexpr uint32_t MODEL_GEOMETRY_FLAG_LOOSE_FILE = 0x40;

// Everything the loader and the first build fill, emptied whole by ModelGeomClear.
struct MdlGeomDesc {
    uint32_t m_geometryFlags = 0;
    uint32_t m_modelSignature = 0, m_visSignature = 0, m_classFlags = 0;
    uint32_t m_lightCount = 0;
    const uint8_t* m_lights = nullptr;  // 28 bytes each
    uint32_t m_lightAnimCount = 0;
    const uint8_t* const* m_lightAnims = nullptr;  // key times in ticks
    uint32_t m_transformCount = 0;
    uint32_t m_emitterGroupCount = 0, m_emitterCount = 0, m_emitterCodeCount = 0;
    const uint8_t* m_sClouds = nullptr;   // the emitter block: 88-byte groups first
    const uint8_t* m_emitters = nullptr;  // 80-byte emitters, sorted by action point
    const uint8_t* m_emitterPlanes = nullptr;  // code entries: 4 floats, a drag, a type
    const uint8_t* m_emitterDrags = nullptr;
    const uint8_t* m_emitterTypes = nullptr;
    uint32_t* m_emitterGroupIndex = nullptr;    // per sorted emitter
    uint32_t* m_emitterGroupOrdinal = nullptr;  // its number within its group
    uint32_t m_clothCount = 0;
    const uint8_t* const* m_clothHdrs = nullptr;
    uint32_t m_lightningSystemCount = 0;
    const uint8_t* m_lightningSystems = nullptr;  // 48 bytes each
    const uint8_t* m_lightningSources = nullptr;  // 24 bytes each
    const uint8_t* m_lightningTargets = nullptr;  // 16 bytes each
    uint32_t m_streakSystemCount = 0, m_streakCount = 0;
    const uint8_t* m_streakSystems = nullptr;  // 16 bytes each
    const uint8_t* m_streaks = nullptr;        // 84 bytes each
    uint32_t m_geoCount = 0;
    MdlGeoset* m_geoHdrs = nullptr;
    HGrGeoset* m_geosets = nullptr;  // 3 x m_geoCount, the levels one after the other; made by the first build
    uint32_t m_collisionCount = 0;
    HGrGeoset* m_collisionMeshes = nullptr;
    const uint8_t* m_collisionData = nullptr;  // the mesh records as read
    uint32_t m_visObjectListCount = 0;
    const uint8_t* const* m_visObjectLists = nullptr;
    uint32_t m_texPathCount = 0;
    const char16_t* const* m_texPaths = nullptr;
    uint32_t m_amatPathCount = 0;
    const char16_t* const* m_amatPaths = nullptr;
    MdlLayeredMtls m_layeredMtls = {};
    MdlBinaryMtls m_binaryMtls = {};
    HGrTexture* m_baseTexs = nullptr;  // one per texture path, made by the first build
    HGrTexture m_blitSrcTexs[6] = {};   // what a blit slot's layer names, loaded modifiable
    HGrTexture m_blitSrcTexs2[6] = {};  // the path after it, for slots with a second texture
    HGrTexture* m_mipViewTexs = nullptr;  // one per texture path, for the mip-level view
    List<ModelMtls>* m_lMtls = nullptr;   // the material sets built for this geometry
    bool m_texPathLogged = false;         // a refused texture path was logged
    bool m_resolved = false;           // the first build resolved its references
    bool m_unbuildable = false;        // a build found data it cannot use: placeholder only

    // Owned blocks, freed by ModelGeomClear.
    enum : uint32_t {
        BLOCK_LIGHTS, BLOCK_LIGHT_ANIMS, BLOCK_EMITTERS, BLOCK_EMITTER_INDEX, BLOCK_CLOTHS, BLOCK_LIGHTNING,
        BLOCK_STREAKS, BLOCK_GEOSETS, BLOCK_COLLISION, BLOCK_VIS_LISTS, BLOCK_TEX_PATHS, BLOCK_AMAT_PATHS,
        BLOCK_LAYERED, BLOCK_BINARY, BLOCKS
    };
    void* m_blocks[BLOCKS] = {};
};

class ModelGeom : public ModelData, public MdlGeomDesc {
public:
    explicit ModelGeom(const char16_t* name) : ModelData(MODEL_DATA_GEOM, name) {}
    ~ModelGeom() override;
};

// --- The skeleton ----------------------------------------------------------------------------

constexpr uint32_t MODEL_SKELETON_FLAG_IMPOSTOR = 0x1;
constexpr uint32_t MODEL_SKELETON_FLAG_ANIMATED = 0x2;
constexpr uint32_t MODEL_SKELETON_FLAG_COMPOSITED = 0x4;

// Everything a private copy shares with the skeleton it copies: counts, values and tables.
struct MdlSkelDesc {
    uint32_t m_skeletonFlags = 0;
    uint32_t m_modelSignature = 0, m_visSignature = 0, m_classFlags = 0;
    MdlCylinder m_cylinders[3] = {{36, 72, 0}, {36, 72, 0}, {36, 72, 0}};
    uint32_t m_seqCount = 0;
    const MdlSeq* m_seqs = nullptr;
    uint32_t m_tagCount = 0;
    const MdlTag* m_tags = nullptr;
    uint32_t m_soundEventCount = 0, m_soundGroupCount = 0;
    const uint8_t* m_soundEvents = nullptr;  // event count u32 sequence indices, then 18-byte records, then groups
    uint32_t m_soundPathCount = 0;
    const char16_t* const* m_soundPaths = nullptr;
    uint32_t m_modelEventCount = 0;
    const int32_t* m_modelEventTimes = nullptr;
    const uint32_t* m_modelEvents = nullptr;  // pairs {flags, file index}
    uint32_t m_modelEventFileCount = 0;
    const char16_t* const* m_modelEventFiles = nullptr;
    uint32_t m_deformerCount = 0;
    const uint8_t* const* m_deformers = nullptr;
    uint32_t m_geoAnimCount = 0, m_geoAnimFlags = 0;  // bones; transform chunk flags (bits 0-7 final pop)
    const MdlBone* m_bones = nullptr;
    uint32_t m_boneDepth = 0;  // transform stack levels the bones leave pushed: the final pop
    uint32_t m_visTrackCount = 0;
    const uint8_t* const* m_visTracks = nullptr;
    uint32_t m_dualTrackCount = 0;
    MdlTexAnim* m_dualTracks = nullptr;  // the build marks generated-coordinate animations
    uint32_t m_scaleAnimCount = 0, m_mtlAnimCount = 0, m_scalarAnimCount = 0, m_vectorAnimCount = 0,
             m_byteAnimCount = 0;
    const uint8_t* const* m_scaleAnims = nullptr;  // {hash, n, n times, n values}
    const uint8_t* const* m_mtlAnims = nullptr;
    const uint8_t* const* m_scalarAnims = nullptr;
    const uint8_t* const* m_vectorAnims = nullptr;
    const uint8_t* const* m_byteAnims = nullptr;
    uint32_t m_actionPointCount = 0;
    const MdlActionPoint* m_actionPointRecs = nullptr;
    uint32_t m_linkPoint = 0;
    float m_linkScale = 1.0f;
    float m_impostorDist = 0;
    uint32_t m_cameraCount = 0;
    const uint8_t* const* m_cameras = nullptr;  // key times in ticks
    bool m_camerasRead = false;
    uint32_t m_animFileCount = 0;
    const char16_t* const* m_animFileNames = nullptr;

    enum : uint32_t {
        BLOCK_SEQS, BLOCK_TAGS, BLOCK_SOUND_EVENTS, BLOCK_SOUND_PATHS, BLOCK_MODEL_EVENTS, BLOCK_MODEL_EVENT_FILES,
        BLOCK_DEFORMERS, BLOCK_BONES, BLOCK_VIS_TRACKS, BLOCK_TEX_ANIMS, BLOCK_SCALE_ANIMS, BLOCK_MTL_ANIMS,
        BLOCK_SCALAR_ANIMS, BLOCK_VECTOR_ANIMS, BLOCK_BYTE_ANIMS, BLOCK_ACTION_POINTS, BLOCK_CAMERAS,
        BLOCK_ANIM_FILE_NAMES, BLOCKS
    };
    void* m_blocks[BLOCKS] = {};
};

class ModelSkel : public ModelData, public MdlSkelDesc {
public:
    explicit ModelSkel(const char16_t* name) : ModelData(MODEL_DATA_SKEL, name) {}
    ~ModelSkel() override;

    bool IsValid() const { return m_seqCount != 0; }

    ModelSkel* m_parent = nullptr;      // the shared skeleton a private copy copies (one holder)
    ModelSkel** m_lineage = nullptr;    // m_animFileCount slots: the animation files' skeletons
    uint32_t m_lineageCount = 0;
};

// --- Lifetime (MdlData.cpp) ----------------------------------------------------------------

ModelGeom* ModelGeomCreate(const char16_t* name);
ModelSkel* ModelSkelCreate(const char16_t* name);
// Frees what the loader filled (and the graphics objects made from it) and empties it.
void ModelGeomClear(ModelGeom* geom);
// Frees the tables a private copy does not share with its parent, releases the lineage and
// the parent, and empties the skeleton (cylinders back to 36, 72, 0).
void ModelSkelClear(ModelSkel* skel);
ModelSkel* ModelSkelCreatePrivate(ModelSkel* shared);
void ModelSkelResetToParent(ModelSkel* skel);

// Holders. Acquire takes the object out of the unused list; Release at 0 holders destroys it
// (immediate) or parks it there for 1000 ms.
void ModelDataAcquire(ModelData* data);
void ModelDataRelease(ModelData* data, bool immediate);
// Destroys every object in the unused list.
void ModelDataDestroyUnused();
// The instance counter behind the keep-unused rule.
void ModelDataInstanceAdded();
void ModelDataInstanceRemoved();

// --- The cache (MdlLoad.cpp) ----------------------------------------------------------------

ModelData* IMdlLoadFindCached(uint32_t kind, const char16_t* name);
bool IMdlLoadIsCached(uint32_t kind, const char16_t* name);
void IMdlLoadCacheAdd(ModelData* data);
