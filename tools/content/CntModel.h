// Model files as the content tool describes them, and their two written forms: the stored
// file of archive stream 0 (chunks 3000-3009, the compact codes of CntCodes.h) and, for a
// model whose reduction factors are 0, the expanded file of stream 2 (chunks 4000-4014) and
// the collision file of stream 11, laid out from the description itself as the model file
// format fixes them, not by decoding the stored bytes. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CntModelEffects.h"
#include "CntRiff.h"

struct CntLayer {
    uint16_t texFlags = 0;  // stored texture flag word
    int8_t texArray = 0;
    uint32_t transformHash = 0;
    uint8_t op = 0;
    uint8_t path = 0;  // bits 0-6 texture path index, bit 7 cube texture
    uint8_t slot = 0;  // stored slot byte (written only when the option word is not 0)
};

struct CntLayeredMaterial {
    uint8_t flags = 0;
    uint8_t sortOrder = 0;
    uint32_t animHash = 0;
    uint8_t pixelShader = 0;
    std::vector<CntLayer> layers;
};

struct CntTextureRef {
    uint16_t flags = 0;
    uint8_t path = 0;
    uint8_t slot = 0;
};

struct CntMaterialConstant {
    uint32_t flags = 0;
    uint32_t hash = 0;
    std::string name;
};

struct CntTextureTransform {
    uint32_t flags = 0;
    uint32_t hash = 0;
};

struct CntBinaryMaterial {
    uint8_t flags = 0;
    uint8_t amatIndex = 0;
    uint32_t animHash = 0;
    std::vector<CntTextureRef> textures;
    std::vector<CntMaterialConstant> constants;
    std::vector<CntTextureTransform> transforms;
};

struct CntSeam {
    uint32_t vertex;
    uint64_t key;
};

struct CntGeoset {
    uint32_t flags = 0;  // stored flags: 0x2, 0x4 no reduced lists, 0x20 marked
    uint32_t material = 0;
    std::vector<uint16_t> indices;
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;  // unit vectors, one per position
    std::vector<std::vector<std::array<float, 2>>> uvSets;  // per set, one (u, v) per vertex
    std::vector<uint16_t> groupVertexCounts;
    std::vector<uint8_t> groupTransformCounts;  // transforms per group
    std::vector<uint8_t> transformIds;
    std::vector<CntSeam> seams;
};

struct CntLight {
    uint8_t type = 0;
    uint8_t rgb[3] = {255, 255, 255};
    float intensity = 1, nearRange = 0, farRange = 0;
    float position[3] = {0, 0, 0};
};

struct CntCollisionMesh {
    std::vector<uint16_t> indices;
    std::vector<std::array<float, 3>> positions;
};

struct CntGeometry {
    uint32_t blockFlags = 0;  // only 0x1 (a group index in every vertex) is taken from here
    uint32_t modelSignature = 0, visSignature = 0;
    uint32_t optionWord = 0;
    uint32_t classFlags = 0;
    float reduction[2] = {0, 0};
    std::vector<CntLight> lights;
    std::vector<CntLightAnim> lightAnims;
    std::vector<CntLayeredMaterial> layered;
    std::vector<CntBinaryMaterial> binary;
    std::vector<CntGeoset> geosets;
    std::vector<CntCollisionMesh> collisionMeshes;
    std::vector<CntCloth> cloths;
    std::vector<CntLightning> lightning;
    std::vector<CntStreakSystem> streaks;
    std::vector<CntEmitterGroup> emitterGroups;
    std::vector<std::vector<CntVisObject>> visObjectLists;  // list i belongs to visibility track i
};

template <size_t N>
struct CntKey {
    uint32_t time;  // ticks of 10 microseconds
    std::array<float, N> value;
};

struct CntRotationKey {
    uint32_t time;
    uint16_t angles[3];  // a, b, c: word x 2 pi / 65535 - pi radians about x, y, z
};

struct CntTrack {
    float pivot[3] = {0, 0, 0};
    uint32_t boneFlags = 0;
    std::vector<CntKey<3>> translations;
    std::vector<CntRotationKey> rotations;
    std::vector<CntKey<3>> scales;
};

struct CntCylinder {
    uint32_t index;
    float radius, top, bottom;
};

struct CntActionPoint {
    uint32_t key;
    float position[3];
    uint32_t track;
    uint32_t visTrack;  // 1-based, 0 none
};

struct CntSequence {
    uint32_t id;
    int32_t start, end;
    uint8_t firstTag = 0, endTag = 0;
    uint32_t loopStart = 0;
    float value = 0;
};

struct CntSoundEvent {
    int32_t time;
    uint32_t sequenceId;
    uint16_t occurrence = 0;
    uint8_t soundPath = 0;
    float distance = 0;
    int16_t position[3] = {0, 0, 0};
};

struct CntSoundGroup {
    uint32_t soundPath, unknown, group;
};

struct CntModelEvent {
    uint32_t time;
    uint8_t flags;
    uint8_t fileIndex;
};

struct CntTextureAnim {
    float base[3] = {0, 0, 0};
    uint32_t flags = 0;
    uint32_t hash = 0;
    std::vector<CntKey<3>> translations;
    std::vector<CntKey<3>> scales;
};

struct CntVisTrack {
    uint32_t bit = 0;
    uint32_t parity = 0;
    std::vector<uint32_t> times;
};

struct CntTag {
    uint32_t time;
    uint8_t tag;
};

struct CntSkeleton {
    uint32_t flags = 0;  // stored header bits 0x1, 0x2, 0x4; the block bits are added
    uint32_t modelSignature = 0, visSignature = 0;
    uint32_t classFlags = 0;
    float distance = 0;
    uint32_t linkPoint = 0;
    float linkScale = 0;
    uint32_t transformChunkFlags = 0;
    bool wideSoundEvents = false;  // 21-byte stored records (16-bit occurrence)
    uint32_t textureAnimWord = 0;
    std::vector<CntCylinder> cylinders;
    std::vector<CntActionPoint> actionPoints;
    std::vector<CntTrack> tracks;
    std::vector<CntTag> tags;
    std::vector<CntSequence> sequences;
    std::vector<CntSoundEvent> soundEvents;
    std::vector<CntSoundGroup> soundGroups;
    std::vector<CntTextureAnim> textureAnims;
    std::vector<CntModelEvent> modelEvents;
    std::vector<CntVisTrack> visTracks;
    std::vector<CntColorAnim> colorAnims;  // the material animations
    std::vector<CntScaleAnim> scaleAnims;
};


struct CntCamera {
    uint32_t id = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scalar = 1;
    std::vector<CntSecondsKey<3>> positions;
    std::vector<CntSecondsKey<4>> rotations;
    std::vector<CntSecondsKey<1>> scalars;
};

struct CntCollisionRecord {  // a bounds record of the collision stream
    uint32_t kind;
    float a, b, c;
};

struct CntPlaneSet {
    uint32_t kind;  // 0-4
    std::vector<std::array<float, 4>> planes;
};

struct CntModel {
    uint32_t type = 2;  // 5: a model with two UI images
    bool hasGeometry = true, hasSkeleton = true;
    CntGeometry geometry;
    CntSkeleton skeleton;
    std::vector<std::u16string> texturePaths, soundPaths, materialPaths, modelEventFiles, animFiles;
    std::vector<std::string> animFileNames;  // the manifest names of animFiles
    std::vector<CntCollisionRecord> collisionRecords;
    std::vector<CntPlaneSet> planeSets;
    std::vector<CntCamera> cameras;
    std::vector<uint8_t> uiImages[2];  // type 5: whole chunks 4003 and 4010
};

// Stream 0.
CntRiff CntModelStored(const CntModel& model);

// Streams 2 and 11 as the expansion writes them, for a model whose reduction factors are 0
// (throws std::invalid_argument otherwise). A model that borrows animation files gets them
// in animFiles, in its list's order (files that borrow further ones are not taken); their
// sequences are merged into its own, the first skeleton to define an id winning.
struct CntModelExpanded {
    CntRiff expanded{2};
    CntRiff collision{2};
};
CntModelExpanded CntModelExpand(const CntModel& model, const std::vector<const CntModel*>& animFiles = {});

// The model vertex format code of a geoset, and the byte size of one vertex of the graphics
// vertex format it converts to.
uint32_t CntModelVertexCode(const CntGeoset& geoset, uint32_t blockFlags);
uint32_t CntModelVertexSize(uint32_t code);
// The quaternion (x, y, z, w) the key codec makes of three angle words, before the sign
// continuity between keys.
std::array<float, 4> CntModelRotationQuat(const uint16_t angles[3]);
// The stored geometry's block flags the description makes.
uint32_t CntModelBlockFlags(const CntGeometry& geometry);
