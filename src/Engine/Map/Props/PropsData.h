// The records of a props set: the props themselves, the per-model data they share, the key
// table, the colour and effect tables, the outline arrays the path build takes and the
// partition that files the props for the view. Game thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Services/Partition/Partition.h"

HANDLE_TYPE(HModel);
HANDLE_TYPE(HGrTexture);
HANDLE_TYPE(HGrModel);

// Stored prop flags.
constexpr uint32_t PROPS_FLAG_NO_MODEL_OUTLINE = 0x01;
constexpr uint32_t PROPS_FLAG_ALWAYS_VISIBLE = 0x02;
constexpr uint32_t PROPS_FLAG_KEEP_FLAGS = 0x04;
constexpr uint32_t PROPS_FLAG_MODEL_40 = 0x08;
constexpr uint32_t PROPS_FLAG_KEYED = 0x10;
constexpr uint32_t PROPS_FLAG_CUBE_MAP = 0x20;
constexpr uint32_t PROPS_FLAG_POST_SURFACE = 0x40;
constexpr uint32_t PROPS_FLAG_NO_SIGHT = 0x80;

// Model data flags.
constexpr uint32_t PROPS_MODEL_CYLINDER_READ = 0x1;
constexpr uint32_t PROPS_MODEL_NO_FADE = 0x2;

// A view radius for props whose model is not known yet.
constexpr float PROPS_FALLBACK_RADIUS = 200.0f;

// An outline vertex as the bloated chunk stores it (24 bytes) and the path build reads it.
struct PropsOutlineVertex {
    float x, y, z;
    uint32_t group;  // 0 the ground, else the map-wide group number
    uint32_t flags;  // 1 seed, 2 no edge to the next, 4 a portal edge starts here
    uint16_t portal;
    uint16_t portalGroup;
};
constexpr uint32_t PROPS_OUTLINE_VERTEX_BYTES = 24;

struct PropsColourAdjust {
    uint32_t check;  // the exclusive or of the five value words
    float values[5];
};

typedef void (*PropsEffectProc)(HGrTexture texture, uint32_t userData, uint32_t flag);
// The map's cube-map texture for a point (a borrowed handle), or null: the cube maps belong
// to the map, which sits above the props.
typedef HGrTexture (*PropsCubeMapProc)(void* user, const float point[3]);
struct PropsEffect {
    uint32_t userData;
    PropsEffectProc callback;
};

// The hand-drawn outline points of all props: first fit over freed runs, else appended.
struct PropsVertexPool {
    struct Run {
        uint32_t first, count;
    };
    std::vector<MathVec2> points;
    std::vector<Run> freeRuns;
    uint32_t searchPos = 0;
};
uint32_t PropsVertexPoolAdd(PropsVertexPool* pool, uint32_t count, const MathVec2* points);

namespace IProps {

struct ModelData {
    std::u16string name;
    float radius = 0, top = 0, bottom = 0;
    uint32_t flags = 0;
};

struct Prop {
    uint16_t colour = 0, effect = 0;
    uint32_t index = 0;
    float position[3] = {};
    float forward[3] = {};
    float up[3] = {};
    float scale = 1.0f;
    ModelData* modelData = nullptr;
    HModel model = nullptr;
    uint32_t stamps[2] = {(uint32_t)-1, (uint32_t)-1};
    uint32_t animStamp = 0, frameGeneration = 0, grIndex = 0, grCount = 0;
    uint32_t sequenceId = 0, sequenceFlags = 0;
    uint32_t flags = 0;
    float opacity = 1.0f, fadeDelay = 1.5f;
    uint8_t outlineCount = 0;
    uint32_t outlineBase = 0;
    bool hasKey = false;
    uint32_t key = 0;
    std::u16string texture;  // empty: none
    PartitionItem partitionItem;
};

}  // namespace IProps

// The camera of the frame and the props it picked.
struct PropsView {
    float camera[3] = {};
    float toTarget[3] = {};
    float length = 0;
    float unit[3] = {};
    uint32_t queryStamp = 0;
    std::vector<IProps::Prop*> visible;     // the main pass
    std::vector<IProps::Prop*> secondPass;  // the reflection pass
    HGrTexture postSurface = nullptr;       // the surface the 0x40 props were last given
};

// Made by PropsCreate or PropsImport and freed by PropsDestroy, which frees the props.
struct PropsSet {
    MathRect rect = {0, 0, 0, 0};
    std::vector<IProps::Prop*> propArray;
    std::unordered_map<std::u16string, std::unique_ptr<IProps::ModelData>> modelData;  // by lower-case name
    std::unordered_map<uint32_t, uint32_t> keys;                                        // key to prop index
    std::vector<PropsColourAdjust> colours = std::vector<PropsColourAdjust>(1);
    std::vector<PropsEffect> effects = std::vector<PropsEffect>(1);
    PropsVertexPool outlinePool;
    Partition partition;
    std::vector<IProps::Prop*> alwaysVisible;
    std::vector<PropsOutlineVertex> collisionPoints;
    std::vector<uint16_t> groupOwners;
    std::vector<MathVec2> portalPoints;
    float maxViewDistance = 21504.0f;
    uint32_t fadeDisabled = 0;
    uint32_t visMode = 6;
    uint32_t frameGeneration = 1;
    PropsCubeMapProc cubeMapSource = nullptr;
    void* cubeMapUser = nullptr;
    Array<HGrModel> grModels;  // this frame's graphics models of the visible list, by prop slice
    PropsView view;

    PropsSet() = default;
    PropsSet(const PropsSet&) = delete;
    PropsSet& operator=(const PropsSet&) = delete;
};
