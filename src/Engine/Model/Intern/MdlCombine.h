// The working state of one combination of part geometries into one geometry (MdlCombine*.cpp):
// the combination sets (one per material and visibility track), their bone groups, the runs
// of vertices they copy and the seam points that weld vertices of different parts, the path
// tables and the bone remap. Everything lives for one ModelCombineParts call. Part data come
// from files, so every limit the result's fields impose is checked and refuses the whole
// combination with a log instead of truncating it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Model/Intern/MdlData.h"

namespace IMdlCombine {

constexpr uint32_t LAYERED_MTL = 0, BINARY_MTL = 1;
constexpr uint32_t MAX_TRANSFORM_IDS = 4;
constexpr uint32_t MAX_SET_TEXTURES = 15;
constexpr uint32_t MAX_SET_VERTICES = 65536;   // vertex numbers are 16-bit
constexpr uint32_t MAX_SET_GROUPS = 256;       // a vertex's group travels in its low byte
constexpr uint32_t MAX_TEX_PATHS = 128;        // a path index travels in 7 bits
constexpr uint32_t MAX_CLOUDS = 256;           // cloud numbers and ordinals are bytes
constexpr uint32_t MAX_CLOUD_EMITTERS = 256;
constexpr uint32_t MAX_BONE_ACTION_POINTS = 31;  // below the bone flags' 5-bit field
constexpr uint32_t MAX_POP = 255;
constexpr uint32_t BLIT_SLOTS = 6;
constexpr float UV_WELD = 1.0f / 256;

constexpr uint32_t GROUP_VERTICES = 0x1, GROUP_CLOTH = 0x2;

// One bone set of a combination set: its ids (bone numbers of the skeleton) ascending.
struct Group {
    uint32_t ids[MAX_TRANSFORM_IDS] = {};
    uint32_t count = 0;
    uint32_t flags = 0;
    int32_t number = -1;
    std::vector<uint32_t> runs;  // indices into Table::runs
};

// A run of consecutive source vertices of one geoset with one group; a seam copy has one.
struct Run {
    const uint8_t* src;
    uint32_t first, count;
    uint32_t geoset;  // within its set
    int32_t seam = -1;  // the seam point of a seam copy that makes an output vertex
    int32_t cmd = -1;   // and its copy command
};

// One output vertex of a seam point within one set, and the welded copies that reuse it.
struct SeamCmd {
    uint32_t run;
    uint32_t set;
    uint32_t group;
    std::vector<uint32_t> dups;  // runs of one vertex that take this command's output vertex
};

struct SeamPoint {
    uint32_t lo, hi;
    float position[3], normal[3];
    std::vector<uint32_t> cmds;
    std::vector<std::pair<uint32_t, uint32_t>> groups;  // (set, group) per occurrence
};

struct SetGeoset {
    const MdlGeoset* src;
    std::vector<uint32_t> groupMap;   // local group number -> set group
    std::vector<uint32_t> vertexMap;  // source vertex -> output vertex
};

struct Cloud {
    const uint8_t* record;
    std::vector<const uint8_t*> emitters;
    const uint8_t* planes;  // codeCount x 16 bytes
    const uint8_t* drags;   // codeCount x 4
    const uint8_t* types;   // codeCount x 4
    uint32_t codeCount;
};

struct Set {
    uint32_t mtlType = LAYERED_MTL;
    const ModelGeom* part = nullptr;
    uint32_t srcMtl = 0;  // the part's layered or binary material index
    int32_t mtlIndex = -1;
    uint32_t visTrack = 0;
    uint32_t amatIndex = 0;  // combined material-file path index (binary)
    uint32_t fvf = 0, stride = 0, texCount = 0;
    uint32_t texPathIndex[16] = {};
    uint32_t hash = 0;
    std::vector<SetGeoset> geosets;
    std::vector<const uint8_t*> cloths;
    std::vector<Cloud> clouds;
    std::vector<Group> groups;
    std::unordered_multimap<uint32_t, uint32_t> groupHash;
    uint32_t indexCounts[3] = {};
    uint32_t vertexCount = 0;
    uint32_t outVertexCount = 0;
};

// The bone remap: one record per bone of the skeleton.
struct Bone {
    uint32_t boneFlags = 0;  // 0 not needed, 1 needs a transform, 2 kept without one
    uint32_t actionPtCount = 0;
    int32_t newNumber = -1;
    int32_t transform = -1;
    uint32_t flags = 0;  // the new flags word
};

// A path table: insertion order, found without ASCII case.
struct PathTable {
    std::vector<std::u16string> paths;
    std::unordered_map<std::u16string, uint32_t> index;  // keyed by the ASCII-lowered path
    uint32_t Intern(const std::u16string& path);
};

struct Table {
    ModelGeom* dst = nullptr;
    ModelSkel* skel = nullptr;
    const HGrTexture* blitTexs = nullptr;
    std::vector<std::unique_ptr<Set>> sets;
    std::unordered_multimap<uint32_t, uint32_t> setHash;
    PathTable texPaths, amatPaths;
    bool blitUsed[BLIT_SLOTS] = {};
    uint32_t blitSlotCount = 0;
    int32_t blitPath[BLIT_SLOTS] = {-1, -1, -1, -1, -1, -1};
    uint32_t layeredCount = 0, shaderCount = 0;
    uint32_t binaryCount = 0, binaryTexCount = 0, binaryConstCount = 0, binaryUvCount = 0;
    std::vector<Run> runs;
    std::vector<SeamPoint> seams;
    std::unordered_multimap<uint32_t, uint32_t> seamHash;  // key words' sum -> seam point
    std::vector<SeamCmd> cmds;
    std::vector<Bone> bones;
    std::vector<MdlActionPoint> actionPoints;  // the merged table, sorted by bone
    std::vector<uint32_t> emitterActPt;        // per emitter across the sets: its table position
    uint32_t keptBones = 0, transformCount = 0, finalDepth = 0;
    bool failed = false;
};

// Logs why the combination is refused (with the skeleton's printable name) and marks it failed.
void Refuse(Table* tbl, const char16_t* what);
// The part's file name as messages show it.
std::u16string PrintableName(const char16_t* fileName);

// Gathering (MdlCombine.cpp): the sets of one part; false leaves the part out.
bool GatherPart(Table* tbl, const ModelGeom* part);
// Groups, vertex runs and seams, the seam bones and the group numbers (MdlCombineWeld.cpp).
void CollectGroups(Table* tbl);
void GatherVertices(Table* tbl);
void MergeSeamBones(Table* tbl);
void NumberGroups(Table* tbl);
// After the bone remap: vertices, index lists and the geoset block of the destination.
void WriteGeosets(Table* tbl);
// The skeleton side (MdlCombineSkel.cpp): action points and bone remap are computed and
// checked first; the skeleton is rewritten only by CommitSkeleton.
void BuildActionPoints(Table* tbl);
void RemapBones(Table* tbl);
void CommitSkeleton(Table* tbl);
void WriteVisLists(Table* tbl);
void WriteClouds(Table* tbl);
void WriteCloths(Table* tbl);
// Skeleton blocks: a block the skeleton shares with its parent stays; track copies move `at`.
void ReplaceSkelBlock(ModelSkel* skel, uint32_t which, void* block);
uint64_t TrackBytes(const MdlKeyTrack& t, uint32_t width);
MdlKeyTrack CopyTrack(const MdlKeyTrack& t, uint32_t width, uint8_t** at);
// The material and path tables of the destination (MdlCombineMtls.cpp).
void NumberMaterials(Table* tbl);
void WritePathTables(Table* tbl);
void WriteMaterials(Table* tbl);
void CompactTexAnims(Table* tbl);

}  // namespace IMdlCombine
